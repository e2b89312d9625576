/*
 * Holds the process-wide separators and converts numbers, integers and date-times to and from text
 * with them. FormatFloat reads a picture string and rounds through roundDecimal, which works on 15
 * significant decimal digits. TryStrToFloat and FloatToStr map the user's decimal separator to and
 * from '.'. TryStrToInt accepts decimal digits or '$' hex. Date-times are doubles counting days
 * from Epoch, with the time of day as the fraction; the two QDateTime conversions, which
 * FormatDateTime also uses, turn them into calendar values. Every function takes the settings as a
 * parameter, with the current ones as default.
 */
#include "FormatSettings.h"

#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A function-local static, so the settings exist before their first use from any file's start-up
// code; SetFormatSettings assigns over it.
TFormatSettings& current() {
    static TFormatSettings fs;
    return fs;
}

// Day 0 of a date-time. A function, so other files' statics can convert during start-up.
QDate Epoch() {
    return QDate(1899, 12, 30);
}

// value rounded to `decimals` places, half away from zero, on its 15 significant digits (as the
// old run-time library did, so 0,05 rounds to 0,1 and 71,25 to 71,3). Returns the digits without
// sign and decimal point, and the count of integer digits.
struct Decimal {
    bool negative = false;
    std::string digits; // integer digits followed by `decimals` fraction digits
    int intDigits = 0;
};

Decimal roundDecimal(double value, int decimals) {
    Decimal out;
    out.negative = std::signbit(value);
    double a = std::fabs(value);
    char buf[64];
    // For 71.25 this prints 7.12500000000000e+01: mant becomes 712500000000000 and exp 1, so the
    // decimal point sits after two digits.
    std::snprintf(buf, sizeof buf, "%.14e", a); // d.dddddddddddddde±XX: 15 significant digits
    std::string mant;
    mant += buf[0];
    mant += std::string(buf + 2, buf + 16);
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // position of the decimal point in mant: after exp+1 digits
    int point = exp + 1;
    // Values below 0.1 put the point in front of mant: 0.05 has exp -2, so one zero is prepended
    // (0500…) and the point moves to position 0.
    if (point < 0) {
        mant = std::string(static_cast<size_t>(-point), '0') + mant;
        point = 0;
    }
    // Pads with zeros so that the digit right after the last kept one exists, even when more
    // fraction places are asked for than mant holds.
    if (static_cast<int>(mant.size()) < point + decimals + 1)
        mant.append(static_cast<size_t>(point + decimals + 1 - static_cast<int>(mant.size())), '0');
    // kept holds the integer digits plus `decimals` fraction digits. The next digit decides the
    // rounding, and it is half away from zero because the sign was removed first.
    std::string kept = mant.substr(0, static_cast<size_t>(point + decimals));
    const bool roundUp = mant[static_cast<size_t>(point + decimals)] >= '5';
    if (roundUp) {
        // Carries through trailing nines. If every digit was a nine, a 1 is prepended and the
        // integer part grows: 9.96 at one place becomes 100 with point 2, read as 10,0.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9')
            kept[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            kept = '1' + kept;
            ++point;
        } else {
            ++kept[static_cast<size_t>(i)];
        }
    }
    out.digits = kept;
    out.intDigits = point;
    if (kept.find_first_not_of('0') == std::string::npos)
        out.negative = false; // no "-0,0"
    return out;
}

// Digit placeholders of a picture: '0' is a required digit, '#' an optional one.
bool isDigitChar(QChar c) {
    return c == u'0' || c == u'#';
}

} // namespace

// Starts from the default separators and keeps any the locale leaves empty; only the first
// character of each locale separator is used.
TFormatSettings TFormatSettings::FromLocale(const QLocale& locale) {
    TFormatSettings fs;
    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    if (!dec.isEmpty())
        fs.DecimalSeparator = dec.at(0);
    if (!grp.isEmpty())
        fs.ThousandSeparator = grp.at(0);
    // The separators the locale's short formats use.
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    // The first non-letter of the short time format, e.g. ':' in HH:mm, becomes the time
    // separator. If the format has none, the default stays; the date separator is found the same
    // way.
    for (QChar c : time)
        if (!c.isLetter()) {
            fs.TimeSeparator = c;
            break;
        }
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    for (QChar c : date)
        if (!c.isLetter()) {
            fs.DateSeparator = c;
            break;
        }
    return fs;
}

