#include "ShockwaveFlash.h"

#include "player/MoviePage.h"
#include "player/MovieSandbox.h"
#include "player/PlayerLog.h"

#include "platform/FileSystem.h"
#include "platform/Gbk.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "swf/Swf.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

constexpr int kCommandTimeoutMs = 2000;
// The wait for an answer is counted in ticks, not read off the clock once: a
// clock that leaps (a faked one, a machine waking) costs one tick, not the wait.
constexpr int kAnswerTicks = 20;
// A large title takes longer to unpack before it can tell its frame count:
// this much more time per MiB (uncompressed), up to kHeaderCountAfterMaxMs.
constexpr int kHeaderCountPerMiBMs = 1000;
constexpr int kHeaderCountAfterMaxMs = 15000;
// Commands kept while a movie loads; only the latest ones matter.
constexpr std::size_t kMaxQueued = 8;

std::string& RuffleFolder() {
    static std::string folder = platform::ExecutableFolder() + "ruffle/";
    return folder;
}

// A call of a page function with the given arguments, spread from a JSON array.
QString PageCall(const char* function, const QJsonArray& arguments) {
    return QStringLiteral("lalora.%1(...%2)")
        .arg(QLatin1String(function),
             QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
}

const QString& PlayCall() {
    static const QString call = PageCall("play", {});
    return call;
}

}  // namespace

void ConfigureWebEngineProcess() {
    QStringList flags = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
                            .split(' ', Qt::SkipEmptyParts);
    const auto add = [&flags](const QString& flag) {
        if (!flags.contains(flag))
            flags << flag;
    };
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0)
        add("--no-sandbox");
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    const bool headless =
        platformName == "offscreen" || platformName == "minimal" ||
        (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (headless)
        add("--disable-gpu");
    // The engine's own log (no session bus, WebGL not offered on this graphics
    // card, ...) says nothing a user can act on: fatal errors only, unless
    // the flags given choose what it logs.
    if (flags.filter(QRegularExpression(QStringLiteral("^--(log-level|enable-logging)"))).isEmpty())
        add("--log-level=3");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' ').toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    moviesandbox::RegisterScheme();
}

CShockwaveFlash::CShockwaveFlash() = default;

CShockwaveFlash::~CShockwaveFlash() {
    *m_alive = false;
    EndCommands(QStringLiteral("the movie control was closed"));
    ForgetMovie();
    if (m_view) {
        disconnect(m_page, nullptr, this, nullptr);
        const auto unwatch = [this](QObject* object) { object->removeEventFilter(this); };
        unwatch(m_view);
        for (QWidget* child : m_view->findChildren<QWidget*>())
            unwatch(child);
        // The next control takes the view on; the movie ends right now.
        movieviews::Give(std::exchange(m_view, nullptr), !m_pageBroken);
    }
}

void CShockwaveFlash::SetRuffleFolder(const std::string& gbkFolder) {
    RuffleFolder() = gbkFolder.empty() || gbkFolder.back() == '/' ? gbkFolder : gbkFolder + "/";
}

void CShockwaveFlash::PrepareFirstPage() {
    if (!platform::FindFile(RuffleFolder() + "player.html"))
        return;
    moviesandbox::SetRuntimeFolder(
        QString::fromStdString(platform::FsPath(RuffleFolder()).string()));
    movieviews::Prepare();
}

bool CShockwaveFlash::CreateControl(QWidget* parent, const QRect& rect, int id) {
    if (m_view || !platform::FindFile(RuffleFolder() + "player.html"))
        return false;
    moviesandbox::SetRuntimeFolder(
        QString::fromStdString(platform::FsPath(RuffleFolder()).string()));
    m_controlId = id;
    platform::ComposeWithOpenGl(parent);
    setParent(parent);
    setGeometry(rect);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = movieviews::Take();
    m_page = movieviews::PageOf(m_view);
    m_secret = moviesandbox::NewSecret();
    m_page->SetSecret(m_secret);
    m_view->setParent(this);
    layout->addWidget(m_view);
    m_view->show();
    WatchForDoubleClicks(m_view);

    m_answerTimer = new QTimer(this);
    m_answerTimer->setInterval(kCommandTimeoutMs / kAnswerTicks);
    connect(m_answerTimer, &QTimer::timeout, this, &CShockwaveFlash::OnAnswerTimeout);
    m_headerTimer = new QTimer(this);
    m_headerTimer->setSingleShot(true);
    connect(m_headerTimer, &QTimer::timeout, this, &CShockwaveFlash::CountFromHeader);
    connect(m_page, &RufflePage::MessageArrived, this, &CShockwaveFlash::OnPageMessage);
    connect(m_page, &RufflePage::PageOpened, this, &CShockwaveFlash::OnPageOpened);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_pageBroken = true;
        m_pageLoaded = false;
        MarkFailed();
        EndCommands(QStringLiteral("the movie page has stopped"));
    });
    m_pageLoaded = m_page->IsLoaded();
    // A page not opened yet waits for the movie, which usually comes next and
    // then starts with the page; without one it opens empty.
    if (!m_pageLoaded && !m_page->IsOpening()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_page->IsLoaded() && !m_page->IsOpening())
                OpenPage();
        });
    }
    show();
    return true;
}

