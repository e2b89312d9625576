// Display presets: the defaults written to a new settings file, preset lists, the application
// to the panel objects and the style switch.
#include "Canvas.h"
#include "foSettings.h"
#include "uMemIniFile.h"
#include "uPresets.h"
#include "uStringIniFile.h"

#include "ErrorReporting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Returns the section names in the order ReadSections gives them.
QStringList Sections(const TStringIniFile& ini) {
    QStringList s;
    ini.ReadSections(s);
    return s;
}

// Returns each line of the section as "key=value", in the order ReadSectionValues gives them.
QStringList Lines(const TStringIniFile& ini, const QString& section) {
    QStringList s;
    ini.ReadSectionValues(section, s);
    return s;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// ASSERT_TRUE inside a void helper only leaves this helper. A failed open is recorded as a
// failure, but the calling test goes on.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The names of the four default presets, in the order of sections Einstellung_1 to Einstellung_4.
const QStringList DefaultNames{QStringLiteral("Standard"), QStringLiteral("Nacht"),
                               QStringLiteral("FullScale"), QStringLiteral("Stylish")};

} // namespace

TEST(PresetsInitIni, WritesTheFourDefaultsInOrder) {
    TStringIniFile ini;
    // InitIni returns the number of presets it wrote. The sections follow with Einstellungen
    // first, then Einstellung_1 to Einstellung_4.
    EXPECT_EQ(TfrmSettings::InitIni(&ini), 4);
    EXPECT_EQ(Sections(ini), (QStringList{"Einstellungen", "Einstellung_1", "Einstellung_2",
                                          "Einstellung_3", "Einstellung_4"}));
    EXPECT_EQ(Lines(ini, "Einstellungen"), QStringList{"Count=4"});
    const QStringList common{"AbObenKanal=Kanal 1", "AbUntenKanal=Kanal 1",
                             "AbObenWert=Leq 30 Sekunden", "AbUntenWert=Leq 5 min"};
    auto preset = [&](const QString& name, const QStringList& rest) {
        return QStringList{QStringLiteral("Name=") + name} + common + rest;
    };
    EXPECT_EQ(Lines(ini, "Einstellung_1"),
              preset("Standard", {"VuModus=Impuls", "Hintergrund=-394759", "Schrift=-16777216",
                                  "Stift=-8355712"}));
    EXPECT_EQ(Lines(ini, "Einstellung_2"),
              preset("Nacht", {"AbObenInvers=1", "AbUntenInvers=1", "VuModus=Impuls",
                               "Hintergrund=-14013910", "Schrift=-657931", "Stift=-8355712",
                               "LogoInvers=1", "Style=Amakrits.Style"}));
    EXPECT_EQ(Lines(ini, "Einstellung_3"),
              preset("FullScale", {"VuModus=FullScale", "Hintergrund=-394759", "Schrift=-16777216",
                                   "Stift=-8355712"}));
    EXPECT_EQ(Lines(ini, "Einstellung_4"),
              preset("Stylish", {"AbObenInvers=1", "AbUntenInvers=1", "VuModus=Impuls",
                                 "Hintergrund=-16777216", "Schrift=-1118482", "Stift=-8355712",
                                 "LogoInvers=1", "Style=Transparent.Style"}));
    // Colours read back as their ARGB values.
    EXPECT_EQ(static_cast<TAlphaColor>(ini.ReadInteger("Einstellung_2", "Schrift", 0)),
              0xFFF5F5F5u);
    EXPECT_EQ(static_cast<TAlphaColor>(ini.ReadInteger("Einstellung_2", "Hintergrund", 0)),
              0xFF2A2A2Au);
}

TEST(PresetsInitIni, KeepsThePresetsTheFileHolds) {
    // "Count" unreadable or missing, presets there all the same: the defaults fill only the
    // free places of the four, an empty section counts as free.
    for (const char* count : {"[Einstellungen]\nCount=abc\n", "[Einstellungen]\nCount=0\n", ""}) {
        TStringIniFile ini;
        ini.SetAsString(QLatin1String(count) +
                        QStringLiteral("[Einstellung_2]\nName=Alt\nVuMin=55\nStyle=Weg.Style\n"
                                       "[Einstellung_3]\n"));
        QComboBox combo;
        TfrmSettings::ComboAufbauen(&combo, &ini);
        // Einstellung_2 keeps its name Alt, while the empty Einstellung_3 is treated as free and
        // gets the default FullScale.
        EXPECT_EQ(Items(combo), (QStringList{"Standard", "Alt", "FullScale", "Stylish"})) << count;
        EXPECT_EQ(Lines(ini, "Einstellung_2"),
                  (QStringList{"Name=Alt", "VuMin=55", "Style=Weg.Style"}))
            << count;
        EXPECT_EQ(ini.ReadString("Einstellung_3", "VuModus", ""), QStringLiteral("FullScale"));
        // Whatever the file held before, Count is written back as 4.
        EXPECT_EQ(ini.ReadInteger("Einstellungen", "Count", 0), 4) << count;
    }
}

