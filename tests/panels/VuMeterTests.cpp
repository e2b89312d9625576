#include "Panel.h"
#include "PanelTestSupport.h"
#include "RecordingCanvas.h"
#include "uStringIniFile.h"
#include "uVuMeter.h"
#include "uVuMeterLayout.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

using Kind = TRecordingCanvas::Kind;
using Op = TRecordingCanvas::Op;

const TVuScale kPegel{false, 60, 90, 99, 120};
const TVuScale kFS{true, 0, 0, 0, 0};

// ---- pure rules ------------------------------------------------------------------------------

TEST(VuMeterLayout, SpectraInfoColumnAndRows) {
    // 1190 x 200: spectra 200 wide each, information column 110, bar rows 680 wide.
    const TVuMeterLayout l = VuMeterLayout(1190, 200, true, true, true, kPegel);
    ExpectRect(l.OktavRect0, 0, 0, 200, 200);
    ExpectRect(l.OktavRect1, 200, 0, 400, 200);
    EXPECT_DOUBLE_EQ(l.RectInfo.left(), 400);
    EXPECT_DOUBLE_EQ(l.RectInfo.right(), 510);
    ExpectRect(l.VuRect0, 510, 2, 1190, 91.75);
    ExpectRect(l.VuRect1, 510, 108.25, 1190, 198);
    EXPECT_DOUBLE_EQ(l.RectSkala.top(), 93.4);
    EXPECT_DOUBLE_EQ(l.RectSkala.bottom(), 106.6);
    EXPECT_DOUBLE_EQ(l.VuFontSize, 11);
    EXPECT_DOUBLE_EQ(l.VuTic, 10);
    EXPECT_DOUBLE_EQ(l.SpecTic, 200.0 / 60);

    // Full-scale mode: 90 dB over the same widths.
    const TVuMeterLayout fs = VuMeterLayout(1190, 200, true, true, true, kFS);
    EXPECT_DOUBLE_EQ(fs.VuTic, 600.0 / 90);
    EXPECT_DOUBLE_EQ(fs.SpecTic, 200.0 / 90);

    // One row: the labels sit below it.
    const TVuMeterLayout one = VuMeterLayout(1190, 200, true, true, false, kPegel);
    ExpectRect(one.VuRect0, 510, 0, 1190, 183.5);
    EXPECT_DOUBLE_EQ(one.RectSkala.top(), 185.5);
    EXPECT_DOUBLE_EQ(one.RectSkala.bottom(), 196);

    // A narrow panel: the spectrum slot is 17 % of the width.
    const TVuMeterLayout narrow = VuMeterLayout(500, 200, true, false, true, kPegel);
    ExpectRect(narrow.OktavRect0, 0, 0, 85, 200);
    EXPECT_DOUBLE_EQ(narrow.RectInfo.left(), 85);
    EXPECT_DOUBLE_EQ(narrow.RectInfo.right(), 195);
}

TEST(VuMeterLayout, SpectrumOfChannel1AloneTakesTheFirstSlot) {
    const TVuMeterLayout l = VuMeterLayout(1190, 200, false, true, true, kPegel);
    ExpectRect(l.OktavRect1, 0, 0, 200, 200);
    EXPECT_DOUBLE_EQ(l.RectInfo.left(), 200);
    EXPECT_DOUBLE_EQ(l.SpecTic, 200.0 / 60); // scaled to the full height like the first

    const TVuMeterLayout none = VuMeterLayout(1190, 200, false, false, true, kPegel);
    EXPECT_DOUBLE_EQ(none.RectInfo.left(), 0);
    EXPECT_DOUBLE_EQ(none.VuRect0.left(), 110);
}

TEST(VuMeterLayout, LevelRangeOfOneDecibelOrLess) {
    for (double max : {60.0, 61.0, 59.0}) {
        const TVuMeterLayout l =
            VuMeterLayout(1190, 200, true, true, true, {false, 60, 90, 99, max});
        EXPECT_DOUBLE_EQ(l.VuTic, 600) << max;
        EXPECT_DOUBLE_EQ(l.SpecTic, 200) << max;
    }
}

