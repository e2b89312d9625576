// The two station links against a station double on 127.0.0.1.
#include "Exception.h"
#include "StationDouble.h"
#include "TcpClient.h"
#include "uViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
// Upper bound in milliseconds for one stop in StopMs, and for both stops together in
// DisconnectEndsBothLinksTogether; it is measured from the stop request to the end of destruction.
constexpr int kStopLimitMs = 150;

// Runs the event loop while it polls the condition, so hand-overs posted to the main thread are
// delivered meanwhile. It returns false once timeoutMs passes, so an ASSERT_TRUE on it fails the
// test instead of hanging it.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// Lets the event loop run for a while, so a hand-over that should not come would arrive.
void ProcessEventsFor(int ms) {
    QTest::qWait(ms);
}

// ---------------------------------------------------------------------------------------------
// Momentary-values link

struct MomSink {
    // Text of each message handed over, in arrival order, read through GetText inside the handler.
    QStringList messages;
    QStringList log;
    // Set by either callback when it runs off the application's main thread; `|=` keeps it set, so
    // one such call anywhere fails the test.
    bool offUiThread = false;
    // Optional hook run after the message is recorded; tests use it to throw from inside the
    // handler.
    std::function<void()> onMessage;
};

// Both callbacks capture the sink by reference, so the sink must outlive the link. Each test
// declares the link after its sink, so the link is destroyed first. The check is EXPECT_TRUE
// rather than ASSERT_TRUE because gtest allows ASSERT only in functions returning void.
std::unique_ptr<TMomSocketThread> ConnectMom(StationDouble& station, MomSink& sink) {
    auto link = TMomSocketThread::Init(
        kHost, station.Port(),
        [&sink](TMomSocketThread* sender) {
            sink.offUiThread |= QThread::currentThread() != qApp->thread();
            sink.messages << sender->GetText();
            if (sink.onMessage)
                sink.onMessage();
        },
        [&sink](const QString& text) {
            sink.offUiThread |= QThread::currentThread() != qApp->thread();
            sink.log << text;
        });
    EXPECT_TRUE(station.WaitForClient());
    return link;
}

// One framing case: a name for the trace, the raw bytes the station double sends, and the messages
// expected from them in order.
struct FramingCase {
    const char* name;
    QByteArray wire;
    QStringList expected;
};

// Builds the array from a C string, so it stops at the first NUL byte; a leading NUL has to be
// added separately, as the control-codes case does.
QByteArray Bytes(const char* text) {
    return QByteArray(text);
}

// Maps each byte to the character of the same code, as needed for expected texts holding bytes
// above 127.
QString Latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Every expected text ends each line in CR LF whatever ending arrived. For example, "MOM\n[Kanal
// 0]\n" is handed over as "MOM\r\n[Kanal 0]\r\n".
std::vector<FramingCase> FramingCases() {
    const QString mom = QStringLiteral("MOM\r\n[Kanal 0]\r\nLAeq=71,3\r\n\r\nMOM_END\r\n");
    // A line exactly at the limit, which is still accepted; one byte more ends the worker in
    // ReadErrorEndsTheWorkerSilently.
    const QByteArray longLine(TTcpClient::kMaxLineLength, 'a');
    return {
        {"blank lines before a message are skipped, blank lines inside are kept",
         Bytes("\r\n \t\r\nMOM\r\n[Kanal 0]\r\nLAeq=71,3\r\n\r\nMOM_END\r\n"),
         {mom}},
        {"LF alone gives the same text as CR LF",
         Bytes("\n \t\nMOM\n[Kanal 0]\nLAeq=71,3\n\nMOM_END\n"),
         {mom}},
        {"MOM_END between other characters ends the message",
         Bytes("DOS\n[Kanal 0]\nx=1 MOM_END y\n"),
         {QStringLiteral("DOS\r\n[Kanal 0]\r\nx=1 MOM_END y\r\n")}},
        {"a single MOM_END line is a message", Bytes("MOM_END\n"), {QStringLiteral("MOM_END\r\n")}},
        {"every byte is one ISO 8859-1 character",
         Bytes("INF\n[Allgemein]\nOrt=M\xe4rz\nMOM_END\n"),
         {Latin1("INF\r\n[Allgemein]\r\nOrt=M\xe4rz\r\nMOM_END\r\n")}},
        {"codes 0 to 32 are blank, every other byte starts the message",
         QByteArray(1, '\0') + Bytes("\x01\x1f \n\xff\xfe\x80\x7f\n\x01\nMOM_END\n"),
         {Latin1("\xff\xfe\x80\x7f\r\n\x01\r\nMOM_END\r\n")}},
        {"lines are kept as read; a no-break space is not blank",
         Bytes("\xa0MOM\n  a = 1  \n\t\nMOM_END\n"),
         {Latin1("\xa0MOM\r\n  a = 1  \r\n\t\r\nMOM_END\r\n")}},
        {"only the one CR before the LF is dropped",
         Bytes("PRO\nx\r\r\nMOM_END\r\n"),
         {QStringLiteral("PRO\r\nx\r\r\nMOM_END\r\n")}},
        {"messages follow each other; blank lines between them are skipped",
         Bytes("MOM\nMOM_END\n\r\n \nDOS\nMOM_END\n"),
         {QStringLiteral("MOM\r\nMOM_END\r\n"), QStringLiteral("DOS\r\nMOM_END\r\n")}},
        {"a line of exactly 16384 characters is accepted, with or without CR",
         longLine + "\r\n" + longLine + "\nMOM_END\n",
         {Latin1(longLine + "\r\n" + longLine + "\r\nMOM_END\r\n")}},
    };
}

