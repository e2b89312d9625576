// The level-time graph: layout, conversions, zoom, pan, range and its statistics, painting.
#include "Panel.h"
#include "PanelTestSupport.h"
#include "RecordingCanvas.h"
#include "uConst.h"
#include "uGrafik.h"
#include "uStringIniFile.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

using Kind = TRecordingCanvas::Kind;
using Op = TRecordingCanvas::Op;

// Positions come from single-precision arithmetic.
constexpr double kGenau = 1e-4;

// The main window's graph on a real panel, with the preset defaults applied.
struct Grafik {
    explicit Grafik(int w = 1144, int h = 670, const QString& preset = QString()) {
        panel.resize(w, h);
        helper = TGrafikHelper::Init(&panel, nullptr, tag.get(), &info);
        TStringIniFile ini;
        ini.SetAsString(preset);
        helper->LoadIniValues(&ini, QStringLiteral("Einstellung_1"), QStringLiteral("Vu"));
        helper->Resize();
    }
    QList<Op> Malen(bool leq = true, bool peak = true) {
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, panel.width(), panel.height()), leq, peak);
        return canvas.Ops;
    }
    TPanel panel;
    std::unique_ptr<TMwTag> tag = std::make_unique<TMwTag>();
    TStringIniFile info;
    std::unique_ptr<TGrafikHelper> helper;
};

QList<Op> VonArt(const QList<Op>& ops, Kind kind) {
    QList<Op> out;
    for (const Op& op : ops)
        if (op.kind == kind)
            out << op;
    return out;
}

void MinuteSetzen(TMwTag& tag, int m, quint16 leq0, quint16 peak0, quint16 leq1 = 0,
                  quint16 peak1 = 0, char k0 = 'A', char k1 = 'C') {
    TMwMinute& x = tag.Werte.Slot(m / 30).Minuten[m % 30];
    x.Zeit = 42000 + m / 1440.0;
    x.SekundenGemessen = 60;
    x.Kanalwerte[0] = TMwKanalwert{leq0, leq0, peak0, 0, k0, 0, 0};
    x.Kanalwerte[1] = TMwKanalwert{leq1, leq1, peak1, 0, k1, 0, 0};
}

// ---- layout ----------------------------------------------------------------------------------

TEST(GrafikLayout, MainWindow1144x670) {
    Grafik g;
    ExpectRect(g.helper->RectStatistik(), 0, 0, 120, 670, kGenau);
    ExpectRect(g.helper->RectSkalaVorne(), 120, 0, 148.24, 670, kGenau);
    ExpectRect(g.helper->Strip(0), 153.24, 20, 1134, 295.8, kGenau);
    ExpectRect(g.helper->RectSkalaMitte(), 148.24, 300.8, 1139, 339.2, kGenau); // T = 38.4
    ExpectRect(g.helper->Strip(1), 153.24, 344.2, 1134, 620, kGenau);
    EXPECT_NEAR(g.helper->FontHeightHalbe(), (670 - 38.4) * 20 / 60, 1e-3); // about 210.5
}

TEST(GrafikLayout, NarrowPanel180x300KeepsTheStatisticsColumn) {
    Grafik g;
    g.panel.resize(180, 300);
    g.helper->Resize();
    ExpectRect(g.helper->RectSkalaVorne(), 0, 0, 19.8, 300, kGenau);
    ExpectRect(g.helper->Strip(0), 24.8, 20, 170, 114.5, kGenau);
    ExpectRect(g.helper->RectSkalaMitte(), 19.8, 119.5, 175, 150.5, kGenau); // T = 31
    ExpectRect(g.helper->Strip(1), 24.8, 155.5, 170, 250, kGenau);
    // The column keeps the rectangle of the last layout wider than 200.
    ExpectRect(g.helper->RectStatistik(), 0, 0, 120, 670, kGenau);

    Grafik neu(180, 300);
    EXPECT_TRUE(neu.helper->RectStatistik().isNull());
    EXPECT_EQ(neu.helper->Strip(1).bottom(), 300 - 50); // 50 above the bottom, 20 below the top
    EXPECT_EQ(neu.helper->Strip(0).top(), 20);
}

TEST(GrafikLayout, Report2880x800) {
    TMwTag tag;
    TRecordingCanvas canvas;
    auto g = TGrafikHelper::InitProtokoll(&canvas, &tag, nullptr);
    EXPECT_EQ(g->Canvas(), &canvas);
    EXPECT_EQ(g->Panel(), nullptr);
    g->Resize(); // no panel: nothing
    EXPECT_TRUE(g->Strip(0).isNull());
    g->ResizeProtokoll(RectF(0, 0, 2880 - 6, 800));
    EXPECT_TRUE(g->RectStatistik().isNull());
    ExpectRect(g->RectSkalaVorne(), 0, 0, 46.74, 800, kGenau);
    ExpectRect(g->Strip(0), 51.74, 20, 2864, 359.5, kGenau);
    ExpectRect(g->RectSkalaMitte(), 46.74, 364.5, 2869, 405.5, kGenau); // T = 41
    ExpectRect(g->Strip(1), 51.74, 410.5, 2864, 750, kGenau);
}