TEST(VuMeterLayout, LevelToPosition) {
    EXPECT_DOUBLE_EQ(VuPegelToPos(60, kPegel, 10, 510), 525);
    EXPECT_DOUBLE_EQ(VuPegelToPos(120, kPegel, 10, 510), 1125);
    EXPECT_DOUBLE_EQ(VuPegelToPos(150, kPegel, 10, 510), 1425); // not clamped
    EXPECT_DOUBLE_EQ(VuPegelToPos(-90, kFS, 2, 510), 525);
    EXPECT_DOUBLE_EQ(VuPegelToPos(0, kFS, 2, 510), 705);
    EXPECT_DOUBLE_EQ(SpektrumPegelToPos(60, kPegel, 2, 200), 200);
    EXPECT_DOUBLE_EQ(SpektrumPegelToPos(90, kPegel, 2, 200), 140);
    EXPECT_DOUBLE_EQ(SpektrumPegelToPos(-45, kFS, 2, 200), 110);
}

TEST(VuMeterLayout, Segments) {
    struct Case {
        TVuScale scale;
        double value;
        std::vector<double> from; // lower levels of the segments, colour step = position
    };
    const Case cases[] = {
        {kPegel, 95, {60, 90}},
        {kPegel, 100, {60, 90, 99}},
        {kPegel, 60, {}},
        {kPegel, 90, {60}},
        {kPegel, 99.01, {60, 90, 99}},
        {kFS, -6, {-90, -15}},
        {kFS, -5.99, {-90, -15, -6}},
        {kFS, -90, {}},
        {kFS, -1e300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scale.IsFS ? "FS " : "Pegel ") << c.value);
        const QList<TVuSegment> segs = VuSegments(c.value, c.scale);
        ASSERT_EQ(segs.size(), static_cast<qsizetype>(c.from.size()));
        for (qsizetype i = 0; i < segs.size(); ++i) {
            EXPECT_DOUBLE_EQ(segs[i].From, c.from[i]);
            EXPECT_EQ(segs[i].Stufe, i);
        }
    }
}

TEST(VuMeterLayout, BarsAndPeaksAreHeldToTheScale) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        TVuScale scale;
        double level, x;
    } cases[] = {
        {kPegel, 60, 525},
        {kPegel, 95, 875},
        {kPegel, 120, 1125},
        {kPegel, 120.01, 1125},
        {kPegel, 150, 1125},
        {kPegel, 1e9, 1125},
        {kPegel, inf, 1125},
        {kPegel, 59, 525},
        {kPegel, -inf, 525},
        {kFS, -90, 525},
        {kFS, -45, 825},
        {kFS, 0, 1125},
        {kFS, 12, 1125},
        {kFS, -200, 525},
        {{false, 60, 0, 0, 60}, 70, 535}, // a span of 1 dB or less counts as 1 dB
    };
    for (const auto& c : cases) {
        const double tic = c.scale.IsFS ? 600.0 / 90 : 10;
        EXPECT_DOUBLE_EQ(VuPegelToPosImBalken(c.level, c.scale, tic, 510), c.x)
            << (c.scale.IsFS ? "FS " : "Pegel ") << c.level;
    }
    EXPECT_TRUE(std::isnan(VuPegelToPosImBalken(NAN, kPegel, 10, 510)));
}

TEST(VuMeterLayout, PeakMarkerOutline) {
    const QList<TAlphaColor> fs = {0xFF0000FF, 0xFFFFFF00, 0xFFFF0000};
    const QList<TAlphaColor> pegel = {0xFF008000, 0xFFFFFF00, 0xFFFF0000};
    const struct {
        TAlphaColor marker;
        QList<TAlphaColor> segmente;
        std::optional<TAlphaColor> rand;
    } cases[] = {
        {0xFF0000FF, fs, 0xFFFFFFFF},                 // "Lpeak" over full-scale bars
        {0xFF87CEEB, fs, std::nullopt},               // "Lpeak5" stands out from blue
        {0xFF0000FF, pegel, std::nullopt},            // level mode with its defaults
        {0xFF0000FF, {0xFF000080, 0, 0}, 0xFFFFFFFF}, // a preset's navy bars
        {0xFF87CEEB, {0xFF90D0F0, 0, 0}, 0xFF000000}, // light marker, light bars: black
        {0xFF0000FF, {0x400000FF, 0, 0}, 0xFFFFFFFF}, // alpha does not matter
    };
    for (const auto& c : cases)
        EXPECT_EQ(VuPeakRand(c.marker, c.segmente), c.rand) << std::hex << c.marker;
}

TEST(VuMeterLayout, OctaveListEntries) {
    QString list = "50;60,5;x;;1e999;70";
    const double expected[] = {50, 60.5, 0, 0, 0};
    for (double e : expected)
        EXPECT_DOUBLE_EQ(NextOktavWert(list), e);
    EXPECT_EQ(list, "70"); // a number after the last ";" is not read
    EXPECT_DOUBLE_EQ(NextOktavWert(list), 0);
    EXPECT_EQ(list, "70");
}

