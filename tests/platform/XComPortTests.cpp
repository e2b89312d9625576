// The serial port over a real pseudo-terminal: events, errors, reads that never wait.
#include "XComPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Shorthand that turns a Latin-1 literal into a QString.
QString q(const char* s) {
    return QString::fromLatin1(s);
}

// A pseudo-terminal pair; the port opens the slave's path, the test works the master.
struct Pty {
    // Stays -1 when openpty fails. The destructor closes only descriptors >= 0, so tests that
    // close the master themselves set it back to -1.
    int master = -1;
    int slave = -1;
    QString path;
    Pty() {
        char name[256] = {};
        // On failure, path stays empty, and the tests check for that. The master is made
        // non-blocking so that reads in received() return at once and its 2-second limit applies.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            path = QString::fromLocal8Bit(name);
        }
    }
    ~Pty() {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Writes to the port's side and waits until the bytes are there to be read.
    void send(const QByteArray& b) const {
        // A failed ASSERT here returns from send only, not from the test.
        ASSERT_EQ(::write(master, b.constData(), static_cast<size_t>(b.size())), b.size());
        int waiting = 0;
        QElapsedTimer t;
        t.start();
        // Polls FIONREAD on the slave every 0.2 ms until all bytes are readable on the port's
        // side, or until 2 s pass or ioctl fails. A port read that follows then sees the whole
        // message.
        while (t.elapsed() < 2000 && ::ioctl(slave, FIONREAD, &waiting) == 0 && waiting < b.size())
            ::usleep(200);
    }
    // Gathers output from the master until at least minBytes have arrived or 2 s pass. It can
    // return more than minBytes, or fewer on timeout.
    QByteArray received(int minBytes) const {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        char buf[4096];
        while (got.size() < minBytes && t.elapsed() < 2000) {
            // With nothing waiting, the non-blocking read returns -1; that result and 0 both lead
            // to a 0.5 ms sleep.
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<qsizetype>(n));
            else
                ::usleep(500);
        }
        return got;
    }
};

// A port that logs its events.
struct LoggedPort {
    TXComPort port;
    QStringList events;
    // The action the error handler hands back to the port; caAbort unless a test changes it.
    TComAction action = caAbort;
    LoggedPort() {
        // Logs whether the port reports itself active at the moment the event runs.
        port.AfterOpen = [this](TXComPort& p) {
            events << q("open ") + (p.Active() ? q("active") : q("inactive"));
        };
        port.AfterClose = [this](TXComPort& p) {
            events << q("close ") + (p.Active() ? q("active") : q("inactive"));
        };
        // The port offers caFail to the handler, which the handler checks before replacing it with
        // action. The log records the error code.
        port.OnError = [this](TXComPort&, const EComError& e, TComAction& a) {
            EXPECT_EQ(a, caFail);
            events << q("error %1").arg(e.ErrorCode());
            a = action;
        };
    }
};

