// What reaches the terminal once the program's default logging rules and
// message filter are in: Qt's own warnings do, the program's traces, the
// engine's settings dump, the pages' console and the graphics stack's
// complaints about minimised windows do not, until a rule asks for them.
#include "app/QuietTerminal.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList g_printed;

// Stands for the terminal: what Qt's own handler would print.
void Terminal(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_printed << QString::fromLatin1(context.category ? context.category : "") + ": " + message;
}

Q_LOGGING_CATEGORY(lcSample, "lalora.sample")

TEST(QuietTerminal, OnlyWhatIsWrongOrAskedForReachesTheTerminal) {
    const QtMessageHandler before = qInstallMessageHandler(Terminal);
    KeepTheTerminalQuiet();

    qWarning("QRhiGles2: Failed to make context current. Expect bad things to happen.");
    qWarning("QOpenGLContext::makeCurrent() called with non-opengl surface 0x5573c0");
    qCWarning(lcSample) << "a trace";
    qCInfo(lcSample) << "a trace";
    qWarning("a real problem");
    EXPECT_EQ(g_printed, QStringList{QStringLiteral("default: a real problem")});
    EXPECT_FALSE(QLoggingCategory("qt.webenginecontext").isInfoEnabled());
    EXPECT_FALSE(QLoggingCategory("js").isInfoEnabled());
    EXPECT_FALSE(QLoggingCategory("js").isCriticalEnabled());
    EXPECT_TRUE(QLoggingCategory("qt.qpa.xcb").isWarningEnabled()) << "Qt's own warnings stay";

    // A rule that asks (as QT_LOGGING_RULES would, coming after the defaults).
    g_printed.clear();
    QLoggingCategory::setFilterRules(
        QStringLiteral("lalora.*.warning=false\nlalora.graphics.warning=true\n"
                       "lalora.sample.info=true"));
    qWarning("QRhiGles2: Failed to make context current. Expect bad things to happen.");
    qCInfo(lcSample) << "a trace";
    EXPECT_EQ(g_printed,
              (QStringList{QStringLiteral("lalora.graphics: QRhiGles2: Failed to make context "
                                          "current. Expect bad things to happen."),
                           QStringLiteral("lalora.sample: a trace")}));
    qInstallMessageHandler(before);
}

}  // namespace
