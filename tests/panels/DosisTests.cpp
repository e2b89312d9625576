#include "Panel.h"
#include "PanelTestSupport.h"
#include "RecordingCanvas.h"
#include "uDosis.h"
#include "uDosisLayout.h"
#include "uMyUtils.h"
#include "uStringIniFile.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Kind = TRecordingCanvas::Kind;
using Op = TRecordingCanvas::Op;

// ---- layout ----------------------------------------------------------------------------------

TEST(DosisLayout, WorkedSizes) {
    struct Case {
        double w, h, m, len, x1, x2, posLeft, posRight;
    };
    const Case cases[] = {
        {600, 200, 75, 576, 12, 588, 60, 516},
        {300, 80, 30, 288, 6, 294, 46, 234},
        // The margins would leave -4 for the scale: it takes the full width instead.
        {100, 100, 20, 96, 2, 98, 2, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const TDosisLayout l = DosisLayout(c.w, c.h, false);
        EXPECT_DOUBLE_EQ(l.M, c.m);
        EXPECT_DOUBLE_EQ(l.Len, c.len);
        EXPECT_DOUBLE_EQ(l.X1, c.x1);
        EXPECT_DOUBLE_EQ(l.X2, c.x2);
        EXPECT_DOUBLE_EQ(l.PosLeft, c.posLeft);
        EXPECT_DOUBLE_EQ(l.PosRight, c.posRight);
    }
}

TEST(DosisLayout, BarAndScaleOfOneAndTwoChannels) {
    const TDosisLayout one = DosisLayout(600, 200, false);
    ExpectRect(one.RectDosis[0], 12, 43.75, 588, 118.75);
    ExpectRect(one.RectSkala, 12, 122.5, 588, 152.5);

    // Two channels: the scale sits between the bars.
    const TDosisLayout two = DosisLayout(600, 200, true);
    ExpectRect(two.RectDosis[0], 12, 6.25, 588, 81.25);
    ExpectRect(two.RectSkala, 12, 85, 588, 115);
    ExpectRect(two.RectDosis[1], 12, 118.75, 588, 193.75);
}

TEST(DosisLayout, ScaleFontThicknessAndSpacing) {
    const TDosisSkala wide = DosisSkala(DosisLayout(600, 200, false).RectSkala);
    EXPECT_DOUBLE_EQ(wide.FontSize, 15);
    EXPECT_DOUBLE_EQ(wide.Thickness, 1.875);
    EXPECT_EQ(wide.Spacing, 20);

    const TDosisSkala narrow = DosisSkala(DosisLayout(300, 80, false).RectSkala);
    EXPECT_EQ(narrow.Spacing, 50);         // strip 288 wide, under 300
    EXPECT_DOUBLE_EQ(narrow.FontSize, 6);  // half the strip's height 12
    EXPECT_DOUBLE_EQ(narrow.Thickness, 1); // 0.75 raised to 1

    EXPECT_DOUBLE_EQ(DosisSkala(RectF(0, 0, 2000, 100)).FontSize, 18);
    EXPECT_DOUBLE_EQ(DosisSkala(RectF(0, 0, 2000, 100)).Thickness, 2);
}

TEST(DosisLayout, PercentToPositionIsNotClamped) {
    const TDosisLayout l = DosisLayout(600, 200, false);
    EXPECT_DOUBLE_EQ(DosisProz2Pos(l, 0), 60);
    EXPECT_DOUBLE_EQ(DosisProz2Pos(l, 150), 516);
    EXPECT_DOUBLE_EQ(DosisProz2Pos(l, 75), 288);
    EXPECT_DOUBLE_EQ(DosisProz2Pos(l, 300), 972);
    EXPECT_DOUBLE_EQ(DosisProz2Pos(l, -150), -396);
}

TEST(DosisLayout, SymbolBoxIsCentredLeftOfTheScale) {
    // Area (12, 122.5) to (60, 152.5): 48 x 30, so a square of 15.
    ExpectRect(DosisSymbolBox(DosisLayout(600, 200, false)), 28.5, 130, 43.5, 145);
}

TEST(DosisLayout, BackgroundSegments) {
    struct Seg {
        double from, to;
        TAlphaColor color;
    };
    constexpr TAlphaColor g = 0xFF008000, y = 0xFFFFFF00, r = 0xFFFF0000;
    struct Case {
        double zeitdosis;
        std::vector<Seg> expected;
    };
    const Case cases[] = {
        {50, {{0, 50, g}, {50, 100, y}, {100, 150, r}}},
        {0, {{0, 100, y}, {100, 150, r}}}, // no green; yellow starts at 0 %
        {100, {{0, 100, g}, {100, 150, r}}},
        {120, {{0, 120, g}, {100, 150, r}}}, // yellow would run backwards
        {400, {{0, 150, g}, {100, 150, r}}}, // green stops at the scale's end
        {-10, {{-10, 100, y}, {100, 150, r}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeitdosis);
        const QList<TDosisSegment> got = DosisHintergrund(c.zeitdosis);
        ASSERT_EQ(got.size(), static_cast<qsizetype>(c.expected.size()));
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].From, c.expected[i].from);
            EXPECT_DOUBLE_EQ(got[i].To, c.expected[i].to);
            EXPECT_EQ(got[i].Color, c.expected[i].color);
        }
    }
}

