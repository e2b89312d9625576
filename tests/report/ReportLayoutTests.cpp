// How sections, table rows and long texts move down the page and on to the next ones.
#include "ErrorReporting.h"
#include "PdfTools.h"
#include "ReportFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace reportfixture;
using pdftools::TWord;

QStringList Nummeriert(const QString& muster, int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << muster.arg(i, 4, 10, QLatin1Char('0'));
    return lines;
}

// Words above the footer (the footer starts at 270 mm).
QList<TWord> Inhalt(const QList<TWord>& words) {
    QList<TWord> out;
    for (const TWord& w : words)
        if (w.TopMm() < 268)
            out << w;
    return out;
}

TEST(ReportLayout, EmptySectionsAdvanceByHeadingEmptyLineAndGap) {
    Bericht b;
    b.Daten = TProtokollDaten{};
    ASSERT_TRUE(b.Drucken());
    const QList<TWord> words = pdftools::Words(b.Pdf);
    const QStringList headings = {"Veranstalter",    "Veranstaltungsablauf", "genutzte",
                                  "Bedienpersonal",  "Immissionsort",        "Lizenznehmer",
                                  "verantwortlicher"};
    QList<double> tops;
    for (const QString& h : headings) {
        const TWord w = pdftools::FindWord(words, h, 1);
        ASSERT_EQ(w.Page, 1) << h.toStdString();
        EXPECT_NEAR(w.LeftMm(), 25, 0.5);
        tops << w.TopMm();
    }
    // 7 mm for the heading, one empty 12-point line (13.8 points), 4 mm.
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i] - tops[i - 1], 11 + 13.8 / 2.834, 0.15);
}

TEST(ReportLayout, ASectionThatDoesNotFitStartsOnTheNextPage) {
    Bericht b;
    // 40 lines of 12 points are about 195 mm: not below the first two sections of page 1.
    b.Daten.Veranstaltungsablauf = Nummeriert(QStringLiteral("Programmpunkt %1"), 40).join('\n');
    ASSERT_TRUE(b.Drucken());
    const QList<TWord> words = pdftools::Words(b.Pdf);
    const TWord heading = pdftools::FindWord(words, QStringLiteral("Veranstaltungsablauf"));
    EXPECT_EQ(heading.Page, 2);
    EXPECT_NEAR(heading.TopMm(), 25, 0.5);
    const TWord erste = pdftools::FindWord(words, QStringLiteral("0001"));
    EXPECT_EQ(erste.Page, 2);
    EXPECT_NEAR(erste.TopMm(), 32, 0.5);
    EXPECT_NEAR(pdftools::FindWord(words, "Programmpunkt", 2).LeftMm(), 35, 0.5);
    // Page 1 ends after the second section.
    for (const TWord& w : Inhalt(pdftools::WordsOfPage(words, 1)))
        EXPECT_LT(w.TopMm(), 100) << w.Text.toStdString();
}

// Just below and just above each page-break line: a section moves on when its body would end
// below 260 mm, the half-hour table when it would begin below 220 mm.
TEST(ReportLayout, SectionsAndTheTableBreakAtTheirOwnLines) {
    struct Fall {
        const char* name;
        QString TProtokollDaten::*feld; // the text that grows
        int zeilen;
        const char* marke; // what moves to the next page, or not
    };
    const Fall faelle[] = {
        {"section ends above 260", &TProtokollDaten::Veranstaltungsablauf, 34,
         "Veranstaltungsablauf"},
        {"section would end below 260", &TProtokollDaten::Veranstaltungsablauf, 35,
         "Veranstaltungsablauf"},
        {"table begins above 220", &TProtokollDaten::Bemerkungen, 37, "Halbstundenwerte"},
        {"table would begin below 220", &TProtokollDaten::Bemerkungen, 38, "Halbstundenwerte"},
    };
    int gleicheSeite = 0, neueSeite = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bericht b;
        HalbeStundeSetzen(*b.Tag, 7, 1800, 9000);
        b.Daten.*f.feld = Nummeriert(QStringLiteral("Zeile %1"), f.zeilen).join('\n');
        ASSERT_TRUE(b.Drucken());
        const QList<TWord> words = pdftools::Words(b.Pdf);
        const TWord erste = pdftools::FindWord(words, QStringLiteral("0001"));
        const TWord letzte =
            pdftools::FindWord(words, QStringLiteral("%1").arg(f.zeilen, 4, 10, QLatin1Char('0')));
        ASSERT_EQ(erste.Page, letzte.Page);
        const TWord marke = pdftools::FindWord(words, QLatin1String(f.marke));
        bool bleibt = false;
        double fy = 0; // where the marked element begins when it stays
        int seite = 0;
        if (f.feld == &TProtokollDaten::Veranstaltungsablauf) {
            // The section before it is one line: it ends 4 mm below that line.
            const TWord vorher = pdftools::FindWord(words, QStringLiteral("Kulturamt"));
            fy = vorher.BottomMm() + 4;
            seite = vorher.Page;
            bleibt = fy + (letzte.BottomMm() - erste.TopMm()) <= 260;
        } else {
            fy = letzte.BottomMm() + 4;
            seite = letzte.Page;
            bleibt = fy <= 220;
        }
        if (bleibt) {
            ++gleicheSeite;
            EXPECT_EQ(marke.Page, seite);
            EXPECT_NEAR(marke.TopMm(), fy, 0.1);
        } else {
            ++neueSeite;
            EXPECT_EQ(marke.Page, seite + 1);
            EXPECT_NEAR(marke.TopMm(), 25, 0.1);
        }
    }
    EXPECT_EQ(gleicheSeite, 2);
    EXPECT_EQ(neueSeite, 2);
}

