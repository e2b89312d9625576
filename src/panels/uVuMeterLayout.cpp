/*
 * Turns the panel size and the level scale into the meter's geometry, and maps levels to pixels.
 * VuMeterLayout places up to two spectrum slots at the left, then an information column, then one
 * or two bar rows with the scale strip. It also derives the pixels-per-dB factors VuTic and
 * SpecTic from the scale's span. The position functions take those factors back as arguments, so
 * they must come from a layout made with the same scale. The remaining helpers do the following:
 * pick bar colour stages, choose a peak outline, place spectrum bands, walk octave lists, give
 * tick ranges, and clamp coordinates for the paint engine.
 */
#include "uVuMeterLayout.h"

#include "FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The scale starts at -90 dBFS or VuMin and spans 90 dB or the preset's range, at least 1 dB.
double SkalenStart(const TVuScale& scale) {
    // In full-scale mode VuMin is ignored, and every position is measured from -90.
    return scale.IsFS ? -90 : scale.VuMin;
}

double SkalenSpanne(const TVuScale& scale) {
    if (scale.IsFS)
        return 90;
    const double span = scale.VuMax - scale.VuMin;
    // The floor of 1 keeps the pixel factors finite and positive. With VuMin = VuMax = 40 the span
    // is 0 and becomes 1. A NaN span also fails the test and becomes 1.
    return span > 1 ? span : 1;
}

} // namespace

TVuMeterLayout VuMeterLayout(double w, double h, bool hasSpektrum0, bool hasSpektrum1, bool hasVU1,
                             const TVuScale& scale) {
    TVuMeterLayout l;
    l.GesamtRect = RectF(0, 0, w, h);
    l.VuRect0 = l.GesamtRect;
    l.VuRect1 = l.GesamtRect;

    // Spectra at the left, then the information column.
    const double slot = std::min(0.17 * w, h);
    l.RectInfo = l.GesamtRect;
    if (hasSpektrum0) {
        l.OktavRect0 = RectF(0, 0, slot, h);
        l.RectInfo.setLeft(slot);
    }
    if (hasSpektrum1) {
        const double left = hasSpektrum0 ? l.OktavRect0.right() : 0;
        // With both spectra, channel 1 takes the second slot, from slot to 2 * slot. Alone, it
        // takes 0..slot.
        const double right = hasSpektrum0 ? 2 * left : slot;
        l.OktavRect1 = RectF(left, 0, right, h);
        l.RectInfo.setLeft(right);
    }
    // The information column is min(h/4, 60) + 60 wide. For h = 120 that is 30 + 60 = 90 pixels.
    l.RectInfo.setRight(l.RectInfo.left() + std::min(h / 4, 60.0) + 60);
    // Both bar rows run from the information column to the panel's right edge; only their tops and
    // bottoms differ.
    l.VuRect0.setLeft(l.RectInfo.right());
    l.VuRect1.setLeft(l.RectInfo.right());

    // Pixels per dB over the scale's span.
    const double span = SkalenSpanne(scale);
    // 80 pixels of the row are not scale: 15 at the left (see VuPegelToPos) and 65 at the right.
    // With w = 1000, h = 120 and both spectra, the row starts at 330 and is 670 wide. The factor
    // is then (670 - 80) / 90, about 6.56 px/dB.
    l.VuTic = (l.VuRect0.width() - 80) / span;
    // The whole span fills the spectrum's full height.
    l.SpecTic = h / span;

    // Rows: two with the labels between them, or one with the labels beneath.
    const double f = h / 40 + 6;
    l.VuFontSize = f;
    if (hasVU1) {
        l.VuRect0.setTop(2);
        // The rows leave a gap of 1.5 f centred on the middle, and the labels sit in a 1.2 f band
        // inside it. For h = 120: row 0 is 2..53.25, row 1 is 66.75..118, labels 54.6..65.4. Only
        // the label rectangle's top and bottom are set here.
        l.VuRect0.setBottom((h - 1.5 * f) / 2);
        l.VuRect1.setTop((h + 1.5 * f) / 2);
        l.VuRect1.setBottom(h - 2);
        l.RectSkala = RectF(0, (h - 1.2 * f) / 2, 0, (h + 1.2 * f) / 2);
    } else {
        l.VuRect0.setTop(0);
        l.VuRect0.setBottom(h - 1.5 * f);
        // The labels fill the strip under the single row, 2 pixels below it and 4 above the
        // panel's bottom.
        l.RectSkala = RectF(0, l.VuRect0.bottom() + 2, 0, h - 4);
    }
    return l;
}

double VuPegelToPos(double level, const TVuScale& scale, double vuTic, double rowLeft) {
    // Full-scale example with VuTic 6.56: a level of -45 lies 45 * 6.56, about 295 pixels, right
    // of rowLeft + 15.
    return (level - SkalenStart(scale)) * vuTic + rowLeft + 15;
}

