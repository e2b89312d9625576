// The two large display areas: value choice, thresholds, colours, legends and layout.
#include "Panel.h"
#include "RecordingCanvas.h"
#include "uAnzeigepanels.h"
#include "uMyUtils.h"
#include "uStringIniFile.h"

#include <gtest/gtest.h>

namespace {

// Sec is the preset section that Apply writes and LoadIniValues reads; the missing-preset test
// passes a different name to get the readers' defaults.
const QString Sec = QStringLiteral("Einstellung_1");
// Pre is the key prefix of the upper area, so its keys are AbObenWert, AbObenKanal, AbObenMin and
// so on; the lower-area test passes AbUnten instead.
const QString Pre = QStringLiteral("AbOben");

// A panel of 500 x 300, the station's documents with a small catalogue, and a settings file.
class AnzeigeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected rectangles such as RectZahl (20, 12, 480, 234) hold only at this 500 x 300
        // size.
        panel.resize(500, 300);
        // The catalogue counts three entries. Each Ini key chooses the document an entry reads
        // from: AB_1 and AB_3 read the momentary document, AB_2 the dose document.
        info.SetAsString(QStringLiteral("[AB_Allgemein]\nAnzahl=3\n"
                                        "[AB_1]\nName=Leq 30 Sekunden\nSource=Leq30\nIni=MOM\n"
                                        "[AB_2]\nName=Dosis\nSource=Dosis\nIni=DOSIS\n"
                                        "[AB_3]\nName=Leq 5 min\nSource=Leq5\nIni=MOM\n"));
        // The sections Kanal 0 and Kanal 1 hold the values that presets call Kanal 1 and Kanal 2.
        // Values use a comma as decimal separator.
        mom.SetAsString(QStringLiteral("[Kanal 0]\nLeq30=80,0\nLeq5=70,0\n"
                                       "[Kanal 1]\nLeq30=95,0\nLeq5=65,0\n"));
        // Channel 2 of the dose value is 33,3, which ValueCatalogueLookup expects for "Kanal 2".
        dos.SetAsString(QStringLiteral("[Kanal 0]\nDosis=12,5\n[Kanal 1]\nDosis=33,3\n"));
        // Init gets only the panel and the two value documents. The catalogue and the settings
        // arrive later through LoadIniValues, so a fresh helper shows nothing chosen.
        helper = TAnzeigeBereichHelper::Init(&panel, &mom, &dos);
    }

    // Applies a preset section made of the given lines.
    void Apply(const QString& lines, const QString& pre = Pre) {
        // Each call replaces the whole settings document, so keys from an earlier Apply never
        // carry over; only state kept inside the helper can.
        settings.SetAsString(QStringLiteral("[Einstellung_1]\n") + lines);
        helper->LoadIniValues(&settings, &info, Sec, pre);
    }

    // Presets that pick "Kanal 1" read only value0. value1 defaults to "0" so it cannot raise a
    // Max of both channels.
    void SetMom(const QString& value0, const QString& value1 = QStringLiteral("0")) {
        mom.WriteString(QStringLiteral("Kanal 0"), QStringLiteral("Leq30"), value0);
        mom.WriteString(QStringLiteral("Kanal 1"), QStringLiteral("Leq30"), value1);
    }

    TPanel panel;
    TStringIniFile info, mom, dos, settings;
    std::unique_ptr<TAnzeigeBereichHelper> helper;
};

} // namespace

// Init's defaults are Arial fonts and channel 0. Its colours have alpha 0, so whatever Paint
// records stays invisible.
TEST_F(AnzeigeFixture, NewObjectDrawsNothingVisible) {
    EXPECT_EQ(helper->FontZahl().Family, QStringLiteral("Arial"));
    EXPECT_EQ(helper->FontLegende().Family, QStringLiteral("Arial"));
    EXPECT_EQ(helper->Kanal(), 0);
    TRecordingCanvas canvas;
    helper->Paint(canvas, RectF(0, 0, 500, 300));
    // Shifting by 24 keeps only the alpha byte of the ARGB colour.
    for (const auto& op : canvas.Ops)
        EXPECT_EQ(op.fill >> 24, 0u) << "colour 0 is fully transparent";
}