TEST(VuMeterLayout, Ticks) {
    struct Case {
        TVuScale scale;
        int first, last;
    };
    const Case cases[] = {
        {kFS, -90, 0},
        {kPegel, 60, 120},
        {{false, 55, 0, 0, 120}, 55, 120},
        {{false, 60.5, 0, 0, 62.5}, 60, 62}, // halves to even
        {{false, 61.5, 0, 0, 61.5}, 62, 62},
        {{false, 80, 0, 0, 80}, 80, 80}, // one tick
    };
    for (const Case& c : cases) {
        const TVuTickRange r = VuTickRange(c.scale);
        EXPECT_EQ(r.First, c.first);
        EXPECT_EQ(r.Last, c.last);
    }
    EXPECT_TRUE(VuTickRange({false, 80, 0, 0, 70}).Empty());
    // A hand-edited range too wide to draw, or beyond integers: no ticks instead of a stall.
    EXPECT_TRUE(VuTickRange({false, -1e9, 0, 0, 1e9}).Empty());
    EXPECT_TRUE(VuTickRange({false, 1e300, 0, 0, 1e300}).Empty());

    EXPECT_DOUBLE_EQ(VuTickThickness(55), 1.7);
    EXPECT_DOUBLE_EQ(VuTickThickness(-90), 3);
    EXPECT_DOUBLE_EQ(VuTickThickness(-85), 1.7);
    EXPECT_DOUBLE_EQ(VuTickThickness(0), 3);
    EXPECT_DOUBLE_EQ(VuTickThickness(-7), 1);
}

// ---- the panel object ------------------------------------------------------------------------

constexpr double kU = 89.75 / 56; // grid unit of the rows at 1190 x 200

class VuMeterPanel : public testing::Test {
protected:
    void SetUp() override {
        panel.resize(1190, 200);
        helper = TVuMeterHelper::Init(&panel, &mom, &dos, &info, &kali);
        info.SetAsString("[Kanal 0]\nFilter=A\n[Kanal 1]\n"
                         "[VU_1]\nAnzahl=3\n"
                         "Top_1=0\nHeight_1=16\nSource_1=LAF\nKurz_1=Fast\n"
                         "Top_2=20\nHeight_2=16\nSource_2=LAeq\nKurz_2=Leq\n"
                         "Top_3=40\nHeight_3=16\nSource_3=LCpeak\n");
        kali.SetAsString("[Kanal 0]\nKalibriert=J\n[Kanal 1]\nKalibriert=N\n");
        mom.SetAsString("[Kanal 0]\nLAF=95\nLAeq=100\nLCpeak=50\nLpeak5=59\nLpeak=130\n");
        settings.SetAsString("[Einstellung_1]\nVuModus=Impuls\nSchrift=-1118482\n"
                             "Stift=-8355712\n[Einstellung_3]\nVuModus=FullScale\nGruen=-1\n");
        Apply("Einstellung_1");
    }

    void Apply(const QString& section) { helper->LoadIniValues(&settings, section, "Vu"); }

    TRecordingCanvas Paint() {
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, 1, 1));
        return canvas;
    }

    // Filled rectangles of the bar rows (those right of the information column).
    QList<Op> BarRects(const TRecordingCanvas& c) const {
        QList<Op> out;
        for (const Op& op : c.OfKind(Kind::Rect))
            if (op.rect.left() >= helper->Layout().VuRect0.left())
                out.append(op);
        return out;
    }
    static QList<Op> Texts(const TRecordingCanvas& c, const QString& text) {
        return TextsOf(c, text);
    }
    static QList<Op> Lines(const TRecordingCanvas& c, double thickness) {
        QList<Op> out;
        for (const Op& op : c.OfKind(Kind::Line))
            if (op.thickness == thickness && op.stroke != 0xFF808080)
                out.append(op);
        return out;
    }

    TPanel panel;
    TStringIniFile mom, dos, info, kali, settings;
    std::unique_ptr<TVuMeterHelper> helper;
};

