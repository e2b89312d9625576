/*
 * Reads a measurement file and hands its contents to the window. TWertLeser decodes tagged
 * little-endian values from a device, checking each length against the bytes left before reading.
 * Lesen checks the version text, then DateiOeffnen_1_0 reads the sections in a fixed order, each
 * introduced by its marker text, ending with the raw day record. DateiOeffnen applies the result
 * through the setters of a TDateiZiel only after the whole file has parsed, so a read error, which
 * raises Exception, leaves the window unchanged. A file of another version returns false.
 */
#include "uLoadSave.h"

#include "Exception.h"
#include "FormatSettings.h"
#include "uStringIniFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

const QString kStreamLesefehler = QStringLiteral("Stream-Lesefehler");
const QString kUngueltigerWert = QStringLiteral("Ungültiger Eigenschaftswert");

// Tags of the tagged value encoding.
enum : quint8 {
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,
    vaLString = 0x0C,
    vaDate = 0x11,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUTF8String = 0x14,
};

// Dates the date field can show: 01.01.0001 up to the end of 31.12.9999.
constexpr double kErsterTag = -693593.0;
constexpr double kLetzterTagEnde = 2958466.0;

// A device that cannot tell its size (a pipe, a character device) is read into memory first,
// up to this much; a measurement file is a few hundred kilobytes.
constexpr qint64 kSequentiellGrenze = 64 * 1024 * 1024;

// CRLF must be replaced before lone CRs: "a\r\nb" becomes "a\nb", whereas the reverse order would
// give "a\n\nb".
QString MemoText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A target without a setter for a field simply does not receive it.
void Setzen(const TDateiZiel::TTextSetter& setter, const QString& text) {
    if (setter)
        setter(text);
}

} // namespace

const QString TDateiverwaltung::Version = QStringLiteral("Sonvik 2009 Dateiversion 1.0");
const QString TDateiverwaltung::MarkerBackup = QStringLiteral("# Backup Halbstundenwerte\r\n");
const QString TDateiverwaltung::MarkerProtokoll = QStringLiteral("# Protokolldaten\r\n");
const QString TDateiverwaltung::MarkerInfo = QStringLiteral("# Infodaten\r\n");
const QString TDateiverwaltung::MarkerKalibrierung = QStringLiteral("# Kalibrierungsdaten\r\n");
const QString TDateiverwaltung::MarkerEreignisse = QStringLiteral("# Ereignisse\r\n");
const QString TDateiverwaltung::MarkerMesswerte = QStringLiteral("# Messwerte\r\n");
const QString TDateiverwaltung::MarkerEnde = QStringLiteral("\r\n# Ende\r\n");

// Reads the values of a measurement file. Every length is checked against what is left of the
// file before anything is allocated, so a damaged length never asks for gigabytes.
class TDateiverwaltung::TWertLeser {
public:
    explicit TWertLeser(QIODevice& dev) : m_dev(dev) {}

    QByteArray Bytes(qint64 n) {
        // With 10 bytes left, a length of 20 raises here, before the buffer is allocated.
        if (n < 0 || n > m_dev.size() - m_dev.pos())
            throw Exception(kStreamLesefehler);
        QByteArray result(n, Qt::Uninitialized);
        if (n > 0 && m_dev.read(result.data(), n) != n)
            throw Exception(kStreamLesefehler);
        return result;
    }

    template <class T> T Zahl() {
        // Decoded from little-endian, so a file reads the same on any host.
        const QByteArray b = Bytes(sizeof(T));
        return qFromLittleEndian<T>(b.constData());
    }