const TFormatSettings& FormatSettings() {
    return current();
}
void SetFormatSettings(const TFormatSettings& settings) {
    current() = settings;
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
    // Split the picture into literal prefix, number part and literal suffix.
    int first = -1, last = -1;
    // The number part runs from the first '0' or '#' to the last '0', '#', '.' or ',' after it;
    // the rest is prefix or suffix and kept as written. In "#,##0.0 kg" the part is "#,##0.0" and
    // " kg" is the suffix.
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (isDigitChar(c) || ((c == u'.' || c == u',') && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A picture without placeholders is returned unchanged, whatever the value.
    if (first < 0)
        return format;
    const QString picture = format.mid(first, last - first + 1);
    const int point = picture.indexOf(u'.');
    const QString intPart = point < 0 ? picture : picture.left(point);
    const QString fracPart = point < 0 ? QString() : picture.mid(point + 1);
    // A ',' anywhere in the integer part switches on grouping by threes; its position does not
    // matter.
    const bool grouping = intPart.contains(u',');
    // minInt counts the '0's before the point, and the integer digits are later padded to at least
    // that many.
    int minInt = 0;
    for (QChar c : intPart)
        if (c == u'0')
            ++minInt;
    int minFrac = 0, maxFrac = 0;
    // minFrac is the position of the last '0' after the point and maxFrac that of the last
    // placeholder. "0.0#" gives 1 and 2, so 2.5 shows as 2,5 and 2.567 as 2,57.
    for (QChar c : fracPart) {
        if (c == u'0')
            minFrac = ++maxFrac;
        else if (c == u'#')
            ++maxFrac;
    }
    // Non-finite values bypass the picture, including its prefix and suffix.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
                                 : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));

    // Rounded to maxFrac places: 1234.56 with "#,##0.0" gives the digits 12346 with four integer
    // digits.
    const Decimal d = roundDecimal(value, maxFrac);
    QString intDigits = QString::fromLatin1(d.digits.substr(0, static_cast<size_t>(d.intDigits)));
    QString fracDigits = QString::fromLatin1(d.digits.substr(static_cast<size_t>(d.intDigits)));
    // Strips leading zeros but one. A lone 0 is then dropped when the picture has no required
    // integer digit, so "#.##" shows 0.5 as ,5.
    while (intDigits.size() > 1 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    if (intDigits == u"0" && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    // Optional fraction digits are dropped only while they are trailing zeros; required ones
    // always stay.
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Inserts a separator every three digits counted from the right: 1234567 becomes 1.234.567
    // with the default settings.
    if (grouping)
        for (int i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, fs.ThousandSeparator);
    QString number = intDigits;
    if (!fracDigits.isEmpty())
        number += fs.DecimalSeparator + fracDigits;
    // The sign goes after the prefix and before any padding zeros; roundDecimal has already
    // cleared it for values that round to zero.
    if (d.negative)
        number.prepend(u'-');
    return format.left(first) + number + format.mid(last + 1);
}

QString FormatDateTime(const QString& format, double dateTime, const TFormatSettings& fs) {
    const QDateTime qdt = QDateTimeFromDateTime(dateTime);
    const QDate date = qdt.date();
    const QTime time = qdt.time();
    QString out;
    bool lastWasHour = false;
    // Gives v with at least two digits, zero-padded.
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // run counts the repeated letter regardless of case, so "DD" and "dd" are the same token.
        // A longer run such as "mmm" acts like the two-letter form.
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lc)
            ++run;
        // Quoted text is copied up to the matching quote, or to the end if the quote is never
        // closed; the run counted above is not used here.
        if (c == u'\'' || c == u'"') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == u'd') {
            out += run >= 2 ? two(date.day()) : QString::number(date.day());
            lastWasHour = false;
        } else if (lc == u'm') {
            const bool minutes = lastWasHour;
            const int v = minutes ? time.minute() : date.month();
            out += run >= 2 ? two(v) : QString::number(v);
            lastWasHour = false;
        } else if (lc == u'y') {
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                            : two(date.year() % 100);
            lastWasHour = false;
        } else if (lc == u'h') {
            out += run >= 2 ? two(time.hour()) : QString::number(time.hour());
            lastWasHour = true;
        } else if (lc == u'n') {
            out += run >= 2 ? two(time.minute()) : QString::number(time.minute());
            lastWasHour = false;
        } else if (lc == u's') {
            out += run >= 2 ? two(time.second()) : QString::number(time.second());
            lastWasHour = false;
        } else if (lc == u'z') {
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
            lastWasHour = false;
        } else if (c == u':') {
            out += QString(run, fs.TimeSeparator);
        } else if (c == u'/') {
            out += QString(run, fs.DateSeparator);
        } else {
            out += format.mid(i, run);
            // Any letter, even one that stands as written, ends the hour: "mm" after it is the
            // month again. Separators, blanks and quoted text do not.
            if (c.isLetter())
                lastWasHour = false;
        }
        i += run;
    }
    return out;
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    // Rebuilds the text in C notation for std::from_chars. The user's decimal separator becomes
    // '.', ASCII digits, signs and e/E pass, and anything else fails, so "1,5" reads as 1.5 under
    // a decimal comma.
    for (QChar c : t) {
        if (c == fs.DecimalSeparator)
            s += '.';
        else if (c.isDigit() && c.unicode() < 128)
            s += static_cast<char>(c.unicode());
        else if (c == u'+' || c == u'-' || c == u'e' || c == u'E')
            s += static_cast<char>(c.unicode());
        else
            return false; // a "." under a decimal comma, letters, blanks inside
    }
    const char* b = s.data();
    const char* e = b + s.size();
    // std::from_chars does not take a leading '+', so one is skipped here. A '-' right after it is
    // refused, because from_chars would accept it.
    if (*b == '+') {
        ++b;
        if (b != e && *b == '-')
            return false; // one sign only: "+-1" is no number
    }
    double v = 0;
    // The whole rest must be consumed: "1e" or "1-2" stop early and fail, as does any error code
    // from from_chars.
    auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    if (ec != std::errc() || ptr != e)
        return false;
    value = v;
    return true;
}