TEST_F(VuMeterPanel, PresetKeysAndTheirDefaults) {
    EXPECT_FALSE(helper->IsFS());
    EXPECT_EQ(helper->ColorFont(), 0xFFEEEEEEu);
    EXPECT_EQ(helper->ColorStroke(), 0xFF808080u);
    EXPECT_EQ(helper->ColorGruen(), 0xFF008000u);
    EXPECT_EQ(helper->ColorGelb(), 0xFFFFFF00u);
    EXPECT_EQ(helper->ColorRot(), 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(helper->Scale().VuMin, 60);
    EXPECT_DOUBLE_EQ(helper->Scale().VuGelb, 90);
    EXPECT_DOUBLE_EQ(helper->Scale().VuRot, 99);
    EXPECT_DOUBLE_EQ(helper->Scale().VuMax, 120);
    EXPECT_TRUE(helper->HasVU1());

    settings.WriteString("Einstellung_1", "VuMin", "55,5");
    settings.WriteString("Einstellung_1", "Gruen", "0x7F00FF00");
    Apply("Einstellung_1");
    EXPECT_DOUBLE_EQ(helper->Scale().VuMin, 55.5);
    EXPECT_EQ(helper->ColorGruen(), 0x7F00FF00u);

    // Full-scale mode: blue first segments whatever "Gruen" says; the range is kept unused.
    Apply("Einstellung_3");
    EXPECT_TRUE(helper->IsFS());
    EXPECT_EQ(helper->ColorGruen(), 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(helper->Scale().VuMin, 55.5);

    // "FullScale" is matched exactly.
    settings.WriteString("Einstellung_3", "VuModus", "fullscale");
    Apply("Einstellung_3");
    EXPECT_FALSE(helper->IsFS());
}

TEST_F(VuMeterPanel, BarsInLevelMode) {
    const TRecordingCanvas c = Paint();
    const QList<Op> rects = BarRects(c);
    // Bar 1 at 95 dB: green 60..95, yellow 90..95. Bar 2 at 100 dB adds red 99..100.
    // Bar 3 at 50 dB: nothing. Row 1 has no values: nothing.
    ASSERT_EQ(rects.size(), 5);
    const double b1 = 2, b2 = 2 + 20 * kU;
    ExpectRect(rects[0].rect, 525, b1, 875, b1 + 16 * kU);
    EXPECT_EQ(rects[0].fill, 0xFF008000u);
    ExpectRect(rects[1].rect, 825, b1, 875, b1 + 16 * kU);
    EXPECT_EQ(rects[1].fill, 0xFFFFFF00u);
    ExpectRect(rects[4].rect, 915, b2, 925, b2 + 16 * kU);
    EXPECT_EQ(rects[4].fill, 0xFFFF0000u);
    EXPECT_EQ(helper->BalkenPosition(1, 0).FRect.top(), 108.25);

    // Value texts and short letters, each centred on its bar.
    const QList<Op> v95 = Texts(c, "95,00");
    ASSERT_EQ(v95.size(), 1);
    ExpectRect(v95[0].rect, 1142, b1, 1188, b1 + 16 * kU);
    EXPECT_EQ(v95[0].hAlign, TTextAlign::Leading);
    EXPECT_EQ(v95[0].vAlign, TTextAlign::Center);
    EXPECT_EQ(v95[0].fill, 0xFFEEEEEEu);
    EXPECT_DOUBLE_EQ(v95[0].font.Size, 11);
    EXPECT_EQ(v95[0].font.Style, TFontStyles(0));
    const QList<Op> fast = Texts(c, "F");
    ASSERT_EQ(fast.size(), 2); // one per row
    ExpectRect(fast[0].rect, 510, b1, 540, b1 + 16 * kU);
    EXPECT_EQ(Texts(c, "L").size(), 2);
    EXPECT_EQ(Texts(c, " ").size(), 2);    // no "Kurz_3": a blank
    EXPECT_EQ(Texts(c, "0,00").size(), 3); // row 1 reads the defaults
}

TEST_F(VuMeterPanel, BarsInFullScaleMode) {
    kali.WriteString("Kanal 0", "FullScale", "110");
    mom.WriteString("Kanal 0", "LAF", "104");
    Apply("Einstellung_3");
    const TRecordingCanvas c = Paint();
    const QList<Op> rects = BarRects(c);
    // -6 dBFS: blue from -90 and yellow from -15; red needs more than -6.
    ASSERT_GE(rects.size(), 2);
    const double tic = 600.0 / 90;
    ExpectRect(rects[0].rect, 525, 2, 525 + 84 * tic, 2 + 16 * kU);
    EXPECT_EQ(rects[0].fill, 0xFF0000FFu);
    EXPECT_NEAR(rects[1].rect.left(), 525 + 75 * tic, 1e-9);
    EXPECT_EQ(rects[1].fill, 0xFFFFFF00u);
    EXPECT_EQ(Texts(c, "-6,00").size(), 1);
    // Channel 1 has no full-scale level: its values are taken as dBFS unchanged.
    EXPECT_DOUBLE_EQ(helper->PegelFS(1), 0);

    // Full-scale ticks -90..0, labels every 10.
    EXPECT_EQ(Texts(c, "-90").size(), 1);
    EXPECT_EQ(Texts(c, "0").size(), 1);
    // + four peak markers (every level from -90 dBFS up has one), the two blue "Lpeak" ones
    // over an outline: they share the blue of the bars.
    EXPECT_EQ(c.OfKind(Kind::Line).size(), 91 * 2 + 4 + 2);
    const QList<Op> rand = Lines(c, kPeakRandDicke);
    ASSERT_EQ(rand.size(), 2);
    EXPECT_EQ(rand[0].stroke, 0xFFFFFFFFu);
}

TEST_F(VuMeterPanel, ScaleTicksAndLabels) {
    settings.WriteString("Einstellung_1", "VuMin", "55");
    Apply("Einstellung_1");
    const TRecordingCanvas c = Paint();
    const QList<Op> lines = c.OfKind(Kind::Line);
    ASSERT_GE(lines.size(), 2);
    // First tick at 55, 1.7 thick, on both rows; the first label is 60.
    const double tic = 600.0 / 65;
    EXPECT_EQ(lines[0].from, QPointF(525, 2));
    EXPECT_EQ(lines[0].to, QPointF(525, 91.75));
    EXPECT_EQ(lines[1].from, QPointF(525, 108.25));
    EXPECT_DOUBLE_EQ(lines[0].thickness, 1.7);
    EXPECT_EQ(lines[0].stroke, 0xFF808080u);
    EXPECT_DOUBLE_EQ(lines[2].thickness, 1);  // 56
    EXPECT_DOUBLE_EQ(lines[10].thickness, 3); // 60
    EXPECT_TRUE(Texts(c, "55").isEmpty());
    const QList<Op> l60 = Texts(c, "60");
    ASSERT_EQ(l60.size(), 1);
    ExpectRect(l60[0].rect, 525 + 5 * tic - 50, 93.4, 525 + 5 * tic + 50, 106.6);
    EXPECT_EQ(l60[0].hAlign, TTextAlign::Center);
    EXPECT_EQ(l60[0].vAlign, TTextAlign::Center);
    EXPECT_EQ(l60[0].fill, 0xFFEEEEEEu);
}

TEST_F(VuMeterPanel, PeakMarkers) {
    const TRecordingCanvas c = Paint();
    const QList<Op> peaks = Lines(c, 3);
    // Row 0: Lpeak5 59 lies below the scale (no marker), Lpeak 130 beyond the scale's end is
    // marked at the end (120 dB). Row 1: both 0, below the scale.
    ASSERT_EQ(peaks.size(), 1);
    EXPECT_EQ(peaks[0].stroke, 0xFF0000FFu);
    EXPECT_EQ(peaks[0].from, QPointF(1125, 2));
    EXPECT_EQ(peaks[0].to, QPointF(1125, 91.75));
    EXPECT_TRUE(Lines(c, kPeakRandDicke).isEmpty()); // blue stands out from the level colours

    mom.WriteString("Kanal 0", "Lpeak5", "60");
    const QList<Op> both = Lines(Paint(), 3);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].stroke, 0xFF87CEEBu); // Lpeak5 first, at exactly the scale start
    EXPECT_DOUBLE_EQ(both[0].from.x(), 525);
}