TEST(GrafikLayout, PresetValuesAndDefaults) {
    Grafik standard;
    const TGrafikHelper& h = *standard.helper;
    EXPECT_EQ(h.ColorFont(), 0xFF000000u);
    EXPECT_EQ(h.ColorStroke(), 0xFF808080u);
    EXPECT_EQ(h.ColorGruen(), 0xFF008000u);
    EXPECT_EQ(h.ColorGelb(), 0xFFFFFF00u);
    EXPECT_EQ(h.ColorRot(), 0xFFFF0000u);
    EXPECT_EQ(h.ColorRange(), 0xFF0000FFu);
    EXPECT_EQ(h.VuMin(), 80);
    EXPECT_EQ(h.VuGelb(), 90);
    EXPECT_EQ(h.VuRot(), 99);
    EXPECT_EQ(h.VuMax(), 140);
    EXPECT_EQ(h.PeakGelb(), 125);
    EXPECT_EQ(h.PeakRot(), 135);

    Grafik gesetzt(1144, 670,
                   QStringLiteral("[Einstellung_1]\nSchrift=-657931\nGrafikMin=85,5\n"
                                  "GrafikMax=85,5\nGrafikPeakRot=nan\nRot=0xFF00FF00\n"));
    EXPECT_EQ(gesetzt.helper->ColorFont(), 0xFFF5F5F5u);
    EXPECT_EQ(gesetzt.helper->ColorRot(), 0xFF00FF00u);
    EXPECT_EQ(gesetzt.helper->VuMin(), 85.5f);
    EXPECT_EQ(gesetzt.helper->PeakRot(), 135); // not a number: the default
    // Equal ends make the span 1 dB.
    EXPECT_NEAR(gesetzt.helper->FontHeightHalbe(), (670 - 38.4) * 20, 1e-2);
    EXPECT_NEAR(gesetzt.helper->Pegel2Pixel(0, 85.5), 295.8, 1e-4);
    EXPECT_NEAR(gesetzt.helper->Pegel2Pixel(0, 86.5), 20, 1e-4);
}

// ---- conversions and navigation ---------------------------------------------------------------

TEST(GrafikNavigation, NewObjectAndMouseToMin) {
    Grafik g;
    EXPECT_EQ(g.helper->MinuteVorne(), 0);
    EXPECT_EQ(g.helper->MinuteHinten(), 1440);
    EXPECT_EQ(g.helper->RangeHinten(), 0);
    EXPECT_EQ(g.helper->MouseToMin(153), 0);     // the strips' left edge
    EXPECT_EQ(g.helper->MouseToMin(1134), 1441); // their right edge
    EXPECT_LT(g.helper->MouseToMin(60), 0);      // left of the strips: before the view
    EXPECT_NEAR(g.helper->Minute2Pixel(1441), 1134, 1e-9);

    // A strip 1056 wide showing 528 minutes: every minute 2 units. Halfway between two
    // boundaries goes to the even minute.
    TMwTag tag;
    auto r = TGrafikHelper::InitProtokoll(nullptr, &tag, nullptr);
    r->ResizeProtokoll(RectF(0, 0, 1100, 400));
    ASSERT_DOUBLE_EQ(r->Strip(0).left(), 34);
    ASSERT_DOUBLE_EQ(r->Strip(0).width(), 1056);
    r->SetMinuteMinMax(0, 527);
    const struct {
        int x, m;
    } faelle[] = {{34, 0}, {35, 0},     {37, 2}, {39, 2}, {41, 4},
                  {36, 1}, {1090, 528}, {33, 0}, {31, -2}};
    for (const auto& f : faelle)
        EXPECT_EQ(r->MouseToMin(f.x), f.m) << f.x;
}

TEST(GrafikNavigation, MouseToMinOnAStripOfNoWidth) {
    TMwTag tag;
    auto g = TGrafikHelper::InitProtokoll(nullptr, &tag, nullptr); // not laid out yet
    EXPECT_EQ(g->MouseToMin(500), 0);
    g->SetMinuteMinMax(300, 400);
    EXPECT_EQ(g->MouseToMin(-7), 300);        // the view's first minute
    g->ResizeProtokoll(RectF(0, 0, 30, 100)); // too narrow: a strip of negative width
    EXPECT_LT(g->Strip(0).width(), 0);
    EXPECT_EQ(g->MouseToMin(10), 300);
}

