#pragma once

// Writes measurement files for the tests (the program itself only reads them): the byte layout
// of the file format with its rule for choosing a text's tag. A file is built as its 25 values,
// each already encoded, so a test can replace, drop or cut any of them.

#include "uLoadSave.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace messdatei {

// Positions of the values in a file (item number - 1).
enum Wert {
    kVersion = 0,
    kMarkerBackup,
    kBackup,
    kMarkerProtokoll,
    kVeranstaltung,
    kDatum,
    kOrt,
    kVeranstalter,
    kVeranstaltungsablauf,
    kBeschallungsanlage,
    kBedienpersonal,
    kImmissionsort,
    kLizenznehmer,
    kMesstechniker,
    kMessgeraete,
    kBemerkungen,
    kMarkerInfo,
    kInfo,
    kMarkerKalibrierung,
    kKalibrierung,
    kMarkerEreignisse,
    kEreignisse,
    kMarkerMesswerte,
    kTagRecord,
    kMarkerEnde,
    kWertAnzahl
};

// A text by the tag-choice rule: 0x14 (UTF-8 with a byte >= 0x80), 0x06 (ASCII up to 255
// bytes), 0x0C (longer ASCII) while UTF-8 is strictly shorter than UTF-16, else 0x12.
QByteArray Text(const QString& text);
// A text with the given tag (0x06, 0x0C, 0x14 as UTF-8; 0x12 as UTF-16 little-endian).
QByteArray TextMitTag(quint8 tag, const QString& text);
// A raw tag, a u32 length and whatever bytes follow (for damaged files).
QByteArray Roh(quint8 tag, quint32 laenge, const QByteArray& bytes = {});
// A date-time (0x11) and whole numbers of days (0x02, 0x03, 0x04, 0x13).
QByteArray Datum(double dateTime);
QByteArray Ganzzahl(quint8 tag, qint64 value);

// The backup text of a day record: one line per slot whose Zeit is later than 1.0.
QString BackupText(const TMwTagRecord& werte);

// The 25 values of a file holding inhalt, and a file from values.
QList<QByteArray> Werte(const TMessdateiInhalt& inhalt);
QByteArray Datei(const QList<QByteArray>& werte);
QByteArray Datei(const TMessdateiInhalt& inhalt);

// An event with German texts, line ends of all three kinds and two filled half hours.
TMessdateiInhalt Beispiel();

// Writes bytes to a file in dir; returns its path.
QString Schreiben(const QString& dir, const QString& name, const QByteArray& bytes);

} // namespace messdatei
