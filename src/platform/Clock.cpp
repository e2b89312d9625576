/*
 * Now returns the test clock's value when one is set, else the current local time as a date-time.
 */
#include "Clock.h"

#include "FormatSettings.h"

#include <QDateTime>
#include <mutex>

namespace {
std::mutex clockMutex;
std::function<double()>& clockOverride() {
    static std::function<double()> f;
    return f;
}
} // namespace

double Now() {
    // The clock is copied under the lock and called outside it.
    std::function<double()> f;
    {
        std::lock_guard lock(clockMutex);
        f = clockOverride();
    }
    return f ? f() : DateTimeFromQDateTime(QDateTime::currentDateTime());
}

void SetClock(std::function<double()> clock) {
    std::lock_guard lock(clockMutex);
    clockOverride() = std::move(clock);
}
