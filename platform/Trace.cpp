// The trace of a step's stages, with the times from the step's beginning.
#include "Trace.h"

// With QtWarningMsg as the default level, debug messages stay off unless logging rules switch them
// on.
Q_LOGGING_CATEGORY(lcTrace, "lalora.trace", QtWarningMsg)

namespace platform::trace {
namespace {

// The one step that Begin, Mark and Span all report against: its name and when it began.
struct Step {
    const char* what = "start";
    QElapsedTimer since;
};

Step& Current() {
    // Started on first use, so marks made before any Begin count from that first use, under the
    // name "start".
    static Step step = [] {
        Step first;
        first.since.start();
        return first;
    }();
    return step;
}

double MillisecondsSinceBegin() {
    return static_cast<double>(Current().since.nsecsElapsed()) / 1e6;
}

}  // namespace

void Begin(const char* what) {
    if (!Enabled())
        return;
    Current().what = what;
    Current().since.start();
    qCDebug(lcTrace, "%s: %8.1f ms  begins", what, 0.0);
}

void Mark(const char* stage) {
    if (Enabled())
        qCDebug(lcTrace, "%s: %8.1f ms  %s", Current().what, MillisecondsSinceBegin(), stage);
}

// `m_stage` is null when tracing was off at construction, so a Span made while silent never logs,
// even if tracing is switched on during its scope.
Span::~Span() {
    if (m_stage)
        qCDebug(lcTrace, "%s: %8.1f ms  %s took %.1f ms", Current().what, MillisecondsSinceBegin(),
                m_stage, static_cast<double>(m_timer.nsecsElapsed()) / 1e6);
}

}  // namespace platform::trace
