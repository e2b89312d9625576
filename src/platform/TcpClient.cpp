/*
 * Connect resolves the host and tries its addresses in turn against one shared deadline, keeping
 * the first socket that connects in m_fd under m_fdMutex. Reads go through m_buffer: ReadLn and
 * ReadBytes take from it and call Fill, which blocks in recv for more. A read failure sets
 * m_failed and throws. Abort sets m_aborted and shuts the socket down so a blocked recv returns.
 * Either one makes Connected false until the next Connect, which also clears the buffer.
 */
#include "TcpClient.h"

#include "Exception.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

QString SystemText(int err) {
    // std::system_category is thread-safe, unlike strerror.
    return QString::fromLocal8Bit(std::system_category().message(err));
}

QString Endpoint(const QString& host, quint16 port) {
    return host + QLatin1Char(':') + QString::number(port);
}

struct AddrInfoList {
    addrinfo* list = nullptr;
    ~AddrInfoList() {
        if (list)
            freeaddrinfo(list);
    }
};

// Connects one address within the remaining time. Returns the descriptor, or -1 with the
// error in err (ETIMEDOUT when the time ran out).
int ConnectOne(const addrinfo& ai, std::chrono::steady_clock::time_point deadline, int& err) {
    // Non-blocking so the connect can be bounded by the deadline instead of the system's own
    // time-out.
    const int fd =
        ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    int rc;
    do {
        rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && errno != EINPROGRESS) {
        err = errno;
        ::close(fd);
        return -1;
    }
    if (rc < 0) {
        for (;;) {
            // Recomputed on every pass, so a poll interrupted by a signal does not restart the
            // full wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                err = ETIMEDOUT;
                ::close(fd);
                return -1;
            }
            pollfd p{fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                err = errno;
                ::close(fd);
                return -1;
            }
            if (n > 0)
                break;
        }
        // POLLOUT only says the attempt finished; SO_ERROR holds whether it succeeded, for example
        // ECONNREFUSED.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) < 0)
            soError = errno;
        if (soError != 0) {
            err = soError;
            ::close(fd);
            return -1;
        }
    }
    // Reads and writes block from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        err = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TTcpClient::~TTcpClient() {
    Close();
}

void TTcpClient::Connect(const QString& host, quint16 port) {
    Close();
    m_aborted = false;
    m_failed = false;
    m_buffer.clear();

    const QString name = host.trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Kein Host angegeben."));

    // AF_UNSPEC returns IPv4 and IPv6 addresses alike; AI_NUMERICSERV takes the port as a number,
    // so no service lookup happens.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    const QByteArray service = QByteArray::number(port);
    AddrInfoList addresses;
    const int gai =
        ::getaddrinfo(name.toUtf8().constData(), service.constData(), &hints, &addresses.list);
    if (gai != 0) {
        // EAI_SYSTEM means the reason is in errno rather than in the gai code.
        const QString reason =
            gai == EAI_SYSTEM ? SystemText(errno) : QString::fromLocal8Bit(::gai_strerror(gai));
        throw Exception(
            QStringLiteral("Der Host \"%1\" wurde nicht gefunden: %2").arg(name, reason));
    }

    // One deadline for all addresses: with 5000 ms and a first address that fails after 4000 ms,
    // the next one gets only the remaining 1000 ms.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_connectTimeoutMs);
    // Reported only if no address was tried.
    int err = ECONNREFUSED;
    int fd = -1;
    for (addrinfo* ai = addresses.list; ai && fd < 0; ai = ai->ai_next) {
        fd = ConnectOne(*ai, deadline, err);
        // Once the time has run out no later address could connect, so the loop stops.
        if (fd < 0 && err == ETIMEDOUT)
            break;
    }
    if (fd < 0) {
        if (err == ETIMEDOUT)
            throw Exception(QStringLiteral("Zeitüberschreitung beim Verbinden mit %1.")
                                .arg(Endpoint(name, port)));
        throw Exception(QStringLiteral("Verbindung mit %1 nicht möglich: %2")
                            .arg(Endpoint(name, port), SystemText(err)));
    }
    {
        std::lock_guard lock(m_fdMutex);
        m_fd = fd;
    }
    if (OnConnected)
        OnConnected();
}

bool TTcpClient::Connected() const {
    std::lock_guard lock(m_fdMutex);
    return m_fd >= 0 && !m_aborted && !m_failed;
}

int TTcpClient::Descriptor() const {
    std::lock_guard lock(m_fdMutex);
    return m_fd;
}

void TTcpClient::ReadFailed(const QString& text) {
    m_failed = true;
    throw Exception(text);
}

void TTcpClient::Fill() {
    const int fd = Descriptor();
    if (fd < 0)
        ReadFailed(QStringLiteral("Keine Verbindung."));
    if (m_aborted)
        ReadFailed(QStringLiteral("Verbindung geschlossen."));
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_buffer.append(chunk, n);
            return;
        }
        // Checked before the result: a shutdown by Abort makes recv return 0, which is then
        // reported as a local close, not as the server's.
        if (m_aborted)
            ReadFailed(QStringLiteral("Verbindung geschlossen."));
        if (n == 0)
            ReadFailed(QStringLiteral("Verbindung vom Server getrennt."));
        if (errno == EINTR)
            continue;
        ReadFailed(QStringLiteral("Lesefehler: %1").arg(SystemText(errno)));
    }
}

QString TTcpClient::ReadLn(int maxLength) {
    // Bytes already searched without finding an LF; the next search starts after them.
    qsizetype searched = 0;
    for (;;) {
        const qsizetype lf = m_buffer.indexOf('\n', searched);
        if (lf >= 0) {
            qsizetype end = lf;
            if (end > 0 && m_buffer.at(end - 1) == '\r')
                --end;
            if (end > maxLength)
                break;
            QString line = QString::fromLatin1(m_buffer.constData(), end);
            // Drops the LF, and the CR before it if there is one, together with the line.
            m_buffer.remove(0, lf + 1);
            return line;
        }
        searched = m_buffer.size();
        // Known to be too long as soon as more than maxLength characters wait without an LF,
        // unless the one beyond is a CR that the LF may still follow.
        const qsizetype size = m_buffer.size();
        // With maxLength 4, the five bytes abcd followed by CR keep reading, as an LF next would
        // still give a 4-character line; the five bytes abcde fail at once.
        if (size > maxLength && !(size == maxLength + 1 && m_buffer.endsWith('\r')))
            break;
        Fill();
    }
    ReadFailed(QStringLiteral("Empfangene Zeile ist länger als %1 Zeichen.").arg(maxLength));
}

QByteArray TTcpClient::ReadBytes(int n) {
    while (m_buffer.size() < n)
        Fill();
    QByteArray result = m_buffer.left(n);
    m_buffer.remove(0, n);
    return result;
}

void TTcpClient::WriteLn(const QString& text) {
    // toLatin1 turns characters outside ISO 8859-1 into '?'.
    const QByteArray data = text.toLatin1() + QByteArrayLiteral("\r\n");
    const int fd = Descriptor();
    if (fd < 0 || m_aborted)
        throw Exception(QStringLiteral("Keine Verbindung."));
    qsizetype sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(fd, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Exception(QStringLiteral("Schreibfehler: %1").arg(SystemText(errno)));
        sent += n;
    }
}

void TTcpClient::Abort() {
    std::lock_guard lock(m_fdMutex);
    m_aborted = true;
    // Shutting down rather than closing wakes a recv blocked on this descriptor, which then
    // returns 0.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TTcpClient::Close() {
    std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
