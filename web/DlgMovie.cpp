#include "DlgMovie.h"

#include "WebLog.h"

#include "external/skin/SkinDLL.h"
#include "platform/Config.h"
#include "platform/Gbk.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>

#include <exception>

CDlgMovie::CDlgMovie() : platform::CDialog(res::Dialog179()), m_strUrl(StartPage()) {
    connect(&m_browser, &CWebBrowser2::NewWindow3, this, &CDlgMovie::OnNewWindow3);
}

CDlgMovie::~CDlgMovie() = default;

std::string CDlgMovie::StartPage() {
    return platform::Config::Instance().WebServer() + "/bbad.asp?from=movie";
}

void CDlgMovie::DoDataExchange() {
    m_browser.SubclassDlgItem(res::IDC_WEB_BROWSER, this);
    m_browser.AddInputFilter(this);
    installEventFilter(this);
}

bool CDlgMovie::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    m_pParentAtCreation = parentWidget();
    platform::MoveWindow(this, 0, 0, 0, 0);
    SkinDLL_SubclassWindow(this, "winChild");
    m_browser.Navigate(m_strUrl);
    m_browser.SetSilent(true);
    return true;
}

void CDlgMovie::ShowPage(const std::string& gbkUrl) {
    // The address as the control takes it; one it would refuse changes
    // nothing, so that the page on screen and its new-window rule still agree.
    const std::string url = gbkUrl.empty() ? std::string() : CWebBrowser2::LoadableAddress(gbkUrl);
    if (!gbkUrl.empty() && url.empty())
        qCWarning(lcWeb) << "the movie panel refused a page that is not a web address";
    else if (url != m_strUrl) {
        m_strUrl = url.empty() ? StartPage() : url;
        m_bTitlePage = !url.empty();
        m_browser.Navigate(m_strUrl);
    }
    platform::ShowWindow(this, platform::SW_SHOWNORMAL);
}

void CDlgMovie::resizeEvent(QResizeEvent* event) {
    platform::CDialog::resizeEvent(event);
    if (m_browser.IsControlCreated())
        platform::MoveWindow(&m_browser, 0, 0, event->size().width(), event->size().height());
}

QWidget* CDlgMovie::MainWnd() const {
    if (QWidget* main = platform::MainWindow())
        return main;
    return m_pParentAtCreation.data();
}

void CDlgMovie::ToggleFullScreen() {
    m_bToggleQueued = false;
    try {
        QWidget* main = MainWnd();
        if (!m_bFullScreen) {
            m_rcChild = geometry();
            // A window of its own, kept above the main window it belongs to.
            setParent(main, Qt::Window | Qt::FramelessWindowHint);
            platform::ShowWindow(main, platform::SW_SHOWMAXIMIZED);
            // Where no window manager maximises windows, the work area all the same.
            setGeometry(platform::WorkArea(main));
            platform::ShowWindow(this, platform::SW_SHOWMAXIMIZED);
            m_bFullScreen = true;
        } else {
            platform::ShowWindow(this, platform::SW_SHOWNORMAL);
            platform::ShowWindow(main, platform::SW_SHOWNORMAL);
            m_bFullScreen = false;
            setParent(main, Qt::Widget);
            setGeometry(m_rcChild);
            show();
            // The main window's layout gives the panel its place again.
            if (main)
                QApplication::postEvent(main, new QResizeEvent(main->size(), main->size()));
        }
    } catch (const std::exception& e) {
        qCWarning(lcWeb) << "full-screen switch failed:" << e.what();
    }
    update();
}

bool CDlgMovie::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // WM_KEYDOWN and WM_SYSKEYDOWN: dropped.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton) {
            // Once the double click has been delivered (the switch moves the
            // window it is delivered to), and once however far it propagates.
            if (!m_bToggleQueued) {
                m_bToggleQueued = true;
                QMetaObject::invokeMethod(this, &CDlgMovie::ToggleFullScreen, Qt::QueuedConnection);
            }
            return false;
        }
        return button == Qt::RightButton;
    }
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

void CDlgMovie::OnNewWindow3(const QString& url, bool* cancel) {
    if (m_bTitlePage) {
        *cancel = true;
        return;
    }
    platform::ShellOpen(platform::QStringToGbk(url));
}
