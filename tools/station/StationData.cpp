/*
 * Produces everything the simulated station sends, computed from a date-time alone: the INF, KAL,
 * PRO, MOM and DOS text messages, one-minute records, and the binary half-hour answers to
 * day-values requests. Pegel is the one source of levels. MakeMinute samples it into recorded
 * minutes, and Minutenbereich, DosMessage and MakeHalbeStundeVersand all build on those recorded
 * minute words, so day, dose and half-hour figures agree with the minute records. The text
 * messages are assembled with Nachricht and use comma decimals via Zahl. TRequestReader and
 * ParseRequest turn the incoming request bytes into slot numbers.
 */
#include "StationData.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace station {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSekundenProTag = 86400.0;
constexpr double kMinutenProTag = 1440.0;
constexpr int kMinutenProHalbeStunde = 30;
// Base level in dB of channel 0 and channel 1, around which Pegel swings.
constexpr double kGrundpegel[2] = {95.0, 87.0};
// Level that equals a dose of 100 % when held for the whole measurement day.
constexpr double kDosisBezugspegel = 99.0;
// Filter letter, written both into the INF channel sections and into the Kanal field of every
// record.
constexpr char kKanalbuchstabe = 'A';

// Day 0 of the date-time scale; the function-local static is built once, on first use.
const QDate& Epoch() {
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// The station writes German numbers: decimal comma, no thousands separator.
QString Zahl(double value, int decimals = 1) {
    // Rounds to `decimals` places first, e.g. 12.345 with 1 decimal gives "12,3".
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Level in dB to relative energy; levels are averaged in this domain, e.g. 90 and 100 dB give (1e9
// + 1e10) / 2 = 5.5e9, which is 97.4 dB back through PegelAusEnergie.
double Energie(double pegel) {
    return std::pow(10.0, pegel / 10.0);
}

double PegelAusEnergie(double energie) {
    return 10.0 * std::log10(energie);
}

// Record word in hundredths of a dB, rounded and clamped to the uint16 range, e.g. 95.237 dB gives
// 9524 and a negative level gives 0.
std::uint16_t Pegelwort(double pegel) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(pegel * 100.0), 0L, 65535L));
}

// Seconds since the day's start, rounded down, robust against the last bits of a double.
long long SekundenSeit(double start, double now) {
    // Example: one minute after the start, (now - start) * 86400 may come out as 59.9999999; the
    // 1e-6 keeps floor from yielding 59.
    return static_cast<long long>(std::floor((now - start) * kSekundenProTag + 1e-6));
}

// Builds a message line by line.
class Nachricht {
public:
    // The tag becomes the message's first line.
    explicit Nachricht(const char* tag) { m_lines << QLatin1String(tag); }
    void Section(const QString& name) { m_lines << QLatin1Char('[') + name + QLatin1Char(']'); }
    void Key(const QString& name, const QString& value) {
        m_lines << name + QLatin1Char('=') + value;
    }
    // Writes the count under `countKey`, then the lines as Zeile_1 .. Zeile_n; an empty list gives
    // just a count of 0.
    void Zeilen(const QString& countKey, const QStringList& zeilen) {
        Key(countKey, QString::number(zeilen.size()));
        for (int i = 0; i < zeilen.size(); ++i)
            Key(QStringLiteral("Zeile_%1").arg(i + 1), zeilen[i]);
    }
    // Appends the MOM_END line and ends every line, the last one included, with CR LF.
    QString Text() const {
        return (m_lines + QStringList{QStringLiteral("MOM_END")}).join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\n");
    }

private:
    QStringList m_lines;
};

QString Kanal(int k) {
    return QStringLiteral("Kanal %1").arg(k);
}

// Small fast wobble on top of the slow level, so successive messages differ a little.
double Schnell(double t, int kanal) {
    // Amplitude 0.8 dB with a 2.7 s period, phase-shifted by the channel number; `t` is in
    // seconds.
    return 0.8 * std::sin(2 * kPi * t / 2.7 + kanal);
}

double PeakZuschlag(double t) {
    // The peak lies 10.5 to 13.5 dB above the level, varying with an 11 s period; `t` is in
    // seconds.
    return 12.0 + 1.5 * std::sin(2 * kPi * t / 11.0);
}

