// The written report read back as a viewer sees it: pages, fonts, text in order, footers.
#include "ErrorReporting.h"
#include "PdfTools.h"
#include "ReportFixture.h"
#include "uLoadSave.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace reportfixture;

// The lines of all pages, trimmed, without empty ones.
QStringList Zeilen(const QStringList& pages) {
    QStringList out;
    for (const QString& p : pages)
        for (const QString& l : p.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                out << l.trimmed();
    return out;
}

// Each expected line occurs as a whole line, in this order.
void ExpectInOrder(const QStringList& lines, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& e : expected) {
        const qsizetype i = lines.indexOf(e, at);
        EXPECT_GE(i, 0) << "missing or out of order: " << e.toStdString();
        if (i >= 0)
            at = i + 1;
    }
}

const QRegularExpression
    kFusszeile1(QStringLiteral("Sonvik 2009 - Messprotokoll\\s+Stadtfest Süd\\s+15\\.06\\.2024\\s+"
                               "Marktplatz Köln"));
const QRegularExpression
    kFusszeile2(QStringLiteral("Ausdruck\\s+15\\.06\\.2024\\s+23:41:07\\s+Seite\\s+(\\d+)"));

// Every page carries exactly one footer, with the same print time and its own page number.
void ExpectFooters(const QStringList& pages) {
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].count(kFusszeile1), 1) << "page " << p + 1;
        auto it = kFusszeile2.globalMatch(pages[p]);
        ASSERT_TRUE(it.hasNext()) << "no footer on page " << p + 1;
        EXPECT_EQ(it.next().captured(1).toInt(), p + 1);
        EXPECT_FALSE(it.hasNext()) << "two footers on page " << p + 1;
    }
}

TEST(ReportDocument, FullDayIsA4WithEveryHeadingAndFooterInOrder) {
    Bericht b;
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i)
        HalbeStundeSetzen(*b.Tag, i, 1800, static_cast<quint16>(9450 + 10 * (i + 3)));
    ASSERT_TRUE(b.Drucken());
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());

    const pdftools::TInfo info = pdftools::Info(b.Pdf);
    EXPECT_NEAR(info.Width, 595.14, 1);
    EXPECT_NEAR(info.Height, 841.698, 1);
    EXPECT_TRUE(info.PageSizeLine.contains(QLatin1String("A4"))) << info.PageSizeLine.toStdString();

    const QStringList pages = pdftools::PageTexts(b.Pdf);
    ASSERT_EQ(pages.size(), info.Pages);
    EXPECT_GE(info.Pages, 3); // body, a table of 51 rows, graph and signature
    ExpectFooters(pages);

    ExpectInOrder(Zeilen(pages), {"Sonvik 2009 - Messprotokoll",
                                  "Veranstaltung",
                                  "Stadtfest Süd",
                                  "15.06.2024",
                                  "Marktplatz Köln",
                                  "Veranstalter",
                                  "Kulturamt der Stadt",
                                  "Veranstaltungsablauf",
                                  "Einlass 18 Uhr",
                                  "Konzert bis 23 Uhr",
                                  "genutzte Beschallungsanlage",
                                  "Line-Array mit Subwoofern",
                                  "Bedienpersonal der Beschallungsanlage",
                                  "Tontechnik GmbH",
                                  "Immissionsort und Messpunkt",
                                  "Wohnhaus Hauptstraße 3, Fenster 1. OG",
                                  "Lizenznehmer des Messequipments",
                                  "Lärmschutz-Büro Nord",
                                  "verantwortlicher Messtechniker",
                                  "Jürgen Weiß",
                                  "Mess- und Kalibriergeräte",
                                  "Schallpegelmesser Klasse 1",
                                  "Kalibrator 94 dB",
                                  "Kalibrierung",
                                  "18:02 Kalibrierung 94,0 dB",
                                  "Korrekturwerte",
                                  "Korrektur +0,3 dB",
                                  "Ereignisse",
                                  "20:15 Zugabe",
                                  "Bemerkungen",
                                  "Keine besonderen Vorkommnisse",
                                  "Halbstundenwerte",
                                  "Minutenverlauf",
                                  "Unterschrift",
                                  "Ich habe diese Messung nach bestem Wissen durchgeführt",
                                  QString(56, QLatin1Char('_')),
                                  "Datum, Unterschrift"});

    // The fonts are the metric twin of Helvetica, embedded, so every viewer shows the same.
    const QList<pdftools::TFontInfo> fonts = pdftools::Fonts(b.Pdf);
    ASSERT_FALSE(fonts.isEmpty());
    QStringList names;
    for (const pdftools::TFontInfo& f : fonts) {
        EXPECT_TRUE(f.Embedded) << f.Name.toStdString();
        names << f.Name.section(QLatin1Char('+'), -1);
    }
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, QStringList({"LiberationSans", "LiberationSans-Bold"}));
}