TEST(XComPort, EnumDevicesOrderAndPatterns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Names that must not match are among them. "cu" and "CU.x" fail "cu.*". "ttyUSB0", "ttyACM1"
    // and "ttyS0" fail "tty.*" because the dot is literal.
    for (const char* name : {"tty.a", "cu.a", "tty.Z", "cu.B", "ttyUSB0", "ttyACM1", "ttyS0", "cu",
                             "CU.x", "other", "tty.usbmodem1"}) {
        QFile f(dir.filePath(q(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A directory whose name matches a pattern must not be listed.
    ASSERT_TRUE(QDir(dir.path()).mkdir(q("tty.folder")));
    const QString d = dir.path() + u'/';
    // The expected lists show one list sorted by character code, with "cu.B" before "cu.a" and
    // "tty.a" before "ttyACM1". Pattern order does not matter, and the repeated "tty.*" adds no
    // duplicates.
    EXPECT_EQ(TXComPort::EnumDevices(dir.path(), {q("tty.*"), q("cu.*")}),
              (QStringList{d + q("cu.B"), d + q("cu.a"), d + q("tty.Z"), d + q("tty.a"),
                           d + q("tty.usbmodem1")}));
    EXPECT_EQ(TXComPort::EnumDevices(
                  dir.path(), {q("cu.*"), q("tty.*"), q("ttyACM*"), q("ttyUSB*"), q("tty.*")}),
              (QStringList{d + q("cu.B"), d + q("cu.a"), d + q("tty.Z"), d + q("tty.a"),
                           d + q("tty.usbmodem1"), d + q("ttyACM1"), d + q("ttyUSB0")}));
    // A directory that does not exist gives an empty list, not an error.
    EXPECT_TRUE(TXComPort::EnumDevices(dir.path() + q("/missing"), {q("cu.*")}).isEmpty());

    // The injected search is what EnumDevices() uses until it is reset.
    TXComPort::SetDeviceSearch(dir.path(), {q("cu.*")});
    EXPECT_EQ(TXComPort::EnumDevices(), (QStringList{d + q("cu.B"), d + q("cu.a")}));
    // An empty directory and no patterns reset the search, after which every result lies under
    // /dev/.
    TXComPort::SetDeviceSearch(QString(), {});
    for (const QString& p : TXComPort::EnumDevices())
        EXPECT_TRUE(p.startsWith(q("/dev/"))) << p.toStdString();
}

TEST(XComPort, EnumDevicesListsLinksToTerminals) {
    Pty pty;
    QTemporaryDir dir;
    // A link to the pty slave is listed under the link's own path.
    ASSERT_TRUE(QFile::link(pty.path, dir.filePath(q("cu.meter"))));
    EXPECT_EQ(TXComPort::EnumDevices(dir.path(), {q("cu.*")}),
              QStringList{dir.filePath(q("cu.meter"))});
}

TEST(XComPort, OpenCloseEventsComeInsideTheCall) {
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    // AfterOpen runs inside SetActive(true) and already sees the port as active.
    lp.port.SetActive(true);
    EXPECT_TRUE(lp.port.Active());
    EXPECT_EQ(lp.events, QStringList{q("open active")});
    lp.port.SetActive(true); // already open: nothing happens
    // Setting the same name while open is accepted, unlike another name.
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(false);
    EXPECT_FALSE(lp.port.Active());
    EXPECT_EQ(lp.events, (QStringList{q("open active"), q("close inactive")}));
    lp.port.SetActive(false);
    EXPECT_EQ(lp.events.size(), 2);
}

TEST(XComPort, OpensWithItsLineSettings) {
    Pty pty;
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slave, &t), 0);
    ASSERT_NE(::cfgetospeed(&t), speed_t(B9600)); // a fresh terminal runs at another speed
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    ASSERT_EQ(::tcgetattr(pty.slave, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(::cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

TEST(XComPort, OtherNameWhileOpenIsRefused) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    // A different name while open raises EAbort and leaves the name and the open state as they
    // were.
    EXPECT_THROW(lp.port.SetDeviceName(q("/dev/null")), EAbort);
    EXPECT_EQ(lp.port.DeviceName(), pty.path);
    EXPECT_TRUE(lp.port.Active());
}

TEST(XComPort, FailedOpenReportsAndRaisesPerAction) {
    LoggedPort lp;
    lp.port.SetDeviceName(q("/nonexistent/cu.none"));
    lp.action = caAbort;
    // With caAbort, OnError is called once with code 1, and EAbort is raised.
    EXPECT_THROW(lp.port.SetActive(true), EAbort);
    EXPECT_EQ(lp.events, QStringList{q("error 1")});
    EXPECT_FALSE(lp.port.Active());

    // With caFail, the EComError itself propagates.
    lp.action = caFail;
    try {
        lp.port.SetActive(true);
        FAIL() << "no error raised";
    } catch (const EComError& e) {
        EXPECT_EQ(e.ErrorCode(), 1);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // Without a handler the error surfaces as it is.
    TXComPort bare;
    bare.SetDeviceName(q("/nonexistent/cu.none"));
    EXPECT_THROW(bare.SetActive(true), EComError);
    EXPECT_THROW(bare.ReadAnsiString(), EComError);
    EXPECT_THROW(bare.WriteAnsiString("x"), EComError);
}

TEST(XComPort, WriteAndReadWithoutWaiting) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);

    lp.port.WriteAnsiString("*IDN?\r\n");
    EXPECT_EQ(pty.received(7), QByteArray("*IDN?\r\n"));

    QElapsedTimer t;
    t.start();
    // With nothing waiting, the read returns empty in under 100 ms, so it does not wait for input.
    EXPECT_TRUE(lp.port.ReadAnsiString().isEmpty());
    EXPECT_LT(t.elapsed(), 100);

    // 8-bit bytes pass unchanged, and a read takes exactly what is waiting.
    const QByteArray bytes("HIGH\r\n\xe4\xff\x01\r");
    pty.send(bytes);
    EXPECT_EQ(lp.port.ReadAnsiString(), bytes);
    // The first read took everything, so a second one finds nothing.
    EXPECT_TRUE(lp.port.ReadAnsiString().isEmpty());
    EXPECT_TRUE(lp.events.filter(q("error")).isEmpty());
}

TEST(XComPort, InputFromBeforeTheOpenIsDiscarded) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    // Waiting in the terminal before the first open.
    pty.send("HIGH\r\n62.4 dB\r\n");
    lp.port.SetActive(true);
    // Input that was already in the terminal before the open is gone after it.
    EXPECT_TRUE(lp.port.ReadAnsiString().isEmpty());

    // Taken into the port's own buffer by the event loop, then the port is closed; more arrives
    // while it is closed.
    pty.send("1234.567 sec, RUNNING\r\n");
    QElapsedTimer spin;
    spin.start();
    // Running the event loop for 50 ms lets the port move the bytes into its own buffer before it
    // is closed.
    while (spin.elapsed() < 50)
        QCoreApplication::processEvents();
    lp.port.SetActive(false);
    pty.send("HIGH\r\n");
    lp.port.SetActive(true);
    // Neither the bytes buffered before the close nor those that arrived while closed are
    // returned.
    EXPECT_TRUE(lp.port.ReadAnsiString().isEmpty());

    // What arrives after the open is read whole.
    pty.send("XL2, 0001\r\n");
    EXPECT_EQ(lp.port.ReadAnsiString(), QByteArray("XL2, 0001\r\n"));
    EXPECT_TRUE(lp.events.filter(q("error")).isEmpty());
}

TEST(XComPort, ReadTakesABoundedAmount) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    // The device floods while the event loop runs between reads: what a read takes stays
    // bounded, the rest waits for the next reads, nothing is lost.
    const qsizetype total = 8 * TXComPort::kMaxRead;
    // The writer thread writes 4096-byte chunks, the last one clipped to what remains. When the
    // pty is full, the non-blocking write fails, and the thread waits up to 20 ms for room.
    std::thread writer([fd = pty.master, total] {
        const QByteArray chunk(4096, 'x');
        qsizetype sent = 0;
        while (sent < total) {
            const ssize_t n =
                ::write(fd, chunk.constData(),
                        static_cast<size_t>(std::min<qsizetype>(chunk.size(), total - sent)));
            if (n > 0) {
                sent += n;
            } else {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
    });
    qsizetype got = 0, largest = 0;
    QElapsedTimer t;
    t.start();
    // Each round runs the event loop for 20 ms and then reads once; the whole loop gives up after
    // 10 s.
    while (got < total && t.elapsed() < 10000) {
        QElapsedTimer spin;
        spin.start();
        while (spin.elapsed() < 20)
            QCoreApplication::processEvents();
        const QByteArray r = lp.port.ReadAnsiString();
        largest = std::max(largest, r.size());
        got += r.size();
    }
    writer.join();
    EXPECT_EQ(got, total);
    // got equal to total means nothing was lost. The largest read equal to kMaxRead means the cap
    // was reached but never exceeded.
    EXPECT_EQ(largest, TXComPort::kMaxRead);
    EXPECT_TRUE(lp.events.filter(q("error")).isEmpty());
}

TEST(XComPort, VanishedDeviceClosesThenReports) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    ::close(pty.master);
    pty.master = -1;
    // Closing the master hangs up the slave side. The read raises EAbort because the handler's
    // action stays caAbort.
    EXPECT_THROW(lp.port.ReadAnsiString(), EAbort);
    EXPECT_FALSE(lp.port.Active());
    // The close event comes before the error: the port closes first and then reports
    // ResourceError.
    EXPECT_EQ(lp.events, (QStringList{q("open active"), q("close inactive"),
                                      q("error %1").arg(QSerialPort::ResourceError)}));
}

TEST(XComPort, VanishedDeviceFoundByAWrite) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    ::close(pty.master);
    pty.master = -1;
    EXPECT_THROW(lp.port.WriteAnsiString("INIT STOP\r\n"), EAbort);
    EXPECT_FALSE(lp.port.Active());
    EXPECT_EQ(lp.events.last(), q("error %1").arg(QSerialPort::ResourceError));
}

TEST(XComPort, BusyDeviceCannotBeOpenedTwice) {
    Pty pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(q("tty.meter"));
    ASSERT_TRUE(QFile::link(pty.path, link));
    LoggedPort first, second;
    first.port.SetDeviceName(link);
    first.port.SetActive(true);
    second.port.SetDeviceName(link);
    // A second open of the same device fails with PermissionError, reported through OnError and
    // raised as EAbort.
    EXPECT_THROW(second.port.SetActive(true), EAbort);
    EXPECT_EQ(second.events, QStringList{q("error %1").arg(QSerialPort::PermissionError)});
    first.port.SetActive(false);
    second.events.clear();
    // Once the first port has closed, the second one opens normally.
    second.port.SetActive(true);
    EXPECT_EQ(second.events, QStringList{q("open active")});
}

TEST(XComPort, OutputThatIsNeverTakenIsBounded) {
    Pty pty;
    LoggedPort lp;
    lp.port.SetDeviceName(pty.path);
    lp.port.SetActive(true);
    // Batches of 366 bytes are written while nothing reads the master, until an error event or
    // 10000 writes. The EAbort from each error is caught.
    const QByteArray batch(366, 'p');
    int writes = 0;
    while (lp.events.filter(q("error")).isEmpty() && writes < 10000) {
        try {
            lp.port.WriteAnsiString(batch);
        } catch (const EAbort&) {
        }
        ++writes;
    }
    // The loop stops at the first error event, so this checks its code: WriteError.
    EXPECT_EQ(lp.events.filter(q("error")),
              QStringList{q("error %1").arg(QSerialPort::WriteError)});
    // Unlike a vanished device, this error leaves the port open.
    EXPECT_TRUE(lp.port.Active());
    // The error must come before 10000 writes, that is, within 3,660,000 bytes.
    EXPECT_LT(writes, 10000);
}

} // namespace
