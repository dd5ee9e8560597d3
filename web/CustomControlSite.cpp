#include "CustomControlSite.h"

#include "WebBrowser2.h"
#include "WebLog.h"
#include "WebProfile.h"

#include "platform/Gbk.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/Strings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <deque>
#include <utility>

namespace {

using platform::GetAsyncKeyState;
using platform::GetKeyState;
using platform::kKeyDown;

// Runs in every frame before the page's own scripts, in a world of its own:
// reports the document's creation, then its completion (the load event) or
// that it was left before completing. %1 is the report prefix.
constexpr const char* kFrameReportScript = R"JS(
(function () {
    'use strict';
    var prefix = '%1';
    var log = console.log.bind(console);
    var stringify = JSON.stringify;
    var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
    var top = window === window.top;
    var completed = false;
    function report(kind) {
        log(prefix + stringify({kind: kind, id: id, url: String(location.href), top: top}));
    }
    function complete(kind) {
        if (!completed) {
            completed = true;
            report(kind);
        }
    }
    report('created');
    if (document.readyState === 'complete')
        complete('completed');
    else
        window.addEventListener('load', function () { complete('completed'); });
    window.addEventListener('pagehide', function () { complete('left'); });
})();
)JS";

// Runs in every frame before the page's own scripts, in the page's world:
// the host offers pages no external object, and the page cannot put one back.
constexpr const char* kNoExternalScript = R"JS(
(function () {
    try {
        Object.defineProperty(window, 'external',
                              {value: undefined, writable: false, configurable: false});
    } catch (e) {
    }
})();
)JS";

QWebEngineScript FrameScript(const QString& name, const QString& source, quint32 world) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    return script;
}

QString RandomHex(int bytes) {
    QByteArray data(bytes, '\0');
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toHex());
}

// The script boxes of every page: the ones open now and the times the others
// closed, within the last kBoxWindow.
struct ScriptBoxes {
    int open = 0;
    std::deque<std::chrono::steady_clock::time_point> closed;
};

ScriptBoxes& Boxes() {
    static ScriptBoxes boxes;
    return boxes;
}

bool IsDown(short state) {
    return (state & kKeyDown) != 0;
}

// The text the engine asks to confirm leaving a page whose script objects to
// it (beforeunload). The program's own navigations are never held up by a page.
const QString& LeavePageQuestion() {
    static const QString text = QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
    return text;
}

}  // namespace

CCustomControlSite::CCustomControlSite(CWebBrowser2* browser)
    : QWebEnginePage(ProgramWebProfile(), browser),
      m_pBrowser(browser),
      m_reportPrefix(QStringLiteral("lalora-frame:") + RandomHex(16) + QLatin1Char(':')) {
    InstallScripts();
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                // Left unanswered: the engine opens no window for it.
                emit NewWindowRequested(request.requestedUrl().toString(QUrl::FullyEncoded));
            });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this] { CompletePendingFrames(); });
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A load the next one cut short (ERR_ABORTED) is no failure.
        constexpr int kAborted = -3;
        const QString scheme = info.url().scheme();
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorCode() != kAborted &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            ShowLoadFailedPage(info.url());
    });
}

void CCustomControlSite::ShowLoadFailedPage(const QUrl& failed) {
    // Only web addresses are ever loaded, so the link back is one too.
    const QString again = failed.toString(QUrl::FullyEncoded).toHtmlEscaped();
    m_bOwnPageComing = true;
    setHtml(platform::GbkToQString(res::kLoadFailedPage).arg(again));
}

CCustomControlSite::~CCustomControlSite() = default;

void CCustomControlSite::InstallScripts() {
    scripts().insert(FrameScript(QStringLiteral("lalora-frame-reports"),
                                 QString::fromLatin1(kFrameReportScript).arg(m_reportPrefix),
                                 QWebEngineScript::ApplicationWorld));
    scripts().insert(FrameScript(QStringLiteral("lalora-no-external"),
                                 QString::fromLatin1(kNoExternalScript),
                                 QWebEngineScript::MainWorld));
}

bool CCustomControlSite::TranslateAccelerator(const QKeyEvent& event) const {
    // WM_KEYDOWN: a key going down; with Alt alone it would be a system key.
    const bool keyDown =
        event.type() == QEvent::KeyPress || event.type() == QEvent::ShortcutOverride;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool systemKey =
        modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier);
    if (!keyDown || systemKey)
        return false;
    if (IsDown(GetAsyncKeyState(platform::VK_F5)))
        return true;
    if (IsDown(GetKeyState(platform::VK_CONTROL)) &&
        (IsDown(GetAsyncKeyState('O')) || IsDown(GetAsyncKeyState('P')) ||
         IsDown(GetAsyncKeyState('N'))))
        return true;
    return false;
}

