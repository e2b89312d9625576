// The minute graph of the report: its bitmap, its size on the page, its colours, its page break.
#include "PdfTools.h"
#include "ReportFixture.h"

#include "uGrafik.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace reportfixture;
using pdftools::TWord;

TEST(ReportGraph, BitmapAndPictureSizeFollowTheMeasuredHalfHours) {
    struct Fall {
        const char* name;
        QList<int> halbeStunden;
        int erste, letzte, breite;
        double hoeheMm;
    };
    const Fall faelle[] = {
        {"none", {}, 47, 0, 60, 120},
        {"extra halbeStunden only", {-3, -2, -1}, 47, 0, 60, 120},
        {"one half hour", {20}, 20, 20, 60, 120},
        {"3 and 10", {3, 10}, 3, 10, 480, 120},
        {"17 half hours", {0, 16}, 0, 16, 1020, 120},
        {"18 half hours", {5, 22}, 5, 22, 1080, 800 * 155.0 / 1080},
        {"whole day", {0, 47, -3}, 0, 47, 2880, 800 * 155.0 / 2880},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        TMwTag tag;
        for (int i : f.halbeStunden)
            tag.Werte.Slot(i).SekundenGemessen = 1;
        const TMinutenGrafikMasse m = MinutenGrafikMasse(tag);
        EXPECT_EQ(m.Erste, f.erste);
        EXPECT_EQ(m.Letzte, f.letzte);
        EXPECT_EQ(m.BitmapBreite, f.breite);
        EXPECT_EQ(m.BitmapHoehe, 800);
        EXPECT_DOUBLE_EQ(m.BreiteMm, 155);
        EXPECT_NEAR(m.HoeheMm, f.hoeheMm, 1e-9);
    }
}

// The graph's picture in the file: pixel size and resolution as pdfimages lists them.
struct Bild {
    int breite = 0, hoehe = 0;
    double xppi = 0, yppi = 0;
};
Bild GrafikBild(const QString& pdf) {
    const QStringList lines =
        pdftools::Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
            .split(QLatin1Char('\n'));
    Bild out;
    int anzahl = 0;
    for (const QString& l : lines) {
        const QStringList c = l.simplified().split(QLatin1Char(' '));
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
        if (c.size() < 14 || c[2] != QLatin1String("image") || c[4] != QLatin1String("800"))
            continue;
        ++anzahl;
        out = Bild{c[3].toInt(), c[4].toInt(), c[12].toDouble(), c[13].toDouble()};
    }
    EXPECT_EQ(anzahl, 1);
    return out;
}

TEST(ReportGraph, PictureIs155MillimetresWideAndAtMost120High) {
    struct Fall {
        const char* name;
        QList<int> halbeStunden;
        int breite;
        double hoeheMm;
    };
    for (const Fall& f : {Fall{"empty day", {}, 60, 120}, Fall{"one half hour", {7}, 60, 120},
                          Fall{"whole day", {}, 2880, 800 * 155.0 / 2880}}) {
        SCOPED_TRACE(f.name);
        Bericht b;
        if (f.breite == 2880)
            for (int i = kErsterSlot; i <= kLetzterSlot; ++i)
                HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
        for (int i : f.halbeStunden)
            HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
        ASSERT_TRUE(b.Drucken());
        const Bild bild = GrafikBild(b.Pdf);
        EXPECT_EQ(bild.breite, f.breite);
        // pdfimages rounds the resolution to whole pixels per inch.
        const double zoll = 2.834 / 72;
        EXPECT_NEAR(bild.xppi, f.breite / (155 * zoll), 0.51);
        EXPECT_NEAR(bild.yppi, 800 / (f.hoeheMm * zoll), 0.51);

        // The signature follows the picture: heading advance - 7 mm, picture, 2 mm.
        const QList<TWord> words = pdftools::Words(b.Pdf);
        const TWord titel = pdftools::FindWord(words, QStringLiteral("Minutenverlauf"));
        const TWord unterschrift = pdftools::FindWord(words, QStringLiteral("Unterschrift"));
        if (unterschrift.Page == titel.Page) {
            EXPECT_NEAR(unterschrift.TopMm() - titel.TopMm(), 13.8 / 2.834 + 4 + f.hoeheMm + 2,
                        0.2);
        }
    }
}

