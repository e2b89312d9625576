// Where things stand on the page, read from the rendered picture and the text boxes.
#include "PdfTools.h"
#include "ReportFixture.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

using namespace reportfixture;

// 127 dpi makes one report millimetre (2.834 points) almost exactly 5 pixels.
constexpr int kDpi = 127;
constexpr double kPxProMm = 2.834 * kDpi / 72.0;

int Px(double mm) {
    return static_cast<int>(std::lround(mm * kPxProMm));
}

bool Dunkel(QRgb c) {
    return qGray(c) < 128;
}
bool Gruenlich(QRgb c) {
    return qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 30;
}
bool Blau(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

// Bounding box in millimetres of the pixels that match inside the millimetre window.
template <class F> QRectF Ausdehnung(const QImage& img, const QRectF& fensterMm, F passt) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = Px(fensterMm.top()); y < Px(fensterMm.bottom()) && y < img.height(); ++y)
        for (int x = Px(fensterMm.left()); x < Px(fensterMm.right()) && x < img.width(); ++x)
            if (passt(img.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    return QRectF(QPointF(x0 / kPxProMm, y0 / kPxProMm),
                  QPointF((x1 + 1) / kPxProMm, (y1 + 1) / kPxProMm));
}

struct GeometrieBericht : ::testing::Test {
    void SetUp() override {
        for (int i = 10; i < 14; ++i)
            HalbeStundeSetzen(*b.Tag, i, 1800, static_cast<quint16>(9450 + 111 * i));
        ASSERT_TRUE(b.Drucken());
        words = pdftools::Words(b.Pdf);
        pages = pdftools::Info(b.Pdf).Pages;
    }
    Bericht b;
    QList<pdftools::TWord> words;
    int pages = 0;
};

TEST_F(GeometrieBericht, TitleBlockLogoAndRulesOfThePages) {
    const QImage p1 = pdftools::Render(b.Pdf, 1, kDpi);
    // Title in its box (25, 35) to (180, 41.5).
    const QRectF titel = Ausdehnung(p1, QRectF(QPointF(0, 30), QPointF(149, 41.5)), Dunkel);
    EXPECT_NEAR(titel.left(), 25, 0.6);
    EXPECT_GT(titel.top(), 35);
    EXPECT_LT(titel.bottom(), 41.5);
    // The logo, whatever its size, fills (150, 10) to (200, 40).
    const QRectF logo = Ausdehnung(p1, QRectF(QPointF(140, 0), QPointF(210, 50)), Blau);
    EXPECT_NEAR(logo.left(), 150, 0.3);
    EXPECT_NEAR(logo.top(), 10, 0.3);
    EXPECT_NEAR(logo.right(), 200, 0.3);
    EXPECT_NEAR(logo.bottom(), 40, 0.3);
    // Dark green rule at 42 mm from 25 to 200 mm.
    const QRectF kopf = Ausdehnung(p1, QRectF(QPointF(0, 40.5), QPointF(210, 43.5)), Gruenlich);
    EXPECT_NEAR(kopf.left(), 25, 0.3);
    EXPECT_NEAR(kopf.right(), 200, 0.3);
    EXPECT_NEAR(kopf.center().y(), 42, 0.3);

    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QImage img = p == 1 ? p1 : pdftools::Render(b.Pdf, p, kDpi);
        const QRectF fuss =
            Ausdehnung(img, QRectF(QPointF(0, 268.5), QPointF(210, 271.5)), Gruenlich);
        EXPECT_NEAR(fuss.left(), 25, 0.3);
        EXPECT_NEAR(fuss.right(), 200, 0.3);
        EXPECT_NEAR(fuss.center().y(), 270, 0.3);
        // Only page 1 has the title block.
        if (p > 1) {
            EXPECT_TRUE(Ausdehnung(img, QRectF(QPointF(0, 0), QPointF(210, 24)), Dunkel).isNull());
        }
    }
}

TEST_F(GeometrieBericht, FooterLinesAndSectionsStartWhereThePageFrameSays) {
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const pdftools::TWord ausdruck = pdftools::FindWord(words, QStringLiteral("Ausdruck"), p);
        EXPECT_NEAR(ausdruck.LeftMm(), 25, 0.5);
        EXPECT_NEAR(ausdruck.TopMm(), 277, 0.5);
        QList<pdftools::TWord> sonvik;
        for (const pdftools::TWord& w : pdftools::WordsOfPage(words, p))
            if (w.Text == QLatin1String("Sonvik") && w.TopMm() > 265)
                sonvik << w;
        ASSERT_EQ(sonvik.size(), 1);
        EXPECT_NEAR(sonvik[0].TopMm(), 272, 0.5);
    }
    // First section below the title block at 50 mm, its body indented to 35 mm, 7 mm lower.
    const pdftools::TWord heading = pdftools::FindWord(words, QStringLiteral("Veranstaltung"), 1);
    EXPECT_NEAR(heading.LeftMm(), 25, 0.5);
    EXPECT_NEAR(heading.TopMm(), 50, 0.5);
    const pdftools::TWord body = pdftools::FindWord(words, QStringLiteral("Stadtfest"), 1);
    EXPECT_NEAR(body.LeftMm(), 35, 0.5);
    EXPECT_NEAR(body.TopMm(), 57, 0.5);
}

// Advance of text in Liberation Sans (what "Helvetica" is drawn with), in points.
double Breite(const QString& text, double size, bool bold) {
    QImage punkte(1, 1, QImage::Format_RGB32); // 72 dpi: one pixel is one point
    punkte.setDotsPerMeterX(2835);
    punkte.setDotsPerMeterY(2835);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(100);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font, &punkte).horizontalAdvance(text) * size / 100;
}