TEST(ReportDocument, HalfHourRowsListEverySlotWithMeasuredSecondsInGermanFormat) {
    Bericht b;
    HalbeStundeSetzen(*b.Tag, -3, 1800, 9450);
    HalbeStundeSetzen(*b.Tag, -1, 600, 0); // 0 prints as 0,0; channel 2 wraps to 64536
    HalbeStundeSetzen(*b.Tag, 0, 0, 7000); // no seconds: no row, no space
    HalbeStundeSetzen(*b.Tag, 5, 1799, 10234);
    ASSERT_TRUE(b.Drucken());

    const QList<pdftools::TWord> words = pdftools::Words(b.Pdf);
    // Time words of the rows (the footer's print time lies below 265 mm).
    QList<pdftools::TWord> zeiten;
    static const QRegularExpression zeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    for (const pdftools::TWord& w : words)
        if (zeit.match(w.Text).hasMatch() && w.TopMm() < 265)
            zeiten << w;
    ASSERT_EQ(zeiten.size(), 3);
    EXPECT_EQ(zeiten[0].Text, "22:30:00"); // slot -3: the evening before the day
    EXPECT_EQ(zeiten[1].Text, "23:30:00");
    EXPECT_EQ(zeiten[2].Text, "02:30:00");
    // Rows follow each other at 5 mm, without a gap for the halbeStunden left out.
    EXPECT_NEAR(zeiten[1].TopMm() - zeiten[0].TopMm(), 5, 0.05);
    EXPECT_NEAR(zeiten[2].TopMm() - zeiten[1].TopMm(), 5, 0.05);

    auto zeile = [&](const pdftools::TWord& z) {
        QStringList texts;
        for (const pdftools::TWord& w : pdftools::WordsOfPage(words, z.Page))
            if (std::abs(w.Box.top() - z.Box.top()) < 1)
                texts << w.Text;
        return texts.join(QLatin1Char(' '));
    };
    EXPECT_EQ(zeile(zeiten[0]), "14.06.24 22:30:00 1800 94,5 95,5 96,5 97,5 98,5 "
                                "84,5 85,5 86,5 87,5 88,5");
    EXPECT_EQ(zeile(zeiten[1]), "14.06.24 23:30:00 600 0,0 1,0 2,0 3,0 4,0 "
                                "645,4 646,4 647,4 648,4 649,4");
    EXPECT_EQ(zeile(zeiten[2]), "15.06.24 02:30:00 1799 102,3 103,3 104,3 105,3 106,3 "
                                "92,3 93,3 94,3 95,3 96,3");
}

TEST(ReportDocument, EmptyFieldsAndNoStationInformationStillGiveEveryHeading) {
    Bericht b;
    b.Daten = TProtokollDaten{}; // nothing entered, no day, no station, no settings, no logo
    ASSERT_TRUE(b.Drucken());
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());

    const QStringList pages = pdftools::PageTexts(b.Pdf);
    ASSERT_GE(pages.size(), 1);
    ExpectInOrder(Zeilen(pages),
                  {"Veranstaltung", "Veranstalter", "Veranstaltungsablauf",
                   "genutzte Beschallungsanlage", "Bedienpersonal der Beschallungsanlage",
                   "Immissionsort und Messpunkt", "Lizenznehmer des Messequipments",
                   "verantwortlicher Messtechniker", "Mess- und Kalibriergeräte", "Kalibrierung",
                   "Korrekturwerte", "Ereignisse", "Bemerkungen", "Halbstundenwerte",
                   "Minutenverlauf", "Unterschrift"});
    // Empty event, date and place still give the footer; the last page says which it is.
    static const QRegularExpression leer(
        QStringLiteral("Sonvik 2009 - Messprotokoll\\s*\\n\\s*Ausdruck"));
    for (const QString& p : pages)
        EXPECT_TRUE(p.contains(leer)) << p.toStdString();
    EXPECT_TRUE(pages.last().contains(
        QRegularExpression(QStringLiteral("Seite %1\\s*$").arg(pages.size()))));

    // Without station information both filter letters are "?", above the column headers.
    const QList<pdftools::TWord> words = pdftools::Words(b.Pdf);
    int fragezeichen = 0;
    for (const pdftools::TWord& w : words)
        fragezeichen += w.Text == QLatin1String("?");
    EXPECT_EQ(fragezeichen, 2);
}

