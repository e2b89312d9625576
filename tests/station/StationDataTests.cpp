/*
 * Tests for the station side: converting local time to and from a day count, five text messages
 * (INF, KAL, PRO, MOM, DOS), parsing slot requests, and building half-hour records. Each message
 * is a tag line, CR LF separated lines and a closing MOM_END line, encoded in Latin-1. The viewer
 * parses everything after the tag with TStringIniFile, and the tests read it back the same way.
 * Requests name slots -3 to 47 as "#n" lines, which may arrive in pieces. Each record carries its
 * index text and a byte-sum checksum, and only minutes completed before the given time are filled
 * in.
 */
#include "StationData.h"

#include "FormatSettings.h"
#include "uStringIniFile.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace station;

namespace {

// NaN is the default for ReadFloat, so a missing key fails every range check that follows:
// comparisons such as v > 40 are false for NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Local calendar time as a day count: 30.12.1899 00:00 is 0, and one day and six hours later is
// 1.25.
double At(int y, int mo, int d, int h, int mi, int s) {
    return DateTimeFromLocal(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// 14.06.2024 18:29:30, day boundary 06:00: slots 0..23 complete, slot 24 has 29 minutes.
const double kNow = At(2024, 6, 14, 18, 29, 30);
// A quarter of a day, so the measurement day starts at 06:00.
constexpr double kGrenze = 0.25;

// The payload as the viewer loads it: everything after the three-letter tag.
std::unique_ptr<TStringIniFile> Payload(const QString& message) {
    // The CR LF after the tag stays in the text.
    auto ini = std::make_unique<TStringIniFile>();
    ini->SetAsString(message.mid(3));
    return ini;
}

QString Kanal(int k) {
    return QStringLiteral("Kanal %1").arg(k);
}

// Sums every byte of the record as an unsigned value, including any bytes between fields. This is
// the value the record's CheckSum must hold.
std::int32_t ByteSum(const TMwHalbeStunde& hs) {
    const auto* b = reinterpret_cast<const unsigned char*>(&hs);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < sizeof hs; ++i)
        sum += b[i];
    return sum;
}

// Only Length characters of the index buffer count. For slot 5 they should be "\r\n#5".
QByteArray IndexBytes(const TMwHalbeStunde& hs) {
    return QByteArray(hs.Index.Chars, hs.Index.Length);
}

// Everything after the index text is zero.
bool LeerBisAufIndex(const TMwHalbeStunde& hs) {
    // Starts at the byte just past the size of Index, so this only checks "everything but the
    // index" while Index is the record's first member.
    const auto* b = reinterpret_cast<const unsigned char*>(&hs);
    for (std::size_t i = sizeof hs.Index; i < sizeof hs; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// Leq is stored in hundredths of a dB, so 10^(Leq/1000) is the energy of Leq/100 dB. For two
// minutes at 6000 and 7000, the mean energy is (1e6 + 1e7) / 2 = 5.5e6, which gives about 67.4 dB.
double EnergieMittel(const TMwHalbeStunde& hs, int k, int von, int bis) {
    double e = 0;
    for (int j = von; j <= bis; ++j)
        e += std::pow(10.0, hs.Minuten[j].Kanalwerte[k].Leq / 1000.0);
    return 10.0 * std::log10(e / (bis - von + 1));
}

} // namespace

// 1.25 days after the epoch is 31.12.1899 06:00.
TEST(StationClock, DateTimeMatchesTheDayCount) {
    EXPECT_DOUBLE_EQ(At(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(At(1899, 12, 31, 6, 0, 0), 1.25);
    EXPECT_EQ(LocalFromDateTime(kNow), QDateTime(QDate(2024, 6, 14), QTime(18, 29, 30)));
    // The measurement day begins at the last boundary, also when that was yesterday.
    EXPECT_DOUBLE_EQ(DayStart(kNow, 0.25), At(2024, 6, 14, 6, 0, 0));
    // At 05:00 today's 06:00 boundary has not yet passed, so the day began at 06:00 yesterday.
    EXPECT_DOUBLE_EQ(DayStart(At(2024, 6, 14, 5, 0, 0), 0.25), At(2024, 6, 13, 6, 0, 0));
    EXPECT_DOUBLE_EQ(DayStart(kNow, 0.0), At(2024, 6, 14, 0, 0, 0));
}

TEST(StationMessages, EachIsOneFramedLatin1Block) {
    const struct {
        const char* Tag;
        QString Text;
    } cases[] = {{"INF", InfMessage(kGrenze)},
                 {"KAL", KalMessage(kNow)},
                 {"PRO", ProMessage(kNow)},
                 {"MOM", MomMessage(kNow)},
                 {"DOS", DosMessage(kNow, kGrenze)}};
    // The checks are the same for each message type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        const QString& text = c.Text;
        EXPECT_TRUE(text.startsWith(QLatin1String(c.Tag) + QStringLiteral("\r\n")));
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\nMOM_END\r\n")));
        // Every line ends with CR LF; only the last line holds the end marker (the viewer
        // would cut the message at any earlier one); no line near the viewer's limit.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Splitting on a trailing CR LF leaves an empty last element, which is why the loop below
        // stops one short.
        ASSERT_EQ(lines.last(), QString());
        for (int i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].contains(QLatin1Char('\r')) ||
                         lines[i].contains(QLatin1Char('\n')))
                << "line " << i;
            // The last real line is at index size - 2, because the final element is empty.
            EXPECT_EQ(lines[i].contains(QStringLiteral("MOM_END")), i == lines.size() - 2)
                << "line " << i;
            EXPECT_LT(lines[i].size(), 1000);
        }
        // Only ISO 8859-1 characters: the bytes decode to the same text.
        EXPECT_EQ(QString::fromLatin1(ToWire(text)), text);
        // Equal length means each character became exactly one byte.
        EXPECT_EQ(ToWire(text).size(), text.size());
    }
}

TEST(StationMessages, InfoHoldsWhatThePanelsRead) {
    const auto inf = Payload(InfMessage(kGrenze));
    EXPECT_DOUBLE_EQ(inf->ReadFloat(QStringLiteral("Allgemein"), QStringLiteral("Taggrenze"), -1),
                     0.25);
    EXPECT_EQ(inf->ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("Kanalzahl"), 0), 2);
    EXPECT_DOUBLE_EQ(Payload(InfMessage(0.3))
                         ->ReadFloat(QStringLiteral("Allgemein"), QStringLiteral("Taggrenze"), -1),
                     0.3);

    // Every catalogue entry names a value that both channel sections of its document hold.
    const auto mom = Payload(MomMessage(kNow));
    const auto dos = Payload(DosMessage(kNow, kGrenze));
    // The catalogue: AB_Allgemein gives a count, and each AB_i section names a Source key and the
    // document (MOM or DOSIS) that should hold it.
    const int anzahl =
        inf->ReadInteger(QStringLiteral("AB_Allgemein"), QStringLiteral("Anzahl"), 0);
    QStringList namen;
    for (int i = 1; i <= anzahl; ++i) {
        const QString sec = QStringLiteral("AB_%1").arg(i);
        namen << inf->ReadString(sec, QStringLiteral("Name"), {});
        const QString source = inf->ReadString(sec, QStringLiteral("Source"), {});
        const QString ini = inf->ReadString(sec, QStringLiteral("Ini"), {});
        EXPECT_FALSE(inf->ReadString(sec, QStringLiteral("Art"), {}).isEmpty())
            << sec.toStdString();
        ASSERT_TRUE(ini == QLatin1String("MOM") || ini == QLatin1String("DOSIS"))
            << sec.toStdString();
        const TStringIniFile& doc = ini == QLatin1String("MOM") ? *mom : *dos;
        for (int k = 0; k < 2; ++k) {
            // The NaN default makes a key missing from either channel section fail the range
            // check.
            const double v = doc.ReadFloat(Kanal(k), source, kNaN);
            EXPECT_TRUE(v > 40 && v < 130) << sec.toStdString() << " " << k << ": " << v;
        }
    }
    EXPECT_TRUE(namen.contains(QStringLiteral("Leq 30 Sekunden")));
    EXPECT_TRUE(namen.contains(QStringLiteral("Leq 5 min")));

    QStringList modi;
    const int vu = inf->ReadInteger(QStringLiteral("VU_Allgemein"), QStringLiteral("Anzahl"), 0);
    for (int i = 1; i <= vu; ++i)
        modi << inf->ReadString(QStringLiteral("VU_%1").arg(i), QStringLiteral("Name"), {});
    EXPECT_TRUE(modi.contains(QStringLiteral("Impuls")));
    EXPECT_TRUE(modi.contains(QStringLiteral("FullScale")));

    // The bar layout fits the meter's three bars and its 56 rows, and every bar's value is
    // in the momentary values of both channels.
    const QString vu1 = QStringLiteral("VU_1");
    // VU_1 describes up to three bars, each with Top_j and Height_j, which must fit within the
    // meter's 56 rows.
    const int balken = inf->ReadInteger(vu1, QStringLiteral("Anzahl"), 0);
    EXPECT_GE(balken, 1);
    EXPECT_LE(balken, 3);
    for (int j = 1; j <= balken; ++j) {
        const QString nr = QString::number(j);
        const int top = inf->ReadInteger(vu1, QStringLiteral("Top_") + nr, -1);
        const int height = inf->ReadInteger(vu1, QStringLiteral("Height_") + nr, -1);
        EXPECT_TRUE(top >= 0 && height > 0 && top + height <= 56) << j;
        EXPECT_FALSE(inf->ReadString(vu1, QStringLiteral("Kurz_") + nr, {}).isEmpty());
        const QString source = inf->ReadString(vu1, QStringLiteral("Source_") + nr, {});
        for (int k = 0; k < 2; ++k)
            EXPECT_FALSE(std::isnan(mom->ReadFloat(Kanal(k), source, kNaN))) << j << " " << k;
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(inf->ReadString(Kanal(k), QStringLiteral("Filter"), {}).isEmpty());
        EXPECT_EQ(inf->ReadString(Kanal(k), QStringLiteral("Spektrum"), {}), QStringLiteral("O"));
    }
}

TEST(StationMessages, MomentaryAndDoseValuesInGermanFormat) {
    const auto mom = Payload(MomMessage(kNow));
    EXPECT_TRUE(mom->ReadBoolJN(QStringLiteral("Allgemein"), QStringLiteral("Messung"), false));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const double peak5 = mom->ReadFloat(Kanal(k), QStringLiteral("Lpeak5"), kNaN);
        const double peak = mom->ReadFloat(Kanal(k), QStringLiteral("Lpeak"), kNaN);
        EXPECT_TRUE(peak5 > 60 && peak5 < 140) << peak5;
        EXPECT_GE(peak, peak5);
        // Nine numbers, each followed by ";", in the user's (German) number format.
        const QString oktav = mom->ReadString(Kanal(k), QStringLiteral("Oktav"), {});
        ASSERT_TRUE(oktav.endsWith(QLatin1Char(';')));
        // Dropping the final ';' first keeps split from producing a tenth, empty element.
        const QStringList baender = oktav.chopped(1).split(QLatin1Char(';'));
        ASSERT_EQ(baender.size(), 9);
        for (const QString& b : baender) {
            // A comma is the German decimal separator.
            EXPECT_TRUE(b.contains(QLatin1Char(','))) << b.toStdString();
            const double v = StrToFloatDef(b, kNaN);
            EXPECT_TRUE(v > 20 && v < 130) << b.toStdString();
        }
    }