// Energy mean of the level over `anzahl` samples `schritt` seconds apart, ending at `now`.
double LeqUeber(double now, int kanal, int anzahl, double schritt) {
    // `schritt` is in seconds and is converted to days for Pegel; 30 samples at 1 s span 30 s, and
    // 30 samples at 10 s span 5 min.
    double summe = 0;
    for (int i = 0; i < anzahl; ++i)
        summe += Energie(Pegel(now - i * schritt / kSekundenProTag, kanal));
    return PegelAusEnergie(summe / anzahl);
}

double PeakUeber(double now, int kanal, int sekunden) {
    // One sample per second going back from `now`; with `sekunden` of 0 the start value of -1e9 is
    // returned.
    double peak = -1e9;
    for (int i = 0; i < sekunden; ++i) {
        const double t = now - i / kSekundenProTag;
        peak = std::max(peak, Pegel(t, kanal) + PeakZuschlag(t * kSekundenProTag));
    }
    return peak;
}

// Energy mean of the recorded minute levels (words) of minutes [von, bis] of the day; the
// minutes may reach before the day's start, the station measures around the clock.
struct MinutenStatistik {
    double Energie[2] = {0, 0};
    int Anzahl = 0;
};

// An empty range (von > bis) yields Anzahl 0 and zero energies.
MinutenStatistik Minutenbereich(double tagStart, long long von, long long bis) {
    MinutenStatistik s;
    for (long long m = von; m <= bis; ++m) {
        // Reads back the rounded record words, not Pegel itself, so these means match what the
        // minute records hold.
        const TMwMinute minute = MakeMinute(tagStart + static_cast<double>(m) / kMinutenProTag);
        for (int k = 0; k < 2; ++k)
            s.Energie[k] += Energie(minute.Kanalwerte[k].Leq / 100.0);
        ++s.Anzahl;
    }
    return s;
}

void SetIndex(TShortString<7>& index, int slot) {
    // E.g. slot 47 gives the five bytes CR LF '#' '4' '7', and slot -3 gives CR LF "#-3"; anything
    // over 7 bytes is cut.
    const QByteArray text = QByteArray("\r\n#") + QByteArray::number(slot);
    const auto laenge = static_cast<std::size_t>(std::min<qsizetype>(text.size(), 7));
    // Zeroing first leaves the unused characters as zero bytes.
    std::memset(&index, 0, sizeof index);
    index.Length = static_cast<std::uint8_t>(laenge);
    std::memcpy(index.Chars, text.constData(), laenge);
}

} // namespace

// Whole days from the epoch plus the time of day as a fraction, e.g. 06:00 adds 0.25.
double DateTimeFromLocal(const QDateTime& dt) {
    return static_cast<double>(Epoch().daysTo(dt.date())) +
           dt.time().msecsSinceStartOfDay() / (kSekundenProTag * 1000.0);
}

QDateTime LocalFromDateTime(double dateTime) {
    const double tage = std::floor(dateTime);
    // The fraction is turned into milliseconds and rounded, so a value made by DateTimeFromLocal
    // maps back to the same millisecond.
    const auto ms = static_cast<int>(std::llround((dateTime - tage) * kSekundenProTag * 1000.0));
    return QDateTime(Epoch().addDays(static_cast<qint64>(tage)), QTime(0, 0)).addMSecs(ms);
}

double DayStart(double now, double taggrenze) {
    // E.g. a boundary of 0.25 and now at 02:24 (fraction 0.1): floor(now - 0.25) falls on the
    // previous calendar day, so the day began at 06:00 the day before; with a boundary of 0 this
    // is midnight.
    return std::floor(now - taggrenze) + taggrenze;
}

double Pegel(double dateTime, int kanal) {
    // `t` is in seconds for the short waves; `tageszeit` is the fraction of the calendar day for
    // the daily swing.
    const double t = dateTime * kSekundenProTag;
    const double tageszeit = dateTime - std::floor(dateTime);
    // Shifts the waves per channel, so the two channels do not move in step; all terms together
    // stay within 9.7 dB of the base level.
    const double phase = 1.3 * kanal;
    // Loudest in the evening (18:00), quietest in the early morning.
    return kGrundpegel[kanal] + 3.0 * std::sin(2 * kPi * (tageszeit - 0.5)) +
           3.5 * std::sin(2 * kPi * t / 420.0 + phase) +
           2.0 * std::sin(2 * kPi * t / 97.0 + 2 * phase) +
           1.2 * std::sin(2 * kPi * t / 23.0 + 3 * phase);
}