TEST_F(GeometrieBericht, EveryKindOfTextHasItsFontSizeAndWeight) {
    struct Fall {
        const char* text;
        double size;
        bool bold;
    };
    const Fall faelle[] = {
        {"Messprotokoll", 16, true},    // title
        {"Veranstaltung", 12, true},    // section heading
        {"Stadtfest", 12, false},       // section body
        {"Jürgen", 12, false},          // the technician's edit
        {"18:02", 10, false},           // calibration history
        {"Korrektur", 10, false},       // correction history
        {"Halbstundenwerte", 12, true}, // table title
        {"A", 8, true},                 // filter letter
        {"Sekunden", 8, true},          // column header
        {"Leq120", 8, true},
        {"05:00:00", 8, false}, // row
        {"Minutenverlauf", 12, true},
        {"Unterschrift", 12, true},
        {"Datum,", 12, false},
        {"Ausdruck", 8, false}, // footer
        {"Seite", 8, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        const pdftools::TWord w = pdftools::FindWord(words, QString::fromUtf8(f.text));
        ASSERT_GT(w.Page, 0);
        // A word's box is the font's ascent plus descent high: 1.117 em in Liberation Sans.
        EXPECT_NEAR(w.Box.height(), 1.117 * f.size, 0.1);
        const double soll = Breite(w.Text, f.size, f.bold);
        const double anders = Breite(w.Text, f.size, !f.bold);
        EXPECT_NEAR(w.Box.width(), soll, 0.1);
        EXPECT_GT(std::abs(w.Box.width() - anders), 0.2); // the weight shows in the width
    }
}

TEST_F(GeometrieBericht, FooterPartsAreSeparatedByTheirBlanks) {
    // Gaps between the words of each footer line, in blanks of 8 points: the title, five
    // blanks, the event, three, the date, three, the place; "Ausdruck", three, date, three,
    // time, six, "Seite", one, the number.
    const double blank = Breite(QStringLiteral(" "), 8, false);
    const QList<int> soll1 = {1, 1, 1, 5, 1, 3, 3, 1};
    const QList<int> soll2 = {3, 3, 6, 1};
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        QList<pdftools::TWord> zeile1, zeile2;
        for (const pdftools::TWord& w : pdftools::WordsOfPage(words, p)) {
            if (std::abs(w.TopMm() - 272) < 0.5)
                zeile1 << w;
            else if (std::abs(w.TopMm() - 277) < 0.5)
                zeile2 << w;
        }
        for (const auto& [zeile, soll] : {std::pair{zeile1, soll1}, std::pair{zeile2, soll2}}) {
            ASSERT_EQ(zeile.size(), soll.size() + 1);
            for (qsizetype i = 0; i < soll.size(); ++i) {
                const double luecke = (zeile[i + 1].Box.left() - zeile[i].Box.right()) / blank;
                EXPECT_NEAR(luecke, soll[i], 0.1) << "after " << zeile[i].Text.toStdString();
            }
        }
        EXPECT_EQ(zeile2.last().Text, QString::number(p));
    }
}

TEST_F(GeometrieBericht, TableColumnsEndOneMillimetreBeforeTheirPositions) {
    const pdftools::TWord kopf = pdftools::FindWord(words, QStringLiteral("Lpeak"));
    ASSERT_GT(kopf.Page, 0);
    const int page = kopf.Page;
    const pdftools::TWord zeit = pdftools::FindWord(words, QStringLiteral("Zeit"), page);
    EXPECT_NEAR(zeit.LeftMm(), 35, 0.5);
    EXPECT_NEAR(pdftools::FindWord(words, QStringLiteral("Sekunden"), page).LeftMm(), 60, 0.5);
    EXPECT_NEAR(pdftools::FindWord(words, QStringLiteral("A"), page).LeftMm(), 100, 0.5);
    EXPECT_NEAR(pdftools::FindWord(words, QStringLiteral("C"), page).LeftMm(), 160, 0.5);
    // Filter letters one line (5 mm) above the column headers, the first row 5 mm below.
    EXPECT_NEAR(zeit.TopMm() - pdftools::FindWord(words, QStringLiteral("A"), page).TopMm(), 5,
                0.05);
    const pdftools::TWord erste = pdftools::FindWord(words, QStringLiteral("05:00:00"), page);
    EXPECT_NEAR(erste.TopMm() - zeit.TopMm(), 5, 0.05);

    const double rechts[] = {84, 96, 108, 120, 132, 150, 162, 174, 186, 198};
    const QImage img = pdftools::Render(b.Pdf, page, kDpi);
    for (const double y : {zeit.TopMm(), erste.TopMm()}) {
        // The text line from its top to 4 mm below.
        for (double x : rechts) {
            SCOPED_TRACE(x);
            const QRectF tinte =
                Ausdehnung(img, QRectF(QPointF(x - 10.5, y), QPointF(x + 0.9, y + 4)), Dunkel);
            ASSERT_FALSE(tinte.isNull());
            EXPECT_NEAR(tinte.right(), x - 1, 0.35);
        }
    }
    // The same from the text boxes: every column's header and value end at x - 1 mm.
    for (double x : rechts) {
        int enden = 0;
        for (const pdftools::TWord& w : pdftools::WordsOfPage(words, page))
            enden += std::abs(w.RightMm() - (x - 1)) < 0.2;
        EXPECT_EQ(enden, 1 + 4) << x; // header and four rows
    }
}

} // namespace