void CCustomControlSite::ForgetScriptBoxes() {
    Boxes().closed.clear();
}

bool CCustomControlSite::MayShowBox() {
    // A page loaded out of sight (the ad and movie panels keep theirs) has no
    // one to tell anything.
    if (!m_pBrowser || !m_pBrowser->isVisible()) {
        qCDebug(lcWeb) << "dropped a hidden page's message box";
        return false;
    }
    ScriptBoxes& boxes = Boxes();
    const auto now = std::chrono::steady_clock::now();
    while (!boxes.closed.empty() && now - boxes.closed.front() >= kBoxWindow)
        boxes.closed.pop_front();
    if (static_cast<std::size_t>(boxes.open) + boxes.closed.size() < kMaxBoxes)
        return true;
    qCWarning(lcWeb) << "dropped a page's message box: more than" << kMaxBoxes << "in"
                     << kBoxWindow.count() << "s";
    return false;
}

void CCustomControlSite::ShowMessage(const QString& text) {
    if (!MayShowBox())
        return;
    QPointer<CCustomControlSite> alive(this);
    ++m_nBoxDepth;
    ++Boxes().open;
    platform::MessageBox(m_pBrowser.data(), platform::QStringToGbk(text), res::kTitleLalora,
                         platform::MB_ICONINFORMATION);
    --Boxes().open;
    Boxes().closed.push_back(std::chrono::steady_clock::now());
    if (alive)
        --m_nBoxDepth;
}

void CCustomControlSite::javaScriptAlert(const QUrl&, const QString& msg) {
    ShowMessage(msg);
}

bool CCustomControlSite::javaScriptConfirm(const QUrl&, const QString& msg) {
    if (msg == LeavePageQuestion())
        return true;
    // The box offers OK only: nothing has been confirmed.
    ShowMessage(msg);
    return false;
}

bool CCustomControlSite::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                          const QString& defaultValue, QString* result) {
    if (m_bSilent)
        return false;
    return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void CCustomControlSite::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                                  const QString& message, int lineNumber,
                                                  const QString& sourceID) {
    if (message.startsWith(m_reportPrefix)) {
        OnFrameReport(message.mid(m_reportPrefix.size()));
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

void CCustomControlSite::OnFrameReport(const QString& json) {
    const QJsonObject report = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString kind = report.value(QLatin1String("kind")).toString();
    const QString id = report.value(QLatin1String("id")).toString();
    const QString url = report.value(QLatin1String("url")).toString();
    if (id.isEmpty())
        return;
    if (kind == QLatin1String("created")) {
        // A new top document: whatever the previous one left pending is gone.
        if (report.value(QLatin1String("top")).toBool())
            CompletePendingFrames();
        if (m_pendingFrames.contains(id) || m_pendingFrames.size() >= kMaxPendingFrames)
            return;
        m_pendingFrames.insert(id, url);
        emit NavigateComplete2(url);
    } else if (kind == QLatin1String("completed") || kind == QLatin1String("left")) {
        const auto it = m_pendingFrames.constFind(id);
        if (it == m_pendingFrames.constEnd())
            return;
        const QString address = kind == QLatin1String("completed") ? url : it.value();
        m_pendingFrames.erase(it);
        emit DocumentComplete(address);
    }
}

void CCustomControlSite::CompletePendingFrames() {
    const QHash<QString, QString> pending = std::exchange(m_pendingFrames, {});
    QPointer<CCustomControlSite> alive(this);
    for (const QString& url : pending) {
        emit DocumentComplete(url);
        if (!alive)
            return;
    }
}

bool CCustomControlSite::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                                 bool isMainFrame) {
    const QString address = url.toString(QUrl::FullyEncoded);
    if (type != NavigationTypeRedirect)
        emit BeforeNavigate2(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("about"))
        return true;
    // The program's own page for an address that could not be loaded.
    if (isMainFrame && scheme == QLatin1String("data") && std::exchange(m_bOwnPageComing, false))
        return true;
    // Inline frame content; a top document of this kind could pass for anything.
    if (!isMainFrame && (scheme == QLatin1String("data") || scheme == QLatin1String("blob")))
        return true;
    if (scheme == QLatin1String("mailto") && type == NavigationTypeLinkClicked) {
        platform::ShellOpen(platform::QStringToGbk(address));
        return false;
    }
    // Local files, program paths and every other kind of address stay shut.
    qCWarning(lcWeb) << "refused a page's navigation to a" << scheme << "address";
    return false;
}

QWebEnginePage* CCustomControlSite::createWindow(WebWindowType) {
    return nullptr;
}
