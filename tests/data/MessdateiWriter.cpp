/*
 * Builds measurement files for the tests, one tagged value at a time, with all numbers
 * little-endian. Text picks a tag and encoding for a string, while TextMitTag, Roh, Datum and
 * Ganzzahl each emit one tagged value exactly as asked, including values no correct writer would
 * produce. Werte lays out a TMessdateiInhalt as the ordered list of values, and Datei joins such a
 * list into the file bytes. Tests replace single list entries by position to damage one value,
 * Beispiel supplies a fixed sample and Schreiben puts bytes on disk.
 */
#include "MessdateiWriter.h"

#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <memory>

namespace messdatei {

namespace {

QByteArray U32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

// Tag 0x12 is followed by a four-byte count of UTF-16 code units and two bytes per unit; tag 0x06
// by a single length byte; any other tag by a four-byte count of UTF-8 bytes.
QByteArray TextMitTag(quint8 tag, const QString& text) {
    QByteArray out(1, static_cast<char>(tag));
    if (tag == 0x12) {
        out += U32(static_cast<quint32>(text.size()));
        // Iterating QChar emits a surrogate pair as two units, which keeps the count from
        // text.size() equal to the units written.
        for (QChar c : text) {
            char b[2];
            qToLittleEndian<quint16>(c.unicode(), b);
            out.append(b, 2);
        }
        return out;
    }
    const QByteArray u = text.toUtf8();
    if (tag == 0x06)
        out += static_cast<char>(static_cast<quint8>(u.size()));
    else
        out += U32(static_cast<quint32>(u.size()));
    return out + u;
}

QByteArray Text(const QString& text) {
    const QByteArray u = text.toUtf8();
    // UTF-8 is used only when strictly shorter than UTF-16's two bytes per unit: "ü" takes 2 bytes
    // either way, so it goes as 0x12, while "日本" needs 6 UTF-8 bytes against 4.
    if (2 * text.size() > u.size()) {
        bool hoch = false;
        for (char c : u)
            hoch = hoch || static_cast<quint8>(c) >= 0x80;
        // Any byte of 0x80 or more selects 0x14; pure ASCII goes as 0x06 up to 255 bytes and as
        // 0x0C beyond that.
        if (hoch)
            return TextMitTag(0x14, text);
        return TextMitTag(u.size() <= 255 ? 0x06 : 0x0C, text);
    }
    return TextMitTag(0x12, text);
}

// The announced length is written as given, independent of the bytes that follow, so a test can
// promise more data than the file holds.
QByteArray Roh(quint8 tag, quint32 laenge, const QByteArray& bytes) {
    return QByteArray(1, static_cast<char>(tag)) + U32(laenge) + bytes;
}

// Tag 0x11 is followed by the double's eight-byte bit pattern, so NaN, infinities and out-of-range
// days are written unchanged.
QByteArray Datum(double dateTime) {
    QByteArray out(9, '\0');
    out[0] = 0x11;
    qToLittleEndian(std::bit_cast<quint64>(dateTime), out.data() + 1);
    return out;
}

QByteArray Ganzzahl(quint8 tag, qint64 value) {
    // The tag chooses the width: 0x02 one byte, 0x03 two, 0x04 four, and any other tag, such as
    // 0x13, eight.
    const int n = tag == 0x02 ? 1 : tag == 0x03 ? 2 : tag == 0x04 ? 4 : 8;
    QByteArray out(1 + n, '\0');
    out[0] = static_cast<char>(tag);
    for (int i = 0; i < n; ++i)
        out[1 + i] = static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xFF);
    return out;
}

// Produces one line per slot from kErsterSlot to kLetzterSlot; the negated comparison skips times
// not above 1.0 and also NaN times.
QString BackupText(const TMwTagRecord& werte) {
    QString text;
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i) {
        const TMwHalbeStunde& hs = werte.Slot(i);
        if (!(hs.Zeit > 1.0))
            continue;
        text += FormatDateTime(QStringLiteral("dd.mm.yyyy  hh:mm:ss"), hs.Zeit);
        text += QStringLiteral(";sek:") + QString::number(hs.SekundenGemessen);
        for (int k = 0; k < 2; ++k) {
            text += QLatin1Char(';') + QString(QChar::fromLatin1(hs.Kanal[k])) + QLatin1Char(';');
            text += QString::number(hs.Leq[k]) + QLatin1Char(';') + QString::number(hs.Lmax[k]) +
                    QLatin1Char(';') + QString::number(hs.Lpeak[k]) + QLatin1Char(';') +
                    QString::number(hs.Leq30[k]) + QLatin1Char(';') + QString::number(hs.Leq120[k]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// The order here defines the file layout, and the tests' index constants such as kDatum and
// kMarkerEnde address entries of this list, so both must change together.
QList<QByteArray> Werte(const TMessdateiInhalt& inhalt) {
    QList<QByteArray> w;
    w << Text(TDateiverwaltung::Version) << Text(TDateiverwaltung::MarkerBackup)
      << Text(BackupText(inhalt.Werte)) << Text(TDateiverwaltung::MarkerProtokoll)
      << Text(inhalt.Veranstaltung) << Datum(inhalt.Datum) << Text(inhalt.Ort)
      << Text(inhalt.Veranstalter) << Text(inhalt.Veranstaltungsablauf)
      << Text(inhalt.Beschallungsanlage) << Text(inhalt.Bedienpersonal)
      << Text(inhalt.Immissionsort) << Text(inhalt.Lizenznehmer) << Text(inhalt.Messtechniker)
      << Text(inhalt.Messgeraete) << Text(inhalt.Bemerkungen) << Text(TDateiverwaltung::MarkerInfo)
      << Text(inhalt.Infodaten) << Text(TDateiverwaltung::MarkerKalibrierung)
      << Text(inhalt.Kalibrierungsdaten) << Text(TDateiverwaltung::MarkerEreignisse)
      << Text(inhalt.Ereignisse) << Text(TDateiverwaltung::MarkerMesswerte)
      << QByteArray(reinterpret_cast<const char*>(&inhalt.Werte), sizeof(TMwTagRecord))
      << Text(TDateiverwaltung::MarkerEnde);
    return w;
}

QByteArray Datei(const QList<QByteArray>& werte) {
    QByteArray out;
    for (const QByteArray& w : werte)
        out += w;
    return out;
}

QByteArray Datei(const TMessdateiInhalt& inhalt) {
    return Datei(Werte(inhalt));
}

// The memo fields mix "\r\n", "\n" and a lone "\r" so tests can see the line-end conversion, and
// Bemerkungen is left empty.
TMessdateiInhalt Beispiel() {
    TMessdateiInhalt e;
    e.Veranstaltung = QStringLiteral("Stadtfest Bühne Süd");
    e.Datum = 41997; // 24.12.2014
    e.Ort = QStringLiteral("Marktplatz");
    e.Veranstalter = QStringLiteral("Stadt Musterhausen\r\nKulturamt");
    e.Veranstaltungsablauf = QStringLiteral("18:00 Einlass\n19:00 Band 1\r22:00 Ende");
    e.Beschallungsanlage = QStringLiteral("Line-Array, 2 × Subwoofer");
    e.Bedienpersonal = QStringLiteral("J. Müller");
    e.Immissionsort = QStringLiteral("Wohnhaus Ecke Kirchgasse\r\nMesspunkt FOH");
    e.Lizenznehmer = QStringLiteral("Tontechnik GmbH");
    e.Messtechniker = QStringLiteral("A. Schmidt");
    e.Messgeraete = QStringLiteral("XL2 Nr. 4711\r\nKalibrator Nr. 0815");
    e.Bemerkungen = QString();
    e.Infodaten = QStringLiteral("[Allgemein]\r\nTaggrenze=0,25\r\n[Kanal 0]\r\nFilter=A\r\n");
    e.Kalibrierungsdaten = QStringLiteral(
        "[Kalibrierungshistorie]\r\nZeilenzahl=1\r\nZeile_1=24.12.2014 17:55 94,0 dB\r\n");
    e.Ereignisse = QStringLiteral("19:00 Beginn\r\n21:30 Zugabe");

    const auto tag = std::make_unique<TMwTag>();
    TMwTagRecord& w = tag->Werte;
    w.FTagGrenze = 0.25f;
    w.JemalsGestartet = 1;
    for (int s : {-2, 0, 1}) {
        TMwHalbeStunde& hs = w.Slot(s);
        // The times are 24.12.2014 06:00 plus s half hours: slot -2 starts at 05:00, slot 0 at
        // 06:00, slot 1 at 06:30.
        hs.Zeit = 41997 + 0.25 + s / 48.0;
        for (int k = 0; k < 2; ++k) {
            // Leq depends on channel and slot, e.g. channel 1 in slot -2 gives 7130 + 100 - 2 =
            // 7228, so swapped channels or slots are noticed.
            hs.Leq[k] = static_cast<quint16>(7130 + 100 * k + s);
            hs.Lmax[k] = 8012;
            hs.Lpeak[k] = 9544;
            hs.Leq30[k] = 7020;
            hs.Leq120[k] = 6990;
        }
        hs.Kanal[0] = 'A';
        hs.Kanal[1] = 'C';
        hs.SekundenGemessen = 1800;
        for (int j = 0; j < 30; ++j) {
            TMwMinute& m = hs.Minuten[j];
            // Minute j starts j/1440 of a day, i.e. j minutes, after the half hour, and its Leq
            // rises by 10 per minute.
            m.Zeit = hs.Zeit + j / 1440.0;
            m.SekundenGemessen = 60;
            for (int k = 0; k < 2; ++k) {
                m.Kanalwerte[k] = TMwKanalwert{static_cast<quint16>(7000 + 10 * j),
                                               static_cast<quint16>(8000 + j),
                                               9500,
                                               6000,
                                               k == 0 ? 'A' : 'C',
                                               static_cast<quint8>(j == 3),
                                               static_cast<quint8>(j == 4)};
            }
        }
    }
    e.Werte = w;
    return e;
}

// Returns an empty string when the file cannot be opened or not all bytes were written, otherwise
// the full path.
QString Schreiben(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace messdatei