TEST_F(VuMeterPanel, Spectra) {
    mom.WriteString("Kanal 0", "Oktav", "50;60;70;80;90;100;110;120;140;");
    const TRecordingCanvas c = Paint();
    QList<Op> bands;
    for (const Op& op : c.OfKind(Kind::Rect))
        if (op.rect.right() <= 200)
            bands.append(op);
    // Bands 0 and 1 nothing; 2..4 one segment; 5..8 three.
    ASSERT_EQ(bands.size(), 15);
    const auto y = [](double level) { return 200 - (level - 60) * 200.0 / 60; };
    ExpectRect(bands[0].rect, 50, y(70), 66, 200);
    EXPECT_EQ(bands[0].fill, 0xFF008000u);
    ExpectRect(bands[2].rect, 90, y(90), 106, 200); // the middle band, no yellow at exactly 90
    EXPECT_EQ(bands[2].fill, 0xFF00FF00u);
    ExpectRect(bands[12].rect, 170, y(130), 186, 200); // band 8 capped at 130
    EXPECT_EQ(bands[13].fill, 0xFFFFFF00u);
    ExpectRect(bands[14].rect, 170, y(130), 186, y(99));
    EXPECT_EQ(bands[14].fill, 0xFFFF0000u);

    // Full-scale mode: blue, the middle band cyan, relative to the channel's full-scale level.
    kali.WriteString("Kanal 0", "FullScale", "100");
    Apply("Einstellung_3");
    QList<Op> fs;
    for (const Op& op : Paint().OfKind(Kind::Rect))
        if (op.rect.right() <= 200)
            fs.append(op);
    ASSERT_FALSE(fs.isEmpty());
    EXPECT_EQ(fs[0].fill, 0xFF0000FFu);
    ExpectRect(fs[0].rect, 10, 200 - 40 * 200.0 / 90, 26, 200); // 50 - 100 = -50 dBFS
    EXPECT_EQ(fs[4].fill, 0xFF00FFFFu);
}

