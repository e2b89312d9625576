// Rules and controls of the settings dialog that need no dialog: lists from the station's
// catalogues and the program folder, memo lines, stored colours, combo texts, spin boxes and
// colour boxes.
#include "uComboText.h"
#include "uSettingsControls.h"
#include "uSettingsRules.h"
#include "uStringIniFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly creates an empty file. A failed ASSERT here only leaves this helper, so
// the test goes on, with the failing path in the message.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// Names follow the index from 1 to "Anzahl", not the order of sections in the text, so "[AB_3]"
// before "[AB_2]" still lands last. A missing, negative or non-numeric count gives an empty list.
TEST(SettingsRules, CatalogueNames) {
    const struct {
        const char* info;
        QStringList names;
    } cases[] = {
        {"[AB_Allgemein]\nAnzahl=3\n[AB_1]\nName=Leq 30 Sekunden\n[AB_3]\nName=LAFmax\n"
         "[AB_2]\nName=Leq 5 min\n",
         {"Leq 30 Sekunden", "Leq 5 min", "LAFmax"}},
        // An entry without a section still takes its place, with an empty name.
        {"[AB_Allgemein]\nAnzahl=2\n[AB_2]\nName=B\n", {"", "B"}},
        {"", {}},
        {"[AB_Allgemein]\nAnzahl=-1\n", {}},
        {"[AB_Allgemein]\nAnzahl=zwei\n[AB_1]\nName=A\n", {}},
    };
    // Each case loads its own file, so no keys carry over from the case before.
    for (const auto& c : cases) {
        TStringIniFile info;
        info.SetAsString(QString::fromUtf8(c.info));
        EXPECT_EQ(CatalogueNames(&info, "AB_Allgemein", "AB_"), c.names) << c.info;
    }
    EXPECT_TRUE(CatalogueNames(nullptr, "AB_Allgemein", "AB_").isEmpty());

    // A corrupt count fills no more than a list can usefully hold.
    TStringIniFile info;
    // The count is read as given but capped at kSettingsMaxListEntries, so two billion entries are
    // never built.
    info.SetAsString(QStringLiteral("[VU_Allgemein]\nAnzahl=2000000000\n"));
    EXPECT_EQ(CatalogueNames(&info, "VU_Allgemein", "VU_").size(), kSettingsMaxListEntries);
}

