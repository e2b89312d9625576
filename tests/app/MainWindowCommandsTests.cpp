// The main window's commands on the offscreen platform: opening a measurement file, the mouse
// on the graph and the double clicks.
#include "Clock.h"
#include "ErrorReporting.h"
#include "StationDouble.h"
#include "foMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Measurement files used as fixtures; the second is one the window rejects with a recorded error.
const QString kDatei = QStringLiteral(SONVIK_FIXTURES "/messdatei_unabhaengig.dat");
const QString kKaputt = QStringLiteral(SONVIK_FIXTURES "/messdatei_ohne_ereignisse.dat");

// Each test gets a fresh, shown main window; errors reported through ErrorReporting are cleared
// before and after.
class MainWindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorReporting::ClearRecorded();
        w = std::make_unique<TfrmMain>();
        // Stopped so its periodic handler never runs on its own; one test calls Timer1Timer
        // directly.
        w->Timer1->stop();
        w->resize(1200, 800);
        // The window is shown and exposed before the tests, so its panels have their geometry when
        // the graph mapping is used.
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Unchecked before destruction so that any running station links are ended first.
        if (w->cbConnected->isChecked())
            w->cbConnected->setChecked(false);
        w.reset();
        // Resets a clock that a test may have fixed through SetClock.
        SetClock({});
        ErrorReporting::ClearRecorded();
    }
    std::unique_ptr<TfrmMain> w;
};

TEST(MainWindowCommandRules, MinuteTableScrollValue) {
    // 12:00 with the boundary at midnight, 700 high, scale 1: 720 - 700 / 28.
    EXPECT_DOUBLE_EQ(MinutenScrollWert(45429.5, 0.0f, 700, 1.0f), 695);
    // 00:10 is minute 10 and 700 / 28 = 25, so 10 − 25 = −15: a value below the scroll range.
    EXPECT_NEAR(MinutenScrollWert(45429 + 10.0 / 1440, 0.0f, 700, 1.0f), -15, 1e-6);
    // Boundary 06:00: 05:00 is minute 1380 of the measurement day; scale 2 halves the rows.
    EXPECT_NEAR(MinutenScrollWert(45429 + 5.0 / 24, 0.25f, 700, 2.0f), 1380 - 12.5, 1e-6);
}

// 100.5 rounds to 100 and 101.5 to 102, the even neighbour; −0.5 goes to 0.
TEST(MainWindowCommandRules, MousePositionsRoundHalvesToEven) {
    const struct {
        double x;
        int expected;
    } cases[] = {{100.4, 100}, {100.5, 100}, {101.5, 102}, {-0.5, 0}, {299.6, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(MausPosition(c.x), c.expected) << c.x;
}

TEST(MainWindowCommandRules, ReportSaveDialogOffersPdfAndAllFiles) {
    QFileDialog dialog;
    // Without the native dialog the Qt widget dialog is used, which has the "fileTypeCombo" child
    // read below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    sdPDFEinrichten(dialog);
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown, (QStringList{"PDF-Dateien *.pdf", "Alle Dateien *.*"}));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
}

TEST_F(MainWindowCommandsTest, OpeningAFileShowsItsDayAndHidesTheLiveView) {
    // The open dialog is replaced by a function returning the path, so no dialog is shown.
    // Returning an empty string further down stands for cancelling.
    w->OpenDialog1 = [] { return kDatei; };
    w->btnFileOpen->click();
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
        << ErrorReporting::Recorded().join("\n").toStdString();
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));
    EXPECT_EQ(w->memMessungEreignisse->toPlainText(), QStringLiteral("20:05 Start"));
    // The day boundary is taken from the file.
    EXPECT_FLOAT_EQ(w->Werte().Werte.FTagGrenze, 0.25f);
    EXPECT_FALSE(w->cbConnected->isEnabled());
    EXPECT_FALSE(w->TabControl1->isTabVisible(w->TabControl1->indexOf(w->tabUebersicht)));
    EXPECT_TRUE(w->pnlVuMeter->isHidden());

    // A damaged file afterwards: its message, and the window keeps the first file.
    w->OpenDialog1 = [] { return kKaputt; };
    w->btnFileOpen->click();
    // Only the second file's error is recorded, because the first open recorded none.
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_TRUE(ErrorReporting::Recorded().constFirst().contains(QStringLiteral("nicht gefunden")));
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));
    EXPECT_EQ(w->memMessungEreignisse->toPlainText(), QStringLiteral("20:05 Start"));

    // Cancelling the dialog changes nothing.
    ErrorReporting::ClearRecorded();
    w->OpenDialog1 = [] { return QString(); };
    w->btnFileOpen->click();
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
}

