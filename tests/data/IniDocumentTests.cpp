/*
 * Tests TStringIniFile: text is parsed into sections of held lines, rendered back, and searched
 * without regard to case. The tests also check that writes, deletes and section erasures keep the
 * lookup indexes current, and that integer, float and boolean values are read with their
 * fallbacks. The helper Content renders the document and drops empty lines, so the section layout
 * can be compared as one list.
 */
#include "uStringIniFile.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Sections and their held lines, in order, as one comparable list: "[name]" then the lines.
// (The exact rendered text, empty lines included, is checked by IniRender.)
QStringList Content(const TStringIniFile& ini) {
    // Empty lines are skipped, so the blank line after each section does not count.
    return ini.AsString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(IniParse, ExampleDocument) {
    TStringIniFile ini;
    // "x=1" comes before the first header and is dropped. Spaces around names, values and header
    // names are trimmed, the ';' line is dropped, and both Leq lines are kept.
    ini.SetAsString(Str("x=1\n[Allgemein]\n  Messung = J \n; note\nTaggrenze=0,25\n"
                        "[ kanal 0 ]\nLeq=71,3\nLeq=80"));
    ASSERT_EQ(ini.SectionCount(), 2);
    EXPECT_EQ(ini.Sections(0), Str("Allgemein"));
    EXPECT_EQ(ini.Sections(1), Str("kanal 0"));
    EXPECT_EQ(Content(ini), (QStringList{"[Allgemein]", "Messung=J", "Taggrenze=0,25", "[kanal 0]",
                                         "Leq=71,3", "Leq=80"}));
    // Section and name are matched without regard to case; of the two Leq lines, the first
    // answers.
    EXPECT_EQ(ini.ReadString("KANAL 0", "Leq", "-"), Str("71,3"));
    EXPECT_EQ(ini.ReadString("allgemein", "MESSUNG", "-"), Str("J"));
}

TEST(IniParse, EdgeCases) {
    struct Case {
        const char* name;
        QString text;
        QStringList content;
    };
    // CR, LF and CR LF each end a line, and a NUL ends the whole text. A line without '=' is kept
    // as free text. Only a leading ';' marks a comment. Trimming removes control characters and
    // tabs but not the non-breaking space.
    const Case cases[] = {
        {"empty text", QString(), {}},
        {"mixed line ends, no final end",
         Str("[A]\r\nk=1\rk2=2\nk3=3"),
         {"[A]", "k=1", "k2=2", "k3=3"}},
        {"empty lines between CR and LF ends", Str("[A]\n\r\n\r\rk=1\n\n"), {"[A]", "k=1"}},
        {"NUL ends the text",
         QStringLiteral("[A]\nk=1\n") + QChar(0) + QStringLiteral("k2=2\n[B]\n"),
         {"[A]", "k=1"}},
        {"lines before the first header dropped", Str("k=1\nfree\n[A]\nk=2"), {"[A]", "k=2"}},
        {"further = belong to the value", Str("[A]\nk = v = w"), {"[A]", "k=v = w"}},
        {"line without =", Str("[A]\n  free text  \n"), {"[A]", "free text"}},
        {"open header is a line", Str("[A]\n[Info\n"), {"[A]", "[Info"}},
        {"header names", Str("[ Kanal 0 ]\n[]\n[a]b]\n"), {"[Kanal 0]", "[]", "[a]b]"}},
        {"only ; starts a comment", Str("[A]\n;k=1\n#k=2\n //k=3"), {"[A]", "#k=2", "//k=3"}},
        {"control characters and tabs trimmed", Str("\t[A]\x01\n\tk\t=\x1f v\t\n"), {"[A]", "k=v"}},
        {"non-breaking space is not trimmed", Str("[A]\nk=\u00a0v"), {"[A]", Str("k=\u00a0v")}},
        {"quotes kept", Str("[A]\nk=\" v \""), {"[A]", "k=\" v \""}},
        {"empty value and empty name", Str("[A]\nk=\n=v"), {"[A]", "k=", "=v"}},
        {"a header, then [x]y is a line", Str("[A]\n[x]y=1"), {"[A]", "[x]y=1"}},
    };
    for (const auto& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(c.text);
        EXPECT_EQ(Content(ini), c.content) << c.name;
    }
}

TEST(IniParse, ParsingReplacesTheWholeContent) {
    TStringIniFile ini;
    ini.SetAsString(Str("[A]\nk=1\n[B]\nk=2"));
    EXPECT_EQ(ini.ReadString("B", "k", "-"), Str("2")); // builds the indexes
    // The second parse must throw away the indexes built from the first content, or A and B's old
    // k would still be found.
    ini.SetAsString(Str("[B]\nj=3"));
    EXPECT_EQ(ini.SectionCount(), 1);
    EXPECT_EQ(ini.ReadString("A", "k", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("B", "k", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("B", "j", "-"), Str("3"));
    ini.SetAsString(QString());
    EXPECT_EQ(ini.SectionCount(), 0);
}

TEST(IniRender, ExactTextAndRoundTrip) {
    TStringIniFile ini;
    EXPECT_EQ(ini.AsString(), QString());

    // Rendering turns CR LF into LF, stores lines trimmed, keeps the repeated [A] as its own
    // section, and ends every section with an empty line.
    ini.SetAsString(Str("[A]\r\n k = 1 \r\nfree\r\n[B]\r\n[A]\r\nx=y=z\r\n"));
    const QString rendered = ini.AsString();
    EXPECT_EQ(rendered, Str("[A]\nk=1\nfree\n\n[B]\n\n[A]\nx=y=z\n\n"));

    TStringIniFile again;
    again.SetAsString(rendered);
    // Rendering the parsed rendering gives the same text, so the format is stable.
    EXPECT_EQ(again.AsString(), rendered);
    EXPECT_EQ(again.SectionCount(), 3);
}

TEST(IniLookup, DuplicatesAndMissingLines) {
    TStringIniFile ini;
    ini.SetAsString(Str("[Kanal 0]\nLeq=1\nleq=2\nfree\nleer=\n[Kanal 0]\nLeq=3\nneu=4\n"));
    // Matching ignores case, so "Leq" and "leq" both match and the first one answers. A line
    // without '=' has no value. "leer=" gives an empty string, not the default.
    EXPECT_EQ(ini.ReadString("kanal 0", "LEQ", "-"), Str("1"));
    EXPECT_EQ(ini.ReadString("Kanal 0", "neu", "-"), Str("-")); // only the first section
    EXPECT_EQ(ini.ReadString("Kanal 0", "free", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("Kanal 0", "leer", "-"), QString(""));
    EXPECT_EQ(ini.ReadString("Kanal 9", "Leq", "-"), Str("-"));

    QStringList names;
    ini.ReadSection("KANAL 0", names);
    // The line without '=' gives an empty name.
    EXPECT_EQ(names, (QStringList{"Leq", "leq", "", "leer"}));
    QStringList values;
    ini.ReadSectionValues("kanal 0", values);
    EXPECT_EQ(values, (QStringList{"Leq=1", "leq=2", "free", "leer="}));
    QStringList sections{"stale"};
    ini.ReadSections(sections);
    // The stale entry is replaced. Both sections named Kanal 0 are listed.
    EXPECT_EQ(sections, (QStringList{"Kanal 0", "Kanal 0"}));

    // Missing section: the lists are emptied, not left as they were.
    names = QStringList{"stale"};
    values = QStringList{"stale"};
    ini.ReadSection("nichts", names);
    ini.ReadSectionValues("nichts", values);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(values.isEmpty());

    // A name with an empty value still exists.
    EXPECT_TRUE(ini.ValueExists("kanal 0", "LEER"));
    EXPECT_FALSE(ini.ValueExists("kanal 0", "neu"));
    EXPECT_FALSE(ini.ValueExists("nichts", "Leq"));
}

TEST(IniLookup, UnicodeUpperCaseAndCaseSensitiveSwitch) {
    TStringIniFile ini;
    ini.SetAsString(Str("[Größe Ä]\nMaß=1\nÜber=2\n[kanal 0]\nLeq=3\n"));
    EXPECT_FALSE(ini.CaseSensitive());
    // The comparison uses full Unicode upper case, where ß becomes SS, so "MASS" finds "Maß".
    EXPECT_EQ(ini.ReadString(Str("GRÖSSE ä"), Str("MASS"), "-"), Str("1"));
    EXPECT_EQ(ini.ReadString(Str("größe ä"), Str("über"), "-"), Str("2"));
    EXPECT_EQ(ini.ReadString("KANAL 0", "LEQ", "-"), Str("3"));

    ini.SetCaseSensitive(true);
    EXPECT_EQ(ini.ReadString("KANAL 0", "Leq", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("kanal 0", "LEQ", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("kanal 0", "Leq", "-"), Str("3"));
    // In case-sensitive mode, "LEQ" does not match "Leq", so the write adds a new line.
    ini.WriteString("kanal 0", "LEQ", "4"); // a different line now
    EXPECT_EQ(ini.ReadString("kanal 0", "Leq", "-"), Str("3"));
    EXPECT_EQ(ini.ReadString("kanal 0", "LEQ", "-"), Str("4"));

    ini.SetCaseSensitive(false);
    // Back to ignoring case, the first line, Leq=3, answers again.
    EXPECT_EQ(ini.ReadString("KANAL 0", "leq", "-"), Str("3"));
}

TEST(IniWrite, WriteStringReplacesTheFirstOrAppends) {
    TStringIniFile ini;
    ini.SetAsString(Str("[A]\nLeq=1\nleq=2\n[B]\n"));
    // The first matching line is replaced and takes the spelling given here, "LEQ=9". A new name
    // is appended to the end of its section, and a new section to the end of the document.
    ini.WriteString("a", "LEQ", "9");
    ini.WriteString("A", "neu", " x ");
    ini.WriteString(" C ", " k ", "v"); // names are kept as given, not trimmed
    EXPECT_EQ(ini.AsString(), Str("[A]\nLEQ=9\nleq=2\nneu= x \n\n[B]\n\n[ C ]\n k =v\n\n"));
    EXPECT_EQ(ini.ReadString("A", "Leq", "-"), Str("9"));
    EXPECT_EQ(ini.ReadString("A", "neu", "-"), Str(" x "));
    EXPECT_EQ(ini.ReadString(" c ", " K ", "-"), Str("v"));
    // Lookups do not trim names either, so "C" does not find " C ".
    EXPECT_EQ(ini.ReadString("C", "k", "-"), Str("-"));

    // WriteBoolJN stores J for true and N for false.
    ini.WriteBoolJN("B", "Messung", true);
    ini.WriteBoolJN("B", "Pause", false);
    EXPECT_EQ(ini.ReadString("B", "Messung", "-"), Str("J"));
    EXPECT_EQ(ini.ReadString("B", "Pause", "-"), Str("N"));
}

TEST(IniWrite, IndexesFollowEveryChange) {
    TStringIniFile ini;
    ini.SetAsString(Str("[S]\nk=1\nk=2\nk=3\n[S]\nk=4\n[T]\nj=5\n"));
    // Every step reads first, so a stale index would answer from the old lists.
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("1"));
    // Only the first matching line is deleted, so the next k=2 answers.
    ini.DeleteKey("s", "K");
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("2"));
    ini.DeleteKey("S", "nichts");
    ini.DeleteKey("nichts", "k");
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("2"));

    // Only the first [S] is erased; the later [S] with k=4 now answers.
    ini.EraseSection("s");
    EXPECT_EQ(ini.SectionCount(), 2);
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("4"));
    EXPECT_EQ(ini.ReadString("T", "j", "-"), Str("5"));
    ini.EraseSection("nichts");
    EXPECT_EQ(ini.SectionCount(), 2);

    ini.WriteString("U", "a", "6");
    ini.WriteString("S", "neu", "7");
    EXPECT_EQ(ini.ReadString("U", "a", "-"), Str("6"));
    EXPECT_EQ(ini.ReadString("S", "neu", "-"), Str("7"));
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("4"));

    // An appended line whose name already stands earlier must not shadow it.
    ini.WriteString("S", "k=x", "8"); // held as "k=x=8": its name is "k"
    // The earlier k=4 still answers first.
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("4"));
    ini.DeleteKey("S", "k");
    // Once k=4 is deleted, the appended line answers with everything after its first '='.
    EXPECT_EQ(ini.ReadString("S", "k", "-"), Str("x=8"));

    ini.Clear();
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.ReadString("T", "j", "-"), Str("-"));
    // Clear also drops the held lists, so no section pointer can be got.
    EXPECT_EQ(ini.GetCompleteSection("T"), nullptr);
}