// Describes the values that later MOM and DOS messages carry; the Source names are the keys used
// there.
QString InfMessage(double taggrenze) {
    Nachricht n("INF");
    n.Section(QStringLiteral("Allgemein"));
    // Written with up to 10 significant digits and a comma, e.g. 0.25 becomes "0,25".
    n.Key(QStringLiteral("Taggrenze"),
          QString::number(taggrenze, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(',')));
    n.Key(QStringLiteral("Kanalzahl"), QStringLiteral("2"));

    struct Wert {
        const char* Name;
        const char* Source;
        const char* Ini;
    };
    // Ini names the message the value comes in: Leq30s and Leq5min in MOM, Leq30min and LeqTag in
    // DOS.
    const Wert werte[] = {{"Leq 30 Sekunden", "Leq30s", "MOM"},
                          {"Leq 5 min", "Leq5min", "MOM"},
                          {"Leq 30 min", "Leq30min", "DOSIS"},
                          {"Leq Tag", "LeqTag", "DOSIS"}};
    n.Section(QStringLiteral("AB_Allgemein"));
    n.Key(QStringLiteral("Anzahl"), QString::number(std::size(werte)));
    for (std::size_t i = 0; i < std::size(werte); ++i) {
        n.Section(QStringLiteral("AB_%1").arg(i + 1));
        n.Key(QStringLiteral("Name"), QLatin1String(werte[i].Name));
        n.Key(QStringLiteral("Source"), QLatin1String(werte[i].Source));
        n.Key(QStringLiteral("Ini"), QLatin1String(werte[i].Ini));
        n.Key(QStringLiteral("Art"), QStringLiteral("Leq"));
    }

    n.Section(QStringLiteral("VU_Allgemein"));
    n.Key(QStringLiteral("Anzahl"), QStringLiteral("2"));
    // VU_1 names the first mode and holds the bar layout (56ths of a row's height).
    struct Balken {
        int Top, Height;
        const char* Source;
        const char* Kurz;
    };
    // Bars stacked at 2..18, 20..36 and 38..54 of the 56 units; their sources are keys of the MOM
    // message.
    const Balken balken[] = {{2, 16, "LF", "F"}, {20, 16, "Leq30s", "L"}, {38, 16, "Leq5min", "5"}};
    n.Section(QStringLiteral("VU_1"));
    n.Key(QStringLiteral("Name"), QStringLiteral("Impuls"));
    n.Key(QStringLiteral("Anzahl"), QString::number(std::size(balken)));
    for (std::size_t j = 0; j < std::size(balken); ++j) {
        const QString nr = QString::number(j + 1);
        n.Key(QStringLiteral("Top_") + nr, QString::number(balken[j].Top));
        n.Key(QStringLiteral("Height_") + nr, QString::number(balken[j].Height));
        n.Key(QStringLiteral("Source_") + nr, QLatin1String(balken[j].Source));
        n.Key(QStringLiteral("Kurz_") + nr, QLatin1String(balken[j].Kurz));
    }
    n.Section(QStringLiteral("VU_2"));
    n.Key(QStringLiteral("Name"), QStringLiteral("FullScale"));

    // Channel sections are numbered from 0, as in MOM and DOS.
    for (int k = 0; k < 2; ++k) {
        n.Section(Kanal(k));
        n.Key(QStringLiteral("Filter"), QString(QLatin1Char(kKanalbuchstabe)));
        n.Key(QStringLiteral("Spektrum"), QStringLiteral("O"));
    }
    return n.Text();
}

QString KalMessage(double now) {
    // A day boundary of 0 yields the calendar date of `now`, not that of the measurement day.
    const QString datum =
        LocalFromDateTime(DayStart(now, 0)).toString(QStringLiteral("dd.MM.yyyy"));
    Nachricht n("KAL");
    n.Section(QStringLiteral("Kalibrierungshistorie"));
    n.Zeilen(QStringLiteral("Zeilenzahl"),
             {datum + QStringLiteral(" 17:52:10  Kanal 1: 94,0 dB, Abweichung -0,1 dB"),
              datum + QStringLiteral(" 17:53:40  Kanal 2: 94,0 dB, Abweichung +0,2 dB")});
    n.Section(QStringLiteral("Korrekturhistorie"));
    n.Zeilen(QStringLiteral("Zeilenzahl"),
             {datum + QStringLiteral(" 17:58:05  Kanal 1: Korrektur +1,5 dB (Messort FOH zum "
                                     "Publikum)")});
    for (int k = 0; k < 2; ++k) {
        n.Section(Kanal(k));
        n.Key(QStringLiteral("FullScale"), Zahl(130.0));
        n.Key(QStringLiteral("Kalibriert"), QStringLiteral("J"));
    }
    return n.Text();
}

