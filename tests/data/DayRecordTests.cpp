/*
 * Tests the day record TMwTag and its packed TMwTagRecord. They pin the 49,492-byte layout and its
 * little-endian fields, the checksum of a half-hour slot sent on the wire, and the mapping between
 * times and minute or slot numbers around the day boundary. They also cover the energy-mean
 * statistics over a minute range and the parsing of slot index texts. Every test builds a fresh
 * record on the heap. Packed fields are copied into locals before gtest compares them.
 */
#include "uConst.h"

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The day record is 49 KB: keep it on the heap.
std::unique_ptr<TMwTag> NewDay() {
    return std::make_unique<TMwTag>();
}

// Copies the record's bytes exactly as they lie in memory, so offsets can be checked byte by byte.
QByteArray RawBytes(const TMwTagRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof(r));
}

// A 22-byte header comes first, then 970-byte slots starting at slot -3. Slot 0 begins at 22 + 970
// * 3 = 2932. Slot 47 begins at 22 + 970 * 50 = 48522 and ends at 49492, the record size.
int SlotOffset(int slot) {
    return 22 + 970 * (slot + 3);
}

// A time of day inside a minute, on some day (the date part must not matter).
double TimeOfDay(int h, int m, int s, double day = 46000) {
    // The time is a day count plus the fraction of a day; for example, 06:00:00 adds 21600 / 86400
    // = 0.25.
    return day + (h * 3600 + m * 60 + s) / 86400.0;
}

TEST(DayRecordLayout, NewRecordBytes) {
    auto day = NewDay();
    const QByteArray raw = RawBytes(day->Werte);
    ASSERT_EQ(raw.size(), 49492);

    // Start text: length 14, the text, its last byte 0.
    const QByteArray start = QByteArray("\x0e") + "TMwTag Ver 1.0" + QByteArray(1, '\0');
    EXPECT_EQ(raw.left(16), start);

    struct IndexCase {
        int slot;
        std::vector<unsigned char> bytes; // length byte, then the characters
    };
    // Each slot's 8-byte index field starts at the slot's offset. Its first byte counts the
    // characters after it, and every byte past them must be zero.
    const IndexCase cases[] = {
        {10, {5, 13, 10, 35, 49, 48}}, {7, {4, 13, 10, 35, 55}},      {5, {4, 13, 10, 35, 53}},
        {-1, {5, 13, 10, 35, 45, 49}}, {-3, {5, 13, 10, 35, 45, 51}}, {47, {5, 13, 10, 35, 52, 55}},
    };
    for (const auto& c : cases) {
        const QByteArray field = raw.mid(SlotOffset(c.slot), 8);
        for (int i = 0; i < 8; ++i) {
            const unsigned char want = i < static_cast<int>(c.bytes.size()) ? c.bytes[i] : 0;
            EXPECT_EQ(static_cast<unsigned char>(field[i]), want)
                << "slot " << c.slot << " byte " << i;
        }
    }

    // Everything else is zero: boundary, hardware, started flag and all slot contents.
    QByteArray rest = raw;
    // The header and every slot's index field are blanked, so the comparison checks that all other
    // bytes of a new record are zero.
    std::memset(rest.data(), 0, 16);
    for (int s = kErsterSlot; s <= kLetzterSlot; ++s)
        std::memset(rest.data() + SlotOffset(s), 0, 8);
    EXPECT_EQ(rest, QByteArray(49492, '\0'));
    // A zeroed hardware byte reads as htZweikanal.
    EXPECT_EQ(THardwareTyp{day->Werte.HardwareTyp}, htZweikanal);
    EXPECT_EQ(int{day->Werte.JemalsGestartet}, 0);
}

