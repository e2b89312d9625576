#pragma once

// Geometry of the dose panel as plain functions a test can call without a window.

#include "Canvas.h"

#include <QList>
#include <array>

// Bar, scale strip and the positions of 0 % and 150 % for a panel of a given size.
struct TDosisLayout {
    double M = 0;   // unit: the height of a bar
    double Len = 0; // overall width of bar and scale
    double X1 = 0, X2 = 0;
    double PosLeft = 0, PosRight = 0; // x of 0 % and of 150 %
    std::array<TRectF, 2> RectDosis;  // bar of channel 1 and (when shown) channel 2
    TRectF RectSkala;
};

// zweiKanaele puts the scale between two bars; otherwise one bar stands above the scale.
TDosisLayout DosisLayout(double w, double h, bool zweiKanaele);

// x of a percentage on the scale; percentages outside 0..150 lie outside it.
double DosisProz2Pos(const TDosisLayout& layout, double percent);

// Font size, stroke thickness and tick spacing (percent) of the scale strip.
struct TDosisSkala {
    double FontSize = 0;
    double Thickness = 0;
    int Spacing = 20;
};
TDosisSkala DosisSkala(const TRectF& strip);

// The square box of the running symbol: half the smaller side of the strip's part left of 0 %,
// centred in it.
TRectF DosisSymbolBox(const TDosisLayout& layout);

// One coloured part of the bar's background, from and to in percent.
struct TDosisSegment {
    double From, To;
    TAlphaColor Color;
};
// Green up to the time dose, yellow from there to 100 %, red from 100 % to 150 %, in drawing
// order. An empty segment, or one whose end lies left of its start (a time dose above 100 %),
// is left out, and the green one ends at 150 % at most, so a large time dose never paints over
// the dose text.
QList<TDosisSegment> DosisHintergrund(double zeitdosis);

// A background segment's rectangle over the full height of a channel's bar, kept within the
// scale (0 % to 150 %): a time dose far out of range never paints over the name block.
TRectF DosisSegmentRect(const TDosisLayout& layout, int kanal, const TDosisSegment& segment);

// The black dose bar: from 0 % to the dose over the middle 60 % of the bar's height. Past 150 %
// it runs on into the dose text's column but ends at the bar's right end; a dose below 0 % (or
// no number at all) leaves it empty, so it never covers the name block left of the scale.
TRectF DosisBalken(const TDosisLayout& layout, int kanal, double dosis);

// The box of the dose text over the middle half of the bar's height. Up to 150 % it stands right
// of the scale in the panel's text colour; beyond, the bar runs under it, so it moves left onto
// the bar (AufBalken) and is drawn in red, which reads on the black bar and on either side.
struct TDosisText {
    TRectF Rect;
    bool AufBalken = false;
};
TDosisText DosisTextBox(const TDosisLayout& layout, int kanal, double dosis);
