// A title's fetch as the main window shows it: bar 1027 hidden at 0 with "0%"
// in edit 1028 on every way a fetch ends without a title.
#include "MainWndFixture.h"

#include "app/Globals.h"
#include "res/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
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
    QProgressBar* Bar() const { return dialog->m_progress; }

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
        Select(dialog->m_treeCatalogue, c.title);
        ASSERT_TRUE(WaitUntilFetchEnds());
        EXPECT_EQ(progressTexts, std::vector<std::string>{"0%"});
        EXPECT_TRUE(Bar()->isHidden());
        EXPECT_EQ(Bar()->value(), Bar()->minimum());
        EXPECT_FALSE(fs::exists(CacheFile(c.title)));
        g_bExiting = 0;
    }
    EXPECT_EQ(server->TitlePaths(), std::vector<std::string>{"/zarave/fla/小星星.swf"});
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace mainwndtest