TEST(ReportGraph, GraphStartsANewPageWhenItsPictureWouldPass230Millimetres) {
    int gleicheSeite = 0, neueSeite = 0;
    // 8 lines leave the graph's section at 104 mm (picture ends at 224), 10 at 114 mm.
    for (int zeilen : {0, 8, 10, 16, 32, 40}) {
        SCOPED_TRACE(zeilen);
        Bericht b;
        HalbeStundeSetzen(*b.Tag, 7, 1800, 9000);
        QStringList text;
        for (int i = 0; i < zeilen; ++i)
            text << QStringLiteral("Bemerkung %1").arg(i);
        b.Daten.Bemerkungen = text.join(QLatin1Char('\n'));
        ASSERT_TRUE(b.Drucken());
        const QList<TWord> words = pdftools::Words(b.Pdf);
        const TWord titel = pdftools::FindWord(words, QStringLiteral("Minutenverlauf"));
        // The last table row before it.
        const TWord zeile = pdftools::FindWord(words, QStringLiteral("03:30:00"));
        ASSERT_GT(zeile.Page, 0);
        const double fy = zeile.TopMm() + 5 + 7; // where the graph section begins
        if (titel.Page == zeile.Page) {
            ++gleicheSeite;
            EXPECT_LE(fy + 120, 230.01);
            EXPECT_NEAR(titel.TopMm(), fy, 0.5);
        } else {
            ++neueSeite;
            EXPECT_GT(fy + 120, 230);
            EXPECT_EQ(titel.Page, zeile.Page + 1);
            EXPECT_NEAR(titel.TopMm(), 25, 0.5);
        }
    }
    EXPECT_GT(gleicheSeite, 0);
    EXPECT_GT(neueSeite, 0);
}

TEST(ReportGraph, GraphSpansFromTheFirstToTheLastMeasuredHalfHour) {
    // Half hours 3 and 10 measured at 105 dB (the part above 99 dB drawn red), nothing between:
    // the graph shows minutes 90 to 330, so the red bars stand at its two ends only.
    Bericht b;
    HalbeStundeSetzen(*b.Tag, 3, 1800, 10500);
    HalbeStundeSetzen(*b.Tag, 10, 1800, 10500);
    ASSERT_TRUE(b.Drucken());
    const TWord titel =
        pdftools::FindWord(pdftools::Words(b.Pdf), QStringLiteral("Minutenverlauf"));
    ASSERT_GT(titel.Page, 0);
    constexpr int dpi = 72;
    const double pxProMm = 2.834 * dpi / 72;
    const QImage img = pdftools::Render(b.Pdf, titel.Page, dpi);
    // Red columns of the picture (25 to 180 mm) as a share of its width.
    QList<double> rot;
    const int y0 = static_cast<int>(titel.BottomMm() * pxProMm);
    const int y1 = static_cast<int>((titel.TopMm() + 130) * pxProMm);
    const int x0 = static_cast<int>(25 * pxProMm), x1 = static_cast<int>(180 * pxProMm);
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1 && y < img.height(); ++y) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                rot << double(x - x0) / (x1 - x0);
                break;
            }
        }
    ASSERT_FALSE(rot.isEmpty());
    EXPECT_LT(rot.first(), 0.2); // half hour 3 begins the graph
    EXPECT_GT(rot.last(), 0.85); // half hour 10 ends it
    int links = 0, rechts = 0;
    for (double r : rot) {
        EXPECT_TRUE(r < 0.25 || r > 0.8) << r; // nothing drawn for 4 to 9
        (r < 0.5 ? links : rechts) += 1;
    }
    // Each of the two takes an eighth of the graph's width (checked loosely: a sixteenth of the
    // picture), not a sliver at its edge.
    EXPECT_GT(links, (x1 - x0) / 16);
    EXPECT_GT(rechts, (x1 - x0) / 16);
}

// The graph's bitmap as the file holds it (pdfimages), at its own pixel size.
QImage GrafikBitmap(const QString& pdf) {
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/bild");
    pdftools::Run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.png")})) {
        const QImage img(dir.path() + QLatin1Char('/') + name);
        if (img.height() == 800)
            return img.convertToFormat(QImage::Format_RGB32);
    }
    ADD_FAILURE() << "no graph picture in the file";
    return {};
}

