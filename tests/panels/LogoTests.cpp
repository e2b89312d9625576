// The logo panel: picture choice, fit, clock and the pictures themselves.
#include "Clock.h"
#include "FormatSettings.h"
#include "Panel.h"
#include "RecordingCanvas.h"
#include "foLogos.h"
#include "uLogo.h"
#include "uMyUtils.h"
#include "uStringIniFile.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Each test starts with a picture holder reachable through the global frmLogos, a 400 x 200 panel,
// a helper made for that panel and a clock fixed at 07:05:09, so painted times and layouts are
// predictable.
class LogoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        logos = std::make_unique<TfrmLogos>();
        // The helper finds its pictures through this global. TearDown clears it before the
        // fixture's unique_ptr destroys the holder, so the global is never left pointing at a
        // freed holder.
        frmLogos = logos.get();
        panel.resize(400, 200);
        helper = TLogoHelper::Init(&panel);
        const double t = DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(7, 5, 9)));
        // The lambda holds a copy of t, so every clock reading gives the same time.
        SetClock([t] { return t; });
    }
    void TearDown() override {
        // An empty function replaces the fixed time, so the frozen clock does not carry over into
        // other tests.
        SetClock({});
        frmLogos = nullptr;
    }

    void Apply(const QString& lines) {
        // The lines are put under section Einstellung_2 and read with prefix "Dosis". The
        // DarkSwitch cases show that the logo key itself is read without that prefix.
        settings.SetAsString(QStringLiteral("[Einstellung_2]\n") + lines);
        helper->LoadIniValues(&settings, QStringLiteral("Einstellung_2"), QStringLiteral("Dosis"));
    }

    std::unique_ptr<TfrmLogos> logos;
    TPanel panel;
    TStringIniFile settings;
    std::unique_ptr<TLogoHelper> helper;
};

} // namespace

TEST(LogoPictures, SizesAspectsAndPairs) {
    TfrmLogos holder;
    const struct {
        const QImage* image;
        QSize size;
    } cases[] = {{&holder.imgHoch, {564, 401}},
                 {&holder.imgBreit, {1590, 298}},
                 {&holder.imgHochDunkel, {564, 401}},
                 {&holder.imgBreitDunkel, {1590, 298}},
                 {&holder.imgProt, {582, 413}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.image->size(), c.size);
        EXPECT_TRUE(c.image->hasAlphaChannel());
    }
    // Light and dark members of a pair differ (dark text for light ground and vice versa).
    EXPECT_NE(holder.imgHoch, holder.imgHochDunkel);
    EXPECT_NE(holder.imgBreit, holder.imgBreitDunkel);
}

// The index is 0 or 1 (tall, light or dark) while width / height is at most 2.5, and 2 or 3 (wide)
// above that. No height counts as wide, while no width and the empty rectangle count as tall.
// RectF takes left, top, right, bottom, so (30, 40, 330, 140) is 300 x 100, a ratio of 3.0, and
// gives 2.
TEST(LogoChoice, ByShapeAndDarkSwitch) {
    const struct {
        TRectF area;
        bool dark;
        int index;
    } cases[] = {
        {RectF(0, 0, 250, 100), false, 0},   // exactly 2.5: tall
        {RectF(0, 0, 250, 100), true, 1},    //
        {RectF(0, 0, 250.1, 100), false, 2}, // any wider: wide
        {RectF(0, 0, 250.1, 100), true, 3},  //
        {RectF(0, 0, 1, 0), false, 2},       // no height: wide
        {RectF(0, 0, 0, 100), true, 1},      // no width: tall
        {RectF(0, 0, 0, 0), false, 0},       //
        {RectF(30, 40, 330, 140), false, 2}, // 300 x 100
    };
    TfrmLogos holder;
    // The array is ordered by index, so pictures[index] is the picture LogoBild must return.
    const QImage* pictures[] = {&holder.imgHoch, &holder.imgHochDunkel, &holder.imgBreit,
                                &holder.imgBreitDunkel};
    for (const auto& c : cases) {
        const int index = TLogoHelper::LogoIndex(c.area, c.dark);
        EXPECT_EQ(index, c.index) << c.area.width() << "x" << c.area.height();
        // Comparing addresses checks that LogoBild hands out the holder's own member and not a
        // copy.
        EXPECT_EQ(&TLogoHelper::LogoBild(holder, index), pictures[c.index]);
    }
}

TEST_F(LogoFixture, LayoutAndClockFont) {
    helper->Resize();
    // With a 400 x 200 panel the clock takes the lower quarter, from 150 to 200, and the logo
    // takes the rest.
    EXPECT_EQ(helper->RectUhrzeit(), RectF(0, 150, 400, 200));
    EXPECT_EQ(helper->RectLogo(), RectF(0, 0, 400, 150));
    TFont f;
    f.Family = QStringLiteral("Arial");
    f.Size = 120;
    f.Style = fsBold;
    // The clock font is Arial bold, fitted from 120 to the sample "23:59:59" in the clock
    // rectangle.
    EXPECT_FLOAT_EQ(helper->FontUhrzeit().Size,
                    CalcFontSize(f, QStringLiteral("23:59:59"), helper->RectUhrzeit()));
    EXPECT_EQ(helper->FontUhrzeit().Style, TFontStyles(fsBold));
    EXPECT_EQ(helper->FontUhrzeit().Family, QStringLiteral("Arial"));

    // A large panel never takes the clock above 120.
    panel.resize(4000, 4000);
    helper->Resize();
    // On a 4000 x 4000 panel the fit alone would grow the font, so an exact 120 shows the cap.
    EXPECT_EQ(helper->FontUhrzeit().Size, 120);
}

