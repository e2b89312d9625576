// The settings dialog driven as a user would, on the offscreen platform: each change goes into
// the settings file, and what reaches the disk is read back from the file itself.
#include "ErrorReporting.h"
#include "foSettings.h"
#include "uComboText.h"
#include "uMemIniFile.h"
#include "uPresets.h"
#include "uSettingsControls.h"
#include "uStringIniFile.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writing with WriteOnly truncates an existing file, so a test can rewrite the settings file
// between cases. On failure the ASSERT leaves only this helper, and the calling test goes on with
// whatever is on disk.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// Collects the entries in list order, so a whole combo can be compared in one expectation. An
// empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The focus leaves a field, as when the user tabs away.
void FocusOut(QWidget* w) {
    // The event is delivered synchronously and only to this widget; focus itself does not move.
    // The dialog commits the name and the remarks on this event, so tests send it after setText or
    // setPlainText, as a user leaving the field would.
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// The station's value and VU catalogues.
const char* const Katalog =
    "[AB_Allgemein]\nAnzahl=3\n"
    "[AB_1]\nName=Leq 30 Sekunden\n[AB_2]\nName=Leq 5 min\n"
    "[AB_3]\nName=LAFmax\n"
    "[VU_Allgemein]\nAnzahl=2\n[VU_1]\nName=Impuls\n[VU_2]\nName=FullScale\n";

// Disk sections are compared against "Name=" followed by this text, while the name field of a new
// preset is checked against PresetDefaultName().
const QString Ohne = QStringLiteral("( Einstellung ohne Namen)"); // as read back from disk

// A settings file, the program folder with the shipped style files, the info document with
// the catalogues, and the main window's preset list.
class SettingsDialog : public ::testing::Test {
protected:
    // Two temporary folders keep each test apart: dir holds the settings file, which does not
    // exist yet, and root is the program folder with two style files. The info document is parsed
    // from the catalogue text and is never written. Recorded errors are cleared last, so TearDown
    // sees only reports made by the test body.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(root.isValid());
        // Opening a file that does not exist lists the four default presets Standard, Nacht,
        // FullScale and Stylish; tests rely on them unless they write their own file first.
        path = dir.filePath("Sonvik 2016.ini");
        WriteText(root.filePath("Amakrits.Style"), "QWidget { color: #f5f5f5; }");
        WriteText(root.filePath("Transparent.Style"), "QWidget { color: #eeeeee; }");
        info.SetAsString(QString::fromUtf8(Katalog));
        ErrorReporting::ClearRecorded();
    }
    // Any error report left over fails the test, so tests that expect reports check how many there
    // are and clear them before ending.
    void TearDown() override {
        EXPECT_TRUE(ErrorReporting::Recorded().isEmpty())
            << ErrorReporting::Recorded().join("|").toStdString();
        ErrorReporting::ClearRecorded();
    }

    // Reads the settings file as the main window does at start and builds its preset list.
    void Laden(int mainIndex = 0) {
        // Each call reads the file anew into a fresh in-memory copy, which the dialog and the main
        // list then work on; the previous copy is released.
        ini = std::make_unique<TMemIniFile>(path);
        // The list index picks the preset. Index i belongs to section Einstellung_(i+1), so with
        // the defaults, 2 selects FullScale in Einstellung_3.
        TfrmSettings::ComboAufbauen(&mainList, ini.get());
        mainList.setCurrentIndex(mainIndex);
    }

    // The dialog as Execute prepares it, without running it modally.
    std::unique_ptr<TfrmSettings> Oeffnen(int mainIndex = 0,
                                          const TCustomIniFile* infoDoc = nullptr) {
        // Same steps as Execute, in the same order: load the file and the main list, construct,
        // Init, then ComboAufbauenIntern. Tests that need a null info document or another program
        // folder repeat these steps inline.
        Laden(mainIndex);
        // A null infoDoc falls back to the fixture's catalogue, so a dialog without any info
        // document has to be built directly.
        auto d = std::make_unique<TfrmSettings>(ini.get(), infoDoc ? infoDoc : &info, root.path(),
                                                &mainList);
        d->Init();
        d->ComboAufbauenIntern();
        return d;
    }

    // A section as a restarted program finds it on disk.
    QStringList Disk(const QString& section) const {
        // A separate reader of the file on disk, so only what the dialog has flushed shows up
        // here. Edits still held in memory are seen through ini->ReadString instead. Lines come as
        // key=value in file order, and a missing section gives an empty list.
        TMemIniFile reread(path);
        QStringList lines;
        reread.ReadSectionValues(section, lines);
        return lines;
    }
    QString Disk(const QString& section, const QString& key) const {
        TMemIniFile reread(path);
        // The marker tells a key absent from the file apart from a key stored with an empty value.
        return reread.ReadString(section, key, QStringLiteral("<fehlt>"));
    }

    // Both folders and their contents are deleted when the fixture is destroyed.
    QTemporaryDir dir;
    QTemporaryDir root;
    QString path;
    // The catalogue document: value names under AB_n and VU-meter modes under VU_n, each counted
    // by Anzahl; the value combos get its three AB entries and the mode combo its two VU entries.
    TStringIniFile info;
    // Owned by the fixture; the dialog receives a raw pointer to it and keeps writing through it.
    std::unique_ptr<TMemIniFile> ini;
    // The main window's preset list. The dialog gets its address and rebuilds its entries.
    QComboBox mainList;
};

// Registers f to act on the dialog once Execute shows it modally. It must be set up before
// Execute, which returns only when the dialog is closed, so every f here ends by closing the
// dialog.
void WhenModal(const std::function<void(TfrmSettings*)>& f) {
    testsupport::WhenModal<TfrmSettings>(f);
}

} // namespace