// An evening with a preset that ends at 100 dB and channel 2's peaks at 120 dB: its red marks
// stand on top of channel 2's strip, and channel 1's strip shows only channel 1's green.
TEST(ReportGraph, PeaksAboveTheMaximumStayInTheirChannelsStrip) {
    Bericht b;
    b.Einstellungen.SetAsString(
        QStringLiteral("[Einstellung_1]\nGrafikMin=40\nGrafikMax=100\nGrafikGelb=70\nGrafikRot=80\n"
                       "GrafikPeakGelb=85\nGrafikPeakRot=95\n"));
    for (int i = 36; i <= 47; ++i) { // 18:00 to midnight
        HalbeStundeSetzen(*b.Tag, i, 1800, 5500);
        for (TMwMinute& m : b.Tag->Werte.Slot(i).Minuten) {
            m.Kanalwerte[0].LPeak = 6500;  // channel 1: 55 dB, peaks 65 dB, all green
            m.Kanalwerte[1].Leq = 6000;    // channel 2: 60 dB...
            m.Kanalwerte[1].LPeak = 12000; // ...with peaks above the graph's maximum
        }
    }
    ASSERT_TRUE(b.Drucken());
    const QImage bild = GrafikBitmap(b.Pdf);
    ASSERT_EQ(bild.size(), QSize(12 * 60, 800));

    // The strips as the report lays them out on its bitmap.
    auto grafik = TGrafikHelper::InitProtokoll(nullptr, b.Tag.get(), nullptr);
    grafik->ResizeProtokoll(RectF(0, 0, bild.width() - 6, bild.height()));
    const auto rot = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; };
    const auto roteZeilen = [&](const TRectF& s) {
        int n = 0;
        for (int y = static_cast<int>(s.top()) - 2; y <= s.bottom() + 2; ++y)
            for (int x = static_cast<int>(s.left()); x < s.right(); ++x)
                if (rot(bild.pixel(x, y))) {
                    ++n;
                    break;
                }
        return n;
    };
    EXPECT_EQ(roteZeilen(grafik->Strip(0)), 0);
    // Channel 2's red marks are there, at the top of its own strip.
    const TRectF s1 = grafik->Strip(1);
    EXPECT_GT(roteZeilen(s1), 0);
    EXPECT_EQ(roteZeilen(RectF(s1.left(), s1.top() + 4, s1.right(), s1.bottom())), 0);
}

// Pixels of the graph's page that look like the colour.
int Anteil(const QImage& img, QRgb farbe) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Close enough to tell the graph's green from the rules' dark green.
            n += std::abs(qRed(p) - qRed(farbe)) < 16 && std::abs(qGreen(p) - qGreen(farbe)) < 16 &&
                 std::abs(qBlue(p) - qBlue(farbe)) < 16;
        }
    return n;
}

TEST(ReportGraph, ColoursComeFromTheSelectedPresetOnWhite) {
    const QRgb magenta = qRgb(255, 0, 255), gruen = qRgb(0, 128, 0);
    // Preset 2 draws the green part of the bars magenta; its dark background is not drawn.
    const QString presets =
        QStringLiteral("[Einstellung_2]\nGruen=-65281\nHintergrund=-16777216\nSchrift=-1\n");
    struct Fall {
        const char* name;
        int index;
        bool magentaErwartet;
    };
    for (const Fall& f : {Fall{"no preset selected", -1, false}, Fall{"first preset", 0, false},
                          Fall{"second preset", 1, true}}) {
        SCOPED_TRACE(f.name);
        Bericht b;
        b.Einstellungen.SetAsString(presets);
        b.Daten.EinstellungIndex = f.index;
        for (int i = 0; i < 6; ++i)
            HalbeStundeSetzen(*b.Tag, i, 1800, 8500); // 85 dB: green bars only
        ASSERT_TRUE(b.Drucken());
        const TWord titel =
            pdftools::FindWord(pdftools::Words(b.Pdf), QStringLiteral("Minutenverlauf"));
        const QImage img = pdftools::Render(b.Pdf, titel.Page, 36);
        const int m = Anteil(img, magenta), g = Anteil(img, gruen);
        if (f.magentaErwartet) {
            EXPECT_GT(m, 200);
            EXPECT_LT(g, 20);
        } else {
            EXPECT_LT(m, 20);
            EXPECT_GT(g, 200);
        }
        // The picture is white whatever background the preset names: the page stays light.
        EXPECT_LT(Anteil(img, qRgb(0, 0, 0)), img.width() * img.height() / 20);
    }
}

} // namespace