TEST(GrafikNavigation, Zoom) {
    Grafik g;
    g.helper->SetMinuteMinMax(300, 120);
    EXPECT_EQ(g.helper->MinuteVorne(), 120);
    EXPECT_EQ(g.helper->MinuteHinten(), 300); // 181 slots
    EXPECT_NEAR(g.helper->Minute2Pixel(301) - g.helper->Minute2Pixel(120), 980.76, 1e-9);
    g.helper->SetRangeMinMax(10, 20);
    g.helper->SetMinuteMinMax(500, 500);
    EXPECT_EQ(g.helper->MinuteVorne(), 0);
    EXPECT_EQ(g.helper->MinuteHinten(), 1440);
    EXPECT_EQ(g.helper->RangeVorne(), 10); // the range is not touched
    // Not limited to the day...
    g.helper->SetMinuteMinMax(-200, 1700);
    EXPECT_EQ(g.helper->MinuteVorne(), -200);
    EXPECT_EQ(g.helper->MinuteHinten(), 1700);
    // ...but kept from the far ends of the integers.
    g.helper->SetMinuteMinMax(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ(g.helper->MinuteVorne(), -TGrafikHelper::kMinutenGrenze);
    EXPECT_EQ(g.helper->MinuteHinten(), TGrafikHelper::kMinutenGrenze);
    g.Malen(); // and a paint of that view still ends
}

TEST(GrafikNavigation, Pan) {
    Grafik g;
    const int d = g.helper->MouseToMin(400) - g.helper->MouseToMin(100);
    g.helper->GrafikSchieben(100, 400); // dragged right: earlier minutes
    EXPECT_EQ(g.helper->MinuteVorne(), 0);
    EXPECT_EQ(g.helper->MinuteHinten(), 1440 - d);

    g.helper->SetMinuteMinMax(100, 200);
    const int d2 = g.helper->MouseToMin(700) - g.helper->MouseToMin(500);
    g.helper->GrafikSchieben(700, 500); // dragged left: later minutes
    EXPECT_EQ(g.helper->MinuteVorne(), 100 + d2);
    EXPECT_EQ(g.helper->MinuteHinten(), 200 + d2);

    // Against the edge the view narrows down to one slot.
    for (int i = 0; i < 20; ++i)
        g.helper->GrafikSchieben(100, 1100);
    EXPECT_EQ(g.helper->MinuteVorne(), 0);
    EXPECT_EQ(g.helper->MinuteHinten(), 0);
    EXPECT_NEAR(g.helper->Minute2Pixel(1) - g.helper->Minute2Pixel(0), 980.76, 1e-9);
    // Equal positions only bring both ends into 0..1440.
    g.helper->SetMinuteMinMax(-50, 2000);
    g.helper->GrafikSchieben(300, 300);
    EXPECT_EQ(g.helper->MinuteVorne(), 0);
    EXPECT_EQ(g.helper->MinuteHinten(), 1440);
}

TEST(GrafikNavigation, RangeAndStatistics) {
    Grafik g;
    for (int m = 0; m < 120; ++m)
        MinuteSetzen(*g.tag, m, static_cast<quint16>(6000 + 10 * m), 9000, 7000, 9500,
                     m < 60 ? 'A' : 'Z');
    g.helper->SetRangeMinMax(90, 30);
    EXPECT_EQ(g.helper->RangeVorne(), 30);
    EXPECT_EQ(g.helper->RangeHinten(), 90);
    const TMWStatRecord soll = g.tag->GetWerteBereich(30, 89);
    EXPECT_EQ(std::memcmp(&g.helper->StatRecord(), &soll, sizeof soll), 0);
    EXPECT_EQ(g.helper->StatRecord().SekundenGesamt, 3600u);

    // From inside the statistics column: a negative start, statistics from minute 0.
    g.helper->SetRangeMinMax(g.helper->MouseToMin(60), 40);
    EXPECT_LT(g.helper->RangeVorne(), 0);
    const TMWStatRecord ab0 = g.tag->GetWerteBereich(0, 39);
    EXPECT_EQ(std::memcmp(&g.helper->StatRecord(), &ab0, sizeof ab0), 0);

    g.helper->SetRangeMinMax(45, 45);
    EXPECT_EQ(g.helper->RangeVorne(), 0);
    EXPECT_EQ(g.helper->RangeHinten(), 0);
    const TMWStatRecord leer{};
    EXPECT_EQ(std::memcmp(&g.helper->StatRecord(), &leer, sizeof leer), 0);
}

// ---- painting -------------------------------------------------------------------------------

TEST(GrafikPaint, NoRangeNoStatisticsNoBand) {
    Grafik g;
    const QList<Op> ops = g.Malen();
    for (const Op& op : VonArt(ops, Kind::Rect))
        EXPECT_NE(op.fill, 0xFF0000FFu);
    for (const Op& op : VonArt(ops, Kind::Text))
        EXPECT_NE(op.text, QStringLiteral("Bereich:"));
}

TEST(GrafikPaint, StatisticsTextsAndBandComeFirst) {
    Grafik g;
    g.tag->Werte.FTagGrenze = 0.25f;
    for (int m = 60; m < 120; ++m)
        MinuteSetzen(*g.tag, m, 8530, 9000, 9000, 10000, 'A', m < 100 ? 'C' : 'Z');
    g.helper->SetRangeMinMax(60, 120);
    const QList<Op> ops = g.Malen();
    struct Zeile {
        double top;
        const char* text;
        TTextAlign align;
    };
    const TTextAlign L = TTextAlign::Leading, T = TTextAlign::Trailing;
    const Zeile zeilen[] = {
        {67.5, "Bereich:", L}, {90, "07:00 - 07:59", L}, {105, "3600 s", L},  {130.5, "A", L},
        {150, "Leq:", L},      {150, "85,3 dB", T},      {165, "Lmax:", L},   {165, "85,3 dB", T},
        {180, "Lpeak:", L},    {180, "90,0 dB", T},      {205.5, "?", L},     {225, "Leq:", L},
        {225, "90,0 dB", T},   {240, "Lmax:", L},        {240, "90,0 dB", T}, {255, "Lpeak:", L},
        {255, "100,0 dB", T},
    };
    ASSERT_GT(ops.size(), 19);
    for (int i = 0; i < 17; ++i) {
        const Op& op = ops[i];
        ASSERT_EQ(op.kind, Kind::Text) << i;
        EXPECT_EQ(op.text, QLatin1String(zeilen[i].text)) << i;
        ExpectRect(op.rect, 10, zeilen[i].top, 110, zeilen[i].top + 15, kGenau);
        EXPECT_EQ(op.hAlign, zeilen[i].align) << i;
        EXPECT_EQ(op.vAlign, TTextAlign::Center);
        EXPECT_TRUE(op.font.Style & fsBold);
        EXPECT_EQ(op.font.Size, 12);
        EXPECT_EQ(op.fill, 0xFF000000u);
    }
    // Then the band in both strips, from minute 60's slot to minute 120's left edge.
    for (int i = 0; i < 2; ++i) {
        const Op& band = ops[17 + i];
        ASSERT_EQ(band.kind, Kind::Rect);
        EXPECT_EQ(band.fill, 0xFF0000FFu);
        ExpectRect(band.rect, g.helper->Minute2Pixel(60), g.helper->Strip(i).top(),
                   g.helper->Minute2Pixel(120), g.helper->Strip(i).bottom(), kGenau);
    }
    // The scale numbers and time labels come back to regular.
    EXPECT_FALSE(ops[20].font.Style & fsBold);
}

TEST(GrafikPaint, WholeDayShowsTheTrueTotalOfSeconds) {
    Grafik g;
    for (int m = 0; m < 1440; ++m)
        MinuteSetzen(*g.tag, m, 7000, 9000);
    g.helper->SetRangeMinMax(0, 1440);
    EXPECT_EQ(g.helper->StatRecord().SekundenGesamt, 86400u);
    const QList<Op> ops = g.Malen();
    EXPECT_EQ(ops[2].text, QStringLiteral("86400 s"));
    EXPECT_EQ(ops[1].text, QStringLiteral("00:00 - 23:59"));
}

TEST(GrafikPaint, RangeWithoutMeasuredSeconds) {
    Grafik g;
    g.helper->SetRangeMinMax(10, 20);
    QStringList texte;
    for (const Op& op : g.Malen().mid(0, 17))
        texte << op.text;
    EXPECT_EQ(texte, QStringList({"Bereich:", "00:10 - 00:19", "0 s", "", "Leq:", "0,0 dB",
                                  "Lmax:", "0,0 dB", "Lpeak:", "0,0 dB", "", "Leq:", "0,0 dB",
                                  "Lmax:", "0,0 dB", "Lpeak:", "0,0 dB"}));
}

TEST(GrafikPaint, BandClippedToTheView) {
    Grafik g;
    // Range 200..260 in the view 230..400: from minute 230's slot to minute 260's left edge.
    g.helper->SetMinuteMinMax(230, 400);
    g.helper->SetRangeMinMax(200, 260);
    QList<Op> ops = VonArt(g.Malen(), Kind::Rect);
    ASSERT_GE(ops.size(), 2);
    EXPECT_EQ(ops[0].fill, 0xFF0000FFu);
    EXPECT_NEAR(ops[0].rect.left(), g.helper->Strip(0).left(), 1e-9);
    EXPECT_NEAR(ops[0].rect.right(), g.helper->Minute2Pixel(260), 1e-9);

    // A range past the view's end stops at the left edge of the view's last slot.
    g.helper->SetRangeMinMax(300, 900);
    ops = VonArt(g.Malen(), Kind::Rect);
    EXPECT_NEAR(ops[0].rect.right(), g.helper->Minute2Pixel(400), 1e-9);

    // A range wholly outside the view: no band at all.
    for (auto [a, b] : {std::pair{10, 100}, std::pair{500, 700}, std::pair{100, 230}}) {
        g.helper->SetRangeMinMax(a, b);
        for (const Op& op : VonArt(g.Malen(), Kind::Rect))
            EXPECT_NE(op.fill, 0xFF0000FFu) << a << ".." << b;
    }
}

TEST(GrafikPaint, LevelScale) {
    const struct {
        QString preset;
        QList<int> stufen;
    } faelle[] = {
        {QString(), {80, 90, 100, 110, 120, 130, 140}},
        {QStringLiteral("[Einstellung_1]\nGrafikMin=85\nGrafikMax=135\n"),
         {90, 100, 110, 120, 130}},
        // The ends round half to even: 79.5 -> 80, 130.5 -> 130.
        {QStringLiteral("[Einstellung_1]\nGrafikMin=79,5\nGrafikMax=130,5\n"),
         {80, 90, 100, 110, 120, 130}},
    };
    for (const auto& f : faelle) {
        Grafik g(1144, 670, f.preset);
        g.helper->SetMinuteMinMax(0, 1); // two minutes: no grid line but minute 0's
        QList<Op> ops = g.Malen(false, false);
        QStringList zahlen;
        for (const Op& op : VonArt(ops, Kind::Text))
            zahlen << op.text;
        QStringList soll;
        for (int l : f.stufen)
            soll << QString::number(l) << QString::number(l);
        soll << QStringLiteral("00:00"); // the label of minute 0
        EXPECT_EQ(zahlen, soll) << f.preset.toStdString();
    }
    Grafik g;
    const QList<Op> ops = g.Malen();
    const Op& unten = ops[0]; // 80 dB in the upper strip: on its bottom edge
    ASSERT_EQ(unten.kind, Kind::Line);
    EXPECT_EQ(unten.from, QPointF(153.24, 295.8));
    EXPECT_EQ(unten.to, QPointF(1134, 295.8));
    EXPECT_EQ(unten.stroke, 0xFF808080u);
    const Op& zahl = ops[1];
    EXPECT_EQ(zahl.text, QStringLiteral("80"));
    EXPECT_EQ(zahl.hAlign, TTextAlign::Trailing);
    ExpectRect(zahl.rect, 120, 295.8 - g.helper->FontHeightHalbe(), 148.24,
               295.8 + g.helper->FontHeightHalbe(), kGenau);
    const Op& oben = ops[4 * 6]; // 140 dB in the upper strip: on its top edge
    EXPECT_NEAR(oben.from.y(), 20, 1e-9);
}

// Grid lines of the minutes, as (minute, thickness, labelled).
struct Gitter {
    int m;
    double dicke;
    bool text;
    bool operator==(const Gitter&) const = default;
};
QList<Gitter> GitterVon(const TGrafikHelper& h, const QList<Op>& ops) {
    QList<Gitter> out;
    const TRectF s0 = h.Strip(0);
    for (int i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        if (op.kind != Kind::Line || op.from.x() != op.to.x() || op.from.y() != s0.top())
            continue;
        // Which minute: x = Minute2Pixel(m).
        int m = h.MinuteVorne();
        while (m <= h.MinuteHinten() && std::abs(h.Minute2Pixel(m) - op.from.x()) > 1e-6)
            ++m;
        const bool text = i + 2 < ops.size() && ops[i + 2].kind == Kind::Text;
        out << Gitter{m, op.thickness, text};
    }
    return out;
}

TEST(GrafikPaint, GridByBarWidth) {
    // Whole day on the main window: bar width about 0.715, thin hourly lines and thick
    // labelled ones every three hours.
    Grafik tag;
    QList<Gitter> g = GitterVon(*tag.helper, tag.Malen(false, false));
    ASSERT_EQ(g.size(), 25);
    for (const Gitter& x : g) {
        const bool dick = x.m % 180 == 0;
        EXPECT_EQ(x, (Gitter{x.m, dick ? 3.0 : 1.0, dick})) << x.m;
    }

    // The report's bitmap, 60 pixels per half hour: bar width about 2.05.
    TMwTag t;
    TRecordingCanvas canvas;
    auto r = TGrafikHelper::InitProtokoll(&canvas, &t, nullptr);
    r->LoadIniValues(nullptr, QString(), QString());
    TStringIniFile leer;
    r->LoadIniValues(&leer, QStringLiteral("Einstellung_1"), QStringLiteral("Vu"));
    r->ResizeProtokoll(RectF(0, 0, 2874, 800));
    r->SetMinuteMinMax(0, 1440);
    r->Paint(canvas, RectF(0, 0, 2880, 800), true, true);
    g = GitterVon(*r, canvas.Ops);
    ASSERT_EQ(g.size(), 1440 / 15 + 1);
    for (const Gitter& x : g) {
        const Gitter soll = x.m % 180 == 0  ? Gitter{x.m, 3, true}
                            : x.m % 60 == 0 ? Gitter{x.m, 1.5, true}
                                            : Gitter{x.m, 0.5, false};
        EXPECT_EQ(x, soll) << x.m;
    }

    // Zoomed in to two hours: bars about 8.6 wide, lines every 5 minutes.
    tag.helper->SetMinuteMinMax(60, 179);
    g = GitterVon(*tag.helper, tag.Malen(false, false));
    ASSERT_EQ(g.size(), 24);
    for (const Gitter& x : g) {
        const Gitter soll = x.m % 60 == 0   ? Gitter{x.m, 3, true}
                            : x.m % 15 == 0 ? Gitter{x.m, 1.5, true}
                                            : Gitter{x.m, 0.5, false};
        EXPECT_EQ(x, soll) << x.m;
    }
}

TEST(GrafikPaint, GridLinesAndLabelsFromTheDayBoundary) {
    Grafik g;
    g.tag->Werte.FTagGrenze = static_cast<float>(6.5 / 24); // 06:30
    g.helper->SetMinuteMinMax(0, 240);
    const QList<Op> ops = g.Malen(false, false);
    QStringList labels;
    for (const Op& op : VonArt(ops, Kind::Text))
        if (op.text.contains(QLatin1Char(':')))
            labels << op.text;
    // Bar width 4.27: labelled lines every 60 and every 15 minutes from the boundary.
    EXPECT_EQ(labels.first(), QStringLiteral("06:30"));
    EXPECT_EQ(labels[4], QStringLiteral("07:30"));
    EXPECT_EQ(labels.last(), QStringLiteral("10:30"));

    // Each line in two pieces, 2 dB into the band; the label centred across the band's middle.
    const double x = g.helper->Minute2Pixel(60);
    int i = 0;
    while (!(ops[i].kind == Kind::Line && ops[i].from.x() == x))
        ++i;
    const double y0 = g.helper->Pegel2Pixel(0, 78);
    const double y1 = g.helper->Pegel2Pixel(1, 142);
    EXPECT_EQ(ops[i].from, QPointF(x, 20));
    EXPECT_NEAR(ops[i].to.y(), y0, 1e-9);
    EXPECT_NEAR(ops[i + 1].from.y(), y1, 1e-9);
    EXPECT_EQ(ops[i + 1].to, QPointF(x, 620));
    EXPECT_EQ(ops[i + 2].text, QStringLiteral("07:30"));
    ExpectRect(ops[i + 2].rect, x - 30, 300.8 + 0.15 * 38.4, x + 30, 339.2 - 0.15 * 38.4, kGenau);
    EXPECT_EQ(ops[i + 2].hAlign, TTextAlign::Center);
    EXPECT_EQ(ops[i + 2].font.Size, 12);
}

// The bars and the mark of one minute in one strip, as drawn.
struct Pegelbild {
    QList<Op> bloecke;
    QList<Op> marken;
};
Pegelbild PegelVon(const TGrafikHelper& h, const QList<Op>& ops, int m, int c) {
    Pegelbild b;
    const double x = h.Minute2Pixel(m);
    const TRectF s = h.Strip(c);
    for (const Op& op : ops) {
        // A block starts at a threshold inside its strip and may reach beyond its top.
        if (op.kind == Kind::Rect && op.fill != 0xFF0000FFu && op.rect.left() == x &&
            op.rect.bottom() > s.top() - 1 && op.rect.bottom() < s.bottom() + 1)
            b.bloecke << op;
        if (op.kind == Kind::Line && op.from.y() == op.to.y() && op.from.x() == x &&
            op.to.x() > x && op.from.y() > s.top() - 1 && op.from.y() < s.bottom() + 1)
            b.marken << op;
    }
    return b;
}

TEST(GrafikPaint, BarsAndPeakMarks) {
    const QString gelb = QStringLiteral("[Einstellung_1]\nGelb=-256\n");   // FFFFFF00
    const QString gold = QStringLiteral("[Einstellung_1]\nGelb=-10496\n"); // FFFFD700
    struct Fall {
        QString preset;
        quint16 leq, peak;
        QList<std::pair<double, double>> bloecke; // from..to in dB
        QList<TAlphaColor> farben;
        TAlphaColor marke; // 0: no mark
    };
    const Fall faelle[] = {
        {gelb, 9000, 12499, {{80, 90}}, {0xFF008000}, 0xFF008000}, // Leq exactly "GrafikGelb"
        {gelb, 9500, 12500, {{80, 90}, {90, 95}}, {0xFF008000, 0xFFFFFF00}, 0xFFFFA500},
        {gold, 9500, 12500, {{80, 90}, {90, 95}}, {0xFF008000, 0xFFFFD700}, 0xFFFFD700},
        {gelb, // above "GrafikMax": the red block ends at the strip's top
         15000,
         13500,
         {{80, 90}, {90, 99}, {99, 140}},
         {0xFF008000, 0xFFFFFF00, 0xFFFF0000},
         0xFFFF0000},
        {gelb, 8000, 8000, {}, {}, 0}, // at "GrafikMin": nothing
        {gelb, 0, 0, {}, {}, 0},       // an empty minute
        {gelb,                         // the highest word: far above the strip
         65535,
         13600,
         {{80, 90}, {90, 99}, {99, 140}},
         {0xFF008000, 0xFFFFFF00, 0xFFFF0000},
         0xFFFF0000},
    };
    for (const Fall& f : faelle) {
        Grafik g(1144, 670, f.preset);
        g.helper->SetMinuteMinMax(100, 109); // bars 103 wide
        MinuteSetzen(*g.tag, 105, f.leq, f.peak, f.leq, f.peak);
        const QList<Op> ops = g.Malen();
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(testing::Message() << f.leq << "/" << f.peak << " channel " << c);
            const Pegelbild b = PegelVon(*g.helper, ops, 105, c);
            ASSERT_EQ(b.bloecke.size(), f.bloecke.size());
            const double x = g.helper->Minute2Pixel(105);
            const double bw = g.helper->Strip(0).width() * 1.05 / 10;
            for (int i = 0; i < b.bloecke.size(); ++i) {
                ExpectRect(b.bloecke[i].rect, x, g.helper->Pegel2Pixel(c, f.bloecke[i].second),
                           x + bw, g.helper->Pegel2Pixel(c, f.bloecke[i].first), kGenau);
                EXPECT_EQ(b.bloecke[i].fill, f.farben[i]);
            }
            ASSERT_EQ(b.marken.size(), f.marke ? 1 : 0);
            if (f.marke) {
                EXPECT_EQ(b.marken[0].stroke, f.marke);
                EXPECT_EQ(b.marken[0].thickness, 1);
                EXPECT_NEAR(b.marken[0].from.y(), g.helper->Pegel2Pixel(c, f.peak / 100.0f), 1e-4);
                EXPECT_NEAR(b.marken[0].to.x(), x + bw, 1e-9);
            }
        }
    }
}