TEST_F(AnzeigeFixture, LayoutAndFontFit) {
    Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 1\n"));
    // At 500 x 300 the value box leaves 20 px at each side and 12 at the top. The legend strip
    // below runs from 246 to 294, with 10 px side margins.
    EXPECT_EQ(helper->RectZahl(), RectF(20, 12, 480, 234));
    EXPECT_EQ(helper->RectLegende(), RectF(10, 246, 490, 294));

    // The value font is fitted from Arial bold 240 to the sample "199,9", not to the value shown,
    // so its size does not follow the value.
    TFont zahl;
    zahl.Family = QStringLiteral("Arial");
    zahl.Size = 240;
    zahl.Style = fsBold;
    EXPECT_FLOAT_EQ(helper->FontZahl().Size,
                    CalcFontSize(zahl, QStringLiteral("199,9"), helper->RectZahl()));
    EXPECT_EQ(helper->FontZahl().Style, TFontStyles(fsBold));

    // The legend font starts at regular Arial 24 and is fitted to the legend's own text.
    TFont legende;
    legende.Family = QStringLiteral("Arial");
    legende.Size = 24;
    // The legend is the channel's filter letter in parentheses, then the catalogue name. With no
    // Filter key the first channel gives A (the second gives C, see ChannelChoiceAndLegend).
    EXPECT_EQ(helper->Legende(), QStringLiteral("(A) Leq 30 Sekunden"));
    EXPECT_FLOAT_EQ(helper->FontLegende().Size,
                    CalcFontSize(legende, helper->Legende(), helper->RectLegende()));
    EXPECT_EQ(helper->FontLegende().Style, TFontStyles(0));

    // Shrinking and growing again starts each fit afresh from 240 and 24.
    const double big = helper->FontZahl().Size;
    const double bigLegend = helper->FontLegende().Size;
    // At 60 x 40 both boxes shrink, so both fitted sizes must fall below the big ones.
    panel.resize(60, 40);
    helper->Resize();
    EXPECT_LT(helper->FontZahl().Size, big);
    EXPECT_LT(helper->FontLegende().Size, bigLegend);
    panel.resize(500, 300);
    helper->Resize();
    EXPECT_FLOAT_EQ(helper->FontZahl().Size, big);
    EXPECT_FLOAT_EQ(helper->FontLegende().Size, bigLegend);
}

// With no preset thresholds the defaults show here: red from 99, yellow from 90, and values under
// the minimum 60 shown as "-". 98,99 stays yellow though its text rounds to 99,0.
TEST_F(AnzeigeFixture, ThresholdsAndBands) {
    const TAlphaColor green = 0xFF008000, yellow = 0xFFFFFF00, red = 0xFFFF0000;
    const struct {
        QString preset;
        QString value;
        QString text;
        TAlphaColor brush;
    } cases[] = {
        {QString(), QStringLiteral("99"), QStringLiteral("99,0"), red},
        {QString(), QStringLiteral("98,99"), QStringLiteral("99,0"), yellow},
        {QString(), QStringLiteral("90"), QStringLiteral("90,0"), yellow},
        {QString(), QStringLiteral("60"), QStringLiteral("60,0"), green},
        // The comparison is on the value, not on its text.
        {QString(), QStringLiteral("59,95"), QStringLiteral("-"), green},
        {QString(), QStringLiteral("-3"), QStringLiteral("-"), green},
        {QString(), QStringLiteral("130,44"), QStringLiteral("130,4"), red},
        // "-" only in the lowest band, even when the minimum lies above the yellow threshold.
        {QStringLiteral("AbObenMin=95\n"), QStringLiteral("92"), QStringLiteral("92,0"), yellow},
        {QStringLiteral("AbObenMin=95\n"), QStringLiteral("89"), QStringLiteral("-"), green},
        {QStringLiteral("AbObenMin=50,5\nAbObenGelb=70\nAbObenRot=80\n"), QStringLiteral("75"),
         QStringLiteral("75,0"), yellow},
        {QStringLiteral("AbObenMin=50,5\nAbObenGelb=70\nAbObenRot=80\n"), QStringLiteral("50,5"),
         QStringLiteral("50,5"), green},
        // Thresholds in the wrong form fall back to their defaults.
        {QStringLiteral("AbObenRot=viel\n"), QStringLiteral("99"), QStringLiteral("99,0"), red},
        // Bad values from the station count as 0.
        {QString(), QStringLiteral("abc"), QStringLiteral("-"), green},
        {QString(), QStringLiteral("1e999"), QStringLiteral("-"), green},
    };
    // Each pass applies its preset anew, so a threshold set in one case never reaches the next.
    for (const auto& c : cases) {
        Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 1\n") + c.preset);
        SetMom(c.value);
        helper->QueryValue();
        EXPECT_EQ(helper->ValueText(), c.text) << c.value.toStdString();
        EXPECT_EQ(helper->ColorBrush(), c.brush) << c.value.toStdString();
        // In normal colouring the text stays black in every band; only the brush follows the band.
        EXPECT_EQ(helper->ColorFont(), 0xFF000000u) << c.value.toStdString();
    }
}