// An integer LogoInvers other than 0, including -2, gives the dark picture and white text. A value
// of 0, a non-number or a missing key gives the light picture and black text.
TEST_F(LogoFixture, DarkSwitch) {
    const struct {
        QString lines;
        bool dark;
        TAlphaColor colour;
    } cases[] = {
        {QStringLiteral("LogoInvers=1\n"), true, 0xFFFFFFFF},
        {QStringLiteral("LogoInvers=-2\n"), true, 0xFFFFFFFF},
        {QStringLiteral("LogoInvers=0\n"), false, 0xFF000000},
        {QStringLiteral("LogoInvers=J\n"), false, 0xFF000000},
        {QStringLiteral("DosisLogoInvers=1\n"), false, 0xFF000000}, // no prefix on this key
        {QString(), false, 0xFF000000},
    };
    EXPECT_EQ(helper->ColorFont(), 0u); // invisible until a preset is applied
    for (const auto& c : cases) {
        Apply(c.lines);
        EXPECT_EQ(helper->LogoDunkel(), c.dark) << c.lines.toStdString();
        EXPECT_EQ(helper->ColorFont(), c.colour) << c.lines.toStdString();
    }
}

TEST_F(LogoFixture, PaintDrawsClockThenFittedPicture) {
    panel.resize(300, 200);
    Apply(QStringLiteral("LogoInvers=1\n"));
    TRecordingCanvas canvas;
    canvas.FillColor = 0xFF00FF00;
    // The canvas fill was set to green beforehand and the clock records white, so Paint sets its
    // own fill colour. The 1 x 1 paint rectangle plays no part in the layout, which comes from the
    // 300 x 200 panel.
    helper->Paint(canvas, RectF(0, 0, 1, 1));
    ASSERT_EQ(canvas.Ops.size(), 2);

    const auto& clock = canvas.Ops.at(0);
    EXPECT_EQ(clock.kind, TRecordingCanvas::Kind::Text);
    EXPECT_EQ(clock.text, QStringLiteral("07:05:09"));
    EXPECT_EQ(clock.rect, RectF(0, 150, 300, 200));
    EXPECT_EQ(clock.fill, 0xFFFFFFFFu);
    EXPECT_EQ(clock.font, helper->FontUhrzeit());
    EXPECT_EQ(clock.hAlign, TTextAlign::Center);
    EXPECT_EQ(clock.vAlign, TTextAlign::Center);
    EXPECT_FALSE(clock.wordWrap);

    // 300 x 150 is below 2.5: the tall dark picture, fitted into the logo area.
    const auto& picture = canvas.Ops.at(1);
    EXPECT_EQ(picture.kind, TRecordingCanvas::Kind::Bitmap);
    EXPECT_EQ(picture.imageSize, QSize(564, 401));
    // With the logo area 300 x 150, the ratio is 2.0, so the preset's dark switch picks the tall
    // dark picture (index 1).
    EXPECT_EQ(picture.rect, BitmapEinpassenRect(QSizeF(564, 401), RectF(0, 0, 300, 150)));

    // A wide panel takes the wide picture; the clock shows the locale's time separator.
    TFormatSettings fs = FormatSettings();
    fs.TimeSeparator = QLatin1Char('.');
    // The separator is set to '.' only for this paint and put back to ':' straight after, before
    // any assertion can stop the test, so later tests see ':'.
    SetFormatSettings(fs);
    panel.resize(1000, 200);
    helper->Resize();
    TRecordingCanvas wide;
    helper->Paint(wide, TRectF());
    fs.TimeSeparator = QLatin1Char(':');
    SetFormatSettings(fs);
    EXPECT_EQ(wide.Ops.at(0).text, QStringLiteral("07.05.09"));
    // The 1000 x 150 logo area has a ratio of about 6.7, so a wide picture is chosen, the dark one
    // because LogoInvers=1 still applies. Both wide pictures are 1590 x 298.
    EXPECT_EQ(wide.Ops.at(1).imageSize, QSize(1590, 298));
    EXPECT_EQ(wide.Ops.at(1).rect, BitmapEinpassenRect(QSizeF(1590, 298), RectF(0, 0, 1000, 150)));
}

// With no picture holder, Paint still draws the clock. Apply with empty lines gives the light
// setting, so the text is black.
TEST_F(LogoFixture, PaintWithoutPictureHolderDrawsTheClockOnly) {
    frmLogos = nullptr;
    Apply(QString());
    TRecordingCanvas canvas;
    helper->Paint(canvas, TRectF());
    ASSERT_EQ(canvas.Ops.size(), 1);
    EXPECT_EQ(canvas.Ops.at(0).fill, 0xFF000000u);
}