TEST(GrafikGeometry, BlocksAndPeakMarksAreCutToTheirStrip) {
    TMwTag tag;
    auto g = TGrafikHelper::InitProtokoll(nullptr, &tag, nullptr);
    TStringIniFile leer; // 80..140 dB
    g->LoadIniValues(&leer, QStringLiteral("Einstellung_1"), QStringLiteral("Vu"));
    g->ResizeProtokoll(RectF(0, 0, 2874, 800));
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double von, bis;    // a block's levels, or a mark's level in von
        double oben, unten; // expected in dB, clamped to the scale; NaN: nothing
    } faelle[] = {
        {99, 120, 120, 99}, {99, 140, 140, 99}, // at the maximum: on the top edge
        {99, 150, 140, 99}, {99, 655.35, 140, 99},
        {99, inf, 140, 99}, {145, 150, NAN, NAN}, // wholly above the strip: nothing
        {70, 90, 90, 80}, // a threshold below the minimum ends at the bottom edge
    };
    for (int i = 0; i < 2; ++i) {
        const TRectF s = g->Strip(i);
        for (const auto& f : faelle) {
            SCOPED_TRACE(testing::Message() << "strip " << i << ": " << f.von << ".." << f.bis);
            // The last minute's bar is wider than its slot; it ends at the strip's right edge.
            const TRectF r = g->ImStreifen(i, s.right() - 4, g->Pegel2Pixel(i, f.bis),
                                           s.right() + 1, g->Pegel2Pixel(i, f.von));
            if (std::isnan(f.oben)) {
                EXPECT_TRUE(r.isEmpty());
                continue;
            }
            ExpectRect(r, s.right() - 4, g->Pegel2Pixel(i, f.oben), s.right(),
                       g->Pegel2Pixel(i, f.unten), kGenau);

            const QLineF strich = g->PeakStrich(i, s.right() - 4, 5, f.bis);
            EXPECT_NEAR(strich.y1(), g->Pegel2Pixel(i, f.oben), kGenau);
            EXPECT_EQ(strich.y1(), strich.y2());
            EXPECT_EQ(strich.x1(), s.right() - 4);
            EXPECT_EQ(strich.x2(), s.right());
        }
    }
}