TEST(DosisLayout, BarSegmentsAndTextKeepToTheirAreas) {
    const TDosisLayout l = DosisLayout(600, 200, true);
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double dosis;
        double barRight; // the black bar runs from 0 % (x 60) to here
        bool aufBalken;  // the text stands on the bar, left of the scale's end
    };
    const Case cases[] = {
        {75, 288, false},   {150, 516, false}, {150.1, 516.304, true},
        {160, 546.4, true}, {1e30, 588, true}, {inf, 588, true},
        {-50, 60, false},   {-inf, 60, false}, {nan, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dosis);
        for (int k = 0; k < 2; ++k) {
            const TRectF bar = l.RectDosis[k];
            ExpectRect(DosisBalken(l, k, c.dosis), 60, bar.top() + 15, c.barRight,
                       bar.bottom() - 15, 1e-9);
            const TDosisText t = DosisTextBox(l, k, c.dosis);
            EXPECT_EQ(t.AufBalken, c.aufBalken);
            ExpectRect(t.Rect, c.aufBalken ? 516 - 72 : 519, bar.top() + 18.75, 588,
                       bar.bottom() - 18.75);
        }
    }

    // Segments of a time dose far out of range stay on the scale, 0 % to 150 %.
    for (const TDosisSegment seg :
         {TDosisSegment{-1e30, 100, 0}, TDosisSegment{0, 1e30, 0}, TDosisSegment{-inf, nan, 0}}) {
        const TRectF r = DosisSegmentRect(l, 1, seg);
        EXPECT_GE(r.left(), 60);
        EXPECT_LE(r.right(), 516);
        EXPECT_LE(r.left(), r.right());
    }
}

// ---- the panel object ------------------------------------------------------------------------

class DosisPanel : public testing::Test {
protected:
    void SetUp() override {
        panel.resize(600, 200);
        helper = TDosisHelper::Init(&panel, &mom, &dos, &info);
        info.SetAsString("[Kanal 0]\nFilter=A\n[Kanal 1]\nFilter=C\n");
        dos.SetAsString("[Allgemein]\nZeitdosis=50\n[Kanal 0]\nDosisLimiter=75\n"
                        "[Kanal 1]\nDosisLimiter=30\n");
        mom.SetAsString("[Allgemein]\nMessung=J\n");
        settings.SetAsString("[Einstellung_1]\nSchrift=-1118482\nDosis1=72\nDosis2=71,9\n");
    }

    void Apply() { helper->LoadIniValues(&settings, "Einstellung_1", "Dosis"); }

    TRecordingCanvas Paint() {
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, 1, 1));
        return canvas;
    }

    static QList<Op> Texts(const TRecordingCanvas& c, const QString& text) {
        return TextsOf(c, text);
    }

    // The size a text fitted into rect from start size and style gets.
    static double Fitted(const QString& text, const TRectF& rect, double start, TFontStyles style) {
        TRecordingCanvas c;
        TFont font;
        font.Size = start;
        font.Style = style;
        return CalcFontSize(c, font, text, rect);
    }

    TPanel panel;
    TStringIniFile mom, dos, info, settings;
    std::unique_ptr<TDosisHelper> helper;
};