    QString Text() {
        // One tag byte, then a length: vaString carries a 1-byte length, vaLString and
        // vaUTF8String a 4-byte one, vaWString a 4-byte count of 16-bit units. For example, bytes
        // 06 03 'a' 'b' 'c' give "abc".
        switch (Zahl<quint8>()) {
        case vaString:
            return QString::fromUtf8(Bytes(Zahl<quint8>()));
        case vaLString:
        case vaUTF8String:
            return QString::fromUtf8(Bytes(Zahl<quint32>()));
        case vaWString: {
            const qint64 units = Zahl<quint32>();
            // The byte check runs before the QString of units characters is allocated, so a huge
            // count fails without allocating.
            const QByteArray b = Bytes(2 * units);
            QString text(units, Qt::Uninitialized);
            for (qint64 i = 0; i < units; ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
            return text;
        }
        default:
            throw Exception(kUngueltigerWert);
        }
    }

    double Datum() {
        double value = 0;
        // vaDate takes its 8 bytes as a double, while the integer tags are taken as whole day
        // numbers.
        switch (Zahl<quint8>()) {
        case vaDate:
            value = std::bit_cast<double>(Zahl<quint64>());
            break;
        case vaInt8:
            value = Zahl<qint8>();
            break;
        case vaInt16:
            value = Zahl<qint16>();
            break;
        case vaInt32:
            value = Zahl<qint32>();
            break;
        case vaInt64:
            value = static_cast<double>(Zahl<qint64>());
            break;
        default:
            throw Exception(kUngueltigerWert);
        }
        // A date no calendar can show is as invalid as a wrong tag.
        if (!std::isfinite(value) || value < kErsterTag || value >= kLetzterTagEnde)
            throw Exception(kUngueltigerWert);
        return value;
    }

    // The comparison covers the whole text, including its CR/LF characters.
    void Marker(const QString& expected) {
        if (Text() != expected)
            throw Exception(QStringLiteral("Abschnitt ") + expected +
                            QStringLiteral(" nicht gefunden"));
    }

private:
    QIODevice& m_dev;
};

QString TMessdateiInhalt::DatumText() const {
    return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Datum);
}

void TDateiverwaltung::DateiOeffnen_1_0(TWertLeser& aLeser, TMessdateiInhalt& aInhalt) {
    // The backup of the half hours is a plain-text copy of the day record: skipped unread.
    aLeser.Text();
    aLeser.Text();

    // The reads must follow the file's field order exactly; a swapped read would shift every later
    // field and usually end at a failed marker.
    aLeser.Marker(MarkerProtokoll);
    aInhalt.Veranstaltung = aLeser.Text();
    aInhalt.Datum = aLeser.Datum();
    aInhalt.Ort = aLeser.Text();
    aInhalt.Veranstalter = aLeser.Text();
    aInhalt.Veranstaltungsablauf = aLeser.Text();
    aInhalt.Beschallungsanlage = aLeser.Text();
    aInhalt.Bedienpersonal = aLeser.Text();
    aInhalt.Immissionsort = aLeser.Text();
    aInhalt.Lizenznehmer = aLeser.Text();
    aInhalt.Messtechniker = aLeser.Text();
    aInhalt.Messgeraete = aLeser.Text();
    aInhalt.Bemerkungen = aLeser.Text();

    aLeser.Marker(MarkerInfo);
    aInhalt.Infodaten = aLeser.Text();
    aLeser.Marker(MarkerKalibrierung);
    aInhalt.Kalibrierungsdaten = aLeser.Text();
    aLeser.Marker(MarkerEreignisse);
    aInhalt.Ereignisse = aLeser.Text();

    aLeser.Marker(MarkerMesswerte);
    // A file cut short within the record fails here, since Bytes checks the full record size
    // first.
    const QByteArray block = aLeser.Bytes(sizeof(TMwTagRecord));
    std::memcpy(&aInhalt.Werte, block.constData(), sizeof(TMwTagRecord));

    // Anything after the end marker is not read.
    aLeser.Marker(MarkerEnde);
}

