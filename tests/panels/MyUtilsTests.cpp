// Text fitting, canvas font setting and picture fitting shared by the panels.
#include "RecordingCanvas.h"
#include "uMyUtils.h"

#include <QImage>
#include <gtest/gtest.h>
#include <limits>

namespace {

TFont MakeFont(double size, TFontStyles style, const QString& family = QStringLiteral("Arial")) {
    TFont f;
    f.Family = family;
    f.Size = size;
    f.Style = style;
    return f;
}

// The canvas's own measure of text in font.
QSizeF CanvasExtent(const TFont& font, const QString& text) {
    TRecordingCanvas canvas;
    canvas.Font = font;
    return canvas.TextExtent(text);
}

} // namespace

TEST(MyUtilsMeasure, AgreesWithTheCanvasMeasure) {
    // The fit measures without a canvas at hand (layout in Resize); a drift from the canvas's
    // own measure would make the fitted text overflow or shrink on screen.
    const struct {
        TFont font;
        QString text;
    } cases[] = {
        {MakeFont(240, fsBold), QStringLiteral("199,9")},
        {MakeFont(24, 0), QStringLiteral("Max(A, C) Leq 30 Sekunden")},
        {MakeFont(120, fsBold), QStringLiteral("23:59:59")},
        {MakeFont(13.7, fsItalic, QStringLiteral("Helvetica")), QStringLiteral("Pegel ÄÖÜ")},
    };
    for (const auto& c : cases) {
        const QSizeF mine = MeasureText(c.font, c.text);
        const QSizeF canvas = CanvasExtent(c.font, c.text);
        EXPECT_NEAR(mine.width(), canvas.width(), 1e-6) << c.text.toStdString();
        EXPECT_NEAR(mine.height(), canvas.height(), 1e-6) << c.text.toStdString();
        EXPECT_GT(mine.width(), 0);
    }
}

TEST(MyUtilsCalcFontSize, FollowsTheFitRule) {
    TRecordingCanvas canvas;
    const TFont value = MakeFont(240, fsBold);
    const QString sample = QStringLiteral("199,9");
    const QSizeF ext = CanvasExtent(value, sample);

    // Too wide at 240 for a rectangle 300 wide: the width decides.
    EXPECT_FLOAT_EQ(CalcFontSize(canvas, value, sample, RectF(0, 0, 300, 5000)),
                    static_cast<float>(240.0 * 276.0 / (ext.width() + 0.001)));
    // A flat rectangle: the height decides.
    EXPECT_FLOAT_EQ(CalcFontSize(canvas, value, sample, RectF(0, 0, 50000, 100)),
                    static_cast<float>(100 * 0.92 * 240.0 / (ext.height() + 0.001)));
    // Where the text fits within 92 % both ways it keeps the start size exactly.
    const TFont small = MakeFont(24, 0);
    EXPECT_EQ(CalcFontSize(canvas, small, QStringLiteral("(A) Leq"), RectF(10, 10, 2000, 500)),
              24.0f);
    // Exactly at 92 % of the width: the fit would give the start size itself, never more.
    const double w = CanvasExtent(small, QStringLiteral("x")).width();
    EXPECT_LE(
        CalcFontSize(canvas, small, QStringLiteral("x"), RectF(0, 0, (w + 0.001) / 0.92, 1000)),
        24.0f);
}

TEST(MyUtilsCalcFontSize, EdgeCases) {
    TRecordingCanvas canvas;
    const TFont f = MakeFont(120, fsBold);
    // An empty text keeps the start size, even in a tiny rectangle.
    EXPECT_EQ(CalcFontSize(canvas, f, QString(), RectF(0, 0, 3, 2)), 120.0f);
    // A rectangle of no width or no height gives size 0.
    EXPECT_EQ(CalcFontSize(canvas, f, QStringLiteral("23:59:59"), RectF(5, 5, 5, 80)), 0.0f);
    EXPECT_EQ(CalcFontSize(canvas, f, QStringLiteral("23:59:59"), RectF(5, 5, 400, 5)), 0.0f);
    // Neither the canvas nor the font passed in changes.
    canvas.Font = MakeFont(9, fsItalic);
    TFont copy = f;
    CalcFontSize(canvas, copy, QStringLiteral("23:59:59"), RectF(0, 0, 10, 10));
    EXPECT_EQ(copy, f);
    EXPECT_EQ(canvas.Font, MakeFont(9, fsItalic));
    EXPECT_TRUE(canvas.Ops.isEmpty());
}

TEST(MyUtilsCalcFontSize, BeyondTheSampleOnlyWiderTextsShrink) {
    // The font was fitted to the sample elsewhere; only a text wider than the sample is fitted
    // again, by the same rule, and a narrower one keeps the size even where the rule would
    // differ slightly (a rectangle the sample does not fill).
    const TFont font = MakeFont(100, fsBold);
    const QString sample = QStringLiteral("199,9");
    const TRectF rect = RectF(0, 0, 400, 100);
    for (const QString& text : {QStringLiteral("95,0"), sample, QStringLiteral("-")})
        EXPECT_EQ(CalcFontSizeBeyondSample(font, text, sample, rect), 100.0f) << text.toStdString();
    for (const QString& text : {QStringLiteral("1000,0"), QStringLiteral("12345,6")}) {
        const float size = CalcFontSizeBeyondSample(font, text, sample, rect);
        EXPECT_EQ(size, CalcFontSize(font, text, rect)) << text.toStdString();
        EXPECT_LE(MeasureText(MakeFont(size, fsBold), text).width(), 0.92 * 400 + 1e-3)
            << text.toStdString();
    }
}

