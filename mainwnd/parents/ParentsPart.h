#pragma once
// The main window's part for the parents' time: it owns "Parents.dat", the
// keeper of the rules and what the child sees of them (the indicator in the
// tab row, the warning pictures and sound, the time's-up, bedtime and rest
// screens over the content area), and opens the parents' corner. The main
// window tells it where the content area is, which panels play titles or
// show pages, and asks it before a title starts. With no rule for today it
// shows nothing and refuses nothing; time is only counted for the records.
// It keeps where titles were left (resume) and tells the main window when the
// parent switches "只显示已下载".
#include "player/playtime/Clock.h"
#include "player/playtime/ResumePoints.h"
#include "player/playtime/TimeKeeper.h"
#include "settings/parents/ParentsCorner.h"
#include "store/ParentsStore.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CacheKeeper;
class CDlgPlayer;

namespace timescreens {
class ChimeSound;
class NoticePicture;
class TimeIndicator;
class TimeScreen;
}  // namespace timescreens

class ParentsPart : public QObject {
    Q_OBJECT
public:
    // A child of `mainWindow`; the store lives in `folder`, the time is read
    // from `clock`, which outlives the part.
    ParentsPart(QWidget& mainWindow, const playtime::Clock& clock,
                const std::filesystem::path& folder);
    ~ParentsPart() override;

    // The machine's clock, for the program.
    static const playtime::Clock& SystemClock();

    // --- what the main window tells and asks
    // The content area (the screens cover it) and the control in the tab row
    // the indicator stands left of, centred on its height.
    void Place(const QRect& contentArea, const QRect& indicatorBeside);
    void WatchPlayer(CDlgPlayer* player);
    // A panel that shows a cartoon or club page: counted while shown, hidden
    // while the time is up.
    void WatchPage(QWidget* page);
    // Whether the title in `gbkPath`, chosen under the category `gbkCategory`,
    // may start now; if not, the child sees why. The title the player begins
    // next is booked under that category.
    bool MayStartTitle(const std::string& gbkPath, const std::string& gbkCategory);
    void OpenCorner();
    // The titles' cache folder: kept to the cap the parent chose, shown on the corner's 缓存 page.
    void UseCache(CacheKeeper& cache);

    // The keeper reads the time from `clock` from now on (a fake clock in tests).
    void UseClock(const playtime::Clock& clock);

    // The trees show only titles in the cache (the parent's "只显示已下载").
    bool DownloadedOnly();

    playtime::TimeKeeper& Keeper() { return *m_keeper; }
    store::ParentsStore& Store() { return m_store; }
    timescreens::TimeScreen* Screen() const { return m_screen; }
    timescreens::NoticePicture* Notice() const { return m_notice; }
    timescreens::TimeIndicator* Indicator() const { return m_indicator; }
    timescreens::ChimeSound* Chime() const { return m_chime; }
    parents::ParentsCorner* Corner() const { return m_corner; }
    // The lock button's way in: the keypad, then the parent's choice.
    void OnLockPressed();

signals:
    void DownloadedOnlyChanged(bool downloadedOnly);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartKeeper();
    void OnStateChanged(playtime::TimeState state);
    void OnStatusChanged();
    bool Blocking() const;
    void Block(playtime::TimeState state);
    void Unblock();
    void HidePages();
    void KeepPicturesOnTop(QObject* shown);
    void ReportWindow();
    store::Moment Now() const;

    QWidget& m_main;
    const playtime::Clock* m_clock;
    store::ParentsStore m_store;
    playtime::ResumePoints m_resume;
    std::unique_ptr<playtime::TimeKeeper> m_keeper;
    playtime::TimeState m_state = playtime::TimeState::NoRules;

    QPointer<CDlgPlayer> m_player;
    bool m_titleOpen = false;
    bool m_titlePlaying = false;
    bool m_pausedForRest = false;
    std::string m_category;  // the category of the title last let start
    std::vector<QPointer<QWidget>> m_pages;
    int m_pagesShown = 0;

    timescreens::TimeScreen* m_screen = nullptr;
    timescreens::NoticePicture* m_notice = nullptr;
    timescreens::TimeIndicator* m_indicator = nullptr;
    timescreens::ChimeSound* m_chime = nullptr;
    QPointer<parents::ParentsCorner> m_corner;
    QRect m_content;
    CacheKeeper* m_cache = nullptr;
};
