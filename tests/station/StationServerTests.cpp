/*
 * Tests the station server end to end over loopback sockets, and checks its command-line parser. A
 * StationThread runs a TStationServer with a fixed clock on its own event loop. Begin returns only
 * once Start has finished and the bound ports are known. Client objects then connect with plain
 * blocking sockets, keep whatever recv delivers in a buffer and cut it into whole messages or
 * fixed-size records, which are compared byte for byte with what the message builders produce.
 */
#include "StationData.h"
#include "StationOptions.h"
#include "StationServer.h"

#include <QDateTime>
#include <QSemaphore>
#include <QThread>
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace station;

namespace {

// One fixed instant serves as both the station's clock and the expected messages, so the
// comparisons can be exact.
const double kNow = DateTimeFromLocal(QDateTime(QDate(2024, 6, 14), QTime(18, 29, 30)));

// The station on a thread of its own with its own event loop, so the test can talk to it
// with plain blocking sockets as the viewer does.
class StationThread : public QThread {
public:
    explicit StationThread(const TStationOptions& options) : m_options(options) {}
    // quit stops exec, and wait lets run return, which destroys the server on the station thread
    // before this object's members go away.
    ~StationThread() override {
        quit();
        wait();
    }

    // Waits up to 5 s for run to release the semaphore. The acquire also makes m_ok and the ports
    // written in run visible here. False on time-out or a failed Start.
    bool Begin() {
        start();
        return m_started.tryAcquire(1, 5000) && m_ok;
    }
    quint16 PortMom() const { return m_portMom; }
    quint16 PortTag() const { return m_portTag; }

protected:
    void run() override {
        // The server is a local of run, so it lives and handles its sockets on this thread.
        TStationServer server(m_options, [] { return kNow; });
        QString error;
        m_ok = server.Start(error);
        m_portMom = server.PortMom();
        m_portTag = server.PortTag();
        m_started.release();
        // On a failed Start, run returns at once and the thread ends without an event loop.
        if (m_ok)
            exec();
    }

private:
    TStationOptions m_options;
    QSemaphore m_started;
    bool m_ok = false;
    quint16 m_portMom = 0;
    quint16 m_portTag = 0;
};

// Port 0 lets the system pick free ports, read back through PortMom and PortTag, so parallel tests
// don't clash. The 20 ms interval keeps live messages coming quickly.
TStationOptions FreePorts() {
    TStationOptions o;
    o.Host = QStringLiteral("127.0.0.1");
    o.PortMom = 0;
    o.PortTag = 0;
    o.IntervalMs = 20;
    return o;
}

// A blocking client socket with a receive time-out, closed on scope exit.
class Client {
public:
    explicit Client(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The 5 s receive time-out makes recv fail instead of blocking forever. Fill treats that
        // as the end, so a silent station ends a test rather than hanging it.
        timeval tv{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(m_fd); }
    bool Connected() const { return m_connected; }

    void Write(const QByteArray& bytes) {
        // A short send or a -1 fails the test, but the ASSERT only returns from Write. The caller
        // carries on.
        ASSERT_EQ(::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    }

    // Exactly n bytes, or fewer when the time-out or the end of the stream comes first.
    QByteArray Read(qsizetype n) {
        while (m_buffer.size() < n && Fill()) {
        }
        QByteArray result = m_buffer.left(n);
        m_buffer.remove(0, result.size());
        return result;
    }

    // The next message up to and including its "MOM_END" line; empty on time-out.
    QByteArray Message() {
        const QByteArray end("MOM_END\r\n");
        qsizetype at;
        // Searches the whole buffer after each Fill. Bytes past the marker stay buffered for the
        // next call.
        while ((at = m_buffer.indexOf(end)) < 0)
            if (!Fill())
                return {};
        return Read(at + end.size());
    }

private:
    bool Fill() {
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // 0 means the peer closed, and a negative value means an error or the time-out.
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_buffer;
};

// The record's in-memory bytes, which the tag port is expected to send unchanged.
QByteArray Bytes(const TMwHalbeStundeVersand& d) {
    return QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
}

} // namespace

TEST(StationServer, ServesMessagesToSeveralViewers) {
    StationThread station(FreePorts());
    ASSERT_TRUE(station.Begin());

    Client first(station.PortMom());
    Client second(station.PortMom());
    ASSERT_TRUE(first.Connected() && second.Connected());
    // Each viewer must get the full sequence on its own, so one connection doesn't take messages
    // from the other.
    for (Client* viewer : {&first, &second}) {
        // On connect the station describes itself, then the values follow at every interval.
        EXPECT_EQ(viewer->Message(), ToWire(InfMessage(0.25)));
        EXPECT_EQ(viewer->Message(), ToWire(KalMessage(kNow)));
        EXPECT_EQ(viewer->Message(), ToWire(ProMessage(kNow)));
        EXPECT_EQ(viewer->Message(), ToWire(MomMessage(kNow)));
        EXPECT_EQ(viewer->Message(), ToWire(DosMessage(kNow, 0.25)));
    }
}

TEST(StationServer, AnswersEachWellFormedRequestWithOneRecord) {
    TStationOptions options = FreePorts();
    // A day boundary other than the default, so the expected record shows that the option reaches
    // the answers.
    options.Taggrenze = 0.5;
    StationThread station(options);
    ASSERT_TRUE(station.Begin());

    Client viewer(station.PortTag());
    ASSERT_TRUE(viewer.Connected());
    // "#x" and "#48" are ignored, so the first answer is the one for "#5".
    viewer.Write("#x\r\n#48\r\n#5\r\n");
    // If fewer bytes arrive before the time-out, Read returns a shorter array and the comparison
    // fails.
    EXPECT_EQ(viewer.Read(974), Bytes(MakeHalbeStundeVersand(5, kNow, 0.5)));
    // A request may arrive in pieces.
    viewer.Write("#-");
    viewer.Write("3\r\n");
    EXPECT_EQ(viewer.Read(974), Bytes(MakeHalbeStundeVersand(-3, kNow, 0.5)));
}

TEST(StationServer, ReportsAPortInUse) {
    TStationServer first(FreePorts(), [] { return kNow; });
    QString error;
    ASSERT_TRUE(first.Start(error)) << error.toStdString();

    TStationOptions options = FreePorts();
    // The first server still holds this port, so the second Start must fail and its error must
    // name the port.
    options.PortTag = first.PortTag();
    TStationServer second(options, [] { return kNow; });
    EXPECT_FALSE(second.Start(error));
    EXPECT_TRUE(error.contains(QString::number(first.PortTag()))) << error.toStdString();

    options = FreePorts();
    // A name that cannot be resolved must also fail Start, and its error must quote the name.
    options.Host = QStringLiteral("no.such.host");
    TStationServer third(options, [] { return kNow; });
    EXPECT_FALSE(third.Start(error));
    EXPECT_TRUE(error.contains(QStringLiteral("no.such.host"))) << error.toStdString();
}

TEST(StationOptions, CommandLine) {
    const QString prog = QStringLiteral("sonvik-station");
    TStationOptions o;
    QString message;
    ASSERT_EQ(ParseStationOptions({prog}, o, message), TParseResult::Ok);
    EXPECT_EQ(o.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(o.PortMom, 33655);
    EXPECT_EQ(o.PortTag, 33656);
    EXPECT_DOUBLE_EQ(o.Taggrenze, 0.25);
    EXPECT_EQ(o.IntervalMs, 500);

    // Both "--opt value" and "--opt=value" forms are used, and the day boundary is written with a
    // German decimal comma.
    ASSERT_EQ(ParseStationOptions({prog, QStringLiteral("--host"), QStringLiteral("localhost"),
                                   QStringLiteral("--port-mom"), QStringLiteral("4000"),
                                   QStringLiteral("--port-tag=4001"), QStringLiteral("--taggrenze"),
                                   QStringLiteral("0,5"), QStringLiteral("--interval-ms"),
                                   QStringLiteral("100")},
                                  o, message),
              TParseResult::Ok)
        << message.toStdString();
    EXPECT_EQ(o.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(o.PortMom, 4000);
    EXPECT_EQ(o.PortTag, 4001);
    EXPECT_DOUBLE_EQ(o.Taggrenze, 0.5);
    EXPECT_EQ(o.IntervalMs, 100);

    // In order: a non-number, a port above 65535, both ports equal, a day boundary of 1.5, a word,
    // a too-short interval, an unknown option and a stray positional argument.
    const QStringList bad[] = {
        {QStringLiteral("--port-mom"), QStringLiteral("abc")},
        {QStringLiteral("--port-tag"), QStringLiteral("70000")},
        {QStringLiteral("--port-mom"), QStringLiteral("5000"), QStringLiteral("--port-tag"),
         QStringLiteral("5000")},
        {QStringLiteral("--taggrenze"), QStringLiteral("1,5")},
        {QStringLiteral("--taggrenze"), QStringLiteral("sechs")},
        {QStringLiteral("--interval-ms"), QStringLiteral("5")},
        {QStringLiteral("--frobnicate")},
        {QStringLiteral("extra")},
    };
    for (const QStringList& args : bad) {
        // o still holds the values of the successful parse above, so any change by a failing parse
        // would show in PortMom.
        TStationOptions before = o;
        message.clear();
        EXPECT_EQ(ParseStationOptions(QStringList{prog} + args, o, message), TParseResult::Error)
            << args.join(' ').toStdString();
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(o.PortMom, before.PortMom); // a failed parse changes nothing
    }
    EXPECT_EQ(ParseStationOptions({prog, QStringLiteral("--help")}, o, message),
              TParseResult::Help);
    EXPECT_TRUE(message.contains(QStringLiteral("--port-mom")));
}