TEST(MyUtilsCanvasSetFont, SetsColourSizeAndStyleKeepsFamily) {
    TRecordingCanvas canvas;
    canvas.Font = MakeFont(12, fsItalic, QStringLiteral("Liberation Mono"));
    CanvasSetFont(canvas, fsBold, 0xFF123456, 17.5f);
    canvas.FillText(RectF(0, 0, 100, 20), QStringLiteral("x"), false, 1, TTextAlign::Leading,
                    TTextAlign::Leading);
    const auto& op = canvas.Ops.at(0);
    EXPECT_EQ(op.fill, 0xFF123456u);
    EXPECT_EQ(op.font.Size, 17.5);
    EXPECT_EQ(op.font.Style, TFontStyles(fsBold));
    EXPECT_EQ(op.font.Family, QStringLiteral("Liberation Mono"));
}

TEST(MyUtilsBitmapEinpassen, FitsCentredWithMargin) {
    const struct {
        const char* name;
        QSize picture;
        TRectF target;
        TRectF expected;
    } cases[] = {
        // Twice as wide as high in a square: across the middle, 90 % of the width and of half
        // the height.
        {"wide in square", {200, 100}, RectF(0, 0, 100, 100), RectF(5, 27.5, 95, 72.5)},
        // Same aspect as the target: the central 90 % both ways.
        {"same aspect", {100, 50}, RectF(0, 0, 200, 100), RectF(10, 5, 190, 95)},
        // Tall picture in a square that does not start at the origin: centred in the target.
        {"tall, offset", {100, 200}, RectF(50, 20, 250, 220), RectF(105, 30, 195, 210)},
        // The logo panel's wide picture in a wide area.
        {"wide logo",
         {1590, 298},
         RectF(0, 0, 1000, 100),
         RectF(500 - 0.45 * 1590 * 100 / 298.001, 5, 500 + 0.45 * 1590 * 100 / 298.001, 95)},
    };
    for (const auto& c : cases) {
        TRecordingCanvas canvas;
        QImage image(c.picture, QImage::Format_ARGB32);
        image.fill(Qt::red);
        BitmapEinpassen(canvas, image, c.target);
        ASSERT_EQ(canvas.Ops.size(), 1) << c.name;
        const auto& op = canvas.Ops.at(0);
        EXPECT_EQ(op.kind, TRecordingCanvas::Kind::Bitmap) << c.name;
        EXPECT_EQ(op.src, RectF(0, 0, c.picture.width(), c.picture.height())) << c.name;
        EXPECT_EQ(op.imageSize, c.picture) << c.name;
        EXPECT_EQ(op.opacity, 1.0) << c.name;
        EXPECT_NEAR(op.rect.left(), c.expected.left(), 1e-2) << c.name;
        EXPECT_NEAR(op.rect.top(), c.expected.top(), 1e-2) << c.name;
        EXPECT_NEAR(op.rect.right(), c.expected.right(), 1e-2) << c.name;
        EXPECT_NEAR(op.rect.bottom(), c.expected.bottom(), 1e-2) << c.name;
    }
}

TEST(MyUtilsBitmapEinpassen, ExactFormulaAndEmptyTarget) {
    // The 0.001 in the aspects shows in the exact numbers.
    const TRectF r = BitmapEinpassenRect(QSizeF(200, 100), RectF(0, 0, 100, 100));
    const double h = 100.0 * 100 / 200.001;
    const double top = (100 - h) / 2;
    EXPECT_DOUBLE_EQ(r.top(), top + 0.05 * h);
    EXPECT_DOUBLE_EQ(r.bottom(), top + h - 0.05 * h);
    EXPECT_DOUBLE_EQ(r.left(), 5);
    EXPECT_DOUBLE_EQ(r.right(), 95);
    // A target without height leaves an invisible picture.
    const TRectF flat = BitmapEinpassenRect(QSizeF(200, 100), RectF(10, 10, 300, 10));
    EXPECT_EQ(flat.height(), 0);
}

TEST(MyUtilsToSingle, RejectsWhatIsNoSingle) {
    EXPECT_EQ(ToSingle(71.3, 0), 71.3f);
    EXPECT_EQ(ToSingle(-5, 0), -5.0f);
    EXPECT_EQ(ToSingle(std::numeric_limits<double>::quiet_NaN(), 7), 7.0f);
    EXPECT_EQ(ToSingle(std::numeric_limits<double>::infinity(), 7), 7.0f);
    EXPECT_EQ(ToSingle(1e300, 7), 7.0f);
    EXPECT_EQ(ToSingle(-1e300, 7), 7.0f);
}
