#pragma once

// What the simulated station says on its two ports, as pure functions of the clock, so the
// same instant always yields the same texts and records (a half hour fetched again after a
// resync holds the same minutes as before).

#include "uConst.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace station {

// Date-time (days since 30.12.1899, local time) <-> QDateTime.
double DateTimeFromLocal(const QDateTime& dt);
QDateTime LocalFromDateTime(double dateTime);

// Start of the measurement day that contains `now`, for a day boundary given as a fraction
// of a day (0.25 = 06:00).
double DayStart(double now, double taggrenze);

// The simulated A-weighted level of a channel (0 or 1) at a date-time, in dB: a slow swing
// over the day plus a few overlaid waves of minutes and seconds.
double Pegel(double dateTime, int kanal);

// Momentary-values messages: the tag on its own line, the ini text, a "MOM_END" line; every
// line ended by CR LF. Only characters of ISO 8859-1 occur (ToWire sends them as such).
QString InfMessage(double taggrenze);
QString KalMessage(double now);
QString ProMessage(double now);
QString MomMessage(double now);
QString DosMessage(double now, double taggrenze);
QByteArray ToWire(const QString& message);

// The slot index of a day-values request line ("#-3" .. "#47", trailing CR allowed, LF
// already removed); nothing for anything else.
std::optional<int> ParseRequest(const QByteArray& line);

// Splits the byte stream of the day-values port into request lines and yields the slots of
// the well-formed ones. A line longer than any request is garbage and dropped whole, also
// when it arrives in several pieces.
class TRequestReader {
public:
    std::vector<int> Feed(const QByteArray& bytes);

private:
    QByteArray m_line;
    bool m_skipping = false;
};

// One minute as the station records it: values of both channels for the minute that starts
// at `minuteStart`, fully measured.
TMwMinute MakeMinute(double minuteStart);

// The answer to a request for `slot`: minutes of the measurement day up to the last complete
// minute before `now`, later ones empty; the extra slots -3..-1 carry only their index.
TMwHalbeStundeVersand MakeHalbeStundeVersand(int slot, double now, double taggrenze);

} // namespace station
