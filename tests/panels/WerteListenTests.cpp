// The minute and half-hour tables: layouts, scroll rules, cells, formats, filled and empty rows.
#include "Panel.h"
#include "PanelTestSupport.h"
#include "RecordingCanvas.h"
#include "uConst.h"
#include "uStringIniFile.h"
#include "uWerteListen.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

using Kind = TRecordingCanvas::Kind;
using Op = TRecordingCanvas::Op;
using namespace werteliste;

// Positions come from single-precision arithmetic.
constexpr double kGenau = 1e-4;

// A table object on a real panel and scroll bar, over its own day record.
template <class THelper> struct Tabelle {
    // Init gets raw pointers to the members, so the helper must not outlive this object; since
    // helper is declared last, it is destroyed before the panel, scroll bar, day record and info
    // file it points at.
    explicit Tabelle(int w, int h, int scrollMax) {
        panel.resize(w, h);
        scroll.setRange(0, scrollMax);
        helper = THelper::Init(&panel, &scroll, tag.get(), &info);
    }
    // Paints once over the whole panel and keeps only the text calls, which carry each cell's
    // text, rectangle, font, colour and alignment.
    QList<Op> Malen() {
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, panel.width(), panel.height()));
        return canvas.OfKind(Kind::Text);
    }
    TPanel panel;
    QScrollBar scroll{Qt::Vertical};
    std::unique_ptr<TMwTag> tag = std::make_unique<TMwTag>();
    TStringIniFile info;
    std::unique_ptr<THelper> helper;
};
using Minuten = Tabelle<TMinutenWerteHelper>;
using Halbstunden = Tabelle<THalbstundenWerteHelper>;

// Texts of one row (its cells share a top edge).
QList<Op> Zeile(const QList<Op>& ops, double top) {
    // Rows are told apart only by the top edge; the 1e-3 tolerance absorbs float rounding of top =
    // y * scale.
    QList<Op> out;
    for (const Op& op : ops)
        if (std::abs(op.rect.top() - top) < 1e-3)
            out << op;
    return out;
}
// Texts come back in drawing order, the order the expected lists use.
QStringList Texte(const QList<Op>& ops) {
    QStringList out;
    for (const Op& op : ops)
        out << op.text;
    return out;
}

// A filled minute: 24.12.2014, boundary 06:00, minute m of the day.
void MinuteFuellen(TMwTag& tag, int m) {
    // Minute m lies in half-hour slot m / 30 at index m % 30, for example m = 3 gives slot 0,
    // index 3.
    TMwMinute& x = tag.Werte.Slot(m / 30).Minuten[m % 30];
    // 41997 is the day shown as 24.12.14, 0.25 moves to 06:00, and m / 1440 adds the minute; the
    // extra 1e-7 puts the value just past the exact minute. For m = 3 the row reads "24.12.14
    // 06:03".
    x.Zeit = 41997 + 0.25 + m / 1440.0 + 1e-7;
    x.SekundenGemessen = 60;
    // Levels are hundredths of dB shown with one decimal (9512 -> "95,1", 12050 -> "120,5"). Flags
    // that are 0 draw no cell, so channel 1 shows "k" without a clip mark and channel 2 shows "x"
    // without "k".
    x.Kanalwerte[0] = TMwKanalwert{9512, 10003, 12050, 0, 'A', 1, 0};
    x.Kanalwerte[1] = TMwKanalwert{8004, 8100, 11000, 7000, 'C', 0, 7};
}

// Half values round to even (1.5 and 2.5 both give 2, 1438.5 gives 1438); -0.5 and NaN both give
// row 0.
TEST(WerteListenRegeln, BankersRoundingOfTheScrollValue) {
    const struct {
        double v;
        int zeile;
    } faelle[] = {{0.5, 0},       {1.5, 2},       {2.5, 2},       {3.49, 3}, {3.5, 4},
                  {1439.5, 1440}, {1439.6, 1440}, {1438.5, 1438}, {-0.5, 0}, {47.5, 48}};
    for (const auto& f : faelle)
        EXPECT_EQ(ErsteZeile(f.v), f.zeile) << f.v;
    EXPECT_EQ(ErsteZeile(std::numeric_limits<double>::quiet_NaN()), 0);
}

