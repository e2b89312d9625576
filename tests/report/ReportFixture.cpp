/*
 * Builds a report's inputs for the tests: a fixed measurement day and print time, half hours
 * filled with predictable levels, and a Bericht that fills every protocol field and prints into
 * its own temporary folder. The constructor sets a fixed clock and clears recorded errors, so each
 * Bericht starts with the same footer time and an empty error list; the destructor hands the clock
 * an empty function again.
 */
#include "ReportFixture.h"

#include "Clock.h"
#include "ErrorReporting.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <QImage>

namespace reportfixture {

QDate Messtag() {
    return QDate(2024, 6, 15);
}

double AusdruckZeit() {
    return DateTimeFromQDateTime(QDateTime(Messtag(), QTime(23, 41, 7)));
}

void HalbeStundeSetzen(TMwTag& tag, int i, quint16 sekunden, quint16 base) {
    TMwHalbeStunde& hs = tag.Werte.Slot(i);
    const double tag0 = DateTimeFromQDateTime(QDateTime(Messtag(), QTime(0, 0)));
    // Slot i starts i half hours after midnight of the day, in fractions of a day, so i = -3 gives
    // 22:30 on the evening before.
    hs.Zeit = tag0 + i * 30 / 1440.0;
    hs.SekundenGemessen = sekunden;
    for (int c = 0; c < 2; ++c) {
        // Channel 2 lies 1000 below base and wraps in quint16 when base is under 1000: base 0
        // gives 64536.
        const quint16 b = static_cast<quint16>(base - 1000 * c);
        hs.Leq[c] = b;
        hs.Lmax[c] = static_cast<quint16>(b + 100);
        hs.Lpeak[c] = static_cast<quint16>(b + 200);
        hs.Leq30[c] = static_cast<quint16>(b + 300);
        hs.Leq120[c] = static_cast<quint16>(b + 400);
    }
    hs.Kanal[0] = 'A';
    hs.Kanal[1] = 'C';
    for (int m = 0; m < 30; ++m) {
        TMwMinute& mi = hs.Minuten[m];
        mi.Zeit = hs.Zeit + m / 1440.0;
        mi.SekundenGemessen = 60;
        for (int c = 0; c < 2; ++c) {
            const quint16 b = static_cast<quint16>(base - 1000 * c);
            mi.Kanalwerte[c] =
                TMwKanalwert{b, b, static_cast<quint16>(b + 2000), 0, c == 0 ? 'A' : 'C', 0, 0};
        }
    }
}

Bericht::Bericht() {
    // A fixed clock keeps the footer's print time at 23:41:07 in every report.
    SetClock([] { return AusdruckZeit(); });
    ErrorReporting::ClearRecorded();
    Daten.Veranstaltung = QStringLiteral("Stadtfest Süd");
    Daten.Datum = QStringLiteral("15.06.2024");
    Daten.Ort = QStringLiteral("Marktplatz Köln");
    Daten.Messtechniker = QStringLiteral("Jürgen Weiß");
    Daten.Veranstalter = QStringLiteral("Kulturamt der Stadt");
    Daten.Veranstaltungsablauf = QStringLiteral("Einlass 18 Uhr\nKonzert bis 23 Uhr");
    Daten.Beschallungsanlage = QStringLiteral("Line-Array mit Subwoofern");
    Daten.Bedienpersonal = QStringLiteral("Tontechnik GmbH");
    Daten.Immissionsort = QStringLiteral("Wohnhaus Hauptstraße 3, Fenster 1. OG");
    Daten.Lizenznehmer = QStringLiteral("Lärmschutz-Büro Nord");
    Daten.Messgeraete = QStringLiteral("Schallpegelmesser Klasse 1\nKalibrator 94 dB");
    Daten.Kalibrierung = QStringLiteral("18:02 Kalibrierung 94,0 dB");
    Daten.Korrektur = QStringLiteral("Korrektur +0,3 dB");
    Daten.Ereignisse = QStringLiteral("20:15 Zugabe");
    Daten.Bemerkungen = QStringLiteral("Keine besonderen Vorkommnisse");
    // Daten keeps pointers to this object's own Tag, Info and Einstellungen, so it is only usable
    // while this Bericht lives.
    Daten.Werte = Tag.get();
    Daten.IniInfo = &Info;
    Daten.MyIni = &Einstellungen;
    Daten.EinstellungIndex = 0;
    QImage logo(58, 41, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 255));
    Daten.Logo = logo;
    // This station information gives filter A to channel 1 and C to channel 2.
    Info.SetAsString(QStringLiteral("[Kanal 0]\nFilter=A\n[Kanal 1]\nFilter=C\n"));
}

Bericht::~Bericht() {
    SetClock({});
}

QString Bericht::Pfad(const QString& name) const {
    return Ordner.path() + QLatin1Char('/') + name;
}

bool Bericht::Drucken(const QString& name) {
    // Pdf is set before printing, so a failed run can still be checked against its target path.
    Pdf = Pfad(name);
    return TPrintHelper::ProtokollDrucken(Pdf, Daten);
}

} // namespace reportfixture
