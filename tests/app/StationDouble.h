#pragma once

// A station double for link tests: listens on 127.0.0.1 on a free port, accepts one viewer in
// its own thread, records what the viewer writes and sends what the test tells it to.

#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StationDouble {
public:
    StationDouble();
    ~StationDouble();
    StationDouble(const StationDouble&) = delete;
    StationDouble& operator=(const StationDouble&) = delete;

    quint16 Port() const { return m_port; }

    // Called in the station's thread for every line the viewer writes (without CR LF); the
    // returned bytes are sent back at once.
    void SetAnswer(std::function<QByteArray(const QByteArray& line)> answer);

    bool WaitForClient(int timeoutMs = 2000);
    void Send(const QByteArray& bytes);
    // The station ends its side: the viewer reads what was sent, then the end of the stream.
    void CloseClient();

    QByteArray Received() const;
    bool WaitForReceived(qsizetype bytes, int timeoutMs = 2000);

private:
    void Run();

    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_clientFd = -1;
    QByteArray m_received;
    std::function<QByteArray(const QByteArray&)> m_answer;
};

// A port on 127.0.0.1 on which nobody listens (bound once, then released).
quint16 UnusedLoopbackPort();