// A row is 16 table units times the scale, and the result is the whole number of rows: 320 / (16 *
// 2) = 10.
TEST(WerteListenRegeln, RowCountFromHeightAndScale) {
    EXPECT_EQ(LetzteZeile(300, 1), 18); // 300 / 16 = 18.75
    EXPECT_EQ(LetzteZeile(320, 2), 10);
    EXPECT_EQ(LetzteZeile(300, 0), -1); // a panel of no width: no rows
    EXPECT_EQ(LetzteZeile(0, 1), 0);
}

// Minute tables up to 700 wide and half-hour tables up to 650 wide use the narrow layout. The
// scale is width / (1.05 * right edge of the layout), e.g. 701 / (1.05 * 850) ≈ 0.785; it is
// compared as a float because Scale returns float.
TEST(WerteListenRegeln, WideAndNarrowLayouts) {
    const struct {
        bool minuten;
        double w;
        const TPosArray* pos;
        double rand;
    } faelle[] = {
        {true, 700, &kMinutenSchmal, 350},     {true, 701, &kMinutenBreit, 850},
        {true, 1000, &kMinutenBreit, 850},     {false, 650, &kHalbstundenSchmal, 370},
        {false, 651, &kHalbstundenBreit, 750}, {false, 300, &kHalbstundenSchmal, 370},
    };
    for (const auto& f : faelle) {
        const TTabellenLayout l = f.minuten ? MinutenLayout(f.w) : HalbstundenLayout(f.w);
        EXPECT_EQ(l.Pos, *f.pos) << f.w;
        EXPECT_FLOAT_EQ(l.Scale, static_cast<float>(f.w / (1.05 * f.rand))) << f.w;
    }
}

// Until Resize is called the scale stays 1 and Paint draws nothing, not even the header.
TEST(MinutenWerte, NothingBeforeTheFirstResize) {
    Minuten t(800, 300, 1440);
    EXPECT_EQ(t.helper->Scale(), 1.0f);
    EXPECT_TRUE(t.Malen().isEmpty());
}

TEST(MinutenWerte, HeaderWideAndNarrow) {
    Minuten t(701, 300, 1440);
    t.helper->Resize();
    const float s = t.helper->Scale();
    // The header sits at 8 table units, scaled like every other position.
    QList<Op> kopf = Zeile(t.Malen(), 8 * s);
    EXPECT_EQ(Texte(kopf),
              QStringList({"Zeit", "Sek", "Kanal", "Kal", "Clip", "Leq", "Lmax", "LPeak", "LFS",
                           "Kanal", "Kal", "Clip", "Leq", "Lmax", "LPeak", "LFS"}));
    for (const Op& op : kopf) {
        EXPECT_TRUE(op.font.Style & fsBold);
        EXPECT_DOUBLE_EQ(op.font.Size, 12 * s);
        EXPECT_EQ(op.vAlign, TTextAlign::Center);
        EXPECT_EQ(op.fill, 0xFF000000u);
        EXPECT_FALSE(op.wordWrap);
    }
    // Header cells run from 8 to 26 units, so they are 18 units tall; the second "Kanal" spans
    // 475..575.
    ExpectRect(kopf[9].rect, 475 * s, 8 * s, 575 * s, 26 * s, kGenau);
    const TTextAlign L = TTextAlign::Leading, C = TTextAlign::Center, T = TTextAlign::Trailing;
    const TTextAlign ausrichtung[16] = {L, C, C, L, L, T, T, T, T, C, L, L, T, T, T, T};
    ASSERT_EQ(kopf.size(), 16);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(kopf[c].hAlign, ausrichtung[c]) << c;

    // 700 is narrow: time, seconds, letter and Leq of channel 1, letter and LPeak of channel 2.
    t.panel.resize(700, 300);
    t.helper->Resize();
    const float n = t.helper->Scale();
    EXPECT_FLOAT_EQ(n, static_cast<float>(700 / (1.05 * 350)));
    kopf = Zeile(t.Malen(), 8 * n);
    EXPECT_EQ(Texte(kopf), QStringList({"Zeit", "Sek", "Kanal", "Leq", "Kanal", "LPeak"}));
    ExpectRect(kopf[3].rect, 200 * n, 8 * n, 250 * n, 26 * n, kGenau);
    ExpectRect(kopf[5].rect, 300 * n, 8 * n, 350 * n, 26 * n, kGenau);
}

