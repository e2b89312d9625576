// The settings dialog as a new user meets it: opened from the main window's button, every group
// changed with keyboard and mouse, closed, the program restarted, and every change found applied
// by the panels of the new window.
#include "ErrorReporting.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"
#include "foMain.h"
#include "foSettings.h"
#include "uComboText.h"
#include "uMemIniFile.h"
#include "uPresets.h"
#include "uSettingsControls.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString IniPath() {
    return testsupport::homeDir() + QStringLiteral("/Sonvik/Sonvik 2016.ini");
}

// The station's information: value and VU catalogues, filters, two channels.
const QString kInfo = QStringLiteral("INF\r\n[Allgemein]\r\nKanalzahl=2\r\n"
                                     "[Kanal 0]\r\nFilter=A\r\n[Kanal 1]\r\nFilter=C\r\n"
                                     "[AB_Allgemein]\r\nAnzahl=3\r\n"
                                     "[AB_1]\r\nName=Leq 30 Sekunden\r\nSource=Leq30\r\nIni=MOM\r\n"
                                     "[AB_2]\r\nName=Leq 5 min\r\nSource=Leq5\r\nIni=MOM\r\n"
                                     "[AB_3]\r\nName=LAFmax\r\nSource=LAFmax\r\nIni=MOM\r\n"
                                     "[VU_Allgemein]\r\nAnzahl=2\r\n"
                                     "[VU_1]\r\nName=Impuls\r\n[VU_2]\r\nName=FullScale\r\n");

constexpr TAlphaColor kMaroon = 0xFF800000;
constexpr TAlphaColor kSilver = 0xFFC0C0C0;
constexpr TAlphaColor kLavender = 0xFFE6E6FA;
// The "Blau" colour scheme.
constexpr TAlphaColor kBlauGruen = 0xFF000080, kBlauGelb = 0xFF0000FF, kBlauRot = 0xFF00FFFF;

void WhenModal(const std::function<void(TfrmSettings*)>& f) {
    testsupport::WhenModal<TfrmSettings>(f);
}

// Types text into a spin box as the user does: everything selected, the new text typed.
void Tippen(QAbstractSpinBox* spin, const QString& text) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

// Chooses an entry of a list by its text, as a click in the dropped-down list does.
void Waehlen(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
}

// A click on the box of a check box (a wide check box has no click area at its centre).
void Ankreuzen(QCheckBox* box) {
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_NE(box->isChecked(), before) << box->text().toStdString();
}

QString FileText(const QString& path) {
    return QString::fromUtf8(testsupport::readFile(path));
}

