// sonvik-screenshot: pictures of every tab of the main window for the documentation.
//
// Runs the real window offscreen against the station simulator in this process on 127.0.0.1
// (the usual ports when they are free, else any free ones), with a fresh temporary HOME (the
// user's settings are never read or written) and German formats. Both sides read one clock that
// starts on a summer evening at 22:40, so the day from 06:00 is filled in and every run shows the
// same evening.
//
//   sonvik-screenshot [output folder]      (default: docs/screenshots)

#include "Application.h"
#include "Clock.h"
#include "ErrorReporting.h"
#include "FormatSettings.h"
#include "ProgramWindows.h"
#include "Startup.h"
#include "StationServer.h"
#include "foLogos.h"
#include "foMain.h"
#include "foXL2OSX.h"
#include "uConst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {

constexpr int kBreite = 1280;
constexpr int kHoehe = 800;
constexpr double kTaggrenze = 0.25; // the measurement day starts at 06:00
constexpr int kMomIntervalMs = 250;

// Runs the event loop for ms milliseconds.
void Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or timeoutMs have passed; true when it holds.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        Pump(10);
    }
    return true;
}

int EmpfangeneHalbeStunden(const TfrmMain& w) {
    int n = 0;
    for (int slot = kErsterSlot; slot <= kLetzterSlot; ++slot)
        n += w.HalbeStundeEmpfangen(slot) ? 1 : 0;
    return n;
}

// A file name part without umlauts or blanks ("Übersicht" -> "uebersicht").
QString Dateiname(const QString& text) {
    QString s = text.toLower();
    s.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    s.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    s.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    QString out;
    for (QChar c : s)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
    return out;
}

// Colour distance of two pixels: the sum of the three channel differences.
int Abstand(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The picture with a palette of 256 colours, which makes the file about a third as large.
// A window picture is mostly flat areas plus the anti-aliased edges of text and bars: the
// palette takes the most frequent colours, skipping those close to one already taken, so that
// rare hues (a pale red edge) still find a near neighbour. When some pixel would still move
// visibly, the picture stays in full colour.
QImage Palettenbild(const QImage& bild) {
    constexpr int kNah = 24; // a difference this small cannot be seen
    const QImage rgb = bild.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> anzahl;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* zeile = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++anzahl[zeile[x]];
    }
    QList<QPair<qint64, QRgb>> farben;
    for (auto it = anzahl.cbegin(); it != anzahl.cend(); ++it)
        farben.append({it.value(), it.key()});
    std::sort(farben.begin(), farben.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });

    QList<QRgb> tabelle;
    for (const auto& [n, farbe] : farben) {
        if (tabelle.size() == 256)
            break;
        if (std::none_of(tabelle.cbegin(), tabelle.cend(),
                         [farbe](QRgb t) { return Abstand(t, farbe) < kNah; }))
            tabelle.append(farbe);
    }
    const QImage palette = rgb.convertToFormat(QImage::Format_Indexed8, tabelle,
                                               Qt::ThresholdDither | Qt::AvoidDither);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* zeile = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (Abstand(zeile[x], palette.pixel(x, y)) >= kNah)
                return rgb;
    }
    return palette;
}