// Whatever a channel's levels, its bars, marks and the range band stay in its own strip: an
// authority reading the graph must never take channel 2's peaks for channel 1's levels.
TEST(GrafikPaint, EachChannelStaysInItsOwnStrip) {
    const QString abend = QStringLiteral(
        "[Einstellung_1]\nGrafikMin=40\nGrafikMax=100\nGrafikPeakGelb=85\nGrafikPeakRot=95\n");
    const QString schwellenDarueber =
        QStringLiteral("[Einstellung_1]\nGrafikMax=95\nGrafikRot=120\nGrafikPeakRot=130\n");
    const QString spanneNull = QStringLiteral("[Einstellung_1]\nGrafikMin=90\nGrafikMax=90\n");
    const struct {
        QString preset;
        quint16 leq, peak;
    } faelle[] = {
        {QString(), 15000, 16000}, {QString(), 65535, 65535},         {abend, 11000, 12000},
        {abend, 7000, 10001},      {schwellenDarueber, 12500, 14000}, {spanneNull, 9500, 9600},
    };
    for (const auto& f : faelle) {
        for (int laut = 0; laut < 2; ++laut) {
            for (const auto& [vorne, hinten] : {std::pair{0, 1440}, std::pair{100, 205}}) {
                SCOPED_TRACE(testing::Message() << f.preset.toStdString() << f.leq << "/" << f.peak
                                                << " loud channel " << laut << " view " << vorne);
                Grafik g(1144, 670, f.preset);
                for (int m = 120; m <= 205; ++m) // the view's last minute is loud too
                    laut == 0 ? MinuteSetzen(*g.tag, m, f.leq, f.peak)
                              : MinuteSetzen(*g.tag, m, 0, 0, f.leq, f.peak);
                g.helper->SetMinuteMinMax(vorne, hinten);
                g.helper->SetRangeMinMax(150, 300);
                const TRectF streifen = g.helper->Strip(laut).adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
                int bloecke = 0, marken = 0, ausserhalb = 0;
                double y = 0; // of the first one outside
                auto pruefe = [&](bool drin, double oben) {
                    if (!drin && ausserhalb++ == 0)
                        y = oben;
                };
                for (const Op& op : g.Malen()) {
                    if (op.kind == Kind::Rect && op.fill == g.helper->ColorRange()) {
                        pruefe(g.helper->Strip(0).contains(op.rect) ||
                                   g.helper->Strip(1).contains(op.rect),
                               op.rect.top());
                    } else if (op.kind == Kind::Rect) {
                        ++bloecke;
                        pruefe(streifen.contains(op.rect), op.rect.top());
                    } else if (op.kind == Kind::Line && op.stroke != g.helper->ColorStroke()) {
                        ++marken;
                        pruefe(streifen.contains(op.from) && streifen.contains(op.to), op.from.y());
                    }
                }
                EXPECT_EQ(ausserhalb, 0) << "the first at y = " << y;
                EXPECT_GT(bloecke, 0);
                EXPECT_GT(marken, 0);
            }
        }
    }
}

