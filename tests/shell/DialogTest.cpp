// The dialog layer: dialog units, children from a template, command routing,
// radio groups, Enter and Esc, the modal run.
#include "platform/Dialog.h"
#include "platform/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform;

namespace {

// Each child row gives id, class, text, then x, y, width and height in dialog units, then flags,
// as the geometry checks below bear out. CF_GROUP starts a radio group that runs to the next
// CF_GROUP, so 11, 12 and 13 form one group and 21 and 22 another.
const DialogTemplate kTemplate{
    1,
    "MS Shell Dlg",
    9,
    100,
    50,
    DS_CAPTION,
    "Test",
    {
        {11, ControlClass::RadioButton, "a", 0, 0, 20, 10, CF_GROUP},
        {12, ControlClass::RadioButton, "b", 20, 0, 20, 10},
        {13, ControlClass::PushButton, "p", 40, 0, 20, 10},
        {21, ControlClass::RadioButton, "c", 0, 20, 20, 10, CF_GROUP},
        {22, ControlClass::RadioButton, "d", 20, 20, 20, 10},
        {30, ControlClass::Edit, "", 0, 40, 30, 10, CF_HIDDEN | CF_DISABLED},
        {31, ControlClass::Static, "link", 40, 40, 30, 8, CF_NOTIFY},
        {32, ControlClass::Static, "right", 70, 40, 30, 8, CF_RIGHT},
    }};

// Logs each command before handing it to CDialog::OnCommand, so the dialog still behaves as an
// unrecorded one would while the tests read the log.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(kTemplate) {}
    std::vector<std::pair<int, int>> commands;

protected:
    bool OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return CDialog::OnCommand(id, code);
    }
};

// Delivers only a key press, synchronously and straight to the target; no release follows.
void SendKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

}  // namespace

// Horizontal units are a quarter of base x and vertical ones an eighth of base y: with base units
// 6 and 16, x 4 becomes 4·6/4 = 6, width 40 becomes 60, y 17 becomes 17·16/8 = 34 and height 41
// becomes 82.
TEST(DialogUnits, FollowTheAverageCharacterRule) {
    const DialogBaseUnits units{6, 16};
    EXPECT_EQ(MapDialogRect(units, 4, 17, 40, 41), QRect(6, 34, 60, 82));
    // The width 1 maps to 1.5 and also rounds up to 2, while the height 1 maps to exactly 2.
    EXPECT_EQ(MapDialogRect(units, 547, 350, 1, 1), QRect(821, 700, 2, 2));  // 820.5 rounds up
    const DialogBaseUnits measured = BaseUnitsOf(DialogFont("MS Shell Dlg", 9));
    // The width depends on whichever face the system substitutes, so only a lower bound is
    // checked.
    EXPECT_GT(measured.x, 3);
    // A Song face is one em (12 pixels at 9 points) high, as the templates expect,
    // whatever CJK font stands in; "MS Shell Dlg" is one where they were made.
    EXPECT_EQ(measured.y, 12);
    EXPECT_EQ(BaseUnitsOf(DialogFont("MS Shell Dlg", 8)).y, 11);
    EXPECT_EQ(BaseUnitsOf(DialogFont("新宋体", 9)).y, 12);
}

TEST(Dialog, BuildsChildrenInDialogUnitsWithTheirFlags) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    const QRect expected = dialog.MapDialogRect(20, 20, 20, 10);
    EXPECT_EQ(dialog.GetDlgItem(22)->geometry(), expected);
    // The dialog's own size comes from the template's 100 by 50 dialog units.
    EXPECT_EQ(dialog.size(), dialog.MapDialogRect(0, 0, 100, 50).size());
    EXPECT_TRUE(dialog.GetDlgItem(30)->isHidden());
    EXPECT_FALSE(dialog.GetDlgItem(30)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
    dialog.SetDlgItemText(31, "宝宝");
    EXPECT_EQ(dialog.GetDlgItemText(31), "宝宝");
    // A static's text starts at its top, however tall a layout makes it.
    EXPECT_EQ(dialog.GetDlgItemAs<QLabel>(31)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(dialog.GetDlgItemAs<QLabel>(32)->alignment(), Qt::AlignRight | Qt::AlignTop);
}

// 11 and 21 sit in different groups, so both stay checked; clicking 12 clears only its own group's
// 11, and the click reaches OnCommand as BN_CLICKED.
TEST(Dialog, RadioButtonsCheckWithinTheirGroupOnly) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.CheckDlgButton(11, true);
    dialog.CheckDlgButton(21, true);
    dialog.GetDlgItemAs<QRadioButton>(12)->click();
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(12));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(21));
    EXPECT_EQ(dialog.commands.back(), std::make_pair(12, int(BN_CLICKED)));
}