TEST_F(DosisPanel, PresetValuesAndChannelNames) {
    Apply();
    EXPECT_EQ(helper->ColorFont(), 0xFFEEEEEEu);
    EXPECT_DOUBLE_EQ(helper->Dosis100(0), 72); // 72 itself stays
    EXPECT_DOUBLE_EQ(helper->Dosis100(1), 99); // below 72: the usual 99
    EXPECT_EQ(helper->Kanalname(0), "A");
    EXPECT_EQ(helper->Kanalname(1), "C");
    EXPECT_EQ(helper->GetLegende(0), "bez. 72,0");

    // A preset section that does not exist: the readers' defaults.
    helper->LoadIniValues(&settings, "Einstellung_0", "Dosis");
    EXPECT_EQ(helper->ColorFont(), 0xFF000000u);
    EXPECT_DOUBLE_EQ(helper->Dosis100(0), 99);
    settings.SetAsString("[Einstellung_1]\nDosis1=abc\nSchrift=grün\n");
    Apply();
    EXPECT_DOUBLE_EQ(helper->Dosis100(0), 99);
    EXPECT_EQ(helper->ColorFont(), 0xFF000000u);
}

TEST_F(DosisPanel, PaintsThePanelAt600By200) {
    Apply();
    const TRecordingCanvas c = Paint();

    // Scale: eight ticks 0..140, each a line at the top and one at the bottom of the strip.
    const QList<Op> lines = c.OfKind(Kind::Line);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0].from, QPointF(60, 122.5));
    EXPECT_EQ(lines[0].to, QPointF(60, 130));
    EXPECT_EQ(lines[1].from, QPointF(60, 145));
    EXPECT_EQ(lines[1].to, QPointF(60, 152.5));
    EXPECT_DOUBLE_EQ(lines[2].from.x(), 120.8);
    EXPECT_DOUBLE_EQ(lines[14].from.x(), 60 + 456.0 * 140 / 150);
    for (const Op& l : lines) {
        EXPECT_EQ(l.stroke, 0xFF808080u);
        EXPECT_DOUBLE_EQ(l.thickness, 1.875);
    }
    const QList<Op> label20 = Texts(c, "20");
    ASSERT_EQ(label20.size(), 1);
    ExpectRect(label20[0].rect, 60 + 456.0 * 12 / 150, 128.5, 60 + 456.0 * 28 / 150, 146.5);
    EXPECT_EQ(label20[0].fill, 0xFF808080u);
    EXPECT_DOUBLE_EQ(label20[0].font.Size, 15);
    EXPECT_TRUE(Texts(c, "150").isEmpty());

    // Measuring: a dot in the symbol box.
    const QList<Op> dots = c.OfKind(Kind::Ellipse);
    ASSERT_EQ(dots.size(), 1);
    ExpectRect(dots[0].rect, 28.5, 130, 43.5, 145);
    EXPECT_EQ(dots[0].fill, 0xFFEEEEEEu);

    // Time dose right of the scale, fitted from twice the scale font.
    const QList<Op> zeit = Texts(c, "50,0%");
    ASSERT_EQ(zeit.size(), 1);
    ExpectRect(zeit[0].rect, 516, 122.5, 588, 152.5);
    EXPECT_EQ(zeit[0].fill, 0xFFEEEEEEu);
    EXPECT_FLOAT_EQ(zeit[0].font.Size, Fitted("50,0%", zeit[0].rect, 30, 0));
    EXPECT_EQ(zeit[0].hAlign, TTextAlign::Center);
    EXPECT_EQ(zeit[0].vAlign, TTextAlign::Center);

    // Name block left of 0 %: the name bold at the top, the reference level at the bottom.
    const TRectF nameBox = RectF(12, 43.75, 56, 118.75);
    const QList<Op> name = Texts(c, "A");
    ASSERT_EQ(name.size(), 1);
    EXPECT_EQ(name[0].rect, nameBox);
    EXPECT_EQ(name[0].font.Style, TFontStyles(fsBold));
    EXPECT_FLOAT_EQ(name[0].font.Size, Fitted("A", nameBox, 50, fsBold));
    EXPECT_EQ(name[0].vAlign, TTextAlign::Leading);
    const QList<Op> pegel = Texts(c, "72,0 dB");
    ASSERT_EQ(pegel.size(), 1);
    EXPECT_EQ(pegel[0].font.Style, TFontStyles(0));
    EXPECT_FLOAT_EQ(pegel[0].font.Size, Fitted("72,0 dB", nameBox, 25, 0));
    EXPECT_EQ(pegel[0].vAlign, TTextAlign::Trailing);

    // Bar: green to the time dose, yellow to 100 %, red to 150 %, then the black dose bar.
    const QList<Op> rects = c.OfKind(Kind::Rect);
    ASSERT_EQ(rects.size(), 4);
    ExpectRect(rects[0].rect, 60, 43.75, 212, 118.75);
    EXPECT_EQ(rects[0].fill, 0xFF008000u);
    ExpectRect(rects[1].rect, 212, 43.75, 364, 118.75);
    EXPECT_EQ(rects[1].fill, 0xFFFFFF00u);
    ExpectRect(rects[2].rect, 364, 43.75, 516, 118.75);
    EXPECT_EQ(rects[2].fill, 0xFFFF0000u);
    ExpectRect(rects[3].rect, 60, 58.75, 288, 103.75);
    EXPECT_EQ(rects[3].fill, 0xFF000000u);

    const QList<Op> dose = Texts(c, "75,0%");
    ASSERT_EQ(dose.size(), 1);
    ExpectRect(dose[0].rect, 519, 62.5, 588, 100);
    EXPECT_EQ(dose[0].fill, 0xFFEEEEEEu);
    EXPECT_FLOAT_EQ(dose[0].font.Size, Fitted("75,0%", dose[0].rect, 50, fsBold));
    EXPECT_EQ(helper->GetDosis(0), "75,0 %");
    EXPECT_EQ(helper->GetDosis(1), ""); // one channel shown
    EXPECT_EQ(helper->GetLegende(1), "");
}