TEST_F(MainWindowCommandsTest, AFileOfAnotherFormatVersionChangesNothingAndSaysNothing) {
    w->edtProtVeranstaltung->setText(QStringLiteral("Eigene Eingabe"));
    const QString pfad = QDir::homePath() + QStringLiteral("/andere_version.dat");
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray version("Sonvik 2030 Dateiversion 9.9");
    // The file holds only a leading byte, a length byte and a version text that differs from the
    // one the reader expects.
    f.write(QByteArray(1, '\x06') + QByteArray(1, char(version.size())) + version);
    f.close();
    // The file is rejected quietly: no error, the user's entry stays, and the connect box stays
    // disabled.
    w->DateiOeffnen(pfad);
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Eigene Eingabe"));
    EXPECT_FALSE(w->cbConnected->isEnabled());
}

TEST_F(MainWindowCommandsTest, PrintingWritesTheReportOfTheOpenedFile) {
    w->DateiOeffnen(kDatei);
    const QString pdf = QDir::homePath() + QStringLiteral("/Bericht.pdf");
    // Replaces the save dialog with a function returning the target path.
    w->sdPDF = [pdf] { return pdf; };
    ASSERT_TRUE(w->btnPrint->isEnabled());
    w->btnPrint->click();
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess text;
    // pdftotext must be installed; "-" sends the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Sommerkonzert im Park")));
    EXPECT_TRUE(out.contains(QStringLiteral("Seite 1")));

    // A folder that does not exist: the reason is reported, nothing is written.
    w->sdPDF = [] { return QDir::homePath() + QStringLiteral("/fehlt/Bericht.pdf"); };
    w->btnPrint->click();
    // The list was not cleared after the successful print, so exactly one entry means this failure
    // was the only error.
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/fehlt/Bericht.pdf")));
}

TEST_F(MainWindowCommandsTest, OpeningAFileWhileConnectedEndsTheConnectionFirst) {
    StationDouble mom, tag;
    w->edtViewerHost->setText(QStringLiteral("127.0.0.1"));
    w->edtViewerPortMom->setText(QString::number(mom.Port()));
    w->edtViewerPortTag->setText(QString::number(tag.Port()));
    // Checking the box connects both links to the two station doubles.
    w->cbConnected->setChecked(true);
    ASSERT_TRUE(mom.WaitForClient());
    ASSERT_TRUE(tag.WaitForClient());

    w->DateiOeffnen(kDatei);
    EXPECT_FALSE(w->cbConnected->isChecked());
    EXPECT_TRUE(w->memViewerLog->toPlainText().endsWith(
        QStringLiteral("Momentanwerte und Tageswerte getrennt")));
    // No link runs any more: the timer asks for nothing and the window may close.
    w->Timer1Timer();
    QTest::qWait(50);
    EXPECT_TRUE(tag.Received().isEmpty());
    // The window may close without a running link holding it open.
    EXPECT_TRUE(w->FormCloseQuery());
    EXPECT_EQ(w->edtProtVeranstaltung->text(), QStringLiteral("Sommerkonzert im Park"));
}

