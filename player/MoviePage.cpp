#include "MoviePage.h"

#include "MovieSandbox.h"
#include "PlayerLog.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>

namespace {

// A document plays this many movies, or this much movie data, before the next
// control gets a new one: the player's memory only grows while a document lives.
constexpr int kMoviesPerDocument = 12;
constexpr qint64 kMovieBytesPerDocument = 48ll << 20;
// Characters of a console line kept in the debug log.
constexpr qsizetype kConsoleLineKept = 4000;

}  // namespace

RufflePage::RufflePage(QObject* parent) : QWebEnginePage(moviesandbox::Profile(), parent) {
    setBackgroundColor(Qt::black);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                qCWarning(lcPlayer) << "movie page permission refused:" << feature;
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) {
                qCWarning(lcPlayer) << "movie page full screen refused";
                request.reject();
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    // A page whose engine process went is opened again before it is used.
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_opening = false;
        m_loaded = false;
    });
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // Only the load OpenFresh started counts.
        if (!m_opening || info.url() != m_openingUrl ||
            info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        m_opening = false;
        m_loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        qCDebug(lcPlayer) << "movie page opened:" << m_loaded;
        emit PageOpened(m_loaded);
    });
}

void RufflePage::OpenFresh(const QString& bridgeUrl, const QString& titleUrl, int generation) {
    m_secret.clear();
    m_movies = 0;
    m_movieBytes = 0;
    m_loaded = false;
    m_opening = true;
    m_folderChanges = moviesandbox::RuntimeFolderChanges();
    // An address of its own for every opening, so that news of an opening cut
    // short by the next one is not taken for the next one's.
    m_openingUrl = moviesandbox::PageUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(++m_openings));
    const moviesandbox::PlayerParts parts = moviesandbox::PlayerPartsToPreload();
    if (!parts.code.isEmpty()) {
        query.addQueryItem(QStringLiteral("core"), parts.coreScript);
        query.addQueryItem(QStringLiteral("code"), parts.code);
    }
    if (!bridgeUrl.isEmpty()) {
        query.addQueryItem(QStringLiteral("gen"), QString::number(generation));
        query.addQueryItem(QStringLiteral("movie"),
                           QString::fromLatin1(QUrl::toPercentEncoding(bridgeUrl)));
        query.addQueryItem(QStringLiteral("title"),
                           QString::fromLatin1(QUrl::toPercentEncoding(titleUrl)));
    }
    m_openingUrl.setQuery(query);
    m_navigationAllowed = true;
    qCDebug(lcPlayer) << "movie page opening";
    load(m_openingUrl);
}

void RufflePage::Recycle() {
    m_secret.clear();
    // A document still opening has had no movie yet.
    if (m_opening)
        return;
    if (!m_loaded || !IsCurrent() || m_movies >= kMoviesPerDocument ||
        m_movieBytes >= kMovieBytesPerDocument) {
        OpenFresh();
        return;
    }
    runJavaScript(QStringLiteral("lalora.release()"));
}

void RufflePage::NoteMovie(qint64 bytes) {
    ++m_movies;
    m_movieBytes += bytes;
}

bool RufflePage::IsCurrent() const {
    return m_folderChanges == moviesandbox::RuntimeFolderChanges();
}

void RufflePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                          int, const QString&) {
    // Anything may write to the console (the player's own logging does); only
    // the page script knows the secret.
    if (m_secret.isEmpty() || message.size() <= m_secret.size() || !message.startsWith(m_secret) ||
        message.at(m_secret.size()) != QLatin1Char(':')) {
        // Whole, as the end of an engine's error line says what failed; only
        // a title's own error text can make one longer than this.
        qCDebug(lcPlayer).noquote()
            << "movie page console, not believed:" << message.left(kConsoleLineKept);
        return;
    }
    const QString json = message.mid(m_secret.size() + 1);
    qCDebug(lcPlayer).noquote() << "movie page says:" << json.left(100);
    emit MessageArrived(json);
}

