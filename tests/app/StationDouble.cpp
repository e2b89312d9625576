/*
 * A loopback TCP server on its own thread stands in for the station in tests. The constructor
 * binds a kernel-chosen loopback port, listens and starts Run, which polls a wake pipe together
 * with either the listening socket or the one accepted client. Received bytes go into a shared
 * buffer under the mutex, and each complete line, without a trailing CR, is passed to the function
 * given to SetAnswer; its reply is sent back. Tests block on the condition variable through
 * WaitForClient and WaitForReceived, and the destructor writes to the wake pipe so Run returns
 * before the join.
 */
#include "StationDouble.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binding port 0 lets the kernel pick a free port; getsockname then reads back which one, and it
// is stored in port.
int LoopbackSocket(quint16& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// The socket is closed as soon as its port is known, so the returned port has nothing listening on
// it at that moment.
quint16 UnusedLoopbackPort() {
    quint16 port = 0;
    ::close(LoopbackSocket(port));
    return port;
}

StationDouble::StationDouble() {
    m_listenFd = LoopbackSocket(m_port);
    if (::listen(m_listenFd, 4) < 0 || ::pipe2(m_wakePipe, O_CLOEXEC) < 0)
        throw std::runtime_error("listen");
    m_thread = std::thread([this] { Run(); });
}

// The byte written here makes fds[0] readable in Run's poll, so the thread returns and join does
// not wait forever.
StationDouble::~StationDouble() {
    const char stop = 'x';
    [[maybe_unused]] const auto n = ::write(m_wakePipe[1], &stop, 1);
    m_thread.join();
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    ::close(m_listenFd);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void StationDouble::SetAnswer(std::function<QByteArray(const QByteArray&)> answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

void StationDouble::Run() {
    QByteArray pending; // bytes of the line being received
    bool clientOpen = false;
    for (;;) {
        int clientFd;
        {
            std::lock_guard lock(m_mutex);
            clientFd = m_clientFd;
        }
        pollfd fds[2] = {{m_wakePipe[0], POLLIN, 0},
                         {clientOpen ? clientFd : m_listenFd, POLLIN, 0}};
        // After the viewer has gone, only the wake pipe is watched.
        const nfds_t count = (clientFd >= 0 && !clientOpen) ? 1 : 2;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (!fds[1].revents)
            continue;
        if (!clientOpen) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(m_mutex);
            m_clientFd = fd;
            clientOpen = true;
            m_changed.notify_all();
            continue;
        }
        char chunk[4096];
        const ssize_t n = ::recv(clientFd, chunk, sizeof chunk, 0);
        // Zero means the viewer closed its end; a negative value is an error. Either way the
        // client is treated as gone.
        if (n <= 0) {
            clientOpen = false; // the descriptor stays open until the double goes
            continue;
        }
        std::function<QByteArray(const QByteArray&)> answer;
        {
            std::lock_guard lock(m_mutex);
            m_received.append(chunk, n);
            answer = m_answer;
            m_changed.notify_all();
        }
        pending.append(chunk, n);
        // A line can arrive split across chunks, and pending keeps the tail until its newline
        // comes. For example, chunks "MO" and "M\r\n" yield the single line "MOM".
        for (qsizetype lf; (lf = pending.indexOf('\n')) >= 0;) {
            QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            // The answer function is a copy taken under the lock. It is called after the lock is
            // released because Send takes the mutex itself.
            if (answer)
                Send(answer(line));
        }
    }
}

bool StationDouble::WaitForClient(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_clientFd >= 0; });
}

// The loop repeats because send may write fewer bytes than asked. MSG_NOSIGNAL turns a write to a
// closed viewer into an error return instead of SIGPIPE.
void StationDouble::Send(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    qsizetype sent = 0;
    while (m_clientFd >= 0 && sent < bytes.size()) {
        const ssize_t n =
            ::send(m_clientFd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        sent += n;
    }
}

// SHUT_WR ends only the sending direction, so the viewer reads end of stream while the descriptor
// stays valid until the destructor closes it.
void StationDouble::CloseClient() {
    std::lock_guard lock(m_mutex);
    if (m_clientFd >= 0)
        ::shutdown(m_clientFd, SHUT_WR);
}

QByteArray StationDouble::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// bytes counts everything received since the double started, not since the last call.
bool StationDouble::WaitForReceived(qsizetype bytes, int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= bytes; });
}
