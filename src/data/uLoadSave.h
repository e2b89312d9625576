#pragma once

// Reading of stored measurement files. A file is read completely before anything of it reaches
// the window: a file that breaks off or is damaged half-way leaves the window exactly as it was,
// so protocol fields of one event never end up beside the day values of another.

#include "uConst.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class TStringIniFile;

// Everything a measurement file holds that the viewer keeps, in file order.
struct TMessdateiInhalt {
    QString Veranstaltung;
    double Datum = 0; // date-time
    QString Ort;
    QString Veranstalter;
    QString Veranstaltungsablauf;
    QString Beschallungsanlage;
    QString Bedienpersonal;
    QString Immissionsort;
    QString Lizenznehmer;
    QString Messtechniker;
    QString Messgeraete;
    QString Bemerkungen;
    QString Infodaten;          // ini text of the station information
    QString Kalibrierungsdaten; // ini text of the calibration and correction history
    QString Ereignisse;         // events, one per line
    TMwTagRecord Werte{};       // the day record, byte for byte as stored

    // The date as the protocol's date field shows it: "dd.mm.yyyy" with literal dots.
    QString DatumText() const;
};

// Where a read file goes in the main window. Every member is optional; the window fills in the
// ones it has. The memo texts arrive with their line ends made "\n".
struct TDateiZiel {
    using TTextSetter = std::function<void(const QString&)>;

    TTextSetter Veranstaltung;         // edtProtVeranstaltung
    TTextSetter Datum;                 // edtProtDatum ("dd.mm.yyyy")
    TTextSetter Ort;                   // edtProtOrt
    TTextSetter Veranstalter;          // memProtVeranstalter
    TTextSetter Veranstaltungsablauf;  // memProtVeranstaltungsablauf
    TTextSetter Beschallungsanlage;    // memProtBeschallungsanlage
    TTextSetter Bedienpersonal;        // memProtBedienpersonal
    TTextSetter Immissionsort;         // memProtImmissionsort
    TTextSetter Lizenznehmer;          // memProtLizenznehmer
    TTextSetter Messtechniker;         // edtProtMesstechniker
    TTextSetter Messgeraete;           // memProtMessgeraete
    TTextSetter Bemerkungen;           // memProtBemerkungen
    TStringIniFile* IniInfo = nullptr; // FIniInfo: its whole text is replaced
    TTextSetter SetKaliKori;           // the window's SetKaliKori (document and memos)
    TTextSetter Ereignisse;            // memMessungEreignisse
    TMwTag* Tageswerte = nullptr;      // FWerte: its record is replaced as a whole
};

class TDateiverwaltung {
public:
    TDateiverwaltung() = delete;

    static const QString Version;      // "Sonvik 2009 Dateiversion 1.0"
    static const QString MarkerBackup; // "# Backup Halbstundenwerte" CR LF
    static const QString MarkerProtokoll;
    static const QString MarkerInfo;
    static const QString MarkerKalibrierung;
    static const QString MarkerEreignisse;
    static const QString MarkerMesswerte;
    static const QString MarkerEnde; // CR LF "# Ende" CR LF

    // Reads aFileName and, only when it was read completely, puts it into aZiel. Returns true
    // when the file was applied, false when its first value is a text other than the version
    // string (nothing changes, nothing is said). Every other problem raises Exception with the
    // message the user sees; aZiel is then untouched.
    static bool DateiOeffnen(const QString& aFileName, const TDateiZiel& aZiel);

    // Reads a whole file without applying it: nullopt for a foreign version string,
    // Exception for a file that cannot be opened or read.
    static std::optional<TMessdateiInhalt> DateiLesen(const QString& aFileName);
    // The same from an open device (a file or a buffer), read from its current position.
    static std::optional<TMessdateiInhalt> Lesen(QIODevice& aQuelle);
    static std::optional<TMessdateiInhalt> Lesen(const QByteArray& aDaten);

    // Puts a completely read file into the window, in file order.
    static void Anwenden(const TMessdateiInhalt& aInhalt, const TDateiZiel& aZiel);

    class TWertLeser; // the tagged value reader

private:
    // Everything after the version string.
    static void DateiOeffnen_1_0(TWertLeser& aLeser, TMessdateiInhalt& aInhalt);
};