TEST(MinutenWerte, FilledAndEmptyRows) {
    // Height 160 with scale 2 gives LetzteZeile(160, 2) = 5, so rows 0..5.
    Minuten t(1785, 16 * 5 * 2, 1440); // scale 2 (1785 = 2 x 1.05 x 850): rows 0..5
    t.helper->Resize();
    ASSERT_FLOAT_EQ(t.helper->Scale(), 2.0f);
    // With the boundary at 06:00, an empty minute still shows its time, boundary plus its index.
    t.tag->Werte.FTagGrenze = 0.25f;
    MinuteFuellen(*t.tag, 3);
    t.tag->Werte.Slot(0).Minuten[4].Zeit = 1.0; // exactly 1.0 is empty
    // ErsteZeile(2) = 2, so row 0 shows minute 2; row r is drawn at 32 + 16 r table units.
    t.scroll.setValue(2);
    const QList<Op> ops = t.Malen();

    // Rows 0..5 show minutes 2..7 at y 32, 48, ... table units; minute 2 is empty.
    EXPECT_EQ(Texte(Zeile(ops, 2 * 32)), QStringList({"06:02"}));
    const QList<Op> voll = Zeile(ops, 2 * 48);
    EXPECT_EQ(Texte(voll), QStringList({"60", "A", "k", "95,1", "100,0", "120,5", "0,0", "C", "x",
                                        "80,0", "81,0", "110,0", "70,0", "24.12.14  06:03"}));
    for (const Op& op : voll) {
        EXPECT_FALSE(op.font.Style & fsBold);
        // 24 is the 12-point row font at scale 2.
        EXPECT_DOUBLE_EQ(op.font.Size, 24);
    }
    // In table units this cell is 200..225 wide and 48..66 high; rows, like the header, are 18
    // units tall.
    ExpectRect(voll[2].rect, 400, 96, 450, 132, kGenau); // "k" in channel 1's "Kal"
    EXPECT_EQ(voll[2].hAlign, TTextAlign::Center);
    ExpectRect(voll[8].rect, 1200, 96, 1300, 132, kGenau); // "x" in channel 2's "Clip"
    EXPECT_EQ(voll[3].hAlign, TTextAlign::Trailing);
    EXPECT_EQ(voll.last().hAlign, TTextAlign::Leading);
    // The time cell sits in the first column (8..120 units) but is drawn last.
    ExpectRect(voll.last().rect, 16, 96, 240, 132, kGenau);
    EXPECT_EQ(Texte(Zeile(ops, 2 * 64)), QStringList({"06:04"})); // Zeit exactly 1.0
    EXPECT_EQ(Texte(Zeile(ops, 2 * 112)), QStringList({"06:07"}));
    // Row 6 is past LetzteZeile's 5, so nothing is drawn there.
    EXPECT_TRUE(Zeile(ops, 2 * 128).isEmpty());
}

TEST(MinutenWerte, ScrollEndShowsOnlyTheHeader) {
    Minuten t(800, 400, 1440);
    t.helper->Resize();
    // 1440 is one past the last minute: no value row, only the 16 header texts.
    t.scroll.setValue(1440);
    const QList<Op> ops = t.Malen();
    EXPECT_EQ(ops.size(), 16);
    t.scroll.setValue(1439);
    // With the day boundary left at its default, minute 1439 reads 23:59.
    EXPECT_EQ(Texte(t.Malen()).last(), QStringLiteral("23:59"));
}

TEST(MinutenWerte, NoDayRecordDrawsTheHeaderOnly) {
    TPanel panel;
    panel.resize(800, 300);
    // Without a scroll bar, day record or info file the helper still paints its header.
    auto helper = TMinutenWerteHelper::Init(&panel, nullptr, nullptr, nullptr);
    helper->Resize();
    TRecordingCanvas canvas;
    helper->Paint(canvas, RectF(0, 0, 800, 300));
    EXPECT_EQ(canvas.OfKind(Kind::Text).size(), 16);
}

TEST(MinutenWerte, PanelOfNoWidthDrawsNothing) {
    Minuten t(0, 300, 1440);
    t.helper->Resize();
    // A panel of no width gives scale 0, and then not even the header is drawn.
    EXPECT_EQ(t.helper->Scale(), 0.0f);
    EXPECT_TRUE(t.Malen().isEmpty());
}

