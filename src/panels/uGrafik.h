#pragma once

// The level-time graph of the measurement day: per minute of the view one Leq bar and one peak
// mark per channel (channel 1 in the upper strip, channel 2 in the lower), a level scale, a
// time grid, the selected range and its statistics. Drawn only through TCanvas, so the report
// draws the same graph on a bitmap.

#include "Canvas.h"
#include "uConst.h"

#include <QLineF>
#include <QString>
#include <memory>

class QScrollBar;
class TCustomIniFile;
class TPanel;
class TStringIniFile;

class TGrafikHelper {
public:
    TGrafikHelper(const TGrafikHelper&) = delete;
    TGrafikHelper& operator=(const TGrafikHelper&) = delete;

    // The main window's graph on pnlGrafik. The graph has no scroll bar (pass nullptr) and reads
    // nothing from the info document. Panel and day record belong to the caller.
    static std::unique_ptr<TGrafikHelper> Init(TPanel* APanel, QScrollBar* AScrollBar,
                                               TMwTag* ATageswerte, TStringIniFile* AIniInfo);
    // The report's graph on a bitmap canvas: no panel, laid out by ResizeProtokoll.
    static std::unique_ptr<TGrafikHelper> InitProtokoll(TCanvas* ACanvas, TMwTag* ATageswerte,
                                                        TStringIniFile* AIniInfo);

    // Colours and levels of a display preset (keys without prefix; APre is not used).
    void LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre);
    // Layout from the panel's size; nothing without a panel.
    void Resize();
    // Layout inside ARect (the report): no statistics column.
    void ResizeProtokoll(const TRectF& ARect);

    // The minute boundary nearest to a horizontal position; not limited to the view. A strip of
    // no width (before the first layout, or a panel too narrow for one) gives FMinuteVorne.
    int MouseToMin(int AX) const;
    // Sets the view (zoom); equal ends give the whole day 0..1440.
    void SetMinuteMinMax(int AMin, int AMax);
    // Pans the view by the minutes between two mouse positions; each end stays in 0..1440.
    void GrafikSchieben(int APos1, int APos2);
    // Sets the selected range (minutes AMin..AMax-1 in either order) and its statistics; equal
    // ends clear it.
    void SetRangeMinMax(int AMin, int AMax);

    // Draws the graph on ACanvas: the canvas of the panel's paint event, or the report's bitmap
    // canvas. ARect is not used. ALeq and APeak choose bars and peak marks.
    void Paint(TCanvas& ACanvas, const TRectF& ARect, bool ALeq, bool APeak);

    // Positions (also used by the tests and the window).
    double Minute2Pixel(int m) const;
    double Pegel2Pixel(int i, double L) const;

    // What is drawn for channel i stays in strip i: a level above the scale's top ends at the
    // strip's top edge, one below its bottom at the bottom edge, so nothing of one channel ever
    // lands in the other channel's strip or the time band.
    // The rectangle of these edges cut to strip i; empty when none of it lies in the strip.
    TRectF ImStreifen(int i, double left, double top, double right, double bottom) const;
    // The peak mark of level L for the minute slot from x, breite wide, cut to strip i.
    QLineF PeakStrich(int i, double x, double breite, double L) const;

    // Read-only view of the state.
    int MinuteVorne() const { return FMinuteVorne; }
    int MinuteHinten() const { return FMinuteHinten; }
    int RangeVorne() const { return FRangeVorne; }
    int RangeHinten() const { return FRangeHinten; }
    const TMWStatRecord& StatRecord() const { return FMWStatRecord; }
    const TRectF& Strip(int i) const { return FRect[i]; }
    const TRectF& RectStatistik() const { return FRectStatistik; }
    const TRectF& RectSkalaVorne() const { return FRectSkalaVorne; }
    const TRectF& RectSkalaMitte() const { return FRectSkalaMitte; }
    float FontHeightHalbe() const { return FFontHeightHalbe; }
    TAlphaColor ColorFont() const { return FColorFont; }
    TAlphaColor ColorStroke() const { return FColorStroke; }
    TAlphaColor ColorGruen() const { return FColorGruen; }
    TAlphaColor ColorGelb() const { return FColorGelb; }
    TAlphaColor ColorRot() const { return FColorRot; }
    TAlphaColor ColorRange() const { return FColorRange; }
    float VuMin() const { return FVuMin; }
    float VuGelb() const { return FVuGelb; }
    float VuRot() const { return FVuRot; }
    float VuMax() const { return FVuMax; }
    float PeakGelb() const { return FPeakGelb; }
    float PeakRot() const { return FPeakRot; }
    TPanel* Panel() const { return FPanel; }
    TCanvas* Canvas() const { return FCanvas; }

    // Minutes of the view and of a range are plain integers that may lie outside the day; they
    // are kept within this many minutes either side (about 70 days), so no arithmetic on them
    // overflows and no paint walks millions of minutes.
    static constexpr int kMinutenGrenze = 100000;

private:
    TGrafikHelper() = default;
    void SetPanel(TPanel* APanel);
    void Layout(const TRectF& skalaVorne, double top, double right, double bottom);
    // Span of the level scale in dB, at least 1.
    double Spanne() const;

    void PaintVorne(TCanvas& ACanvas);
    void PaintRange(TCanvas& ACanvas);
    void PaintSkalaVorne(TCanvas& ACanvas);

    // A panel's canvas lives only during its paint event, so Paint draws on the canvas it is
    // handed; the report's bitmap canvas is kept here as InitProtokoll received it.
    TCanvas* FCanvas = nullptr;
    TAlphaColor FColorFont = 0;
    TAlphaColor FColorStroke = 0;
    TAlphaColor FColorGruen = 0, FColorGelb = 0, FColorRot = 0;
    TAlphaColor FColorRange = 0;
    float FVuMin = 0, FVuGelb = 0, FVuRot = 0, FVuMax = 0;
    float FPeakGelb = 0, FPeakRot = 0;
    float FFontHeightHalbe = 0;
    TMwTag* FTageswerte = nullptr;
    TRectF FRect[2];
    TRectF FRectStatistik;
    TRectF FRectSkalaVorne;
    TRectF FRectSkalaMitte;
    TPanel* FPanel = nullptr;
    int FMinuteVorne = 0;
    int FMinuteHinten = 1440;
    int FRangeVorne = 0;
    int FRangeHinten = 0;
    TMWStatRecord FMWStatRecord{};
};