// With the main list on its third entry, the dialog edits that preset, Einstellung_3, and starts
// on the VU tab. The "&&" is Qt's escape for one literal ampersand in a tab text.
TEST_F(SettingsDialog, OpensTheMainWindowsPresetOnTheVuTab) {
    auto d = Oeffnen(2);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(d->PageControl->currentWidget(), d->tabVU);
    EXPECT_EQ(d->PageControl->tabText(2), QStringLiteral("VU-Meter, Grafik && Dosis"));
    EXPECT_EQ(Items(d->cmbEinstellungen),
              (QStringList{"Standard", "Nacht", "FullScale", "Stylish"}));
    EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_3"));
    EXPECT_EQ(d->Count(), 4);
    EXPECT_FALSE(d->Sperren());

    EXPECT_EQ(d->edtName->text(), QStringLiteral("FullScale"));
    EXPECT_EQ(d->memBemerkung->toPlainText(), QString());
    // The catalogue combos select the stored names among the catalogue's entries.
    EXPECT_EQ(ComboText(d->cmbAbObenValue), QStringLiteral("Leq 30 Sekunden"));
    EXPECT_EQ(ComboText(d->cmbAbUntenValue), QStringLiteral("Leq 5 min"));
    EXPECT_EQ(ComboText(d->cmbAbObenKanal), QStringLiteral("Kanal 1"));
    EXPECT_FALSE(d->cbAbObenInvers->isChecked());
    EXPECT_EQ(ComboText(d->cmbVuModus), QStringLiteral("FullScale"));
    EXPECT_EQ(ComboText(d->cmbStyles), QString());
    // Colours compare as 32-bit ARGB values with the alpha byte 0xFF.
    EXPECT_EQ(d->cmbHintergrund->Color(), 0xFFF9F9F9u);
    EXPECT_EQ(d->cmbSchrift->Color(), 0xFF000000u);
    // Keys the preset does not hold show the dialog defaults.
    EXPECT_EQ(d->spinAbObenMin->value(), 60);
    EXPECT_EQ(d->spinVuMax->value(), 120);
    EXPECT_EQ(d->spinGrafikPeakRot->value(), 135);
    EXPECT_EQ(d->spinDosis2->value(), 99);
    EXPECT_EQ(d->cmbGruen->Color(), 0xFF008000u);

    // The second preset names a style file of the program folder and the dark variants.
    d->cmbEinstellungen->setCurrentIndex(1);
    EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_2"));
    EXPECT_EQ(d->edtName->text(), QStringLiteral("Nacht"));
    EXPECT_EQ(ComboText(d->cmbStyles), QStringLiteral("Amakrits.Style"));
    EXPECT_TRUE(d->cbAbObenInvers->isChecked());
    EXPECT_TRUE(d->cbAbUntenInvers->isChecked());
    EXPECT_TRUE(d->cbLogoInvers->isChecked());
    EXPECT_EQ(d->cmbHintergrund->Color(), 0xFF2A2A2Au);

    // Loading presets wrote nothing into them.
    TStringIniFile defaults;
    TfrmSettings::InitIni(&defaults);
    for (const char* sec : {"Einstellung_2", "Einstellung_3"}) {
        QStringList expected;
        defaults.ReadSectionValues(sec, expected);
        EXPECT_EQ(Disk(sec), expected) << sec;
    }
}

// Adding to four presets creates Einstellung_5 holding only its name. Its catalogue and channel
// combos start with no selection.
TEST_F(SettingsDialog, OneVuChangeOnANewPresetWritesTheWholeGroup) {
    auto d = Oeffnen();
    d->btnAdd->click();
    ASSERT_EQ(d->Sec(), QStringLiteral("Einstellung_5"));
    // The new preset shows the dialog defaults everywhere.
    EXPECT_EQ(d->edtName->text(), PresetDefaultName());
    EXPECT_EQ(d->cmbAbObenValue->currentIndex(), -1);
    EXPECT_EQ(d->cmbAbObenKanal->currentIndex(), -1);
    EXPECT_EQ(d->cmbVuModus->currentIndex(), -1);
    EXPECT_EQ(d->spinGrafikMin->value(), 80);
    EXPECT_EQ(d->cmbHintergrund->Color(), 0xFFF5F5F5u);
    EXPECT_EQ(d->cmbStift->Color(), 0xFF808080u);
    EXPECT_FALSE(d->cbLogoInvers->isChecked());
    EXPECT_EQ(Disk("Einstellung_5"), QStringList{"Name=" + Ohne});

    // One spin box of the VU group writes all eleven keys of the VU meter and the graph: the
    // changed 65, the dialog defaults for the rest, and an empty VuModus because its combo has no
    // selection. done flushes the file.
    d->spinVuMin->setValue(65);
    d->done(QDialog::Accepted);
    EXPECT_EQ(Disk("Einstellung_5"),
              (QStringList{"Name=" + Ohne, "VuMin=65", "VuGelb=90", "VuRot=99", "VuMax=120",
                           "VuModus=", "GrafikMin=80", "GrafikGelb=90", "GrafikRot=99",
                           "GrafikMax=140", "GrafikPeakGelb=125", "GrafikPeakRot=135"}));
}

