/*
 * Turns the XL2 meter's reply text into values: ToFloat and ToSingle read numbers, and anything
 * they cannot read becomes 0. SplitLines and TXl2Zeilenpuffer cut text that arrives in pieces into
 * whole lines. ReadCalibration and ReadCorrection read the one-off start-up replies. ReadPollLine
 * steers each poll line by the caller's line counter, either through the kPollRows table into
 * readLevel or into readOctaves or readTimer. These write into the records, timer and grid
 * callback held in TXl2Poll. The counter is owned by the caller and passed by reference, and a
 * line holding HIGH resets it to 0.
 */
#include "uXL2Replies.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace XL2Replies {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Blank or control character: what separates the items of a comma text.
bool isSpace(QChar c) {
    // NUL is left out on purpose: SplitOctaveItems treats NUL as the end of the text, so it must
    // not be skipped as a separator.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// One row of the poll's line table: the record (0 = A, 1 = C), the grid row, the field and
// whether the record's correction is added.
struct PollRow {
    int rec;
    int row;
    // Pointer to member: readLevel writes rec.*field, so each table row picks both the record and
    // the field it fills.
    float TMomentanwerte::*field;
    bool corrected;
};

// Indexed by the poll counter. Entries 0 and 7 are k1 and k2, stored without correction, and each
// is followed by the six levels for grid rows 0 to 5, which get that k added. For example, counter
// 8 writes C Fast into grid column 2, row 0.
constexpr PollRow kPollRows[14] = {
    {0, 6, &TMomentanwerte::k, false},        {0, 0, &TMomentanwerte::Fast, true},
    {0, 1, &TMomentanwerte::Slow, true},      {0, 2, &TMomentanwerte::Peak, true},
    {0, 3, &TMomentanwerte::PeakHold, true},  {0, 4, &TMomentanwerte::Leq_block, true},
    {0, 5, &TMomentanwerte::Leq_dt, true},    {1, 6, &TMomentanwerte::k, false},
    {1, 0, &TMomentanwerte::Fast, true},      {1, 1, &TMomentanwerte::Slow, true},
    {1, 2, &TMomentanwerte::Peak, true},      {1, 3, &TMomentanwerte::PeakHold, true},
    {1, 4, &TMomentanwerte::Leq_block, true}, {1, 5, &TMomentanwerte::Leq_dt, true},
};
// Counter values after the 14 table rows: 14 is the octave line and 15 the timer line.
constexpr int kOktavZeile = 14;
constexpr int kZeitZeile = 15;

// Returns old only when it is strictly greater, so running maxima keep rising and never fall
// within a session.
float larger(float old, float neu) {
    return old > neu ? old : neu;
}

// lokLesen: one level line.
void readLevel(const QString& line, const PollRow& r, TXl2Poll& poll) {
    TMomentanwerte& rec = poll.Werte[r.rec];
    // The cell shows the text up to and including the first blank, with its dot turned into a
    // comma. A line without a blank therefore shows an empty cell and stores 0, plus k when the
    // row is corrected.
    const QString text = FirstDotToComma(UpToFirstBlank(line));
    if (poll.SetCell)
        poll.SetCell(r.rec + 1, r.row, text);
    double v = ToFloat(text);
    // The record's k is read earlier in the same reply, as the table order ensures. For example, k
    // 0.5 and the line "64.2 dB" store 64.7.
    if (r.corrected)
        v += rec.k;
    rec.*r.field = ToSingle(v);
    // The counter advances even for an unreadable line, so one bad line never shifts the fields
    // after it.
    ++poll.Zeile;
    // Only Fast (row 0) and Peak (row 2) feed maxima, and the HS maxima grow only while the status
    // is hsMessung.
    if (r.row == 0) {
        rec.FastMax = larger(rec.FastMax, rec.Fast);
        if (poll.Status == hsMessung)
            rec.MaxHS = larger(rec.MaxHS, rec.Fast);
    } else if (r.row == 2) {
        rec.PeakMax = larger(rec.PeakMax, rec.Peak);
        if (poll.Status == hsMessung)
            rec.PeakHS = larger(rec.PeakHS, rec.Peak);
    }
}

// lokLesenOktaven: items 3 to 11 are the nine octave bands.
void readOctaves(const QString& line, TXl2Poll& poll) {
    TMomentanwerte& a = poll.Werte[0];
    const QStringList items = SplitOctaveItems(line);
    // Items 0 to 2 are skipped. A short line fills only the bands it reaches and leaves the others
    // as they were. Octaves always go to the A record, with its k added.
    for (int i = 3; i <= 11 && i < items.size(); ++i)
        a.Oktaven[i - 3] = ToSingle(ToFloat(FirstDotToComma(items.at(i))) + a.k);
    // Moves the counter to kZeitZeile, so the next line is read as the timer.
    ++poll.Zeile;
}

// lokLeseZeit: the timer; the counter stays, so further lines are timer lines again.
void readTimer(const QString& line, TXl2Poll& poll) {
    const TXl2Zeit z = ReadTimerLine(line);
    poll.DeziSek = z.DeziSek;
    poll.Werte[0].Zeit = z.Text;
    if (poll.SetCell)
        poll.SetCell(1, 7, z.Text);
}

// A decimal 32-bit integer with optional blanks before it and an optional sign.
bool toInt(const QString& text, std::int32_t& value) {
    // Only leading blanks are allowed; a trailing blank, a bare sign or any non-digit makes the
    // text fail.
    int i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    std::string s;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        if (text.at(i) == u'-')
            s += '-';
        ++i;
    }
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!isDigit(text.at(i)))
            return false;
        s += static_cast<char>(text.at(i).unicode());
    }
    // from_chars also fails on values outside 32 bits, for example "3000000000", and the caller
    // then treats the text as unreadable.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size();
}

} // namespace

