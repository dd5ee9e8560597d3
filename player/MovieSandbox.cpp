/*
 * Serves everything a movie page may load through one custom scheme and blocks every other scheme.
 * The scheme handler answers only GET requests to its host: plain runtime names come from the
 * runtime folder, and paths under the movie folder give a registered movie's title file from disk
 * or its bridge bytes from memory. AddMovie, SetBridge and RemoveMovie manage those movie entries,
 * and SetRuntimeFolder raises a change count that PlayerPartsToPreload and pages compare against.
 * All of this shared state sits behind one mutex. Profile builds a single profile with the
 * handler, a request interceptor and locked-down settings, and RegisterScheme has to run before
 * the application object exists, as Qt requires of custom schemes.
 */
#include "MovieSandbox.h"

#include "PlayerLog.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <map>

namespace moviesandbox {
namespace {

// These names make up every path the handler answers: a runtime name right under the root, or the
// movie folder, then a token, then the bridge or title name.
constexpr char kHost[] = "player";
constexpr char kPageName[] = "player.html";
constexpr char kMovieFolder[] = "m";
constexpr char kBridgeName[] = "bridge.swf";
constexpr char kTitleName[] = "title.swf";

// The title is served from its file on disk and the bridge from memory; an empty bridge means
// SetBridge has not run yet, and bridge requests fail until it does.
struct Movie {
    QString titleFile;
    QByteArray bridge;
};

// runtimeFolderChanges counts only real changes of the folder, so a reader can tell whether what
// it read earlier is stale; movies maps each token to its files.
struct State {
    QMutex mutex;
    QString runtimeFolder;
    int runtimeFolderChanges = 0;
    std::map<QString, Movie> movies;
};

// A function-local static, so the state is built on first use, whatever order other statics start
// in.
State& Shared() {
    static State state;
    return state;
}

// Runtime files are plain names in the runtime folder: the page, scripts and
// the player's compiled code. Nothing in a subfolder, nothing hidden.
bool IsRuntimeName(const QString& name) {
    // Dots may appear only between name parts and slashes not at all, so "a.b.js" matches while
    // ".x.js", "a..js" and "a/b.js" do not.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.(html|js|wasm)$"));
    return pattern.match(name).hasMatch();
}

QByteArray MimeTypeOf(const QString& name) {
    if (name.endsWith(QLatin1String(".html")))
        return "text/html";
    if (name.endsWith(QLatin1String(".js")))
        return "text/javascript";
    if (name.endsWith(QLatin1String(".wasm")))
        return "application/wasm";
    // Only runtime names or the two movie names reach here, so anything that is not html, js or
    // wasm is a movie file.
    return "application/x-shockwave-flash";
}

QUrl SchemeUrl(const QString& path) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QString::fromLatin1(kHost));
    url.setPath(path);
    return url;
}

// Answers what the sandbox serves and refuses everything else.
class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        // A request with another method, another host, user info or a port is denied before its
        // path is even looked at.
        if (job->requestMethod() != "GET" || url.host() != QLatin1String(kHost) ||
            !url.userInfo().isEmpty() || url.port() != -1) {
            qCWarning(lcPlayer) << "movie page request refused:" << job->requestMethod() << url;
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        qCDebug(lcPlayer) << "movie page request" << url.path();
        // A path with a leading slash splits into an empty first part: "/player.html" gives two
        // parts, and a movie path with a token and a name gives four.
        const QStringList parts = url.path().split(QLatin1Char('/'));
        if (parts.size() == 2 && parts[0].isEmpty() && IsRuntimeName(parts[1])) {
            ServeRuntimeFile(job, parts[1]);
        } else if (parts.size() == 4 && parts[0].isEmpty() &&
                   parts[1] == QLatin1String(kMovieFolder)) {
            ServeMovieFile(job, parts[2], parts[3]);
        } else {
            qCWarning(lcPlayer) << "movie page asked for something not served:" << url;
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        }
    }

