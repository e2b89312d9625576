/*
 * Drives the main window through a real measurement file: opens a fixture into the window's load
 * target, checks that protocol fields and the day boundary arrive, and checks that a damaged file
 * raises Exception without touching them. It then switches tabs and saves grabs of the minute,
 * half-hour and graph panels. Last, it overwrites every minute of the day with synthetic levels
 * and grabs the graph for the whole day and for one zoomed hour.
 */
#include "ErrorReporting.h"
#include "Exception.h"
#include "foMain.h"
#include "uLoadSave.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WerteWiring, OpenFileFillsWindowTablesAndGraph) {
    auto w = std::make_unique<TfrmMain>();
    // Timer1 is stopped before any processEvents call, so its timeouts cannot run while the test
    // reads the window.
    w->Timer1->stop();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->GrafikHelper()->VuMin(), 80); // the preset reached the graph
    ASSERT_TRUE(TDateiverwaltung::DateiOeffnen(
        QStringLiteral(SONVIK_FIXTURES "/messdatei_unabhaengig.dat"), w->DateiZiel()));
    // The text fields are checked only after this change handler has run on the loaded data; it is
    // called here with no sender.
    w->cmbMessungEinstellungenChange(nullptr);
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));
    EXPECT_EQ(w->edtProtDatum->text(), QStringLiteral("27.12.2014"));
    EXPECT_EQ(w->memProtVeranstalter->toPlainText(),
              QStringLiteral("Gemeinde Beispielstadt\nFachbereich Kultur"));
    EXPECT_EQ(w->memMessungEreignisse->toPlainText(), QStringLiteral("20:05 Start"));
    // 0.25 of a day is the boundary read from the file; it puts the day's start at 06:00.
    EXPECT_EQ(w->Werte().Werte.FTagGrenze, 0.25f);

    // A damaged file afterwards changes nothing.
    EXPECT_THROW(TDateiverwaltung::DateiOeffnen(
                     QStringLiteral(SONVIK_FIXTURES "/messdatei_ohne_ereignisse.dat"),
                     w->DateiZiel()),
                 Exception);
    // The Exception is raised before the window content is replaced, so the text from the first
    // file is still shown.
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));

    w->resize(1200, 800);
    w->TabControl1->setCurrentWidget(w->tabMinutenwerte);
    QCoreApplication::processEvents();
    w->pnlMinutenwerte->grab().save(QStringLiteral("/tmp/h4/minuten.png"));
    w->sbMinutenwerte->setValue(0);
    QCoreApplication::processEvents();
    w->TabControl1->setCurrentWidget(w->tabHalbstundenwerte);
    w->sbHalbstundenwerte->setValue(0);
    QCoreApplication::processEvents();
    w->pnlHalbstundenwerte->grab().save(QStringLiteral("/tmp/h4/halbstunden.png"));
    w->TabControl1->setCurrentWidget(w->tabGrafik);
    QCoreApplication::processEvents();
    w->GrafikHelper()->SetRangeMinMax(0, 90);
    w->pnlGrafik->grab().save(QStringLiteral("/tmp/h4/grafik.png"));
    w->GrafikHelper()->SetMinuteMinMax(0, 120);
    w->pnlGrafik->grab().save(QStringLiteral("/tmp/h4/grafik_zoom.png"));
    // After the resize to 1200 by 800, the minute table is drawn with a scale above 1.
    EXPECT_GT(w->MinutenWerteHelper()->Scale(), 1.0f);
    // Each minute m of the day lies in slot m / 30 at position m % 30; for example, minute 615 is
    // slot 20, minute 15. The level 8200 + (m * 37 + k * 500) % 2200 stays in 8200..10399, and the
    // third value is 2800 above it. For example, m = 1 and k = 0 give 8237 and 11037.
    for (int m = 0; m < 1440; ++m) {
        TMwMinute& x = w->Werte().Werte.Slot(m / 30).Minuten[m % 30];
        x.SekundenGemessen = 60;
        for (int k = 0; k < 2; ++k) {
            const auto leq = static_cast<quint16>(8200 + (m * 37 + k * 500) % 2200);
            x.Kanalwerte[k] = TMwKanalwert{leq, leq, static_cast<quint16>(leq + 2800), 0, 'A', 0, 0};
        }
    }
    w->GrafikHelper()->SetRangeMinMax(0, 0);
    w->GrafikHelper()->SetMinuteMinMax(0, 1440);
    w->pnlGrafik->grab().save(QStringLiteral("/tmp/h4/grafik_tag.png"));
    // The minute window is narrowed to 600..660 before the range 610..620 is set inside it.
    w->GrafikHelper()->SetMinuteMinMax(600, 660);
    w->GrafikHelper()->SetRangeMinMax(610, 620);
    w->pnlGrafik->grab().save(QStringLiteral("/tmp/h4/grafik_stunde.png"));
}
