/*
 * Runs the simulated station on two TCP listeners, using plain nonblocking POSIX sockets whose
 * readiness Qt socket notifiers report on the event loop. Clients on the momentary-values port get
 * INF, KAL and PRO on connect and then MOM and DOS on every timer tick. Clients on the day-values
 * port send request lines and get a binary half-hour record for each valid slot. Every connection
 * lives in Clients under an id, and its output is queued in Out and written as far as the socket
 * allows, with the write notifier enabled only while bytes are pending. Nothing listens until
 * Start succeeds; the clock is injectable, and local time is used when none is given.
 */
#include "StationServer.h"

#include "StationData.h"

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace station {

namespace {

// A viewer that stops reading must not make the station hoard memory: messages for it are
// skipped while this much is still waiting to be sent.
constexpr qsizetype kMaxPending = 1 << 20;

// Uses errno as left by the call just made, so it must be called right after that failure.
QString SystemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

struct TStationServer::Impl {
    struct Client {
        // Nonblocking socket owned by this entry and closed when it is removed.
        int Fd = -1;
        bool Tag = false; // day-values port
        TRequestReader Requests;
        // Bytes not yet accepted by the socket, in order.
        QByteArray Out;
        QSocketNotifier* Read = nullptr;
        QSocketNotifier* Write = nullptr;
    };

    TStationOptions Options;
    std::function<double()> Clock;
    QObject Context; // parent of the notifiers, receiver of the timer
    QTimer Timer;
    QSocketNotifier* AcceptMom = nullptr;
    QSocketNotifier* AcceptTag = nullptr;
    int ListenMom = -1;
    int ListenTag = -1;
    quint16 PortMom = 0;
    quint16 PortTag = 0;
    // Notifier lambdas capture the id, not the fd, so a signal that arrives after Close finds no
    // entry, even when the OS has already handed the same fd to a new connection.
    std::map<int, Client> Clients; // by a running number, never reused
    int NextId = 1;

    double Now() const { return Clock ? Clock() : DateTimeFromLocal(QDateTime::currentDateTime()); }

    // Deletes the client notifiers directly; notifiers still waiting for deleteLater go with
    // Context, which as an earlier member is destroyed after this body.
    ~Impl() {
        Timer.stop();
        for (auto& [id, client] : Clients) {
            delete client.Read;
            delete client.Write;
            ::close(client.Fd);
        }
        Clients.clear();
        CloseListeners();
    }

    void CloseListeners() {
        delete AcceptMom;
        delete AcceptTag;
        AcceptMom = AcceptTag = nullptr;
        for (int* fd : {&ListenMom, &ListenTag}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    bool Listen(quint16 port, int& fd, quint16& actualPort, QString& error) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        // Only dotted IPv4 text is accepted; a name fails here.
        if (::inet_pton(AF_INET, Options.Host.toLatin1().constData(), &addr.sin_addr) != 1) {
            error = QStringLiteral("Not an IPv4 address: %1").arg(Options.Host);
            return false;
        }
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = SystemError("socket");
            return false;
        }
        // Lets the port be bound again right after a restart, even while old connections linger.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            error = QStringLiteral("Cannot listen on %1:%2: %3")
                        .arg(Options.Host)
                        .arg(port)
                        .arg(reason);
            return false;
        }
        if (::listen(fd, 16) != 0) {
            error = SystemError("listen");
            return false;
        }
        // With port 0 requested, this reads back the port the OS chose.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        actualPort = ntohs(addr.sin_port);
        // Tells the two listeners apart by which member `fd` refers to, so callers must pass
        // ListenMom or ListenTag themselves.
        const bool tag = &fd == &ListenTag;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &Context);
        (tag ? AcceptTag : AcceptMom) = notifier;
        QObject::connect(notifier, &QSocketNotifier::activated, &Context,
                         [this, fd, tag] { Accept(fd, tag); });
        return true;
    }

    void Accept(int listenFd, bool tag) {
        // Takes every waiting connection in one activation, since the notifier reports only that
        // some are pending.
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return; // EAGAIN: all taken; anything else: try again on the next activation
            const int id = NextId++;
            Client& client = Clients[id];
            client.Fd = fd;
            client.Tag = tag;
            // Parented, so that notifiers still waiting for their deleteLater go with Context.
            client.Read = new QSocketNotifier(fd, QSocketNotifier::Read, &Context);
            client.Write = new QSocketNotifier(fd, QSocketNotifier::Write, &Context);
            // Off until a send would block, so the loop is not woken up while there is nothing to
            // write.
            client.Write->setEnabled(false);
            QObject::connect(client.Read, &QSocketNotifier::activated, &Context,
                             [this, id] { OnReadable(id); });
            QObject::connect(client.Write, &QSocketNotifier::activated, &Context,
                             [this, id] { Flush(id); });
            // A Send here can close the client on a write error; later Sends then find no entry
            // and do nothing.
            if (!tag) {
                const double now = Now();
                Send(id, ToWire(InfMessage(Options.Taggrenze)));
                Send(id, ToWire(KalMessage(now)));
                Send(id, ToWire(ProMessage(now)));
            }
        }
    }

    void Close(int id) {
        auto it = Clients.find(id);
        if (it == Clients.end())
            return;
        // Called from the notifiers' own signals: disable now, delete once back in the loop.
        for (QSocketNotifier* n : {it->second.Read, it->second.Write}) {
            n->setEnabled(false);
            n->deleteLater();
        }
        ::close(it->second.Fd);
        Clients.erase(it);
    }

    void Send(int id, const QByteArray& bytes) {
        auto it = Clients.find(id);
        // Checked before appending, so Out can exceed the limit by one message; later messages are
        // dropped whole, never cut.
        if (it == Clients.end() || it->second.Out.size() > kMaxPending)
            return;
        it->second.Out.append(bytes);
        Flush(id);
    }

    void Flush(int id) {
        auto it = Clients.find(id);
        if (it == Clients.end())
            return;
        Client& client = it->second;
        while (!client.Out.isEmpty()) {
            // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
            const ssize_t n = ::send(client.Fd, client.Out.constData(),
                                     static_cast<std::size_t>(client.Out.size()), MSG_NOSIGNAL);
            if (n > 0) {
                // A partial send keeps the rest for the next round or the next write notification.
                client.Out.remove(0, n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                client.Write->setEnabled(true);
                return;
            } else {
                Close(id);
                return;
            }
        }
        // Everything is out, so write notifications are switched off again.
        client.Write->setEnabled(false);
    }

    void OnReadable(int id) {
        char buffer[4096];
        for (;;) {
            // Looked up again on every pass, because Answer can close the client through Send.
            auto it = Clients.find(id);
            if (it == Clients.end())
                return;
            const ssize_t n = ::recv(it->second.Fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                if (it->second.Tag) // the momentary-values port expects nothing from viewers
                    Answer(id, QByteArray(buffer, n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                // recv returning 0 means the viewer closed its end.
                Close(id); // closed by the viewer, or a network error
                return;
            }
        }
    }

    void Answer(int id, const QByteArray& bytes) {
        // at() cannot throw here, since OnReadable has just found the entry.
        const std::vector<int> angefragt = Clients.at(id).Requests.Feed(bytes);
        for (const int slot : angefragt) {
            const TMwHalbeStundeVersand daten =
                MakeHalbeStundeVersand(slot, Now(), Options.Taggrenze);
            // The record is sent as its raw bytes.
            Send(id, QByteArray(reinterpret_cast<const char*>(&daten), sizeof daten));
        }
    }

    void Tick() {
        // Ids are collected first, because Send may Close a client and erase it from Clients.
        std::vector<int> viewers;
        for (const auto& [id, client] : Clients)
            if (!client.Tag)
                viewers.push_back(id);
        // With no viewers, the messages are not built at all.
        if (viewers.empty())
            return;
        const double now = Now();
        // Built once per tick and sent unchanged to every viewer.
        const QByteArray mom = ToWire(MomMessage(now));
        const QByteArray dos = ToWire(DosMessage(now, Options.Taggrenze));
        for (const int id : viewers) {
            Send(id, mom);
            Send(id, dos);
        }
    }
};

TStationServer::TStationServer(const TStationOptions& options, std::function<double()> clock)
    : d(std::make_unique<Impl>()) {
    d->Options = options;
    d->Clock = std::move(clock);
}

TStationServer::~TStationServer() = default;

bool TStationServer::Start(QString& error) {
    // If the second listener fails, CloseListeners also closes the first, so a failed Start leaves
    // nothing open.
    if (!d->Listen(d->Options.PortMom, d->ListenMom, d->PortMom, error) ||
        !d->Listen(d->Options.PortTag, d->ListenTag, d->PortTag, error)) {
        d->CloseListeners();
        return false;
    }
    d->Timer.setInterval(d->Options.IntervalMs);
    // The timer's messages go to whatever viewers are connected at each tick.
    QObject::connect(&d->Timer, &QTimer::timeout, &d->Context, [this] { d->Tick(); });
    d->Timer.start();
    return true;
}

quint16 TStationServer::PortMom() const {
    // The port actually bound, which matters when 0 was asked for; it stays 0 until Start has
    // succeeded.
    return d->PortMom;
}

quint16 TStationServer::PortTag() const {
    return d->PortTag;
}

} // namespace station