// The box the text's letters take: its measured extent, centred in its rectangle.
TRectF TextInk(const Op& text) {
    const QSizeF ext = MeasureText(text.font, text.text);
    const QPointF c = text.rect.center();
    return RectF(c.x() - ext.width() / 2, c.y() - ext.height() / 2, c.x() + ext.width() / 2,
                 c.y() + ext.height() / 2);
}

// Whether the text at index i of the canvas reads against what lies under it: at each point of
// a grid over its letters, the last fill drawn there before it (or the panel's background)
// differs from the text's colour.
bool Readable(const TRecordingCanvas& c, qsizetype i, TAlphaColor background) {
    const Op& text = c.Ops[i];
    const TRectF ink = TextInk(text);
    constexpr int n = 24;
    for (int ix = 0; ix <= n; ++ix) {
        for (int iy = 0; iy <= n; ++iy) {
            const QPointF p(ink.left() + ink.width() * ix / n, ink.top() + ink.height() * iy / n);
            TAlphaColor under = background;
            for (qsizetype j = 0; j < i; ++j)
                if (c.Ops[j].kind == Kind::Rect && c.Ops[j].rect.normalized().contains(p))
                    under = c.Ops[j].fill;
            if (under == text.fill)
                return false;
        }
    }
    return true;
}

TEST_F(DosisPanel, DoseTextReadsOnTheBarBeyondTheScale) {
    // Beyond 150 % the black bar runs into the text's column right of the scale: the text moves
    // onto the bar and turns red, so it reads over the bar and over the background beside it.
    struct Preset {
        const char* name;
        const char* schrift;
        TAlphaColor background;
    };
    const Preset presets[] = {{"light", "-16777216", 0xFFF9F9F9},
                              {"dark", "-657931", 0xFF2A2A2A},
                              {"black", "-1118482", 0xFF000000}};
    struct Case {
        const char* dose;
        const char* text;
        bool aufBalken;
    };
    const Case cases[] = {{"149,9", "149,9%", false}, {"150", "150,0%", false},
                          {"150,1", "150,1%", true},  {"155", "155,0%", true},
                          {"160", "160,0%", true},    {"160,1", "160,1%", true}};
    for (const Preset& p : presets) {
        settings.WriteString("Einstellung_1", "Schrift", p.schrift);
        Apply();
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << p.name << " " << k.dose);
            dos.WriteString("Kanal 0", "DosisLimiter", k.dose);
            const TRecordingCanvas c = Paint();
            qsizetype at = -1;
            for (qsizetype i = 0; i < c.Ops.size(); ++i)
                if (c.Ops[i].kind == Kind::Text && c.Ops[i].text == k.text)
                    at = at < 0 ? i : -2;
            ASSERT_GE(at, 0) << "the dose text, once";
            const Op& t = c.Ops[at];
            EXPECT_DOUBLE_EQ(t.rect.left(), k.aufBalken ? 516 - 72 : 519);
            EXPECT_DOUBLE_EQ(t.rect.right(), 588);
            EXPECT_EQ(t.fill, k.aufBalken ? 0xFFFF0000u : helper->ColorFont());
            EXPECT_TRUE(Readable(c, at, p.background));
        }
    }
}