// Each case runs twice, once in one send and once a byte per send, so the framing must not depend
// on how the bytes are split across reads.
TEST(MomSocketThread, FramesMessagesAsTheStationSendsThem) {
    // What the trailing "END\nMOM_END\n" becomes once its lines are rejoined with CR LF.
    const QString sentinel = QStringLiteral("END\r\nMOM_END\r\n");
    for (const FramingCase& c : FramingCases()) {
        for (const bool byteByByte : {false, true}) {
            // Only the long-line case is over 1000 bytes; sending it a byte at a time would only
            // slow the run down.
            if (byteByByte && c.wire.size() > 1000)
                continue;
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : ""));
            // A fresh station and link per run, so bytes left over from an earlier case cannot
            // leak into this one.
            StationDouble station;
            MomSink sink;
            auto link = ConnectMom(station, sink);
            if (byteByByte) {
                for (const char b : c.wire)
                    station.Send(QByteArray(1, b));
            } else {
                station.Send(c.wire);
            }
            // The sentinel proves that nothing else was handed over before it.
            station.Send("END\nMOM_END\n");
            ASSERT_TRUE(WaitFor([&] { return sink.messages.contains(sentinel); }));
            // Drops the sentinel. If anything had come after it, the wrong entry would be removed
            // and the comparison below would fail.
            sink.messages.removeLast();
            EXPECT_EQ(sink.messages, c.expected);
            // The message handler and the logger must both have run on the main thread.
            EXPECT_FALSE(sink.offUiThread);
        }
    }
}

TEST(MomSocketThread, LogsConnectedDuringInitOnTheCallingThread) {
    StationDouble station;
    MomSink sink;
    auto link = ConnectMom(station, sink);
    // Exactly one log line after connecting. Finished being false below shows that the worker
    // still runs.
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("Momentanwerte verbunden")});
    EXPECT_FALSE(sink.offUiThread);
    EXPECT_FALSE(link->Finished());
}