    // 18:00 with the boundary at 06:00: half of the day is gone.
    const auto dos = Payload(DosMessage(At(2024, 6, 14, 18, 0, 0), kGrenze));
    // From 06:00 to 18:00 is 12 of the day's 24 hours, which is 50 percent.
    EXPECT_DOUBLE_EQ(dos->ReadFloat(QStringLiteral("Allgemein"), QStringLiteral("Zeitdosis"), kNaN),
                     50.0);
    const double dosis =
        dos->ReadFloat(QStringLiteral("Kanal 0"), QStringLiteral("DosisLimiter"), kNaN);
    EXPECT_TRUE(dosis > 1 && dosis < 150) << dosis;
}

TEST(StationMessages, ValuesVarySlowly) {
    // Two minutes of messages at 500 ms: small steps, but not standing still.
    double min = 1e9, max = -1e9, last = kNaN, maxStep = 0;
    for (int i = 0; i < 240; ++i) {
        // 0.5 / 86400 days is 500 ms, so 240 steps cover two minutes.
        const auto mom = Payload(MomMessage(kNow + i * 0.5 / 86400.0));
        const double v = mom->ReadFloat(QStringLiteral("Kanal 0"), QStringLiteral("Leq30s"), kNaN);
        ASSERT_FALSE(std::isnan(v));
        if (!std::isnan(last))
            maxStep = std::max(maxStep, std::abs(v - last));
        last = v;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // Neighbouring values move by less than 1 dB, but over the two minutes they span more than 1
    // dB.
    EXPECT_LT(maxStep, 1.0);
    EXPECT_GT(max - min, 1.0);
}

TEST(StationMessages, CalibrationAndProtocolTexts) {
    const auto kal = Payload(KalMessage(kNow));
    for (const char* sec : {"Kalibrierungshistorie", "Korrekturhistorie"}) {
        const int n = kal->ReadInteger(QLatin1String(sec), QStringLiteral("Zeilenzahl"), 0);
        EXPECT_GE(n, 1) << sec;
        for (int i = 1; i <= n; ++i)
            EXPECT_FALSE(kal->ReadString(QLatin1String(sec), QStringLiteral("Zeile_%1").arg(i), {})
                             .isEmpty());
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_DOUBLE_EQ(kal->ReadFloat(Kanal(k), QStringLiteral("FullScale"), kNaN), 130.0);
        EXPECT_TRUE(kal->ReadBoolJN(Kanal(k), QStringLiteral("Kalibriert"), false));
    }

    const QString text = ProMessage(kNow);
    const auto pro = Payload(text);
    for (const char* key : {"Veranstaltung", "Datum", "Ort", "Messtechniker"})
        EXPECT_FALSE(pro->ReadString(QStringLiteral("Allgemein"), QLatin1String(key), {}).isEmpty())
            << key;
    EXPECT_EQ(pro->ReadString(QStringLiteral("Allgemein"), QStringLiteral("Datum"), {}),
              QStringLiteral("14.06.2024"));
    for (const char* sec : {"Veranstalter", "Beschallungsanlage", "Bedienpersonal", "Immissionsort",
                            "Messgeraete", "Ablauf", "Bemerkungen", "Lizenz"}) {
        // Count gives the number of Zeile_i lines, and at least the last of them must hold text.
        const int n = pro->ReadInteger(QLatin1String(sec), QStringLiteral("Count"), 0);
        EXPECT_GE(n, 1) << sec;
        EXPECT_FALSE(
            pro->ReadString(QLatin1String(sec), QStringLiteral("Zeile_%1").arg(n), {}).isEmpty())
            << sec;
    }
    // Umlauts travel as single ISO 8859-1 bytes (ü = 0xFC), not as UTF-8.
    EXPECT_TRUE(pro->ReadString(QStringLiteral("Allgemein"), QStringLiteral("Messtechniker"), {})
                    .contains(QChar(0xFC)));
    // 0xC3 0xBC is the UTF-8 form of ü, which must not appear.
    EXPECT_TRUE(ToWire(text).contains('\xFC'));
    EXPECT_FALSE(ToWire(text).contains("\xC3\xBC"));
}

// Accepted slots are -3 to 47, written as '#' and digits with an optional trailing CR. Spaces, a
// plus sign, trailing characters and numbers that overflow are all rejected.
TEST(StationRequests, OnlyWellFormedSlotIndexes) {
    const struct {
        QByteArray Line;
        std::optional<int> Slot;
    } cases[] = {
        {"#-3", -3}, {"#-3\r", -3},        {"#0", 0},   {"#12\r", 12}, {"#47", 47},
        {"#48", {}}, {"#-4", {}},          {"#x", {}},  {"#", {}},     {"#-", {}},
        {"", {}},    {"12", {}},           {"# 5", {}}, {"#5 ", {}},   {"#5x", {}},
        {"#+5", {}}, {"#99999999999", {}}, {"\r", {}},  {"x#5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRequest(c.Line), c.Slot) << c.Line.toStdString();
}

TEST(StationRequests, LinesMayArriveInPiecesAndOverlongOnesAreDropped) {
    TRequestReader reader;
    // Without an LF the piece is held back and nothing is returned.
    EXPECT_EQ(reader.Feed("#-"), std::vector<int>{});
    // "3\r\n" completes "#-3". "#x" is dropped, and "#4" waits for the rest of its line.
    EXPECT_EQ(reader.Feed("3\r\n#5\r\n#x\r\n#4"), (std::vector<int>{-3, 5}));
    // "7\n" completes "#47". A bare LF also ends a line.
    EXPECT_EQ(reader.Feed("7\n"), std::vector<int>{47});
    // A run of garbage without LF: its tail is part of the same line, however it looks.
    EXPECT_EQ(reader.Feed(QByteArray(300, 'x')), std::vector<int>{});
    // The 300 x's made the line overlong, so "#7" is still part of it and is dropped. "#6\r" waits
    // for its LF.
    EXPECT_EQ(reader.Feed("#7\r\n#6\r"), std::vector<int>{});
    EXPECT_EQ(reader.Feed("\n"), std::vector<int>{6});
}

// Every slot from the extra ones (-3 to -1) through 47 gets its own record.
TEST(StationRecords, IndexAndChecksumOfEverySlot) {
    for (int slot = -3; slot <= 47; ++slot) {
        SCOPED_TRACE(slot);
        const TMwHalbeStundeVersand d = MakeHalbeStundeVersand(slot, kNow, kGrenze);
        EXPECT_EQ(IndexBytes(d.HalbeStunde), QByteArray("\r\n#") + QByteArray::number(slot));
        // Unary plus turns the field into a plain value, so the macro compares a copy instead of
        // binding a reference to the struct member.
        EXPECT_EQ(+d.CheckSum, ByteSum(d.HalbeStunde));
        // What the viewer does with a received record: skip CR LF, parse "#n".
        int index = -100;
        // mid(2) skips the leading CR LF and leaves "#n" for the viewer's parser.
        EXPECT_TRUE(TMwTag::IndexErmitteln(
            QString::fromLatin1(d.HalbeStunde.Index.Chars, d.HalbeStunde.Index.Length).mid(2),
            index));
        EXPECT_EQ(index, slot);
    }
}

TEST(StationRecords, MinutesUpToNowAndNothingAfter) {
    const double tagStart = DayStart(kNow, kGrenze);
    for (int slot = -3; slot <= 47; ++slot) {
        SCOPED_TRACE(slot);
        const TMwHalbeStunde hs = MakeHalbeStundeVersand(slot, kNow, kGrenze).HalbeStunde;
        // The extra slots and the half hours still to come carry nothing but their index.
        if (slot < 0 || slot > 24) {
            EXPECT_TRUE(LeerBisAufIndex(hs));
            continue;
        }
        // 18:29:30: the minute 18:29 is still running, so slot 24 has 29 minutes.
        const int voll = slot < 24 ? 30 : 29;
        EXPECT_EQ(+hs.SekundenGemessen, 60 * voll);
        // slot / 48 days is the slot's start, at 30 minutes per slot.
        EXPECT_NEAR(hs.Zeit, tagStart + slot / 48.0, 1e-9);
        for (int j = 0; j < 30; ++j) {
            const TMwMinute& m = hs.Minuten[j];
            if (j >= voll) {
                EXPECT_EQ(+m.SekundenGemessen, 0);
                EXPECT_EQ(+m.Zeit, 0.0);
                continue;
            }
            EXPECT_EQ(+m.SekundenGemessen, 60);
            EXPECT_NEAR(m.Zeit, tagStart + (slot * 30 + j) / 1440.0, 1e-9);
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(+hs.Kanal[k], 'A');
            std::uint16_t lmax = 0, lpeak = 0;
            for (int j = 0; j < voll; ++j) {
                const TMwKanalwert& w = hs.Minuten[j].Kanalwerte[k];
                EXPECT_EQ(+w.Kanal, 'A');
                EXPECT_TRUE(w.Leq > 4000 && w.Leq < 13000) << w.Leq;
                EXPECT_GE(+w.Lmax, +w.Leq);
                EXPECT_GE(+w.LPeak, +w.Lmax);
                lmax = std::max<std::uint16_t>(lmax, +w.Lmax);
                lpeak = std::max<std::uint16_t>(lpeak, +w.LPeak);
            }
            // Half-hour values agree with their minutes.
            EXPECT_EQ(+hs.Lmax[k], lmax);
            EXPECT_EQ(+hs.Lpeak[k], lpeak);
            // Leq is stored in hundredths of a dB, so the tolerance is about one stored unit.
            EXPECT_NEAR(hs.Leq[k] / 100.0, EnergieMittel(hs, k, 0, voll - 1), 0.011);
            if (voll == 30) {
                // Only with all 30 minutes is Leq30 expected to match Leq, within one stored unit.
                EXPECT_NEAR(hs.Leq30[k], hs.Leq[k], 1);
            }
            EXPECT_GT(+hs.Leq120[k], 4000);
        }
    }
}

TEST(StationRecords, DayBoundaryDecidesWhatIsFilled) {
    // 05:59:30 with the boundary at 06:00: the last half hour of the day is running.
    const TMwHalbeStunde spaet =
        MakeHalbeStundeVersand(47, At(2024, 6, 15, 5, 59, 30), kGrenze).HalbeStunde;
    // 05:30 to 06:00 is slot 47, and at 05:59:30 only 29 of its minutes are complete.
    EXPECT_EQ(+spaet.SekundenGemessen, 29 * 60);
    EXPECT_NEAR(spaet.Zeit, At(2024, 6, 15, 5, 30, 0), 1e-9);
    // Ten seconds into a new day nothing has been completed yet.
    for (int slot : {0, 1, 47})
        EXPECT_TRUE(LeerBisAufIndex(
            MakeHalbeStundeVersand(slot, At(2024, 6, 15, 6, 0, 10), kGrenze).HalbeStunde))
            << slot;
    // With the boundary at midnight 18:29:30 is in slot 36.
    EXPECT_EQ(+MakeHalbeStundeVersand(36, kNow, 0.0).HalbeStunde.SekundenGemessen, 29 * 60);
    EXPECT_TRUE(LeerBisAufIndex(MakeHalbeStundeVersand(37, kNow, 0.0).HalbeStunde));
}

TEST(StationRecords, ResyncReturnsTheSameMinutes) {
    // The running half hour fetched again later keeps its earlier minutes unchanged.
    const TMwHalbeStunde frueh = MakeHalbeStundeVersand(24, kNow, kGrenze).HalbeStunde;
    // Ten minutes later (10 / 1440 days) slot 24 is complete.
    const TMwHalbeStunde spaet =
        MakeHalbeStundeVersand(24, kNow + 10.0 / 1440.0, kGrenze).HalbeStunde;
    EXPECT_EQ(+spaet.SekundenGemessen, 30 * 60);
    const auto bytes = [](const TMwHalbeStunde& hs) {
        // The raw bytes of the first 29 minutes must be identical in both fetches.
        return QByteArray(reinterpret_cast<const char*>(hs.Minuten), 29 * sizeof(TMwMinute));
    };
    EXPECT_EQ(bytes(frueh), bytes(spaet));
    // The 30th minute only shows up in the later fetch.
    EXPECT_EQ(+spaet.Minuten[29].SekundenGemessen, 60);
}