TEST_F(DosisPanel, FarOutOfRangeDrawsOnlyInThePanelsAreas) {
    // Two channels, so that channel 2's name block lies left of a bar as well.
    info.WriteString("Allgemein", "Kanalzahl", "2");
    Apply();
    const TDosisLayout& l = helper->Layout();
    struct Case {
        const char* dose;
        const char* zeitdosis;
    };
    const Case cases[] = {{"-50", "50"},  {"1e30", "50"},    {"-1e30", "50"}, {"75", "-50"},
                          {"75", "1e30"}, {"1e30", "-1e30"}, {"-50", "-1e30"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dose << " / " << k.zeitdosis);
        dos.SetAsString(QString("[Allgemein]\nZeitdosis=%1\n[Kanal 0]\nDosisLimiter=%2\n"
                                "[Kanal 1]\nDosisLimiter=%2\n")
                            .arg(k.zeitdosis, k.dose));
        const TRecordingCanvas c = Paint();
        // Every fill lies on a channel's bar, right of 0 % (the names stand left of it).
        for (const Op& r : c.OfKind(Kind::Rect)) {
            const TRectF f = r.rect.normalized();
            bool onABar = false;
            for (int ch = 0; ch < 2; ++ch)
                onABar = onABar || (f.left() >= l.PosLeft && f.right() <= l.X2 &&
                                    f.top() >= l.RectDosis[ch].top() &&
                                    f.bottom() <= l.RectDosis[ch].bottom());
            EXPECT_TRUE(onABar) << f.left() << ", " << f.top() << " - " << f.right() << ", "
                                << f.bottom();
        }
        // Every text's letters lie inside the panel, and none but the names' own reach into
        // the name blocks left of 0 %.
        for (const Op& t : c.OfKind(Kind::Text)) {
            SCOPED_TRACE(t.text.toStdString());
            const TRectF ink = TextInk(t);
            EXPECT_TRUE(RectF(0, 0, 600, 200).contains(ink));
            if (t.text == "A" || t.text == "C" || t.text.endsWith(" dB"))
                continue;
            for (int ch = 0; ch < 2; ++ch) {
                TRectF names = l.RectDosis[ch];
                names.setRight(l.PosLeft - 4);
                EXPECT_FALSE(names.intersects(ink));
            }
        }
    }
}

TEST_F(DosisPanel, RunningAndPauseSymbol) {
    Apply();
    struct Case {
        const char* messung; // nullptr: the key is missing
        bool dot;
    };
    const Case cases[] = {{"J", true}, {"j", true}, {"N", false}, {"Ja", false}, {nullptr, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.messung ? k.messung : "(missing)");
        // A fresh object has never seen a measurement: no pause sign either.
        helper = TDosisHelper::Init(&panel, &mom, &dos, &info);
        Apply();
        mom.SetAsString(k.messung ? QString("[Allgemein]\nMessung=%1\n").arg(k.messung) : "");
        const TRecordingCanvas c = Paint();
        EXPECT_EQ(c.OfKind(Kind::Ellipse).size(), k.dot ? 1 : 0);
        EXPECT_EQ(c.OfKind(Kind::Rect).size(), 4); // bar only, no pause bars
    }

    // Once seen running, a stopped measurement shows two bars of a third of the box each.
    mom.SetAsString("[Allgemein]\nMessung=J\n");
    Paint();
    EXPECT_TRUE(helper->JemalsGestartet());
    mom.SetAsString("[Allgemein]\nMessung=N\n");
    const TRecordingCanvas c = Paint();
    EXPECT_TRUE(c.OfKind(Kind::Ellipse).isEmpty());
    const QList<Op> rects = c.OfKind(Kind::Rect);
    ASSERT_EQ(rects.size(), 6);
    ExpectRect(rects[0].rect, 28.5, 130, 33.5, 145);
    ExpectRect(rects[1].rect, 38.5, 130, 43.5, 145);
    EXPECT_EQ(rects[0].fill, 0xFFEEEEEEu);
    // Applying a preset again keeps what has been seen.
    Apply();
    EXPECT_TRUE(helper->JemalsGestartet());
}

