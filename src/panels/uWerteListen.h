#pragma once

// The minute table and the half-hour table of the stored measurement day: text tables laid
// out in fixed table units and scaled to the panel's width, scrolled by a scroll bar.

#include "Canvas.h"

#include <QString>
#include <array>
#include <memory>

class QScrollBar;
class TCustomIniFile;
class TMwTag;
class TPanel;
class TStringIniFile;

// The 17 column boundaries of a table in table units; column c spans c..c+1.
using TPosArray = std::array<float, 17>;

namespace werteliste {

// Table units: header cells from y 8 to 26, value row i from 32 + 16 i, cells 18 high.
constexpr float kZeilenAbstand = 16;
constexpr float kZellenHoehe = 18;
constexpr float kKopfY = 8;
constexpr float kSchriftGroesse = 12;

extern const TPosArray kMinutenBreit;
extern const TPosArray kMinutenSchmal;
extern const TPosArray kHalbstundenBreit;
extern const TPosArray kHalbstundenSchmal;

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RundeGerade(double value);

// First row of a table from the scroll bar's value.
int ErsteZeile(double scrollValue);

// Index of the last row drawn below the first (rows 0..n are drawn): Trunc(height / (16 scale)).
// A scale of 0 or less (a panel of no width) draws no rows: -1.
int LetzteZeile(double panelHeight, double scale);

// Column table and scale of the minute table (wide above 700) and the half-hour table (wide
// above 650) for a panel width: the table's right edge plus 5 % fills the width.
struct TTabellenLayout {
    TPosArray Pos;
    float Scale;
};
TTabellenLayout MinutenLayout(double panelWidth);
TTabellenLayout HalbstundenLayout(double panelWidth);

// Text of a date-time in a format, or "" for a value that is no calendar date (a damaged
// measurement file can hold any bytes in its time stamps).
QString ZeitText(const QString& format, double dateTime);
// The time of day of a date-time as a fraction 0 <= t < 1 (also for negative values).
double Tageszeit(double dateTime);

} // namespace werteliste

// What both tables share: binding, preset colour, scale, column table and the drawing of one
// cell. Not used on its own.
class TWerteListenHelper {
public:
    TWerteListenHelper(const TWerteListenHelper&) = delete;
    TWerteListenHelper& operator=(const TWerteListenHelper&) = delete;

    // Reads the text colour "Schrift" (default opaque black); APre is not used.
    void LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre);

    float Scale() const { return FScale; }
    const TPosArray& PosArray() const { return FPosArray; }
    TAlphaColor ColorFont() const { return FColorFont; }
    TPanel* Panel() const { return FPanel; }

protected:
    TWerteListenHelper() = default;
    ~TWerteListenHelper() = default;

    void SetPanel(TPanel* APanel) { FPanel = APanel; }
    // What Init binds: the panel, its scroll bar, the day record and the info document.
    void Bind(TPanel* APanel, QScrollBar* AScrollBar, TMwTag* ATageswerte,
              TStringIniFile* AIniInfo) {
        SetPanel(APanel);
        FIniInfo = AIniInfo;
        FScale = 1.0f;
        FScrollBar = AScrollBar;
        FTageswerte = ATageswerte;
    }
    // One cell: column c from y to y + 18 (table units), text vertically centred. A column
    // of no width shows nothing.
    void PaintZelle(TCanvas& ACanvas, const QString& AText, int c, float y, TTextAlign AAlign);
    // The header cells of a table.
    void PaintLegende(TCanvas& ACanvas, const QString* AKoepfe, const TTextAlign* AAusrichtung,
                      int AAnzahl);
    int ErsteZeile() const;
    int LetzteZeile() const;

    TPanel* FPanel = nullptr;
    TStringIniFile* FIniInfo = nullptr; // held for the common shape of the panel objects
    TAlphaColor FColorFont = 0xFF000000;
    float FScale = 1.0f;
    QScrollBar* FScrollBar = nullptr;
    TMwTag* FTageswerte = nullptr;
    TPosArray FPosArray{};
};

// "Minutenwerte": one row per minute of the day (0..1439).
class TMinutenWerteHelper : public TWerteListenHelper {
public:
    // Panel, scroll bar, day record and document belong to the caller and outlive the object.
    static std::unique_ptr<TMinutenWerteHelper> Init(TPanel* APanel, QScrollBar* AScrollBar,
                                                     TMwTag* ATageswerte, TStringIniFile* AIniInfo);
    void Resize();
    // Draws on the canvas of the panel's paint event; ARect is not used.
    void Paint(TCanvas& ACanvas, const TRectF& ARect);

private:
    TMinutenWerteHelper() = default;
    void PaintWerte(TCanvas& ACanvas);
};

// "Halbstundenwerte": one row per half-hour slot (-3..47), the extra slots in grey.
class THalbstundenWerteHelper : public TWerteListenHelper {
public:
    static std::unique_ptr<THalbstundenWerteHelper>
    Init(TPanel* APanel, QScrollBar* AScrollBar, TMwTag* ATageswerte, TStringIniFile* AIniInfo);
    void Resize();
    void Paint(TCanvas& ACanvas, const TRectF& ARect);

private:
    THalbstundenWerteHelper() = default;
    void PaintWerte(TCanvas& ACanvas);
};
