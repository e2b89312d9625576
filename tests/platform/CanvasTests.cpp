/*
 * Checks the drawing layer: ARGB colours converted to and from QColor, text measured at different
 * font sizes, a QPainter-backed canvas drawing into an image, and the recording canvas that keeps
 * the state of every call. Panel tests check two more rules: canvas state set by one panel's paint
 * handler is still set when the next panel of the same window paints, and an exception thrown in a
 * paint handler ends up in the error record instead of leaving render().
 */
#include "Canvas.h"
#include "ErrorReporting.h"
#include "Panel.h"
#include "RecordingCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(Canvas, ColoursRoundTripAsArgb) {
    EXPECT_EQ(ToQColor(0xFF008000), QColor(0, 128, 0));
    EXPECT_EQ(FromQColor(QColor(0, 128, 0)), 0xFF008000u);
    // Read as a signed 32-bit number, the same ARGB pattern is -16744448; colours are written in
    // that form, as in the Schrift entry of the minute-table test.
    EXPECT_EQ(static_cast<std::int32_t>(0xFF008000u), -16744448);
}

TEST(Canvas, TextExtentScalesWithTheFontSize) {
    TRecordingCanvas c;
    c.Font.Size = 12;
    const QSizeF small = c.TextExtent("199,9");
    c.Font.Size = 240;
    const QSizeF big = c.TextExtent("199,9");
    ASSERT_GT(small.width(), 0);
    // 240 / 12 = 20, so both width and height should grow about twentyfold; the tolerance allows
    // for font hinting.
    EXPECT_NEAR(big.width() / small.width(), 20.0, 0.5);
    EXPECT_NEAR(big.height() / small.height(), 20.0, 0.5);
    c.Font.Size = 0;
    EXPECT_EQ(c.TextExtent("x"), QSizeF(0, 0));
}

TEST(Canvas, PainterCanvasDrawsFillsLinesAndText) {
    QImage img(100, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TPainterCanvas c(p);
        c.FillColor = 0xFF008000;
        c.FillRect(RectF(0, 0, 10, 10));
        c.StrokeColor = 0xFFFF0000;
        c.StrokeThickness = 3;
        c.DrawLine({20, 30}, {80, 30});
        c.FillColor = 0xFF000000;
        c.Font.Size = 20;
        c.FillText(RectF(0, 35, 100, 60), "Hallo", false, 1, TTextAlign::Center,
                   TTextAlign::Center);
    }
    // (5, 5) lies inside the green 10 x 10 fill, and (50, 30) lies on the 3-pixel red line from x
    // 20 to 80.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 128, 0));
    EXPECT_EQ(img.pixelColor(50, 30), QColor(255, 0, 0));
    int dark = 0;
    for (int y = 35; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            dark += img.pixelColor(x, y).lightness() < 128;
    // Only a rough check that the text was drawn: more than 20 dark pixels in the band below y 35.
    EXPECT_GT(dark, 20);
}

TEST(Canvas, RecordingCanvasKeepsTheStateOfEachCall) {
    TRecordingCanvas c;
    c.FillColor = 0xFF008000;
    c.FillEllipse(RectF(116, 300, 123.7, 307.7));
    c.Font.Size = 30;
    c.Font.Style = fsBold;
    c.FillText(RectF(0, 0, 10, 10), "x", false, 1, TTextAlign::Trailing, TTextAlign::Center);
    ASSERT_EQ(c.Ops.size(), 2);
    EXPECT_EQ(c.Ops[0].kind, TRecordingCanvas::Kind::Ellipse);
    EXPECT_EQ(c.Ops[0].fill, 0xFF008000u);
    // The rectangle takes left, top, right and bottom, so its width is 123.7 - 116 = 7.7.
    EXPECT_DOUBLE_EQ(c.Ops[0].rect.width(), 7.7);
    EXPECT_EQ(c.Ops[1].font.Size, 30);
    EXPECT_EQ(c.OfKind(TRecordingCanvas::Kind::Text).size(), 1);
}

TEST(Panel, CanvasStateCarriesOverBetweenPanelsOfOneWindow) {
    QWidget window;
    window.resize(200, 100);
    auto* a = new TPanel(&window);
    auto* b = new TPanel(&window);
    a->setGeometry(0, 0, 100, 100);
    b->setGeometry(100, 0, 100, 100);
    TAlphaColor seen = 0;
    // Panel b paints after a and sees a's fill colour, so a paint handler has to set every canvas
    // property it uses and cannot count on defaults.
    a->OnPaint = [](TPanel*, TCanvas& c, const TRectF&) { c.FillColor = 0xFF123456; };
    b->OnPaint = [&](TPanel*, TCanvas& c, const TRectF&) { seen = c.FillColor; };
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    window.render(&img);
    EXPECT_EQ(seen, 0xFF123456u);
}

TEST(Panel, PaintErrorsAreReportedNotThrown) {
    ErrorReporting::ClearRecorded();
    TPanel p;
    p.resize(10, 10);
    p.OnPaint = [](TPanel*, TCanvas&, const TRectF&) { throw std::runtime_error("kaputt"); };
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    p.render(&img);
    EXPECT_EQ(ErrorReporting::Recorded(), QStringList{"kaputt"});
}

} // namespace

namespace {

TEST(Canvas, ControlCodesOfAWindowsSenderDoNotCutTheText) {
    TRecordingCanvas c;
    c.Font.Size = 20;
    const QString cut = QStringLiteral("Man") + QChar(0x9C) + QStringLiteral("uvre und Bühne");
    const QString plain = QStringLiteral("Man uvre und Bühne");
    // The control character 0x9C must measure like a space; otherwise the text after it would drop
    // out of the width.
    EXPECT_DOUBLE_EQ(c.TextWidth(cut), c.TextWidth(plain));
}

} // namespace
