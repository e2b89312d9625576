#pragma once

#include "Canvas.h"
#include "uVuMeterLayout.h"

#include <QChar>
#include <QString>
#include <array>
#include <memory>

class TPanel;
class TCustomIniFile;
class TStringIniFile;

// One bar of a row: its rectangle (left and right those of row 0), the key of its value in the
// channel section of the momentary values, and its short letter.
struct TBalkenPosition {
    TRectF FRect;
    QString Source;
    QChar Kurz = QLatin1Char(' ');
};

// The VU meter strip: octave spectra, the information column, and one row of level bars per
// channel over a common dB scale with two peak markers per row, in level or full-scale mode.
// Values are read from the station's documents at every paint; the layout is made in Resize.
class TVuMeterHelper {
public:
    // A row holds at most this many bars; further entries of the bar layout are ignored.
    static constexpr int kMaxBalken = 3;

    // APanel and the documents belong to the caller and must outlive the object.
    static std::unique_ptr<TVuMeterHelper> Init(TPanel* APanel, TStringIniFile* AIniMom,
                                                TStringIniFile* AIniDos, TStringIniFile* AIniInfo,
                                                TStringIniFile* AIniKaliKori);

    // Applies a display preset (AIni the settings file, ASec its section, APre the key prefix
    // "Vu") with the spectrum switches, bar count and full-scale levels of the station, then
    // lays out the meter.
    void LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre);
    // Lays out the meter from the panel's size and the bar layout of the station.
    void Resize();
    // Draws the meter; the geometry comes from the last Resize, ARect is not used.
    void Paint(TCanvas& Canvas, const TRectF& ARect);

    TPanel* Panel() const { return FPanel; }
    void SetPanel(TPanel* APanel) { FPanel = APanel; }

    // Read-only view of the state, for tests.
    bool IsFS() const { return FIsFS; }
    bool HasSpektrum0() const { return FHasSpektrum0; }
    bool HasSpektrum1() const { return FHasSpektrum1; }
    bool HasVU1() const { return FHasVU1; }
    int BalkenCount() const { return FBalkenCount; }
    const TVuMeterLayout& Layout() const { return FLayout; }
    const TVuScale& Scale() const { return FScale; }
    const TBalkenPosition& BalkenPosition(int row, int bar) const {
        return FBalkenPosition[row][bar];
    }
    TAlphaColor ColorFont() const { return FColorFont; }
    TAlphaColor ColorStroke() const { return FColorStroke; }
    TAlphaColor ColorGruen() const { return FColorGruen; }
    TAlphaColor ColorGelb() const { return FColorGelb; }
    TAlphaColor ColorRot() const { return FColorRot; }
    double PegelFS(int channel) const { return FPegelFS[channel]; }

private:
    int ShownBalken() const;
    static QString KanalSection(int channel);

    void PaintOktav(const QString& ASection, const TRectF& ARect, double APegelFS);
    void ZeichneSpektrenBalken(bool AMitte, int ABand, double AWert, double APegelFS,
                               const TRectF& ARect);
    void ZeichneInfo();
    void ZeichneVuSkalen();
    void ZeichneVuBalken();
    void ZeichneBalken(const TBalkenPosition& ABalken, int AIndex, double AWert,
                       const TRectF& ARowRect);
    void ZeichnePeak(double ALevel, TAlphaColor AColor, const TRectF& ARowRect);
    double VU_PegelToPos(double ALevel) const;
    // The same held to the scale, for bars and peak markers (never over the value texts).
    double BalkenPos(double ALevel) const;

    TPanel* FPanel = nullptr;
    TCanvas* FCanvas = nullptr; // only during a paint
    bool FIsFS = false;
    TVuMeterLayout FLayout;
    bool FHasSpektrum0 = false;
    bool FHasSpektrum1 = false;
    bool FHasVU1 = false;
    TStringIniFile* FIniMom = nullptr;
    TStringIniFile* FIniDos = nullptr; // kept for the common shape; nothing is read from it
    TStringIniFile* FIniInfo = nullptr;
    TStringIniFile* FIniKaliKori = nullptr;
    TAlphaColor FColorFont = 0;
    TAlphaColor FColorStroke = 0;
    TAlphaColor FColorGruen = 0, FColorGelb = 0, FColorRot = 0;
    TVuScale FScale;
    int FBalkenCount = 0;
    QString FKategoryIni;
    std::array<std::array<TBalkenPosition, kMaxBalken>, 2> FBalkenPosition;
    std::array<double, 2> FPegelFS{0, 0};
};
