/*
 * Turns the station's command line into TStationOptions. The current values of `options` act as
 * defaults and appear in the help text, except the day boundary, whose default text is fixed at
 * "0,25". Values are checked one by one in a copy, and `options` is overwritten only when all of
 * them pass, so on Help or Error the caller's options stay as they were.
 */
#include "StationOptions.h"

#include <QCommandLineParser>
#include <QLocale>

namespace station {

namespace {

// toUInt fails on empty or non-numeric text; 0 passes and means any free port.
bool ParsePort(const QString& text, quint16& port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    port = static_cast<quint16>(value);
    return true;
}

} // namespace

TParseResult ParseStationOptions(const QStringList& arguments, TStationOptions& options,
                                 QString& message) {
    // parse rather than process, so errors and help come back as results instead of ending the
    // program.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated measuring station: momentary values and day values for the "
                       "viewer."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("IPv4 address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), options.Host);
    const QCommandLineOption portMom(QStringLiteral("port-mom"),
                                     QStringLiteral("Momentary-values port (default 33655)."),
                                     QStringLiteral("port"), QString::number(options.PortMom));
    const QCommandLineOption portTag(QStringLiteral("port-tag"),
                                     QStringLiteral("Day-values port (default 33656)."),
                                     QStringLiteral("port"), QString::number(options.PortTag));
    const QCommandLineOption taggrenze(
        QStringLiteral("taggrenze"),
        QStringLiteral("Day boundary as a fraction of a day, 0..1 (default 0,25 = 06:00)."),
        QStringLiteral("fraction"), QStringLiteral("0,25"));
    const QCommandLineOption interval(
        QStringLiteral("interval-ms"),
        QStringLiteral("Milliseconds between momentary-values updates (default 500)."),
        QStringLiteral("ms"), QString::number(options.IntervalMs));
    parser.addOptions({help, host, portMom, portTag, taggrenze, interval});

    // Unknown options and missing values are reported before --help is looked at.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return TParseResult::Error;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        return TParseResult::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments()[0]);
        return TParseResult::Error;
    }

    TStationOptions result = options;
    result.Host = parser.value(host).trimmed();
    // The listener accepts only a numeric IPv4 address, so the one name is mapped here.
    if (result.Host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        result.Host = QStringLiteral("127.0.0.1");
    if (result.Host.isEmpty()) {
        message = QStringLiteral("--host needs an IPv4 address");
        return TParseResult::Error;
    }
    if (!ParsePort(parser.value(portMom), result.PortMom)) {
        message = QStringLiteral("--port-mom: not a port number: %1").arg(parser.value(portMom));
        return TParseResult::Error;
    }
    if (!ParsePort(parser.value(portTag), result.PortTag)) {
        message = QStringLiteral("--port-tag: not a port number: %1").arg(parser.value(portTag));
        return TParseResult::Error;
    }
    // Two zeros are allowed, since each listener then gets its own free port.
    if (result.PortMom != 0 && result.PortMom == result.PortTag) {
        message = QStringLiteral("--port-mom and --port-tag must differ");
        return TParseResult::Error;
    }
    // Both "0,25" (as the station writes it) and "0.25" are accepted.
    QString grenze = parser.value(taggrenze).trimmed();
    // After the comma is replaced, the C locale reads the text with '.' regardless of the system
    // locale.
    grenze.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    result.Taggrenze = QLocale::c().toDouble(grenze, &ok);
    // Written as a negated range, so NaN also fails.
    if (!ok || !(result.Taggrenze >= 0.0 && result.Taggrenze <= 1.0)) {
        message = QStringLiteral("--taggrenze must be a number from 0 to 1, e.g. 0,25: %1")
                      .arg(parser.value(taggrenze));
        return TParseResult::Error;
    }
    // Reuses `ok`; toInt resets it on each call.
    result.IntervalMs = parser.value(interval).toInt(&ok);
    if (!ok || result.IntervalMs < 10 || result.IntervalMs > 60000) {
        message = QStringLiteral("--interval-ms must be a whole number from 10 to 60000: %1")
                      .arg(parser.value(interval));
        return TParseResult::Error;
    }
    options = result;
    return TParseResult::Ok;
}

} // namespace station
