#pragma once

// Worker thread of a station link. The worker hands items over to the thread that created it
// (the user-interface thread) and waits until they are dispatched; unlike a plain blocking
// queued call, that wait ends as soon as a stop is requested, so the user-interface thread can
// stop and wait for a worker at any time without both waiting for each other forever.

#include <QThread>
#include <functional>
#include <memory>

class TLinkThread : public QThread {
public:
    TLinkThread();
    // Stops and waits. A derived class must call Stop() in its own destructor, before the
    // members its Execute uses are gone.
    ~TLinkThread() override;

    // Asks the worker to stop: a wait for release or for a hand-over ends at once, and a
    // hand-over not yet dispatched never will be. Does not wait.
    void Terminate();
    bool Terminated() const;
    // Terminate, Interrupt (ends a blocking read) and wait until the worker has ended.
    void Stop();

    // Lets a worker waiting in WaitForRelease go on. A release while the worker is not
    // waiting is not remembered.
    void Release();
    // The worker waits in WaitForRelease (a Release now lets it go on).
    bool WaitingForRelease() const;

protected:
    // The worker's body.
    virtual void Execute() = 0;
    // Ends whatever the worker blocks in besides our own waits (a socket read). Called on the
    // stopping thread.
    virtual void Interrupt() {}

    // Worker side: runs f on the creating thread and waits until it has returned. Returns
    // false when a stop was requested first; then f has not run and never will. Errors
    // escaping f are dropped.
    bool Synchronize(std::function<void()> f);
    // Worker side: waits for Release. Returns false when a stop was requested.
    bool WaitForRelease();

private:
    void run() final;

    struct Shared;
    // Shared with pending hand-overs, so one that runs after a stop finds the stop flag even
    // when the link is gone.
    std::shared_ptr<Shared> m_shared;
};