TEST_F(AnzeigeFixture, ChannelChoiceAndLegend) {
    const struct {
        QString kanal;
        QString filters;
        QString text;
        QString legend;
    } cases[] = {
        {QStringLiteral("Kanal 1"), QString(), QStringLiteral("80,0"),
         QStringLiteral("(A) Leq 30 Sekunden")},
        {QStringLiteral("Kanal 2"), QString(), QStringLiteral("95,0"),
         QStringLiteral("(C) Leq 30 Sekunden")},
        {QStringLiteral("Max (Kanal 1, Kanal 2)"), QString(), QStringLiteral("95,0"),
         QStringLiteral("Max(A, C) Leq 30 Sekunden")},
        {QStringLiteral("Max (Kanal 1, Kanal 2)"),
         QStringLiteral("[Kanal 0]\nFilter=Z\n[Kanal 1]\nFilter=A\n"), QStringLiteral("95,0"),
         QStringLiteral("Max(Z, A) Leq 30 Sekunden")},
        // Any other text: no channel, value 0, no prefix.
        {QStringLiteral("kanal 1"), QString(), QStringLiteral("-"),
         QStringLiteral("Leq 30 Sekunden")},
        {QString(), QString(), QStringLiteral("-"), QStringLiteral("Leq 30 Sekunden")},
    };
    for (const auto& c : cases) {
        // Both Filter sections are erased each pass, so cases without filter lines fall back to
        // the letters A and C.
        info.EraseSection(QStringLiteral("Kanal 0"));
        info.EraseSection(QStringLiteral("Kanal 1"));
        TStringIniFile filters;
        filters.SetAsString(c.filters);
        for (const QString& k : {QStringLiteral("Kanal 0"), QStringLiteral("Kanal 1")}) {
            const QString f = filters.ReadString(k, QStringLiteral("Filter"), QString());
            // Only non-empty filters are written, so a missing key keeps the default letter rather
            // than an empty one.
            if (!f.isEmpty())
                info.WriteString(k, QStringLiteral("Filter"), f);
        }
        Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=") + c.kanal +
              QStringLiteral("\n"));
        helper->QueryValue();
        EXPECT_EQ(helper->ValueText(), c.text) << c.kanal.toStdString();
        EXPECT_EQ(helper->Legende(), c.legend) << c.kanal.toStdString();
    }
}