private:
    static void ServeFile(QWebEngineUrlRequestJob* job, const QString& path, const QString& name) {
        // The job owns the device and closes it when the request ends.
        auto* file = new QFile(path, job);
        // A path that is not a regular file, or cannot be opened, is answered as not found; the
        // QFile is parented to the job, so it goes with the job.
        if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
            qCWarning(lcPlayer) << "movie page file unreadable:" << path;
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(MimeTypeOf(name), file);
    }

    static void ServeRuntimeFile(QWebEngineUrlRequestJob* job, const QString& name) {
        QString folder;
        {
            // The folder is copied under the lock and the file is opened after the lock is
            // released, so the file read does not hold the mutex.
            QMutexLocker lock(&Shared().mutex);
            folder = Shared().runtimeFolder;
        }
        ServeFile(job, folder + name, name);
    }

    static void ServeMovieFile(QWebEngineUrlRequestJob* job, const QString& token,
                               const QString& name) {
        Movie movie;
        bool known = false;
        {
            QMutexLocker lock(&Shared().mutex);
            const auto it = Shared().movies.find(token);
            if (it != Shared().movies.end()) {
                // The entry is copied out under the lock, so a RemoveMovie call that runs
                // meanwhile does not affect this reply.
                movie = it->second;
                known = true;
            }
        }
        // An unknown token, a bridge that has not been set, or any other name is answered as not
        // found.
        if (known && name == QLatin1String(kTitleName)) {
            ServeFile(job, movie.titleFile, name);
        } else if (known && name == QLatin1String(kBridgeName) && !movie.bridge.isEmpty()) {
            // The bridge bytes exist only in memory, so a buffer parented to the job serves them
            // and is freed with the job.
            auto* buffer = new QBuffer(job);
            buffer->setData(movie.bridge);
            buffer->open(QIODevice::ReadOnly);
            job->reply(MimeTypeOf(name), buffer);
        } else {
            qCWarning(lcPlayer) << "movie page asked for an unknown movie file:" << name;
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        }
    }
};

// The second wall: whatever a page asks for that is not the program's own
// scheme never leaves the browser engine, websockets included.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        // data and blob addresses are made inside the page itself, so they pass along with the
        // program's own scheme.
        if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") ||
            scheme == QLatin1String("blob"))
            return;
        qCWarning(lcPlayer) << "movie page request blocked:" << info.requestUrl().scheme()
                            << "resource type" << info.resourceType();
        info.block(true);
    }
};

void ConfigureSettings(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    // PlaybackRequiresUserGesture is off so a movie's sound can start without a click in the page;
    // WebRTCPublicInterfacesOnly keeps WebRTC to public interfaces.
    const std::pair<S::WebAttribute, bool> attributes[] = {
        {S::LocalStorageEnabled, false},  // no state outlives a movie
        {S::LocalContentCanAccessFileUrls, false},
        {S::LocalContentCanAccessRemoteUrls, false},
        {S::JavascriptCanOpenWindows, false},
        {S::JavascriptCanAccessClipboard, false},
        {S::JavascriptCanPaste, false},
        {S::FullScreenSupportEnabled, false},
        {S::PluginsEnabled, false},
        {S::PdfViewerEnabled, false},
        {S::NavigateOnDropEnabled, false},
        {S::HyperlinkAuditingEnabled, false},
        {S::DnsPrefetchEnabled, false},
        {S::ScreenCaptureEnabled, false},
        {S::AllowGeolocationOnInsecureOrigins, false},
        {S::AllowWindowActivationFromJavaScript, false},
        {S::WebRTCPublicInterfacesOnly, true},
        {S::FocusOnNavigationEnabled, false},
        {S::AutoLoadIconsForPage, false},
        {S::TouchIconsEnabled, false},
        {S::ErrorPageEnabled, false},
        {S::ShowScrollBars, false},
        {S::PlaybackRequiresUserGesture, false},
    };
    for (const auto& [attribute, on] : attributes)
        settings->setAttribute(attribute, on);
}