TEST_F(SettingsDialog, EachHandlerWritesItsGroupInOrderOnANewPreset) {
    const QString ohne = QStringLiteral("Name=") + Ohne;
    // The written lists fix each group's key order. A Wert key appears only for a value combo with
    // a selection. Decimals are written with a comma, so 95.5 becomes "95,5". Colours are written
    // as signed 32-bit integers: the default background 0xFFF5F5F5 is 4294309365, and 4294309365 −
    // 4294967296 = −657931.
    const struct {
        const char* name;
        std::function<void(TfrmSettings*)> change;
        QStringList written; // after "Name"
    } cases[] = {
        {"Anzeigebereich unten Gelb",
         [](TfrmSettings* d) { d->spinAbUntenGelb->setValue(91); },
         {"AbObenKanal=", "AbObenMin=60", "AbObenGelb=90", "AbObenRot=99", "AbObenInvers=0",
          "AbUntenKanal=", "AbUntenMin=60", "AbUntenGelb=91", "AbUntenRot=99", "AbUntenInvers=0"}},
        {"Wert oben gewählt",
         [](TfrmSettings* d) { d->cmbAbObenValue->setCurrentIndex(2); },
         {"AbObenWert=LAFmax", "AbObenKanal=", "AbObenMin=60", "AbObenGelb=90", "AbObenRot=99",
          "AbObenInvers=0", "AbUntenKanal=", "AbUntenMin=60", "AbUntenGelb=90", "AbUntenRot=99",
          "AbUntenInvers=0"}},
        {"Kanal unten und invers",
         [](TfrmSettings* d) {
             // A channel is stored by its item text, here the second item, "Kanal 2".
             d->cmbAbUntenKanal->setCurrentIndex(1);
             d->cbAbUntenInvers->setChecked(true);
         },
         {"AbObenKanal=", "AbObenMin=60", "AbObenGelb=90", "AbObenRot=99", "AbObenInvers=0",
          "AbUntenKanal=Kanal 2", "AbUntenMin=60", "AbUntenGelb=90", "AbUntenRot=99",
          "AbUntenInvers=1"}},
        {"Modus",
         [](TfrmSettings* d) { d->cmbVuModus->setCurrentIndex(1); },
         {"VuMin=60", "VuGelb=90", "VuRot=99", "VuMax=120", "VuModus=FullScale", "GrafikMin=80",
          "GrafikGelb=90", "GrafikRot=99", "GrafikMax=140", "GrafikPeakGelb=125",
          "GrafikPeakRot=135"}},
        {"Dosis 2",
         [](TfrmSettings* d) { d->spinDosis2->setValue(95.5); },
         {"Dosis1=99", "Dosis2=95,5"}},
        {"Logo dunkel",
         [](TfrmSettings* d) { d->cbLogoInvers->setChecked(true); },
         {"Style=", "Hintergrund=-657931", "Schrift=-16777216", "Stift=-8355712", "Gruen=-16744448",
          "Gelb=-256", "Rot=-65536", "LogoInvers=1"}},
        {"Style gewählt",
         [](TfrmSettings* d) { SetComboText(d->cmbStyles, "Amakrits.Style"); },
         {"Style=Amakrits.Style", "Hintergrund=-657931", "Schrift=-16777216", "Stift=-8355712",
          "Gruen=-16744448", "Gelb=-256", "Rot=-65536", "LogoInvers=0"}},
        {"Bemerkungen",
         [](TfrmSettings* d) {
             // Two lines are stored as a line count followed by one numbered key per line.
             d->memBemerkung->setPlainText(QStringLiteral("erste\nzweite"));
             FocusOut(d->memBemerkung);
         },
         {"Bemerkung_Zeilenzahl=2", "Bemerkung_1=erste", "Bemerkung_2=zweite"}},
    };
    // Removing the file brings back the four defaults, so every case's new preset lands in
    // Einstellung_5 again.
    for (const auto& c : cases) {
        QFile::remove(path);
        auto d = Oeffnen();
        d->btnAdd->click();
        ASSERT_EQ(d->Sec(), QStringLiteral("Einstellung_5")) << c.name;
        c.change(d.get());
        d->done(QDialog::Accepted);
        EXPECT_EQ(Disk("Einstellung_5"), QStringList{ohne} + c.written) << c.name;
    }

    // The name alone: written over the default, nothing else.
    QFile::remove(path);
    auto d = Oeffnen();
    d->btnAdd->click();
    d->edtName->setText(QStringLiteral("Neu"));
    FocusOut(d->edtName);
    d->done(QDialog::Accepted);
    EXPECT_EQ(Disk("Einstellung_5"), QStringList{"Name=Neu"});
    EXPECT_EQ(Items(d->cmbEinstellungen).last(), QStringLiteral("Neu"));
}

TEST_F(SettingsDialog, FormHoldsTheCaptionsAndControlsOfEveryTab) {
    auto d = Oeffnen();
    EXPECT_EQ(d->btnAdd->text(), QStringLiteral("Hinzufügen"));
    EXPECT_EQ(d->btnClose->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(d->cmbEinstellungen->maxVisibleItems(), 12);
    const QWidget* tabs[] = {d->tabName, d->tabAnzeigebereiche, d->tabVU, d->tabStyle};
    const QStringList tabTexts{"Name", "Anzeigebereiche", "VU-Meter, Grafik && Dosis", "Style"};
    ASSERT_EQ(d->PageControl->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d->PageControl->widget(i), tabs[i]) << i;
        EXPECT_EQ(d->PageControl->tabText(i), tabTexts.at(i)) << i;
    }
    // Each tab is 30 pixels tall in the tab bar.
    EXPECT_EQ(d->PageControl->tabBar()->tabRect(0).height(), 30);

    // Labels of each tab in reading order, group titles included.
    auto texte = [](const QWidget* w) {
        QStringList t;
        for (const QObject* o : w->findChildren<QObject*>()) {
            if (const auto* g = qobject_cast<const QGroupBox*>(o))
                t << "[" + g->title() + "]";
            else if (const auto* l = qobject_cast<const QLabel*>(o))
                t << l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
                t << "<" + b->text() + ">";
        }
        return t;
    };
    EXPECT_EQ(texte(d->tabName), (QStringList{"Name", "Bemerkungen"}));
    const QStringList bereich{
        "anzuzeigender Wert: ", "Kanal:", "Min:", "Gelb:", "Rot:", "<invers>"};
    EXPECT_EQ(texte(d->tabAnzeigebereiche), QStringList{"[ Anzeigebereich oben: ]"} + bereich +
                                                QStringList{"[ Anzeigebereich unten: ]"} + bereich);
    EXPECT_EQ(
        texte(d->tabVU),
        (QStringList{"[ VU-Meter: ]", "Min:", "Gelb:", "Rot:", "Max:", "Modus:", "[ Grafik: ]",
                     "Min:", "Gelb:", "Rot:", "Max:", "Peak Gelb:", "Peak Rot:", "[ Dosis: ]",
                     "Pegel, der 100% entspricht", "Kanal 1 (A/L)", "Kanal 2 (R)"}));
    EXPECT_EQ(texte(d->tabStyle), (QStringList{"Style", "Hintergrundfarbe:", "Schriftfarbe:",
                                               "Stiftfarbe:", "Farbe \"grün\"", "Farbe \"gelb\"",
                                               "Farbe \"rot\"", "<v>", "<Logo dunkel>"}));
    // Both channel combos offer the two channels and their maximum.
    for (const QComboBox* kanal : {d->cmbAbObenKanal, d->cmbAbUntenKanal})
        EXPECT_EQ(Items(kanal), (QStringList{"Kanal 1", "Kanal 2", "Max (Kanal 1, Kanal 2)"}));
    QStringList menu;
    for (const QAction* a : d->PopupMenu1->actions())
        menu << a->text();
    EXPECT_EQ(menu,
              (QStringList{"Farbschema \"Grün\"", "Farbschema \"Grau\"", "Farbschema \"Blau\""}));

    // Every level box: 40 to 140.
    const QList<TSettingsSpinBox*> spins = d->findChildren<TSettingsSpinBox*>();
    EXPECT_EQ(spins.size(), 18); // 6 display areas, 4 VU, 6 graph, 2 dose
    for (const TSettingsSpinBox* s : spins) {
        EXPECT_EQ(s->minimum(), 40);
        EXPECT_EQ(s->maximum(), 140);
    }
}