TEST(MinutenWerte, TextColourFromThePreset) {
    Minuten t(800, 100, 1440);
    t.helper->Resize();
    TStringIniFile ini;
    // -657931 as a signed 32-bit ARGB value is 0xFFF5F5F5.
    ini.SetAsString(QStringLiteral("[Einstellung_2]\nSchrift=-657931\n"));
    t.helper->LoadIniValues(&ini, QStringLiteral("Einstellung_2"), QStringLiteral("Dosis"));
    EXPECT_EQ(t.helper->ColorFont(), 0xFFF5F5F5u);
    for (const Op& op : t.Malen())
        EXPECT_EQ(op.fill, 0xFFF5F5F5u);
    // A section missing from the ini file sets the text colour back to black.
    t.helper->LoadIniValues(&ini, QStringLiteral("Einstellung_1"), QStringLiteral("Dosis"));
    EXPECT_EQ(t.helper->ColorFont(), 0xFF000000u);
}

TEST(HalbstundenWerte, HeaderWideAndNarrow) {
    Halbstunden t(651, 100, 48);
    t.helper->Resize();
    float s = t.helper->Scale();
    EXPECT_EQ(Texte(Zeile(t.Malen(), 8 * s)),
              QStringList({"Zeit", "Sek", "Kanal", "Leq", "Lmax", "LPeak", "Leq30", "Leq120",
                           "Kanal", "Leq", "Lmax", "LPeak", "Leq30", "Leq120"}));
    t.panel.resize(650, 100);
    t.helper->Resize();
    s = t.helper->Scale();
    const QList<Op> kopf = Zeile(t.Malen(), 8 * s);
    EXPECT_EQ(Texte(kopf),
              QStringList({"Zeit", "Sek", "Kanal", "Leq30", "Leq120", "Kanal", "LPeak"}));
    // The narrow half-hour table's right edge is 370, its reference width.
    ExpectRect(kopf[0].rect, 8 * s, 8 * s, 110 * s, 26 * s, kGenau);
    ExpectRect(kopf[6].rect, 320 * s, 8 * s, 370 * s, 26 * s, kGenau);
    const TTextAlign L = TTextAlign::Leading, C = TTextAlign::Center, T = TTextAlign::Trailing;
    const TTextAlign ausrichtung[7] = {L, C, C, T, T, C, T}; // the narrow table's columns
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(kopf[c].hAlign, ausrichtung[c]) << c;

    t.panel.resize(651, 100);
    t.helper->Resize();
    s = t.helper->Scale();
    const TTextAlign breit[14] = {L, C, C, T, T, T, T, T, C, T, T, T, T, T};
    const QList<Op> alle = Zeile(t.Malen(), 8 * s);
    ASSERT_EQ(alle.size(), 14);
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(alle[c].hAlign, breit[c]) << c;
}

// A filled half hour for the row tests.
void HalbstundeFuellen(TMwHalbeStunde& hs, double zeit) {
    // 1800 seconds is a full half hour. The levels follow the same hundredths rule (7130 ->
    // "71,3"), and a level of 0 is still drawn as "0,0", unlike the flags.
    hs.Zeit = zeit;
    hs.SekundenGemessen = 1800;
    hs.Kanal[0] = 'A';
    hs.Kanal[1] = 'C';
    for (int k = 0; k < 2; ++k) {
        hs.Leq[k] = 7130;
        hs.Lmax[k] = 8012;
        hs.Lpeak[k] = 9544;
        hs.Leq30[k] = 7020;
        hs.Leq120[k] = 0;
    }
}

