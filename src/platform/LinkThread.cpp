/*
 * Runs a worker thread whose body is Execute and gives it two blocking waits: one for Release and
 * one for a call posted to the creating thread. Both waits end when Terminate sets the stop flag.
 * All flags and counters sit in Shared under one mutex and one condition variable; every change
 * notifies all waiters, and each wait checks its own predicate.
 */
#include "LinkThread.h"

#include <QMetaObject>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct TLinkThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool waitingForRelease = false;
    bool released = false;
    std::uint64_t lastCall = 0; // hand-overs posted
    std::uint64_t lastDone = 0; // hand-overs dispatched
};

TLinkThread::TLinkThread() : m_shared(std::make_shared<Shared>()) {}

// Here Stop reaches only the base class's empty Interrupt, because virtual calls made in a
// destructor no longer dispatch to the derived class.
TLinkThread::~TLinkThread() {
    Stop();
}

void TLinkThread::Terminate() {
    requestInterruption();
    {
        std::lock_guard lock(m_shared->mutex);
        // Set under the mutex, so a waiter cannot test its predicate and then miss this
        // notification.
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
}

bool TLinkThread::Terminated() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->stop;
}

void TLinkThread::Stop() {
    Terminate();
    Interrupt();
    wait();
}

void TLinkThread::Release() {
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->waitingForRelease)
            return;
        m_shared->released = true;
    }
    m_shared->changed.notify_all();
}

bool TLinkThread::WaitingForRelease() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->waitingForRelease;
}

bool TLinkThread::WaitForRelease() {
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->stop)
        return false;
    // Clears any earlier release, so only a Release made while this wait is registered counts.
    m_shared->released = false;
    m_shared->waitingForRelease = true;
    m_shared->changed.wait(lock, [this] { return m_shared->released || m_shared->stop; });
    m_shared->waitingForRelease = false;
    m_shared->released = false;
    return !m_shared->stop;
}

bool TLinkThread::Synchronize(std::function<void()> f) {
    // The copy keeps Shared alive in this frame and, through the capture, in the posted call.
    const std::shared_ptr<Shared> shared = m_shared;
    std::uint64_t call;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stop)
            return false;
        call = ++shared->lastCall;
    }
    // Posted to this object, which lives in the creating thread; destroying it also drops
    // the posted call. The stop flag covers the time between the stop and the destruction.
    QMetaObject::invokeMethod(
        this,
        [shared, call, f = std::move(f)] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->stop)
                    return;
            }
            try {
                f();
            } catch (...) {
                // Never across the event loop; the link goes on.
            }
            {
                std::lock_guard lock(shared->mutex);
                shared->lastDone = call;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->lastDone >= call || shared->stop; });
    // True only when this call's number was dispatched and no stop has been requested by the time
    // the worker wakes.
    return shared->lastDone >= call && !shared->stop;
}

void TLinkThread::run() {
    Execute();
}