// In each case the worker ends with no message handed over and no log line besides the connected
// one.
TEST(MomSocketThread, ReadErrorEndsTheWorkerSilently) {
    struct Case {
        const char* name;
        QByteArray wire;
    };
    // Together with the accepted 16384-character line ending in CR, the two 16385-character cases
    // show that the CR dropped before the LF does not count toward the limit. The last case sends
    // 4 bytes plus 4300 × 1001 bytes, that is 4,304,304 bytes, more than 4 MiB (4,194,304 bytes).
    const Case cases[] = {
        {"station closes in the middle of a message", Bytes("MOM\n[Kanal 0]\nLAeq=1\n")},
        {"line of 16385 characters", QByteArray(16385, 'a') + "\nMOM_END\n"},
        {"line of 16385 characters with CR", QByteArray(16385, 'a') + "\r\nMOM_END\n"},
        {"over-long line that never ends", QByteArray(20000, 'a')},
        {"message that never ends grows no further than 4 MiB",
         Bytes("MOM\n") + QByteArray(1000, 'x').append('\n').repeated(4300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StationDouble station;
        MomSink sink;
        auto link = ConnectMom(station, sink);
        station.Send(c.wire);
        // Only the first case ends in "=1\n", so only that case needs the station to close the
        // connection; the others fail on their data alone.
        if (c.wire.endsWith("=1\n"))
            station.CloseClient();
        ASSERT_TRUE(WaitFor([&] { return link->Finished(); }));
        // After Finished, lets the event loop run, so a hand-over or log line posted before the
        // end would still show up here.
        ProcessEventsFor(20);
        EXPECT_TRUE(sink.messages.isEmpty());
        EXPECT_EQ(sink.log, QStringList{QStringLiteral("Momentanwerte verbunden")});
    }
}

TEST(MomSocketThread, ErrorInTheHandlerIsDroppedAndTheLinkGoesOn) {
    StationDouble station;
    MomSink sink;
    // Throws while handling the first message, since that message has already been appended when
    // the hook runs.
    sink.onMessage = [&] {
        if (sink.messages.size() == 1)
            throw Exception(QStringLiteral("kaputt"));
    };
    auto link = ConnectMom(station, sink);
    station.Send("MOM\nMOM_END\nDOS\nMOM_END\n");
    ASSERT_TRUE(WaitFor([&] { return sink.messages.size() == 2; }));
    // The second message still arrives and the worker keeps running, so the link caught the
    // exception and went on.
    EXPECT_EQ(sink.messages.last(), QStringLiteral("DOS\r\nMOM_END\r\n"));
    EXPECT_FALSE(link->Finished());
}

TEST(MomSocketThread, MessageReadAfterTheStopRequestIsDiscarded) {
    StationDouble station;
    MomSink sink;
    auto link = ConnectMom(station, sink);
    // The stop request comes before the station sends; a message read afterwards must finish the
    // worker without being handed over.
    link->Terminate();
    station.Send("MOM\nMOM_END\n");
    ASSERT_TRUE(WaitFor([&] { return link->Finished(); }));
    ProcessEventsFor(20);
    EXPECT_TRUE(sink.messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Day-values link

// A record as the station sends it: every byte distinct enough to see a shift, the index text
// at its place.
QByteArray Record(int slot) {
    // Each byte is (i × 31 + slot) & 0xFF, so a record shifted by one byte, or a record of another
    // slot, differs. For example, byte 2 of slot 3 is 65. Bytes 0 and 1 onward are then
    // overwritten below.
    QByteArray bytes(sizeof(TMwHalbeStundeVersand), '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31 + slot) & 0xFF);
    const QByteArray index = "\r\n#" + QByteArray::number(slot);
    // A length byte followed by the index text. For slot 12 the text "\r\n#12" is 5 bytes, so byte
    // 0 is 5.
    bytes[0] = static_cast<char>(index.size());
    std::memcpy(bytes.data() + 1, index.constData(), index.size());
    return bytes;
}

// Raw bytes of a delivered record, so it can be compared byte for byte with Record(slot).
QByteArray Bytes(const TMwHalbeStundeVersand& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

struct TwSink {
    QList<QByteArray> records;
    QStringList log;
    bool offUiThread = false;
    // Gets the sender, so a test can call Release from inside the hand-over.
    std::function<void(TTwSocketThread*)> onRecord;
};

// Same pattern as ConnectMom: the sink must outlive the returned link.
std::unique_ptr<TTwSocketThread> ConnectTw(StationDouble& station, TwSink& sink) {
    auto link = TTwSocketThread::Init(
        kHost, station.Port(),
        [&sink](TTwSocketThread* sender) {
            sink.offUiThread |= QThread::currentThread() != qApp->thread();
            sink.records << Bytes(sender->GetDaten());
            if (sink.onRecord)
                sink.onRecord(sender);
        },
        [&sink](const QString& text) {
            sink.offUiThread |= QThread::currentThread() != qApp->thread();
            sink.log << text;
        });
    EXPECT_TRUE(station.WaitForClient());
    return link;
}

// Releases the worker once it waits (a release before that would not be remembered).
void ReleaseWhenWaiting(TTwSocketThread& link) {
    // Polls until the worker waits, because a Release sent earlier would be lost. A failing ASSERT
    // here returns only from this helper.
    ASSERT_TRUE(WaitFor([&] { return link.WaitingForRelease(); }));
    link.Release();
}

TEST(TwSocketThread, AnswersRequestsOneRecordPerRelease) {
    StationDouble station;
    // The double answers each received line that starts with '#' with the record of the number
    // after it, for example "#12" with Record(12). Any other line gets an empty answer.
    station.SetAnswer([](const QByteArray& line) {
        return line.startsWith('#') ? Record(line.mid(1).toInt()) : QByteArray();
    });
    TwSink sink;
    auto link = ConnectTw(station, sink);
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("Tageswerte verbunden")});

    ASSERT_NE(link->GetClient(), nullptr);
    EXPECT_TRUE(link->GetClient()->Connected());
    // Requests go out through the link's client from the test thread; the worker itself only
    // reads.
    link->GetClient()->WriteLn(QStringLiteral("#-3"));
    ASSERT_TRUE(station.WaitForReceived(5));
    // Compared as raw bytes, including the line ending WriteLn appends.
    EXPECT_EQ(station.Received(), QByteArray::fromHex("232d330d0a"));

    // The answer is there, but the worker reads only once released.
    ProcessEventsFor(50);
    EXPECT_TRUE(sink.records.isEmpty());
    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 1; }));
    EXPECT_EQ(sink.records[0], Record(-3));

    link->GetClient()->WriteLn(QStringLiteral("#12"));
    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 2; }));
    EXPECT_EQ(sink.records[1], Record(12));
    // Received holds everything sent to the station so far, both requests in order.
    EXPECT_EQ(station.Received(), QByteArray("#-3\r\n#12\r\n"));
    EXPECT_FALSE(sink.offUiThread);
    // No log line beyond the connected one.
    EXPECT_EQ(sink.log.size(), 1);
}

