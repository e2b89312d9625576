/*
 * Implements the canvas drawing interface on top of QPainter. TCanvas keeps the font, fill colour,
 * stroke colour and stroke width as state that each call reads. Measuring builds a QFont from that
 * state against the canvas's device, or a 96-dpi image when there is none. TPainterCanvas keeps a
 * reference to the QPainter it was given, so the painter must outlive it. Each drawing call
 * multiplies a per-call opacity into the colour or painter. Measured and drawn text both pass
 * through drawable, so a measured width matches what is painted.
 */
#include "Canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

// A 96-dpi device for measuring when the canvas has none (the size of a font in canvas units
// is its size in pixels).
const QPaintDevice& screenDevice() {
    static const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return image;
}

const QPaintDevice& deviceOf(const QPaintDevice* d) {
    return d ? *d : screenDevice();
}

QFont makeFont(const TFont& f, const QPaintDevice& device) {
    QFont font(f.Family);
    // A device that reports no dpi is treated as 96 dpi.
    const double dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 96.0;
    // Canvas sizes are pixels and Qt wants points. Size 12 at 96 dpi becomes 12 * 72 / 96 = 9 pt.
    // The 0.001 floor keeps the point size positive.
    font.setPointSizeF(std::max(f.Size, 0.001) * 72.0 / dpi);
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    // Unhinted outlines measure the same on screen, in a bitmap and in a PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Qt::Alignment alignment(TTextAlign h, TTextAlign v) {
    Qt::Alignment a;
    // Trailing, and any value other than Leading or Center, maps to right and bottom.
    a |= h == TTextAlign::Leading  ? Qt::AlignLeft
         : h == TTextAlign::Center ? Qt::AlignHCenter
                                   : Qt::AlignRight;
    a |= v == TTextAlign::Leading  ? Qt::AlignTop
         : v == TTextAlign::Center ? Qt::AlignVCenter
                                   : Qt::AlignBottom;
    return a;
}

// The station's texts arrive as ISO 8859-1; a Windows-1252 sender puts C1 control codes
// (0x80..0x9F) there, and Qt's layout ends a text at U+009C. They have no glyph: draw blanks.
QString drawable(const QString& text) {
    QString out = text;
    // Only the copy is changed; the caller's text stays as it is.
    for (QChar& c : out)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QLatin1Char(' ');
    return out;
}

QColor withOpacity(TAlphaColor color, double opacity) {
    QColor c = ToQColor(color);
    // Opacity multiplies the colour's own alpha: alpha 0.5 at opacity 0.5 gives 0.25. Opacity is
    // clamped to 0..1 first.
    c.setAlphaF(static_cast<float>(c.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return c;
}

} // namespace

QColor ToQColor(TAlphaColor color) {
    // TAlphaColor has the same 0xAARRGGBB layout as QRgb, so the bits pass unchanged in both
    // directions.
    return QColor::fromRgba(static_cast<QRgb>(color));
}

TAlphaColor FromQColor(const QColor& color) {
    return static_cast<TAlphaColor>(color.rgba());
}

QFont TCanvas::QtFont() const {
    return makeFont(Font, deviceOf(MeasureDevice()));
}

QSizeF TCanvas::TextExtent(const QString& text) const {
    // A font of size 0 or less measures as empty, matching FillText, which draws nothing for it.
    if (Font.Size <= 0)
        return {0, 0};
    const QFontMetricsF fm(QtFont(), &deviceOf(MeasureDevice()));
    return {fm.horizontalAdvance(drawable(text)), fm.height()};
}

QSizeF TCanvas::WrappedTextExtent(const QString& text, double maxWidth) const {
    if (Font.Size <= 0)
        return {0, 0};
    const QFontMetricsF fm(QtFont(), &deviceOf(MeasureDevice()));
    // A height of 1e9 leaves the height unbounded, so only maxWidth decides where lines wrap.
    return fm.boundingRect(QRectF(0, 0, maxWidth, 1e9), Qt::TextWordWrap, drawable(text)).size();
}

TPainterCanvas::TPainterCanvas(QPainter& painter) : m_painter(painter) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

const QPaintDevice* TPainterCanvas::MeasureDevice() const {
    return m_painter.device();
}

void TPainterCanvas::FillRect(const TRectF& rect, double opacity) {
    // normalized makes a rectangle with swapped edges fill the same area.
    m_painter.fillRect(rect.normalized(), withOpacity(FillColor, opacity));
}

void TPainterCanvas::DrawLine(const QPointF& from, const QPointF& to, double opacity) {
    QPen pen(withOpacity(StrokeColor, opacity));
    pen.setWidthF(StrokeThickness);
    // Flat caps end the line exactly at its end points, without adding half the width beyond them.
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
}

void TPainterCanvas::FillEllipse(const TRectF& rect, double opacity) {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(withOpacity(FillColor, opacity));
    m_painter.drawEllipse(rect.normalized());
    // The brush is reset so that later shapes are not filled with it.
    m_painter.setBrush(Qt::NoBrush);
}

void TPainterCanvas::FillText(const TRectF& rect, const QString& text, bool wordWrap,
                              double opacity, TTextAlign hAlign, TTextAlign vAlign) {
    if (Font.Size <= 0 || text.isEmpty())
        return;
    m_painter.setFont(QtFont());
    // Text is painted with the fill colour, set as the pen.
    m_painter.setPen(withOpacity(FillColor, opacity));
    // Text is not clipped to its rectangle, as on the original canvas.
    int flags = static_cast<int>(alignment(hAlign, vAlign)) | Qt::TextDontClip;
    flags |= wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    m_painter.drawText(rect.normalized(), flags, drawable(text));
}

void TPainterCanvas::DrawBitmap(const QImage& image, const TRectF& src, const TRectF& dst,
                                double opacity, bool highSpeed) {
    if (image.isNull())
        return;
    const double old = m_painter.opacity();
    // The painter's opacity is restored afterwards, so the factor applies to this image only.
    m_painter.setOpacity(old * std::clamp(opacity, 0.0, 1.0));
    // highSpeed turns off smooth scaling.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    m_painter.drawImage(dst, image, src);
    m_painter.setOpacity(old);
}
