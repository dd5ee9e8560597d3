#pragma once
// The counterpart of WM_COPYDATA between our processes: a local socket named
// after the receiving program's executable base name, the user id and the X
// display (as the instance lock is), in the user's runtime folder (the
// temporary folder without one). A sender reaches the program of its own
// display.
//
// A sender connects, writes one frame and closes the connection:
//   "CPYD", dwData (8 bytes, little-endian), cbData (4 bytes, little-endian),
//   then exactly cbData bytes.
// The receiver takes the frame when the sender has closed; a frame whose bytes
// do not match its cbData (a lying length), a frame over kCopyDataMaxBytes, a
// wrong start, or a sender that stays silent past the time-out is dropped.
// Only processes of the same user are accepted (peer credentials), at most a
// few at a time and a bounded number per second; the rest are turned away.
#include <QByteArray>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace platform {

inline constexpr std::uint32_t kCopyDataMaxBytes = 64 * 1024;

// The socket's file-system path for a program base name on this process's
// display; empty when the name leaves no room for one.
std::string CopyDataChannelPath(std::string_view baseName);

class CopyDataChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 4;
    static constexpr int kMaxFramesPerSecond = 20;
    static constexpr int kFrameTimeoutMs = 2000;

    explicit CopyDataChannel(QObject* parent = nullptr);
    ~CopyDataChannel() override;

    // Opens the channel for `baseName` (a stale socket file of a program that
    // ended is replaced). False when another running program of this user
    // holds the name or the socket cannot be made.
    bool Listen(std::string_view baseName);
    void Close();
    bool IsListening() const;
    const std::string& Path() const { return m_path; }

signals:
    // One accepted frame, on the channel's (the GUI) thread, from the event
    // loop: never inside the socket's own notifications.
    void CopyData(quint64 dwData, const QByteArray& data);

private:
    struct Pending {
        QByteArray bytes;
    };

    void OnNewConnection();
    bool Admit(QLocalSocket* socket);
    void OnReadable(QLocalSocket* socket);
    void OnFinished(QLocalSocket* socket);
    void Drop(QLocalSocket* socket, const char* why);

    QLocalServer* m_server = nullptr;
    std::string m_path;
    std::map<QLocalSocket*, Pending> m_pending;
    std::deque<std::chrono::steady_clock::time_point> m_recent;
    int m_turnedAway = 0;
};

// Sends one frame to the channel of `baseName`: `bytes` as the data, `cbData`
// as the length it claims (bytes.size() for an honest frame). False with a
// reason when no channel of this user answers or the frame cannot be written.
bool SendCopyData(std::string_view baseName, std::uint64_t dwData, std::string_view bytes,
                  std::uint32_t cbData, std::string* error = nullptr);

}  // namespace platform
