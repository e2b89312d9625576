#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>

class QPainter;
class QPaintDevice;

// 32-bit colour AARRGGBB; stored in ini files as a signed decimal integer.
using TAlphaColor = std::uint32_t;

// Rectangles are QRectF; RectF builds one from its four edges as the drawing rules give them.
using TRectF = QRectF;
inline TRectF RectF(double left, double top, double right, double bottom) {
    return TRectF(QPointF(left, top), QPointF(right, bottom));
}

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned; // set of TFontStyle bits

// Font as the panels see it: the size is in canvas units (pixels on screen, points in a PDF).
struct TFont {
    QString Family = QStringLiteral("Liberation Sans");
    double Size = 12;
    TFontStyles Style = 0;
    bool operator==(const TFont&) const = default;
};

enum class TTextAlign { Leading, Center, Trailing };

// Drawing surface with the state the panels rely on: fill colour (areas and texts), stroke
// colour and thickness (lines) and font stay in force until changed, so whatever one panel
// object sets is still set for the next drawing on the same canvas.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    TAlphaColor FillColor = 0xFF000000;
    TAlphaColor StrokeColor = 0xFF000000;
    double StrokeThickness = 1;
    TFont Font;

    virtual void FillRect(const TRectF& rect, double opacity = 1) = 0;
    virtual void DrawLine(const QPointF& from, const QPointF& to, double opacity = 1) = 0;
    virtual void FillEllipse(const TRectF& rect, double opacity = 1) = 0;
    // Text in the fill colour and the current font, aligned inside rect.
    virtual void FillText(const TRectF& rect, const QString& text, bool wordWrap, double opacity,
                          TTextAlign hAlign, TTextAlign vAlign) = 0;
    // Part src of image stretched into dst; highSpeed selects nearest-neighbour sampling.
    virtual void DrawBitmap(const QImage& image, const TRectF& src, const TRectF& dst,
                            double opacity = 1, bool highSpeed = false) = 0;

    // Bounding box of text laid out on one line with the current font, in canvas units.
    QSizeF TextExtent(const QString& text) const;
    double TextWidth(const QString& text) const { return TextExtent(text).width(); }
    double TextHeight(const QString& text) const { return TextExtent(text).height(); }
    // Extent of text word-wrapped at maxWidth with the current font.
    QSizeF WrappedTextExtent(const QString& text, double maxWidth) const;

    // The Qt font that draws Font on this canvas's device.
    QFont QtFont() const;

protected:
    // The device text is measured on; nullptr measures as on a 96-dpi screen.
    virtual const QPaintDevice* MeasureDevice() const { return nullptr; }
};

// Canvas over a QPainter (a widget's paint event, a QImage, a PDF page).
class TPainterCanvas : public TCanvas {
public:
    // painter must be active on device for the canvas's lifetime.
    explicit TPainterCanvas(QPainter& painter);

    void FillRect(const TRectF& rect, double opacity = 1) override;
    void DrawLine(const QPointF& from, const QPointF& to, double opacity = 1) override;
    void FillEllipse(const TRectF& rect, double opacity = 1) override;
    void FillText(const TRectF& rect, const QString& text, bool wordWrap, double opacity,
                  TTextAlign hAlign, TTextAlign vAlign) override;
    void DrawBitmap(const QImage& image, const TRectF& src, const TRectF& dst, double opacity = 1,
                    bool highSpeed = false) override;

    QPainter& Painter() { return m_painter; }

protected:
    const QPaintDevice* MeasureDevice() const override;

private:
    QPainter& m_painter;
};

// Colour conversions between our ARGB value and Qt.
QColor ToQColor(TAlphaColor color);
TAlphaColor FromQColor(const QColor& color);
