/*
 * Implements the level-time graph helper. The two factories set either the panel or the report
 * canvas plus the day record, and LoadIniValues fills colours and level limits. The strips stay
 * empty until Resize or ResizeProtokoll has run Layout, which places the scale column, the two
 * channel strips and the time band between them. Minute2Pixel and Pegel2Pixel map minutes and
 * levels into those strips, while SetMinuteMinMax, GrafikSchieben and SetRangeMinMax change the
 * view and the range; the range setter also fetches statistics from the day record. Paint draws in
 * layers, and bars, range band and peak marks are cut to their channel's strip through ImStreifen
 * and PeakStrich.
 */
#include "uGrafik.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "uMyUtils.h"
#include "uWerteListen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using werteliste::RundeGerade;
using werteliste::Tageszeit;
using werteliste::ZeitText;

namespace {

constexpr TAlphaColor kReinGelb = 0xFFFFFF00;
constexpr TAlphaColor kOrange = 0xFFFFA500; // peak marks: pure yellow is hard to see as a line
constexpr double kSchriftGroesse = 12;

// Narrows a 64-bit value into lo..hi before the cast to int, so a sum such as FMinuteVorne plus a
// pan distance cannot wrap.
int Begrenzt(std::int64_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

// Holds a minute within plus or minus kMinutenGrenze; for example 250000 becomes 100000.
int InGrenzen(std::int64_t v) {
    return Begrenzt(v, -TGrafikHelper::kMinutenGrenze, TGrafikHelper::kMinutenGrenze);
}

// v held within lo..hi (lo <= hi); NaN gives lo.
double Klemme(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}

// A zero channel letter yields an empty string, so an unset channel shows no letter at all.
QString Buchstabe(char c) {
    return c == 0 ? QString() : QString(QChar::fromLatin1(c));
}

QString Pegel(float dB) {
    return FormatFloat(QStringLiteral("0.0"), static_cast<double>(dB)) + QStringLiteral(" dB");
}

} // namespace

// The view starts as the whole day 0..1440, but there is no layout until Resize runs, and colours
// and levels stay zero until LoadIniValues.
std::unique_ptr<TGrafikHelper> TGrafikHelper::Init(TPanel* APanel, QScrollBar* /*AScrollBar*/,
                                                   TMwTag* ATageswerte,
                                                   TStringIniFile* /*AIniInfo*/) {
    std::unique_ptr<TGrafikHelper> helper(new TGrafikHelper());
    helper->SetPanel(APanel);
    helper->FTageswerte = ATageswerte;
    helper->SetMinuteMinMax(0, 1440);
    return helper;
}

// No panel is set, so Resize does nothing for this object; only ResizeProtokoll lays it out.
std::unique_ptr<TGrafikHelper> TGrafikHelper::InitProtokoll(TCanvas* ACanvas, TMwTag* ATageswerte,
                                                            TStringIniFile* /*AIniInfo*/) {
    std::unique_ptr<TGrafikHelper> helper(new TGrafikHelper());
    helper->FCanvas = ACanvas;
    helper->FTageswerte = ATageswerte;
    helper->SetMinuteMinMax(0, 1440);
    return helper;
}

void TGrafikHelper::SetPanel(TPanel* APanel) {
    FPanel = APanel;
}

void TGrafikHelper::LoadIniValues(TCustomIniFile* AIni, const QString& ASec,
                                  const QString& /*APre*/) {
    // Without an ini file, colours and levels keep their previous values, which are zero right
    // after construction.
    if (!AIni)
        return;
    // The default goes in as an int and the result is cast back to TAlphaColor, so a key missing
    // from the section yields the default colour.
    auto farbe = [&](const char* key, TAlphaColor def) {
        return static_cast<TAlphaColor>(
            AIni->ReadInteger(ASec, QString::fromLatin1(key), static_cast<int>(def)));
    };
    // A level that is no finite single (a hand-edited file) takes the default.
    auto pegel = [&](const char* key, float def) {
        return ToSingle(AIni->ReadFloat(ASec, QString::fromLatin1(key), def), def);
    };
    FColorFont = farbe("Schrift", 0xFF000000);
    FColorStroke = farbe("Stift", 0xFF808080);
    FColorGruen = farbe("Gruen", 0xFF008000);
    FColorGelb = farbe("Gelb", 0xFFFFFF00);
    FColorRot = farbe("Rot", 0xFFFF0000);
    FVuMin = pegel("GrafikMin", 80);
    FVuGelb = pegel("GrafikGelb", 90);
    FVuRot = pegel("GrafikRot", 99);
    FVuMax = pegel("GrafikMax", 140);
    FPeakGelb = pegel("GrafikPeakGelb", 125);
    FPeakRot = pegel("GrafikPeakRot", 135);
    // The colour of the range band is fixed and is not read from the preset.
    FColorRange = 0xFF0000FF;
}

// With the defaults 80 and 140 the span is 60. If GrafikMax is not at least 1 above GrafikMin, 1
// is used, so Pegel2Pixel never divides by zero and the scale never turns upside down.
double TGrafikHelper::Spanne() const {
    const double d = static_cast<double>(FVuMax) - static_cast<double>(FVuMin);
    return d < 1 ? 1 : d;
}

void TGrafikHelper::Layout(const TRectF& skalaVorne, double top, double right, double bottom) {
    FRectSkalaVorne = skalaVorne;
    const double t = skalaVorne.height() / 50 + 25; // height of the time band
    const TRectF r = RectF(skalaVorne.right(), top, right, bottom);
    // The upper strip's bottom is half of what R leaves beside the band, taken as a coordinate.
    TRectF oben = RectF(r.left(), r.top(), r.right(), (r.height() - t) / 2);
    // The band follows directly below the upper strip, and the lower strip takes the upper strip's
    // height. For a panel 600 high, t is 37: the upper strip runs 15..266.5, the band 266.5..303.5
    // and the lower strip 303.5..555.
    FRectSkalaMitte = RectF(r.left(), oben.bottom(), r.right(), oben.bottom() + t);
    TRectF unten = RectF(r.left(), FRectSkalaMitte.bottom(), r.right(),
                         FRectSkalaMitte.bottom() + oben.height());
    // Both strips share the same left and right edges, so the x mapping taken from FRect[0] serves
    // channel 2 as well.
    FRect[0] = oben.adjusted(5, 5, -5, -5);
    FRect[1] = unten.adjusted(5, 5, -5, -5);
    // Half the height of a level label, derived from the column height less the band, times 20 dB
    // over the span. It grows with the panel and shrinks as the span widens.
    FFontHeightHalbe = static_cast<float>((skalaVorne.height() - t) * 20 / Spanne());
}

void TGrafikHelper::Resize() {
    if (!FPanel)
        return;
    const double w = FPanel->Width();
    const double h = FPanel->Height();
    TRectF skala;
    // Above 200 units wide, the 120-wide statistics column comes first. The scale column follows
    // and grows by one unit per 100 of the remaining width; w 1120 gives a column from 120 to 148.
    if (w > 200) {
        FRectStatistik = RectF(0, 0, 120, h);
        skala = RectF(120, 0, 120 + (w - 120) / 100 + 18, h);
    } else {
        // The statistics column keeps what it had when the panel was last wider.
        skala = RectF(0, 0, w / 100 + 18, h);
    }
    // The strips keep 15 units free above and below and 5 at the right edge.
    Layout(skala, 15, w - 5, h - 15);
}

void TGrafikHelper::ResizeProtokoll(const TRectF& ARect) {
    // Uses the same width rule for the scale column as Resize, but measured from ARect's left
    // edge.
    const TRectF skala =
        RectF(ARect.left(), ARect.top(), ARect.left() + ARect.width() / 100 + 18, ARect.bottom());
    Layout(skala, ARect.top() + 15, ARect.right() - 5, ARect.bottom() - 15);
}

double TGrafikHelper::Minute2Pixel(int m) const {
    // n counts the view's minutes including both ends, so the whole day 0..1440 gives 1441 slots.
    // Minute m's slot starts at left plus width times (m minus vorne) over n, and the last slot
    // ends exactly at the strip's right edge.
    const double n = static_cast<double>(FMinuteHinten) + 1 - FMinuteVorne;
    return FRect[0].left() + FRect[0].width() * (static_cast<double>(m) - FMinuteVorne) / n;
}

double TGrafikHelper::Pegel2Pixel(int i, double L) const {
    // Maps linearly from FVuMin at the strip's bottom to FVuMax at its top; on 80..140 a level of
    // 110 sits at mid-height. Levels outside the span land outside the strip, which is why drawing
    // goes through ImStreifen or PeakStrich.
    return FRect[i].bottom() - FRect[i].height() * (L - static_cast<double>(FVuMin)) / Spanne();
}

TRectF TGrafikHelper::ImStreifen(int i, double left, double top, double right,
                                 double bottom) const {
    // Normalizing gives Klemme lo <= hi even for a strip with negative width or height, such as a
    // panel narrower than the 10-unit inset.
    const TRectF s = FRect[i].normalized();
    const TRectF r = RectF(Klemme(left, s.left(), s.right()), Klemme(top, s.top(), s.bottom()),
                           Klemme(right, s.left(), s.right()), Klemme(bottom, s.top(), s.bottom()));
    // Each edge is clamped on its own, so a rectangle wholly outside the strip collapses to zero
    // height or width. A bar from 150 to 160 dB on an 80..140 scale shrinks to the top edge and
    // comes back empty.
    return r.isEmpty() ? TRectF() : r;
}

QLineF TGrafikHelper::PeakStrich(int i, double x, double breite, double L) const {
    const TRectF s = FRect[i].normalized();
    // A peak above FVuMax is drawn along the strip's top edge instead of vanishing, and one below
    // FVuMin along the bottom edge.
    const double y = Klemme(Pegel2Pixel(i, L), s.top(), s.bottom());
    return QLineF(Klemme(x, s.left(), s.right()), y, Klemme(x + breite, s.left(), s.right()), y);
}

int TGrafikHelper::MouseToMin(int AX) const {
    const double breite = FRect[0].width();
    // Written as !(breite > 0) so that a NaN width is caught as well.
    if (!(breite > 0))
        return FMinuteVorne;
    const double n = static_cast<double>(FMinuteHinten) + 1 - FMinuteVorne;
    // Inverse of Minute2Pixel. With a strip from 5 to 1446 and the whole day in view, x 725 gives
    // (725 − 5) × 1441 / 1441 = minute 720.
    const double m = (AX - FRect[0].left()) * n / breite + FMinuteVorne;
    const double grenze = kMinutenGrenze;
    // Rounding goes through RundeGerade, and the result is held within kMinutenGrenze so that a
    // position far off the strip cannot overflow the cast.
    return static_cast<int>(std::clamp(RundeGerade(m), -grenze, grenze));
}

void TGrafikHelper::SetMinuteMinMax(int AMin, int AMax) {
    // Equality is tested before clamping. So 200000 and 300000 are not equal, both clamp to
    // 100000, and the result is a one-minute view at the limit rather than the whole day.
    if (AMin == AMax) {
        FMinuteVorne = 0;
        FMinuteHinten = 1440;
        return;
    }
    FMinuteVorne = InGrenzen(std::min(AMin, AMax));
    FMinuteHinten = InGrenzen(std::max(AMin, AMax));
}

void TGrafikHelper::GrafikSchieben(int APos1, int APos2) {
    // Both positions are converted with the current view. Dragging right makes d negative and
    // brings earlier minutes into view.
    const std::int64_t d = static_cast<std::int64_t>(MouseToMin(APos1)) - MouseToMin(APos2);
    // Each end is clamped on its own, so a pan past 0 or 1440 squeezes the view instead of
    // stopping it: view 100..400 panned by −200 becomes 0..200.
    FMinuteVorne = Begrenzt(FMinuteVorne + d, 0, 1440);
    FMinuteHinten = Begrenzt(FMinuteHinten + d, 0, 1440);
}

void TGrafikHelper::SetRangeMinMax(int AMin, int AMax) {
    FRangeVorne = InGrenzen(std::min(AMin, AMax));
    FRangeHinten = InGrenzen(std::max(AMin, AMax));
    if (FRangeVorne == FRangeHinten) { // also two ends beyond the limit on the same side
        FRangeVorne = 0;
        FRangeHinten = 0;
    }
    // Only the part of the range inside the day counts; a cleared range asks for 0..-1.
    const int first = std::max(FRangeVorne, 0);
    // The range end is exclusive, so range 600..660 asks for minutes 600..659.
    const int last = std::min(FRangeHinten - 1, 1439);
    // Without a day record the statistics fall back to an empty record.
    FMWStatRecord = FTageswerte ? FTageswerte->GetWerteBereich(first, last) : TMWStatRecord{};
}

// --- painting -----------------------------------------------------------------------------

void TGrafikHelper::PaintVorne(TCanvas& ACanvas) {
    // Bold is reset to style 0 at the end, so the scale labels drawn after this are not bold.
    CanvasSetFont(ACanvas, fsBold, FColorFont, kSchriftGroesse);
    const double left = FRectStatistik.left() + 10;
    const double right = FRectStatistik.right() - 10;
    auto text = [&](double zeile, const QString& s, TTextAlign align) {
        // Rows are 15 units apart from y 60. Fractional rows such as 4.7 (y 130.5) leave gaps
        // between the blocks.
        const double top = 60 + 15 * zeile;
        ACanvas.FillText(RectF(left, top, right, top + 15), s, false, 1, align, TTextAlign::Center);
    };
    const TTextAlign links = TTextAlign::Leading, rechts = TTextAlign::Trailing;
    const TMWStatRecord& st = FMWStatRecord;

    QString von, bis;
    if (FTageswerte) {
        // The end time uses FRangeHinten − 1, the last minute inside the range. Without a day
        // record both times stay empty and the line reads only " - ".
        von = ZeitText(QStringLiteral("hh:mm"), Tageszeit(FTageswerte->MinuteToTime(FRangeVorne)));
        bis = ZeitText(QStringLiteral("hh:mm"),
                       Tageszeit(FTageswerte->MinuteToTime(FRangeHinten - 1)));
    }
    text(0.5, QStringLiteral("Bereich:"), links);
    text(2, von + QStringLiteral(" - ") + bis, links);
    // The true total: a whole day holds more seconds than the 16-bit field.
    text(3, QString::number(st.SekundenGesamt) + QStringLiteral(" s"), links);
    // Lines of the channel letter and the three levels, per channel.
    const double zeilen[2][4] = {{4.7, 6, 7, 8}, {9.7, 11, 12, 13}};
    for (int c = 0; c < 2; ++c) {
        const double* z = zeilen[c];
        text(z[0], Buchstabe(st.Kanal[c]), links);
        text(z[1], QStringLiteral("Leq:"), links);
        text(z[1], Pegel(st.Leq[c]), rechts);
        text(z[2], QStringLiteral("Lmax:"), links);
        text(z[2], Pegel(st.Lmax[c]), rechts);
        text(z[3], QStringLiteral("Lpeak:"), links);
        text(z[3], Pegel(st.Lpeak[c]), rechts);
    }
    ACanvas.Font.Style = 0;
}

void TGrafikHelper::PaintRange(TCanvas& ACanvas) {
    // The band covers only the part of the range that overlaps the view.
    const int a = std::max(FMinuteVorne, FRangeVorne);
    const int b = std::min(FMinuteHinten, FRangeHinten);
    // A range wholly outside the view has no minute to show: no band (its edges would come
    // out reversed).
    if (a >= b)
        return;
    const double x1 = Minute2Pixel(a);
    // The start of slot b is the end of the range's last minute, b − 1.
    const double x2 = Minute2Pixel(b);
    ACanvas.FillColor = FColorRange;
    for (int i = 0; i < 2; ++i)
        ACanvas.FillRect(ImStreifen(i, x1, FRect[i].top(), x2, FRect[i].bottom()), 1);
}

void TGrafikHelper::PaintSkalaVorne(TCanvas& ACanvas) {
    ACanvas.StrokeColor = FColorStroke;
    ACanvas.FillColor = FColorFont;
    ACanvas.Font.Size = kSchriftGroesse;
    ACanvas.StrokeThickness = 1; // level lines as thin as the rest of the graph
    // Levels are singles read through ToSingle, so finite; keep a silly preset from drawing
    // thousands of lines.
    const int lo = static_cast<int>(std::clamp(RundeGerade(FVuMin), -10000.0, 10000.0));
    const int hi = static_cast<int>(std::clamp(RundeGerade(FVuMax), -10000.0, 10000.0));
    // Every multiple of 10 between the rounded limits gets a line across each strip and a label in
    // the scale column; 80..140 gives 7 per strip. Negative multiples pass the modulo test too.
    for (int L = lo; L <= hi; ++L) {
        if (L % 10 != 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            const double y = Pegel2Pixel(i, L);
            ACanvas.DrawLine(QPointF(FRect[i].left(), y), QPointF(FRect[i].right(), y), 1);
            // The label is drawn once per strip and centred on that strip's line by the half
            // height from Layout.
            ACanvas.FillText(RectF(FRectSkalaVorne.left(), y - FFontHeightHalbe,
                                   FRectSkalaVorne.right(), y + FFontHeightHalbe),
                             QString::number(L), false, 1, TTextAlign::Trailing,
                             TTextAlign::Center);
        }
    }
}

void TGrafikHelper::Paint(TCanvas& ACanvas, const TRectF& /*ARect*/, bool ALeq, bool APeak) {
    // A cleared range has end 0, so statistics and band appear only once a range ending above
    // minute 0 is set.
    if (FRangeHinten > 0) {
        PaintVorne(ACanvas);
        PaintRange(ACanvas);
    }
    // The range band is painted before the scale and the minutes, so lines and bars lie on top of
    // it.
    PaintSkalaVorne(ACanvas);

    const double n = static_cast<double>(FMinuteHinten) + 1 - FMinuteVorne;
    // On a 1441-wide strip showing the whole day, n is 1441 and each bar is 1.05 wide.
    const double bw = FRect[0].width() * 1.05 / n; // 5 % wider than a slot: no gaps
    // Vertical grid lines run 2 dB past strip 0's bottom and start 2 dB above strip 1's top, so
    // they reach just into the time band.
    const double y0 = Pegel2Pixel(0, static_cast<double>(FVuMin) - 2);
    const double y1 = Pegel2Pixel(1, static_cast<double>(FVuMax) + 2);
    const double bandHoehe = FRectSkalaMitte.height();
    // Time labels use the middle 70 % of the band's height.
    const double bandOben = FRectSkalaMitte.top() + 0.15 * bandHoehe;
    const double bandUnten = FRectSkalaMitte.bottom() - 0.15 * bandHoehe;
    // tagGrenze is added, in days, to m/1440 for the label times; without a day record the labels
    // count from 0.
    const double tagGrenze = FTageswerte ? static_cast<double>(FTageswerte->Werte.FTagGrenze) : 0;

    // Lines and labels by bar width; thickness 0 means no line.
    struct TLinie {
        double dicke;
        bool beschriftet;
    };
    // Grid density follows bar width. Above 4, lines are thick hourly, labelled every quarter hour
    // and thin every 5 minutes. At 1 or less, only 3-hour lines are labelled and hourly lines stay
    // thin and unlabelled.
    auto linie = [bw](int m) -> TLinie {
        if (bw > 4) {
            if (m % 60 == 0)
                return {3, true};
            if (m % 15 == 0)
                return {1.5, true};
            if (m % 5 == 0)
                return {0.5, false};
        } else if (bw > 1) {
            if (m % 180 == 0)
                return {3, true};
            if (m % 60 == 0)
                return {1.5, true};
            if (m % 15 == 0)
                return {0.5, false};
        } else {
            if (m % 180 == 0)
                return {3, true};
            if (m % 60 == 0)
                return {1, false};
        }
        return {0, false};
    };

    auto block = [&](int c, double x, float a, float b, TAlphaColor farbe) {
        // Level b is the top edge because higher levels have smaller y; the result is cut to strip
        // c.
        const TRectF r = ImStreifen(c, x, Pegel2Pixel(c, b), x + bw, Pegel2Pixel(c, a));
        if (r.isEmpty()) // wholly above the scale's top (a preset with its limits above it)
            return;
        ACanvas.FillColor = farbe;
        ACanvas.FillRect(r, 1);
    };

    // All levels are zero outside the day, so no bar or mark passes the > FVuMin tests as long as
    // FVuMin is not negative.
    const TMwMinute leer{};
    for (int m = FMinuteVorne; m <= FMinuteHinten; ++m) {
        const double x = Minute2Pixel(m);
        // Minutes before the day's start or after its end are drawn empty.
        const TMwMinute minute =
            (FTageswerte && m >= 0 && m <= 1439) ? FTageswerte->GetMinute(m) : leer;
        // Reset every minute because block leaves its own fill colour behind, and the time labels
        // need the font colour.
        ACanvas.FillColor = FColorFont;

        // Time grid (lokSkala, lokLinie).
        ACanvas.StrokeColor = FColorStroke;
        const TLinie l = linie(m);
        if (l.dicke > 0) {
            ACanvas.StrokeThickness = l.dicke;
            ACanvas.DrawLine(QPointF(x, FRect[0].top()), QPointF(x, y0), 1);
            ACanvas.DrawLine(QPointF(x, y1), QPointF(x, FRect[1].bottom()), 1);
            if (l.beschriftet)
                ACanvas.FillText(
                    RectF(x - 30, bandOben, x + 30, bandUnten),
                    ZeitText(QStringLiteral("hh:mm"), Tageszeit(m / 1440.0 + tagGrenze)), false, 1,
                    TTextAlign::Center, TTextAlign::Center);
        }

        // Bars and peak marks (lokPaintMinutenPegel, lokStrich).
        for (int c = 0; c < 2; ++c) {
            const TMwKanalwert& kw = minute.Kanalwerte[c];
            if (ALeq) {
                // Stored values are divided by 100 before being compared with the dB limits; 8750
                // becomes 87.5.
                const float L = kw.Leq / 100.0f;
                // The bar is stacked in bands. With limits 80/90/99, an Leq of 95 gives green from
                // 80 to 90 and yellow from 90 to 95, with no red.
                if (L > FVuMin)
                    block(c, x, FVuMin, std::min(L, FVuGelb), FColorGruen);
                if (L > FVuGelb)
                    block(c, x, FVuGelb, std::min(L, FVuRot), FColorGelb);
                if (L > FVuRot)
                    block(c, x, FVuRot, L, FColorRot);
            }
            if (APeak) {
                const float P = kw.LPeak / 100.0f;
                if (P > FVuMin) {
                    // Red wins from FPeakRot up, and the yellow band starts at FPeakGelb; pure
                    // yellow is swapped for orange.
                    if (P >= FPeakRot)
                        ACanvas.StrokeColor = FColorRot;
                    else if (P >= FPeakGelb)
                        ACanvas.StrokeColor = FColorGelb == kReinGelb ? kOrange : FColorGelb;
                    else
                        ACanvas.StrokeColor = FColorGruen;
                    ACanvas.StrokeThickness = 1;
                    // A horizontal line across the bar's width, cut to the strip.
                    const QLineF strich = PeakStrich(c, x, bw, P);
                    ACanvas.DrawLine(strich.p1(), strich.p2(), 1);
                }
            }
        }
    }
}