TEST_F(SettingsDialog, StoredLevelsShowClampedAndAreWrittenAsShown) {
    // The single preset stores levels below the range, above it, unreadable, with a decimal comma
    // and with a point.
    WriteText(path, "[Einstellungen]\nCount=1\n[Einstellung_1]\nName=Eins\n"
                    "VuMin=30\nVuGelb=85,5\nVuRot=150\nVuMax=laut\nDosis1=99.5\n");
    auto d = Oeffnen();
    const struct {
        TSettingsSpinBox* spin;
        const char* shown;
    } cases[] = {{d->spinVuMin, "40"},
                 {d->spinVuGelb, "85,5"},
                 {d->spinVuRot, "140"},
                 {d->spinVuMax, "120"},  // unreadable: the dialog default
                 {d->spinDosis1, "99"}}; // a "." is no decimal separator here
    for (const auto& c : cases)
        EXPECT_EQ(c.spin->text(), QString::fromLatin1(c.shown)) << c.shown;

    // GrafikMin belongs to the same group as the VU keys, so this one change writes VuMin to VuMax
    // as the spins show them: 40, 85,5, 140 and 120.
    d->spinGrafikMin->setValue(81);
    d->done(QDialog::Accepted);
    EXPECT_EQ(Disk("Einstellung_1", "VuMin"), QStringLiteral("40"));
    EXPECT_EQ(Disk("Einstellung_1", "VuGelb"), QStringLiteral("85,5"));
    EXPECT_EQ(Disk("Einstellung_1", "VuRot"), QStringLiteral("140"));
    EXPECT_EQ(Disk("Einstellung_1", "VuMax"), QStringLiteral("120"));
    EXPECT_EQ(Disk("Einstellung_1", "GrafikMin"), QStringLiteral("81"));
    // Another group's keys are untouched.
    EXPECT_EQ(Disk("Einstellung_1", "Dosis1"), QStringLiteral("99.5"));
}

// Shown and activated so that typed keys reach the focused spin box.
TEST_F(SettingsDialog, TypedLevelsAreClampedAndTakeAPointAsDecimalSeparator) {
    auto d = Oeffnen();
    d->show();
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    const struct {
        TSettingsSpinBox* spin;
        const char* key;
    } spins[] = {{d->spinAbObenMin, "AbObenMin"},
                 {d->spinAbObenGelb, "AbObenGelb"},
                 {d->spinAbObenRot, "AbObenRot"},
                 {d->spinAbUntenMin, "AbUntenMin"},
                 {d->spinAbUntenGelb, "AbUntenGelb"},
                 {d->spinAbUntenRot, "AbUntenRot"},
                 {d->spinVuMin, "VuMin"},
                 {d->spinVuGelb, "VuGelb"},
                 {d->spinVuRot, "VuRot"},
                 {d->spinVuMax, "VuMax"},
                 {d->spinGrafikMin, "GrafikMin"},
                 {d->spinGrafikGelb, "GrafikGelb"},
                 {d->spinGrafikRot, "GrafikRot"},
                 {d->spinGrafikMax, "GrafikMax"},
                 {d->spinGrafikPeakGelb, "GrafikPeakGelb"},
                 {d->spinGrafikPeakRot, "GrafikPeakRot"},
                 {d->spinDosis1, "Dosis1"},
                 {d->spinDosis2, "Dosis2"}};
    EXPECT_EQ(std::size(spins),
              static_cast<std::size_t>(d->findChildren<TSettingsSpinBox*>().size()));
    // The cases run in order on each spin box, each starting from the value the case before left.
    // "-" alone is no number, so the field keeps the 85,5 from before. "-7" is clamped to 40.
    // "141.5" takes the point as decimal separator and is clamped to 140. "120," drops the
    // trailing comma. The last case leaves 120 in every spin box, which is what the final check
    // reads from disk.
    const struct {
        const char* typed;
        Qt::Key leave;
        const char* shown;
    } cases[] = {{"150", Qt::Key_Tab, "140"},      {"30", Qt::Key_Tab, "40"},
                 {"85.5", Qt::Key_Tab, "85,5"},    {"-", Qt::Key_Tab, "85,5"}, // no number yet
                 {"-7", Qt::Key_Return, "40"},     {"99,25", Qt::Key_Tab, "99,25"},
                 {"141.5", Qt::Key_Return, "140"}, {"120,", Qt::Key_Tab, "120"}};
    for (const auto& s : spins) {
        // The tab holding the spin box is made current first, so the box is shown while it takes
        // focus.
        d->PageControl->setCurrentWidget(d->tabVU->isAncestorOf(s.spin) ? d->tabVU
                                                                        : d->tabAnzeigebereiche);
        for (const auto& c : cases) {
            // selectAll makes the typed text replace the old value instead of adding to it.
            s.spin->setFocus();
            s.spin->selectAll();
            QTest::keyClicks(s.spin, QLatin1String(c.typed));
            QTest::keyClick(s.spin, c.leave);
            EXPECT_EQ(s.spin->text(), QLatin1String(c.shown)) << s.key << " " << c.typed;
            // Leaving the field already writes the value into the in-memory file. This checks it
            // there, before anything reaches the disk.
            EXPECT_EQ(ini->ReadString("Einstellung_1", QLatin1String(s.key), ""),
                      QLatin1String(c.shown))
                << s.key << " " << c.typed;
        }
    }
    EXPECT_TRUE(d->isVisible()); // Return neither adds a preset nor closes
    d->done(QDialog::Accepted);
    for (const auto& s : spins)
        EXPECT_EQ(Disk("Einstellung_1", s.key), QStringLiteral("120")) << s.key;
}

