#pragma once

// The two station links. Each connects on the calling (user-interface) thread and then reads
// its socket on a worker thread; every received item is handed over to the user-interface
// thread, and the worker waits until it has been dispatched.

#include "uConst.h"

#include <QString>
#include <functional>
#include <memory>

class TTcpClient;

// Momentary-values link: text messages ended by a line containing "MOM_END".
class TMomSocketThread {
public:
    using TNotifyEvent = std::function<void(TMomSocketThread* Sender)>;
    using TLogEvent = std::function<void(const QString& Text)>;

    // Connects (OnLog("Momentanwerte verbunden") fires during the connect) and starts the
    // worker. Raises Exception with the reason when the connect fails.
    static std::unique_ptr<TMomSocketThread> Init(const QString& AHost, quint16 APort,
                                                  TNotifyEvent AOnIniRead, TLogEvent AOnLog);
    ~TMomSocketThread(); // closes the connection and waits for the worker; a pending
                         // hand-over is discarded, never delivered

    QString GetText() const; // the last complete message
    void Terminate();        // asks the worker to stop
    bool Finished() const;   // the worker has ended (stop or read error)

private:
    TMomSocketThread();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Day-values link: one 974-byte record per request.
class TTwSocketThread {
public:
    using TNotifyEvent = std::function<void(TTwSocketThread* Sender)>;
    using TLogEvent = std::function<void(const QString& Text)>;

    // Connects (OnLog("Tageswerte verbunden") fires during the connect); the worker waits for
    // its first Release. A failed read hands its error text once to OnLesefehler (to OnLog when
    // none is given).
    static std::unique_ptr<TTwSocketThread> Init(const QString& AHost, quint16 APort,
                                                 TNotifyEvent AOnWerteRead, TLogEvent AOnLog,
                                                 TLogEvent AOnLesefehler = {});
    ~TTwSocketThread();

    TMwHalbeStundeVersand GetDaten() const;
    // The connection, or nullptr once it is broken (after a failed read nothing more is
    // written on it).
    TTcpClient* GetClient() const;
    void Release();                 // lets a waiting worker read the next record; ignored otherwise
    bool WaitingForRelease() const; // the worker waits for Release
    void Terminate();
    bool Finished() const;

private:
    TTwSocketThread();
    struct Impl;
    std::unique_ptr<Impl> d;
};