TEST(PresetsComboAufbauen, NewSettingsFileGetsTheDefaultsOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sonvik.ini"));
    // The file does not exist yet, so the presets come from the defaults and the write creates the
    // file, as the reread below shows.
    TMemIniFile ini(path);
    QComboBox combo;
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    TfrmSettings::ComboAufbauen(&combo, &ini);
    EXPECT_EQ(Items(combo), DefaultNames);
    EXPECT_EQ(combo.currentIndex(), 0);
    // Filling the combo selects index 0 exactly once, which emits one currentIndexChanged.
    EXPECT_EQ(changes, 1); // the first selection applies the first preset

    TMemIniFile reread(path);
    EXPECT_EQ(reread.ReadInteger("Einstellungen", "Count", 0), 4);
    EXPECT_EQ(reread.ReadString("Einstellung_4", "Style", ""), QStringLiteral("Transparent.Style"));
}

TEST(PresetsComboAufbauen, FailedWriteIsReportedAndThePresetsStayUsable) {
    QTemporaryDir dir;
    // The settings folder is gone: the write fails.
    const QString path = dir.filePath(QStringLiteral("fehlt/Sonvik.ini"));
    TMemIniFile ini(path);
    ErrorReporting::ClearRecorded();
    QComboBox combo;
    TfrmSettings::ComboAufbauen(&combo, &ini);
    EXPECT_EQ(Items(combo), DefaultNames);
    // The failure produces exactly one recorded error, and it names the file, while the combo is
    // still filled from memory.
    ASSERT_EQ(ErrorReporting::Recorded().size(), 1)
        << ErrorReporting::Recorded().join("|").toStdString();
    EXPECT_TRUE(ErrorReporting::Recorded().at(0).contains(QStringLiteral("Sonvik.ini")))
        << ErrorReporting::Recorded().at(0).toStdString();
    // Cleared again so the recorded error does not show up in a later test.
    ErrorReporting::ClearRecorded();
}

// When Count is readable and not zero, it is taken as it stands: no default presets are added, so
// Einstellung_4 never appears here.
TEST(PresetsComboAufbauen, CountsAndNames) {
    const struct {
        const char* file;
        QStringList items;
    } cases[] = {
        // More presets counted than written: the missing ones get the default name.
        {"[Einstellungen]\nCount=3\n[Einstellung_1]\nName=Eins\n[Einstellung_3]\nName=Drei\n",
         {"Eins", PresetDefaultName(), "Drei"}},
        // A negative count gives an empty list and writes nothing.
        {"[Einstellungen]\nCount=-2\n", {}},
        // Hex counts are integers too.
        {"[Einstellungen]\nCount=0x2\n[Einstellung_1]\nName=A\n[Einstellung_2]\nName=B\n",
         {"A", "B"}},
    };
    for (const auto& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(QString::fromUtf8(c.file));
        QComboBox combo;
        TfrmSettings::ComboAufbauen(&combo, &ini);
        EXPECT_EQ(Items(combo), c.items) << c.file;
        // An empty list leaves no selection, which is index -1, while a filled list selects the
        // first entry.
        EXPECT_EQ(combo.currentIndex(), c.items.isEmpty() ? -1 : 0) << c.file;
        EXPECT_FALSE(ini.SectionExists("Einstellung_4")) << c.file;
    }
    // An absurd count does not freeze the window.
    TStringIniFile ini;
    ini.SetAsString(QStringLiteral("[Einstellungen]\nCount=2000000000\n"));
    QComboBox combo;
    TfrmSettings::ComboAufbauen(&combo, &ini);
    // A count of 2000000000 is taken no further than 1000 entries.
    EXPECT_LE(combo.count(), 1000);
}