// Each pass opens the scheme menu from its button, triggers one scheme and writes the file with
// FormClose, so the disk shows that scheme's three colours.
TEST_F(SettingsDialog, ColourSchemesWriteTheStyleGroup) {
    auto d = Oeffnen();
    d->PageControl->setCurrentWidget(d->tabStyle);
    const struct {
        QAction* item;
        const char* gruen;
        const char* gelb;
        const char* rot;
    } cases[] = {{d->miBlau, "-16777088", "-16776961", "-16711681"},
                 {d->miGrau, "-8355712", "-256", "-65536"},
                 {d->miGruen, "-16744448", "-256", "-65536"}};
    // Green comes last, so the group ends with its colours. The kept background −394759 is
    // 0xFFF9F9F9 as a signed 32-bit value: 4294572537 − 4294967296.
    for (const auto& c : cases) {
        d->btnFarbschema->click();
        EXPECT_TRUE(d->PopupMenu1->isVisible());
        c.item->trigger();
        d->PopupMenu1->hide();
        d->FormClose();
        const QString sec = QStringLiteral("Einstellung_1");
        EXPECT_EQ(Disk(sec, "Gruen"), QLatin1String(c.gruen)) << c.gruen;
        EXPECT_EQ(Disk(sec, "Gelb"), QLatin1String(c.gelb)) << c.gruen;
        EXPECT_EQ(Disk(sec, "Rot"), QLatin1String(c.rot)) << c.gruen;
    }
    // The rest of the group as the controls show it: the preset's unnamed background colour
    // is kept, "Standard" names no style.
    EXPECT_EQ(Disk("Einstellung_1"),
              (QStringList{"Name=Standard", "AbObenKanal=Kanal 1", "AbUntenKanal=Kanal 1",
                           "AbObenWert=Leq 30 Sekunden", "AbUntenWert=Leq 5 min", "VuModus=Impuls",
                           "Hintergrund=-394759", "Schrift=-16777216", "Stift=-8355712", "Style=",
                           "Gruen=-16744448", "Gelb=-256", "Rot=-65536", "LogoInvers=0"}));
}

// Return in the name field writes nothing. Only leaving the field writes Name and updates the list
// entry, while index 2 and Einstellung_3 stay the preset being edited.
TEST_F(SettingsDialog, RenamingWritesTheNameAndRefreshesTheList) {
    auto d = Oeffnen(0);
    d->cmbEinstellungen->setCurrentIndex(2); // editing another preset than the main window's
    d->show();
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->PageControl->setCurrentWidget(d->tabName);
    d->edtName->setFocus();
    d->edtName->selectAll();
    QTest::keyClicks(d->edtName, "Voll");
    QTest::keyClick(d->edtName, Qt::Key_Return); // neither adds a preset nor closes
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Count(), 4);
    EXPECT_EQ(ini->ReadString("Einstellung_3", "Name", ""), QStringLiteral("FullScale"));

    // Giving focus to another widget takes it from the name field, which commits the name.
    d->memBemerkung->setFocus(); // leaving the name field
    EXPECT_EQ(ini->ReadString("Einstellung_3", "Name", ""), QStringLiteral("Voll"));
    EXPECT_EQ(Items(d->cmbEinstellungen), (QStringList{"Standard", "Nacht", "Voll", "Stylish"}));
    // The renamed preset stays the one being edited.
    EXPECT_EQ(d->cmbEinstellungen->currentIndex(), 2);
    EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_3"));
    EXPECT_EQ(d->edtName->text(), QStringLiteral("Voll"));

    // A name typed and not yet left is taken when the dialog closes.
    d->edtName->setFocus();
    d->edtName->setText(QStringLiteral("Ganz voll"));
    // done takes the text that is still in the name field.
    d->done(QDialog::Accepted);
    EXPECT_EQ(Disk("Einstellung_3", "Name"), QStringLiteral("Ganz voll"));
    EXPECT_EQ(Disk("Einstellung_1", "Name"), QStringLiteral("Standard"));
}

// The line count drops from 5 to 2, but the keys Bemerkung_3 to Bemerkung_5 stay in the file.
// Loading reads only as many lines as the count says, so they no longer show.
TEST_F(SettingsDialog, ShorterRemarksKeepTheOldLinesInTheFile) {
    WriteText(path, "[Einstellungen]\nCount=1\n[Einstellung_1]\nName=Eins\n"
                    "Bemerkung_Zeilenzahl=5\nBemerkung_1=eins\nBemerkung_2=zwei\n"
                    "Bemerkung_3=drei\nBemerkung_4=vier\nBemerkung_5=fünf\n");
    auto d = Oeffnen();
    EXPECT_EQ(d->memBemerkung->toPlainText(), QStringLiteral("eins\nzwei\ndrei\nvier\nfünf"));
    // A line holding " = " is stored whole after its key, as "Bemerkung_2=Zwei = 2".
    d->memBemerkung->setPlainText(QStringLiteral("eins\nZwei = 2"));
    FocusOut(d->memBemerkung);
    d->done(QDialog::Accepted);
    EXPECT_EQ(Disk("Einstellung_1"),
              (QStringList{"Name=Eins", "Bemerkung_Zeilenzahl=2", "Bemerkung_1=eins",
                           "Bemerkung_2=Zwei = 2", "Bemerkung_3=drei", "Bemerkung_4=vier",
                           "Bemerkung_5=fünf"}));

    // Loading again shows the two lines only.
    auto again = Oeffnen();
    EXPECT_EQ(again->memBemerkung->toPlainText(), QStringLiteral("eins\nZwei = 2"));
}