// Within a minute: grid line and label, then channel 0's blocks and mark, then channel 1's. The
// previous minute's red bar and mark must not colour the next grid line or label.
TEST(GrafikPaint, OrderWithinAMinute) {
    Grafik g;
    g.helper->SetMinuteMinMax(50, 69); // bars about 51 wide: minute 60 gets a thick line
    MinuteSetzen(*g.tag, 59, 15000, 13600, 15000, 13600);
    MinuteSetzen(*g.tag, 60, 9500, 12000, 8500, 12600);
    const QList<Op> ops = g.Malen();
    const double x = g.helper->Minute2Pixel(60);
    int i = 0;
    while (i < ops.size() && !(ops[i].kind == Kind::Line && ops[i].from.x() == x))
        ++i;
    ASSERT_LE(i + 9, ops.size());
    const struct {
        Kind kind;
        TAlphaColor farbe; // fill for texts and areas, stroke for lines
    } soll[] = {
        {Kind::Line, 0xFF808080}, {Kind::Line, 0xFF808080}, {Kind::Text, 0xFF000000},
        {Kind::Rect, 0xFF008000}, {Kind::Rect, 0xFFFFFF00}, {Kind::Line, 0xFF008000},
        {Kind::Rect, 0xFF008000}, {Kind::Line, 0xFFFFA500},
    };
    for (int k = 0; k < 8; ++k) {
        const Op& op = ops[i + k];
        ASSERT_EQ(op.kind, soll[k].kind) << k;
        EXPECT_EQ(op.kind == Kind::Line ? op.stroke : op.fill, soll[k].farbe) << k;
    }
    EXPECT_EQ(ops[i].thickness, 3);
    EXPECT_EQ(ops[i + 2].text, QStringLiteral("01:00"));
    EXPECT_LT(ops[i + 3].rect.bottom(), g.helper->Strip(1).top()); // channel 0 in the upper strip
    EXPECT_GT(ops[i + 6].rect.top(), g.helper->Strip(0).bottom()); // channel 1 in the lower one
}

