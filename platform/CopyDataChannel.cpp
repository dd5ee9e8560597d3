// The receiving side runs on Qt's local sockets in the GUI thread; the sending
// side is plain blocking socket code, so a small tool can use it without an
// event loop.
#include "CopyDataChannel.h"

#include "Session.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcCopyData, "lalora.copydata")

constexpr char kMagic[4] = {'C', 'P', 'Y', 'D'};
// The header is 4 magic bytes, then an 8-byte little-endian dwData at offset 4, then a 4-byte
// length at offset 12.
constexpr int kHeaderSize = 16;
constexpr std::size_t kMaxNameLength = 64;
constexpr int kSendTimeoutMs = 2000;

// Reads little-endian bytes: the bytes 01 02 give 0x0201.
std::uint64_t ReadLE(const char* p, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(p[i]);
    return value;
}

void AppendLE(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The user's own runtime folder when it is really private, else the temporary
// folder (where the socket file itself is private to the user).
std::string ChannelFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat info {};
        // The runtime folder is used only when it is an absolute path, a directory owned by this
        // user and closed to group and others (no bits in 077).
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
            (info.st_mode & 077) == 0)
            return runtime;
    }
    return QDir::tempPath().toStdString();
}

// The user id a connected local socket's other end runs as; -1 if unknown.
long PeerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

// Waits up to kSendTimeoutMs for the events and starts again after an interrupting signal. It
// returns false on a timeout or error.
bool WaitFd(int fd, short events) {
    pollfd p{fd, events, 0};
    int rc;
    do
        rc = ::poll(&p, 1, kSendTimeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & events);
}

bool Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

}  // namespace

std::string CopyDataChannelPath(std::string_view baseName) {
    std::string name;
    // The name is cut to 64 characters, and anything outside [A-Za-z0-9._-] becomes '_', so "my
    // app!" becomes "my_app_".
    for (char c : baseName.substr(0, kMaxNameLength)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        name += plain ? c : '_';
    }
    if (name.empty())
        return {};
    // Per user and display, as the instance lock: one instance runs on each
    // display, and each hears only the updater of its own session.
    const std::string display = DisplayTag();
    const std::string path = ChannelFolder() + "/" + name + "-" + std::to_string(::geteuid()) +
                             (display.empty() ? "" : "-" + display) + ".copydata";
    // The path must be strictly shorter than sun_path to leave room for the terminating NUL that
    // SendCopyData copies.
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

CopyDataChannel::CopyDataChannel(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CopyDataChannel::OnNewConnection);
}

CopyDataChannel::~CopyDataChannel() {
    Close();
}

bool CopyDataChannel::Listen(std::string_view baseName) {
    // Closing first means a repeated Listen gives up the previous socket and drops its half-read
    // frames.
    Close();
    const std::string path = CopyDataChannelPath(baseName);
    if (path.empty())
        return false;
    const QString name = QString::fromStdString(path);
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // If something answers, the path stays with it. Only a file that nobody answers at is
        // treated as stale and removed.
        if (probe.waitForConnected(500)) {
            qCWarning(lcCopyData) << "another program already listens at" << name;
            return false;
        }
    }
    QLocalServer::removeServer(name);  // a socket file left by a program that ended
    if (!m_server->listen(name)) {
        qCWarning(lcCopyData) << "cannot listen at" << name << m_server->errorString();
        return false;
    }
    m_path = path;
    return true;
}

void CopyDataChannel::Close() {
    // Drop erases the entry, so the loop starts again from begin() each time.
    for (auto it = m_pending.begin(); it != m_pending.end(); it = m_pending.begin())
        Drop(it->first, nullptr);
    if (m_server->isListening())
        m_server->close();
    m_path.clear();
}

bool CopyDataChannel::IsListening() const {
    return m_server->isListening();
}

bool CopyDataChannel::Admit(QLocalSocket* socket) {
    const long peer = PeerUid(static_cast<int>(socket->socketDescriptor()));
    const auto now = std::chrono::steady_clock::now();
    // After this pruning, m_recent holds only the admissions of the last second, which the
    // frame-rate limit counts.
    while (!m_recent.empty() && now - m_recent.front() >= std::chrono::seconds(1))
        m_recent.pop_front();
    const char* refusal = nullptr;
    if (peer != static_cast<long>(::geteuid()))
        refusal = "a sender of another user";
    else if (m_pending.size() >= static_cast<std::size_t>(kMaxConnections))
        refusal = "too many senders at once";
    else if (m_recent.size() >= static_cast<std::size_t>(kMaxFramesPerSecond))
        refusal = "too many frames per second";
    if (refusal) {
        // One line per run of refusals, so that a flood does not flood the log too.
        if (m_turnedAway++ == 0)
            qCWarning(lcCopyData) << "turning senders away:" << refusal;
        return false;
    }
    if (m_turnedAway > 0) {
        qCWarning(lcCopyData) << "turned" << m_turnedAway << "senders away";
        m_turnedAway = 0;
    }
    m_recent.push_back(now);
    return true;
}

