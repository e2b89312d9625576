#include "uViewer.h"

#include "Exception.h"
#include "LinkThread.h"
#include "TcpClient.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cstring>
#include <type_traits>

namespace {

static_assert(std::is_trivially_copyable_v<TMwHalbeStundeVersand>);
constexpr int kVersandGroesse = sizeof(TMwHalbeStundeVersand);

const QString kMomEnd = QStringLiteral("MOM_END");

// A message of the station is a few kilobytes. One that never ends (no "MOM_END" line) would
// fill the memory over a long night: past this size the link treats it as a read error.
constexpr qsizetype kMaxMessageChars = 4 * 1024 * 1024;

// Blank: nothing but characters with codes 0 to 32 (not Unicode white space: a Latin-1 0xA0
// is a character of the message).
bool IsBlank(const QString& line) {
    for (const QChar c : line) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

// The worker thread of a link: its body and the way to end a blocking read belong to the link.
class TWorker final : public TLinkThread {
public:
    TWorker(std::function<void(TWorker&)> body, TTcpClient& client)
        : m_body(std::move(body)), m_client(client) {}
    ~TWorker() override { Stop(); }

    using TLinkThread::Synchronize;
    using TLinkThread::WaitForRelease;

protected:
    void Execute() override { m_body(*this); }
    void Interrupt() override { m_client.Abort(); }

private:
    std::function<void(TWorker&)> m_body;
    TTcpClient& m_client;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Momentary-values link

struct TMomSocketThread::Impl {
    TNotifyEvent FOnIniRead;
    QString FText;
    mutable QMutex FCriticalSection;
    TTcpClient FMomentanwerte;
    std::unique_ptr<TWorker> Worker; // last: stopped before the fields it reads go away

    ~Impl() {
        if (Worker)
            Worker->Stop();
    }
};

TMomSocketThread::TMomSocketThread() : d(std::make_unique<Impl>()) {}

TMomSocketThread::~TMomSocketThread() = default;

std::unique_ptr<TMomSocketThread> TMomSocketThread::Init(const QString& AHost, quint16 APort,
                                                         TNotifyEvent AOnIniRead,
                                                         TLogEvent AOnLog) {
    std::unique_ptr<TMomSocketThread> link(new TMomSocketThread());
    Impl& d = *link->d;
    TMomSocketThread* self = link.get();
    d.FOnIniRead = std::move(AOnIniRead);
    d.FMomentanwerte.OnConnected = [AOnLog] {
        if (AOnLog)
            AOnLog(QStringLiteral("Momentanwerte verbunden"));
    };

    d.Worker = std::make_unique<TWorker>(
        [&d, self](TWorker& worker) {
            QString text;
            bool started = false;
            while (!worker.Terminated()) {
                QString line;
                try {
                    line = d.FMomentanwerte.ReadLn();
                } catch (...) {
                    return; // the station is gone: the panels keep the last values
                }
                if (worker.Terminated())
                    return; // a line read after the stop request is discarded

                if (!IsBlank(line)) {
                    text += line + QStringLiteral("\r\n");
                    started = true;
                } else if (started) {
                    text += line + QStringLiteral("\r\n");
                }

                if (text.size() > kMaxMessageChars)
                    return;

                if (line.contains(kMomEnd)) {
                    {
                        QMutexLocker lock(&d.FCriticalSection);
                        d.FText = text;
                    }
                    // DoIniRead: errors of the handler are dropped, the link goes on.
                    const bool dispatched = worker.Synchronize([&d, self] {
                        if (d.FOnIniRead)
                            d.FOnIniRead(self);
                    });
                    if (!dispatched)
                        return;
                    text.clear();
                    started = false;
                }
            }
        },
        d.FMomentanwerte);

    d.FMomentanwerte.Connect(AHost, APort); // raises to the caller; no worker runs then
    d.Worker->start();
    return link;
}

QString TMomSocketThread::GetText() const {
    QMutexLocker lock(&d->FCriticalSection);
    return d->FText;
}

void TMomSocketThread::Terminate() {
    d->Worker->Terminate();
}

bool TMomSocketThread::Finished() const {
    return d->Worker->isFinished();
}

// ---------------------------------------------------------------------------------------------
// Day-values link

struct TTwSocketThread::Impl {
    TNotifyEvent FOnWerteRead;
    TLogEvent FOnLesefehler;
    mutable QMutex FCriticalSection;
    TMwHalbeStundeVersand FDaten{};
    TTcpClient FTageswerte;
    // Set by the worker after a failed read: nothing more is written on the connection.
    std::atomic<bool> Broken{false};
    std::unique_ptr<TWorker> Worker; // last: stopped before the fields it reads go away

    ~Impl() {
        if (Worker)
            Worker->Stop();
    }
};

TTwSocketThread::TTwSocketThread() : d(std::make_unique<Impl>()) {}

TTwSocketThread::~TTwSocketThread() = default;

std::unique_ptr<TTwSocketThread> TTwSocketThread::Init(const QString& AHost, quint16 APort,
                                                       TNotifyEvent AOnWerteRead, TLogEvent AOnLog,
                                                       TLogEvent AOnLesefehler) {
    std::unique_ptr<TTwSocketThread> link(new TTwSocketThread());
    Impl& d = *link->d;
    TTwSocketThread* self = link.get();
    d.FOnWerteRead = std::move(AOnWerteRead);
    d.FOnLesefehler = AOnLesefehler ? std::move(AOnLesefehler) : AOnLog;
    d.FTageswerte.OnConnected = [AOnLog] {
        if (AOnLog)
            AOnLog(QStringLiteral("Tageswerte verbunden"));
    };

    d.Worker = std::make_unique<TWorker>(
        [&d, self](TWorker& worker) {
            while (worker.WaitForRelease()) {
                QByteArray buffer;
                try {
                    buffer = d.FTageswerte.ReadBytes(kVersandGroesse);
                } catch (const Exception& e) {
                    if (worker.Terminated())
                        return;
                    // Tell the user once, then stay quiet: no record and no more requests
                    // on this connection until the user connects again.
                    d.Broken = true;
                    const QString text = e.Message();
                    worker.Synchronize([&d, text] {
                        if (d.FOnLesefehler)
                            d.FOnLesefehler(text);
                    });
                    return;
                }
                if (worker.Terminated())
                    return; // read after the stop request: discarded
                {
                    QMutexLocker lock(&d.FCriticalSection);
                    std::memcpy(&d.FDaten, buffer.constData(), kVersandGroesse);
                }
                // DoWerteRead: errors of the handler are dropped, the link goes on.
                const bool dispatched = worker.Synchronize([&d, self] {
                    if (d.FOnWerteRead)
                        d.FOnWerteRead(self);
                });
                if (!dispatched)
                    return;
            }
        },
        d.FTageswerte);

    d.FTageswerte.Connect(AHost, APort); // raises to the caller; no worker runs then
    d.Worker->start();                   // waits for its first release
    return link;
}

TMwHalbeStundeVersand TTwSocketThread::GetDaten() const {
    QMutexLocker lock(&d->FCriticalSection);
    return d->FDaten;
}

TTcpClient* TTwSocketThread::GetClient() const {
    if (d->Broken)
        return nullptr;
    return &d->FTageswerte;
}

void TTwSocketThread::Release() {
    d->Worker->Release();
}

bool TTwSocketThread::WaitingForRelease() const {
    return d->Worker->WaitingForRelease();
}

void TTwSocketThread::Terminate() {
    d->Worker->Terminate();
}

bool TTwSocketThread::Finished() const {
    return d->Worker->isFinished();
}