TEST_F(DosisPanel, SecondChannelWhenTheStationHasTwo) {
    info.WriteString("Allgemein", "Kanalzahl", "2");
    Apply();
    ASSERT_TRUE(helper->HasDosis1());
    const TRecordingCanvas c = Paint();

    // Channel 2: name at the bottom, reference level at the top, its own dose.
    const QList<Op> name = Texts(c, "C");
    ASSERT_EQ(name.size(), 1);
    ExpectRect(name[0].rect, 12, 118.75, 56, 193.75);
    EXPECT_EQ(name[0].vAlign, TTextAlign::Trailing);
    const QList<Op> pegel = Texts(c, "99,0 dB");
    ASSERT_EQ(pegel.size(), 1);
    EXPECT_EQ(pegel[0].vAlign, TTextAlign::Leading);
    const QList<Op> dose = Texts(c, "30,0%");
    ASSERT_EQ(dose.size(), 1);
    ExpectRect(dose[0].rect, 519, 137.5, 588, 175);
    // Background and black bar for each channel.
    const QList<Op> rects = c.OfKind(Kind::Rect);
    ASSERT_EQ(rects.size(), 8);
    ExpectRect(rects[7].rect, 60, 133.75, 60 + 456.0 * 30 / 150, 178.75);
    EXPECT_EQ(helper->GetDosis(1), "30,0 %");
    EXPECT_EQ(helper->GetLegende(1), "bez. 99,0");

    // Any other channel count shows one channel.
    for (const char* n : {"1", "3", "zwei", ""}) {
        info.WriteString("Allgemein", "Kanalzahl", n);
        Apply();
        EXPECT_FALSE(helper->HasDosis1()) << n;
    }
}

TEST_F(DosisPanel, BadInputNeverBreaksAPaint) {
    // Nothing received yet: 0,0% for dose and time dose, no green, no symbol.
    mom.Clear();
    dos.Clear();
    info.Clear();
    helper->LoadIniValues(&settings, "gibt es nicht", "Dosis");
    TRecordingCanvas c = Paint();
    EXPECT_EQ(Texts(c, "0,0%").size(), 2);
    EXPECT_TRUE(c.OfKind(Kind::Ellipse).isEmpty());
    EXPECT_EQ(c.OfKind(Kind::Rect)[0].fill, 0xFFFFFF00u);

    // Non-numeric and huge values: defaults, and coordinates the paint engine can take.
    dos.SetAsString("[Allgemein]\nZeitdosis=viel\n[Kanal 0]\nDosisLimiter=1e300\n");
    c = Paint();
    const Op bar = c.OfKind(Kind::Rect).last();
    EXPECT_LE(bar.rect.right(), 1e6);
    const QList<Op> texts = c.OfKind(Kind::Text);
    EXPECT_EQ(texts.last().fill, 0xFFFF0000u);

    // A panel too narrow for margins: nothing is drawn into the empty boxes.
    panel.resize(100, 100);
    Apply();
    c = Paint();
    for (const Op& t : c.OfKind(Kind::Text)) {
        EXPECT_GT(t.font.Size, 0) << t.text.toStdString();
        EXPECT_GT(t.rect.width(), 0) << t.text.toStdString();
    }
    EXPECT_TRUE(c.OfKind(Kind::Ellipse).isEmpty()); // no room left of 0 %

    // A panel of no size at all.
    panel.resize(0, 0);
    helper->Resize();
    Paint();
}

TEST_F(DosisPanel, PaintsOnAnImage) {
    Apply();
    QImage image(600, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        helper->Paint(canvas, RectF(0, 0, 600, 200));
    }
    EXPECT_EQ(image.pixelColor(100, 50), QColor(0, 128, 0));   // green above the black bar
    EXPECT_EQ(image.pixelColor(250, 80), QColor(0, 0, 0));     // dose bar
    EXPECT_EQ(image.pixelColor(300, 50), QColor(255, 255, 0)); // yellow
    EXPECT_EQ(image.pixelColor(450, 50), QColor(255, 0, 0));   // red
}

} // namespace
