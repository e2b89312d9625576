#pragma once

// A blocking TCP client for the station links. One thread reads, another may write, and any
// thread may Abort: a read blocked in the reading thread then returns at once with an error.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class TTcpClient {
public:
    static constexpr int kDefaultConnectTimeoutMs = 5000;
    static constexpr int kMaxLineLength = 16384;

    TTcpClient() = default;
    ~TTcpClient(); // closes the connection; no other thread may still use the client
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    // Fires at the end of a successful Connect, on the connecting thread.
    std::function<void()> OnConnected;

    // The system's own connect time-out is about two minutes; the window must never hang
    // that long, so we give up after a few seconds.
    void SetConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int ConnectTimeoutMs() const { return m_connectTimeoutMs; }

    // Resolves the host and connects; raises Exception with the reason on failure.
    void Connect(const QString& host, quint16 port);
    // True from a successful Connect until Close, Abort, end of stream or a read error.
    bool Connected() const;

    // One line, every byte one character (ISO 8859-1). The line ends with LF; a CR directly
    // before it is dropped. A longer line than maxLength characters is a read error.
    QString ReadLn(int maxLength = kMaxLineLength);
    // Exactly n bytes; blocks until all have arrived.
    QByteArray ReadBytes(int n);
    // The text as ISO 8859-1 followed by CR LF.
    void WriteLn(const QString& text);

    // Any thread: ends the connection so that a blocked read returns at once. The descriptor
    // stays open until Close, so its number is never reused under a reading thread.
    void Abort();
    // Closes the descriptor. Only when no other thread reads or writes any more.
    void Close();

private:
    int Descriptor() const;
    [[noreturn]] void ReadFailed(const QString& text);
    // Appends what arrives next to the buffer; raises on end of stream or error.
    void Fill();

    mutable std::mutex m_fdMutex; // guards m_fd against Abort/Close from another thread
    int m_fd = -1;
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_failed{false};
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    QByteArray m_buffer; // received but not yet consumed; used by the reading thread only
};
