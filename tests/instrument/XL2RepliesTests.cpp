// The readers of the meter's replies as plain functions, with tables of reply lines.
#include "FormatSettings.h"
#include "QStringPrinter.h"
#include "uXL2Batches.h"
#include "uXL2Replies.h"

#include <QDateTime>
#include <QMap>
#include <cmath>
#include <gtest/gtest.h>

using namespace XL2Replies;

namespace {

QString q(const char* s) {
    return QString::fromLatin1(s);
}

// 12.03.2024 14:05:09 (computed when first used, after every static of the platform).
double now() {
    return DateTimeFromQDateTime(QDateTime(QDate(2024, 3, 12), QTime(14, 5, 9)));
}

// Switches the user's decimal separator for one test.
class DecimalSeparator {
public:
    explicit DecimalSeparator(QChar c) : m_old(FormatSettings()) {
        TFormatSettings fs = m_old;
        fs.DecimalSeparator = c;
        fs.ThousandSeparator = c == u',' ? u'.' : u',';
        SetFormatSettings(fs);
    }
    ~DecimalSeparator() { SetFormatSettings(m_old); }

private:
    TFormatSettings m_old;
};

TEST(XL2Batches, ByteForByte) {
    EXPECT_EQ(XL2Batches::Identifikation(),
              QByteArray("*IDN?\r\n*RST\r\nMEAS:SLM:RTA:RESO OCT\r\nINPUT:RANGE HIGH\r\n"
                         "MEASURE:DECI EXTENDED\r\nINIT STOP\r\n"));
    EXPECT_EQ(XL2Batches::Identifikation().size(), 88);
    EXPECT_EQ(XL2Batches::Kalibrierung(), QByteArray("CALIB:MIC:SENS:VALU?\r\n"));
    EXPECT_EQ(XL2Batches::Korrektur(),
              QByteArray("Measure:Initate\r\nInput:Range?\r\nMeasur:SLM:123?k1\r\n"
                         "Measur:SLM:123?k2\r\n"));
    EXPECT_EQ(XL2Batches::Korrektur().size(), 69);
    EXPECT_EQ(XL2Batches::Start(), QByteArray("INIT STOP\r\nINIT START\r\n"));
    const QByteArray poll = XL2Batches::Abfrage();
    EXPECT_EQ(poll.size(), 366);
    const QList<QByteArray> lines = poll.split('\n');
    ASSERT_EQ(lines.size(), 19); // 18 lines and the empty rest after the last LF
    EXPECT_EQ(lines[1], "Input:Range?\r");
    EXPECT_EQ(lines[8], "Measur:SLM:123:DT?LAEQ\r");
    EXPECT_EQ(lines[9], "Measur:SLM:123?k2\r");
    EXPECT_EQ(lines[16], "Measur:SLM:RTA?Live\r");
    EXPECT_EQ(lines[17], "MEASure:TIMEr?\r");
}

TEST(XL2Replies, NumberConversion) {
    struct Case {
        const char* text;
        char sep;
        double expected;
    };
    const Case cases[] = {
        {"42.5", ',', 42.5},
        {"42,5", ',', 42.5},
        {" -0.3 ", ',', -0.3},
        {"+5", ',', 5},
        {"62.4 ", ',', 62.4},
        {"1.5e2", ',', 150},
        {"2.5E-1", ',', 0.25},
        {".5", ',', 0.5},
        {"5.", ',', 5},
        {"1.234.5", ',', 0},
        {"5 dB", ',', 0},
        {"", ',', 0},
        {"   ", ',', 0},
        {"-", ',', 0},
        {"e5", ',', 0},
        {"1e", ',', 0},
        {"abc", ',', 0},
        {"\t5", ',', 0},
        {"1e999", ',', 0},
        {"1.000,5", ',', 0},
        {"nan", ',', 0},
        // Under a decimal point every meter value with a decimal point reads as 0.
        {"42.5", '.', 0},
        {"42", '.', 42},
        {"-7 ", '.', -7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ToFloat(q(c.text), QChar::fromLatin1(c.sep)), c.expected)
            << c.text << " with " << c.sep;
    EXPECT_EQ(ToSingle(1e300), 0.0f);
    EXPECT_EQ(ToSingle(-1e300), 0.0f);
    EXPECT_FLOAT_EQ(ToSingle(62.1), 62.1f);
    EXPECT_EQ(FirstDotToComma(q("1.2.3")), q("1,2.3"));
    EXPECT_EQ(UpToFirstBlank(q("62.4 dB")), q("62.4 "));
    EXPECT_EQ(UpToFirstBlank(q("62.4")), QString());
    EXPECT_EQ(FormatN(-0.4567), q("-0,46"));
    EXPECT_EQ(FormatN(1234.567), q("1.234,57"));
}

TEST(XL2Replies, SplitLines) {
    struct Case {
        const char* text;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\n", {"A"}},
        {"A\r\nB", {"A", "B"}},
        {"A\rB\nC\r\n", {"A", "B", "C"}},
        {"\r\n\r\n", {"", ""}},
        {"A\n\rB", {"A", "", "B"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(q(c.text)), c.lines) << c.text;
}

TEST(XL2Replies, LinesOverSeveralReads) {
    struct Case {
        QStringList chunks;
        QStringList lines;
        const char* rest;
    };
    const Case cases[] = {
        {{"HIGH\r\n-0.", "3 dB\r\n"}, {"HIGH", "-0.3 dB"}, ""},
        {{"A\r", "\nB\r\n"}, {"A", "B"}, ""},
        {{"A\r", "", "\nB\n"}, {"A", "B"}, ""},
        {{"A\r", "B\n"}, {"A", "B"}, ""},
        {{"A\n", "\nB\n"}, {"A", "", "B"}, ""},
        {{"62", ".4 d", "B\r\nLA"}, {"62.4 dB"}, "LA"},
        {{"", ""}, {}, ""},
    };
    for (const Case& c : cases) {
        TXl2Zeilenpuffer buf;
        QStringList lines;
        for (const QString& chunk : c.chunks)
            lines << buf.Feed(chunk);
        EXPECT_EQ(lines, c.lines) << c.chunks.join(u'|').toStdString();
        EXPECT_EQ(buf.Rest(), q(c.rest));
    }
    // A line without end that grows beyond the bound is read as it is.
    TXl2Zeilenpuffer buf;
    EXPECT_TRUE(buf.Feed(QString(TXl2Zeilenpuffer::kMaxRest, u'x')).isEmpty());
    const QStringList lines = buf.Feed(q("yy"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), TXl2Zeilenpuffer::kMaxRest + 2);
    EXPECT_TRUE(buf.Rest().isEmpty());
}

TEST(XL2Replies, Calibration) {
    struct Case {
        const char* reply;
        double alt;
        const char* wertText;
        double neu;
        bool mitAbweichung;
    };
    const Case cases[] = {
        {"42.9e-3 V/Pa\r\n", 0, "42,9", 42.9, false},
        {"42.9e-3 V/Pa\r\n", 42.9, "42,9", 42.9, true},
        {"45.0e-3\r\n", 42.9, "45,0", 45.0, true},
        {"", 42.9, "", 0, false},
        {"4290\r\n", 42.9, "", 0, false},         // no "e": no value text
        {"42.9E-3\r\n", 42.9, "", 0, false},      // only a lower-case "e" counts
        {"0.0e0\r\n", 42.9, "0,0", 0, false},     // 0 gives no deviation
        {"42.9e-3\r\n", -1, "42,9", 42.9, false}, // nor does an earlier 0 or less
        {"x.y.ze", 42.9, "x,y.z", 0, false},
    };
    for (const Case& c : cases) {
        const TKalibrierung k = ReadCalibration(q(c.reply), c.alt);
        EXPECT_EQ(k.WertText, q(c.wertText)) << c.reply;
        EXPECT_DOUBLE_EQ(k.Neu, c.neu) << c.reply;
        EXPECT_EQ(k.MitAbweichung, c.mitAbweichung) << c.reply;
        if (k.MitAbweichung) {
            EXPECT_DOUBLE_EQ(k.Abweichung, 20 * std::log10(c.neu / c.alt)) << c.reply;
        }
    }
    EXPECT_EQ(CalibrationLine(now(), ReadCalibration(q("42.9e-3"), 0)),
              q("12.03.2024 14:05:09   42,9 mV/Pa"));
    EXPECT_EQ(CalibrationLine(now(), ReadCalibration(q("42.9e-3"), 42.9)),
              q("12.03.2024 14:05:09   42,9 mV/Pa   Kalibrierungsabweichung 0,00 dB"));
    // 20 * log10(40.7 / 42.9) = -0.457...
    EXPECT_EQ(CalibrationLine(now(), ReadCalibration(q("40.7e-3"), 42.9)),
              q("12.03.2024 14:05:09   40,7 mV/Pa   Kalibrierungsabweichung -0,46 dB"));
    EXPECT_EQ(CalibrationLine(now(), ReadCalibration(QString(), 42.9)),
              q("12.03.2024 14:05:09    mV/Pa"));
}

TEST(XL2Replies, Correction) {
    struct Case {
        const char* reply;
        std::int32_t zeileBefore;
        float k1, k2;
        std::int32_t zeileAfter;
    };
    const Case cases[] = {
        {"HIGH\r\n-0.3 dB\r\n0.2 dB\r\n", 15, -0.3f, 0.2f, 2},
        {"HIGH\r\n-0.3 dB\r\n", 15, -0.3f, 0, 1},
        {"", 0, 0, 0, 0},
        // "HIGH" with other characters does not reset here: it is read as k1.
        {"HIGH LOW\r\n1.5 dB\r\n", 0, 0, 1.5f, 2},
        {"-0.3 dB\r\n0.2 dB\r\n", 7, 0, 0, 7}, // no "HIGH": the counter stays where it was
        {"-0.3\r\n0.2\r\n", 0, 0, 0, 2},       // no blank: no value text
        {"HIGH\r\n1 dB\r\n2 dB\r\n3 dB\r\n", 0, 1, 2, 2},
    };
    for (const Case& c : cases) {
        std::int32_t zeile = c.zeileBefore;
        const TKorrektur k = ReadCorrection(q(c.reply), zeile);
        EXPECT_FLOAT_EQ(k.k1, c.k1) << c.reply;
        EXPECT_FLOAT_EQ(k.k2, c.k2) << c.reply;
        EXPECT_EQ(zeile, c.zeileAfter) << c.reply;
    }
    EXPECT_EQ(CorrectionLine(now(), TKorrektur{-0.3f, 0.2f}),
              q("12.03.2024 14:05:09     k1: -0,30 dB     k2: 0,20 dB"));
}

TEST(XL2Replies, OctaveItems) {
    struct Case {
        const char* line;
        QStringList items;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a , b", {"a", "b"}},
        {"   a  b\tc", {"a", "b", "c"}},
        {"\"x y\",z", {"x y", "z"}},
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"", {}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitOctaveItems(q(c.line)), c.items) << c.line;
}

TEST(XL2Replies, TimerLine) {
    struct Case {
        const char* line;
        std::int32_t deziSek;
        const char* text;
    };
    const Case cases[] = {
        {"1234.567 sec, RUNNING", 12345, "20:34"},
        {"1234.567abcd,", 12345, "20:34"},
        {"59.999 sec,", 599, "0:59"},
        {"60.000 sec,", 600, "1:00"},
        {"36000.000 sec,", 360000, "600:00"},
        {"no comma here", 0, "0:00"},
        {"12,", 0, "0:00"}, // "," too early: nothing before it counts
        {"ab.cde sec,", 0, "0:00"},
        {"99999999999 sec,", 0, "0:00"}, // not a 32-bit integer
        {"", 0, "0:00"},
    };
    for (const Case& c : cases) {
        const TXl2Zeit z = ReadTimerLine(q(c.line));
        EXPECT_EQ(z.DeziSek, c.deziSek) << c.line;
        EXPECT_EQ(z.Text, q(c.text)) << c.line;
    }
}

// The poll reader over a dialog's worth of state, with the grid as a map.
struct PollFixture {
    std::int32_t zeile = 0;
    TMomentanwerte werte[2];
    std::int32_t deziSek = 0;
    QMap<QPair<int, int>, QString> cells;
    THardwareStatus status = hsPause;

    void read(const QStringList& lines) {
        TXl2Poll poll{zeile, werte, deziSek, status, [this](int col, int row, const QString& t) {
                          cells[{col, row}] = t;
                      }};
        for (const QString& line : lines)
            ReadPollLine(line, poll);
    }
    QString cell(int col, int row) const { return cells.value({col, row}, q("<unset>")); }
};

// The meter's reply to one poll batch.
QStringList pollReply(const char* k1 = "-0.3 dB", const char* laf = "62.4 dB",
                      const char* lapk = "80.0 dB") {
    return {q("HIGH"),
            q(k1),
            q(laf),
            q("60.1 dB"),
            q(lapk),
            q("85.5 dB"),
            q("61.0 dB"),
            q("61.2 dB"),
            q("0.2 dB"),
            q("70.4 dB"),
            q("69.9 dB"),
            q("90.3 dB"),
            q("95.0 dB"),
            q("70.0 dB"),
            q("70.1 dB"),
            q("RTA, LIVE, dB, 41.0, 42.0, 43.0, 44.0, 45.0, 46.0, 47.0, 48.0, 49.0"),
            q("1234.567 sec, RUNNING")};
}

TEST(XL2Replies, PollFillsRecordsAndGrid) {
    PollFixture f;
    f.read(pollReply());
    const TMomentanwerte& a = f.werte[0];
    const TMomentanwerte& c = f.werte[1];
    // Grid: the reply's own digits with a decimal comma, without the correction.
    struct Cell {
        int col, row;
        const char* text;
    };
    const Cell cells[] = {
        {1, 6, "-0,3 "}, {1, 0, "62,4 "}, {1, 1, "60,1 "}, {1, 2, "80,0 "}, {1, 3, "85,5 "},
        {1, 4, "61,0 "}, {1, 5, "61,2 "}, {2, 6, "0,2 "},  {2, 0, "70,4 "}, {2, 1, "69,9 "},
        {2, 2, "90,3 "}, {2, 3, "95,0 "}, {2, 4, "70,0 "}, {2, 5, "70,1 "}, {1, 7, "20:34"},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(f.cell(cell.col, cell.row), q(cell.text)) << cell.col << "," << cell.row;
    EXPECT_EQ(f.cells.size(), 15);
    // Fields: value plus the k of the same reply; k itself uncorrected.
    EXPECT_FLOAT_EQ(a.k, -0.3f);
    EXPECT_FLOAT_EQ(a.Fast, 62.1f);
    EXPECT_FLOAT_EQ(a.Slow, 59.8f);
    EXPECT_FLOAT_EQ(a.Peak, 79.7f);
    EXPECT_FLOAT_EQ(a.PeakHold, 85.2f);
    EXPECT_FLOAT_EQ(a.Leq_block, 60.7f);
    EXPECT_FLOAT_EQ(a.Leq_dt, 60.9f);
    EXPECT_FLOAT_EQ(c.k, 0.2f);
    EXPECT_FLOAT_EQ(c.Fast, 70.6f);
    EXPECT_FLOAT_EQ(c.Leq_dt, 70.3f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(a.Oktaven[i], 41.0f + i - 0.3f) << i;
    for (float o : c.Oktaven)
        EXPECT_EQ(o, 0.0f);
    EXPECT_EQ(a.Zeit, q("20:34"));
    EXPECT_TRUE(c.Zeit.isEmpty());
    EXPECT_EQ(f.deziSek, 12345);
    EXPECT_FLOAT_EQ(a.FastMax, 62.1f);
    EXPECT_FLOAT_EQ(a.PeakMax, 79.7f);
    EXPECT_EQ(a.MaxHS, 0.0f); // only while measuring
    EXPECT_EQ(f.zeile, 15);   // the timer line does not count
}

TEST(XL2Replies, PollMaxima) {
    PollFixture f;
    f.read(pollReply("0 dB", "70.0 dB", "90.0 dB"));
    f.read(pollReply("0 dB", "65.0 dB", "95.0 dB"));
    EXPECT_FLOAT_EQ(f.werte[0].Fast, 65.0f);
    EXPECT_FLOAT_EQ(f.werte[0].FastMax, 70.0f);
    EXPECT_FLOAT_EQ(f.werte[0].PeakMax, 95.0f);
    EXPECT_EQ(f.werte[0].MaxHS, 0.0f);

    f.status = hsMessung;
    f.read(pollReply("0 dB", "66.0 dB", "85.0 dB"));
    EXPECT_FLOAT_EQ(f.werte[0].MaxHS, 66.0f);
    EXPECT_FLOAT_EQ(f.werte[0].PeakHS, 85.0f);
    EXPECT_FLOAT_EQ(f.werte[0].FastMax, 70.0f);

    // All maxima start at 0: negative levels leave them there.
    PollFixture neg;
    neg.status = hsMessung;
    neg.read(pollReply("0 dB", "-5.0 dB", "-1.0 dB"));
    EXPECT_EQ(neg.werte[0].FastMax, 0.0f);
    EXPECT_EQ(neg.werte[0].MaxHS, 0.0f);
    EXPECT_EQ(neg.werte[0].PeakMax, 0.0f);
    EXPECT_FLOAT_EQ(neg.werte[0].Fast, -5.0f);
}

TEST(XL2Replies, PollOddLines) {
    // A line without a blank: empty cell, the field is the record's k.
    PollFixture f;
    f.read({q("HIGH"), q("1.5 dB"), q("62.4")});
    EXPECT_EQ(f.cell(1, 0), QString());
    EXPECT_FLOAT_EQ(f.werte[0].Fast, 1.5f);
    EXPECT_EQ(f.zeile, 2);

    // "HIGH" anywhere in a poll line resets the counter.
    f.read({q("RANGE HIGH ok"), q("2 dB")});
    EXPECT_EQ(f.zeile, 1);
    EXPECT_FLOAT_EQ(f.werte[0].k, 2.0f);

    // Lines after the timer line are timer lines again, the counter stays.
    PollFixture t;
    QStringList lines = pollReply();
    lines << q("60.000 sec, again");
    t.read(lines);
    EXPECT_EQ(t.zeile, 15);
    EXPECT_EQ(t.deziSek, 600);
    EXPECT_EQ(t.cell(1, 7), q("1:00"));

    // Beyond the table nothing is read.
    PollFixture beyond;
    beyond.zeile = 16;
    beyond.read({q("62.4 dB")});
    EXPECT_EQ(beyond.zeile, 16);
    EXPECT_TRUE(beyond.cells.isEmpty());
}

TEST(XL2Replies, PollOctaveItemCounts) {
    struct Case {
        const char* line;
        int changed; // elements 0 .. changed-1 take 1,2,...; the rest keep 99
    };
    const Case cases[] = {
        {"a, b, c, 1, 2, 3, 4, 5, 6, 7, 8, 9", 9},
        {"a, b, c, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11", 9},
        {"a, b, c, 1", 1},
        {"a, b, c", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        PollFixture f;
        f.zeile = 14;
        for (float& o : f.werte[0].Oktaven)
            o = 99;
        f.read({q(c.line)});
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(f.werte[0].Oktaven[i], i < c.changed ? float(i + 1) : 99.0f)
                << c.line << " element " << i;
        EXPECT_EQ(f.zeile, 15) << c.line;
    }
    // An unreadable item gives the record's k.
    PollFixture f;
    f.zeile = 14;
    f.werte[0].k = 1.5f;
    f.read({q("a, b, c, x")});
    EXPECT_FLOAT_EQ(f.werte[0].Oktaven[0], 1.5f);
}

TEST(XL2Replies, PollMissingHighShiftsUntilTheNextHigh) {
    PollFixture f;
    f.read(pollReply());
    // A reply without its "HIGH" line: the counter stands at 15 (timer), so every line is
    // read as a timer line; the next reply with "HIGH" is read right again.
    QStringList noHigh = pollReply("0 dB", "50.0 dB");
    noHigh.removeFirst();
    f.read(noHigh);
    EXPECT_FLOAT_EQ(f.werte[0].Fast, 62.1f);
    EXPECT_EQ(f.cell(1, 7), q("20:34"));
    f.read(pollReply("0 dB", "51.0 dB"));
    EXPECT_FLOAT_EQ(f.werte[0].Fast, 51.0f);

    // The counter carries over from one read to the next.
    PollFixture g;
    g.zeile = 0;
    g.read({q("-0.3 dB"), q("62.4 dB")}); // k1, then Fast
    g.read({q("7.0 dB")});                // read as Slow
    EXPECT_EQ(g.cell(1, 1), q("7,0 "));
}

TEST(XL2Replies, PollWholeNumbersReadUnderAnyLocale) {
    DecimalSeparator point(u'.');
    PollFixture f;
    f.read({q("HIGH"), q("1 dB"), q("62 dB"), q("60.5 dB")});
    EXPECT_FLOAT_EQ(f.werte[0].k, 1.0f);
    EXPECT_FLOAT_EQ(f.werte[0].Fast, 63.0f);
    EXPECT_FLOAT_EQ(f.werte[0].Slow, 1.0f); // "60,5" is no number under a decimal point
    EXPECT_EQ(f.cell(1, 1), q("60,5 "));
}

} // namespace
