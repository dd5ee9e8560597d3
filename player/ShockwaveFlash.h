#pragma once
// The movie control of the player panel: one sandboxed web page with one
// Ruffle player that plays a bridge movie, which in turn loads the title and
// answers the frame calls. The queries answer from a frame state that the page
// keeps current; the commands go to the page in order, one at a time, and the
// ones the panel waits for have a time-out. A title that never tells its frame
// count (its own script failed as it started) is counted from its header.
#include "player/HeaderTimeline.h"

#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

class QEventLoop;
class QWebEngineView;
class RufflePage;
class QTimer;

// What GetTotalFrames yields while the movie cannot answer.
inline constexpr int FRAME_UNKNOWN = -9999;

// Sets the browser engine's process flags (no sandbox as root, no GPU without a
// display, its own log fatal errors only unless QTWEBENGINE_CHROMIUM_FLAGS
// chooses a log level) and registers the movie pages' URL scheme. Call once
// before the QApplication is constructed.
void ConfigureWebEngineProcess();

// A command the control could not carry out.
class FlashError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CShockwaveFlash : public QWidget {
    Q_OBJECT

public:
    CShockwaveFlash();
    ~CShockwaveFlash() override;

    // Where player.html and Ruffle are installed (program path); by default the
    // "ruffle" folder beside the executable.
    static void SetRuffleFolder(const std::string& gbkFolder);
    // Opens a movie page with the player's code ahead of the first movie, for
    // the next control to take on; nothing without the player files.
    static void PrepareFirstPage();

    // Creates the control window inside `parent`; false when the page cannot
    // be set up (the player folder is missing). Without a control every call
    // below returns at once and raises nothing.
    bool CreateControl(QWidget* parent, const QRect& rect, int id);
    int ControlId() const { return m_controlId; }

    // Never raise. A title that has not told its frame count a while after
    // its bridge started (kHeaderCountAfterMs, longer for large titles) is
    // taken to have the count and rate its header states, and its frames are
    // counted by the time it plays, until it tells its own.
    int GetTotalFrames() const;
    int CurrentFrame() const;  // 0-based; the last value the movie gave
    static constexpr int kHeaderCountAfterMs = 3000;
    void Play();  // resumes the timeline and everything Stop froze
    // Replaces the movie (base layer 0 only); an unreadable file leaves none,
    // with the frame count unknown.
    void LoadMovie(int layer, const std::string& gbkPath);

    // Goes to the frame (0-based) and halts there. Does not wait for the
    // movie: CurrentFrame reports the frame at once, and a run of seeks
    // faster than the movie follows collapses to the latest. Raises FlashError
    // when the movie has stopped answering.
    void SetFrameNum(int frame);
    // Whether a command waits for the movie's answer. One for a movie that
    // goes right after (its control replaced or closed) need not: its page is
    // released whatever it answers.
    enum class Wait { ForAnswer, No };
    // Wait for the movie unless told not to; raise FlashError when it has
    // stopped answering, and when waiting, when it reports a failure or it
    // does not answer in time.
    void Stop(Wait wait =
                  Wait::ForAnswer);  // halts on the current frame: picture, nested clips and sound
    void Rewind(Wait wait = Wait::ForAnswer);  // to frame 0, halted there
    // Halts as Stop does without waiting for the movie, so that nothing else
    // runs meanwhile (a wait runs the event loop): for callers in the middle
    // of a change of their own. Raises FlashError only when the movie is
    // known to have stopped answering.
    void Pause();

signals:
    // A double click on the movie, as the window system delivered it.
    void DoubleClicked();
    // GetTotalFrames has just become known.
    void FrameCountKnown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FrameState {
        bool ready = false;
        bool failed = false;  // the movie stopped answering
        int total = FRAME_UNKNOWN;
        int current = 0;
        long long seq = -1;
    };
    // A command's end, for the caller waiting on it.
    struct Outcome {
        bool done = false;
        QString error;               // empty when it went through
        QEventLoop* loop = nullptr;  // the caller's wait, ended with the command
    };
    struct Command {
        QString call;
        bool seek = false;
        std::shared_ptr<Outcome> outcome;  // null when nobody waits
    };

    void OnPageMessage(const QString& json);
    void OnPageOpened(bool ok);
    void WatchForDoubleClicks(QObject* object);
    // The bridge runs and the title has loaded.
    bool Answering() const;
    void OpenPage();
    // Registers the title and its bridge with the sandbox; false when the
    // title is unreadable.
    bool PrepareMovie(const std::string& gbkPath);
    void ForgetMovie();
    void StartPendingMovie();
    void ApplyState(const QVariantMap& values);
    void MarkFailed();
    void CheckAnswering() const;
    // Queues a command; sends it when the movie can take it.
    void Enqueue(Command command);
    void SendNext();
    void OnAnswer(int generation, const QVariant& answer);
    void OnAnswerTimeout();
    // The bridge runs; the title has not told its frame count in time.
    void CountFromHeader();
    void EndCommands(const QString& error);
    bool CommandsPending() const { return m_inFlight || !m_commands.empty(); }
    // Queues the command and, unless told not to, waits for its end; raises
    // FlashError on a failure.
    void RunCommand(const QString& call, Wait wait);

    QWebEngineView* m_view = nullptr;
    RufflePage* m_page = nullptr;
    QTimer* m_answerTimer = nullptr;
    int m_answerTicks = 0;
    QTimer* m_headerTimer = nullptr;
    QString m_secret;
    QString m_movieToken;
    int m_controlId = 0;
    bool m_pageLoaded = false;
    bool m_pageBroken = false;
    int m_generation = 0;
    QString m_pendingBridgeUrl;
    // The bridge's bytes (base64) go with the load: the player starts a movie
    // handed over as bytes at once, one named by its address only a frame
    // after its request has been answered (on this thread).
    QString m_pendingBridgeData;
    QString m_titleUrl;
    std::deque<Command> m_commands;  // not sent yet
    std::shared_ptr<Outcome> m_inFlightOutcome;
    bool m_inFlight = false;
    FrameState m_state;
    // The title's header, and its frames counted from it when it tells none.
    int m_headerFrames = 0;
    double m_headerRate = 0;
    std::uint32_t m_headerLength = 0;
    HeaderTimeline m_headerTimeline;
    // Cleared on destruction, so that a command waiting for its answer
    // notices when its control was deleted meanwhile.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