TEST(DayRecordLayout, FieldsAreLittleEndianAtTheirOffsets) {
    auto day = NewDay();
    day->Werte.Slot(47).SekundenGemessen = 0x1234;
    day->Werte.Slot(0).Minuten[1].Kanalwerte[1].Leq = 0xABCD;
    day->Werte.Slot(-3).Leq120[1] = 0x0102;
    const QByteArray raw = RawBytes(day->Werte);

    // Slot 47 begins at 48,522 and its seconds are the record's last two bytes.
    EXPECT_EQ(SlotOffset(47), 48522);
    // 49490 is 48522 + 968, the last two bytes of slot 47; the low byte 0x34 comes first.
    EXPECT_EQ(static_cast<unsigned char>(raw[49490]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(raw[49491]), 0x12);
    // Minute 1 of slot 0, channel 2 (offset 19 in the minute), Leq.
    const int leq = SlotOffset(0) + 36 + 31 * 1 + 19;
    EXPECT_EQ(static_cast<unsigned char>(raw[leq]), 0xCD);
    EXPECT_EQ(static_cast<unsigned char>(raw[leq + 1]), 0xAB);
    // Slot -3, Leq120 of channel 2.
    EXPECT_EQ(static_cast<unsigned char>(raw[SlotOffset(-3) + 34]), 0x02);
    EXPECT_EQ(static_cast<unsigned char>(raw[SlotOffset(-3) + 35]), 0x01);
}

TEST(DayRecordLayout, ShortStringNeverReadsOrWritesPastItsCapacity) {
    TShortString<7> s{};
    // Assign cuts the text to the capacity of 7, so the length byte reads 7 and not 10.
    s.Assign("0123456789");
    EXPECT_EQ(s.Length, 7);
    EXPECT_EQ(s.ToString(), QStringLiteral("0123456"));

    s.Assign("ab");
    EXPECT_EQ(s.ToString(), QStringLiteral("ab"));
    // A shorter assignment zero-fills the unused characters, so nothing is left over from the
    // earlier text.
    EXPECT_EQ(QByteArray(s.Chars, 7), QByteArray("ab\0\0\0\0\0", 7));

    s.Length = 200; // a broken length byte from the wire
    // ToString clamps the length byte to the capacity, so a length of 200 still yields 7
    // characters.
    EXPECT_EQ(s.ToString().size(), 7);

    TShortString<15> latin{};
    // The bytes are read one byte per character, as the expected text shows.
    latin.Assign(QByteArray("Gr\xfc\xdf"));
    EXPECT_EQ(latin.ToString(), QString::fromUtf8("Grüß"));
}

TEST(DayRecordChecksum, SumsTheHalfHourBytesOnly) {
    TMwHalbeStundeVersand d;
    std::memset(static_cast<void*>(&d), 0, sizeof(d));
    // Only the HalbeStunde bytes are summed, and the CheckSum field is left out. 970 bytes of 0xFF
    // give 970 * 255 = 247350, whatever CheckSum holds.
    EXPECT_EQ(TMwTag::GetCheckSum(d), 0);

    std::memset(static_cast<void*>(&d.HalbeStunde), 0xFF, sizeof(d.HalbeStunde));
    d.CheckSum = 12345;
    EXPECT_EQ(TMwTag::GetCheckSum(d), 247350);
    d.CheckSum = -1;
    EXPECT_EQ(TMwTag::GetCheckSum(d), 247350);
}

TEST(DayRecordChecksum, WireRecordOfASlot) {
    auto day = NewDay();
    day->Werte.Slot(12).Leq[0] = 7130;
    day->Werte.Slot(12).SekundenGemessen = 1800;

    TMwHalbeStundeVersand d;
    // The slot is copied byte for byte into the send record, and its checksum is filled in.
    ASSERT_TRUE(day->GetHalbeStundeVerstand(d, 12));
    EXPECT_EQ(std::memcmp(&d.HalbeStunde, &day->Werte.Slot(12), sizeof(TMwHalbeStunde)), 0);
    const std::int32_t sum = d.CheckSum; // packed field: copy before comparing
    EXPECT_EQ(sum, TMwTag::GetCheckSum(d));
    EXPECT_GT(sum, 0);

    // Out of range: false, the record untouched.
    for (int bad : {-4, 48, std::numeric_limits<int>::min()}) {
        TMwHalbeStundeVersand untouched;
        std::memset(static_cast<void*>(&untouched), 0x5A, sizeof(untouched));
        EXPECT_FALSE(day->GetHalbeStundeVerstand(untouched, bad)) << bad;
        EXPECT_EQ(static_cast<unsigned char>(reinterpret_cast<const char*>(&untouched)[500]), 0x5A);
        EXPECT_EQ(std::int32_t{untouched.CheckSum}, 0x5A5A5A5A);
    }
}

TEST(DayRecordTime, MinutesAndSlotsFromTheDayBoundary) {
    struct Case {
        float boundary;
        double time;
        int minute;
        int slot;
    };
    // With boundary 0.25, minute 0 is 06:00. For 03:00:30, 21 hours have passed since 06:00, so
    // the minute is 1260 and the slot 1260 / 30 = 42. Midnight is 18 hours in, so the minute is
    // 1080 and the slot 36. Seconds inside a minute are dropped: 05:59:30 is minute 1439.
    const Case cases[] = {
        {0.25f, TimeOfDay(6, 0, 0), 0, 0},       {0.25f, TimeOfDay(5, 59, 30), 1439, 47},
        {0.25f, TimeOfDay(3, 0, 30), 1260, 42},  {0.25f, TimeOfDay(18, 29, 30), 749, 24},
        {0.25f, TimeOfDay(0, 0, 0), 1080, 36},   {0.0f, TimeOfDay(0, 0, 0), 0, 0},
        {0.0f, TimeOfDay(23, 59, 30), 1439, 47}, {0.0f, TimeOfDay(12, 0, 0), 720, 24},
        {0.25f, TimeOfDay(6, 0, 30, 0), 0, 0}, // date part 0
        {1.0f, TimeOfDay(12, 0, 0), 720, 24},  // boundary 1 is midnight again
    };
    for (const auto& c : cases) {
        auto day = NewDay();
        // Each case gets a new record, so the boundary set by one case cannot carry over.
        day->SetTaggrenze(c.boundary);
        EXPECT_EQ(day->TimeToMinute(c.time), c.minute) << c.boundary << " " << c.time;
        EXPECT_EQ(day->TimeToHSIndex(c.time), c.slot) << c.boundary << " " << c.time;
    }
}

TEST(DayRecordTime, MinuteToTime) {
    auto day = NewDay();
    day->SetTaggrenze(0.25f);
    // 0.25 + 1260 / 1440 = 1.125, and only the fraction of a day, 0.125, is returned; in the same
    // way, minute 1080 gives 1.0, which becomes 0.0.
    EXPECT_DOUBLE_EQ(day->MinuteToTime(1260), 0.125);
    EXPECT_DOUBLE_EQ(day->MinuteToTime(0), 0.25);
    EXPECT_DOUBLE_EQ(day->MinuteToTime(1080), 0.0);
    // Every minute maps back onto itself (taking a time inside the minute).
    for (int m = 0; m < 1440; ++m)
        ASSERT_EQ(day->TimeToMinute(day->MinuteToTime(m) + 10.0 / 86400), m) << m;
}

TEST(DayRecordTime, ResultsStayInsideTheDayForOddTimes) {
    auto day = NewDay();
    day->SetTaggrenze(0.25f);
    // These times are negative, just below the end of the next day, very large, or NaN; each must
    // still give a minute in 0..1439 and a slot in 0..47.
    for (double t : {-0.5, -3.1, std::nextafter(1.25, 0.0), 1e9 + 0.3,
                     std::numeric_limits<double>::quiet_NaN()}) {
        const int m = day->TimeToMinute(t);
        const int s = day->TimeToHSIndex(t);
        EXPECT_TRUE(m >= 0 && m <= 1439) << t << " " << m;
        EXPECT_TRUE(s >= 0 && s <= 47) << t << " " << s;
    }
}

TEST(DayRecordTime, SetTaggrenzeAcceptsOnlyZeroToOne) {
    struct Case {
        float value;
        float expected;
    };
    // Values in 0..1 are taken, with both ends included. Any other value, including NaN and
    // infinity, leaves the earlier boundary; that is why each case sets 0.5 first.
    const Case cases[] = {
        {0.25f, 0.25f},
        {1.0f, 1.0f},
        {0.0f, 0.0f},
        {-1.0f, 0.5f},
        {1.01f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {std::numeric_limits<float>::infinity(), 0.5f},
    };
    for (const auto& c : cases) {
        auto day = NewDay();
        day->SetTaggrenze(0.5f);
        day->SetTaggrenze(c.value);
        EXPECT_EQ(float{day->Werte.FTagGrenze}, c.expected) << c.value;
    }
}

// Packed fields must be copied before gtest binds a reference to them.
double ZeitOf(const TMwTag& day, int minute) {
    // Zeit is returned by value into a double, so gtest never binds a reference to the packed
    // field.
    return day.GetMinute(minute).Zeit;
}

TEST(DayRecordMinutes, GetMinuteMapsToSlotsAndFallsBackToMinuteZero) {
    auto day = NewDay();
    // Each minute's Zeit is 1000 plus its minute number, so a read shows which minute was
    // returned.
    for (int s = 0; s <= 47; ++s)
        for (int j = 0; j < 30; ++j)
            day->Werte.Slot(s).Minuten[j].Zeit = s * 30 + j + 1000;
    // The -7 must never appear: minute -1 falls back to minute 0 and does not reach slot -1.
    day->Werte.Slot(-1).Minuten[29].Zeit = -7; // extra slots are never reached

    EXPECT_EQ(ZeitOf(*day, 0), 1000);
    EXPECT_EQ(ZeitOf(*day, 31), 1031);
    EXPECT_EQ(ZeitOf(*day, 1439), 1000 + 1439);
    EXPECT_EQ(ZeitOf(*day, 1439), double{day->Werte.Slot(47).Minuten[29].Zeit});
    // Every minute outside 0..1439 reads as minute 0, whose Zeit is 1000.
    for (int bad : {1440, -1, -91, std::numeric_limits<int>::max()})
        EXPECT_EQ(ZeitOf(*day, bad), 1000) << bad;
}

// Fills minute m of both channels.
void SetMinute(TMwTag& day, int m, int seconds, std::uint16_t leq, char kanal,
               std::uint16_t lmax = 0, std::uint16_t lpeak = 0) {
    // For example, minute 100 is slot 3, position 10.
    TMwMinute& minute = day.Werte.Slot(m / 30).Minuten[m % 30];
    minute.SekundenGemessen = static_cast<std::uint8_t>(seconds);
    for (auto& c : minute.Kanalwerte) {
        c.Leq = leq;
        c.Kanal = kanal;
        c.Lmax = lmax;
        c.LPeak = lpeak;
    }
}

TEST(DayRecordStatistics, EnergyMeanWeightedBySeconds) {
    struct Case {
        const char* name;
        int seconds1;
        int seconds2;
        double leq;
    };
    // Leq is stored in hundredths of a dB, so 6000 is 60 dB with energy 1e6, and 7000 is 70 dB
    // with energy 1e7. Energies are weighted by measured seconds. Two full minutes give 10 *
    // log10(5.5e6), which is about 67.40 dB. A minute with 0 seconds adds no energy, and with no
    // seconds at all the Leq is 0.
    const Case cases[] = {
        {"both measured", 60, 60, 10 * std::log10((1e6 + 1e7) / 2)},
        {"second unmeasured", 60, 0, 60.0},
        {"unequal seconds", 20, 60, 10 * std::log10((20 * 1e6 + 60 * 1e7) / 80)},
        {"nothing measured", 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        auto day = NewDay();
        SetMinute(*day, 100, c.seconds1, 6000, 'A');
        SetMinute(*day, 101, c.seconds2, 7000, 'A');
        const TMWStatRecord r = day->GetWerteBereich(100, 101);
        EXPECT_NEAR(r.Leq[0], c.leq, 1e-4) << c.name;
        EXPECT_NEAR(r.Leq[1], c.leq, 1e-4) << c.name;
        // Both counters add the measured seconds of the range's minutes.
        EXPECT_EQ(r.SekundenGemessen, c.seconds1 + c.seconds2) << c.name;
        EXPECT_EQ(r.SekundenGesamt, static_cast<std::uint32_t>(c.seconds1 + c.seconds2)) << c.name;
    }
    auto day = NewDay();
    SetMinute(*day, 100, 60, 6000, 'A');
    SetMinute(*day, 101, 60, 7000, 'A');
    EXPECT_NEAR(day->GetWerteBereich(100, 101).Leq[0], 67.40, 0.005);
}

TEST(DayRecordStatistics, MaximaTakeEveryMinuteOfTheRange) {
    auto day = NewDay();
    SetMinute(*day, 10, 60, 7000, 'A', 8000, 9000);
    // A minute with 0 seconds adds no energy, yet its Lmax 8550 (85.5 dB) and LPeak 9920 (99.2 dB)
    // still count as maxima.
    SetMinute(*day, 11, 0, 0, 'A', 8550, 9920); // unmeasured, still counts for the maxima
    day->Werte.Slot(0).Minuten[12].Kanalwerte[1].Lmax = 9999;
    const TMWStatRecord r = day->GetWerteBereich(10, 12);
    EXPECT_FLOAT_EQ(r.Lmax[0], 85.5f);
    EXPECT_FLOAT_EQ(r.Lpeak[0], 99.2f);
    EXPECT_FLOAT_EQ(r.Lmax[1], 99.99f);
    // The Leq comes only from minute 10, the one minute with measured seconds.
    EXPECT_FLOAT_EQ(r.Leq[0], 70.0f);
}

TEST(DayRecordStatistics, EmptyRangeIsAllZero) {
    auto day = NewDay();
    SetMinute(*day, 9, 60, 7000, 'A', 8000, 9000);
    SetMinute(*day, 10, 60, 7000, 'A', 8000, 9000);
    // When the start lies after the end, no minute is read, and every field stays zero.
    const TMWStatRecord r = day->GetWerteBereich(10, 9);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(r.Leq[k], 0.0f);
        EXPECT_EQ(r.Lmax[k], 0.0f);
        EXPECT_EQ(r.Lpeak[k], 0.0f);
        EXPECT_EQ(r.Kanal[k], 0);
    }
    EXPECT_EQ(r.SekundenGemessen, 0);
    EXPECT_EQ(r.SekundenGesamt, 0u);
}

TEST(DayRecordStatistics, ChannelLetterOfTheRange) {
    struct Case {
        const char* name;
        char letters[3];
        int seconds[3];
        char expected;
    };
    // Only measured minutes count for the letter. If they share a letter, that letter is the
    // result; if they differ, the result is '?'; if no minute was measured, it is 0.
    const Case cases[] = {
        {"common letter, unmeasured minute ignored", {'A', 'A', 'C'}, {60, 60, 0}, 'A'},
        {"letters differ", {'A', 'C', 'A'}, {60, 60, 60}, '?'},
        {"nothing measured", {'A', 'C', 'Z'}, {0, 0, 0}, 0},
        {"only the last measured", {'A', 'C', 'Z'}, {0, 0, 5}, 'Z'},
    };
    for (const auto& c : cases) {
        auto day = NewDay();
        for (int i = 0; i < 3; ++i)
            SetMinute(*day, 500 + i, c.seconds[i], 7000, c.letters[i]);
        const TMWStatRecord r = day->GetWerteBereich(500, 502);
        EXPECT_EQ(r.Kanal[0], c.expected) << c.name;
    }
    // The channels are judged separately.
    auto day = NewDay();
    SetMinute(*day, 500, 60, 7000, 'A');
    SetMinute(*day, 501, 60, 7000, 'A');
    // Slot 16, position 21 is minute 16 * 30 + 21 = 501, so only channel 2 of the range gets a
    // second letter.
    day->Werte.Slot(16).Minuten[21].Kanalwerte[1].Kanal = 'C';
    const TMWStatRecord r = day->GetWerteBereich(500, 501);
    EXPECT_EQ(r.Kanal[0], 'A');
    EXPECT_EQ(r.Kanal[1], '?');
}

TEST(DayRecordStatistics, WholeDayKeepsItsTrueSeconds) {
    auto day = NewDay();
    for (int m = 0; m < 1440; ++m)
        SetMinute(*day, m, 60, 7000, 'A');
    // 1440 minutes of 60 seconds give 86400 seconds. That fits SekundenGesamt, while
    // SekundenGemessen stops at 65535.
    const TMWStatRecord r = day->GetWerteBereich(0, 1439);
    EXPECT_EQ(r.SekundenGesamt, 86400u);
    EXPECT_EQ(r.SekundenGemessen, 65535); // the 16-bit field saturates instead of wrapping
    EXPECT_NEAR(r.Leq[0], 70.0, 1e-4);
    EXPECT_NEAR(r.Leq[1], 70.0, 1e-4);

    // Just below and above the 16-bit limit.
    const TMWStatRecord below = day->GetWerteBereich(0, 1091); // 1092 minutes = 65,520 s
    EXPECT_EQ(below.SekundenGemessen, 65520);
    EXPECT_EQ(below.SekundenGesamt, 65520u);
    // 1093 minutes give 65580 seconds, the first count past 65535.
    const TMWStatRecord above = day->GetWerteBereich(0, 1092);
    EXPECT_EQ(above.SekundenGemessen, 65535);
    EXPECT_EQ(above.SekundenGesamt, 65580u);
}

TEST(DayRecordStatistics, RangeEndingAtIntMaxTerminates) {
    auto day = NewDay();
    SetMinute(*day, 0, 60, 7000, 'A');
    const int last = std::numeric_limits<int>::max();
    // Minutes outside the day read as minute 0, as GetMinute does.
    const TMWStatRecord r = day->GetWerteBereich(last - 1, last);
    EXPECT_EQ(r.SekundenGesamt, 120u);
}

TEST(DayRecordIndex, IndexErmitteln) {
    struct Case {
        const char* text;
        bool result;
        int index; // 999: left unchanged
    };
    // The text must start with '#', followed by an integer; "$A" is read as hex 10. A number
    // outside -3..47 is still stored but returns false. Text after '#' that is not a number stores
    // -100. Text that does not start with '#' leaves the index untouched.
    const Case cases[] = {
        {"#7", true, 7},     {"#-3", true, -3},      {"#47", true, 47},   {"#0", true, 0},
        {"#48", false, 48},  {"#-4", false, -4},     {"#x", false, -100}, {"#", false, -100},
        {"#$A", true, 10},   {"#1 0", false, -100},  {"7", false, 999},   {"", false, 999},
        {" #7", false, 999}, {"\r\n#7", false, 999},
    };
    for (const auto& c : cases) {
        int index = 999;
        EXPECT_EQ(TMwTag::IndexErmitteln(QString::fromLatin1(c.text), index), c.result) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
}

TEST(DayRecordIndex, EverySlotIndexTextParsesBackToItsSlot) {
    auto day = NewDay();
    for (int s = kErsterSlot; s <= kLetzterSlot; ++s) {
        // The link passes the text without its leading CR LF.
        const QString text = day->Werte.Slot(s).Index.ToString().mid(2);
        int index = 999;
        EXPECT_TRUE(TMwTag::IndexErmitteln(text, index)) << s;
        EXPECT_EQ(index, s);
    }
}

} // namespace