QString ProMessage(double now) {
    const QString datum =
        LocalFromDateTime(DayStart(now, 0)).toString(QStringLiteral("dd.MM.yyyy"));
    Nachricht n("PRO");
    n.Section(QStringLiteral("Allgemein"));
    n.Key(QStringLiteral("Veranstaltung"), QString::fromUtf8("Sommerfest am Seeufer"));
    n.Key(QStringLiteral("Datum"), datum);
    n.Key(QStringLiteral("Ort"), QString::fromUtf8("Festwiese Süd, Hauptbühne"));
    n.Key(QStringLiteral("Messtechniker"), QString::fromUtf8("Jürgen Bäcker"));
    const struct {
        const char* Section;
        QStringList Zeilen;
    } memos[] = {
        {"Veranstalter",
         {QString::fromUtf8("Kulturbüro der Stadt Seehausen"),
          QString::fromUtf8("Marktstraße 5, 12345 Seehausen")}},
        {"Beschallungsanlage",
         {QString::fromUtf8("Line-Array, je Seite 12 Module"),
          QString::fromUtf8("8 Subwoofer in Bogenaufstellung")}},
        {"Bedienpersonal", {QString::fromUtf8("Tontechnik: Sören Müller")}},
        {"Immissionsort",
         {QString::fromUtf8("Kanal 1: Mischpult (FOH), 25 m vor der Bühne"),
          QString::fromUtf8("Kanal 2: Grundstücksgrenze Uferweg 3")}},
        {"Messgeraete",
         {QString::fromUtf8("Schallpegelmesser Klasse 1, Mikrofon auf Stativ 4 m über Boden")}},
        {"Ablauf",
         {QString::fromUtf8("18:00 Einlass"), QString::fromUtf8("19:00 Vorgruppe"),
          QString::fromUtf8("21:00 Hauptact"), QString::fromUtf8("23:00 Ende")}},
        {"Bemerkungen",
         {QString::fromUtf8("Keine besonderen Vorkommnisse; Wetter trocken, "
                            "schwacher Wind aus Südwest.")}},
        {"Lizenz", {QString::fromUtf8("Ingenieurbüro für Akustik Weiß & Söhne")}},
    };
    // Each memo becomes its own section with a Count key and Zeile_n lines.
    for (const auto& memo : memos) {
        n.Section(QLatin1String(memo.Section));
        n.Zeilen(QStringLiteral("Count"), memo.Zeilen);
    }
    return n.Text();
}

QString MomMessage(double now) {
    const double t = now * kSekundenProTag;
    Nachricht n("MOM");
    n.Section(QStringLiteral("Allgemein"));
    n.Key(QStringLiteral("Messung"), QStringLiteral("J"));
    // Octave bands 31.5 Hz .. 8 kHz relative to the A level of a typical band mix.
    constexpr double kOktavProfil[9] = {-16, -9, -5, -3, -3, -4, -6, -9, -15};
    for (int k = 0; k < 2; ++k) {
        // The one fast-moving value; the Leq and peak values below come from Pegel alone.
        const double lf = Pegel(now, k) + Schnell(t, k);
        n.Section(Kanal(k));
        n.Key(QStringLiteral("LF"), Zahl(lf));
        n.Key(QStringLiteral("Leq30s"), Zahl(LeqUeber(now, k, 30, 1.0)));
        // 30 samples 10 s apart cover the 5 minutes.
        n.Key(QStringLiteral("Leq5min"), Zahl(LeqUeber(now, k, 30, 10.0)));
        n.Key(QStringLiteral("Lpeak5"), Zahl(PeakUeber(now, k, 5)));
        n.Key(QStringLiteral("Lpeak"), Zahl(PeakUeber(now, k, 60)));
        QString oktav;
        for (int i = 0; i < 9; ++i)
            oktav += Zahl(lf + kOktavProfil[i] + 1.5 * std::sin(2 * kPi * t / 13.0 + i + k)) +
                     QLatin1Char(';');
        n.Key(QStringLiteral("Oktav"), oktav);
    }
    return n.Text();
}

