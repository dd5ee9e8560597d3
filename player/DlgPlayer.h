#pragma once
// The panel in which a title plays: one movie control, the seek bar, a status
// line and five skinned buttons. A child of the main window that can turn
// itself into a maximised top-level window (full screen) and back.
#include "player/XScrollBar.h"
#include "platform/Dialog.h"
#include "platform/WindowTimers.h"
#include "res/dialogs/Dialogs.h"
#include "store/CatalogueFile.h"

#include <QPointer>

#include <memory>
#include <string>

class CShockwaveFlash;
class QLabel;
class QPushButton;
class WaitingPicture;

namespace playtime {
class ResumePoints;
}

class CDlgPlayer : public platform::CDialog {
    Q_OBJECT
public:
    using enum res::PlayerControl;
    static constexpr unsigned IDT_PROGRESS = 100;
    static constexpr unsigned IDT_TITLE = 101;
    static constexpr int kTimerPeriodMs = 100;
    static constexpr int kSeekRange = 1000;

    // `catalogue` is where every start is counted and favourites are added.
    explicit CDlgPlayer(store::CatalogueFile catalogue);
    ~CDlgPlayer() override;

    // Created with no parent (Create()), the panel becomes a child of the
    // main window, platform::MainWindow(); full screen leaves that window and
    // comes back into it.

    // Shows the panel, replaces the movie with the file at `path`, plays it
    // and records the play. An empty or missing path only shows the panel.
    void PlayFile(std::string path);
    void OnPause();
    bool IsActive() const { return m_bActive; }
    void DestroyWindow() override;

    static std::string TitleFromPath(const std::string& path);

    // For tests and the favourites operation.
    CShockwaveFlash* Flash() const { return m_pFlash.get(); }
    CXScrollBar& SeekBar() { return m_seekBar; }
    bool IsFullScreen() const { return m_bFullScreen; }
    bool IsProgressTimerRunning() const { return m_nProgressTimer != 0; }
    // The picture over the movie area while the movie cannot answer yet.
    WaitingPicture* Waiting() const { return m_waiting; }
    const std::string& MovieTitle() const { return m_strMovieTitle; }

    void OnPlay();
    // The stop button. `waitForMovie` false: the movie goes right after, so
    // its rewind and stop are sent without waiting for its answers.
    void OnStop(bool waitForMovie = true);
    void ToggleFullScreen();

    // Where titles were left (null: every title starts at its beginning). A
    // title chosen again goes on from its point, with the "从头看" button
    // shown while it plays; a title left for another keeps its point.
    void UseResumePoints(playtime::ResumePoints* points) { m_resumePoints = points; }
    // Keeps the point of the title playing now (the program ends, the time is up).
    void KeepResumePoint();
    // The button of a resumed title; starts it from its beginning.
    QPushButton* FromStartButton() const { return m_btnFromStart; }
    void StartFromBeginning();

    enum class PlayState { Playing, Paused, Stopped };

signals:
    // What the parents' time counts: a title began, the movie plays, holds or
    // stopped, it reached its last frame.
    void TitleBegan(const std::string& title);
    void PlayStateChanged(CDlgPlayer::PlayState state);
    void PlayedToEnd();
    // A movie that played to its end started over by itself (it loops).
    void TitleWentRound();

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAddFavourite();
    void RecordPlay();
    void SetPlayState(PlayState state);
    // Tells when the movie reaches its last frame, and when it starts again.
    void NoteEnd(int current, int total);
    void CreateFlash();
    void DestroyFlash();
    void OnSeek(CXScrollBar* scrollBar);
    void OnTimer(unsigned id);
    void ArrangeControls();
    void ShowStatus(const std::string& text);
    // Shows the waiting picture until the movie has told its frame count.
    void UpdateWaiting();
    bool IsInsidePanel(QObject* object) const;
    // Starts the new movie on its resume point, if it has one.
    void GoToResumePoint();
    void ShowFromStart(bool show);

    store::CatalogueFile m_catalogue;
    QLabel* m_stStatus = nullptr;
    CXScrollBar m_seekBar;
    QWidget* m_stFlashHost = nullptr;
    WaitingPicture* m_waiting = nullptr;
    bool m_bFullScreen = false;
    bool m_bActive = false;
    PlayState m_playState = PlayState::Stopped;
    bool m_bEndReported = false;  // the last frame was reached and told
    std::unique_ptr<CShockwaveFlash> m_pFlash;
    std::string m_strMoviePath;
    std::string m_strMovieTitle;
    unsigned m_nProgressTimer = 0;
    unsigned m_nTitleTimer = 0;
    platform::WindowTimers m_timers;
    // Where the panel sat before full screen, for a panel without a main window.
    QPointer<QWidget> m_pHomeBeforeFullScreen;
    playtime::ResumePoints* m_resumePoints = nullptr;
    QPushButton* m_btnFromStart = nullptr;
};