double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs) {
    double v = 0;
    return TryStrToFloat(text, v, fs) ? v : def;
}

// %.15g prints up to 15 significant digits without trailing zeros and switches to exponent form
// for very large or small values: 0.1 gives 0,1 and 1e20 gives 1e+20.
QString FloatToStr(double value, const TFormatSettings& fs) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString s = QString::fromLatin1(buf);
    s.replace(u'.', fs.DecimalSeparator);
    return s;
}

bool TryStrToInt(const QString& text, int& value) {
    int i = 0;
    const int n = text.size();
    // Only plain spaces are skipped, and only in front; any other character, trailing blanks
    // included, fails in the digit loop.
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    bool hex = false;
    if (i < n && text.at(i) == u'$') {
        hex = true;
        ++i;
    }
    // Nothing left after the sign or '$' ("", "-", "$") means no number.
    if (i >= n)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - '0';
        else if (hex && c.toLower() >= u'a' && c.toLower() <= u'f')
            digit = c.toLower().unicode() - 'a' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + digit;
        // Stopping just past 2^32 keeps v far from long long overflow on long digit strings, and
        // every valid 32-bit value stays reachable.
        if (v > 0x1'0000'0000LL)
            return false;
    }
    if (hex) {
        // "$FFFFFFFF" is -1 as in the old library: hex covers the 32-bit pattern.
        if (v > 0xFFFF'FFFFLL)
            return false;
        // Negated as a 32-bit pattern, so "-$80000000" wraps to itself instead of overflowing.
        auto bits = static_cast<std::uint32_t>(v);
        if (negative)
            bits = 0u - bits;
        // "-$1F" gives -31 and "$FFFFFFFF" gives -1.
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    // The range is checked after negation, so -2147483648 is accepted while 2147483648 is not.
    if (negative)
        v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToIntDef(const QString& text, int def) {
    int v = 0;
    return TryStrToInt(text, v) ? v : def;
}

double DateTimeFromQDateTime(const QDateTime& dt) {
    const qint64 days = Epoch().daysTo(dt.date());
    // The fraction is the milliseconds of the day over 86 400 000: 06:00 on day 0 gives 0,25.
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before 30.12.1899 the day counts back while the time of day still counts forward:
    // 29.12.1899 06:00 is -1,25 (the inverse of QDateTimeFromDateTime).
    return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

QDateTime QDateTimeFromDateTime(double dateTime) {
    // Outside 01.01.0001..31.12.9999 no calendar date exists: such a value reads as day 0.
    if (!std::isfinite(dateTime) || dateTime < -693594.0 || dateTime >= 2958466.0)
        dateTime = 0;
    // Round to milliseconds first, so 0,999999999 days becomes the next day 00:00:00.000.
    const double ms = std::round(dateTime * 86400000.0);
    const auto totalMs = static_cast<qint64>(ms);
    // Integer division truncates toward zero, so -1,25 days (-108 000 000 ms) gives days -1 and
    // rest -21 600 000. The rest is then made positive, giving 06:00 on the day before day 0.
    qint64 days = totalMs / 86400000;
    qint64 rest = totalMs % 86400000;
    if (rest < 0) { // before 1899: the time of day still counts forward
        rest = -rest;
    }
    return QDateTime(Epoch().addDays(days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}
