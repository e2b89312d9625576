#pragma once

#include "Canvas.h"
#include "uDosisLayout.h"

#include <QString>
#include <array>
#include <memory>

class TPanel;
class TCustomIniFile;
class TStringIniFile;

// The dose panel: the station's noise dose of each shown channel as a bar on a scale from 0 %
// to 150 % over a green, yellow and red background, with the channel's name and reference
// level, the dose and the time dose as texts, and a symbol for a running measurement. Values
// are read from the station's documents at every paint; the layout is made in Resize.
class TDosisHelper {
public:
    // APanel and the documents belong to the caller and must outlive the object.
    static std::unique_ptr<TDosisHelper> Init(TPanel* APanel, TStringIniFile* AIniMom,
                                              TStringIniFile* AIniDos, TStringIniFile* AIniInfo);

    // Applies a display preset (AIni the settings file, ASec its section, APre the key prefix
    // "Dosis"), reads the channel names and whether the station has a second channel, then
    // lays out the panel.
    void LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre);
    void Resize();
    // Draws the panel; the geometry comes from the last Resize, ARect is not used.
    void Paint(TCanvas& ACanvas, const TRectF& ARect);

    // The channel's last dose read ("0.0 %") and its reference text ("bez. 99,0"); empty for a
    // channel that is not shown.
    QString GetDosis(int aKanal) const;
    QString GetLegende(int aKanal) const;

    TPanel* Panel() const { return FPanel; }
    void SetPanel(TPanel* APanel) { FPanel = APanel; }

    // Read-only view of the state, for tests.
    const TDosisLayout& Layout() const { return FLayout; }
    bool HasDosis1() const { return FHasDosis1; }
    bool JemalsGestartet() const { return FJemalsGestartet; }
    TAlphaColor ColorFont() const { return FColorFont; }
    double Dosis100(int aKanal) const { return FDosis100[aKanal]; }
    const QString& Kanalname(int aKanal) const { return FKanalname[aKanal]; }

private:
    bool Shown(int aKanal) const { return aKanal == 0 || (aKanal == 1 && FHasDosis1); }
    double Proz2Pos(double APercent) const { return DosisProz2Pos(FLayout, APercent); }
    void PaintSkala();
    void PaintKanalname(int aKanal);
    void PaintDosis(int aKanal);
    // Fits text into rect from the canvas font's current size and draws it; a box too small
    // for any text (a very narrow panel) draws nothing.
    void FitAndDraw(const QString& text, const TRectF& rect, TTextAlign hAlign, TTextAlign vAlign);

    TPanel* FPanel = nullptr;
    // A measurement has been seen running; from then on a stopped one shows the pause symbol.
    bool FJemalsGestartet = false;
    TCanvas* FCanvas = nullptr; // only during a paint
    TStringIniFile* FIniMom = nullptr;
    TStringIniFile* FIniDos = nullptr;
    TStringIniFile* FIniInfo = nullptr;
    TAlphaColor FColorFont = 0xFF000000;
    std::array<double, 2> FDosis{0, 0};
    std::array<double, 2> FDosis100{0, 0};
    std::array<QString, 2> FKanalname;
    TDosisLayout FLayout;
    double FZeitdosis = 0;
    // The station has two channels ("Kanalzahl" 2): both are shown.
    bool FHasDosis1 = false;
};