TEST(IniLookup, ManyNamesShareTheBuckets) {
    // Far more names than buckets: every one must still be found with its own value.
    QString text;
    // 40 sections of 600 names each give 24,000 names; every seventh name of each section is read
    // back.
    for (int s = 0; s < 40; ++s) {
        text += QStringLiteral("[Sek%1]\n").arg(s);
        for (int k = 0; k < 600; ++k)
            text += QStringLiteral("Name%1=%2\n").arg(k).arg(s * 1000 + k);
    }
    TStringIniFile ini;
    ini.SetAsString(text);
    ASSERT_EQ(ini.SectionCount(), 40);
    for (int s = 0; s < 40; ++s)
        for (int k = 0; k < 600; k += 7)
            ASSERT_EQ(ini.ReadString(QStringLiteral("SEK%1").arg(s),
                                     QStringLiteral("name%1").arg(k), "-"),
                      QString::number(s * 1000 + k));
    // Sek40 and Name600 lie just past the written ranges.
    EXPECT_EQ(ini.ReadString("Sek40", "Name1", "-"), Str("-"));
    EXPECT_EQ(ini.ReadString("Sek1", "Name600", "-"), Str("-"));
}

TEST(IniLookup, CompleteSectionOutlivesLaterAppends) {
    TStringIniFile ini;
    ini.SetAsString(Str("[Kalibrierungshistorie]\nZeilenzahl=2\nZeile_1=a\n"));
    const QStringList* lines = ini.GetCompleteSection("KALIBRIERUNGSHISTORIE");
    ASSERT_NE(lines, nullptr);
    for (int i = 0; i < 100; ++i)
        ini.WriteString(QStringLiteral("Neu%1").arg(i), "k", "v");
    // The list pointer got earlier still shows the same two lines after 100 sections have been
    // appended.
    EXPECT_EQ(*lines, (QStringList{"Zeilenzahl=2", "Zeile_1=a"}));
    EXPECT_EQ(ini.GetCompleteSection("fehlt"), nullptr);
    // A section number outside 0..SectionCount()-1 gives an empty name.
    EXPECT_EQ(ini.Sections(-1), QString());
    EXPECT_EQ(ini.Sections(ini.SectionCount()), QString());
}