// Rebuilding the list of an already filled combo updates the names and the number of entries in
// place, keeping the selected index and emitting no change signal.
TEST(PresetsComboAufbauen, KeepsTheSelectedPositionWithoutAChange) {
    TStringIniFile ini;
    QComboBox combo;
    // An empty file gets the four defaults, so index 2 is FullScale until it is renamed below.
    TfrmSettings::ComboAufbauen(&combo, &ini);
    combo.setCurrentIndex(2);
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });

    // The dialog added a preset and renamed one: the list shows it, the selection stays.
    ini.WriteInteger("Einstellungen", "Count", 5);
    ini.WriteString("Einstellung_5", "Name", PresetDefaultName());
    ini.WriteString("Einstellung_3", "Name", "Voll");
    TfrmSettings::ComboAufbauen(&combo, &ini);
    EXPECT_EQ(Items(combo),
              (QStringList{"Standard", "Nacht", "Voll", "Stylish", PresetDefaultName()}));
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changes, 0);

    // The first entry selected stays first, again without a change.
    combo.setCurrentIndex(0);
    changes = 0;
    TfrmSettings::ComboAufbauen(&combo, &ini);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(changes, 0);
}

TEST(PresetsDefaultName, KeepsItsBlanksUntilTheFileIsReloaded) {
    // The default name has three blanks before and after it.
    EXPECT_EQ(PresetDefaultName(), QStringLiteral("   ( Einstellung ohne Namen)   "));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    {
        TMemIniFile ini(path);
        ini.WriteString("Einstellung_1", "Name", PresetDefaultName());
        EXPECT_EQ(ini.ReadString("Einstellung_1", "Name", ""), PresetDefaultName());
        // Writing to disk and reading back trims the blanks, while the copy in memory keeps them.
        ini.UpdateFile();
    }
    TMemIniFile reread(path);
    EXPECT_EQ(reread.ReadString("Einstellung_1", "Name", ""),
              QStringLiteral("( Einstellung ohne Namen)"));
}

namespace {

// A program folder with style files, and the application's style restored afterwards.
class PresetApplyFixture : public ::testing::Test {
protected:
    // Hell.Style exists in the program folder, Fehlt.Style is named but missing, and Drei names no
    // style. Presets 1, 2 and 3 therefore cover the three cases.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        WriteText(folder.filePath("Hell.Style"), "QWidget { color: #123456; }");
        ini.SetAsString(QStringLiteral("[Einstellungen]\nCount=3\n"
                                       "[Einstellung_1]\nName=Eins\nStyle=Hell.Style\n"
                                       "[Einstellung_2]\nName=Zwei\nStyle=Fehlt.Style\n"
                                       "[Einstellung_3]\nName=Drei\n"));
        TfrmSettings::ComboAufbauen(&combo, &ini);
    }
    // Resets the application's style sheet, so a style loaded here does not spread to other tests.
    void TearDown() override { SetDefaultStyle(); }

    // ApplyPreset returns the name of the section it applied.
    QString Apply(const QList<TPresetTarget>& targets = {}) {
        return ApplyPreset(&ini, &combo, folder.path(), targets);
    }

    QTemporaryDir folder;
    TStringIniFile ini;
    QComboBox combo;
};

} // namespace

TEST_F(PresetApplyFixture, CallsTheObjectsInOrderWithTheirPrefixes) {
    QStringList calls;
    auto loader = [&](const QString& name) {
        return [&calls, name](TCustomIniFile* file, const QString& section, const QString& prefix) {
            EXPECT_NE(file, nullptr);
            calls << name + QLatin1Char(' ') + section + QLatin1Char(' ') + prefix;
        };
    };
    // Targets without a loader are skipped, and the rest are called in list order with their own
    // prefix. Two targets may share a prefix.
    const QList<TPresetTarget> targets{{loader("Oben"), "AbOben"},
                                       {loader("Unten"), "AbUnten"},
                                       {{}, "Vu"},
                                       {loader("Dosis"), "Dosis"},
                                       {loader("Logo"), "Dosis"},
                                       {{}, "Dosis"},
                                       {{}, "Dosis"},
                                       {loader("Grafik"), "Vu"}};
    combo.setCurrentIndex(1);
    // The combo index plus one gives the section, so index 1 reads Einstellung_2.
    EXPECT_EQ(Apply(targets), QStringLiteral("Einstellung_2"));
    EXPECT_EQ(calls, (QStringList{"Oben Einstellung_2 AbOben", "Unten Einstellung_2 AbUnten",
                                  "Dosis Einstellung_2 Dosis", "Logo Einstellung_2 Dosis",
                                  "Grafik Einstellung_2 Vu"}));

    // No selection: section 0, which holds nothing.
    calls.clear();
    combo.setCurrentIndex(-1);
    EXPECT_EQ(Apply(targets), QStringLiteral("Einstellung_0"));
    EXPECT_EQ(calls.first(), QStringLiteral("Oben Einstellung_0 AbOben"));
    // A null combo is treated like no selection.
    EXPECT_EQ(ApplyPreset(&ini, nullptr, folder.path(), {}), QStringLiteral("Einstellung_0"));
}

