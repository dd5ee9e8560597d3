#pragma once
// Whether the download server can be reached now: a connection opened and
// closed again on a thread of its own, never a request. The window asks it
// while it marks titles it cannot fetch, and takes the marks away when the
// server answers again. It knows no window: it reports by a signal on the
// thread that owns it.
#include <QObject>

#include <memory>
#include <string>
#include <thread>

class ServerProbe : public QObject {
    Q_OBJECT
public:
    // How long a probe waits for the connection.
    static constexpr long kConnectSeconds = 3;

    explicit ServerProbe(QObject* parent = nullptr);
    // A probe still on its way reports to nobody; its thread is joined (it
    // ends within its connect time).
    ~ServerProbe() override;
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    // Probes `url`'s host and port (an address as the fetches use it). A call
    // while a probe is on its way probes again once that one is back: only
    // the newer answer is reported.
    void Probe(const std::string& url);
    bool Probing() const { return m_probing; }

signals:
    void Answered(bool reachable);

private:
    struct Link;
    void Start(const std::string& url);
    void Answer(bool reachable);

    std::shared_ptr<Link> m_link;  // shared with the probe's thread
    bool m_probing = false;
    std::string m_again;  // the address to probe once the probe on its way is back
    std::thread m_thread;
};