// Until another preset is chosen, the change stays in memory. Switching writes the old preset's
// pending group, including Dosis2 with its default 99, and then loads the new preset.
TEST_F(SettingsDialog, ChoosingAnotherPresetWritesTheFile) {
    auto d = Oeffnen();
    d->spinDosis1->setValue(97);
    EXPECT_EQ(Disk("Einstellung_1", "Dosis1"), QStringLiteral("<fehlt>"));
    d->cmbEinstellungen->setCurrentIndex(3);
    EXPECT_EQ(Disk("Einstellung_1", "Dosis1"), QStringLiteral("97"));
    EXPECT_EQ(Disk("Einstellung_1", "Dosis2"), QStringLiteral("99"));
    EXPECT_EQ(d->edtName->text(), QStringLiteral("Stylish"));
    EXPECT_EQ(d->spinDosis1->value(), 99);
}

// Two additions give Einstellung_5 and Einstellung_6, a count of 6 and current index 5, so Dosis2
// goes into the sixth preset. All other changes go into the first preset, and btnClose ends the
// modal dialog so Execute returns.
TEST_F(SettingsDialog, TwoAdditionsAndEveryGroupReachTheDiskThroughExecute) {
    Laden(2);
    int mainChanges = 0;
    // Counts every index change of the main list, including any a refill would cause. Refreshing
    // the names is expected to cause none.
    QObject::connect(&mainList, &QComboBox::currentIndexChanged, [&] { ++mainChanges; });
    QStringList dialogItems;
    WhenModal([&](TfrmSettings* d) {
        EXPECT_EQ(d->Sec(), QStringLiteral("Einstellung_3"));
        d->btnAdd->click();
        d->btnAdd->click();
        // Taken before the rename, so the first entry still reads Standard.
        dialogItems = Items(d->cmbEinstellungen);
        EXPECT_EQ(d->cmbEinstellungen->currentIndex(), 5);
        d->spinDosis2->setValue(95);

        // Every group of the first preset, as a new user would change them.
        d->cmbEinstellungen->setCurrentIndex(0);
        d->edtName->setText(QStringLiteral("Abend"));
        FocusOut(d->edtName);
        d->memBemerkung->setPlainText(QStringLiteral("Bühne 1\nAbend"));
        FocusOut(d->memBemerkung);
        SetComboText(d->cmbAbObenValue, QStringLiteral("LAFmax"));
        SetComboText(d->cmbAbUntenKanal, QStringLiteral("Max (Kanal 1, Kanal 2)"));
        d->spinAbUntenRot->setValue(101);
        d->cbAbObenInvers->setChecked(true);
        d->spinVuMax->setValue(130);
        SetComboText(d->cmbVuModus, QStringLiteral("FullScale"));
        d->spinGrafikPeakGelb->setValue(120);
        d->spinDosis1->setValue(96);
        SetComboText(d->cmbStyles, QStringLiteral("Transparent.Style"));
        d->cmbSchrift->SetColor(0xFFFF0000);
        d->cbLogoInvers->setChecked(true);
        d->btnClose->click();
    });
    TfrmSettings::Execute(ini.get(), &info, root.path(), &mainList);

    const QStringList names{
        "Abend", "Nacht", "FullScale", "Stylish", PresetDefaultName(), PresetDefaultName()};
    EXPECT_EQ(dialogItems, (QStringList{"Standard", "Nacht", "FullScale", "Stylish",
                                        PresetDefaultName(), PresetDefaultName()}));
    // The main window's list shows the names, its selection stays without a change.
    EXPECT_EQ(Items(&mainList), names);
    EXPECT_EQ(mainList.currentIndex(), 2);
    EXPECT_EQ(mainChanges, 0);

    // What a restarted program reads.
    TMemIniFile disk(path);
    EXPECT_EQ(disk.ReadInteger("Einstellungen", "Count", 0), 6);
    EXPECT_EQ(disk.ReadString("Einstellung_5", "Name", ""), Ohne);
    // The sixth preset holds only its name and the Dosis group written by its one change.
    EXPECT_EQ(Disk("Einstellung_6"), (QStringList{"Name=" + Ohne, "Dosis1=99", "Dosis2=95"}));
    const QString s = QStringLiteral("Einstellung_1");
    EXPECT_EQ(disk.ReadString(s, "Name", ""), QStringLiteral("Abend"));
    EXPECT_EQ(disk.ReadInteger(s, "Bemerkung_Zeilenzahl", 0), 2);
    EXPECT_EQ(disk.ReadString(s, "Bemerkung_1", ""), QStringLiteral("Bühne 1"));
    EXPECT_EQ(disk.ReadString(s, "AbObenWert", ""), QStringLiteral("LAFmax"));
    EXPECT_TRUE(disk.ReadBool(s, "AbObenInvers", false));
    EXPECT_EQ(disk.ReadString(s, "AbUntenKanal", ""), QStringLiteral("Max (Kanal 1, Kanal 2)"));
    EXPECT_EQ(disk.ReadFloat(s, "AbUntenRot", 0), 101);
    EXPECT_EQ(disk.ReadFloat(s, "VuMax", 0), 130);
    EXPECT_EQ(disk.ReadString(s, "VuModus", ""), QStringLiteral("FullScale"));
    EXPECT_EQ(disk.ReadFloat(s, "GrafikPeakGelb", 0), 120);
    EXPECT_EQ(disk.ReadFloat(s, "Dosis1", 0), 96);
    EXPECT_EQ(disk.ReadString(s, "Style", ""), QStringLiteral("Transparent.Style"));
    // Colours are stored as signed integers; the cast back to TAlphaColor gives the ARGB value
    // again.
    EXPECT_EQ(static_cast<TAlphaColor>(disk.ReadInteger(s, "Schrift", 0)), 0xFFFF0000u);
    EXPECT_TRUE(disk.ReadBool(s, "LogoInvers", false));
    // The other sections of the file are still there.
    EXPECT_EQ(disk.ReadString("Einstellung_4", "Style", ""), QStringLiteral("Transparent.Style"));
}