bool RufflePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The one navigation allowed is the one OpenFresh starts.
    if (isMainFrame && m_navigationAllowed && type == NavigationTypeTyped && url == m_openingUrl) {
        m_navigationAllowed = false;
        return true;
    }
    qCWarning(lcPlayer) << "movie page navigation refused:" << url.scheme() << type;
    return false;
}

QWebEnginePage* RufflePage::createWindow(WebWindowType) {
    qCWarning(lcPlayer) << "movie page window refused";
    return nullptr;
}

QStringList RufflePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    qCWarning(lcPlayer) << "movie page file chooser refused";
    return {};
}

void RufflePage::javaScriptAlert(const QUrl&, const QString&) {}

bool RufflePage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool RufflePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

namespace movieviews {
namespace {

QPointer<QWebEngineView>& Spare() {
    static QPointer<QWebEngineView> spare;
    return spare;
}

// Pages go before the browser engine does (clean-up runs last added first).
void DeleteSpare() {
    delete Spare().data();
}

void KeepAsSpare(QWebEngineView* view) {
    static const bool cleanUpRegistered = (qAddPostRoutine(DeleteSpare), true);
    (void)cleanUpRegistered;
    Spare() = view;
}

// A view passed from one control straight to the next, as a title follows a
// title, is hidden and shown again only in the widgets' terms: its page never
// learns, so it neither drops its picture nor has to make a new one first.
// A view nobody takes in the same turn of the event loop is hidden for real.
class HandOver : public QObject {
public:
    static void Begin(QWebEngineView* view, QWidget* keeper) {
        for (QWidget* widget : WidgetsOf(view))
            widget->installEventFilter(&Filter());
        view->hide();
        view->setParent(keeper);
        QTimer::singleShot(0, view, [view] { End(view); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::Show || event->type() == QEvent::Hide;
    }

private:
    static HandOver& Filter() {
        static HandOver filter;
        return filter;
    }

    static QList<QWidget*> WidgetsOf(QWebEngineView* view) {
        return QList<QWidget*>{view} + view->findChildren<QWidget*>();
    }

    static void End(QWebEngineView* view) {
        const QList<QWidget*> widgets = WidgetsOf(view);
        for (QWidget* widget : widgets)
            widget->removeEventFilter(&Filter());
        if (Spare() != view)
            return;
        // Still here: the page learns now that it is not shown.
        for (QWidget* widget : widgets) {
            QHideEvent hidden;
            QCoreApplication::sendEvent(widget, &hidden);
        }
        view->setParent(nullptr);
    }
};

QWebEngineView* NewView() {
    auto* view = new QWebEngineView;
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setAcceptDrops(false);
    view->setPage(new RufflePage(view));
    return view;
}

}  // namespace

QWebEngineView* Take() {
    QWebEngineView* view = Spare().data();
    Spare().clear();
    if (!view)
        return NewView();
    // A page opened before the runtime folder changed is opened again.
    RufflePage* page = PageOf(view);
    if (!page->IsCurrent())
        page->OpenFresh();
    return view;
}

void Give(QWebEngineView* view, bool answering) {
    if (!view)
        return;
    QWidget* control = view->parentWidget();
    QWidget* keeper = control ? control->parentWidget() : nullptr;
    if (answering && !Spare() && keeper) {
        HandOver::Begin(view, keeper);
    } else {
        view->hide();
        view->setParent(nullptr);
    }
    // A page that hangs is no use to anyone; its engine process goes with it.
    if (!answering) {
        view->deleteLater();
        return;
    }
    // The old movie ends here.
    PageOf(view)->Recycle();
    if (Spare()) {
        view->deleteLater();
        return;
    }
    KeepAsSpare(view);
}

void Prepare() {
    if (Spare())
        return;
    QWebEngineView* view = NewView();
    PageOf(view)->OpenFresh();
    KeepAsSpare(view);
}

RufflePage* PageOf(QWebEngineView* view) {
    return static_cast<RufflePage*>(view->page());
}

}  // namespace movieviews