void CShockwaveFlash::OpenPage() {
    m_pageBroken = false;
    m_pageLoaded = false;
    m_page->OpenFresh(m_pendingBridgeUrl, m_titleUrl, m_generation);
    m_page->SetSecret(m_secret);
}

void CShockwaveFlash::WatchForDoubleClicks(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            WatchForDoubleClicks(child);
}

bool CShockwaveFlash::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // The view makes its drawing surface when it needs one.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            WatchForDoubleClicks(child);
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only real input counts: nothing a movie does becomes a double click.
        // Told after the event, as whoever listens may move this window.
        QMetaObject::invokeMethod(this, &CShockwaveFlash::DoubleClicked, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

int CShockwaveFlash::GetTotalFrames() const {
    return m_view && m_state.ready ? m_state.total : FRAME_UNKNOWN;
}

int CShockwaveFlash::CurrentFrame() const {
    return m_headerTimeline.IsOn() ? m_headerTimeline.Frame() : m_state.current;
}

void CShockwaveFlash::LoadMovie(int layer, const std::string& gbkPath) {
    // Only the base layer exists here; a movie always replaces the one before.
    if (layer != 0 || !m_view)
        return;
    ++m_generation;
    m_state = {};
    m_headerTimer->stop();
    m_headerTimeline.End();
    m_headerFrames = 0;
    EndCommands(QStringLiteral("the movie was replaced"));
    m_pendingBridgeUrl.clear();
    m_pendingBridgeData.clear();
    m_titleUrl.clear();
    ForgetMovie();
    bool prepared = false;
    try {
        prepared = PrepareMovie(gbkPath);
    } catch (const std::exception& e) {
        // A path or title the bridge cannot carry plays nothing, like an
        // unreadable file.
        qCWarning(lcPlayer) << "movie not prepared:" << e.what();
    }
    if (!prepared) {
        ForgetMovie();
        // Whatever played before must not go on under an unknown frame count.
        if (m_pageLoaded)
            m_page->runJavaScript(PageCall("clear", {m_generation}));
        return;
    }
    if (m_pageBroken || (!m_pageLoaded && !m_page->IsOpening()))
        OpenPage();
    else if (m_pageLoaded)
        StartPendingMovie();
}

bool CShockwaveFlash::PrepareMovie(const std::string& gbkPath) {
    const std::filesystem::path titlePath = std::filesystem::absolute(platform::FsPath(gbkPath));
    const std::optional<swf::SwfInfo> info = swf::ReadInfoFromFile(titlePath.string());
    if (!info)
        return false;
    const moviesandbox::MovieUrls urls =
        moviesandbox::AddMovie(QString::fromStdString(titlePath.string()));
    m_page->NoteMovie(info->fileLength);
    m_headerFrames = info->frameCount;
    m_headerRate = info->frameRate;
    m_headerLength = info->fileLength;
    m_movieToken = urls.token;
    const swf::Bytes bridge =
        swf::WriteBridge(*info, urls.title.toString(QUrl::FullyEncoded).toStdString());
    const QByteArray bridgeBytes(reinterpret_cast<const char*>(bridge.data()),
                                 static_cast<qsizetype>(bridge.size()));
    // A page opened for this movie asks for the bridge by its address.
    moviesandbox::SetBridge(urls.token, bridgeBytes);
    m_pendingBridgeData = QString::fromLatin1(bridgeBytes.toBase64());
    m_pendingBridgeUrl = urls.bridge.toString(QUrl::FullyEncoded);
    m_titleUrl = urls.title.toString(QUrl::FullyEncoded);
    return true;
}

void CShockwaveFlash::ForgetMovie() {
    if (!m_movieToken.isEmpty())
        moviesandbox::RemoveMovie(std::exchange(m_movieToken, QString()));
}

void CShockwaveFlash::OnPageOpened(bool ok) {
    platform::trace::Mark("movie page opened");
    m_pageLoaded = ok;
    m_pageBroken = !ok;
    if (ok)
        StartPendingMovie();
    else
        qCWarning(lcPlayer) << "movie page did not open";
}

void CShockwaveFlash::StartPendingMovie() {
    if (m_pendingBridgeUrl.isEmpty())
        return;
    m_page->runJavaScript(
        PageCall("load",
                 {m_secret, m_generation, m_pendingBridgeUrl, m_titleUrl, m_pendingBridgeData}));
    m_pendingBridgeUrl.clear();
    m_pendingBridgeData.clear();
}

void CShockwaveFlash::OnPageMessage(const QString& json) {
    const QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
    if (message.value("gen").toInt() != m_generation)
        return;
    const QString type = message.value("type").toString();
    if (type == "ready") {
        platform::trace::Mark("bridge ready");
        m_state.ready = true;
        if (m_state.total == FRAME_UNKNOWN) {
            const qint64 mib = m_headerLength >> 20;
            m_headerTimer->start(static_cast<int>(std::min<qint64>(
                kHeaderCountAfterMs + mib * kHeaderCountPerMiBMs, kHeaderCountAfterMaxMs)));
        }
    } else if (type == "state") {
        // While a command is under way its answer tells the state after it.
        if (!m_inFlight)
            ApplyState(message.toVariantMap());
    } else if (type == "painted") {
        platform::trace::Mark("first frame painted");
    } else if (type == "error") {
        qCWarning(lcPlayer) << "movie failed:" << message.value("message").toString();
        MarkFailed();
    }
}

void CShockwaveFlash::MarkFailed() {
    // The frame shown last stays the current frame.
    m_state.current = CurrentFrame();
    m_state.ready = false;
    m_state.failed = true;
    m_state.total = FRAME_UNKNOWN;
    m_headerTimer->stop();
    m_headerTimeline.End();
}

void CShockwaveFlash::CountFromHeader() {
    if (!m_state.ready || m_state.failed || m_state.total != FRAME_UNKNOWN || m_headerFrames <= 0)
        return;
    qCWarning(lcPlayer) << "the movie has not told its frame count; counting" << m_headerFrames
                        << "frames at" << m_headerRate << "a second from its header";
    m_headerTimeline.Start(m_headerFrames, m_headerRate);
    m_state.total = m_headerFrames;
    emit FrameCountKnown();
    // The commands that waited for the movie go now.
    SendNext();
}

void CShockwaveFlash::ApplyState(const QVariantMap& values) {
    const long long seq = values.value("seq").toLongLong();
    if (values.value("gen").toInt() != m_generation || seq <= m_state.seq)
        return;
    m_state.seq = seq;
    const int total = values.value("total").toInt();
    const int current = values.value("current").toInt();
    // The bridge answers -1 until the title has loaded; a title counted from
    // its header keeps that count until it tells its own.
    const bool counted = m_state.total != FRAME_UNKNOWN;
    if (total >= 0) {
        if (!counted)
            platform::trace::Mark("title told its frame count");
        m_headerTimer->stop();
        m_headerTimeline.End();
        m_state.total = total;
    } else if (!m_headerTimeline.IsOn()) {
        m_state.total = FRAME_UNKNOWN;
    }
    if (current >= 0)
        m_state.current = current;
    SendNext();
    if (!counted && m_state.total != FRAME_UNKNOWN)
        emit FrameCountKnown();
}

bool CShockwaveFlash::Answering() const {
    return m_state.ready && m_state.total != FRAME_UNKNOWN;
}

void CShockwaveFlash::CheckAnswering() const {
    if (m_pageBroken)
        throw FlashError("the movie page has stopped");
    if (m_state.failed)
        throw FlashError("the movie stopped answering");
}

void CShockwaveFlash::Enqueue(Command command) {
    if (command.seek) {
        // A newer seek makes the seeks still waiting here, and the plays that
        // followed them, pointless: the movie ends up where the last one says.
        while (!m_commands.empty() && !m_commands.back().outcome) {
            const std::size_t n = m_commands.size();
            if (m_commands.back().seek) {
                m_commands.pop_back();
            } else if (n >= 2 && m_commands.back().call == PlayCall() && m_commands[n - 2].seek &&
                       !m_commands[n - 2].outcome) {
                m_commands.pop_back();
                m_commands.pop_back();
            } else {
                break;
            }
        }
    }
    if (m_commands.size() == kMaxQueued) {
        if (const auto& dropped = m_commands.front().outcome) {
            dropped->done = true;
            dropped->error = QStringLiteral("the command was dropped");
            if (dropped->loop)
                dropped->loop->quit();
        }
        m_commands.pop_front();
    }
    m_commands.push_back(std::move(command));
    SendNext();
}

void CShockwaveFlash::SendNext() {
    if (m_inFlight || m_commands.empty() || !Answering() || m_pageBroken || !m_pageLoaded)
        return;
    Command command = std::move(m_commands.front());
    m_commands.pop_front();
    m_inFlight = true;
    m_inFlightOutcome = command.outcome;
    m_answerTicks = 0;
    m_answerTimer->start();
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = m_generation;
    m_page->runJavaScript(command.call, [this, alive, generation](const QVariant& answer) {
        if (*alive)
            OnAnswer(generation, answer);
    });
}

void CShockwaveFlash::OnAnswer(int generation, const QVariant& answer) {
    if (generation != m_generation || !m_inFlight)
        return;
    m_inFlight = false;
    m_answerTimer->stop();
    const std::shared_ptr<Outcome> outcome = std::exchange(m_inFlightOutcome, nullptr);
    const QVariantMap values = answer.toMap();
    const bool ok = values.value("ok").toBool();
    QString error;
    if (!ok) {
        error = values.value("error", QStringLiteral("the movie failed")).toString();
        qCWarning(lcPlayer) << "movie command failed:" << error;
    } else if (m_commands.empty()) {
        // With more to come, the last answer tells where the movie ends up.
        ApplyState(values);
    }
    if (outcome) {
        outcome->done = true;
        outcome->error = error;
        if (outcome->loop)
            outcome->loop->quit();
    }
    SendNext();
}

void CShockwaveFlash::OnAnswerTimeout() {
    if (!m_inFlight) {
        m_answerTimer->stop();
        return;
    }
    if (++m_answerTicks < kAnswerTicks)
        return;
    qCWarning(lcPlayer) << "movie did not answer in time";
    // A page that hangs is set up afresh for the next movie.
    m_pageBroken = true;
    MarkFailed();
    EndCommands(QStringLiteral("the movie did not answer in time"));
}

void CShockwaveFlash::EndCommands(const QString& error) {
    const auto end = [&error](const std::shared_ptr<Outcome>& outcome) {
        if (!outcome || outcome->done)
            return;
        outcome->done = true;
        outcome->error = error;
        if (outcome->loop)
            outcome->loop->quit();
    };
    end(std::exchange(m_inFlightOutcome, nullptr));
    for (const Command& command : m_commands)
        end(command.outcome);
    m_commands.clear();
    m_inFlight = false;
    if (m_answerTimer)
        m_answerTimer->stop();
}

void CShockwaveFlash::RunCommand(const QString& call, Wait wait) {
    if (!m_view)
        return;
    CheckAnswering();
    if (!Answering() || wait == Wait::No) {
        // The movie takes the command once it can answer, as a loading
        // control would.
        Enqueue({call, false, nullptr});
        return;
    }
    auto outcome = std::make_shared<Outcome>();
    Enqueue({call, false, outcome});
    const std::shared_ptr<bool> alive = m_alive;
    if (!outcome->done) {
        QEventLoop loop;
        outcome->loop = &loop;
        // The answer timer ends every command; this only bounds the wait.
        QTimer::singleShot(kCommandTimeoutMs * int(kMaxQueued + 1), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        outcome->loop = nullptr;
    }
    if (!*alive)
        throw FlashError("the movie control was closed");
    if (!outcome->done)
        throw FlashError("the movie did not answer in time");
    if (!outcome->error.isEmpty())
        throw FlashError(outcome->error.toStdString());
}

void CShockwaveFlash::SetFrameNum(int frame) {
    if (!m_view)
        return;
    CheckAnswering();
    if (Answering())
        m_state.current = std::clamp(frame, 0, std::max(0, m_state.total - 1));
    if (m_headerTimeline.IsOn())
        m_headerTimeline.GoTo(frame);
    Enqueue({PageCall("gotoFrame", {frame}), true, nullptr});
}

void CShockwaveFlash::Play() {
    if (!m_view || m_pageBroken)
        return;
    if (m_headerTimeline.IsOn())
        m_headerTimeline.Play();
    Enqueue({PlayCall(), false, nullptr});
}

void CShockwaveFlash::Stop(Wait wait) {
    if (m_headerTimeline.IsOn())
        m_headerTimeline.Halt();
    RunCommand(PageCall("pause", {}), wait);
}

void CShockwaveFlash::Pause() {
    if (!m_view)
        return;
    CheckAnswering();
    if (m_headerTimeline.IsOn())
        m_headerTimeline.Halt();
    Enqueue({PageCall("pause", {}), false, nullptr});
}

void CShockwaveFlash::Rewind(Wait wait) {
    if (m_headerTimeline.IsOn())
        m_headerTimeline.GoTo(0);
    RunCommand(PageCall("rewind", {}), wait);
}
