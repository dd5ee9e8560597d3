#pragma once
// The requests to end that a running program gets from outside: SIGTERM when
// the desktop session ends (logout, shutdown) and SIGINT (Ctrl+C in the
// terminal it was started from). While a watcher lives they no longer end the
// process on the spot: each reaches the GUI thread from its event loop, so
// the program can end its own way, with its exit steps. A request that comes
// after the first ends the process at once, as without a watcher: the
// program's own way may hang.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

class TerminationRequests : public QObject {
    Q_OBJECT
public:
    // `onRequest` gets the signal's number. One watcher at a time: a second
    // one watches nothing.
    explicit TerminationRequests(std::function<void(int signal)> onRequest,
                                 QObject* parent = nullptr);
    // The signals take their default handling again.
    ~TerminationRequests() override;

    bool Watching() const { return m_notifier != nullptr; }

private:
    void OnReadable();

    std::function<void(int)> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