double VuPegelToPosImBalken(double level, const TVuScale& scale, double vuTic, double rowLeft) {
    const double start = SkalenStart(scale);
    const double ende = start + SkalenSpanne(scale);
    // NaN stays NaN (nothing is drawn for it); infinities end at the scale's ends.
    const double held = level > ende ? ende : level < start ? start : level;
    return VuPegelToPos(held, scale, vuTic, rowLeft);
}

double SpektrumPegelToPos(double level, const TVuScale& scale, double specTic, double bottom) {
    // y grows downwards, so the scale's start sits on bottom and higher levels rise. The full span
    // reaches bottom - h.
    return bottom - (level - SkalenStart(scale)) * specTic;
}

QList<TVuSegment> VuSegments(double value, const TVuScale& scale) {
    // One segment per threshold that the value strictly exceeds. In full-scale mode a value of -10
    // gives stages 0 and 1. Exactly -15 gives stage 0 only. A value at or below the start gives an
    // empty list.
    const double limits[3] = {scale.IsFS ? -90 : scale.VuMin, scale.IsFS ? -15 : scale.VuGelb,
                              scale.IsFS ? -6 : scale.VuRot};
    QList<TVuSegment> segments;
    for (int stufe = 0; stufe < 3; ++stufe)
        if (value > limits[stufe])
            segments.append({limits[stufe], stufe});
    return segments;
}

std::optional<TAlphaColor> VuPeakRand(TAlphaColor marker, const QList<TAlphaColor>& segmente) {
    // Shift 16 takes red, 8 green and 0 blue from the 0xAARRGGBB word; alpha is ignored.
    auto kanal = [](TAlphaColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    // Closer than a quarter of the whole RGB distance counts as the same colour to the eye.
    auto nah = [&](TAlphaColor a, TAlphaColor b) {
        int d = 0;
        for (int shift : {16, 8, 0})
            d += std::abs(kanal(a, shift) - kanal(b, shift));
        // The largest distance is 3 * 255 = 765. For example, 0xFF0000FF and 0xFF2020E0 differ by
        // 32 + 32 + 31 = 95 and count as near.
        return d < 192;
    };
    // An empty segment list also gives nullopt.
    if (std::none_of(segmente.begin(), segmente.end(),
                     [&](TAlphaColor s) { return nah(marker, s); }))
        return std::nullopt;
    const double hell =
        0.299 * kanal(marker, 16) + 0.587 * kanal(marker, 8) + 0.114 * kanal(marker, 0);
    return hell < 128 ? 0xFFFFFFFF : 0xFF000000;
}

TVuBand SpektrumBand(const TRectF& rect, int band) {
    const double ws = rect.width();
    // Bands start at ws/20, step by ws/10 and are ws/12.5 wide, leaving a gap of 0.02 ws. For ws =
    // 200, band 0 spans 10..26 and band 8 spans 170..186.
    const double x1 = rect.left() + ws / 20 + band * ws / 10;
    return {x1, x1 + ws / 12.5};
}

double NextOktavWert(QString& list) {
    const qsizetype end = list.indexOf(QLatin1Char(';'));
    if (end < 0)
        return 0;
    const double value = StrToFloatDef(list.left(end), 0);
    // end + 1 also drops the ';'. For example, "12.5;7;" yields 12.5 and leaves "7;".
    list.remove(0, end + 1);
    return value;
}

TVuTickRange VuTickRange(const TVuScale& scale) {
    if (scale.IsFS)
        return {-90, 0};
    // Only a range the loop can walk in a paint; a wider one has no readable ticks anyway.
    const double first = std::nearbyint(scale.VuMin);
    const double last = std::nearbyint(scale.VuMax);
    // The negated test also rejects NaN bounds. The 1e9 limit keeps the casts to int in range.
    if (!(last >= first) || last - first > kMaxTicks || std::fabs(first) > 1e9 ||
        std::fabs(last) > 1e9)
        return {};
    return {static_cast<int>(first), static_cast<int>(last)};
}

double VuTickThickness(int value) {
    // C++ remainders keep the sign of the value, so -20 and -15 get the thick strokes as well.
    if (value % 10 == 0)
        return 3;
    if (value % 5 == 0)
        return 1.7;
    return 1;
}

double VuDrawable(double coordinate) {
    constexpr double kFar = 1e6;
    if (std::isnan(coordinate))
        return 0;
    // Infinities end at +-1e6.
    return std::clamp(coordinate, -kFar, kFar);
}

TRectF VuDrawableRect(double left, double top, double right, double bottom) {
    // Each edge is limited on its own.
    return RectF(VuDrawable(left), VuDrawable(top), VuDrawable(right), VuDrawable(bottom));
}