TEST_F(AnzeigeFixture, ValueCatalogueLookup) {
    // The dose document serves values whose catalogue entry says "DOSIS".
    Apply(QStringLiteral("AbObenWert=Dosis\nAbObenKanal=Kanal 2\n"
                         "AbObenMin=0\nAbObenGelb=50\nAbObenRot=80\n"));
    // Min 0 keeps 33,3 visible. "Kanal 2" reads the dose document's Kanal 1 because the catalogue
    // entry's Ini is DOSIS.
    helper->QueryValue();
    EXPECT_EQ(helper->Source(), QStringLiteral("Dosis"));
    EXPECT_EQ(helper->Ini(), QStringLiteral("DOSIS"));
    EXPECT_EQ(helper->ValueText(), QStringLiteral("33,3"));

    // A name the catalogue lacks keeps the previous choice (and its legend name).
    Apply(QStringLiteral("AbObenWert=Gibt es nicht\nAbObenKanal=Kanal 1\n"));
    // The unknown name leaves Wert, Source and Ini as they were, while the channel changes to
    // Kanal 1.
    EXPECT_EQ(helper->Wert(), QStringLiteral("Dosis"));
    EXPECT_EQ(helper->Legende(), QStringLiteral("(A) Dosis"));
    helper->QueryValue();
    EXPECT_EQ(helper->ValueText(), QStringLiteral("-")); // 12,5 below the default minimum 60

    // Entries beyond "Anzahl" are never searched; a missing, zero or negative count matches
    // nothing; before any match the area shows "-".
    for (const QString& anzahl : {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("0"),
                                  QStringLiteral("-4"), QStringLiteral("zwei")}) {
        // A fresh helper is used so no match from an earlier pass can be kept. Leq 5 min is entry
        // 3, so a count of 2 already excludes it.
        auto fresh = TAnzeigeBereichHelper::Init(&panel, &mom, &dos);
        info.WriteString(QStringLiteral("AB_Allgemein"), QStringLiteral("Anzahl"), anzahl);
        settings.SetAsString(
            QStringLiteral("[Einstellung_1]\nAbObenWert=Leq 5 min\nAbObenKanal=Kanal 1\n"));
        fresh->LoadIniValues(&settings, &info, Sec, Pre);
        fresh->QueryValue();
        // Legende still carries the channel prefix "(A) " even though no name was matched.
        EXPECT_TRUE(fresh->Wert().isEmpty()) << anzahl.toStdString();
        EXPECT_EQ(fresh->ValueText(), QStringLiteral("-")) << anzahl.toStdString();
        EXPECT_EQ(fresh->Legende(), QStringLiteral("(A) ")) << anzahl.toStdString();
    }

    // The first of two entries of one name wins; section names ignore case, names do not.
    info.SetAsString(QStringLiteral("[ab_allgemein]\nAnzahl=3\n"
                                    "[AB_1]\nName=leq 30 sekunden\nSource=Leq5\nIni=MOM\n"
                                    "[ab_2]\nName=Leq 30 Sekunden\nSource=Leq30\nIni=MOM\n"
                                    "[AB_3]\nName=Leq 30 Sekunden\nSource=Leq5\nIni=MOM\n"));
    // AB_1's name differs only in case and is skipped. ab_2 is found though its section name is
    // lower case, and its Leq30 wins over AB_3.
    Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 1\n"));
    EXPECT_EQ(helper->Source(), QStringLiteral("Leq30"));

    // "Ini" is compared exactly: "mom" names no document, so the value is 0.
    info.SetAsString(QStringLiteral("[AB_Allgemein]\nAnzahl=1\n"
                                    "[AB_1]\nName=X\nSource=Leq30\nIni=mom\n"));
    // Minimum -10 lets the value 0 read as "0,0" instead of "-".
    Apply(QStringLiteral("AbObenWert=X\nAbObenKanal=Kanal 1\nAbObenMin=-10\n"));
    helper->QueryValue();
    EXPECT_EQ(helper->ValueText(), QStringLiteral("0,0"));

    // An empty name matches no entry, not even one without a name.
    info.SetAsString(QStringLiteral("[AB_Allgemein]\nAnzahl=1\n[AB_1]\nSource=Leq30\nIni=MOM\n"));
    // A fresh helper ensures an empty Source comes from the failed match, not from an earlier
    // choice.
    auto fresh = TAnzeigeBereichHelper::Init(&panel, &mom, &dos);
    settings.SetAsString(QStringLiteral("[Einstellung_1]\nAbObenKanal=Kanal 1\n"));
    fresh->LoadIniValues(&settings, &info, Sec, Pre);
    EXPECT_TRUE(fresh->Source().isEmpty());
}

