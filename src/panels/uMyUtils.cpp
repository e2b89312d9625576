/*
 * Provides text and picture fitting helpers for the canvas code. MeasureText turns a TFont into a
 * QFont and measures it on a fixed 96-dpi device, and CalcFontSize scales a start size down until
 * a text fits a rectangle. BitmapEinpassenRect places a picture inside a rectangle with its aspect
 * ratio kept, which BitmapEinpassen then draws. ToSingle narrows a double read from a file to a
 * finite float or a fallback.
 */
#include "uMyUtils.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A paint device of 96 dpi, so that a size in canvas units maps to points as on the canvas.
const QImage& MeasureDevice() {
    // Built on first use and shared by every later measurement.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

} // namespace

QSizeF MeasureText(const TFont& font, const QString& text) {
    // An empty text has no extent, so fitting it keeps the start size.
    if (text.isEmpty() || font.Size <= 0)
        return QSizeF(0, 0);
    QFont qfont(font.Family);
    // Canvas sizes are in 1/96 inch, so size 16 becomes 12 points.
    qfont.setPointSizeF(font.Size * 72.0 / 96.0);
    qfont.setBold(font.Style & fsBold);
    qfont.setItalic(font.Style & fsItalic);
    qfont.setUnderline(font.Style & fsUnderline);
    qfont.setStrikeOut(font.Style & fsStrikeOut);
    // Unhinted, as the canvas draws, so the measure scales with the size.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(qfont, &MeasureDevice());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

float CalcFontSize(const TCanvas& /*canvas*/, const TFont& font, const QString& text,
                   const TRectF& rect) {
    return CalcFontSize(font, text, rect);
}

float CalcFontSize(const TFont& font, const QString& text, const TRectF& rect) {
    const QSizeF extent = MeasureText(font, text);
    const double size = font.Size;
    // Computes one scale factor per axis. Start size 120, text 400 wide and rect 200 wide give 200
    // × 0.92 × 120 / 400 = 55.2. The smallest of width, height and start size wins, so the text
    // fills at most 92 % of the rect and is never enlarged.
    const double byWidth = rect.width() * 0.92 * size / (extent.width() + 0.001);
    const double byHeight = rect.height() * 0.92 * size / (extent.height() + 0.001);
    return static_cast<float>(std::min({size, byWidth, byHeight}));
}

float CalcFontSizeBeyondSample(const TFont& font, const QString& text, const QString& sample,
                               const TRectF& rect) {
    // A text no wider than the sample keeps the start size; only a wider one is fitted to rect.
    if (MeasureText(font, text).width() <= MeasureText(font, sample).width())
        return font.Size;
    return CalcFontSize(font, text, rect);
}

void CanvasSetFont(TCanvas& canvas, TFontStyles style, TAlphaColor color, float size) {
    // The fill colour is the colour the canvas draws text in.
    canvas.FillColor = color;
    canvas.Font.Size = size;
    canvas.Font.Style = style;
}

TRectF BitmapEinpassenRect(const QSizeF& bitmapSize, const TRectF& rect) {
    const double bw = bitmapSize.width();
    const double bh = bitmapSize.height();
    const double aspectTarget = rect.width() / (rect.height() + 0.001);
    const double aspectPicture = bw / (bh + 0.001);
    double left, top, right, bottom;
    // A target wider than the picture fits the picture to its height and centres it across. A
    // 100×50 picture in a 300×100 rect becomes 200×100 at x 50..250.
    if (aspectTarget > aspectPicture) {
        const double w = bw * rect.height() / (bh + 0.001);
        left = rect.left() + (rect.width() - w) / 2;
        right = left + w;
        top = rect.top();
        bottom = rect.bottom();
    } else {
        const double h = bh * rect.width() / (bw + 0.001);
        top = rect.top() + (rect.height() - h) / 2;
        bottom = top + h;
        left = rect.left();
        right = rect.right();
    }
    // Leaves a 5 % margin on each side; the example above ends as x 60..240, y 5..95.
    const double dx = 0.05 * (right - left);
    const double dy = 0.05 * (bottom - top);
    return RectF(left + dx, top + dy, right - dx, bottom - dy);
}

void BitmapEinpassen(TCanvas& canvas, const QImage& bitmap, const TRectF& rect) {
    const TRectF source = RectF(0, 0, bitmap.width(), bitmap.height());
    canvas.DrawBitmap(bitmap, source, BitmapEinpassenRect(bitmap.size(), rect), 1.0, false);
}

float ToSingle(double value, float fallback) {
    // Returns the fallback for non-finite values and for values beyond float range, such as 1e39,
    // instead of an infinite float.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return fallback;
    return static_cast<float>(value);
}
