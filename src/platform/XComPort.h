#pragma once

// A serial port for the instrument dialog: enumeration of the device files, open and close
// with synchronous events, writing and non-blocking reading of 8-bit text, and errors handed
// to one handler that decides whether they surface as an exception or end the running
// operation silently.

#include "Exception.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// A failure of the port: ErrorCode is the QSerialPort::SerialPortError value.
class EComError : public Exception {
public:
    EComError(int code, const QString& message) : Exception(message), m_code(code) {}
    int ErrorCode() const noexcept { return m_code; }

private:
    int m_code;
};

// Ends the running operation and the handler that called it without any message: whoever
// handles an event of the user interface catches it and does nothing more.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// What happens after OnError: caFail raises the EComError, caAbort raises EAbort.
enum TComAction { caFail, caAbort };

class TXComPort {
public:
    using TNotifyEvent = std::function<void(TXComPort& Sender)>;
    using TComErrorEvent =
        std::function<void(TXComPort& Sender, const EComError& E, TComAction& Action)>;

    // A meter on a real line delivers under 300 bytes per 300 ms; a read takes at most this
    // much, the rest stays waiting for the next read (a device that floods the line cannot
    // make a read grow without bound).
    static constexpr qint64 kMaxRead = 16 * 1024;
    // Bytes written but not yet taken by the device; a write beyond this fails, so a device
    // that stops reading cannot make the output grow without bound.
    static constexpr qint64 kMaxPendingWrite = 64 * 1024;

    TXComPort();
    ~TXComPort();
    TXComPort(const TXComPort&) = delete;
    TXComPort& operator=(const TXComPort&) = delete;

    // Full paths of the serial devices, sorted by plain character code: "/dev/cu.*" and
    // "/dev/tty.*", and on Linux the USB serial devices "/dev/ttyACM*" and "/dev/ttyUSB*".
    static QStringList EnumDevices();
    // The same over any folder and name patterns (case-sensitive wildcards).
    static QStringList EnumDevices(const QString& folder, const QStringList& patterns);
    // Where EnumDevices() looks; tests point it at a folder of their own. An empty folder
    // restores the system's.
    static void SetDeviceSearch(const QString& folder, const QStringList& patterns);

    const QString& DeviceName() const { return m_deviceName; }
    // Refused (an error) when the port is open and the name differs.
    void SetDeviceName(const QString& name);

    // 9600 baud, 8 data bits, no parity, 1 stop bit unless changed before opening.
    qint32 BaudRate = 9600;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;

    bool Active() const;
    // True opens the device, discards what was waiting on it, and then raises AfterOpen (only
    // after a successful open); false closes it and then raises AfterClose. Both events come
    // inside the call.
    void SetActive(bool value);

    // Writes the bytes; the device takes them without the caller waiting.
    void WriteAnsiString(const QByteArray& text);
    // The bytes waiting at this moment (at most kMaxRead), possibly none; never waits.
    QByteArray ReadAnsiString();

    TNotifyEvent AfterOpen;
    TNotifyEvent AfterClose;
    TComErrorEvent OnError;

private:
    // Hands the failure to OnError and raises what the action says.
    [[noreturn]] void Fail(int code, const QString& message);
    // The port's last error as code and text.
    [[noreturn]] void FailFromPort();
    // Turns the port's pending error, if any, into a failure; a vanished device is closed first.
    void CheckPort();
    bool DeviceGone() const;
    void CloseDevice();

    QSerialPort m_port;
    QString m_deviceName;
};