void CopyDataChannel::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!Admit(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_pending[socket] = Pending{};
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnFinished(socket); });
        // Parenting the timer to the socket means deleting the socket deletes it too. A sender
        // that never finishes its frame is dropped after kFrameTimeoutMs.
        auto* timeout = new QTimer(socket);  // goes with the socket
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, this, [this, socket] {
            if (m_pending.count(socket))
                Drop(socket, "the sender stayed silent");
        });
        timeout->start(kFrameTimeoutMs);
        // Bytes may already be buffered before readyRead was connected, and a sender that already
        // left will not emit disconnected again, so both are handled here.
        OnReadable(socket);
        if (m_pending.count(socket) && socket->state() == QLocalSocket::UnconnectedState)
            OnFinished(socket);
    }
}

void CopyDataChannel::OnReadable(QLocalSocket* socket) {
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    QByteArray& bytes = it->second.bytes;
    bytes += socket->readAll();
    // Checks run once the 16-byte header is in. Each connection carries exactly one frame: with a
    // length of 10, up to 26 bytes are accepted and a 27th drops the sender.
    if (bytes.size() < kHeaderSize)
        return;
    if (std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0) {
        Drop(socket, "not a frame");
        return;
    }
    const std::uint64_t cbData = ReadLE(bytes.constData() + 12, 4);
    if (cbData > kCopyDataMaxBytes)
        Drop(socket, "frame too long");
    else if (static_cast<std::uint64_t>(bytes.size()) > kHeaderSize + cbData)
        Drop(socket, "more bytes than the frame claims");
}

void CopyDataChannel::OnFinished(QLocalSocket* socket) {
    // Reads anything still buffered first, since that read may itself drop the socket.
    OnReadable(socket);
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    const QByteArray bytes = std::move(it->second.bytes);
    if (bytes.isEmpty()) {
        Drop(socket, nullptr);  // connected and left: a program looking for the channel
        return;
    }
    // Only a frame whose size exactly matches its header is delivered.
    if (bytes.size() < kHeaderSize || static_cast<std::uint64_t>(bytes.size()) !=
                                          kHeaderSize + ReadLE(bytes.constData() + 12, 4)) {
        Drop(socket, "fewer bytes than the frame claims");
        return;
    }
    Drop(socket, nullptr);
    const quint64 dwData = ReadLE(bytes.constData() + 4, 8);
    const QByteArray data = bytes.mid(kHeaderSize);
    // The socket is already dropped, and the signal is queued, so receivers run after this handler
    // has returned.
    QMetaObject::invokeMethod(
        this, [this, dwData, data] { emit CopyData(dwData, data); }, Qt::QueuedConnection);
}

void CopyDataChannel::Drop(QLocalSocket* socket, const char* why) {
    if (why)
        qCWarning(lcCopyData) << "dropped a frame:" << why;
    m_pending.erase(socket);
    // Disconnecting before abort keeps abort's disconnected signal from calling OnFinished again
    // for a socket that is being removed.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

bool SendCopyData(std::string_view baseName, std::uint64_t dwData, std::string_view bytes,
                  std::uint32_t cbData, std::string* error) {
    const std::string path = CopyDataChannelPath(baseName);
    if (path.empty())
        return Fail(error, "no channel name for this program");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // The socket is non-blocking so that connect and send can be bounded by WaitFd instead of
    // hanging.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Fail(error, std::strerror(errno));
    // Closes the descriptor on every return path.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        !(errno == EINPROGRESS && WaitFd(fd, POLLOUT)))
        return Fail(error, "no program listens at " + path + ": " + std::strerror(errno));
    // Refuses to send to a listener that runs as another user.
    if (PeerUid(fd) != static_cast<long>(::geteuid()))
        return Fail(error, "the channel at " + path + " belongs to another user");

    std::string frame(kMagic, sizeof kMagic);
    AppendLE(frame, dwData, 8);
    AppendLE(frame, cbData, 4);
    frame.append(bytes);
    std::string_view rest = frame;
    while (!rest.empty()) {
        // MSG_NOSIGNAL makes a closed receiver produce an error instead of SIGPIPE. A full buffer
        // waits up to 2 s before the send fails.
        const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFd(fd, POLLOUT)) {
            continue;
        } else {
            return Fail(error, std::string("the frame could not be written: ") +
                                   (n < 0 ? std::strerror(errno) : "connection closed"));
        }
    }
    return true;
}

}  // namespace platform
