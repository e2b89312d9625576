#pragma once

// The measurement day as the station sends it and measurement files store it: packed,
// little-endian records whose sizes and offsets are fixed by the wire and the file format.

#include <QString>
#include <cstddef>
#include <cstdint>

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

enum THardwareTyp : std::uint8_t { htZweikanal = 0, htEinkanal = 1 };

enum THardwareStatus : std::uint8_t {
    hsPause = 0,
    hsKalibrierung = 1,
    hsKalibrierungGestartet = 2,
    hsKorrektur = 3,
    hsKorrekturGestartet = 4,
    hsMessung = 5
};

#pragma pack(push, 1)

// Short string of capacity N: byte 0 the length, then the characters.
template <int N> struct TShortString {
    std::uint8_t Length;
    char Chars[N];

    QString ToString() const;              // Latin-1, length clamped to N
    void Assign(const QByteArray& latin1); // cut to N characters, rest zeroed
};

struct TMwKanalwert {
    std::uint16_t Leq;
    std::uint16_t Lmax;
    std::uint16_t LPeak;
    std::uint16_t LFS;
    char Kanal;
    std::uint8_t Kal;
    std::uint8_t Clip;
};

struct TMwMinute {
    double Zeit;
    TMwKanalwert Kanalwerte[2];
    std::uint8_t SekundenGemessen;
};

struct TMwHalbeStunde {
    TShortString<7> Index;
    double Zeit;
    std::uint16_t Leq[2];
    std::uint16_t Lmax[2];
    std::uint16_t Lpeak[2];
    std::uint16_t Leq30[2];
    std::uint16_t Leq120[2];
    TMwMinute Minuten[30];
    char Kanal[2];
    std::uint16_t SekundenGemessen;
};

struct TMwHalbeStundeVersand {
    TMwHalbeStunde HalbeStunde;
    std::int32_t CheckSum;
};

// Slots run from -3 to 47; HalbeStunden[i + 3] is slot i.
constexpr int kErsterSlot = -3;
constexpr int kLetzterSlot = 47;
constexpr int kSlotAnzahl = 51;

struct TMwTagRecord {
    TShortString<15> StartString;
    float FTagGrenze;
    THardwareTyp HardwareTyp;
    std::uint8_t JemalsGestartet;
    TMwHalbeStunde HalbeStunden[kSlotAnzahl];

    TMwHalbeStunde& Slot(int i) { return HalbeStunden[i - kErsterSlot]; }
    const TMwHalbeStunde& Slot(int i) const { return HalbeStunden[i - kErsterSlot]; }
};

#pragma pack(pop)

static_assert(sizeof(TMwKanalwert) == 11);
static_assert(sizeof(TMwMinute) == 31);
static_assert(offsetof(TMwMinute, Kanalwerte) == 8);
static_assert(offsetof(TMwMinute, SekundenGemessen) == 30);
static_assert(sizeof(TMwHalbeStunde) == 970);
static_assert(offsetof(TMwHalbeStunde, Zeit) == 8);
static_assert(offsetof(TMwHalbeStunde, Leq) == 16);
static_assert(offsetof(TMwHalbeStunde, Lmax) == 20);
static_assert(offsetof(TMwHalbeStunde, Lpeak) == 24);
static_assert(offsetof(TMwHalbeStunde, Leq30) == 28);
static_assert(offsetof(TMwHalbeStunde, Leq120) == 32);
static_assert(offsetof(TMwHalbeStunde, Minuten) == 36);
static_assert(offsetof(TMwHalbeStunde, Kanal) == 966);
static_assert(offsetof(TMwHalbeStunde, SekundenGemessen) == 968);
static_assert(sizeof(TMwHalbeStundeVersand) == 974);
static_assert(offsetof(TMwHalbeStundeVersand, CheckSum) == 970);
static_assert(sizeof(TMwTagRecord) == 49492);
static_assert(offsetof(TMwTagRecord, FTagGrenze) == 16);
static_assert(offsetof(TMwTagRecord, HardwareTyp) == 20);
static_assert(offsetof(TMwTagRecord, JemalsGestartet) == 21);
static_assert(offsetof(TMwTagRecord, HalbeStunden) == 22);

// Statistics of a range of minutes (memory only).
// A whole day holds 86,400 measured seconds, more than 16 bits can carry: SekundenGemessen
// keeps the 16-bit field capped at 65,535, SekundenGesamt the true total that displays show.
struct TMWStatRecord {
    float Leq[2];
    float Lmax[2];
    float Lpeak[2];
    char Kanal[2];
    std::uint16_t SekundenGemessen;
    std::uint32_t SekundenGesamt;
};

// One measurement day with its time arithmetic. Werte is public: the links and the file
// reader write whole half hours or the whole record into it.
class TMwTag {
public:
    TMwTag(); // start text, the 51 index texts, everything else zero

    TMwTagRecord Werte;

    void SetTaggrenze(float aValue);
    int TimeToMinute(double aValue) const;
    int TimeToHSIndex(double aTime) const;
    double MinuteToTime(int aValue) const;
    TMwMinute GetMinute(int aMinute) const;
    TMWStatRecord GetWerteBereich(int aVon, int aBis) const;

    static std::int32_t GetCheckSum(const TMwHalbeStundeVersand& Daten);
    static bool IndexErmitteln(const QString& aText, int& Index);
    bool GetHalbeStundeVerstand(TMwHalbeStundeVersand& Daten, int Index) const;
};

// The instrument dialog's live values of one frequency weighting.
using TOktavwerte = float[9];

struct TMomentanwerte {
    float Fast = 0;
    float FastMax = 0;
    float Slow = 0;
    float Peak = 0;
    float PeakMax = 0;
    float PeakHold = 0;
    float Leq_block = 0;
    float Leq_dt = 0;
    float MaxHS = 0;
    float PeakHS = 0;
    float k = 0;
    TOktavwerte Oktaven = {};
    QString Zeit;
};
