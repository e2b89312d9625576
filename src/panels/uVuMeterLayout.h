#pragma once

// Geometry and level rules of the VU meter, as plain functions a test can call without a window.

#include "Canvas.h"

#include <QList>
#include <QString>
#include <optional>

// Mode and level range of the meter. In full-scale mode every level is relative to the
// channel's full-scale level and the thresholds are fixed at -90, -15 and -6 dBFS.
struct TVuScale {
    bool IsFS = false;
    double VuMin = 0, VuGelb = 0, VuRot = 0, VuMax = 0;
};

// The rectangles and pixel factors that Resize computes from the panel's size.
struct TVuMeterLayout {
    TRectF GesamtRect, OktavRect0, OktavRect1, VuRect0, VuRect1, RectSkala, RectInfo;
    double VuTic = 0;      // pixels per dB in the bar rows
    double SpecTic = 0;    // pixels per dB in the spectra
    double VuFontSize = 0; // base font size f
};

// Lays out the meter in a panel of width w and height h. When only channel 1 shows a spectrum
// it takes the first slot at the left; the spectra always span the full height.
TVuMeterLayout VuMeterLayout(double w, double h, bool hasSpektrum0, bool hasSpektrum1, bool hasVU1,
                             const TVuScale& scale);

// x of a level in a bar row whose left edge is rowLeft (levels are not clamped).
double VuPegelToPos(double level, const TVuScale& scale, double vuTic, double rowLeft);
// The same, held to the scale, for the bars and peak markers: a level beyond the scale's end is
// drawn at the end (0 dBFS, or VuMin plus the span the pixel factor was made for), inside the
// bar area and clear of the value texts in the row's last 65 pixels; one below the start at
// the start.
double VuPegelToPosImBalken(double level, const TVuScale& scale, double vuTic, double rowLeft);
// y of a level in a spectrum whose bottom edge is bottom (levels are not clamped).
double SpektrumPegelToPos(double level, const TVuScale& scale, double specTic, double bottom);

// One coloured part of a bar: from the level From up to the value; Stufe 0 is the first
// (green or blue) colour, 1 yellow, 2 red. Later segments are drawn over earlier ones.
struct TVuSegment {
    double From;
    int Stufe;
};
QList<TVuSegment> VuSegments(double value, const TVuScale& scale);

// A peak marker in (nearly) the colour of a bar segment vanishes over that segment, as the blue
// "Lpeak" marker does over the blue bars of full-scale mode. Such a marker is drawn over a
// wider line in the returned colour: white round a dark marker, black round a light one.
// nullopt: the marker stands out from every segment as it is.
std::optional<TAlphaColor> VuPeakRand(TAlphaColor marker, const QList<TAlphaColor>& segmente);
constexpr double kPeakDicke = 3;     // stroke of a peak marker
constexpr double kPeakRandDicke = 7; // its outline: 2 pixels either side

// Spectrum band i (0..8) of a spectrum rectangle: its left and right x.
struct TVuBand {
    double X1, X2;
};
TVuBand SpektrumBand(const TRectF& rect, int band);

// Spectrum levels are capped at 130 dB before the full-scale level is taken off.
constexpr double kSpektrumMax = 130;
constexpr int kOktavBaender = 9;

// Takes the next "n;" entry off an octave list: the number before the first ";" (0 when it is
// not one) and the list loses everything up to that ";". Without a ";" the result is 0 and the
// list stays as it is.
double NextOktavWert(QString& list);

// The integer tick values of the scale: -90..0 in full-scale mode, round(VuMin)..round(VuMax)
// in level mode (halves to even). Empty when the maximum lies below the minimum, and also for a
// level range so wide (more than kMaxTicks dB) that its ticks would fill the row and stall the
// paint.
struct TVuTickRange {
    int First = 0, Last = -1;
    bool Empty() const { return Last < First; }
};
constexpr int kMaxTicks = 2000;
TVuTickRange VuTickRange(const TVuScale& scale);
// Stroke thickness of a tick: 3 on multiples of 10, 1.7 on multiples of 5, else 1.
double VuTickThickness(int value);

// Keeps a drawing coordinate within reach of the paint engine (which drops shapes past the
// 32-bit range); anything this far out is off the panel anyway. NaN becomes 0.
double VuDrawable(double coordinate);
TRectF VuDrawableRect(double left, double top, double right, double bottom);