// The stored name Amakrits.Style now matches no file exactly. The lowercase file is listed but not
// selected, and a file in a subfolder is not listed at all. The list starts with an empty entry.
TEST_F(SettingsDialog, StyleNameInAnotherCaseIsNotSelected) {
    QFile::remove(root.filePath("Amakrits.Style"));
    WriteText(root.filePath("amakrits.style"), "QWidget {}");
    ASSERT_TRUE(QDir(root.path()).mkdir("Unter"));
    WriteText(root.filePath("Unter/Tief.Style"), "QWidget {}");
    auto d = Oeffnen(1);
    EXPECT_EQ(Items(d->cmbStyles), (QStringList{"", "amakrits.style", "Transparent.Style"}));
    EXPECT_EQ(d->cmbStyles->currentIndex(), -1);

    // Another change of the style group keeps the stored name; choosing the empty entry
    // stores the default style.
    d->cbLogoInvers->setChecked(false);
    EXPECT_EQ(ini->ReadString("Einstellung_2", "Style", ""), QStringLiteral("Amakrits.Style"));
    EXPECT_EQ(ini->ReadString("Einstellung_2", "LogoInvers", ""), QStringLiteral("0"));
    // The empty entry is a choice of its own and writes an empty Style.
    d->cmbStyles->setCurrentIndex(0);
    EXPECT_EQ(ini->ReadString("Einstellung_2", "Style", "x"), QString());
}

// The file names a channel, a value and a style that none of the lists offers. For each info
// document, the dialog selects only names it lists. When their groups are written, every unmatched
// name is written back unchanged.
TEST_F(SettingsDialog, StoredNamesWithoutEntriesSurviveChanges) {
    const char* const unbekannt = "[Einstellungen]\nCount=1\n[Einstellung_1]\nName=Eins\n"
                                  "AbObenWert=Leq 30 Sekunden\nAbObenKanal=Kanal 9\n"
                                  "AbUntenWert=Zauberwert\nVuModus=Impuls\nStyle=Fehlt.Style\n";
    TStringIniFile ohneKatalog;
    const struct {
        const char* name;
        const TCustomIniFile* info; // nullptr: no info document at all
        bool useNull;
    } cases[] = {{"Katalog", &info, false},
                 {"leeres Infodokument", &ohneKatalog, false},
                 {"kein Infodokument", nullptr, true}};
    for (const auto& c : cases) {
        WriteText(path, unbekannt);
        Laden();
        // Built directly because Oeffnen would replace a null info document with the catalogue.
        TfrmSettings d(ini.get(), c.useNull ? nullptr : c.info, root.path(), &mainList);
        d.Init();
        d.ComboAufbauenIntern();
        const bool katalog = c.info == &info;
        // Without the catalogue, the value combos and the mode combo stay empty, so even the known
        // name "Leq 30 Sekunden" cannot be selected.
        EXPECT_EQ(d.cmbAbObenValue->count(), katalog ? 3 : 0) << c.name;
        EXPECT_EQ(d.cmbVuModus->count(), katalog ? 2 : 0) << c.name;
        EXPECT_EQ(d.cmbAbObenValue->currentIndex(), katalog ? 0 : -1) << c.name;
        EXPECT_EQ(d.cmbAbUntenValue->currentIndex(), -1) << c.name;
        EXPECT_EQ(d.cmbAbObenKanal->currentIndex(), -1) << c.name;
        EXPECT_EQ(d.cmbVuModus->currentIndex(), katalog ? 0 : -1) << c.name;
        EXPECT_EQ(d.cmbStyles->currentIndex(), -1) << c.name;

        // One change in each of the three groups that hold a stored name, so each of those groups
        // is written.
        d.spinAbObenMin->setValue(61);
        d.spinVuMin->setValue(62);
        d.cbLogoInvers->setChecked(true);
        d.done(QDialog::Accepted);
        EXPECT_EQ(Disk("Einstellung_1", "AbObenWert"), QStringLiteral("Leq 30 Sekunden")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "AbUntenWert"), QStringLiteral("Zauberwert")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "AbObenKanal"), QStringLiteral("Kanal 9")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "AbObenMin"), QStringLiteral("61")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "VuModus"), QStringLiteral("Impuls")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "VuMin"), QStringLiteral("62")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "Style"), QStringLiteral("Fehlt.Style")) << c.name;
        EXPECT_EQ(Disk("Einstellung_1", "LogoInvers"), QStringLiteral("1")) << c.name;
    }
}