QString FirstDotToComma(QString text) {
    const int dot = text.indexOf(u'.');
    if (dot >= 0)
        text[dot] = u',';
    return text;
}

// The text is rebuilt as a C-locale string for from_chars. For example, "-12.5" with separator ","
// becomes "-12,5", then "-12.5", which reads as -12.5.
double ToFloat(const QString& text, QChar decimalSeparator) {
    const QString t = FirstDotToComma(text);
    int i = 0;
    int n = t.size();
    while (i < n && t.at(i) == u' ')
        ++i;
    while (n > i && t.at(n - 1) == u' ')
        --n;
    std::string s;
    if (i < n && (t.at(i) == u'+' || t.at(i) == u'-')) {
        if (t.at(i) == u'-')
            s += '-';
        ++i;
    }
    std::string intDigits, fracDigits;
    while (i < n && isDigit(t.at(i)))
        intDigits += static_cast<char>(t.at(i++).unicode());
    if (i < n && t.at(i) == decimalSeparator) {
        ++i;
        while (i < n && isDigit(t.at(i)))
            fracDigits += static_cast<char>(t.at(i++).unicode());
    }
    // Blanks or a sign alone read as 0; ",5" reads as 0.5 because missing integer digits become
    // "0".
    if (intDigits.empty() && fracDigits.empty())
        return 0;
    s += intDigits.empty() ? std::string("0") : intDigits;
    if (!fracDigits.empty())
        s += '.' + fracDigits;
    // An exponent marker without digits, such as "1e", makes the whole text read as 0.
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        s += 'e';
        if (i < n && (t.at(i) == u'+' || t.at(i) == u'-'))
            s += static_cast<char>(t.at(i++).unicode());
        bool expDigits = false;
        while (i < n && isDigit(t.at(i))) {
            s += static_cast<char>(t.at(i++).unicode());
            expDigits = true;
        }
        if (!expDigits)
            return 0;
    }
    // Any character left over, for example "12,3 dB", makes the text read as 0.
    if (i != n)
        return 0;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Values out of range, such as "1e400", come back from from_chars as an error and read as 0.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
        return 0;
    return v;
}

float ToSingle(double value) {
    // Values beyond the range of a single, such as 1e39, become 0 rather than infinity.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return 0;
    return static_cast<float>(value);
}

QString UpToFirstBlank(const QString& line) {
    const int blank = line.indexOf(u' ');
    // The blank stays on the result: "12.3 dB" gives "12.3 ", and ToFloat later trims it.
    return blank < 0 ? QString() : line.left(blank + 1);
}

QString FormatN(double value) {
    return FormatFloat(QStringLiteral("#,##0.00"), value);
}

