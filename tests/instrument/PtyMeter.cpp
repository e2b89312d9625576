/*
 * A pseudo-terminal stands in for the meter's serial line. The constructor opens both ends, puts
 * the slave end in raw mode and keeps its path for the dialog to open, while the test reads and
 * writes the master end. Received collects what the dialog wrote, Send writes to the master and
 * waits until the slave holds the bytes, and Answer builds replies from the public fields. Hangup
 * closes the master so the dialog's side sees the device go away.
 */
#include "PtyMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyMeter::PtyMeter() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both set to -1 so Ok reports the failure and the destructor closes nothing.
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A serial line carries the bytes as they are, also before the port is opened: no echo
    // back to the meter, no translated line ends.
    termios raw{};
    if (::tcgetattr(m_slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
    }
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyMeter::~PtyMeter() {
    Hangup();
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyMeter::Hangup() {
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

QByteArray PtyMeter::Received(int minBytes, int timeoutMs) {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    char buf[4096];
    for (;;) {
        for (;;) {
            // An empty line gives -1 with EAGAIN; that, or 0, ends the draining loop.
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<qsizetype>(n));
        }
        // With minBytes 0, or timeoutMs 0, the call returns after the first drain.
        if (got.size() >= minBytes || t.elapsed() > timeoutMs)
            return got;
        // Whatever the port could not hand over at once goes out from the event loop.
        QCoreApplication::processEvents();
        // Sleeps up to 10 ms for data; the result is not needed because the loop reads again.
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
}

void PtyMeter::Send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    // The terminal hands the bytes over to the other side a moment later.
    QElapsedTimer t;
    t.start();
    int waiting = 0;
    // FIONREAD counts the bytes waiting on the slave side; the wait ends after 2 s or once at
    // least as many bytes as were sent are waiting.
    while (t.elapsed() < 2000 && ::ioctl(m_slave, FIONREAD, &waiting) == 0 &&
           waiting < bytes.size())
        ::usleep(200);
}

QByteArray PtyMeter::Answer(const QByteArray& batch) const {
    QByteArray out;
    auto line = [&out](const QByteArray& l) { out += l + "\r\n"; };
    // Lines are split on LF and trimmed, which drops the CR. Empty lines and unknown commands add
    // no reply.
    for (QByteArray cmd : batch.split('\n')) {
        cmd = cmd.trimmed();
        if (cmd == "*IDN?") {
            line(Identity);
        } else if (cmd == "CALIB:MIC:SENS:VALU?") {
            line(Sensitivity);
        } else if (cmd == "Input:Range?") {
            line("HIGH");
        } else if (cmd == "Measur:SLM:RTA?Live") {
            line(Octaves);
        } else if (cmd == "MEASure:TIMEr?") {
            line(Timer);
        } else if (cmd.startsWith("Measur:SLM:123")) {
            // "Measur:SLM:123?LAF" -> "AF", "Measur:SLM:123:DT?LAEQ" -> "ADTEQ", "...?k1" -> "k1"
            const bool dt = cmd.contains(":DT?");
            QByteArray name = cmd.mid(cmd.indexOf('?') + 1);
            if (name.startsWith('L'))
                name = name.mid(1);
            if (dt)
                name.insert(1, "DT");
            // A name missing from Levels gets the reply "0.0 dB".
            line(Levels.value(name, "0.0") + " dB");
        }
    }
    return out;
}