// Only plain files directly in the folder whose suffix is "style" in any case are kept, sorted
// without regard to case. "Style" has no suffix, "Ordner.Style" is a folder and "Unter/Tief.Style"
// lies one level down, so all three are left out.
TEST(SettingsRules, StyleFileNamesAreTheStyleFilesOfTheFolderItself) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Touch(dir.filePath("Transparent.Style"));
    Touch(dir.filePath("amakrits.style"));
    Touch(dir.filePath("Zebra.STYLE"));
    Touch(dir.filePath("liesmich.txt"));
    Touch(dir.filePath("Style"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Unter"));
    Touch(dir.filePath("Unter/Tief.Style"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Ordner.Style"));
    EXPECT_EQ(StyleFileNames(dir.path()),
              (QStringList{"amakrits.style", "Transparent.Style", "Zebra.STYLE"}));

    // An empty folder, a missing one and an empty path all give an empty list rather than an
    // error.
    QTemporaryDir leer;
    EXPECT_TRUE(StyleFileNames(leer.path()).isEmpty());
    EXPECT_TRUE(StyleFileNames(leer.filePath("fehlt")).isEmpty());
    EXPECT_TRUE(StyleFileNames(QString()).isEmpty());
}

// Splitting is on "\n" only. Spaces and brackets stay as typed, and empty text gives no lines at
// all rather than one empty line.
TEST(SettingsRules, MemoLinesAndSingleLineValues) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"eins", {"eins"}},
        {"eins\nzwei", {"eins", "zwei"}},
        {"eins\n", {"eins", ""}}, // the memo shows the empty line after the break
        {"\n", {"", ""}},
        {"  a = b  \n[x]", {"  a = b  ", "[x]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoLines(c.text), c.lines) << c.text.toStdString();

    // A pasted line break must not start a line (or a section) of its own in the file.
    EXPECT_EQ(IniSingleLine("Abend\n[Einstellungen]\r\nCount=0"),
              QStringLiteral("Abend [Einstellungen]  Count=0"));
    EXPECT_EQ(IniSingleLine(QStringLiteral("a") + QChar::LineSeparator + "b"), "a b");
}

// ColorText writes the ARGB value as a signed 32-bit decimal, so 0xFF000000 becomes -16777216.
// ReadInteger with default 1 then shows that the stored text reads back to the same colour.
TEST(SettingsRules, ColoursAndSchemes) {
    const struct {
        TAlphaColor color;
        const char* text;
    } cases[] = {{0xFF000000, "-16777216"}, {0xFFF5F5F5, "-657931"},   {0xFF000080, "-16777088"},
                 {0xFF0000FF, "-16776961"}, {0xFF00FFFF, "-16711681"}, {0x00000000, "0"},
                 {0x7FFFFFFF, "2147483647"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorText(c.color), QString::fromLatin1(c.text));
        TStringIniFile ini;
        ini.WriteString("S", "Farbe", ColorText(c.color));
        EXPECT_EQ(static_cast<TAlphaColor>(ini.ReadInteger("S", "Farbe", 1)), c.color);
    }
    const struct {
        TFarbschemaArt art;
        TAlphaColor gruen, gelb, rot;
    } schemes[] = {{TFarbschemaArt::Gruen, 0xFF008000, 0xFFFFFF00, 0xFFFF0000},
                   {TFarbschemaArt::Grau, 0xFF808080, 0xFFFFFF00, 0xFFFF0000},
                   {TFarbschemaArt::Blau, 0xFF000080, 0xFF0000FF, 0xFF00FFFF}};
    for (const auto& s : schemes) {
        const TFarbschema f = Farbschema(s.art);
        EXPECT_EQ(f.Gruen, s.gruen);
        EXPECT_EQ(f.Gelb, s.gelb);
        EXPECT_EQ(f.Rot, s.rot);
    }
}

// Matching is exact and case-sensitive. For the two "Impuls" entries the first, index 3, wins. An
// empty text selects the empty item 0.
TEST(SettingsComboText, SelectsTheExactTextOrNothing) {
    QComboBox combo;
    combo.addItems({"", "Amakrits.Style", "amakrits.style", "Impuls", "Impuls"});
    const struct {
        QString text;
        int index;
    } cases[] = {{"Impuls", 3}, {"amakrits.style", 2}, {"AMAKRITS.STYLE", -1}, {"Impuls ", -1},
                 {"", 0},       {"Amakrits.Style", 1}, {"Unbekannt", -1}};
    for (const auto& c : cases) {
        // Starting each case from index 3 shows that a text with no match clears the selection
        // rather than keeping the one before.
        combo.setCurrentIndex(3);
        SetComboText(&combo, c.text);
        EXPECT_EQ(combo.currentIndex(), c.index) << c.text.toStdString();
        // With nothing selected the text is a null QString, not the text that was asked for.
        EXPECT_EQ(ComboText(&combo), c.index < 0 ? QString() : c.text) << c.text.toStdString();
    }
    QComboBox empty;
    SetComboText(&empty, "x");
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_EQ(ComboText(&empty), QString());
    EXPECT_EQ(ComboText(nullptr), QString());
}

// One box is reused, so each case starts from the value before. Values are held to 40..140 and
// shown with a decimal comma and no trailing zeros, so 85.5 reads "85,5" and 60 reads "60".
TEST(SettingsControls, SpinBoxClampsAndShowsTheShortestForm) {
    TSettingsSpinBox spin;
    const struct {
        double value;
        double shown;
        const char* text;
    } cases[] = {{30, 40, "40"},    {60, 60, "60"},    {85.5, 85.5, "85,5"},
                 {150, 140, "140"}, {140, 140, "140"}, {99.25, 99.25, "99,25"}};
    for (const auto& c : cases) {
        spin.setValue(c.value);
        EXPECT_DOUBLE_EQ(spin.value(), c.shown) << c.value;
        EXPECT_EQ(spin.text(), QString::fromLatin1(c.text)) << c.value;
    }
}

// The box starts with no selection and colour 0. ColorChanged counts 1 for green, 2 for F9F9F9, 3
// for 2A2A2A and 4 for F9F9F9 again, which reuses its entry.
TEST(SettingsControls, ColourBoxKeepsEveryColour) {
    TColorComboBox box;
    QSignalSpy changes(&box, &TColorComboBox::ColorChanged);
    const int named = box.count();
    EXPECT_GT(named, 100);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.Color(), 0u);

    box.SetColor(0xFF008000); // a named colour
    EXPECT_EQ(box.Color(), 0xFF008000u);
    EXPECT_EQ(box.currentText(), QStringLiteral("Green"));
    EXPECT_EQ(changes.count(), 1);
    box.SetColor(0xFF008000); // the same again is no change
    EXPECT_EQ(changes.count(), 1);

    // A colour without a name gets its own entry, once.
    box.SetColor(0xFFF9F9F9);
    EXPECT_EQ(box.Color(), 0xFFF9F9F9u);
    // An unnamed colour is shown as "#" and eight hex digits, alpha first.
    EXPECT_EQ(box.currentText(), QStringLiteral("#FFF9F9F9"));
    EXPECT_EQ(box.count(), named + 1);
    box.SetColor(0xFF2A2A2A);
    box.SetColor(0xFFF9F9F9);
    EXPECT_EQ(box.count(), named + 2);
    EXPECT_EQ(box.Color(), 0xFFF9F9F9u);
    EXPECT_EQ(changes.count(), 4);

    // Choosing an entry in the list is a change as well.
    box.setCurrentIndex(0);
    EXPECT_EQ(changes.count(), 5);
    EXPECT_NE(box.Color(), 0xFFF9F9F9u);
}