TEST_F(SettingsDialog, OddCountsOpenAndAddWithoutLosingPresets) {
    const struct {
        const char* file;
        int listed;
        QString sec;
        int countAfterAdd; // 0: adding is not possible
    } cases[] = {
        // Unreadable: the four defaults are written, and the new preset follows them.
        {"[Einstellungen]\nCount=viele\n", 4, "Einstellung_1", 5},
        {"[Einstellungen]\nCount=99999999999\n", 4, "Einstellung_1", 5},
        // ... where a preset of the file stays; the defaults fill only the free places.
        {"[Einstellungen]\nCount=viele\n[Einstellung_1]\nName=Eins\n", 4, "Einstellung_1", 5},
        // Negative: nothing listed, nothing written until a preset is added, and the new one
        // goes where it overwrites none.
        {"[Einstellungen]\nCount=-3\n", 0, "", 1},
        {"[Einstellungen]\nCount=-3\n[Einstellung_1]\nName=Eins\n", 0, "", 2},
        // Too small: the presets behind the count are listed again, none is overwritten.
        {"[Einstellungen]\nCount=1\n[Einstellung_1]\nName=Eins\n[Einstellung_2]\nName=Zwei\n"
         "[Einstellung_3]\n[Einstellung_4]\nName=Vier\n",
         1, "Einstellung_1", 3},
        // Huge: the list holds what it can; no preset can be added behind it.
        {"[Einstellungen]\nCount=2000000000\n[Einstellung_1]\nName=Eins\n"
         "Bemerkung_Zeilenzahl=2000000000\n",
         1000, "Einstellung_1", 0},
    };
    for (const auto& c : cases) {
        WriteText(path, c.file);
        auto d = Oeffnen();
        EXPECT_EQ(d->cmbEinstellungen->count(), c.listed) << c.file;
        EXPECT_EQ(d->Sec(), c.sec) << c.file;
        d->spinVuMin->setValue(70);
        // FormClose writes the file even when nothing is listed. No section with an empty name may
        // appear, although Sec() is empty in the negative cases.
        d->FormClose();
        TMemIniFile disk(path);
        QStringList sections;
        disk.ReadSections(sections);
        EXPECT_FALSE(sections.contains(QString())) << c.file;

        // With 1000 presets listed, the add button ends disabled and the list keeps its length.
        d->btnAdd->click();
        if (c.countAfterAdd == 0) {
            EXPECT_FALSE(d->btnAdd->isEnabled()) << c.file;
            EXPECT_EQ(d->cmbEinstellungen->count(), c.listed) << c.file;
            continue;
        }
        d->done(QDialog::Accepted);
        EXPECT_EQ(Disk("Einstellungen", "Count"), QString::number(c.countAfterAdd)) << c.file;
        // PresetSection(i) names the section of list index i, so after adding to four presets the
        // new one is PresetSection(4), Einstellung_5.
        const QString neu = PresetSection(c.countAfterAdd - 1);
        EXPECT_EQ(Disk(neu, "Name"), Ohne) << c.file;
        EXPECT_EQ(d->Sec(), neu) << c.file;
        EXPECT_EQ(d->cmbEinstellungen->count(), c.countAfterAdd) << c.file;
        // With nothing listed, no preset took the VuMin change.
        if (c.listed > 0) {
            EXPECT_EQ(Disk("Einstellung_1", "VuMin"), QStringLiteral("70")) << c.file;
        }
        // Every preset the file held keeps its name; the defaults went to free places only.
        TStringIniFile vorher;
        vorher.SetAsString(QString::fromUtf8(c.file));
        QStringList gehalten;
        vorher.ReadSections(gehalten);
        // Only sections that the parsed text reports as existing are checked, and each must keep
        // its Name.
        for (const QString& sec : gehalten) {
            if (sec.startsWith(QStringLiteral("Einstellung_")) && vorher.SectionExists(sec)) {
                EXPECT_EQ(Disk(sec, "Name"), vorher.ReadString(sec, "Name", "")) << c.file;
            }
        }
        // Each list entry shows the name stored in its own section.
        for (int i = 0; i < c.countAfterAdd; ++i)
            EXPECT_EQ(d->cmbEinstellungen->itemText(i),
                      ini->ReadString(PresetSection(i), "Name", ""))
                << c.file;
    }
}

// An empty folder, a folder that does not exist and an empty path all give a style list with only
// the empty entry and no selection. TearDown also requires that none of them reports an error.
TEST_F(SettingsDialog, ProgramFolderWithoutStyleFiles) {
    QTemporaryDir leer;
    for (const QString& folder : {leer.path(), leer.filePath("fehlt"), QString()}) {
        Laden(1);
        TfrmSettings d(ini.get(), &info, folder, &mainList);
        d.Init();
        d.ComboAufbauenIntern();
        EXPECT_EQ(Items(d.cmbStyles), QStringList{""}) << folder.toStdString();
        EXPECT_EQ(d.cmbStyles->currentIndex(), -1) << folder.toStdString();
    }
}

TEST_F(SettingsDialog, UnwritableFileIsReportedAndTheEditsStayInMemory) {
    path = dir.filePath("fehlt/Sonvik 2016.ini"); // the folder is gone: every write fails
    Laden();
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1); // the defaults could not be stored
    ErrorReporting::ClearRecorded();

    // Building the dialog reports the failed write once more. The report names the file and
    // contains "geschrieben".
    TfrmSettings d(ini.get(), &info, root.path(), &mainList);
    d.Init();
    d.ComboAufbauenIntern();
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1);
    const QString reason = ErrorReporting::Recorded().at(0);
    EXPECT_TRUE(reason.contains(QStringLiteral("Sonvik 2016.ini"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("geschrieben"))) << reason.toStdString();

    // Editing goes on; the same refusal is not repeated at every step.
    d.spinVuMin->setValue(65);
    d.btnAdd->click();
    d.spinDosis1->setValue(98);
    d.cmbEinstellungen->setCurrentIndex(1);
    EXPECT_EQ(ErrorReporting::Recorded().size(), 1);
    // The edits stay in the in-memory file: VuMin of the first preset, Dosis1 of the new fifth
    // preset and the count of 5.
    EXPECT_EQ(ini->ReadString("Einstellung_1", "VuMin", ""), QStringLiteral("65"));
    EXPECT_EQ(ini->ReadString("Einstellung_5", "Dosis1", ""), QStringLiteral("98"));
    EXPECT_EQ(ini->ReadInteger("Einstellungen", "Count", 0), 5);

    // Closing says once more that the file is not stored.
    d.done(QDialog::Accepted);
    EXPECT_EQ(ErrorReporting::Recorded().size(), 2);
    ErrorReporting::ClearRecorded();

    // Once the folder is back, the next write stores every edit.
    ASSERT_TRUE(QDir(dir.path()).mkdir("fehlt"));
    // A second done writes the whole in-memory file, edits and untouched presets alike, and
    // reports nothing.
    d.done(QDialog::Accepted);
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
    EXPECT_EQ(Disk("Einstellung_1", "VuMin"), QStringLiteral("65"));
    EXPECT_EQ(Disk("Einstellung_5", "Dosis1"), QStringLiteral("98"));
    EXPECT_EQ(Disk("Einstellung_4", "Name"), QStringLiteral("Stylish"));
}

// A rejected dialog still refreshes the main list: five entries after the addition, with its
// selection on the first entry.
TEST_F(SettingsDialog, ExecuteReportsAFailedWriteAndStillRefreshesTheMainList) {
    path = dir.filePath("fehlt/Sonvik 2016.ini");
    Laden();
    ErrorReporting::ClearRecorded();
    WhenModal([](TfrmSettings* d) {
        d->btnAdd->click();
        d->reject(); // Escape or the window's close box
    });
    TfrmSettings::Execute(ini.get(), &info, root.path(), &mainList);
    EXPECT_EQ(mainList.count(), 5);
    EXPECT_EQ(mainList.currentIndex(), 0);
    // On opening, and once more on closing; Execute's own write repeats the same reason.
    EXPECT_EQ(ErrorReporting::Recorded().size(), 2);
    ErrorReporting::ClearRecorded();
}
