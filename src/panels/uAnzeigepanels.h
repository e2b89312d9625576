#pragma once

#include "Canvas.h"

#include <QString>
#include <memory>

class TPanel;
class TCustomIniFile;

// One of the two large display areas of the overview: a live value of the station, chosen by
// the display preset, with one decimal, coloured by three thresholds, and a legend beneath.
class TAnzeigeBereichHelper {
public:
    TAnzeigeBereichHelper();
    virtual ~TAnzeigeBereichHelper();
    TAnzeigeBereichHelper(const TAnzeigeBereichHelper&) = delete;
    TAnzeigeBereichHelper& operator=(const TAnzeigeBereichHelper&) = delete;

    // APanel and the documents belong to the caller and must outlive the object.
    static std::unique_ptr<TAnzeigeBereichHelper> Init(TPanel* APanel, TCustomIniFile* AIniMom,
                                                       TCustomIniFile* AIniDos);

    // Applies a display preset: AIni the settings file, AIniInfo the station's information
    // document (value catalogue, filters), ASec the preset's section, APre the key prefix.
    void LoadIniValues(TCustomIniFile* AIni, TCustomIniFile* AIniInfo, const QString& ASec,
                       const QString& APre);
    // Lays out value and legend from the panel's size and fits both fonts.
    void Resize();
    void Paint(TCanvas& Canvas, const TRectF& ARect);

    // Read-only view of the state, for the window and for tests.
    const QString& Legende() const { return FLegende; }
    float Value() const { return FValue; }
    const QString& ValueText() const { return FValueText; }
    TAlphaColor ColorBrush() const { return FColorBrush; }
    TAlphaColor ColorFont() const { return FColorFont; }
    const QString& Wert() const { return FWert; }
    const QString& Source() const { return FSource; }
    const QString& Ini() const { return FIni; }
    bool Invers() const { return FInvers; }
    int Kanal() const { return FKanal; }
    const TRectF& RectZahl() const { return FRectZahl; }
    const TRectF& RectLegende() const { return FRectLegende; }
    const TFont& FontZahl() const { return FFontZahl; }
    const TFont& FontLegende() const { return FFontLegende; }
    TPanel* Panel() const { return FPanel; }

    // Reads the value, formats it and chooses the colours (done before every paint).
    void QueryValue();

private:
    void SetLegende(const QString& text);
    void SetPanel(TPanel* panel) { FPanel = panel; }

    TPanel* FPanel = nullptr;
    QString FLegende;
    float FValue = 0;
    QString FValueText;
    float FMin = 0, FGelb = 0, FRot = 0;
    TAlphaColor FMinFarbe = 0, FGelbFarbe = 0, FRotFarbe = 0;
    TAlphaColor FMinSchrift = 0, FGelbSchrift = 0, FRotSchrift = 0;
    TAlphaColor FColorBrush = 0, FColorFont = 0;
    QString FWert;
    QString FSource;
    QString FIni;
    bool FInvers = false;
    TRectF FRectZahl;
    TRectF FRectLegende;
    TFont FFontZahl;
    TFont FFontLegende;
    TCustomIniFile* FIniMom = nullptr;
    TCustomIniFile* FIniDos = nullptr;
    int FKanal = 0;
};