std::optional<TMessdateiInhalt> TDateiverwaltung::Lesen(QIODevice& aQuelle) {
    if (aQuelle.isSequential()) {
        // Its size is unknown: read what there is into memory and parse that.
        QByteArray daten;
        // The device is read in chunks of up to 64 KiB until a read returns nothing; a longer
        // stream is cut off at the limit.
        while (daten.size() < kSequentiellGrenze) {
            const QByteArray teil =
                aQuelle.read(qMin<qint64>(65536, kSequentiellGrenze - daten.size()));
            if (teil.isEmpty())
                break;
            daten += teil;
        }
        // A QBuffer is not sequential, so this call parses directly and does not loop back into
        // this branch.
        return Lesen(daten);
    }
    TWertLeser leser(aQuelle);
    // A wrong first tag raises instead of returning nullopt.
    if (leser.Text() != Version)
        return std::nullopt; // another version: not ours to read, and not an error
    // When DateiOeffnen_1_0 raises, the exception leaves this function and no partly filled
    // content is returned.
    std::optional<TMessdateiInhalt> inhalt(std::in_place);
    DateiOeffnen_1_0(leser, *inhalt);
    return inhalt;
}

std::optional<TMessdateiInhalt> TDateiverwaltung::Lesen(const QByteArray& aDaten) {
    QBuffer buffer;
    buffer.setData(aDaten);
    buffer.open(QIODevice::ReadOnly);
    return Lesen(buffer);
}

std::optional<TMessdateiInhalt> TDateiverwaltung::DateiLesen(const QString& aFileName) {
    QFile file(aFileName);
    // The message names the absolute path and Qt's reason for the failure.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                            .arg(QFileInfo(aFileName).absoluteFilePath(), file.errorString()));
    return Lesen(file); // the file closes when it goes out of scope, also after an error
}

void TDateiverwaltung::Anwenden(const TMessdateiInhalt& aInhalt, const TDateiZiel& aZiel) {
    Setzen(aZiel.Veranstaltung, aInhalt.Veranstaltung);
    // The numeric day is turned back into "dd.mm.yyyy" text for the date field.
    Setzen(aZiel.Datum, aInhalt.DatumText());
    Setzen(aZiel.Ort, aInhalt.Ort);
    Setzen(aZiel.Veranstalter, MemoText(aInhalt.Veranstalter));
    Setzen(aZiel.Veranstaltungsablauf, MemoText(aInhalt.Veranstaltungsablauf));
    Setzen(aZiel.Beschallungsanlage, MemoText(aInhalt.Beschallungsanlage));
    Setzen(aZiel.Bedienpersonal, MemoText(aInhalt.Bedienpersonal));
    Setzen(aZiel.Immissionsort, MemoText(aInhalt.Immissionsort));
    Setzen(aZiel.Lizenznehmer, MemoText(aInhalt.Lizenznehmer));
    // Veranstaltung, Ort and Messtechniker are passed on unchanged; only the multi-line fields get
    // their line breaks converted.
    Setzen(aZiel.Messtechniker, aInhalt.Messtechniker);
    Setzen(aZiel.Messgeraete, MemoText(aInhalt.Messgeraete));
    Setzen(aZiel.Bemerkungen, MemoText(aInhalt.Bemerkungen));
    // The info text is handed over whole; the target parses it itself.
    if (aZiel.IniInfo)
        aZiel.IniInfo->SetAsString(aInhalt.Infodaten);
    Setzen(aZiel.SetKaliKori, aInhalt.Kalibrierungsdaten);
    Setzen(aZiel.Ereignisse, MemoText(aInhalt.Ereignisse));
    // The whole record replaces the day, the day boundary included, and this assignment does not
    // go through SetTaggrenze's range check.
    if (aZiel.Tageswerte)
        aZiel.Tageswerte->Werte = aInhalt.Werte;
}

// Returns false only for another version; errors reading or opening the file raise Exception.
bool TDateiverwaltung::DateiOeffnen(const QString& aFileName, const TDateiZiel& aZiel) {
    const std::optional<TMessdateiInhalt> inhalt = DateiLesen(aFileName);
    if (!inhalt)
        return false;
    Anwenden(*inhalt, aZiel);
    return true;
}
