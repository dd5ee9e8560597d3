// The real message box (no hook): texts are shown as they are, markup and all.
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Seen {
    bool shown = false;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    int labelHeight = 0;
    int plainHeight = 0;
};

// Shows a real box with `text`, looks at it once it is up and presses its
// first button.
Seen ShowAndLook(const std::string& text) {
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
        box->buttons().front()->click();
    });
    look.start(10);
    platform::MessageBox(nullptr, text, "Vantri.Lalora", platform::MB_ICONERROR);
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

}  // namespace