QStringList Texts(const TRecordingCanvas& c) {
    QStringList texts;
    for (const auto& op : c.OfKind(TRecordingCanvas::Kind::Text))
        texts << op.text;
    return texts;
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // A first start: no settings file yet.
        QFile::remove(IniPath());
        ErrorReporting::ClearRecorded();
        Starten();
    }
    void TearDown() override {
        w.reset();
        qApp->setStyleSheet(QString());
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
            << ErrorReporting::Recorded().join("|").toStdString();
        ErrorReporting::ClearRecorded();
    }

    // Starts the program: a new main window reads the settings file; the station sends its
    // information.
    void Starten() {
        w.reset();
        w = std::make_unique<TfrmMain>();
        w->Timer1->stop();
        w->resize(1200, 800);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        w->MomTextVerarbeiten(kInfo);
    }

    // The live values of the two channels, the same for "LAFmax" and "Leq5".
    void Pegel(const char* kanal0, const char* kanal1) {
        w->MomTextVerarbeiten(QStringLiteral("MOM\r\n[Kanal 0]\r\nLAFmax=%1\r\nLeq5=%1\r\n"
                                             "[Kanal 1]\r\nLAFmax=%2\r\nLeq5=%2\r\n")
                                  .arg(QLatin1String(kanal0), QLatin1String(kanal1)));
    }

    TRecordingCanvas Malen(TPanel* panel,
                           void (TfrmMain::*paint)(TPanel*, TCanvas&, const TRectF&)) {
        TRecordingCanvas c;
        ((*w).*paint)(panel, c, RectF(0, 0, panel->width(), panel->height()));
        return c;
    }

    // Everything the user changed in the first preset, as the panels apply it.
    void ErstesPresetAngewendet() {
        ASSERT_EQ(w->cmbMessungEinstellungen->currentIndex(), 0);
        EXPECT_EQ(w->cmbMessungEinstellungen->itemText(0), QStringLiteral("Abendkonzert"));

        // Upper area: "LAFmax" of channel 2 with the thresholds 70 / 85,5 / 95 and the scheme's
        // colours behind text in "Maroon"; lower area: the max of both channels, inverse, with
        // the default thresholds.
        const struct {
            const char* kanal1;
            const char* text;
            TAlphaColor band;
        } oben[] = {{"69,9", "-", kBlauGruen},
                    {"70", "70,0", kBlauGruen},
                    {"85,5", "85,5", kBlauGelb},
                    {"95", "95,0", kBlauRot}};
        for (const auto& c : oben) {
            Pegel("50", c.kanal1);
            const TRecordingCanvas canvas =
                Malen(w->pnlAnzeigeOben, &TfrmMain::pnlAnzeigeObenPaint);
            const auto rects = canvas.OfKind(TRecordingCanvas::Kind::Rect);
            ASSERT_EQ(rects.size(), 1) << c.kanal1;
            EXPECT_EQ(rects.at(0).fill, c.band) << c.kanal1;
            const auto texts = canvas.OfKind(TRecordingCanvas::Kind::Text);
            ASSERT_EQ(texts.size(), 2) << c.kanal1;
            EXPECT_EQ(texts.at(0).text, QLatin1String(c.text)) << c.kanal1;
            EXPECT_EQ(texts.at(0).fill, kMaroon) << c.kanal1;
            EXPECT_EQ(texts.at(1).text, QStringLiteral("(C) LAFmax")) << c.kanal1;
        }
        Pegel("89,9", "20");
        TRecordingCanvas unten = Malen(w->pnlAnzeigeUnten, &TfrmMain::pnlAnzeigeObenPaint);
        EXPECT_TRUE(unten.OfKind(TRecordingCanvas::Kind::Rect).isEmpty()); // inverse: no fill
        auto texts = unten.OfKind(TRecordingCanvas::Kind::Text);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts.at(0).text, QStringLiteral("89,9"));
        EXPECT_EQ(texts.at(0).fill, kBlauGruen);
        EXPECT_EQ(texts.at(1).text, QStringLiteral("Max(A, C) Leq 5 min"));

        // VU meter: scale 50 to 130, ticks in "Silver".
        const TRecordingCanvas vu = Malen(w->pnlVuMeter, &TfrmMain::pnlVuMeterPaint);
        const QStringList vuTexts = Texts(vu);
        EXPECT_TRUE(vuTexts.contains(QStringLiteral("50"))) << vuTexts.join("|").toStdString();
        EXPECT_TRUE(vuTexts.contains(QStringLiteral("130"))) << vuTexts.join("|").toStdString();
        EXPECT_FALSE(vuTexts.contains(QStringLiteral("140"))) << vuTexts.join("|").toStdString();
        const auto lines = vu.OfKind(TRecordingCanvas::Kind::Line);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.at(0).stroke, kSilver);

        // Dose: the two reference levels.
        const QStringList dosis = Texts(Malen(w->pnlDosis, &TfrmMain::pnlDosisPaint));
        EXPECT_TRUE(dosis.contains(QStringLiteral("97,0 dB"))) << dosis.join("|").toStdString();
        EXPECT_TRUE(dosis.contains(QStringLiteral("95,5 dB"))) << dosis.join("|").toStdString();

        // Dark logo: the clock is written in white.
        const auto uhr =
            Malen(w->pnlLogo, &TfrmMain::pnlLogoPaint).OfKind(TRecordingCanvas::Kind::Text);
        ASSERT_FALSE(uhr.isEmpty());
        EXPECT_EQ(uhr.at(0).fill, 0xFFFFFFFFu);

        // Graph and tables.
        const TGrafikHelper& g = *w->GrafikHelper();
        EXPECT_FLOAT_EQ(g.VuMin(), 70);
        EXPECT_FLOAT_EQ(g.VuGelb(), 88);
        EXPECT_FLOAT_EQ(g.VuRot(), 98);
        EXPECT_FLOAT_EQ(g.VuMax(), 130);
        EXPECT_FLOAT_EQ(g.PeakGelb(), 120);
        EXPECT_FLOAT_EQ(g.PeakRot(), 130);
        EXPECT_EQ(g.ColorFont(), kMaroon);
        EXPECT_EQ(g.ColorStroke(), kSilver);
        EXPECT_EQ(g.ColorGruen(), kBlauGruen);
        EXPECT_EQ(g.ColorGelb(), kBlauGelb);
        EXPECT_EQ(g.ColorRot(), kBlauRot);
        EXPECT_EQ(w->MinutenWerteHelper()->ColorFont(), kMaroon);
        EXPECT_EQ(w->HalbstundenWerteHelper()->ColorFont(), kMaroon);

        // The chosen style file of the program folder.
        EXPECT_EQ(qApp->styleSheet(), FileText(w->Root() + QStringLiteral("Amakrits.Style")));
    }

    std::unique_ptr<TfrmMain> w;
};

} // namespace