TEST(TwSocketThread, ReleaseWhileNotWaitingIsNotRemembered) {
    StationDouble station;
    TwSink sink;
    // Released during the hand-over, while the worker is not waiting.
    sink.onRecord = [](TTwSocketThread* sender) { sender->Release(); };
    auto link = ConnectTw(station, sink);
    station.Send(Record(1) + Record(2));

    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 1; }));
    // Record(2) is already buffered, yet nothing more arrives for 100 ms, which shows the dropped
    // release had no effect.
    ProcessEventsFor(100);
    EXPECT_EQ(sink.records.size(), 1);

    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 2; }));
    EXPECT_EQ(sink.records[1], Record(2));
}

TEST(TwSocketThread, RecordArrivingInPiecesIsDeliveredWhenComplete) {
    StationDouble station;
    TwSink sink;
    auto link = ConnectTw(station, sink);
    const QByteArray record = Record(7);
    // Only the first 500 bytes are sent; the released worker must keep waiting for the rest rather
    // than deliver a partial record.
    station.Send(record.left(500));
    ReleaseWhenWaiting(*link);
    ProcessEventsFor(50);
    EXPECT_TRUE(sink.records.isEmpty());
    station.Send(record.mid(500));
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 1; }));
    EXPECT_EQ(sink.records[0], record);
}

TEST(TwSocketThread, ErrorInTheHandlerIsDroppedAndTheLinkGoesOn) {
    StationDouble station;
    TwSink sink;
    // Throws while handling the first record; the second release below must still deliver the
    // second record.
    sink.onRecord = [&](TTwSocketThread*) {
        if (sink.records.size() == 1)
            throw Exception(QStringLiteral("kaputt"));
    };
    auto link = ConnectTw(station, sink);
    station.Send(Record(1) + Record(2));
    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 1; }));
    ReleaseWhenWaiting(*link);
    ASSERT_TRUE(WaitFor([&] { return sink.records.size() == 2; }));
    EXPECT_EQ(sink.records[1], Record(2));
}

TEST(TwSocketThread, ReadErrorIsLoggedOnceAndTheLinkStaysQuiet) {
    StationDouble station;
    TwSink sink;
    auto link = ConnectTw(station, sink);
    // Half a record, then the station goes: the part is never delivered.
    station.Send(Record(3).left(500));
    station.CloseClient();
    ReleaseWhenWaiting(*link);
    // The failed read adds exactly one line, the second entry, and clears the client.
    ASSERT_TRUE(WaitFor([&] { return sink.log.size() == 2; }));
    EXPECT_EQ(sink.log[1], QStringLiteral("Verbindung vom Server getrennt."));
    EXPECT_EQ(link->GetClient(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return link->Finished(); }));

    // A release after the worker has finished adds no log line and no record.
    link->Release();
    ProcessEventsFor(50);
    EXPECT_EQ(sink.log.size(), 2);
    EXPECT_TRUE(sink.records.isEmpty());
    EXPECT_FALSE(sink.offUiThread);
}