TEST_F(MainWindowCommandsTest, GraphMouseZoomsPansAndSelects) {
    w->TabControl1->setCurrentWidget(w->tabGrafik);
    QCoreApplication::processEvents();
    TGrafikHelper& g = *w->GrafikHelper();
    // Two positions inside the strip, 200 pixels apart.
    const int x1 = static_cast<int>(g.Strip(0).left()) + 100;
    const int x2 = x1 + 200;
    const int m100 = g.MouseToMin(x1);
    const int m300 = g.MouseToMin(x2);
    ASSERT_GT(m100, 0);
    ASSERT_LT(m100, m300);

    // Plain drag: a range.
    w->pnlGrafikMouseDown(Qt::LeftButton, x1);
    w->pnlGrafikMouseUp(Qt::LeftButton, x2, Qt::NoModifier);
    // A plain drag sets only the range; the view stays at the whole day, 0 to 1440.
    EXPECT_EQ(g.RangeVorne(), m100);
    EXPECT_EQ(g.RangeHinten(), m300);
    EXPECT_EQ(g.MinuteVorne(), 0);
    EXPECT_EQ(g.MinuteHinten(), 1440);

    // The right button changes nothing, on press and release.
    w->pnlGrafikMouseDown(Qt::RightButton, 500);
    w->pnlGrafikMouseUp(Qt::RightButton, 700, Qt::ControlModifier);
    EXPECT_EQ(g.RangeVorne(), m100);
    EXPECT_EQ(g.MinuteHinten(), 1440);

    // Control-drag zooms; Control wins over Alt.
    w->pnlGrafikMouseDown(Qt::LeftButton, x1);
    // With both Control and Alt held, the drag zooms rather than pans.
    w->pnlGrafikMouseUp(Qt::LeftButton, x2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(g.MinuteVorne(), m100);
    EXPECT_EQ(g.MinuteHinten(), m300);

    // Alt-drag pans by the dragged minutes.
    const int vorne = g.MinuteVorne();
    const int hinten = g.MinuteHinten();
    const int left = static_cast<int>(g.Minute2Pixel(vorne + 20));
    const int right = static_cast<int>(g.Minute2Pixel(vorne + 30));
    // Dragging from minute +30 to minute +20 moves the view 10 minutes later, as the checks show.
    w->pnlGrafikMouseDown(Qt::LeftButton, right);
    w->pnlGrafikMouseUp(Qt::LeftButton, left, Qt::AltModifier);
    EXPECT_EQ(g.MinuteVorne(), vorne + 10);
    EXPECT_EQ(g.MinuteHinten(), hinten + 10);

    // A plain click clears the range; a Control-click shows the whole day.
    w->pnlGrafikMouseDown(Qt::LeftButton, 200);
    w->pnlGrafikMouseUp(Qt::LeftButton, 200, Qt::NoModifier);
    EXPECT_EQ(g.RangeVorne(), g.RangeHinten());
    w->pnlGrafikMouseDown(Qt::LeftButton, 200);
    w->pnlGrafikMouseUp(Qt::LeftButton, 200, Qt::ControlModifier);
    EXPECT_EQ(g.MinuteVorne(), 0);
    EXPECT_EQ(g.MinuteHinten(), 1440);
}

TEST_F(MainWindowCommandsTest, RealMouseEventsReachTheGraph) {
    w->TabControl1->setCurrentWidget(w->tabGrafik);
    QCoreApplication::processEvents();
    TGrafikHelper& g = *w->GrafikHelper();
    const int x1 = static_cast<int>(g.Strip(0).left()) + 100;
    const int m1 = g.MouseToMin(x1);
    const int m2 = g.MouseToMin(x1 + 200);
    QTest::mousePress(w->pnlGrafik, Qt::LeftButton, Qt::NoModifier, QPoint(x1, 200));
    // Control is held only on release, which is enough for a zoom: the modifier at release
    // decides.
    QTest::mouseRelease(w->pnlGrafik, Qt::LeftButton, Qt::ControlModifier, QPoint(x1 + 200, 200));
    EXPECT_EQ(g.MinuteVorne(), m1);
    EXPECT_EQ(g.MinuteHinten(), m2);

    w->GrafikHelper()->SetRangeMinMax(10, 20);
    // A double click resets both the view and the range set just before.
    QTest::mouseDClick(w->pnlGrafik, Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
    EXPECT_EQ(g.MinuteVorne(), 0);
    EXPECT_EQ(g.MinuteHinten(), 1440);
    EXPECT_EQ(g.RangeVorne(), g.RangeHinten());
}

TEST_F(MainWindowCommandsTest, MinuteTableDoubleClickScrollsToTheCurrentMinute) {
    w->TabControl1->setCurrentWidget(w->tabMinutenwerte);
    QCoreApplication::processEvents();
    // Boundary at midnight, so the expected value uses 0 as the boundary.
    w->Werte().SetTaggrenze(0);
    SetClock([] { return 45429.5; }); // 12:00
    w->pnlMinutenwerteDblClick();
    // The expected value uses the panel's real height and scale, rounded the way the window
    // rounds.
    const double expected = MinutenScrollWert(45429.5, 0, w->pnlMinutenwerte->Height(),
                                              w->MinutenWerteHelper()->Scale());
    EXPECT_EQ(w->sbMinutenwerte->value(), MausPosition(expected));

    SetClock([] { return 45429 + 10.0 / 1440; }); // 00:10: limited to the range
    w->pnlMinutenwerteDblClick();
    // The value for 00:10 falls below the range and ends at 0.
    EXPECT_EQ(w->sbMinutenwerte->value(), 0);
}

TEST_F(MainWindowCommandsTest, LogoDoubleClickSplitsTheOverviewEvenlyAgain) {
    w->TabControl1->setCurrentWidget(w->tabUebersicht);
    QCoreApplication::processEvents();
    // A deliberately uneven split, 200 against 900.
    w->SplitVertical->setSizes({200, 900});
    w->pnlLogoDblClick();
    const QList<int> sizes = w->SplitVertical->sizes();
    // After the double click, both parts are equal to within a pixel.
    EXPECT_NEAR(sizes[0], sizes[1], 1);
}

} // namespace
