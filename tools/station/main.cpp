// sonvik-station: a simulated measuring station for tests and for trying the viewer.

#include "StationOptions.h"
#include "StationServer.h"

#include <QCoreApplication>
#include <cstdio>

// Runs the simulated station: parses the command line, printing help and exiting 0, or exiting 2
// on a bad option. It then starts the server, exiting 1 with its reason if a port fails, and
// prints the ports actually opened, which matter when port 0 was asked for. Stdout is flushed so a
// piped reader sees that line before the event loop runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvik-station"));

    station::TStationOptions options;
    QString message;
    switch (station::ParseStationOptions(QCoreApplication::arguments(), options, message)) {
    case station::TParseResult::Help:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case station::TParseResult::Error:
        std::fprintf(stderr, "sonvik-station: %s\nTry --help.\n", qPrintable(message));
        return 2;
    case station::TParseResult::Ok:
        break;
    }

    station::TStationServer server(options);
    QString error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "sonvik-station: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Station running: momentary values on %s:%u, day values on %s:%u "
                "(stop with Ctrl+C)\n",
                qPrintable(options.Host), server.PortMom(), qPrintable(options.Host),
                server.PortTag());
    std::fflush(stdout);
    return app.exec();
}