// The narrow tables drop columns for their values too, not just their headers.
TEST(WerteListen, NarrowLayoutsShowOnlyTheirValues) {
    Minuten m(700, 200, 1440);
    m.helper->Resize();
    MinuteFuellen(*m.tag, 0);
    const float sm = m.helper->Scale();
    // Row 0 is at 32 units; its cells take the narrow header's x positions.
    const QList<Op> minute = Zeile(m.Malen(), 32 * sm);
    EXPECT_EQ(Texte(minute), QStringList({"60", "A", "95,1", "C", "110,0", "24.12.14  06:00"}));
    ExpectRect(minute[2].rect, 200 * sm, 32 * sm, 250 * sm, 50 * sm, kGenau); // channel 1 Leq
    ExpectRect(minute[4].rect, 300 * sm, 32 * sm, 350 * sm, 50 * sm, kGenau); // channel 2 LPeak

    Halbstunden h(650, 200, 48);
    h.helper->Resize();
    HalbstundeFuellen(h.tag->Werte.Slot(0), 41997 + 1e-7);
    // The half-hour table starts with the extra slots -3..-1, so scroll value v puts slot v - 3 in
    // the first row.
    h.scroll.setValue(3); // slot 0 in the first row
    const float sh = h.helper->Scale();
    const QList<Op> halb = Zeile(h.Malen(), 32 * sh);
    EXPECT_EQ(Texte(halb),
              QStringList({"1800", "A", "70,2", "0,0", "C", "95,4", "24.12.14  00:00"}));
    // Leq30 and Leq120 of channel 1 sit side by side, 50 units each.
    ExpectRect(halb[2].rect, 180 * sh, 32 * sh, 230 * sh, 50 * sh, kGenau); // channel 1 Leq30
    ExpectRect(halb[3].rect, 230 * sh, 32 * sh, 280 * sh, 50 * sh, kGenau); // channel 1 Leq120
    ExpectRect(halb[5].rect, 320 * sh, 32 * sh, 370 * sh, 50 * sh, kGenau); // channel 2 LPeak
}

// The extra slots -3..-1 are read like any other slot; what they hold is drawn grey.
TEST(HalbstundenWerte, FilledExtraSlotIsGrey) {
    Halbstunden t(800, 100, 48);
    t.helper->Resize();
    // 0.98 of a day is 1411.2 minutes, which reads 23:31 on the day before.
    HalbstundeFuellen(t.tag->Werte.Slot(-1), 41996.98 + 1e-7);
    // The scroll value is 0, so the rows are slots -3, -2 and -1; slot -1 is the third row, at 64
    // units.
    const QList<Op> zeile = Zeile(t.Malen(), 64 * t.helper->Scale()); // third row: slot -1
    ASSERT_EQ(zeile.size(), 14);
    EXPECT_EQ(zeile.last().text, QStringLiteral("23.12.14  23:31"));
    for (const Op& op : zeile)
        EXPECT_EQ(op.fill, 0xFF808080u) << op.text.toStdString();
}

TEST(HalbstundenWerte, ExtraSlotsGreyAtTheTop) {
    // Height 96 at scale 2 gives n = 3.
    Halbstunden t(1575, 16 * 3 * 2, 48); // scale 2 (1575 = 2 x 1.05 x 750), n = 3: rows -3..3
    t.helper->Resize();
    HalbstundeFuellen(t.tag->Werte.Slot(1), 41997 + 1 / 48.0 + 1e-7);
    t.scroll.setValue(0);
    const QList<Op> ops = t.Malen();
    const char* zeiten[] = {"22:30", "23:00", "23:30", "00:00"};
    for (int i = 0; i < 4; ++i) {
        const QList<Op> z = Zeile(ops, 2 * (32 + 16 * i));
        ASSERT_EQ(z.size(), 1) << i;
        EXPECT_EQ(z[0].text, QLatin1String(zeiten[i]));
        // Empty extra slots count back from midnight (22:30, 23:00, 23:30) and are grey; slot 0 is
        // black.
        EXPECT_EQ(z[0].fill, i < 3 ? 0xFF808080u : 0xFF000000u);
    }
    // Slot 1 is the fifth row: 32 + 16 * 4 = 96 units.
    EXPECT_EQ(Texte(Zeile(ops, 2 * 96)),
              QStringList({"1800", "A", "71,3", "80,1", "95,4", "70,2", "0,0", "C", "71,3", "80,1",
                           "95,4", "70,2", "0,0", "24.12.14  00:30"}));
    EXPECT_EQ(Zeile(ops, 2 * 128).size(), 1); // slot 3, the last row (n = 3)
    // Slot 4 would be past the last row, so it is not drawn.
    EXPECT_TRUE(Zeile(ops, 2 * 144).isEmpty());
}