TEST_F(VuMeterPanel, SpectrumSwitchesAndBarCount) {
    struct Case {
        const char* spektrum0;
        const char* spektrum1;
        bool has0, has1;
        double infoLeft;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, true, 400}, // missing: shown
        {"o", nullptr, false, true, 200},    // lower-case o hides it
        {"O", "N", true, false, 200},
        {"", "x", false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.spektrum0 ? k.spektrum0 : "-") << "/"
                                        << (k.spektrum1 ? k.spektrum1 : "-"));
        info.DeleteKey("Kanal 0", "Spektrum");
        info.DeleteKey("Kanal 1", "Spektrum");
        if (k.spektrum0)
            info.WriteString("Kanal 0", "Spektrum", k.spektrum0);
        if (k.spektrum1)
            info.WriteString("Kanal 1", "Spektrum", k.spektrum1);
        Apply("Einstellung_1");
        EXPECT_EQ(helper->HasSpektrum0(), k.has0);
        EXPECT_EQ(helper->HasSpektrum1(), k.has1);
        EXPECT_DOUBLE_EQ(helper->Layout().RectInfo.left(), k.infoLeft);
    }

    // More bars than a row holds: the first three are laid out and drawn, the rest ignored.
    info.WriteString("VU_1", "Anzahl", "5");
    info.WriteString("VU_1", "Source_4", "LAF");
    info.WriteString("VU_1", "Height_4", "16");
    Apply("Einstellung_1");
    EXPECT_EQ(BarRects(Paint()).size(), 5);
    for (const char* n : {"-2", "0", "viele"}) {
        info.WriteString("VU_1", "Anzahl", n);
        Apply("Einstellung_1");
        const TRecordingCanvas c = Paint();
        EXPECT_EQ(BarRects(c).size(), QString(n) == "viele" ? 2 : 0) << n; // default 1 bar
    }
}

TEST_F(VuMeterPanel, LowPanelShowsOnlyTheSecondBarsValue) {
    panel.resize(1190, 100);
    helper->Resize();
    TRecordingCanvas c = Paint();
    const TRectF row0 = helper->Layout().VuRect0;
    ASSERT_EQ(Texts(c, "100,00").size(), 1);
    ExpectRect(Texts(c, "100,00")[0].rect, 1142, row0.top(), 1188, row0.bottom());
    EXPECT_TRUE(Texts(c, "95,00").isEmpty());
    EXPECT_TRUE(Texts(c, "F").isEmpty());

    info.WriteString("VU_1", "Anzahl", "1");
    Apply("Einstellung_1");
    c = Paint();
    for (const Op& t : c.OfKind(Kind::Text))
        EXPECT_FALSE(t.text.contains(',')) << t.text.toStdString();
}

TEST_F(VuMeterPanel, LowBarsHaveNoTexts) {
    info.WriteString("VU_1", "Height_1", "3"); // 3 units = 4.8, not above f / 2 = 5.5
    Apply("Einstellung_1");
    const TRecordingCanvas c = Paint();
    EXPECT_TRUE(Texts(c, "95,00").isEmpty());
    EXPECT_TRUE(Texts(c, "F").isEmpty());
    EXPECT_EQ(Texts(c, "100,00").size(), 1);
}

