// The real message box (no hook): texts are shown as they are, markup and all,
// and its standard buttons speak Chinese.
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "tests/support/Readable.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Seen {
    bool shown = false;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    int labelHeight = 0;
    int plainHeight = 0;
    QStringList buttons;  // as shown, without their shortcut marks
    int result = 0;
};

// Shows a real box with `text` and `flags`, looks at it once it is up and
// presses its first button.
Seen ShowAndLook(const std::string& text, unsigned flags = platform::MB_ICONERROR) {
    Seen seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        seen.shown = true;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            seen.format = label->textFormat();
            seen.labelText = label->text();
            // The same label as plain characters, at the box's width.
            QLabel plain;
            plain.setFont(label->font());
            plain.setWordWrap(label->wordWrap());
            plain.setMargin(label->margin());
            plain.setIndent(label->indent());
            plain.setContentsMargins(label->contentsMargins());
            plain.setTextInteractionFlags(label->textInteractionFlags());
            plain.setTextFormat(Qt::PlainText);
            plain.setText(label->text());
            seen.labelHeight = label->heightForWidth(label->width());
            seen.plainHeight = plain.heightForWidth(label->width());
        }
        // In the order they stand in the box.
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* button : buttons)
            seen.buttons << testsupport::ShownText(button->text());
        buttons.front()->click();
    });
    look.start(10);
    seen.result = platform::MessageBox(nullptr, text, "Vantri.Lalora", flags);
    return seen;
}

TEST(MessageBox, ShowsMarkupAsPlainText) {
    const std::string texts[] = {
        "<h1>Big</h1>CODE:1002，<b>bold</b> <a href=\"http://x.test\">link</a>",
        "<img src=\"file:///etc/hosts\">小星星",
        "Tom's <i>Day</i> & 100% <br> fun",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Seen seen = ShowAndLook(text);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.labelText, platform::GbkToQString(text));
        // Laid out as the plain characters: no heading, no picture, no line break.
        EXPECT_EQ(seen.labelHeight, seen.plainHeight);
    }
}

TEST(MessageBox, StandardButtonsSpeakChinese) {
    ASSERT_TRUE(platform::UseChineseQtTexts()) << "Qt's Chinese translations are missing";
    struct Case {
        unsigned flags;
        QStringList buttons;
        int firstButtonResult;
    };
    const Case cases[] = {
        {platform::MB_OK, {QStringLiteral(u"确定")}, platform::IDOK},
        {platform::MB_OK | platform::MB_ICONERROR, {QStringLiteral(u"确定")}, platform::IDOK},
        {platform::MB_OKCANCEL, {QStringLiteral(u"确定"), QStringLiteral(u"取消")}, platform::IDOK},
        // The close question's flags.
        {platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2,
         {QStringLiteral(u"是"), QStringLiteral(u"否")},
         platform::IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const Seen seen = ShowAndLook("您确定要退出Lalora吗？", c.flags);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.buttons, c.buttons) << seen.buttons.join(' ').toStdString();
        EXPECT_EQ(seen.result, c.firstButtonResult);
    }
}

}  // namespace