TEST(HalbstundenWerte, ScrollEndShowsTheLastThreeHalfHours) {
    Halbstunden t(800, 400, 48);
    t.helper->Resize();
    t.tag->Werte.FTagGrenze = 0.25f;
    // Scroll 48 puts slot 45 first. With the boundary 0.25, 0.25 + 45 / 48 = 1.1875 wraps to
    // 0.1875, which is 04:30.
    t.scroll.setValue(48);
    const QList<Op> ops = t.Malen();
    const float s = t.helper->Scale();
    EXPECT_EQ(Texte(Zeile(ops, 32 * s)), QStringList({"04:30"})); // slot 45
    EXPECT_EQ(Texte(Zeile(ops, 64 * s)), QStringList({"05:30"})); // slot 47
    // Slots stop at 47, so only three rows follow the 14 header texts.
    EXPECT_EQ(ops.size(), 14 + 3);
}

TEST(HalbstundenWerte, PanelOfNoWidthDrawsNoRows) {
    Halbstunden t(0, 300, 48);
    t.helper->Resize();
    EXPECT_TRUE(t.Malen().isEmpty());
}

// A day record from a damaged file may hold any bytes at all: times NaN or huge, levels 65535,
// control characters as letters. Both tables still draw, on a recording and a real canvas.
TEST(WerteListen, AnyBytesInTheDayRecord) {
    Minuten m(900, 2000, 1440);
    Halbstunden h(900, 1000, 48);
    m.helper->Resize();
    h.helper->Resize();
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator rng(4711);
    // The whole record is overwritten as 32-bit words, so every field, the padding included, holds
    // arbitrary bits.
    auto* roh = reinterpret_cast<quint32*>(&m.tag->Werte);
    for (std::size_t i = 0; i < sizeof(TMwTagRecord) / 4; ++i)
        roh[i] = rng.generate();
    // Some time stamps that a calendar cannot show, some that are fine.
    m.tag->Werte.Slot(0).Minuten[0].Zeit = std::numeric_limits<double>::quiet_NaN();
    m.tag->Werte.Slot(0).Minuten[1].Zeit = 1e300;
    m.tag->Werte.Slot(0).Minuten[2].Zeit = std::numeric_limits<double>::infinity();
    m.tag->Werte.Slot(0).Minuten[3].Zeit = 41997.5;
    m.tag->Werte.Slot(0).Minuten[3].Kanalwerte[0].Leq = 65535;
    m.tag->Werte.Slot(0).Minuten[3].Kanalwerte[0].Kanal = '\n';
    m.tag->Werte.FTagGrenze = std::numeric_limits<float>::quiet_NaN();
    // The half-hour table gets the same damaged bytes.
    std::memcpy(&h.tag->Werte, &m.tag->Werte, sizeof(TMwTagRecord));

    const QList<Op> ops = m.Malen();
    // Minute 0 has a NaN time, so its first text, the time, is empty.
    EXPECT_EQ(Texte(Zeile(ops, 32 * m.helper->Scale())).first(), QString()); // NaN: no time
    const QStringList z3 = Texte(Zeile(ops, 80 * m.helper->Scale()));
    // Row 3 is at 32 + 16 * 3 = 80 units; 65535 hundredths is 655.35, shown as "655,4".
    EXPECT_TRUE(z3.contains(QStringLiteral("655,4")));
    EXPECT_TRUE(z3.contains(QStringLiteral("24.12.14  12:00")));
    // The result is not checked; the half-hour table only has to draw.
    h.Malen();

    // The real painter canvas gets the same damaged records and must draw them too.
    QImage bild(900, 2000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bild);
    TPainterCanvas canvas(painter);
    m.helper->Paint(canvas, RectF(0, 0, 900, 2000));
    h.helper->Paint(canvas, RectF(0, 0, 900, 1000));
}

TEST(WerteListenRegeln, TimeTextsOfDamagedValues) {
    EXPECT_EQ(ZeitText(QStringLiteral("hh:mm"), std::numeric_limits<double>::quiet_NaN()),
              QString());
    // A time too large for a calendar gives no text, like NaN.
    EXPECT_EQ(ZeitText(QStringLiteral("hh:mm"), 1e300), QString());
    EXPECT_EQ(ZeitText(QStringLiteral("dd.mm.yy  hh:mm"), 41997.75),
              QStringLiteral("24.12.14  18:00"));
    // Tageszeit wraps any day count into one day: -0.25 -> 0.75, 2.5 -> 0.5.
    EXPECT_DOUBLE_EQ(Tageszeit(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(Tageszeit(2.5), 0.5);
}

} // namespace