TEST_F(AnzeigeFixture, PaintNormalColouring) {
    // Gelb and Schrift carry no prefix; these colour keys are shared by both areas. 95 lies
    // between 90 and 99, so the yellow colour fills the background.
    Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 2\n"
                         "Gelb=-16776961\nSchrift=-657931\n")); // FF0000FF, FFF5F5F5
    TRecordingCanvas canvas;
    const TRectF all = RectF(0, 0, 500, 300);
    helper->Paint(canvas, all);
    // Normal colouring records exactly three operations, in order: background rectangle, value
    // text, legend text.
    ASSERT_EQ(canvas.Ops.size(), 3);
    const auto& fill = canvas.Ops.at(0);
    EXPECT_EQ(fill.kind, TRecordingCanvas::Kind::Rect);
    // The background fills the whole rectangle handed to Paint, not RectZahl.
    EXPECT_EQ(fill.rect, all);
    EXPECT_EQ(fill.fill, 0xFF0000FFu);
    EXPECT_EQ(fill.opacity, 1.0);

    const auto& value = canvas.Ops.at(1);
    EXPECT_EQ(value.kind, TRecordingCanvas::Kind::Text);
    EXPECT_EQ(value.text, QStringLiteral("95,0"));
    EXPECT_EQ(value.rect, helper->RectZahl());
    EXPECT_EQ(value.font, helper->FontZahl());
    EXPECT_EQ(value.fill, 0xFFF5F5F5u);
    EXPECT_FALSE(value.wordWrap);
    // The value is centred both ways in RectZahl without wrapping, so a long value cannot break
    // onto two lines.
    EXPECT_EQ(value.hAlign, TTextAlign::Center);
    EXPECT_EQ(value.vAlign, TTextAlign::Center);

    const auto& legend = canvas.Ops.at(2);
    EXPECT_EQ(legend.text, QStringLiteral("(C) Leq 30 Sekunden"));
    EXPECT_EQ(legend.rect, helper->RectLegende());
    EXPECT_EQ(legend.font, helper->FontLegende());
    EXPECT_EQ(legend.fill, 0xFFF5F5F5u);
    EXPECT_FALSE(legend.wordWrap);
    // The legend sits in the bottom right corner of its strip.
    EXPECT_EQ(legend.hAlign, TTextAlign::Trailing);
    EXPECT_EQ(legend.vAlign, TTextAlign::Trailing);
}

TEST_F(AnzeigeFixture, PaintInverseColouring) {
    // Colours written by hand in hex read as the same colour.
    Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 1\nAbObenInvers=1\n"
                         "Gruen=0xFF00AA00\nGelb=0XFFEEDD00\nSchrift=-16777216\n"));
    // Invers reads "1" from the AbOben-prefixed key.
    EXPECT_TRUE(helper->Invers());
    const struct {
        QString value;
        TAlphaColor colour;
    } cases[] = {{QStringLiteral("80"), 0xFF00AA00},
                 {QStringLiteral("91"), 0xFFEEDD00},
                 {QStringLiteral("99"), 0xFFFF0000}};
    for (const auto& c : cases) {
        SetMom(c.value);
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, 500, 300));
        // No background: the panel's own shows through; both texts take the band colour.
        ASSERT_EQ(canvas.Ops.size(), 2);
        EXPECT_EQ(canvas.OfKind(TRecordingCanvas::Kind::Rect).size(), 0);
        EXPECT_EQ(canvas.Ops.at(0).fill, c.colour);
        EXPECT_EQ(canvas.Ops.at(1).fill, c.colour);
    }
}