// Control 30 is hidden and disabled, yet a programmatic setText still reports EN_CHANGE.
TEST(Dialog, EditChangesAndStaticClicksArriveAsCommands) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.GetDlgItemAs<QLineEdit>(30)->setText("100%");
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands.back(), std::make_pair(30, int(EN_CHANGE)));
}

TEST(Dialog, EnterAndEscEndTheModalRunWithTheirCommands) {
    for (const auto& [key, result] :
         {std::pair{Qt::Key_Return, IDC_OK}, {Qt::Key_Escape, IDC_CANCEL}}) {
        RecordingDialog dialog;
        // A zero-delay timer fires only once DoModal's event loop runs, so the key lands inside
        // the modal run; the init-capture copies the bound key into the lambda.
        QTimer::singleShot(0, &dialog, [&dialog, key = key] { SendKey(&dialog, key); });
        EXPECT_EQ(dialog.DoModal(), result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(Dialog, DestroyWindowEndsTheModalRun) {
    RecordingDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.DestroyWindow(); });
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.IsWindowCreated());
}

TEST(Dialog, TheQuitMessageEndsEveryModalRun) {
    RecordingDialog outer;
    RecordingDialog inner;
    int innerResult = 0;
    // The outer run's timer starts the inner run, whose own timer posts the quit; one quit must
    // unwind both nested loops, each returning -1.
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [] { PostQuitMessage(0); });
        innerResult = inner.DoModal();
    });
    EXPECT_EQ(outer.DoModal(), -1);
    EXPECT_EQ(innerResult, -1);
}

TEST(ShellOpen, HandsOnlyWebAndMailAddressesToTheOpener) {
    std::vector<std::string> opened;
    SetShellOpenHook([&](const std::string& url) { opened.push_back(url); });
    for (const char* url :
         {"http://a.test/", "HTTPS://b.test/x", "mailto:c@d.test", "file:///etc/passwd",
          "javascript:alert(1)", "", "/relative", "ftp://e.test/"})
        ShellOpen(url);
    SetShellOpenHook({});
    // Only http, https (whatever the scheme's case) and mailto pass; file, javascript, empty,
    // relative and ftp addresses are dropped.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://a.test/", "HTTPS://b.test/x", "mailto:c@d.test"}));
}

// A window made for another one (the skin chooser for the main window) gets a
// native window of its own; the owner's controls stay drawn by the owner.
// Made native, they could not be painted in an OpenGL-composed owner (grey
// blocks after a minimise).
TEST(Dialog, AnOwnedWindowLeavesItsOwnersControlsDrawnByTheOwner) {
    RecordingDialog owner;
    ASSERT_TRUE(owner.Create());
    owner.show();
    const DialogTemplate popup{2, "MS Shell Dlg", 9, 40, 40, DS_POPUP, "", {}};
    CDialog owned(popup, &owner);
    ASSERT_TRUE(owned.Create(&owner));
    EXPECT_TRUE(owned.isWindow());
    EXPECT_NE(owned.internalWinId(), 0u);
    // An internalWinId of zero means the control has no native window and is painted by the owner.
    for (int id : {11, 12, 13, 21, 22, 30, 31, 32})
        EXPECT_EQ(owner.GetDlgItem(id)->internalWinId(), 0u) << "control " << id << " is native";
    owned.DestroyWindow();
    owner.DestroyWindow();
}