TEST(GrafikPaint, LeqAndPeakSwitches) {
    Grafik g;
    g.helper->SetMinuteMinMax(0, 9);
    MinuteSetzen(*g.tag, 5, 9500, 12600, 9500, 12600);
    const auto zaehlen = [&](bool leq, bool peak) {
        const Pegelbild b = PegelVon(*g.helper, g.Malen(leq, peak), 5, 0);
        return std::pair{b.bloecke.size(), b.marken.size()};
    };
    EXPECT_EQ(zaehlen(true, true), (std::pair<qsizetype, qsizetype>{2, 1}));
    EXPECT_EQ(zaehlen(false, true), (std::pair<qsizetype, qsizetype>{0, 1}));
    EXPECT_EQ(zaehlen(true, false), (std::pair<qsizetype, qsizetype>{2, 0}));
    EXPECT_EQ(zaehlen(false, false), (std::pair<qsizetype, qsizetype>{0, 0}));
}

TEST(GrafikPaint, MinutesOutsideTheDayAreEmpty) {
    Grafik g;
    // Minute 0 is filled; a minute before the day must not borrow its values.
    MinuteSetzen(*g.tag, 0, 9500, 12600, 9500, 12600);
    MinuteSetzen(*g.tag, 1439, 9500, 12600, 9500, 12600);
    g.helper->SetMinuteMinMax(-5, 5);
    EXPECT_EQ(PegelVon(*g.helper, g.Malen(), -3, 0).bloecke.size(), 0);
    EXPECT_EQ(PegelVon(*g.helper, g.Malen(), 0, 0).bloecke.size(), 2);
    g.helper->SetMinuteMinMax(1435, 1445);
    EXPECT_EQ(PegelVon(*g.helper, g.Malen(), 1439, 1).bloecke.size(), 2);
    EXPECT_EQ(PegelVon(*g.helper, g.Malen(), 1440, 1).bloecke.size(), 0);
}

