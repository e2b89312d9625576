#include "XComPort.h"

#include <QDir>
#include <algorithm>
#include <poll.h>

namespace {

struct DeviceSearch {
    QString folder;
    QStringList patterns;
};

DeviceSearch& deviceSearch() {
    static DeviceSearch s;
    return s;
}

QStringList systemPatterns() {
    QStringList p{QStringLiteral("cu.*"), QStringLiteral("tty.*")};
#ifdef Q_OS_LINUX
    // Linux names the USB serial adapters (and the meter's own USB port) differently.
    p << QStringLiteral("ttyACM*") << QStringLiteral("ttyUSB*");
#endif
    return p;
}

const QString kGone = QStringLiteral("Device disappeared from the system");

} // namespace

TXComPort::TXComPort() = default;

TXComPort::~TXComPort() {
    // No events from a port that is going away.
    if (m_port.isOpen())
        m_port.close();
}

QStringList TXComPort::EnumDevices() {
    const DeviceSearch& s = deviceSearch();
    if (s.folder.isEmpty())
        return EnumDevices(QStringLiteral("/dev"), systemPatterns());
    return EnumDevices(s.folder, s.patterns);
}

QStringList TXComPort::EnumDevices(const QString& folder, const QStringList& patterns) {
    const QDir dir(folder);
    // Device files are "system" entries; links to them count as well.
    const QStringList names = dir.entryList(
        patterns, QDir::Files | QDir::System | QDir::CaseSensitive | QDir::NoDotAndDotDot,
        QDir::NoSort);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths << QDir::cleanPath(folder + QLatin1Char('/') + name);
    // Plain character-code order: every "cu." device before every "tty." device.
    std::sort(paths.begin(), paths.end());
    paths.removeDuplicates();
    return paths;
}

void TXComPort::SetDeviceSearch(const QString& folder, const QStringList& patterns) {
    deviceSearch() = DeviceSearch{folder, patterns};
}

void TXComPort::SetDeviceName(const QString& name) {
    if (name == m_deviceName)
        return;
    if (Active())
        Fail(QSerialPort::OpenError,
             QStringLiteral("The device cannot be changed while the port is open"));
    m_deviceName = name;
}

bool TXComPort::Active() const {
    return m_port.isOpen();
}

void TXComPort::SetActive(bool value) {
    if (value == Active())
        return;
    if (!value) {
        CloseDevice();
        return;
    }
    if (m_deviceName.isEmpty())
        Fail(QSerialPort::DeviceNotFoundError, QStringLiteral("No device chosen"));
    // A path is opened as it is: pseudo-terminals and links never show up in QSerialPortInfo.
    m_port.setPortName(m_deviceName);
    m_port.setBaudRate(BaudRate);
    m_port.setDataBits(DataBits);
    m_port.setParity(Parity);
    m_port.setStopBits(StopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(kMaxRead);
    m_port.clearError();
    if (!m_port.open(QIODevice::ReadWrite))
        FailFromPort();
    // What waits on the line now was sent before this open (say, the answer to a request of an
    // earlier connection) and answers nothing asked on this one. Should the device refuse the
    // flush, those bytes are read like any others.
    if (!m_port.clear(QSerialPort::Input))
        m_port.clearError();
    if (AfterOpen)
        AfterOpen(*this);
}

void TXComPort::CloseDevice() {
    m_port.close();
    m_port.clearError();
    if (AfterClose)
        AfterClose(*this);
}

bool TXComPort::DeviceGone() const {
    // A vanished device (unplugged adapter, closed pseudo-terminal master) reports a hang-up;
    // a merely full or empty buffer does not.
    pollfd p{};
    p.fd = static_cast<int>(m_port.handle());
    p.events = POLLIN;
    if (p.fd < 0 || ::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TXComPort::CheckPort() {
    const QSerialPort::SerialPortError e = m_port.error();
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError) {
        m_port.clearError();
        return;
    }
    if (DeviceGone()) {
        // Nothing will ever come from it again: close, so the caller sees the port closed.
        CloseDevice();
        Fail(QSerialPort::ResourceError, kGone);
    }
    // Qt also reports a device that is merely busy (EAGAIN) as a resource error; what was
    // written stays queued.
    if (e == QSerialPort::ResourceError) {
        m_port.clearError();
        return;
    }
    FailFromPort();
}

void TXComPort::WriteAnsiString(const QByteArray& text) {
    if (!Active())
        Fail(QSerialPort::NotOpenError, QStringLiteral("Device is not open"));
    // An error met while the event loop ran belongs to this call.
    CheckPort();
    if (m_port.bytesToWrite() + text.size() > kMaxPendingWrite)
        Fail(QSerialPort::WriteError, QStringLiteral("The device takes no more data"));
    if (m_port.write(text) != text.size())
        FailFromPort();
    // Hands the bytes to the device now without waiting; what it cannot take yet is sent by
    // the event loop.
    m_port.flush();
    CheckPort();
}

QByteArray TXComPort::ReadAnsiString() {
    if (!Active())
        Fail(QSerialPort::NotOpenError, QStringLiteral("Device is not open"));
    CheckPort();
    // A zero wait only takes what the device holds now.
    while (m_port.bytesAvailable() < kMaxRead && m_port.waitForReadyRead(0)) {
    }
    const QByteArray data = m_port.read(kMaxRead);
    // What arrived before a failure is delivered; the failure is met by the next call.
    if (data.isEmpty()) {
        CheckPort();
        // A hang-up alone need not count as an error of the read.
        if (DeviceGone()) {
            CloseDevice();
            Fail(QSerialPort::ResourceError, kGone);
        }
    }
    return data;
}

void TXComPort::FailFromPort() {
    const int code = m_port.error();
    QString message = m_port.errorString();
    m_port.clearError();
    Fail(code, message);
}

void TXComPort::Fail(int code, const QString& message) {
    EComError e(code, message);
    TComAction action = caFail;
    if (OnError)
        OnError(*this, e, action);
    if (action == caAbort)
        throw EAbort();
    throw e;
}