// ---------------------------------------------------------------------------------------------
// Connecting

TEST(StationLinks, FailedConnectRaisesAndLogsNothing) {
    // A loopback port expected to have no listener, so both connects fail.
    const quint16 port = UnusedLoopbackPort();
    QStringList log;
    // Both links share one logger; the connected line is written only on success, so after two
    // failed connects the log stays empty.
    const auto logger = [&log](const QString& text) { log << text; };
    const QString where = QStringLiteral("127.0.0.1:%1").arg(port);
    try {
        // The handler is nullptr because Init is expected to throw before anything is read. The
        // exception message must name host and port.
        TMomSocketThread::Init(kHost, port, nullptr, logger);
        ADD_FAILURE() << "momentary-values link connected";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(where)) << e.Message().toStdString();
    }
    try {
        TTwSocketThread::Init(kHost, port, nullptr, logger);
        ADD_FAILURE() << "day-values link connected";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(where)) << e.Message().toStdString();
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST(StationLinks, ResolvesTheHostName) {
    StationDouble station;
    TTcpClient client;
    // The name is resolved, not used as an address.
    client.Connect(QStringLiteral("localhost"), station.Port());
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(station.WaitForClient());
}

TEST(StationLinks, EmptyHostIsRefused) {
    TTcpClient client;
    // A host of only a blank is refused with an exception, and the client stays unconnected.
    EXPECT_THROW(client.Connect(QStringLiteral(" "), 33655), Exception);
    EXPECT_FALSE(client.Connected());
}

// A loopback listener whose accept queue is full: further connects get no answer.
class FullListener {
public:
    FullListener() {
        // The socket result is not checked; if bind or listen fails, port stays 0 and full stays
        // false, so the test that uses this is skipped.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Port 0 lets the system choose a free port, read back through getsockname. A backlog of 0
        // keeps the accept queue as short as possible, and nothing ever accepts.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) < 0 || ::listen(m_fd, 0) < 0)
            return;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Up to 16 non-blocking connects fill the queue. A connect that completes at once is
        // accepted by the system and the loop goes on. A pending connect gets 200 ms: if poll then
        // reports nothing, the connect is still waiting and the queue counts as full.
        for (int i = 0; i < 16 && !full; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            m_fillers.push_back(c);
            if (::connect(c, reinterpret_cast<sockaddr*>(&addr), len) == 0)
                continue;
            pollfd p{c, POLLOUT, 0};
            full = ::poll(&p, 1, 200) == 0; // still connecting: nobody answers any more
        }
    }
    ~FullListener() {
        // Closes the filler connections first, then the listening socket.
        for (const int c : m_fillers)
            ::close(c);
        ::close(m_fd);
    }
    quint16 port = 0;
    bool full = false;

private:
    int m_fd = -1;
    std::vector<int> m_fillers;
};

TEST(StationLinks, ConnectGivesUpAfterTheTimeOut) {
    // The default connect timeout is 5000 ms.
    EXPECT_EQ(TTcpClient().ConnectTimeoutMs(), 5000);
    FullListener listener;
    if (!listener.full)
        GTEST_SKIP() << "this system answers every loopback connect";
    TTcpClient client;
    // With 300 ms set, an elapsed time between 250 and 2000 ms shows that this timeout, not the
    // 5000 ms default, ended the connect.
    client.SetConnectTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    try {
        client.Connect(kHost, listener.port);
        ADD_FAILURE() << "connected";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Zeitüberschreitung")))
            << e.Message().toStdString();
    }
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(client.Connected());
}

// ---------------------------------------------------------------------------------------------
// Stopping: Terminate and destruction end a worker at once in every state, and a hand-over
// still pending is never delivered.

// As the main window disconnects: stop request, pending events processed (a hand-over posted
// before the request must not run now), then destruction.
template <class Link> qint64 StopMs(std::unique_ptr<Link>& link) {
    // Times the whole stop: the request, the events processed right after it, and destruction.
    // Hand-overs run by processEvents here are the ones the tests check are never delivered.
    QElapsedTimer timer;
    timer.start();
    link->Terminate();
    QCoreApplication::processEvents();
    link.reset();
    return timer.elapsed();
}