TEST_F(VuMeterPanel, InformationColumn) {
    const TRecordingCanvas c = Paint();
    const QList<Op> filter = Texts(c, "A");
    ASSERT_EQ(filter.size(), 1);
    ExpectRect(filter[0].rect, 400, 2, 510, 91.75);
    EXPECT_EQ(filter[0].font.Style, TFontStyles(fsBold));
    EXPECT_DOUBLE_EQ(filter[0].font.Size, 33);
    EXPECT_EQ(filter[0].fill, 0xFFEEEEEEu);
    EXPECT_EQ(filter[0].hAlign, TTextAlign::Center);
    EXPECT_EQ(filter[0].vAlign, TTextAlign::Leading);
    ASSERT_EQ(Texts(c, "?").size(), 1); // channel 1 without "Filter"

    const QList<Op> kal = Texts(c, "kalibriert");
    ASSERT_EQ(kal.size(), 2);
    EXPECT_EQ(kal[0].fill, 0xFF008000u);
    EXPECT_EQ(kal[0].font.Style, TFontStyles(fsBold));
    EXPECT_DOUBLE_EQ(kal[0].font.Size, 11);
    EXPECT_EQ(kal[0].vAlign, TTextAlign::Trailing);
    EXPECT_EQ(kal[1].fill, 0xFFFF0000u);
    EXPECT_EQ(kal[1].font.Style, TFontStyles(fsBold | fsStrikeOut));
    ExpectRect(kal[1].rect, 400, 108.25, 510, 198);
}

TEST_F(VuMeterPanel, BadInputNeverBreaksAPaint) {
    // A new meter before any preset: one row, no bars, no spectra.
    auto fresh = TVuMeterHelper::Init(&panel, &mom, &dos, &info, &kali);
    fresh->Resize();
    TRecordingCanvas c;
    fresh->Paint(c, RectF(0, 0, 1, 1));
    EXPECT_TRUE(c.OfKind(Kind::Rect).isEmpty());

    // Empty documents and a preset section that does not exist.
    mom.Clear();
    info.Clear();
    kali.Clear();
    Apply("Einstellung_0");
    Paint();

    // Malformed and over-long octave lists, huge and overflowing levels.
    info.SetAsString("[VU_1]\nAnzahl=1\nHeight_1=16\nSource_1=LAF\n");
    mom.SetAsString("[Kanal 0]\nOktav=abc;;1e999;x70\nLAF=1e300\nLpeak=-1e300\n"
                    "[Kanal 1]\nOktav=70;70;70;70;70;70;70;70;70;70;70;70;\n");
    c = Paint();
    qsizetype spectrum1 = 0;
    for (const Op& r : c.OfKind(Kind::Rect)) {
        EXPECT_LE(std::abs(r.rect.right()), 1e6);
        if (r.rect.left() >= 200 && r.rect.right() <= 400)
            ++spectrum1;
    }
    EXPECT_EQ(spectrum1, 9); // nine bands only
    kali.SetAsString("[Kanal 0]\nFullScale=-1e308\n");
    mom.WriteString("Kanal 0", "LAF", "1e308");
    Apply("Einstellung_3");
    c = Paint(); // the value overflows to infinity: drawn to the edge, no text

    // Nonsense ranges and bar layouts from hand-edited files.
    settings.SetAsString("[Einstellung_1]\nVuMin=-1e9\nVuMax=1e9\n");
    info.SetAsString("[VU_1]\nAnzahl=3\nTop_1=2147483647\nHeight_1=-2147483648\nSource_1=L\n");
    mom.SetAsString("[Kanal 0]\nL=0\n");
    Apply("Einstellung_1");
    c = Paint();
    ASSERT_EQ(c.OfKind(Kind::Line).size(), 4); // no ticks for two billion dB, only peaks
    for (const Op& r : c.OfKind(Kind::Rect))
        EXPECT_LE(std::abs(r.rect.top()), 1e6);

    panel.resize(0, 0);
    Apply("Einstellung_1");
    Paint();
}

