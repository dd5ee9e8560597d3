// A title's fetch as the main window shows it: bar 1027 hidden at 0 with "0%"
// in edit 1028 on every way a fetch ends without a title.
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "external/skin/SkinDLL.h"
#include "mainwnd/FetchLooks.h"
#include "platform/Gbk.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QImage>
#include <QProgressBar>

#include <filesystem>

using namespace res;

namespace mainwndtest {
namespace {

namespace fs = std::filesystem;

class MainWndFetchTest : public MainWndTest {
protected:
    void TearDown() override {
        g_bExiting = 0;
        MainWndTest::TearDown();
    }

    void Click(int id) { dialog->GetDlgItemAs<QAbstractButton>(id)->click(); }
    // Every change of edit 1028's text from now on. (A write of the text it
    // holds already is no change: "0%" then "0%" shows once.)
    void RecordProgressTexts() {
        QObject::connect(Edit(), &QLineEdit::textChanged, [this](const QString& text) {
            if (!text.isEmpty())
                progressTexts.push_back(text.toStdString());
        });
    }
    QLineEdit* Edit() const { return dialog->GetDlgItemAs<QLineEdit>(IDC_EDIT_PROGRESS); }
    bool WaitUntilFetchEnds() {
        return testsupport::WaitFor([] { return g_bDownloading == 0; }, 20s);
    }
    FetchFailedNotice* Notice() const { return dialog->findChild<FetchFailedNotice*>(); }
    std::string Placeholder() const {
        return testsupport::ReadFile(catalogue->Folder().Path() / "Rerad.dll");
    }

    std::vector<std::string> progressTexts;
};

// Each way a fetch ends without a title hides the bar at 0 and writes "0%":
// the server's failure, and a fetch that could not run at all.
TEST_F(MainWndFetchTest, EveryFetchWithoutATitleHidesTheBarAndWrites0Percent) {
    server->SetTitle("小星星", "oops", false, 500);
    server->SetTitle("两只老虎", TitleMovie());
    StartMainWindow();
    RecordProgressTexts();
    Click(IDC_RADIO_SONGS);
    const struct {
        const char* name;
        std::string title;
        bool exiting;  // the program is ending as the title is chosen
    } cases[] = {
        {"server-error", "小星星", false},
        {"while-exiting", "两只老虎", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit()->clear();
        progressTexts.clear();
        g_bExiting = c.exiting ? 1 : 0;
        Select(CatalogueTree(), c.title);
        ASSERT_TRUE(WaitUntilFetchEnds());
        EXPECT_EQ(progressTexts, std::vector<std::string>{"0%"});
        EXPECT_TRUE(ProgressBar()->isHidden());
        EXPECT_EQ(ProgressBar()->value(), ProgressBar()->minimum());
        EXPECT_FALSE(fs::exists(CacheFile(c.title)));
        g_bExiting = 0;
    }
    EXPECT_EQ(server->TitlePaths(), std::vector<std::string>{"/zarave/fla/小星星.swf"});
    EXPECT_TRUE(boxes.empty());
}

// A fetch that does not get through shows the small notice in the status line
// (nothing else a child would see changes); the next title chosen takes it
// away. A missing title (the placeholder plays) shows none.
TEST_F(MainWndFetchTest, AFailedFetchShowsItsNoticeUntilTheNextChoice) {
    server->SetTitle("小星星", "oops", false, 500);
    CacheTitle("两只老虎");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    FetchFailedNotice* notice = Notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isHidden());
    EXPECT_EQ(notice->accessibleName(), platform::GbkToQString(kFetchFailedNotice));

    Select(CatalogueTree(), "小星星");
    ASSERT_TRUE(WaitUntilFetchEnds());
    EXPECT_TRUE(notice->isVisible());
    // At the status line's right end, where the bar stands, inside the window.
    EXPECT_TRUE(dialog->rect().contains(notice->geometry()));
    EXPECT_EQ(notice->geometry().right(), ProgressBar()->geometry().right());
    EXPECT_GE(notice->geometry().bottom(), ProgressBar()->geometry().bottom());
    EXPECT_TRUE(boxes.empty());

    Select(CatalogueTree(), "两只老虎");
    EXPECT_TRUE(notice->isHidden());

    // A missing title is no failure: the placeholder stands in, without a notice.
    Select(CatalogueTree(), "ABC Song");
    ASSERT_TRUE(WaitUntilFetchEnds());
    EXPECT_TRUE(notice->isHidden());
    EXPECT_EQ(testsupport::ReadFile(CacheFile("ABC Song")), Placeholder());
}

// A cache folder that is not there (the settings named one that does not exist)
// is said once, with its name, after the fetch has ended; nothing is asked of
// the server and the bar goes as on every other way out.
TEST_F(MainWndFetchTest, AMissingCacheFolderIsSaidOnceWithItsName) {
    server->SetTitle("小星星", TitleMovie());
    StartMainWindow();
    RecordProgressTexts();
    Click(IDC_RADIO_SONGS);
    fs::remove_all(platform::FsPath(CacheFolder()));
    Select(CatalogueTree(), "小星星");
    ASSERT_TRUE(WaitUntilFetchEnds());
    ASSERT_TRUE(testsupport::WaitFor([&] { return !boxes.empty(); }));
    // Nothing else comes after it.
    testsupport::WaitFor([] { return false; }, 300ms);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(CacheFolder()), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].owner, dialog.get());
    EXPECT_EQ(progressTexts, std::vector<std::string>{"0%"});
    EXPECT_TRUE(ProgressBar()->isHidden());
    EXPECT_TRUE(Notice()->isHidden());
    EXPECT_TRUE(server->TitlePaths().empty());
}

