#pragma once

// The meter on the far side of a pseudo-terminal: the dialog opens the terminal's device path
// as its serial port, the test reads what the dialog wrote from the master side and answers
// as the meter would.

#include <QByteArray>
#include <QMap>
#include <QString>

class PtyMeter {
public:
    PtyMeter();
    ~PtyMeter();
    PtyMeter(const PtyMeter&) = delete;
    PtyMeter& operator=(const PtyMeter&) = delete;

    bool Ok() const { return m_master >= 0; }
    const QString& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    // What the dialog has written, waiting up to timeoutMs for at least minBytes.
    QByteArray Received(int minBytes = 0, int timeoutMs = 2000);
    // Writes the bytes and waits until the dialog's side of the terminal holds them, so a
    // read that follows finds them waiting.
    void Send(const QByteArray& bytes);
    // The meter goes away: the master side is closed.
    void Hangup();

    // The replies to a batch, line by line, as the meter gives them.
    QByteArray Answer(const QByteArray& batch) const;

    QByteArray Identity = "XL2 Test, 0001, 1.00";
    QByteArray Sensitivity = "42.9e-3 V/Pa";
    // Level names without the leading "L": "AF" -> reply of "Measur:SLM:123?LAF".
    QMap<QByteArray, QByteArray> Levels{
        {"k1", "-0.3"},  {"AF", "62.4"},     {"AS", "60.1"},  {"APK", "80.0"},   {"APKMAX", "85.5"},
        {"AEQ", "61.0"}, {"ADTEQ", "61.2"},  {"k2", "0.2"},   {"CF", "70.4"},    {"CS", "69.9"},
        {"CPK", "90.3"}, {"CPKMAX", "95.0"}, {"CEQ", "70.0"}, {"CDTEQ", "70.1"},
    };
    QByteArray Octaves = "RTA, LIVE, dB, 41.0, 42.0, 43.0, 44.0, 45.0, 46.0, 47.0, 48.0, 49.0";
    QByteArray Timer = "1234.567 sec, RUNNING";

private:
    int m_master = -1;
    int m_slave = -1; // kept open: lets the test see what the dialog's side holds
    QString m_slavePath;
};