TEST(ReportLayout, TableRowsContinueOnTheNextPageWithoutHeader) {
    Bericht b;
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i)
        HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
    ASSERT_TRUE(b.Drucken());
    const QList<TWord> words = Inhalt(pdftools::Words(b.Pdf));
    static const QRegularExpression zeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    QList<TWord> rows;
    int kopfzeilen = 0;
    for (const TWord& w : words) {
        if (zeit.match(w.Text).hasMatch())
            rows << w;
        kopfzeilen += w.Text == QLatin1String("Leq120");
    }
    ASSERT_EQ(rows.size(), 51);
    EXPECT_EQ(kopfzeilen, 2); // one header line with both channels
    int seitenwechsel = 0;
    for (int i = 1; i < rows.size(); ++i) {
        if (rows[i].Page == rows[i - 1].Page) {
            EXPECT_NEAR(rows[i].TopMm() - rows[i - 1].TopMm(), 5, 0.05);
        } else {
            ++seitenwechsel;
            EXPECT_EQ(rows[i].Page, rows[i - 1].Page + 1);
            EXPECT_NEAR(rows[i].TopMm(), 25, 0.5); // straight on at the top, no header
            // The page is left once the next row would start below 260 mm.
            EXPECT_GT(rows[i - 1].TopMm() + 5, 260);
            EXPECT_LE(rows[i - 1].TopMm(), 260.5);
        }
    }
    EXPECT_GE(seitenwechsel, 1);
}

// Texts far longer than a page: nothing lost, nothing below the footer rule, in order.
TEST(ReportLayout, LongTextsContinueOverPagesAndStayReadable) {
    struct Fall {
        const char* name;
        bool zeilen; // many short lines, or one paragraph that wraps
        int anzahl;
    };
    for (const Fall f : {Fall{"5000 events lines", true, 5000},
                         Fall{"one paragraph of 3000 words", false, 3000}}) {
        SCOPED_TRACE(f.name);
        Bericht b;
        const QStringList teile = Nummeriert(QStringLiteral("E%1"), f.anzahl);
        b.Daten.Ereignisse = f.zeilen ? (QStringList{teile}.replaceInStrings(
                                             QRegularExpression("^(E\\d+)$"),
                                             QStringLiteral("\\1 21:14 Pegelspitze Bühne")))
                                            .join(QLatin1Char('\n'))
                                      : teile.join(QLatin1Char(' '));
        b.Daten.Bemerkungen = QStringLiteral("Nach den Ereignissen");
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(b.Drucken());
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());

        const QList<TWord> all = pdftools::Words(b.Pdf);
        const QList<TWord> words = Inhalt(all);
        QStringList gefunden;
        for (const TWord& w : words) {
            // Body text stays above 262 mm, well clear of the footer.
            EXPECT_LT(w.BottomMm(), 262) << w.Text.toStdString() << " page " << w.Page;
            if (w.Text.startsWith(QLatin1Char('E')) && w.Text.size() == 5)
                gefunden << w.Text;
        }
        EXPECT_EQ(gefunden, teile);
        // The next section follows the last line, and every page has its numbered footer.
        const TWord bem = pdftools::FindWord(words, QStringLiteral("Bemerkungen"));
        const TWord letzte = pdftools::FindWord(words, teile.last());
        EXPECT_TRUE(bem.Page > letzte.Page ||
                    (bem.Page == letzte.Page && bem.TopMm() > letzte.TopMm()));
        const int pages = pdftools::Info(b.Pdf).Pages;
        int seiten = 0;
        for (const TWord& w : all)
            seiten += w.Text == QLatin1String("Seite");
        EXPECT_EQ(seiten, pages);
    }
}