QString DosMessage(double now, double taggrenze) {
    const double tagStart = DayStart(now, taggrenze);
    // Complete minutes since the measurement day began, at most one full day.
    const long long fertig = std::min<long long>(SekundenSeit(tagStart, now) / 60, 1440);
    const MinutenStatistik tag = Minutenbereich(tagStart, 0, fertig - 1);
    // Always 30 minutes; early in the day they reach back into the previous measurement day.
    const MinutenStatistik letzte30 = Minutenbereich(tagStart, fertig - 30, fertig - 1);

    Nachricht n("DOS");
    // Zeitdosis example: 6 hours into the day, 21600 / 86400 * 100 gives "25,0".
    n.Section(QStringLiteral("Allgemein"));
    // The dose that a level right at the limit would have reached by now.
    n.Key(QStringLiteral("Zeitdosis"),
          Zahl(100.0 * static_cast<double>(SekundenSeit(tagStart, now)) / kSekundenProTag));
    for (int k = 0; k < 2; ++k) {
        n.Section(Kanal(k));
        // Dividing by 30 is right because letzte30 always spans 30 minutes.
        n.Key(QStringLiteral("Leq30min"), Zahl(PegelAusEnergie(letzte30.Energie[k] / 30)));
        n.Key(QStringLiteral("LeqTag"),
              Zahl(tag.Anzahl > 0 ? PegelAusEnergie(tag.Energie[k] / tag.Anzahl) : 0.0));
        // Energy of the day so far, each minute counting 60 s, relative to the reference level
        // held for 86400 s; 99 dB for all 1440 minutes gives 1440 * 60 / 86400 = 1, so 100 %.
        n.Key(QStringLiteral("DosisLimiter"),
              Zahl(100.0 * tag.Energie[k] * 60.0 / (kSekundenProTag * Energie(kDosisBezugspegel))));
    }
    return n.Text();
}

QByteArray ToWire(const QString& message) {
    return message.toLatin1();
}