// Peaks and bars at and beyond the scale's end, in every mode and size: marked at the end,
// never over the value texts at the right.
TEST_F(VuMeterPanel, PeaksAndBarsNeverOverTheValueTexts) {
    // Peaks at, above and far above the scale's end; "nan" is no number and reads as 0, below
    // the scale; 1e308 against a full-scale level of -1e308 lies infinitely far above 0 dBFS.
    const struct {
        const char* peak;
        const char* fullScale; // of both channels
        bool marker;
    } peaks[] = {{"120", "0", true},  {"120,01", "0", true}, {"125", "0", true},
                 {"1e30", "0", true}, {"nan", "200", false}, {"1e308", "-1e308", true}};
    for (const char* preset : {"Einstellung_1", "Einstellung_3"}) {
        for (const QSize size : {QSize(1100, 169), QSize(1100, 100), QSize(700, 169),
                                 QSize(1190, 200), QSize(1920, 300), QSize(400, 169)}) {
            for (const auto& p : peaks) {
                SCOPED_TRACE(testing::Message() << preset << " " << size.width() << "x"
                                                << size.height() << " peak " << p.peak);
                const bool fs = QLatin1String(preset) == QLatin1String("Einstellung_3");
                // 120 dB in either mode: full scale 0 makes it +120 dBFS, far beyond 0.
                for (int k = 0; k < 2; ++k) {
                    const QString kanal = QStringLiteral("Kanal %1").arg(k);
                    kali.WriteString(kanal, "FullScale", p.fullScale);
                    mom.WriteString(kanal, "Lpeak", p.peak);
                    mom.WriteString(kanal, "Lpeak5", p.peak);
                    mom.WriteString(kanal, "LAF", p.peak);
                }
                panel.resize(size);
                Apply(preset);
                const TRecordingCanvas c = Paint();
                const double w = size.width();
                const double ende = fs ? VuPegelToPos(0, kFS, helper->Layout().VuTic,
                                                      helper->Layout().VuRect0.left())
                                       : VuPegelToPos(120, kPegel, helper->Layout().VuTic,
                                                      helper->Layout().VuRect0.left());
                EXPECT_NEAR(ende, w - 65, 1e-9);

                double texteLinks = w;
                for (const Op& t : c.OfKind(Kind::Text))
                    if (t.rect.left() > ende)
                        texteLinks = std::min(texteLinks, t.rect.left());
                EXPECT_EQ(texteLinks, w - 48); // there are value texts, from W - 48

                QList<Op> marker = Lines(c, kPeakDicke);
                ASSERT_EQ(marker.size(), p.marker ? 4 : 0);
                marker << Lines(c, kPeakRandDicke);
                for (const Op& m : marker) {
                    EXPECT_DOUBLE_EQ(m.from.x(), ende);                  // at the scale's end...
                    EXPECT_LT(m.from.x() + m.thickness / 2, texteLinks); // ...clear of the texts
                }
                for (const Op& r : BarRects(c))
                    EXPECT_LE(r.rect.right(), ende);
            }
        }
    }
}

// Full-scale mode: the blue "Lpeak" marker, the sky-blue "Lpeak5" marker, each over the blue,
// yellow and red part of a bar, can be told from the bar on the picture.
TEST_F(VuMeterPanel, FullScalePeakMarkersStandOutOverEverySegment) {
    const auto abstand = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    info.WriteString("VU_1", "Height_1", "56"); // one bar over the whole row
    mom.SetAsString("[Kanal 0]\nLAF=-0,5\n");   // blue from -90, yellow from -15, red from -6
    Apply("Einstellung_3");
    const struct {
        double level;
        QRgb segment;
    } segmente[] = {{-50, qRgb(0, 0, 255)}, {-10, qRgb(255, 255, 0)}, {-3, qRgb(255, 0, 0)}};
    for (const char* key : {"Lpeak", "Lpeak5"}) {
        for (const auto& s : segmente) {
            SCOPED_TRACE(testing::Message() << key << " at " << s.level);
            mom.WriteString("Kanal 0", "Lpeak", "-100");
            mom.WriteString("Kanal 0", "Lpeak5", "-100");
            mom.WriteString("Kanal 0", key, QString::number(s.level).replace('.', ','));
            QImage image(1190, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                TPainterCanvas canvas(painter);
                helper->Paint(canvas, RectF(0, 0, 1190, 200));
            }
            const double x =
                VuPegelToPos(s.level, kFS, helper->Layout().VuTic, helper->Layout().VuRect0.left());
            const int y = 40;
            ASSERT_LT(abstand(image.pixel(static_cast<int>(x) - 8, y), s.segment), 10);
            // Columns near the marker that differ clearly from the segment under it.
            int deutlich = 0;
            for (int col = static_cast<int>(std::floor(x - 3.5)); col <= x + 3.5; ++col)
                deutlich += abstand(image.pixel(col, y), s.segment) > 192;
            EXPECT_GE(deutlich, 2);
        }
    }
}

TEST_F(VuMeterPanel, PaintsOnAnImage) {
    QImage image(1190, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        helper->Paint(canvas, RectF(0, 0, 1190, 200));
    }
    EXPECT_EQ(image.pixelColor(600, 10), QColor(0, 128, 0));      // bar 1 green
    EXPECT_EQ(image.pixelColor(850, 10), QColor(255, 255, 0));    // bar 1 yellow
    EXPECT_EQ(image.pixelColor(920, 40), QColor(255, 0, 0));      // bar 2 red
    EXPECT_EQ(image.pixelColor(1000, 10), QColor(255, 255, 255)); // beyond the value
}

} // namespace
