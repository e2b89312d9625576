#pragma once

// The station's two ports on one thread, driven by that thread's Qt event loop: every viewer
// on the momentary-values port gets "INF", "KAL" and "PRO" at once and then "MOM" and "DOS"
// at every interval; every viewer on the day-values port gets one record per request line.

#include "StationOptions.h"

#include <QString>
#include <functional>
#include <memory>

namespace station {

class TStationServer {
public:
    // `clock` yields "now" as a date-time (days since 30.12.1899, local time); empty: the
    // system clock.
    explicit TStationServer(const TStationOptions& options, std::function<double()> clock = {});
    ~TStationServer();
    TStationServer(const TStationServer&) = delete;
    TStationServer& operator=(const TStationServer&) = delete;

    // Opens both ports and starts the updates; false with the reason when a port cannot be
    // opened (nothing stays open then).
    bool Start(QString& error);

    quint16 PortMom() const; // the ports actually opened (useful with port 0)
    quint16 PortTag() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace station
