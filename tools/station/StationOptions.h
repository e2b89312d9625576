#pragma once

#include <QString>
#include <QStringList>

namespace station {

struct TStationOptions {
    QString Host = QStringLiteral("127.0.0.1");
    quint16 PortMom = 33655; // 0: any free port
    quint16 PortTag = 33656;
    double Taggrenze = 0.25; // day boundary as a fraction of a day
    int IntervalMs = 500;    // pace of the "MOM" and "DOS" messages
};

enum class TParseResult { Ok, Help, Error };

// Reads the command line (arguments()[0] is the program). On Help the message holds the
// usage text, on Error the reason.
TParseResult ParseStationOptions(const QStringList& arguments, TStationOptions& options,
                                 QString& message);

} // namespace station
