#include "WebBrowser2.h"

#include "CustomControlSite.h"
#include "OccManager.h"
#include "PageRest.h"
#include "WebLog.h"

#include "platform/Dialog.h"
#include "platform/Gbk.h"
#include "platform/Window.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

bool IsWebAddress(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return url == QUrl(QStringLiteral("about:blank"));
}

// "host:8080/a" parses as the scheme "host"; a port after it says it is a host.
bool HasScheme(const QString& address) {
    return !QUrl(address).scheme().isEmpty() &&
           QUrl(QStringLiteral("http://") + address).port() == -1;
}

}  // namespace

CWebBrowser2::CWebBrowser2() : m_pOccManager(std::make_unique<CCustomOccManager>()) {
    AfxEnableControlContainer(m_pOccManager.get());
}

CWebBrowser2::~CWebBrowser2() {
    AfxEnableControlContainer(nullptr);
    if (!m_view)
        return;
    if (m_site)
        m_site->disconnect(this);
    const CCustomControlSite* site = CustomSite();
    if (site && site->IsShowingMessage()) {
        // The page is inside its own message box: it goes once the box has
        // closed and control is back in the event loop.
        m_view->hide();
        m_view->setParent(nullptr);
        m_view->deleteLater();
    } else {
        delete m_view;  // and the page with it
    }
    m_view = nullptr;
    m_site = nullptr;
}

bool CWebBrowser2::SubclassDlgItem(int id, platform::CDialog* parent) {
    if (!parent || !parent->GetDlgItem(id) || !CreateControl())
        return false;
    platform::ComposeWithOpenGl(parent);
    parent->ReplaceDlgItem(id, this);
    return true;
}

bool CWebBrowser2::Create(QWidget* parent, const QRect& rect, int id) {
    if (!CreateControl())
        return false;
    platform::ComposeWithOpenGl(parent);
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    show();
    return true;
}

bool CWebBrowser2::CreateControl() {
    if (m_site)
        return true;
    QWebEnginePage* site = m_pOccManager->CreateSite(this);
    if (!site)
        return false;
    m_view = new QWebEngineView(this);
    site->setParent(m_view);
    m_view->setPage(site);
    // The host shows no menu of its own over a page.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setGeometry(rect());
    setFocusProxy(m_view);
    m_site = site;
    // A page nobody can see (a hidden panel, a minimised window) costs nothing.
    new PageRest(m_view);

    // The engine draws the page into child windows of the view, which it may
    // replace (a page of another site gets a new one): filter each as it comes.
    m_view->installEventFilter(this);
    for (QObject* child : m_view->children())
        if (child->isWidgetType())
            FilterInputOf(static_cast<QWidget*>(child));

    if (CCustomControlSite* custom = CustomSite()) {
        custom->SetSilent(m_bSilent);
        connect(custom, &CCustomControlSite::BeforeNavigate2, this, &CWebBrowser2::BeforeNavigate2);
        connect(custom, &CCustomControlSite::NavigateComplete2, this,
                &CWebBrowser2::NavigateComplete2);
        connect(custom, &CCustomControlSite::DocumentComplete, this,
                &CWebBrowser2::DocumentComplete);
        connect(custom, &CCustomControlSite::NewWindowRequested, this,
                &CWebBrowser2::OnNewWindowRequested);
    }
    return true;
}

CCustomControlSite* CWebBrowser2::CustomSite() const {
    return qobject_cast<CCustomControlSite*>(m_site);
}

void CWebBrowser2::Navigate(const std::string& gbkUrl) {
    if (!m_site) {
        qCWarning(lcWeb) << "Navigate before the control exists";
        return;
    }
    const std::string address = LoadableAddress(gbkUrl);
    if (address.empty()) {
        qCWarning(lcWeb) << "refused to navigate to a"
                         << QUrl(platform::GbkToQString(gbkUrl)).scheme() << "address";
        return;
    }
    m_site->load(QUrl(platform::GbkToQString(address)));
}

std::string CWebBrowser2::LoadableAddress(const std::string& gbkUrl) {
    const QString address = platform::GbkToQString(gbkUrl);
    if (IsWebAddress(QUrl(address)))
        return gbkUrl;
    if (address.isEmpty() || HasScheme(address))
        return {};
    const std::string typed = "http://" + gbkUrl;
    return IsWebAddress(QUrl(platform::GbkToQString(typed))) ? typed : std::string();
}

void CWebBrowser2::SetSilent(bool silent) {
    m_bSilent = silent;
    if (CCustomControlSite* custom = CustomSite())
        custom->SetSilent(silent);
}

std::string CWebBrowser2::GetLocationURL() const {
    return m_site ? platform::QStringToGbk(m_site->url().toString(QUrl::FullyEncoded))
                  : std::string();
}

void CWebBrowser2::AddInputFilter(QObject* filter) {
    if (!filter)
        return;
    m_inputFilters.emplace_back(filter);
    if (!m_view)
        return;
    for (QObject* child : m_view->children())
        if (child->isWidgetType())
            child->installEventFilter(filter);
}

void CWebBrowser2::FilterInputOf(QWidget* pageWindow) {
    pageWindow->installEventFilter(this);
    // Installed later, so they see the events first.
    for (const QPointer<QObject>& filter : m_inputFilters)
        if (filter)
            pageWindow->installEventFilter(filter);
}

bool CWebBrowser2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                FilterInputOf(static_cast<QWidget*>(child));
        }
        return false;
    }
    CCustomControlSite* site = CustomSite();
    if (!site)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (site->TranslateAccelerator(*static_cast<QKeyEvent*>(event))) {
            // Taken here: no shortcut of the window gets it either.
            event->accept();
            return true;
        }
        return false;
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

void CWebBrowser2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sized at once, also while hidden, so that a page loads at the size it
    // will be seen at.
    if (m_view)
        m_view->setGeometry(rect());
}

void CWebBrowser2::OnNewWindowRequested(const QString& url) {
    emit NewWindow2();
    bool cancel = false;
    emit NewWindow3(url, &cancel);
    // The control opens no window of its own, cancelled or not.
}