// While a title arrives, bar 1027 shows and counts its bytes against the
// announced length; at its end "100%" and the bar goes.
TEST_F(MainWndFetchTest, TheBarFollowsTheBytesAsTheyArrive) {
    const std::string movie = TitleMovie();
    server->SetTitleHeldHalfway("小星星", movie);
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    Select(CatalogueTree(), "小星星");
    QProgressBar* bar = ProgressBar();
    const int half = static_cast<int>(movie.size() / 2);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return !bar->isHidden() && bar->maximum() == static_cast<int>(movie.size()) &&
               bar->value() == half;
    })) << bar->value()
        << " of " << bar->maximum();
    server->OpenGate();
    ASSERT_TRUE(WaitUntilFetchEnds());
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EDIT_PROGRESS), "100%");
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(testsupport::ReadFile(CacheFile("小星星")), movie);
}

// The placeholder stored for a missing title is no title: choosing the title
// again asks the server again, and a title that has arrived meanwhile replaces
// it. A real title stays cached.
TEST_F(MainWndFetchTest, ATitleStoredAsThePlaceholderIsFetchedAgain) {
    CacheTitle("两只老虎");
    StartMainWindow();
    Click(IDC_RADIO_SONGS);
    const auto choose = [&](const std::string& title) {
        Select(CatalogueTree(), "两只老虎");
        Select(CatalogueTree(), title);
        ASSERT_TRUE(WaitUntilFetchEnds());
    };
    choose("小星星");
    EXPECT_EQ(testsupport::ReadFile(CacheFile("小星星")), Placeholder());
    choose("小星星");
    EXPECT_EQ(server->TitlePaths().size(), 2u);
    EXPECT_EQ(testsupport::ReadFile(CacheFile("小星星")), Placeholder());

    server->SetTitle("小星星", TitleMovie());
    choose("小星星");
    EXPECT_EQ(testsupport::ReadFile(CacheFile("小星星")), TitleMovie());
    choose("小星星");
    EXPECT_EQ(server->TitlePaths().size(), 3u);
}

// At start the leftovers of fetches older than a day go; a fresher one may be
// another instance's fetch and stays. A title chosen from the cache is marked
// as played now, so the cap removes it last.
TEST_F(MainWndFetchTest, TheStartRemovesOldLeftoversAndAChosenTitleIsMarkedPlayed) {
    CacheTitle("两只老虎");
    const fs::path folder = platform::FsPath(CacheFolder());
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(CacheFile("两只老虎"), now - 48h);
    testsupport::WriteFile(folder / "old.tmp", "half");
    fs::last_write_time(folder / "old.tmp", now - 25h);
    testsupport::WriteFile(folder / "fresh.tmp", "half");
    fs::last_write_time(folder / "fresh.tmp", now - 1h);
    StartMainWindow();
    EXPECT_FALSE(fs::exists(folder / "old.tmp"));
    EXPECT_TRUE(fs::exists(folder / "fresh.tmp"));

    Click(IDC_RADIO_SONGS);
    Select(CatalogueTree(), "两只老虎");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return fs::last_write_time(CacheFile("两只老虎")) > now - 1h; }));
    EXPECT_EQ(server->TitlePaths().size(), 0u);
}

// Bar 1027 keeps its place and size and is painted in the skin's colours: an orange fill on the
// cream, recoloured with the skin.
TEST_F(MainWndFetchTest, TheBarIsDrawnInTheSkinsColours) {
    StartMainWindow();
    QProgressBar* bar = ProgressBar();
    EXPECT_EQ(bar->geometry(), QRect(dialog->width() - 108, dialog->height() - 20, 100, 10));
    bar->setRange(0, 1000);
    bar->setValue(500);
    const auto sample = [&](int x) {
        return bar->grab().toImage().pixelColor(x, bar->height() / 2);
    };
    struct Case {
        int hue;
        bool orange;  // else blue
    } cases[] = {{0, true}, {180, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        SkinDLL_SetHSB(c.hue, 0, 0);
        const QColor filled = sample(8), empty = sample(bar->width() - 8);
        if (c.orange)
            EXPECT_GT(filled.red(), filled.blue() + 80) << filled.name().toStdString();
        else
            EXPECT_GT(filled.blue(), filled.red() + 80) << filled.name().toStdString();
        EXPECT_GT(empty.lightness(), 200) << empty.name().toStdString();
        EXPECT_GT(empty.lightness(), filled.lightness() + 30);
    }
    SkinDLL_SetHSB(0, 0, 0);
}

}  // namespace
}  // namespace mainwndtest
