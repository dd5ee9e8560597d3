// The signal handler only writes the signal's number into a pipe (the one
// thing it may safely do, from whichever thread the signal lands on); the
// GUI thread reads it through a socket notifier.
#include "TerminationRequests.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcSignals, "lalora.signals")

constexpr int kWatched[] = {SIGTERM, SIGINT};

// The pipe's write end while a watcher lives, else -1.
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;

void OnSignal(int signal) {
    const int savedErrno = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

void DefaultHandling() {
    for (int signal : kWatched)
        ::signal(signal, SIG_DFL);
}

}  // namespace

TerminationRequests::TerminationRequests(std::function<void(int)> onRequest, QObject* parent)
    : QObject(parent), m_onRequest(std::move(onRequest)) {
    if (g_writeEnd.load() >= 0) {
        qCWarning(lcSignals) << "another watcher already takes the requests to end";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignals) << "no pipe for the requests to end:" << strerror(errno);
        return;
    }
    g_readEnd = fds[0];
    g_writeEnd = fds[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequests::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The first request reaches the program; the next takes the default again.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kWatched)
        ::sigaction(signal, &action, nullptr);
}

TerminationRequests::~TerminationRequests() {
    if (!m_notifier)
        return;
    DefaultHandling();
    delete m_notifier;
    ::close(g_writeEnd.exchange(-1));
    ::close(g_readEnd);
    g_readEnd = -1;
}

void TerminationRequests::OnReadable() {
    unsigned char number = 0;
    if (::read(g_readEnd, &number, 1) != 1)
        return;
    // One request is enough: any further one ends the process at once.
    DefaultHandling();
    m_notifier->setEnabled(false);
    qCInfo(lcSignals) << "asked to end by signal" << number;
    if (m_onRequest)
        m_onRequest(number);
}

}  // namespace platform
