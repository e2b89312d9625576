/*
 * Pure geometry for the dose panel, with no state. DosisLayout derives the positions of the bars,
 * the scale and the margins from the panel size. The other functions take that layout and map
 * percentages to x positions. They build the rectangles for the scale labels, the running symbol,
 * the background segments, the bar and the dose text.
 */
#include "uDosisLayout.h"

#include <algorithm>
#include <cmath>

TDosisLayout DosisLayout(double w, double h, bool zweiKanaele) {
    TDosisLayout l;
    const double cx = w / 2;
    const double cy = h / 2;
    // Example: with w=800 and h=200, m=min(160,75)=75 and Len=768, so X1=16, X2=784,
    // PosLeft=16+64=80 and PosRight=784-96=688.
    const double m = std::min(w / 5, 0.375 * h);
    l.M = m;
    l.Len = std::min(0.96 * w, 12 * m);
    l.X1 = cx - l.Len / 2;
    l.X2 = cx + l.Len / 2;
    l.PosLeft = l.X1 + std::max(l.Len / 12, 40.0);
    l.PosRight = l.X2 - std::max(l.Len / 8, 60.0);
    // Example: a 100×100 panel gives X1=2, X2=98, PosLeft=42 and PosRight=38, so the scale falls
    // back to 2..98.
    if (l.PosRight - l.PosLeft < 25) {
        // Too narrow for the name and text margins: the scale takes the full width.
        l.PosLeft = l.X1;
        l.PosRight = l.X2;
    }
    // With two channels the scale lies between the two bars; with one channel the single bar sits
    // above the scale.
    if (zweiKanaele) {
        l.RectDosis[0] = RectF(l.X1, cy - 1.25 * m, l.X2, cy - 0.25 * m);
        l.RectDosis[1] = RectF(l.X1, cy + 0.25 * m, l.X2, cy + 1.25 * m);
        l.RectSkala = RectF(l.X1, cy - m / 4 + m / 20, l.X2, cy + m / 4 - m / 20);
    } else {
        l.RectDosis[0] = RectF(l.X1, cy - 0.75 * m, l.X2, cy + 0.25 * m);
        l.RectSkala = RectF(l.X1, cy + 0.25 * m + m / 20, l.X2, cy + 0.75 * m - m / 20);
    }
    return l;
}

// 0 % maps to PosLeft and 150 % to PosRight. In the 800×200 example, 100 % maps to 80+608·100/150
// ≈ 485.3.
double DosisProz2Pos(const TDosisLayout& layout, double percent) {
    return layout.PosLeft + (layout.PosRight - layout.PosLeft) * percent / 150;
}

TDosisSkala DosisSkala(const TRectF& strip) {
    TDosisSkala s;
    // The font size is capped by half the strip's height, a 25th of its width and 18. The line
    // thickness stays between 1 and 2, and strips narrower than 300 get ticks every 50 % instead
    // of 20 %.
    s.FontSize = std::min({strip.height() / 2, strip.width() / 25, 18.0});
    s.Thickness = std::clamp(s.FontSize / 8, 1.0, 2.0);
    s.Spacing = strip.width() < 300 ? 50 : 20;
    return s;
}

TRectF DosisSymbolBox(const TDosisLayout& layout) {
    const TRectF area = RectF(layout.RectSkala.left(), layout.RectSkala.top(), layout.PosLeft,
                              layout.RectSkala.bottom());
    // The symbol is a square centred in the area left of PosLeft, with a side half that area's
    // smaller dimension.
    const double side = std::min(area.width(), area.height()) / 2;
    const QPointF c = area.center();
    return RectF(c.x() - side / 2, c.y() - side / 2, c.x() + side / 2, c.y() + side / 2);
}

QList<TDosisSegment> DosisHintergrund(double zeitdosis) {
    // Empty or reversed segments are dropped. A time dose of 40 gives green 0–40, yellow 40–100
    // and red 100–150. A time dose of 120 drops yellow and gives green 0–120, with red drawn over
    // it from 100.
    const TDosisSegment all[3] = {{0, std::min(zeitdosis, 150.0), 0xFF008000},
                                  {zeitdosis, 100, 0xFFFFFF00},
                                  {100, 150, 0xFFFF0000}};
    QList<TDosisSegment> segments;
    for (const TDosisSegment& s : all)
        if (s.To > s.From)
            segments.append(s);
    return segments;
}

namespace {

// x of a percentage, kept within lo..hi; no number at all lies at lo.
double PosWithin(const TDosisLayout& layout, double percent, double lo, double hi) {
    const double x = DosisProz2Pos(layout, percent);
    return std::isnan(x) ? lo : std::clamp(x, lo, hi);
}

} // namespace

TRectF DosisSegmentRect(const TDosisLayout& layout, int kanal, const TDosisSegment& segment) {
    const TRectF& bar = layout.RectDosis[kanal];
    auto x = [&](double percent) {
        return PosWithin(layout, percent, layout.PosLeft, layout.PosRight);
    };
    return RectF(x(segment.From), bar.top(), x(segment.To), bar.bottom());
}

TRectF DosisBalken(const TDosisLayout& layout, int kanal, double dosis) {
    const TRectF& bar = layout.RectDosis[kanal];
    const double h = bar.height();
    // The bar is inset by 20 % of the row's height at top and bottom. It may run past PosRight up
    // to X2 for doses above 150, and a NaN dose gives zero width.
    return RectF(layout.PosLeft, bar.top() + 0.2 * h,
                 PosWithin(layout, dosis, layout.PosLeft, layout.X2), bar.bottom() - 0.2 * h);
}

TDosisText DosisTextBox(const TDosisLayout& layout, int kanal, double dosis) {
    const TRectF& bar = layout.RectDosis[kanal];
    const double h = bar.height();
    TDosisText t;
    t.AufBalken = dosis > 150;
    // Above 150 the text box starts Len/8 left of PosRight so that it overlaps the bar; otherwise
    // it starts 3 units right of PosRight.
    const double left = t.AufBalken ? layout.PosRight - layout.Len / 8 : layout.PosRight + 3;
    t.Rect = RectF(left, bar.top() + 0.25 * h, layout.X2, bar.bottom() - 0.25 * h);
    return t;
}