TEST_F(PresetApplyFixture, StyleSwitch) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const struct {
        int index;
        QString sheet;
    } cases[] = {
        {0, QStringLiteral("QWidget { color: #123456; }")}, // present in the program folder
        {1, QString()},                                     // named but missing
        {0, QStringLiteral("QWidget { color: #123456; }")},
        {2, QString()},  // no style named
        {-1, QString()}, // no selection
    };
    // A missing file or a preset with no style leaves the application without a style sheet.
    // Selecting preset 0 again after preset 1 shows the sheet comes back.
    for (const auto& c : cases) {
        combo.setCurrentIndex(c.index);
        Apply();
        EXPECT_EQ(app->styleSheet(), c.sheet) << c.index;
    }
    // The program folder given with its trailing separator works the same.
    combo.setCurrentIndex(0);
    ApplyPreset(&ini, &combo, folder.path() + QLatin1Char('/'), {});
    EXPECT_FALSE(app->styleSheet().isEmpty());
    // A trailing separator on the folder is not doubled in the style path.
    EXPECT_EQ(PresetStylePath(&ini, "Einstellung_1", folder.path() + QLatin1Char('/')),
              folder.path() + QStringLiteral("/Hell.Style"));
}

TEST_F(PresetApplyFixture, BadStyleFilesFallBackWithoutAMessage) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ErrorReporting::ClearRecorded();
    // A folder of the style's name and an oversized file are no style files.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Ordner.Style"));
    WriteText(folder.filePath("Riesig.Style"), QByteArray(2 * 1024 * 1024, 'x'));
    // Not a style sheet at all: Qt ignores what it cannot parse.
    WriteText(folder.filePath("Kaputt.Style"), QByteArrayLiteral("{{{ \x01\x02 ;;; }"));
    for (const char* name : {"Ordner.Style", "Riesig.Style", "Kaputt.Style"}) {
        ini.WriteString("Einstellung_1", "Style", QString::fromLatin1(name));
        combo.setCurrentIndex(0);
        Apply();
        QWidget w;
        w.ensurePolished(); // a broken sheet must not break the widgets that use it
        // A sheet that cannot be parsed may still be set, so only the other two are checked for an
        // empty sheet.
        if (QByteArray(name) != "Kaputt.Style") {
            EXPECT_TRUE(app->styleSheet().isEmpty()) << name;
        }
    }
    // None of the bad files records an error.
    EXPECT_TRUE(ErrorReporting::Recorded().isEmpty());
}

TEST(PresetsShippedStyles, DarkStyleGivesLightTextOnDarkGround) {
    // The build copies the shipped style files into the program folder.
    const QString resources = QStringLiteral(SONVIK_BIN_DIR "/");
    const struct {
        const char* file;
        QColor window;
        QColor text;
    } cases[] = {{"Amakrits.Style", QColor(0x2a, 0x2a, 0x2a), QColor(0xf5, 0xf5, 0xf5)},
                 {"Transparent.Style", QColor(0, 0, 0, 0), QColor(0xee, 0xee, 0xee)}};
    for (const auto& c : cases) {
        // LoadStyleFile returns true when it loaded the file, and polishing a new widget then
        // shows the sheet's window and text colours in its palette.
        ASSERT_TRUE(LoadStyleFile(resources + QLatin1String(c.file))) << c.file;
        QWidget window;
        window.ensurePolished();
        EXPECT_EQ(window.palette().color(QPalette::WindowText), c.text) << c.file;
        EXPECT_EQ(window.palette().color(QPalette::Window), c.window) << c.file;
    }
    // The default style is restored here, because this test has no fixture to do it.
    SetDefaultStyle();
}