std::optional<int> ParseRequest(const QByteArray& line) {
    // One trailing CR is dropped, e.g. "#47\r" reads as 47.
    QByteArray text = line;
    if (text.endsWith('\r'))
        text.chop(1);
    if (!text.startsWith('#'))
        return std::nullopt;
    QByteArray zahl = text.mid(1);
    const bool negativ = zahl.startsWith('-');
    if (negativ)
        zahl.remove(0, 1);
    // One to three digits after an optional minus: "#-", "#+5", "#1000" and "# 5" are refused.
    if (zahl.isEmpty() || zahl.size() > 3 ||
        !std::all_of(zahl.begin(), zahl.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // A lone "-0" also yields slot 0.
    const int slot = (negativ ? -1 : 1) * zahl.toInt();
    if (slot < kErsterSlot || slot > kLetzterSlot)
        return std::nullopt;
    return slot;
}

std::vector<int> TRequestReader::Feed(const QByteArray& bytes) {
    // Requests are a few bytes; anything much longer without LF is not one.
    constexpr qsizetype kMaxLine = 256;
    // m_line keeps any unfinished tail between calls, so a request split across reads is still
    // found.
    std::vector<int> angefragt;
    m_line.append(bytes);
    for (;;) {
        const qsizetype lf = m_line.indexOf('\n');
        if (lf < 0) {
            // No LF within 256 bytes: the buffer is dropped, and the rest of that line is dropped
            // when its LF arrives.
            if (m_line.size() > kMaxLine) {
                m_line.clear();
                m_skipping = true;
            }
            return angefragt;
        }
        // The LF is removed; ParseRequest deals with a trailing CR.
        const QByteArray line = m_line.left(lf);
        m_line.remove(0, lf + 1);
        // A line that was partly discarded is dropped, never parsed.
        if (m_skipping)
            m_skipping = false; // the end of the overlong line
        else if (const auto slot = ParseRequest(line))
            angefragt.push_back(*slot);
    }
}

TMwMinute MakeMinute(double minuteStart) {
    TMwMinute minute;
    // Zeroed first, so the padding and fields not set below are zero, which keeps the bytes of a
    // record repeatable.
    std::memset(&minute, 0, sizeof minute);
    minute.Zeit = minuteStart;
    minute.SekundenGemessen = 60;
    for (int k = 0; k < 2; ++k) {
        double summe = 0;
        double maximum = -1e9;
        // Twelve 5-second blocks, sampled at their centres 2.5, 7.5 .. 57.5 s into the minute.
        for (int s = 0; s < 12; ++s) {
            const double pegel = Pegel(minuteStart + (5.0 * s + 2.5) / kSekundenProTag, k);
            summe += Energie(pegel);
            maximum = std::max(maximum, pegel);
        }
        const double leq = PegelAusEnergie(summe / 12);
        TMwKanalwert& w = minute.Kanalwerte[k];
        w.Leq = Pegelwort(leq);
        // All three derived values use the same maximum, so Lmax is 2.5 dB above LFS and LPeak is
        // 11.5 to 14.5 dB above it.
        w.Lmax = Pegelwort(maximum + 2.5);
        w.LPeak = Pegelwort(maximum + PeakZuschlag(minuteStart * kSekundenProTag) + 1.0);
        w.LFS = Pegelwort(maximum);
        w.Kanal = kKanalbuchstabe;
    }
    return minute;
}

TMwHalbeStundeVersand MakeHalbeStundeVersand(int slot, double now, double taggrenze) {
    TMwHalbeStundeVersand daten;
    // The zeroing leaves minutes after the last complete one empty; for slots outside
    // 0..kLetzterSlot it leaves every field but the index and checksum zero.
    std::memset(&daten, 0, sizeof daten);
    TMwHalbeStunde& hs = daten.HalbeStunde;
    SetIndex(hs.Index, slot);

    if (slot >= 0 && slot <= kLetzterSlot) {
        const double tagStart = DayStart(now, taggrenze);
        // E.g. with the day begun at 06:00 and now at 07:12:30, 4350 s give 72 complete minutes.
        const long long fertig = SekundenSeit(tagStart, now) / 60; // complete minutes
        const int erste = slot * kMinutenProHalbeStunde;
        // Same example: slot 2 starts at minute 60 and holds 12 minutes; slot 3 starts at minute
        // 90, so it is clamped to 0 and stays empty.
        const int anzahl =
            static_cast<int>(std::clamp<long long>(fertig - erste, 0, kMinutenProHalbeStunde));
        double energie[2] = {0, 0};
        for (int j = 0; j < anzahl; ++j) {
            hs.Minuten[j] = MakeMinute(tagStart + (erste + j) / kMinutenProTag);
            for (int k = 0; k < 2; ++k) {
                const TMwKanalwert& w = hs.Minuten[j].Kanalwerte[k];
                // The maxima can start from the zeroed 0, since record words are never negative.
                energie[k] += Energie(w.Leq / 100.0);
                // Compared by value: the packed fields may sit at odd addresses.
                if (w.Lmax > hs.Lmax[k])
                    hs.Lmax[k] = w.Lmax;
                if (w.LPeak > hs.Lpeak[k])
                    hs.Lpeak[k] = w.LPeak;
            }
        }
        // The running levels are clamped at minute 0, so unlike DosMessage they never reach into
        // the previous day.
        if (anzahl > 0) {
            const int letzte = erste + anzahl - 1;
            // Running 30- and 120-minute levels at the half hour's last minute, over the
            // minutes of this measurement day.
            const MinutenStatistik m30 = Minutenbereich(tagStart, std::max(0, letzte - 29), letzte);
            const MinutenStatistik m120 =
                Minutenbereich(tagStart, std::max(0, letzte - 119), letzte);
            // Start of the half hour: 48 half hours per day.
            hs.Zeit = tagStart + slot / 48.0;
            for (int k = 0; k < 2; ++k) {
                hs.Leq[k] = Pegelwort(PegelAusEnergie(energie[k] / anzahl));
                hs.Leq30[k] = Pegelwort(PegelAusEnergie(m30.Energie[k] / m30.Anzahl));
                hs.Leq120[k] = Pegelwort(PegelAusEnergie(m120.Energie[k] / m120.Anzahl));
                hs.Kanal[k] = kKanalbuchstabe;
            }
            hs.SekundenGemessen = static_cast<std::uint16_t>(60 * anzahl);
        }
    }
    // Taken from the finished record, so it must stay the last step.
    daten.CheckSum = TMwTag::GetCheckSum(daten);
    return daten;
}

} // namespace station
