#pragma once

// The measurement report of an event as a PDF file of A4 pages: title block with the report
// logo, the protocol sections, the half-hour table, the minute graph, the signature block and a
// footer on every page. Positions are millimetres from the page's top-left corner.

#include "Canvas.h"

#include <QImage>
#include <QString>
#include <memory>

class TCustomIniFile;
class TMwTag;
class TPDFFileWriter;
class TStringIniFile;

// What the report prints, as the main window holds it at the moment of printing. The report
// only reads it; the pointers belong to the caller and may be null (an empty day, no station
// information, no settings file).
struct TProtokollDaten {
    // Texts of the protocol edits.
    QString Veranstaltung; // edtProtVeranstaltung
    QString Datum;         // edtProtDatum
    QString Ort;           // edtProtOrt
    QString Messtechniker; // edtProtMesstechniker
    // Whole texts of the memos (lines joined by line breaks).
    QString Veranstalter;         // memProtVeranstalter
    QString Veranstaltungsablauf; // memProtVeranstaltungsablauf
    QString Beschallungsanlage;   // memProtBeschallungsanlage
    QString Bedienpersonal;       // memProtBedienpersonal
    QString Immissionsort;        // memProtImmissionsort
    QString Lizenznehmer;         // memProtLizenznehmer
    QString Messgeraete;          // memProtMessgeraete
    QString Kalibrierung;         // memMessungKalibrierung
    QString Korrektur;            // memMessungKorrektur
    QString Ereignisse;           // memMessungEreignisse
    QString Bemerkungen;          // memProtBemerkungen

    TMwTag* Werte = nullptr;           // the day record
    TStringIniFile* IniInfo = nullptr; // the station's information document (filter letters)
    TCustomIniFile* MyIni = nullptr;   // the settings file with the display presets
    int EinstellungIndex = -1;         // selected preset (cmbMessungEinstellungen), -1 for none
    QImage Logo;                       // the report logo (frmLogos->imgProt)
};

// Millimetres to points, as the report counts them (not 72 / 25.4).
constexpr double kPunkteProMm = 2.834;

// Edges of a millimetre rectangle multiplied into points, in place.
void ScaleRect(TRectF& R);

// Fitting of the minute graph: the bitmap's pixel size for the measured half hours 0..47 and
// the picture's size on the page.
struct TMinutenGrafikMasse {
    int Erste = 47;        // first half hour with measured seconds (47 when there is none)
    int Letzte = 0;        // last such half hour (0 when there is none)
    int BitmapBreite = 60; // 60 pixels per half hour from first to last, at least 60
    int BitmapHoehe = 800; // always 800
    double BreiteMm = 155; // always 155
    double HoeheMm = 120;  // 155 x height / width, at most 120
};
TMinutenGrafikMasse MinutenGrafikMasse(const TMwTag& Werte);

class TPrintHelper {
public:
    // Writes the complete report into FileName. The file is replaced only when the report is
    // complete; a failed run reports its reason through the central error reporting, leaves the
    // file as it was and returns false.
    static bool ProtokollDrucken(const QString& FileName, const TProtokollDaten& Daten);

    ~TPrintHelper();

private:
    explicit TPrintHelper(const TProtokollDaten& Daten);

    // The report run; raises an Exception when the file cannot be written.
    static void InternDrucken(const QString& FileName, const TProtokollDaten& Daten);

    void SetFont(const QString& Family, TFontStyles Style, double Size);
    void TextSchreiben(const QString& Text, TRectF R);
    void DrawLine(TAlphaColor Color, double X1, double Y, double X2, double Thickness);
    void NewPage();
    void DoHeader();
    void DoFooter();
    void DoAbsatz(const QString& Heading, const QString& Body, int Size);
    void DoProtokoll();
    void DoWerte();
    void DoMinutenmittel();

    TCanvas& Canvas();
    QString Filter(const QString& Section) const;

    std::unique_ptr<TPDFFileWriter> FWriter;
    double FY = 0;
    double FAusdruckZeit = 0;
    int FPage = 0;
    QString FFileName;

    const TProtokollDaten& FDaten;
    TMwTag* FWerte; // never null: the caller's day record or an empty one
    std::unique_ptr<TMwTag> FLeererTag;
};
