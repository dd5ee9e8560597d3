#pragma once
// Where the time goes in what a user waits for (a click on a title, the
// start): each stage of one step logged with the milliseconds since the step
// began, in the category lalora.trace, silent unless enabled with
// QT_LOGGING_RULES="lalora.trace.debug=true". Costs a flag test when silent.
#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

namespace platform::trace {

inline bool Enabled() {
    return lcTrace().isDebugEnabled();
}
// A new step named `what`: the marks that follow count from here.
void Begin(const char* what);
// `stage` reached, at the time since the step began.
void Mark(const char* stage);

// Logs how long its scope took, as `stage`, with when it ended.
class Span {
public:
    explicit Span(const char* stage) : m_stage(Enabled() ? stage : nullptr) {
        if (m_stage)
            m_timer.start();
    }
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    const char* m_stage;
    QElapsedTimer m_timer;
};

}  // namespace platform::trace
