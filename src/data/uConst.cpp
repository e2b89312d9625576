#include "uConst.h"

#include "FormatSettings.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>

template <int N> QString TShortString<N>::ToString() const {
    // A record from the wire or a file may carry any length byte: never read past the field.
    const int len = std::min<int>(Length, N);
    return QString::fromLatin1(Chars, len);
}

template <int N> void TShortString<N>::Assign(const QByteArray& latin1) {
    const int len = std::min<int>(static_cast<int>(latin1.size()), N);
    Length = static_cast<std::uint8_t>(len);
    std::memset(Chars, 0, N);
    std::memcpy(Chars, latin1.constData(), static_cast<std::size_t>(len));
}

// The records use capacities 7 (slot index) and 15 (start text).
template struct TShortString<7>;
template struct TShortString<15>;

namespace {

// Fraction of a day in 0 <= f < 1. Equal to x - Trunc(x) for the non-negative times the
// program meets; floor keeps a (never expected) negative time inside the day as well.
double Frac(double x) {
    return x - std::floor(x);
}

// Slot number from a fraction of the day, kept inside 0..count-1 whatever rounding did.
int SlotOf(double frac, int count) {
    if (!std::isfinite(frac))
        return 0;
    const double v = std::trunc(frac * count);
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(count - 1)));
}

} // namespace

TMwTag::TMwTag() {
    std::memset(static_cast<void*>(&Werte), 0, sizeof(Werte));
    Werte.StartString.Assign(QByteArrayLiteral("TMwTag Ver 1.0"));
    Werte.FTagGrenze = 0;
    Werte.HardwareTyp = htZweikanal;
    Werte.JemalsGestartet = 0;
    for (int i = kErsterSlot; i <= kLetzterSlot; ++i)
        Werte.Slot(i).Index.Assign(QByteArrayLiteral("\r\n#") + QByteArray::number(i));
}

void TMwTag::SetTaggrenze(float aValue) {
    // The comparison is false for NaN too, so a missing or broken value changes nothing.
    if (aValue >= 0.0f && aValue <= 1.0f)
        Werte.FTagGrenze = aValue;
}

int TMwTag::TimeToMinute(double aValue) const {
    return SlotOf(Frac(aValue + 1.0 - static_cast<double>(Werte.FTagGrenze)), 1440);
}

int TMwTag::TimeToHSIndex(double aTime) const {
    return SlotOf(Frac(aTime + 1.0 - static_cast<double>(Werte.FTagGrenze)), 48);
}

double TMwTag::MinuteToTime(int aValue) const {
    return Frac(aValue / 1440.0 + static_cast<double>(Werte.FTagGrenze));
}

TMwMinute TMwTag::GetMinute(int aMinute) const {
    if (aMinute < 0 || aMinute > 1439)
        aMinute = 0;
    return Werte.Slot(aMinute / 30).Minuten[aMinute % 30];
}

TMWStatRecord TMwTag::GetWerteBereich(int aVon, int aBis) const {
    TMWStatRecord r{};
    std::uint64_t seconds = 0;
    for (int k = 0; k < 2; ++k) {
        float lmax = 0;
        float lpeak = 0;
        char kanal = 0;
        std::uint64_t s = 0;
        double e = 0;
        for (int m = aVon; m <= aBis; ++m) {
            const TMwMinute minute = GetMinute(m);
            const TMwKanalwert& c = minute.Kanalwerte[k];
            lmax = std::max(lmax, c.Lmax / 100.0f);
            lpeak = std::max(lpeak, c.LPeak / 100.0f);
            s += minute.SekundenGemessen;
            e += std::pow(10.0, c.Leq / 1000.0) * minute.SekundenGemessen;
            if (minute.SekundenGemessen > 0) {
                if (kanal == 0)
                    kanal = c.Kanal;
                else if (kanal != c.Kanal)
                    kanal = '?';
            }
            if (m == aBis) // aBis may be INT_MAX: leave before ++m overflows
                break;
        }
        r.Lmax[k] = lmax;
        r.Lpeak[k] = lpeak;
        r.Kanal[k] = kanal;
        r.Leq[k] = s > 0 ? static_cast<float>(10.0 * std::log10(e / static_cast<double>(s))) : 0.0f;
        seconds = s;
    }
    r.SekundenGesamt = static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, UINT32_MAX));
    r.SekundenGemessen = static_cast<std::uint16_t>(std::min<std::uint64_t>(seconds, 65535));
    return r;
}

std::int32_t TMwTag::GetCheckSum(const TMwHalbeStundeVersand& Daten) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&Daten.HalbeStunde);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < sizeof(TMwHalbeStunde); ++i)
        sum += bytes[i];
    return sum;
}

bool TMwTag::IndexErmitteln(const QString& aText, int& Index) {
    if (aText.isEmpty() || aText.at(0) != QLatin1Char('#'))
        return false;
    int value = 0;
    Index = TryStrToInt(aText.mid(1), value) ? value : -100;
    return Index >= kErsterSlot && Index <= kLetzterSlot;
}

bool TMwTag::GetHalbeStundeVerstand(TMwHalbeStundeVersand& Daten, int Index) const {
    if (Index < kErsterSlot || Index > kLetzterSlot)
        return false;
    Daten.HalbeStunde = Werte.Slot(Index);
    Daten.CheckSum = GetCheckSum(Daten);
    return true;
}