int Fehler(const char* text) {
    std::fprintf(stderr, "sonvik-screenshot: %s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The output folder is taken relative to where the program was started, before HOME moves.
    const QString ausgabe =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"))
            .absolutePath();

    // The window reads and writes its settings file under HOME: a fresh folder, never the
    // user's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/sonvik-screenshot-home-XXXXXX"));
    if (!home.isValid())
        return Fehler("cannot create a temporary HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());

    TApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InitProgramEnvironment(QLocale(QLocale::German, QLocale::Germany));
    // Nobody is there to close a message box: messages are collected and printed at the end.
    ErrorReporting::SetTestMode(true);

    if (!QDir().mkpath(ausgabe))
        return Fehler("cannot create the output folder");

    // One clock for station and window: a Saturday evening, running at real speed.
    const double start = DateTimeFromQDateTime(QDateTime(QDate(2024, 7, 13), QTime(22, 40, 0)));
    QElapsedTimer laufzeit;
    laufzeit.start();
    auto uhr = [start, laufzeit] {
        return start + static_cast<double>(laufzeit.elapsed()) / 86400000.0;
    };
    SetClock(uhr);

    station::TStationOptions optionen;
    optionen.Host = QStringLiteral("127.0.0.1");
    optionen.Taggrenze = kTaggrenze;
    optionen.IntervalMs = kMomIntervalMs;
    // The usual ports look right on the "Viewer" tab; when something else holds them, any
    // free ones do.
    auto simulator = std::make_unique<station::TStationServer>(optionen, uhr);
    QString fehler;
    if (!simulator->Start(fehler)) {
        optionen.PortMom = 0;
        optionen.PortTag = 0;
        simulator = std::make_unique<station::TStationServer>(optionen, uhr);
        if (!simulator->Start(fehler))
            return Fehler(qPrintable(fehler));
    }

    std::unique_ptr<TProgramWindows> windows;
    try {
        windows = std::make_unique<TProgramWindows>();
    } catch (const std::exception& e) {
        return Fehler(e.what());
    }
    TfrmMain& w = windows->Main();
    w.resize(kBreite, kHoehe);
    w.show();
    Pump(100);

    w.edtViewerHost->setText(optionen.Host);
    w.edtViewerPortMom->setText(QString::number(simulator->PortMom()));
    w.edtViewerPortTag->setText(QString::number(simulator->PortTag()));
    w.cbConnected->setChecked(true);
    if (!w.MomVerbunden() || !w.TwVerbunden())
        return Fehler("the window did not connect to the station");
    if (!PumpUntil([&w] { return w.FirstInfo(); }, 5000))
        return Fehler("no station information arrived");

    // The window asks for one half hour a second; here each is asked for as soon as the
    // previous one has arrived, so the whole day is in after a moment.
    QElapsedTimer abruf;
    abruf.start();
    while (EmpfangeneHalbeStunden(w) < kSlotAnzahl) {
        if (abruf.elapsed() > 30000)
            return Fehler("the day values did not arrive");
        const int vorher = EmpfangeneHalbeStunden(w);
        ErrorReporting::Guarded([&w] { w.Timer1Timer(); });
        PumpUntil([&] { return EmpfangeneHalbeStunden(w) > vorher; }, 500);
    }
    // Several live messages, so meters and peaks have moved.
    Pump(8 * kMomIntervalMs);

    struct Voreinstellung {
        QString Name;  // as the preset list shows it
        QString Datei; // file name part
    };
    const Voreinstellung voreinstellungen[] = {{QStringLiteral("Standard"), QStringLiteral("hell")},
                                               {QStringLiteral("Nacht"), QStringLiteral("nacht")}};
    int geschrieben = 0;
    for (const Voreinstellung& v : voreinstellungen) {
        const int index = w.cmbMessungEinstellungen->findText(v.Name);
        if (index < 0)
            return Fehler("a preset is missing from the preset list");
        w.cmbMessungEinstellungen->setCurrentIndex(index);
        Pump(2 * kMomIntervalMs);
        for (int tab = 0; tab < w.TabControl1->count(); ++tab) {
            w.TabControl1->setCurrentIndex(tab);
            Pump(2 * kMomIntervalMs);
            const QString datei =
                QDir(ausgabe).filePath(QStringLiteral("%1-%2-%3.png")
                                           .arg(v.Datei)
                                           .arg(tab + 1)
                                           .arg(Dateiname(w.TabControl1->tabText(tab))));
            const QImage bild = Palettenbild(w.grab().toImage());
            if (!bild.save(datei, "PNG"))
                return Fehler(qPrintable(QStringLiteral("cannot write %1").arg(datei)));
            std::printf("%s\n", qPrintable(datei));
            ++geschrieben;
        }
    }

    // Disconnect as the user would, then close in reverse order of creation.
    w.cbConnected->setChecked(false);
    Pump(100);
    windows.reset();
    SetClock({});

    const QStringList meldungen = ErrorReporting::Recorded();
    for (const QString& m : meldungen)
        std::fprintf(stderr, "sonvik-screenshot: the program reported: %s\n", qPrintable(m));
    std::printf("%d pictures in %s\n", geschrieben, qPrintable(ausgabe));
    return meldungen.isEmpty() ? 0 : 1;
}
