/*
 * Checks the number and date helpers against two fixed locales, German and US English. It covers
 * separators taken from the locale, picture formats for floats, date-time formats where "mm" means
 * month or minutes depending on what comes before it, the day-count epoch with its rounding, and
 * strict parsing of floats and of decimal or $-hex integers.
 */
#include "FormatSettings.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The locales are built explicitly so results do not depend on the locale of the machine running
// the tests.
TFormatSettings german() {
    return TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
}
TFormatSettings english() {
    return TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(FormatSettings, GermanLocaleSeparators) {
    const TFormatSettings fs = german();
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(english().DecimalSeparator, QLatin1Char('.'));
}

struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

TEST(FormatSettings, FormatFloatPictures) {
    // Rounding goes half away from zero (71.25 -> 71,3, 2.5 -> 3, -3.25 -> -3,3), a negative value
    // that rounds to zero loses its sign (-0.04 -> 0,0), a carry can add a digit (99.995 ->
    // 100,00), and text after the picture is copied unchanged.
    const FloatCase cases[] = {
        {"0.0", 71.3, "71,3"},     {"0.0", 71.25, "71,3"},
        {"0.0", 0.05, "0,1"},      {"0.0", -0.04, "0,0"},
        {"0.0", -3.25, "-3,3"},    {"0.00", 99.995, "100,00"},
        {"0.0 dB", 80, "80,0 dB"}, {"0.0 %", 12.34, "12,3 %"},
        {"0.0%", 150, "150,0%"},   {"0", 2.5, "3"},
        {"0", 0.4, "0"},           {"#,##0.0", 12345.67, "12.345,7"},
        {"0.0", 1e-9, "0,0"},      {"0.00", 0, "0,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, german()),
                  QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
    // The decimal separator comes from the settings passed in, not from the format string.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.0"), 71.3, english()), QStringLiteral("71.3"));
}

TEST(FormatSettings, FormatDateTimeUsesOldLetters) {
    // 12.12.2026 18:29:30.250
    const double dt = DateTimeFromQDateTime(QDateTime(QDate(2026, 12, 12), QTime(18, 29, 30, 250)));
    const TFormatSettings fs = german();
    EXPECT_EQ(FormatDateTime("hh:mm:ss", dt, fs), "18:29:30");
    EXPECT_EQ(FormatDateTime("hh:mm", dt, fs), "18:29");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", dt, fs), "12.12.2026");
    EXPECT_EQ(FormatDateTime("dd.mm.yy  hh:mm", dt, fs), "12.12.26  18:29");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy   hh:mm:ss", dt, fs), "12.12.2026   18:29:30");
    // "nn" is always minutes, "zzz" gives milliseconds, and "/" in the format is replaced by the
    // locale's date separator.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", dt, fs), "12.12.2026 18:29:30.250");
    // Only an hour directly before (separators and quoted text aside) makes "mm" the minutes;
    // any other letter in between makes it the month again.
    EXPECT_EQ(FormatDateTime("hh' Uhr 'mm", dt, fs), "18 Uhr 29");
    EXPECT_EQ(FormatDateTime("hh yy mm", dt, fs), "18 26 12");
    EXPECT_EQ(FormatDateTime("hh zzz mm", dt, fs), "18 250 12");
    EXPECT_EQ(FormatDateTime("hh x mm", dt, fs), "18 x 12");
    // ":" in a format is likewise replaced by the settings' time separator.
    TFormatSettings other = fs;
    other.TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime("hh:mm:ss", dt, other), "18.29.30");
}

TEST(FormatSettings, DateTimeEpochAndRounding) {
    // Day 0 is 30.12.1899, and the fractional part is the time of day: 0.25 is 06:00.
    EXPECT_EQ(QDateTimeFromDateTime(0).date(), QDate(1899, 12, 30));
    EXPECT_EQ(QDateTimeFromDateTime(0.25).time(), QTime(6, 0));
    // -1.25 means day -1 plus a quarter day, so 29.12.1899 06:00 and not 18:00.
    EXPECT_EQ(QDateTimeFromDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // Before the epoch the time of day still counts forward: both directions agree.
    EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:mm", -1.25, german()), "29.12.1899 06:00");
    // Just below midnight rounds to the next day, never to "24:00:00".
    EXPECT_EQ(FormatDateTime("hh:mm:ss", 1.0 - 1e-12, german()), "00:00:00");
}

TEST(FormatSettings, TryStrToFloatInUserFormat) {
    // Only the settings' decimal separator is accepted; surrounding spaces are trimmed and an
    // exponent is allowed.
    double v = 0;
    EXPECT_TRUE(TryStrToFloat("71,3", v, german()));
    EXPECT_DOUBLE_EQ(v, 71.3);
    EXPECT_TRUE(TryStrToFloat(" -0,25 ", v, german()));
    EXPECT_DOUBLE_EQ(v, -0.25);
    EXPECT_TRUE(TryStrToFloat("1E3", v, german()));
    EXPECT_DOUBLE_EQ(v, 1000);
    // Rejected: the wrong separator, thousand separators, several commas, trailing letters, inf
    // and nan, sign pairs, and an exponent with no digits.
    for (const char* bad :
         {"71.3", "", "abc", "1,2,3", "12a", "1.000,5", "inf", "nan", "+-1", "+", "1e"})
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(bad), v, german())) << bad;
    EXPECT_TRUE(TryStrToFloat("71.3", v, english()));
    // StrToFloatDef gives the default when parsing fails; FloatToStr writes no decimal part for a
    // whole number (169 -> "169").
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", -1, german()), -1);
    EXPECT_EQ(FloatToStr(169.5, german()), "169,5");
    EXPECT_EQ(FloatToStr(169, german()), "169");
}

TEST(FormatSettings, TryStrToIntDecimalAndHex) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // "$" starts hex. Up to eight hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and
    // $FF008000 matches -16744448, while nine digits fail. Leading spaces are accepted but
    // trailing ones are not, and decimal overflow fails.
    const Case cases[] = {
        {"-100", true, -100},
        {"+7", true, 7},
        {"$1F", true, 31},
        {"$FF008000", true, -16744448},
        {"-16744448", true, -16744448},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"12abc", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"-", false, 0},
        {"1 2", false, 0},
        {"$1FFFFFFFF", false, 0},
        {"$FFFFFFFF", true, -1},
        {"-$1F", true, -31},
        {"-$80000000", true, -2147483647 - 1}, // wraps as the 32-bit pattern, no overflow
        {"5 ", false, 0},
        {"  5", true, 5},
    };
    for (const auto& c : cases) {
        // v starts at 12345 and is checked only on success, so these cases leave open what a
        // failed parse leaves in it.
        int v = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