TEST(GrafikPaint, NothingVisibleBeforeThePresetIsApplied) {
    TPanel panel;
    panel.resize(1144, 670);
    TMwTag tag;
    MinuteSetzen(tag, 5, 9500, 12600);
    auto g = TGrafikHelper::Init(&panel, nullptr, &tag, nullptr);
    g->Resize();
    TRecordingCanvas canvas;
    g->Paint(canvas, TRectF(), true, true);
    for (const Op& op : canvas.Ops) {
        if (op.kind == Kind::Line)
            EXPECT_EQ(op.stroke >> 24, 0u);
        else
            EXPECT_EQ(op.fill >> 24, 0u);
    }
}

// A day record from a damaged file, and a boundary that is not a number: the graph still
// draws, on a recording canvas and on a real picture.
TEST(GrafikPaint, AnyBytesInTheDayRecord) {
    Grafik g;
    QRandomGenerator rng(815);
    auto* roh = reinterpret_cast<quint32*>(&g.tag->Werte);
    for (std::size_t i = 0; i < sizeof(TMwTagRecord) / 4; ++i)
        roh[i] = rng.generate();
    g.tag->Werte.FTagGrenze = std::numeric_limits<float>::quiet_NaN();
    g.helper->SetRangeMinMax(-100, 2000);
    const QList<Op> ops = g.Malen();
    EXPECT_EQ(ops[1].text, QStringLiteral(" - ")); // no time for a boundary that is no number
    QImage bild(1144, 670, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bild);
    TPainterCanvas canvas(painter);
    g.helper->Paint(canvas, RectF(0, 0, 1144, 670), true, true);
}

} // namespace
