#include "QuietTerminal.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcGraphics, "lalora.graphics")

// Rules given here come before QT_LOGGING_RULES, which overrides each of them.
constexpr const char* kDefaultRules =
    // The program's traces: for a developer who asks.
    "lalora.*.debug=false\n"
    "lalora.*.info=false\n"
    "lalora.*.warning=false\n"
    // The browser engine's 25-line settings dump on its first page.
    "qt.webenginecontext.info=false\n"
    // What the pages write to their console (the default page's handling).
    "js=false\n";

// Qt's GL composition of a window with a web page warns on every frame it
// cannot draw while the window is minimised or its surface is replaced (a
// full-screen page), hundreds of lines; the window is drawn again when it
// shows. Those lines are Qt's own and carry no category, so the filter gives
// them one.
constexpr const char* kGraphicsComplaints[] = {
    "QRhiGles2: Failed to make context current",
    "QOpenGLContext::makeCurrent() called with non-opengl surface",
};

QtMessageHandler g_next = nullptr;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_next)
        g_next(type, context, message);
    else  // Qt's own handling, had no handler been installed before
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

bool IsGraphicsComplaint(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type != QtWarningMsg || (context.category && std::strcmp(context.category, "default")))
        return false;
    for (const char* complaint : kGraphicsComplaints)
        if (message.startsWith(QLatin1String(complaint)))
            return true;
    return false;
}

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!IsGraphicsComplaint(type, context, message)) {
        PassOn(type, context, message);
        return;
    }
    if (!lcGraphics().isWarningEnabled())
        return;
    const QMessageLogContext graphics(context.file, context.line, context.function,
                                      lcGraphics().categoryName());
    PassOn(type, graphics, message);
}

}  // namespace

void KeepTheTerminalQuiet() {
    static const bool installed = [] {
        QLoggingCategory::setFilterRules(QString::fromLatin1(kDefaultRules));
        g_next = qInstallMessageHandler(FilterMessage);
        return true;
    }();
    (void)installed;
}