TEST(ReportDocument, ReportsOfEveryDayShapeComeOutWhole) {
    struct Fall {
        const char* name;
        QList<int> halbeStunden; // half hours with measured seconds
        int zeilen;              // rows of the table
    };
    const Fall faelle[] = {
        {"empty day", {}, 0},
        {"one half hour", {20}, 1},
        {"extra halbeStunden only", {-3, -2, -1}, 3},
        {"3 and 10", {3, 10}, 2},
        {"first and last", {-3, 47}, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bericht b;
        for (int i : f.halbeStunden)
            HalbeStundeSetzen(*b.Tag, i, 1800, 9000);
        ASSERT_TRUE(b.Drucken());
        const QStringList pages = pdftools::PageTexts(b.Pdf);
        ExpectFooters(pages);
        ExpectInOrder(Zeilen(pages), {"Halbstundenwerte", "Minutenverlauf", "Unterschrift",
                                      "Datum, Unterschrift"});
        int zeilen = 0;
        for (const pdftools::TWord& w : pdftools::Words(b.Pdf))
            zeilen += w.Text == QLatin1String("1800");
        EXPECT_EQ(zeilen, f.zeilen);
    }
}

TEST(ReportDocument, DamagedDayValuesStillGiveAWholeReport) {
    Bericht b;
    // Any bytes at all, as a damaged file or a foreign station might deliver them.
    QRandomGenerator zufall(4711);
    auto* bytes = reinterpret_cast<quint32*>(&b.Tag->Werte);
    for (size_t i = 0; i < sizeof(TMwTagRecord) / 4; ++i)
        bytes[i] = zufall.generate();
    const double zeiten[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 1e300, -1e300, -1e9};
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i) {
        TMwHalbeStunde& hs = b.Tag->Werte.Slot(i);
        hs.SekundenGemessen = static_cast<quint16>(1 + (hs.SekundenGemessen % 65535));
        hs.Zeit = i < 2 ? zeiten[i + 3] : 45458 + i / 48.0;
    }
    ASSERT_TRUE(b.Drucken());
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    const QStringList pages = pdftools::PageTexts(b.Pdf);
    ExpectFooters(pages);
    ExpectInOrder(Zeilen(pages), {"Halbstundenwerte", "Minutenverlauf", "Unterschrift"});
    // Every slot has a row; the five broken time stamps leave their time blank.
    static const QRegularExpression zeit(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    int zeilen = 0;
    for (const pdftools::TWord& w : pdftools::Words(b.Pdf))
        zeilen += zeit.match(w.Text).hasMatch() && w.TopMm() < 265;
    EXPECT_EQ(zeilen, 51 - 5);
}

TEST(ReportDocument, AMeasurementFileOfAnotherWriterPrints) {
    // The file is written by a separate implementation of the format; it goes where the main
    // window would put it and is printed from there.
    Bericht b;
    b.Daten = TProtokollDaten{};
    b.Daten.Werte = b.Tag.get();
    b.Daten.IniInfo = &b.Info;
    b.Info.Clear();
    TDateiZiel ziel;
    auto setze = [](QString& feld) { return [&feld](const QString& t) { feld = t; }; };
    TProtokollDaten& d = b.Daten;
    ziel.Veranstaltung = setze(d.Veranstaltung);
    ziel.Datum = setze(d.Datum);
    ziel.Ort = setze(d.Ort);
    ziel.Veranstalter = setze(d.Veranstalter);
    ziel.Veranstaltungsablauf = setze(d.Veranstaltungsablauf);
    ziel.Beschallungsanlage = setze(d.Beschallungsanlage);
    ziel.Bedienpersonal = setze(d.Bedienpersonal);
    ziel.Immissionsort = setze(d.Immissionsort);
    ziel.Lizenznehmer = setze(d.Lizenznehmer);
    ziel.Messtechniker = setze(d.Messtechniker);
    ziel.Messgeraete = setze(d.Messgeraete);
    ziel.Bemerkungen = setze(d.Bemerkungen);
    ziel.Ereignisse = setze(d.Ereignisse);
    ziel.IniInfo = &b.Info;
    ziel.Tageswerte = b.Tag.get();
    ASSERT_TRUE(TDateiverwaltung::DateiOeffnen(
        QStringLiteral(SONVIK_FIXTURES "/messdatei_unabhaengig.dat"), ziel));

    ASSERT_TRUE(b.Drucken());
    const QStringList pages = pdftools::PageTexts(b.Pdf);
    ExpectInOrder(Zeilen(pages),
                  {"Veranstaltung", "Sommerkonzert im Park", "27.12.2014", "Kurpark",
                   "Veranstalter", "Gemeinde Beispielstadt", "Fachbereich Kultur",
                   "genutzte Beschallungsanlage", "Zwei Lautsprechertürme", "Ereignisse",
                   "20:05 Start", "Bemerkungen", "Keine Auffälligkeiten", "Halbstundenwerte",
                   "Minutenverlauf", "Unterschrift"});
    // The half hour 1 of the file with its second channel's Leq of 72,3 dB.
    const QString alles = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(alles.contains(QRegularExpression(QStringLiteral("1800\\s.*72,3"))));
    static const QRegularExpression fuss(
        QStringLiteral("Sommerkonzert im Park\\s+27\\.12\\.2014\\s+Kurpark"));
    for (const QString& p : pages)
        EXPECT_TRUE(p.contains(fuss));
}

TEST(ReportDocument, TextAfterAStrayControlCharacterIsNotLost) {
    // A station that writes Windows-1252 sends "oe" ligatures as byte 9C, which arrives as the
    // control character U+009C; the text layout would take it for the end of the text.
    Bericht b;
    b.Daten.Bemerkungen = QStringLiteral("Man\u009Cuvre vor\nder B\u009Chne, danach Ruhe");
    ASSERT_TRUE(b.Drucken());
    const QStringList lines = Zeilen(pdftools::PageTexts(b.Pdf));
    ExpectInOrder(lines, {"Bemerkungen", "Man uvre vor", "der B hne, danach Ruhe"});
}

} // namespace