// The parts named in the player's script: its loader picks the core chunk and
// the code with the extensions test `x ? a.e(<chunk>)... : ...` and
// `x ? new URL(a(<module>), ...) : ...`, and maps chunks and modules to names.
PlayerParts ReadPlayerParts(const QString& folder) {
    // With no player script, or one that the patterns below do not match, an empty PlayerParts is
    // returned and nothing is preloaded.
    QFile file(folder + QStringLiteral("ruffle.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString script = QString::fromUtf8(file.readAll());
    const auto capture = [&script](const QString& pattern) {
        // captured(1) is empty when a pattern does not match, and the checks below treat an empty
        // capture as failure.
        return QRegularExpression(pattern).match(script).captured(1);
    };
    const QString chunk = capture(QStringLiteral(R"re(await\(\w\?\w\.e\((\d+)\))re"));
    const QString module =
        capture(QStringLiteral(R"re(\w\?new URL\(\w\((\d+)\),\w\.b\):new URL)re"));
    if (chunk.isEmpty() || module.isEmpty())
        return {};
    // The chunk and module numbers found first are put into the patterns that look up the core
    // chunk's hash and the code's file name.
    const QString chunkHash =
        capture(QStringLiteral(R"re("core\.ruffle\."\+\{[^}]*\b%1:"([0-9a-f]+)")re").arg(chunk));
    const QString code =
        capture(QStringLiteral(R"re(\b%1\(\w,\w,\w\)\{\w\.exports=\w\.p\+"([0-9a-f]+\.wasm)"\})re")
                    .arg(module));
    if (chunkHash.isEmpty() || code.isEmpty())
        return {};
    PlayerParts parts{QStringLiteral("core.ruffle.%1.js").arg(chunkHash), code};
    // Only what the sandbox serves is worth asking for.
    if (!IsRuntimeName(parts.coreScript) || !IsRuntimeName(parts.code) ||
        !QFileInfo(folder + parts.coreScript).isFile() || !QFileInfo(folder + parts.code).isFile())
        return {};
    return parts;
}

}  // namespace

void RegisterScheme() {
    // A scheme that is already registered under this name is left as it is, so a second call does
    // nothing.
    if (!QWebEngineUrlScheme::schemeByName(kScheme).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(kScheme);
    // A host gives the page an origin of its own, so its requests to the
    // scheme are same-origin; secure, so the player has what a secure page has.
    // Deliberately no local access and no exemption from the page's policy.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void SetRuntimeFolder(const QString& folder) {
    // A slash is added so names can be appended directly: "rt" becomes "rt/", and an empty folder
    // stays empty.
    const QString normalised =
        folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QMutexLocker lock(&Shared().mutex);
    // Setting the same folder again is not counted, so pages opened for it stay current.
    if (normalised != Shared().runtimeFolder) {
        Shared().runtimeFolder = normalised;
        ++Shared().runtimeFolderChanges;
    }
}

PlayerParts PlayerPartsToPreload() {
    // The parts are read again only when the change count differs from the count they were read
    // for; readFor starts at -1, which no count equals, so the first call always reads.
    static int readFor = -1;
    static PlayerParts parts;
    const int changes = RuntimeFolderChanges();
    if (readFor != changes) {
        parts = ReadPlayerParts(RuntimeFolder());
        readFor = changes;
        if (parts.code.isEmpty())
            qCWarning(lcPlayer) << "the player's parts are not named as expected; none preloaded";
    }
    return parts;
}

int RuntimeFolderChanges() {
    QMutexLocker lock(&Shared().mutex);
    return Shared().runtimeFolderChanges;
}

QString RuntimeFolder() {
    QMutexLocker lock(&Shared().mutex);
    return Shared().runtimeFolder;
}

QWebEngineProfile* Profile() {
    // The QPointer turns null if the profile is deleted with the application object, so a later
    // call builds a new profile instead of using a freed one.
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    // Off the record: nothing is written to disk.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    // The handler and the interceptor are children of the profile and are deleted with it.
    profile->installUrlSchemeHandler(kScheme, new SchemeHandler(profile));
    profile->setUrlRequestInterceptor(new RequestGuard(profile));
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    // The filter turns down every cookie from every origin.
    profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest&) { return false; });
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) {
                         qCWarning(lcPlayer) << "movie page download refused";
                         download->cancel();
                     });
    ConfigureSettings(profile->settings());
    return profile;
}

QUrl PageUrl() {
    return SchemeUrl(QLatin1Char('/') + QLatin1String(kPageName));
}

bool IsPageUrl(const QUrl& url) {
    // The query and the fragment are dropped, so the page address that OpenFresh loads, query and
    // all, still counts as the page.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == PageUrl();
}

MovieUrls AddMovie(const QString& titleFile) {
    MovieUrls urls;
    // Each movie gets a fresh random token as its folder, so its addresses name only its own
    // entry; the bridge stays empty until SetBridge is called.
    urls.token = NewSecret();
    const QString folder = QLatin1Char('/') + QLatin1String(kMovieFolder) + QLatin1Char('/') +
                           urls.token + QLatin1Char('/');
    urls.bridge = SchemeUrl(folder + QLatin1String(kBridgeName));
    urls.title = SchemeUrl(folder + QLatin1String(kTitleName));
    QMutexLocker lock(&Shared().mutex);
    Shared().movies[urls.token] = Movie{titleFile, {}};
    return urls;
}

void SetBridge(const QString& token, QByteArray bridge) {
    QMutexLocker lock(&Shared().mutex);
    // A token that was removed or never added is ignored, so a late SetBridge does not bring a
    // movie back.
    const auto it = Shared().movies.find(token);
    if (it != Shared().movies.end())
        it->second.bridge = std::move(bridge);
}

void RemoveMovie(const QString& token) {
    QMutexLocker lock(&Shared().mutex);
    // Erasing an unknown token does nothing; later requests for a removed token's files are
    // answered as not found.
    Shared().movies.erase(token);
}

QString NewSecret() {
    quint32 words[4];
    // Four 32-bit words from the system generator, each written as 8 zero-padded hex digits, make
    // a 32-character secret.
    QRandomGenerator::system()->fillRange(words);
    QString secret;
    for (const quint32 word : words)
        secret += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return secret;
}

}  // namespace moviesandbox