TEST_F(AnzeigeFixture, LowerAreaUsesItsOwnPrefixAndSharedColours) {
    // Only AbUnten keys count, so AbObenInvers leaves Invers false. AbUntenGelb=69 puts the value
    // 70 in the yellow band.
    Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 2\nAbObenInvers=1\n"
                         "AbUntenWert=Leq 5 min\nAbUntenKanal=Kanal 1\nAbUntenGelb=69\n"
                         "Gelb=-256\n"),
          QStringLiteral("AbUnten"));
    EXPECT_FALSE(helper->Invers());
    EXPECT_EQ(helper->Legende(), QStringLiteral("(A) Leq 5 min"));
    helper->QueryValue();
    EXPECT_EQ(helper->ValueText(), QStringLiteral("70,0"));
    EXPECT_EQ(helper->ColorBrush(), 0xFFFFFF00u);
}

TEST_F(AnzeigeFixture, MissingPresetAndEmptyDocumentsNeverBreakAPaint) {
    TStringIniFile empty;
    // Both the settings and the catalogue are the same empty document, and the section does not
    // exist.
    helper->LoadIniValues(&empty, &empty, QStringLiteral("Einstellung_0"), Pre);
    TRecordingCanvas canvas;
    helper->Paint(canvas, RectF(0, 0, 500, 300));
    EXPECT_EQ(helper->ValueText(), QStringLiteral("-"));
    // Value 0 lies below the minimum, so the brush is the green of the lowest band.
    EXPECT_EQ(helper->ColorBrush(), 0xFF008000u);
    EXPECT_EQ(helper->Legende(), QString());

    // A panel of no size lays out empty rectangles and paints without trouble.
    panel.resize(0, 0);
    // With a zero-size panel the fitted value font gets size 0. Paint must still complete without
    // failing.
    helper->Resize();
    EXPECT_EQ(helper->FontZahl().Size, 0);
    helper->Paint(canvas, RectF(0, 0, 0, 0));
}

TEST_F(AnzeigeFixture, ValuesWiderThanTheSampleShrinkToFit) {
    // The value font is fitted to "199,9"; a value with more digits is drawn smaller so that all
    // of it fits, the usual ones keep the sample's size. A flat panel fits the sample by height.
    const struct {
        QSize panel;
        QString value;
        QString text;
        bool keepsSize;
    } cases[] = {
        {{500, 300}, QStringLiteral("95"), QStringLiteral("95,0"), true},
        {{500, 300}, QStringLiteral("199,9"), QStringLiteral("199,9"), true},
        {{500, 300}, QStringLiteral("1000"), QStringLiteral("1000,0"), false},
        {{500, 300}, QStringLiteral("12345,6"), QStringLiteral("12345,6"), false},
        {{500, 300}, QStringLiteral("-3"), QStringLiteral("-3,0"), true},
        {{900, 100}, QStringLiteral("95"), QStringLiteral("95,0"), true},
        {{900, 100}, QStringLiteral("12345,6"), QStringLiteral("12345,6"), false},
        {{900, 100},
         QStringLiteral("1e30"),
         QStringLiteral("1000000015047470000000000000000,0"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        panel.resize(c.panel.width(), c.panel.height());
        // Minimum -1e9 and red 1e38 keep every tested value as text, so "-" never replaces it and
        // only the width decides.
        Apply(QStringLiteral("AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 1\nAbObenMin=-1e9\n"
                             "AbObenRot=1e38\n"));
        SetMom(c.value);
        TRecordingCanvas canvas;
        helper->Paint(canvas, RectF(0, 0, c.panel.width(), c.panel.height()));
        const auto texts = canvas.OfKind(TRecordingCanvas::Kind::Text);
        ASSERT_EQ(texts.size(), 2);
        const auto& value = texts.at(0);
        EXPECT_EQ(value.text, c.text);
        if (c.keepsSize) {
            EXPECT_EQ(value.font, helper->FontZahl());
            continue;
        }
        EXPECT_LT(value.font.Size, helper->FontZahl().Size);
        // A shrunk value must fit within 92 % of the value box's width (plus a small tolerance)
        // and within its full height.
        const QSizeF ext = MeasureText(value.font, value.text);
        EXPECT_LE(ext.width(), 0.92 * helper->RectZahl().width() + 1e-3);
        EXPECT_LE(ext.height(), helper->RectZahl().height());
    }
}