TEST(IniTypedReads, ReadInteger) {
    struct Case {
        const char* value; // nullptr: the line is missing
        int expected;
    };
    // Hex is read after 0x, 0X or $, and a sign is accepted. Trailing characters, an empty value,
    // a lone "0x", a missing line, or 2147483648, one past INT_MAX, give the default. -2147483648
    // is still read.
    const Case cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"$1F", 31},
        {"-100", -100},
        {"+7", 7},
        {"12abc", -5},
        {"", -5},
        {nullptr, -5},
        {"0x", -5},
        {"2147483647", 2147483647},
        {"2147483648", -5},
        {"-2147483648", -2147483647 - 1},
        {"x1", -5},
        {"1,5", -5},
        {"-16777216", -16777216}, // a colour stored as a signed decimal
    };
    for (const auto& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(c.value ? Str("[A]\nk=") + Str(c.value) : Str("[A]\n"));
        EXPECT_EQ(ini.ReadInteger("A", "k", -5), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST(IniTypedReads, ReadFloatInTheUsersFormat) {
    struct Case {
        const char* value;
        double expected;
    };
    // These cases expect a comma as the decimal separator: "71.3" fails like "abc" and gives the
    // default.
    const Case cases[] = {
        {"0,25", 0.25}, {"71,3", 71.3}, {"-1,5", -1.5},  {"71.3", -1.0},
        {"abc", -1.0},  {"", -1.0},     {nullptr, -1.0},
    };
    for (const auto& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(c.value ? Str("[Allgemein]\nTaggrenze=") + Str(c.value)
                                : Str("[Allgemein]\n"));
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Allgemein", "Taggrenze", -1), c.expected)
            << (c.value ? c.value : "(missing)");
    }
}

TEST(IniTypedReads, ReadBoolAndReadBoolJN) {
    struct Case {
        const char* value; // nullptr: the line is missing
        bool boolFromTrue;
        bool boolFromFalse;
        bool jnFromTrue;
        bool jnFromFalse;
    };
    // For ReadBool, "0" is false and any other integer is true; text that is not a number, and an
    // empty value, give the default. For ReadBoolJN, only "J" or "j" is true, and any other
    // present value is false. A missing line gives the default for both.
    const Case cases[] = {
        {"J", true, false, true, true},      {"j", true, false, true, true},
        {"Ja", true, false, false, false},   {"N", true, false, false, false},
        {"0", false, false, false, false},   {"1", true, true, false, false},
        {"-3", true, true, false, false},    {"", true, false, false, false},
        {nullptr, true, false, true, false},
    };
    for (const auto& c : cases) {
        TStringIniFile ini;
        ini.SetAsString(c.value ? Str("[A]\nk=") + Str(c.value) : Str("[A]\n"));
        const char* name = c.value ? c.value : "(missing)";
        EXPECT_EQ(ini.ReadBool("A", "k", true), c.boolFromTrue) << name;
        EXPECT_EQ(ini.ReadBool("A", "k", false), c.boolFromFalse) << name;
        EXPECT_EQ(ini.ReadBoolJN("A", "k", true), c.jnFromTrue) << name;
        EXPECT_EQ(ini.ReadBoolJN("A", "k", false), c.jnFromFalse) << name;
    }
}

} // namespace