// Waits while the event loop does not run, so a hand-over the worker posts stays pending.
bool WaitWithoutEvents(const std::function<bool()>& condition, int timeoutMs = 3000) {
    // Polls every millisecond without processing events; it returns false once timeoutMs passes.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Gives the worker time to post its hand-over, without letting the event loop run it.
void LetTheWorkerPost() {
    // 30 ms for the worker to post its hand-over; the event loop is not run, so the hand-over
    // stays queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(StationLinks, MomentaryLinkStopsAtOnceInEveryState) {
    enum class State { Reading, ReadingHalfAMessage, HandingOver };
    for (const State state : {State::Reading, State::ReadingHalfAMessage, State::HandingOver}) {
        // Traces the state as its number: 0 reading, 1 half a message, 2 handing over.
        SCOPED_TRACE(static_cast<int>(state));
        StationDouble station;
        MomSink sink;
        auto link = ConnectMom(station, sink);
        if (state == State::ReadingHalfAMessage)
            station.Send("MOM\n[Kanal 0]\n");
        if (state == State::HandingOver) {
            station.Send("MOM\nMOM_END\n");
            // A non-empty text means the worker has assembled the whole message and is about to
            // post it.
            ASSERT_TRUE(WaitWithoutEvents([&] { return !link->GetText().isEmpty(); }));
            LetTheWorkerPost();
        }
        EXPECT_LT(StopMs(link), kStopLimitMs);
        ProcessEventsFor(20);
        // Nothing reaches the sink, not even the hand-over that was already pending.
        EXPECT_TRUE(sink.messages.isEmpty());
    }
}

TEST(StationLinks, DayValuesLinkStopsAtOnceInEveryState) {
    enum class State { WaitingForRelease, Reading, HandingOver, BrokenLogPending };
    for (const State state :
         {State::WaitingForRelease, State::Reading, State::HandingOver, State::BrokenLogPending}) {
        SCOPED_TRACE(static_cast<int>(state));
        StationDouble station;
        TwSink sink;
        auto link = ConnectTw(station, sink);
        if (state == State::WaitingForRelease) {
            // Right after connecting, the worker waits for its first release.
            ASSERT_TRUE(WaitFor([&] { return link->WaitingForRelease(); }));
        }
        if (state == State::Reading)
            ReleaseWhenWaiting(*link);
        if (state == State::HandingOver) {
            station.Send(Record(5));
            ReleaseWhenWaiting(*link);
            // The record is complete in the link; its hand-over is about to be posted.
            ASSERT_TRUE(WaitWithoutEvents([&] { return Bytes(link->GetDaten()) == Record(5); }));
            LetTheWorkerPost();
        }
        if (state == State::BrokenLogPending) {
            // The read after the release fails, the client is cleared, and the log line for the
            // break is posted but must never appear.
            station.CloseClient();
            ReleaseWhenWaiting(*link);
            ASSERT_TRUE(WaitWithoutEvents([&] { return link->GetClient() == nullptr; }));
            LetTheWorkerPost();
        }
        EXPECT_LT(StopMs(link), kStopLimitMs);
        ProcessEventsFor(20);
        EXPECT_TRUE(sink.records.isEmpty());
        EXPECT_EQ(sink.log.size(), 1); // only the connected line
    }
}

TEST(StationLinks, DisconnectEndsBothLinksTogether) {
    StationDouble momStation;
    StationDouble twStation;
    MomSink momSink;
    TwSink twSink;
    auto mom = ConnectMom(momStation, momSink);
    auto tw = ConnectTw(twStation, twSink);
    // Released first, so the day-values worker reads Record(0) once it arrives.
    ReleaseWhenWaiting(*tw);
    momStation.Send("MOM\nMOM_END\n");
    twStation.Send(Record(0));
    ASSERT_TRUE(WaitWithoutEvents(
        [&] { return !mom->GetText().isEmpty() && Bytes(tw->GetDaten()) == Record(0); }));
    LetTheWorkerPost();

    // Both stop requests come before one event pass and both destructions; the whole sequence must
    // stay within one limit, and neither pending hand-over may be delivered.
    QElapsedTimer timer;
    timer.start();
    mom->Terminate();
    tw->Terminate();
    QCoreApplication::processEvents();
    mom.reset();
    tw.reset();
    EXPECT_LT(timer.elapsed(), kStopLimitMs);
    ProcessEventsFor(20);
    EXPECT_TRUE(momSink.messages.isEmpty());
    EXPECT_TRUE(twSink.records.isEmpty());
}

} // namespace