TEST_F(SettingsRoundTrip, EveryGroupChangedInTheDialogIsAppliedAfterARestart) {
    ASSERT_EQ(w->cmbMessungEinstellungen->count(), 4);
    ASSERT_EQ(w->cmbMessungEinstellungen->currentIndex(), 0);

    bool ran = false;
    WhenModal([&](TfrmSettings* d) {
        ran = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        ASSERT_EQ(d->Sec(), QStringLiteral("Einstellung_1"));

        // Name and remarks: typed, each field left with the Tab key or by changing the tab.
        d->PageControl->setCurrentWidget(d->tabName);
        d->edtName->setFocus();
        d->edtName->selectAll();
        QTest::keyClicks(d->edtName, QStringLiteral("Abendkonzert"));
        QTest::keyClick(d->edtName, Qt::Key_Tab);
        EXPECT_EQ(d->cmbEinstellungen->itemText(0), QStringLiteral("Abendkonzert"));
        d->memBemerkung->setFocus();
        d->memBemerkung->insertPlainText(QStringLiteral("Bühne Nord")); // QTest types ASCII only
        QTest::keyClick(d->memBemerkung, Qt::Key_Return);
        QTest::keyClicks(d->memBemerkung, QStringLiteral("ab 20 Uhr"));

        // Display areas.
        d->PageControl->setCurrentWidget(d->tabAnzeigebereiche);
        Waehlen(d->cmbAbObenValue, QStringLiteral("LAFmax"));
        Waehlen(d->cmbAbObenKanal, QStringLiteral("Kanal 2"));
        Tippen(d->spinAbObenMin, QStringLiteral("70"));
        Tippen(d->spinAbObenGelb, QStringLiteral("85,5"));
        Tippen(d->spinAbObenRot, QStringLiteral("95"));
        Waehlen(d->cmbAbUntenKanal, QStringLiteral("Max (Kanal 1, Kanal 2)"));
        Ankreuzen(d->cbAbUntenInvers);

        // VU meter, graph and dose.
        d->PageControl->setCurrentWidget(d->tabVU);
        Tippen(d->spinVuMin, QStringLiteral("50"));
        Tippen(d->spinVuGelb, QStringLiteral("80"));
        Tippen(d->spinVuRot, QStringLiteral("100"));
        Tippen(d->spinVuMax, QStringLiteral("130"));
        Tippen(d->spinGrafikMin, QStringLiteral("70"));
        Tippen(d->spinGrafikGelb, QStringLiteral("88"));
        Tippen(d->spinGrafikRot, QStringLiteral("98"));
        Tippen(d->spinGrafikMax, QStringLiteral("130"));
        Tippen(d->spinGrafikPeakGelb, QStringLiteral("120"));
        Tippen(d->spinGrafikPeakRot, QStringLiteral("130"));
        Tippen(d->spinDosis1, QStringLiteral("97"));
        Tippen(d->spinDosis2, QStringLiteral("95,5"));

        // Style, colours, a colour scheme from the "v" menu, the dark logo.
        d->PageControl->setCurrentWidget(d->tabStyle);
        Waehlen(d->cmbStyles, QStringLiteral("Amakrits.Style"));
        Waehlen(d->cmbHintergrund, QStringLiteral("Lavender"));
        Waehlen(d->cmbSchrift, QStringLiteral("Maroon"));
        Waehlen(d->cmbStift, QStringLiteral("Silver"));
        QTest::mouseClick(d->btnFarbschema, Qt::LeftButton);
        EXPECT_TRUE(d->PopupMenu1->isVisible());
        d->miBlau->trigger();
        d->PopupMenu1->hide();
        Ankreuzen(d->cbLogoInvers);

        // A second preset, added, named and given the full-scale mode and another style.
        QTest::mouseClick(d->btnAdd, Qt::LeftButton);
        EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_5"));
        d->PageControl->setCurrentWidget(d->tabName);
        d->edtName->setFocus();
        d->edtName->selectAll();
        QTest::keyClicks(d->edtName, QStringLiteral("Messe"));
        QTest::keyClick(d->edtName, Qt::Key_Tab);
        EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_5"));
        d->PageControl->setCurrentWidget(d->tabVU);
        Waehlen(d->cmbVuModus, QStringLiteral("FullScale"));
        d->PageControl->setCurrentWidget(d->tabStyle);
        Waehlen(d->cmbStyles, QStringLiteral("Transparent.Style"));

        QTest::mouseClick(d->btnClose, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMessungEinstellungen, Qt::LeftButton);
    ASSERT_TRUE(ran);

    // The main window lists the new names, keeps its preset and shows the changes at once.
    EXPECT_EQ(w->cmbMessungEinstellungen->count(), 5);
    EXPECT_EQ(w->cmbMessungEinstellungen->itemText(4), QStringLiteral("Messe"));
    ErstesPresetAngewendet();

    // The file holds every change in its stored form.
    {
        TMemIniFile disk(IniPath());
        const QString s = QStringLiteral("Einstellung_1");
        EXPECT_EQ(disk.ReadString(s, "Bemerkung_Zeilenzahl", ""), QStringLiteral("2"));
        EXPECT_EQ(disk.ReadString(s, "Bemerkung_2", ""), QStringLiteral("ab 20 Uhr"));
        EXPECT_EQ(disk.ReadString(s, "AbObenGelb", ""), QStringLiteral("85,5"));
        EXPECT_EQ(disk.ReadString(s, "AbUntenInvers", ""), QStringLiteral("1"));
        EXPECT_EQ(disk.ReadString(s, "Hintergrund", ""), QStringLiteral("-1644806"));
        EXPECT_EQ(disk.ReadString(s, "Gruen", ""), QStringLiteral("-16777088"));
        EXPECT_EQ(disk.ReadString(s, "Gelb", ""), QStringLiteral("-16776961"));
        EXPECT_EQ(disk.ReadString(s, "Rot", ""), QStringLiteral("-16711681"));
        EXPECT_EQ(disk.ReadString("Einstellungen", "Count", ""), QStringLiteral("5"));
        EXPECT_EQ(disk.ReadString("Einstellung_5", "VuModus", ""), QStringLiteral("FullScale"));
    }

    // Restart: the first preset is applied again with every change.
    Starten();
    ASSERT_EQ(w->cmbMessungEinstellungen->count(), 5);
    ErstesPresetAngewendet();

    // The dialog shows what was entered, remarks included.
    bool reopened = false;
    WhenModal([&](TfrmSettings* d) {
        reopened = true;
        EXPECT_EQ(d->edtName->text(), QStringLiteral("Abendkonzert"));
        EXPECT_EQ(d->memBemerkung->toPlainText(), QStringLiteral("Bühne Nord\nab 20 Uhr"));
        EXPECT_EQ(ComboText(d->cmbAbObenValue), QStringLiteral("LAFmax"));
        EXPECT_EQ(ComboText(d->cmbAbObenKanal), QStringLiteral("Kanal 2"));
        EXPECT_EQ(d->spinAbObenGelb->text(), QStringLiteral("85,5"));
        EXPECT_EQ(ComboText(d->cmbAbUntenValue), QStringLiteral("Leq 5 min"));
        EXPECT_TRUE(d->cbAbUntenInvers->isChecked());
        EXPECT_EQ(d->spinVuRot->value(), 100);
        EXPECT_EQ(ComboText(d->cmbVuModus), QStringLiteral("Impuls"));
        EXPECT_EQ(d->spinDosis2->text(), QStringLiteral("95,5"));
        EXPECT_EQ(ComboText(d->cmbStyles), QStringLiteral("Amakrits.Style"));
        EXPECT_EQ(d->cmbHintergrund->Color(), kLavender);
        EXPECT_EQ(d->cmbGelb->Color(), kBlauGelb);
        EXPECT_TRUE(d->cbLogoInvers->isChecked());
        d->btnClose->click();
    });
    w->btnMessungEinstellungen->click();
    ASSERT_TRUE(reopened);

    // The added preset, chosen in the main window.
    w->cmbMessungEinstellungen->setCurrentIndex(4);
    EXPECT_EQ(qApp->styleSheet(), FileText(w->Root() + QStringLiteral("Transparent.Style")));
    const QStringList vu = Texts(Malen(w->pnlVuMeter, &TfrmMain::pnlVuMeterPaint));
    // Full scale: the scale runs from -90 to 0.
    EXPECT_TRUE(vu.contains(QStringLiteral("-90"))) << vu.join("|").toStdString();
    EXPECT_FALSE(vu.contains(QStringLiteral("130"))) << vu.join("|").toStdString();
}

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The file as the program left it: UTF-8 throughout, one entry per line.
QStringList WrittenLines() {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(testsupport::readFile(IniPath()));
    EXPECT_FALSE(utf8.hasError());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    return text.split(QLatin1Char('\n'));
}

} // namespace

// Files written by hand or by older versions: one start and close, "Hinzufügen" where the count
// matters, and every line the user had is in the file afterwards, in its order.
TEST_F(SettingsRoundTrip, HandEditedFilesKeepEveryLineAfterAStartAndClose) {
    const struct {
        const char* name;
        QByteArray file;
        bool hinzufuegen;
        QStringList listed; // the main window's preset list afterwards
        QStringList lines;  // in the file afterwards, in this order, among the viewer's own
    } cases[] = {
        {"NUL",
         QByteArrayLiteral("; von Hand\r\n[Einstellungen]\r\nCount=2\r\n[Einstellung_1]\r\n"
                           "Name=Eins\0[Einstellung_2]\r\nName=Zwei\r\n; leiser\r\nVuMin=70\r\n"),
         false,
         {"Eins", "Zwei"},
         {"; von Hand", "[Einstellungen]", "Count=2", "[Einstellung_1]", "Name=Eins",
          "[Einstellung_2]", "Name=Zwei", "; leiser", "VuMin=70"}},
        {"Windows-1252",
         QByteArrayLiteral("[Form]\r\nName=B\xfchne S\xfc"
                           "d\r\n[Einstellungen]\r\nCount=1\r\n"
                           "[Einstellung_1]\r\nName=Gro\xdf"
                           "e B\xfchne\r\n"
                           "Bemerkung_Zeilenzahl=1\r\nBemerkung_1=\x84"
                           "Eintritt\x93 5 \x80\r\n"),
         false,
         {QString::fromUtf8("Große Bühne")},
         {"[Form]", QString::fromUtf8("Name=Bühne Süd"), "[Einstellungen]", "Count=1",
          "[Einstellung_1]", QString::fromUtf8("Name=Große Bühne"), "Bemerkung_Zeilenzahl=1",
          QString::fromUtf8("Bemerkung_1=„Eintritt“ 5 €")}},
        {"negative Count",
         QByteArrayLiteral("[Einstellungen]\nCount=-3\n[Einstellung_1]\nName=Eins\nVuMin=70\n"),
         true,
         {"Eins", PresetDefaultName()},
         {"[Einstellungen]", "Count=2", "[Einstellung_1]", "Name=Eins", "VuMin=70",
          "[Einstellung_2]", QStringLiteral("Name=") + PresetDefaultName()}},
        {"unreadable Count",
         QByteArrayLiteral("[Einstellungen]\nCount=zwei\n[Einstellung_1]\nName=Eins\nVuMin=70\n"),
         true,
         {"Eins", "Nacht", "FullScale", "Stylish", PresetDefaultName()},
         {"[Einstellungen]", "Count=5", "[Einstellung_1]", "Name=Eins", "VuMin=70",
          "[Einstellung_2]", "Name=Nacht", "[Einstellung_5]",
          QStringLiteral("Name=") + PresetDefaultName()}},
    };
    for (const auto& c : cases) {
        w.reset();
        WriteBytes(IniPath(), c.file);
        Starten();
        if (c.hinzufuegen) {
            bool ran = false;
            WhenModal([&](TfrmSettings* d) {
                ran = true;
                QTest::mouseClick(d->btnAdd, Qt::LeftButton);
                QTest::mouseClick(d->btnClose, Qt::LeftButton);
            });
            QTest::mouseClick(w->btnMessungEinstellungen, Qt::LeftButton);
            EXPECT_TRUE(ran) << c.name;
        }
        QStringList listed;
        for (int i = 0; i < w->cmbMessungEinstellungen->count(); ++i)
            listed << w->cmbMessungEinstellungen->itemText(i);
        EXPECT_EQ(listed, c.listed) << c.name;
        w.reset(); // closing writes the file

        const QStringList written = WrittenLines();
        qsizetype at = 0;
        for (const QString& line : c.lines) {
            const qsizetype found = written.indexOf(line, at);
            EXPECT_GE(found, 0) << c.name << ": " << line.toStdString() << " missing in\n"
                                << written.join('\n').toStdString();
            at = found < 0 ? at : found + 1;
        }
    }
}