// CR directly followed by LF counts as one line end. For example, "a\r\nb\n\nc" gives "a", "b", ""
// and "c".
QStringList SplitLines(const QString& text) {
    QStringList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList TXl2Zeilenpuffer::Feed(const QString& chunk) {
    if (chunk.isEmpty())
        return {};
    QString text = chunk;
    // An LF that opens a chunk right after a chunk ending in CR completes that CR LF. It is
    // dropped here because SplitLines would otherwise read it as a lone LF and emit an empty line.
    if (m_afterCR && text.startsWith(u'\n'))
        text.remove(0, 1);
    text.prepend(m_rest);
    m_rest.clear();
    m_afterCR = text.endsWith(u'\r');
    // When there is no line end, lastEnd is -1, so no lines are emitted and the whole text stays
    // as rest. For example, "12.3 dB\r\n45" gives the line "12.3 dB" and the rest "45".
    const int lastEnd = std::max(text.lastIndexOf(u'\r'), text.lastIndexOf(u'\n'));
    QStringList lines = SplitLines(text.left(lastEnd + 1));
    m_rest = text.mid(lastEnd + 1);
    // An unended rest longer than kMaxRest is emitted as a line, so the buffer never holds more
    // than kMaxRest characters.
    if (m_rest.size() > kMaxRest) {
        lines << m_rest;
        m_rest.clear();
    }
    return lines;
}

// Forgets both the unfinished line and the trailing CR, so the next Feed starts a fresh line.
void TXl2Zeilenpuffer::Clear() {
    m_rest.clear();
    m_afterCR = false;
}

// Only text before the first "e" is read, so a reply without an "e" gives an empty value text and
// Neu 0. The deviation needs both values above 0: old 40 and new 42.9 give 20·log10(1.0725), about
// 0.61 dB.
TKalibrierung ReadCalibration(const QString& reply, double kaliAlt) {
    TKalibrierung k;
    const int e = reply.indexOf(u'e');
    k.WertText = FirstDotToComma(e < 0 ? QString() : reply.left(e));
    k.Neu = ToFloat(k.WertText);
    if (kaliAlt > 0 && k.Neu > 0) {
        k.MitAbweichung = true;
        k.Abweichung = 20 * std::log10(k.Neu / kaliAlt);
    }
    return k;
}

QString CalibrationLine(double now, const TKalibrierung& k) {
    QString line = FormatDateTime(QStringLiteral("dd.mm.yyyy hh:mm:ss"), now) +
                   QStringLiteral("   ") + k.WertText + QStringLiteral(" mV/Pa");
    if (k.MitAbweichung)
        line += QStringLiteral("   Kalibrierungsabweichung ") + FormatN(k.Abweichung) +
                QStringLiteral(" dB");
    return line;
}

// zeile is kept across calls, so a reply split over ticks goes on where it stopped. After k2,
// lines are ignored until the next exact "HIGH". A value not seen in this call is returned as 0.
TKorrektur ReadCorrection(const QString& reply, std::int32_t& zeile) {
    TKorrektur k;
    for (const QString& line : SplitLines(reply)) {
        if (line == u"HIGH") {
            zeile = 0;
        } else if (zeile == 0) {
            k.k1 = ToSingle(ToFloat(UpToFirstBlank(line)));
            ++zeile;
        } else if (zeile == 1) {
            k.k2 = ToSingle(ToFloat(UpToFirstBlank(line)));
            ++zeile;
        }
    }
    return k;
}

QString CorrectionLine(double now, const TKorrektur& k) {
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:mm:ss"), now) +
           QStringLiteral("     k1: ") + FormatN(k.k1) + QStringLiteral(" dB     k2: ") +
           FormatN(k.k2) + QStringLiteral(" dB");
}

QStringList SplitOctaveItems(const QString& line) {
    QStringList items;
    const int n = line.size();
    // A NUL ends the text, as it ends any 8-bit string the meter's texts were read into.
    auto at = [&](int i) { return i < n ? line.at(i) : QChar(u'\0'); };
    int p = 0;
    while (isSpace(at(p)))
        ++p;
    while (at(p) != u'\0') {
        QString item;
        // A doubled quote inside a quoted item stands for one quote; a quote that is never closed
        // runs to the end of the text.
        if (at(p) == u'"') {
            ++p;
            while (at(p) != u'\0') {
                if (at(p) == u'"') {
                    if (at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += at(p++);
            }
        } else {
            const int start = p;
            // An unquoted item ends at a blank, a control character or a comma, so "a,,b" gives
            // "a", "" and "b".
            while (at(p).unicode() > 32 && at(p) != u',')
                ++p;
            item = line.mid(start, p - start);
        }
        items << item;
        while (isSpace(at(p)))
            ++p;
        if (at(p) == u',') {
            // Only a comma that is the very last character adds an empty final item: "a," gives
            // two items, but "a, " gives one.
            if (at(p + 1) == u'\0')
                items << QString();
            do
                ++p;
            while (isSpace(at(p)));
        }
    }
    return items;
}

TXl2Zeit ReadTimerLine(const QString& line) {
    // digits is the text before the comma less its last four characters. For example,
    // "754.200abcd,x" gives "754.200", then 754200, then 7542 tenths, which shows as "12:34". A
    // comma before index 5 or a second dot gives 0 and "0:00".
    const int p = line.indexOf(u',') + 1; // counted from 1, 0 without a ","
    QString digits = p > 5 ? line.left(p - 5) : QString();
    const int dot = digits.indexOf(u'.');
    if (dot >= 0)
        digits.remove(dot, 1);
    std::int32_t v = 0;
    if (!toInt(digits, v))
        v = 0;
    TXl2Zeit z;
    z.DeziSek = v / 100; // towards zero
    const int minutes = z.DeziSek / 600;
    const int seconds = (z.DeziSek % 600) / 10;
    // Division truncates towards zero, so a negative time below one minute shows as, for example,
    // "0:-12".
    z.Text = QString::number(minutes) + u':' + (seconds < 0 ? QStringLiteral("-") : QString()) +
             QStringLiteral("%1").arg(std::abs(seconds), 2, 10, QLatin1Char('0'));
    return z;
}

void ReadPollLine(const QString& line, TXl2Poll& poll) {
    // Any line containing HIGH resets the counter, unlike the exact match in ReadCorrection, and
    // is not read as a value.
    if (line.contains(QStringLiteral("HIGH"))) {
        poll.Zeile = 0;
        return;
    }
    const std::int32_t z = poll.Zeile;
    if (z >= 0 && z < kOktavZeile)
        readLevel(line, kPollRows[z], poll);
    else if (z == kOktavZeile)
        readOctaves(line, poll);
    else if (z == kZeitZeile)
        readTimer(line, poll);
    // 16 and above: the line is not one the poll asked for.
}

} // namespace XL2Replies