// A word wider than the text box breaks at the box's right edge and goes on in the next line;
// nothing is drawn beside the box or lost, and what follows starts below its last line.
TEST(ReportLayout, AWordWiderThanTheBoxBreaksAtItsEdge) {
    const QString abc = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    struct Fall {
        const char* name;
        QString bemerkung;
        int zeilen; // lines the remark takes at least
    };
    for (const Fall& f :
         {Fall{"web address followed by 130 letters",
               QStringLiteral("Aushang unter https://www.stadt-beispiel.de/laermschutz/") +
                   abc.repeated(5),
               3},
          Fall{"one word of 4000 letters, over two pages", abc.repeated(154).left(4000), 50}}) {
        SCOPED_TRACE(f.name);
        Bericht b;
        b.Daten.Bemerkungen = f.bemerkung;
        ASSERT_TRUE(b.Drucken());
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
        const QList<TWord> words = Inhalt(pdftools::Words(b.Pdf));

        // The remark's words: after its heading up to the table's title, in page order.
        QList<TWord> bemerkung;
        bool drin = false;
        for (const TWord& w : words) {
            if (w.Text == QLatin1String("Halbstundenwerte"))
                break;
            if (drin)
                bemerkung << w;
            drin = drin || w.Text == QLatin1String("Bemerkungen");
        }
        ASSERT_GE(bemerkung.size(), f.zeilen);
        QString gelesen;
        for (const TWord& w : bemerkung) {
            EXPECT_GE(w.LeftMm(), 34.8) << w.Text.toStdString();
            EXPECT_LE(w.RightMm(), 180.2) << w.Text.toStdString();
            EXPECT_LT(w.BottomMm(), 262) << w.Text.toStdString();
            gelesen += w.Text;
        }
        EXPECT_EQ(gelesen, QString(f.bemerkung).remove(QLatin1Char(' ')));
        // Full lines of the word reach close to the edge: it breaks there, not earlier.
        EXPECT_GT(bemerkung[bemerkung.size() - 2].RightMm(), 175);

        const TWord tabelle = pdftools::FindWord(words, QStringLiteral("Halbstundenwerte"));
        const TWord letzte = bemerkung.last();
        EXPECT_TRUE(tabelle.Page > letzte.Page ||
                    (tabelle.Page == letzte.Page && tabelle.TopMm() > letzte.BottomMm() + 3))
            << tabelle.TopMm() << " " << letzte.BottomMm();
    }
}

} // namespace

namespace {

TEST(ReportLayout, ALongEventNameIsShortenedInTheFooterInsteadOfRunningIntoTheNextLine) {
    Bericht b;
    b.Daten.Veranstaltung = QStringLiteral("Großes Sommerfest am Rheinufer ").repeated(6).trimmed();
    ASSERT_TRUE(b.Drucken());
    const QList<TWord> words = pdftools::Words(b.Pdf);
    const int pages = pdftools::Info(b.Pdf).Pages;
    ASSERT_GE(pages, 1);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        QList<TWord> fuss;
        for (const TWord& w : pdftools::WordsOfPage(words, p))
            if (w.TopMm() > 268)
                fuss << w;
        // Two footer lines, at 272 and 277 mm; the first is cut short with an ellipsis.
        QList<TWord> zeile1;
        for (const TWord& w : fuss) {
            const bool oben = std::abs(w.TopMm() - 272) < 0.6;
            EXPECT_TRUE(oben || std::abs(w.TopMm() - 277) < 0.6) << w.Text.toStdString();
            if (oben)
                zeile1 << w;
        }
        ASSERT_FALSE(zeile1.isEmpty());
        EXPECT_TRUE(zeile1.last().Text.endsWith(QStringLiteral("…")));
        EXPECT_LE(zeile1.last().RightMm(), 180.2);
    }
    // The whole name is in the first section, word-wrapped.
    QStringList ersteSeite;
    for (const TWord& w : pdftools::WordsOfPage(words, 1))
        if (w.TopMm() > 55 && w.TopMm() < 80)
            ersteSeite << w.Text;
    EXPECT_TRUE(ersteSeite.join(QLatin1Char(' ')).contains(b.Daten.Veranstaltung));
}

} // namespace
