/*
 * Draws the stored day's minute and half-hour tables as scaled text cells. Free functions in
 * werteliste compute the visible row range from the scroll bar and panel height, pick a column
 * table and scale from the panel width, and turn time stamps into text. Init creates a helper and
 * binds it to caller-owned objects. Resize stores the column table and scale. Paint draws the
 * header row and then, when a day record is bound, the value rows, each cell through PaintZelle,
 * which multiplies table units by FScale. Until Resize has run, every column boundary is 0, so no
 * cell is drawn.
 */
#include "uWerteListen.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "uConst.h"
#include "uMyUtils.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace werteliste {

// Column boundaries in table units. In the narrow tables, repeated values give columns of no
// width, which are skipped. For example, boundaries 3..5 are all 200 here, so the first channel's
// Kal and Clip columns (3 and 4) disappear.
const TPosArray kMinutenBreit = {8,   120, 154, 200, 225, 275, 325, 375, 425,
                                 475, 575, 600, 650, 700, 750, 800, 850};
const TPosArray kMinutenSchmal = {8,   120, 154, 200, 200, 200, 250, 250, 250,
                                  250, 300, 300, 300, 300, 300, 350, 350};
// The half-hour tables have 14 columns, so their entries past index 14 are never read.
const TPosArray kHalbstundenBreit = {8,   120, 154, 200, 250, 300, 350, 400, 450,
                                     500, 550, 600, 650, 700, 750, 750, 750};
const TPosArray kHalbstundenSchmal = {8,   110, 140, 180, 180, 180, 180, 230, 280,
                                      320, 320, 320, 370, 370, 370, 370, 370};

double RundeGerade(double value) {
    const double unten = std::floor(value);
    // Worked cases: 2.5 gives 2 (floor 2 is even). 3.5 gives 4. -2.5 gives floor -3 with rest 0.5;
    // fmod is -1, so the result is -2. NaN stays NaN, which is why ErsteZeile screens it out
    // first.
    const double rest = value - unten;
    if (rest < 0.5)
        return unten;
    if (rest > 0.5)
        return unten + 1;
    return std::fmod(unten, 2.0) == 0 ? unten : unten + 1;
}

int ErsteZeile(double scrollValue) {
    if (!std::isfinite(scrollValue))
        return 0;
    // Far beyond any table either way; keeps the row arithmetic inside int.
    return static_cast<int>(std::clamp(RundeGerade(scrollValue), -1.0e6, 1.0e6));
}

int LetzteZeile(double panelHeight, double scale) {
    if (!(scale > 0))
        return -1;
    // Example: height 400 at scale 1.25 gives 400 / 20 = 20, so rows 0..20 are drawn. A negative
    // height or a NaN fails the next test and yields -1.
    const double n = panelHeight / (kZeilenAbstand * scale);
    if (!(n >= 0))
        return -1;
    return static_cast<int>(std::min(n, 1.0e6)); // no table has a million rows
}

TTabellenLayout MinutenLayout(double panelWidth) {
    const TPosArray& pos = panelWidth > 700 ? kMinutenBreit : kMinutenSchmal;
    // The minute table's right edge is pos[16]. Width 900 is wide, giving 900 / (1.05 * 850),
    // about 1.008. Width 500 is narrow, giving 500 / 367.5, about 1.36. Width 0 gives scale 0, so
    // LetzteZeile returns -1.
    return {pos, static_cast<float>(panelWidth / (1.05 * pos[16]))};
}

TTabellenLayout HalbstundenLayout(double panelWidth) {
    const TPosArray& pos = panelWidth > 650 ? kHalbstundenBreit : kHalbstundenSchmal;
    // The half-hour table ends at pos[14]. Width 700 is wide, giving 700 / 787.5, about 0.889.
    return {pos, static_cast<float>(panelWidth / (1.05 * pos[14]))};
}

QString ZeitText(const QString& format, double dateTime) {
    // 01.01.0001 up to the end of 31.12.9999.
    if (!std::isfinite(dateTime) || dateTime < -693593.0 || dateTime >= 2958466.0)
        return QString();
    return FormatDateTime(format, dateTime);
}

double Tageszeit(double dateTime) {
    return dateTime - std::floor(dateTime);
}

} // namespace werteliste

using namespace werteliste;

namespace {

const TAlphaColor kGrau = 0xFF808080;

// The word holds hundredths of a dB: 6543 is formatted from 65.43.
QString Pegel(std::uint16_t wort) {
    return FormatFloat(QStringLiteral("0.0"), wort / 100.0);
}

// A channel letter of code 0 is no letter.
QString Buchstabe(char c) {
    return c == 0 ? QString() : QString(QChar::fromLatin1(c));
}

// Headers of columns 0..15. Columns 2..8 belong to the first channel and 9..15 to the second,
// matching the 7 * k offsets in PaintWerte.
const QString kMinutenKoepfe[16] = {
    QStringLiteral("Zeit"),  QStringLiteral("Sek"),   QStringLiteral("Kanal"),
    QStringLiteral("Kal"),   QStringLiteral("Clip"),  QStringLiteral("Leq"),
    QStringLiteral("Lmax"),  QStringLiteral("LPeak"), QStringLiteral("LFS"),
    QStringLiteral("Kanal"), QStringLiteral("Kal"),   QStringLiteral("Clip"),
    QStringLiteral("Leq"),   QStringLiteral("Lmax"),  QStringLiteral("LPeak"),
    QStringLiteral("LFS")};
constexpr TTextAlign L = TTextAlign::Leading, C = TTextAlign::Center, T = TTextAlign::Trailing;
// One alignment per header, indexed like kMinutenKoepfe.
const TTextAlign kMinutenKopfAusrichtung[16] = {L, C, C, L, L, T, T, T, T, C, L, L, T, T, T, T};

const QString kHalbstundenKoepfe[14] = {
    QStringLiteral("Zeit"),  QStringLiteral("Sek"),    QStringLiteral("Kanal"),
    QStringLiteral("Leq"),   QStringLiteral("Lmax"),   QStringLiteral("LPeak"),
    QStringLiteral("Leq30"), QStringLiteral("Leq120"), QStringLiteral("Kanal"),
    QStringLiteral("Leq"),   QStringLiteral("Lmax"),   QStringLiteral("LPeak"),
    QStringLiteral("Leq30"), QStringLiteral("Leq120")};
// Columns 2..7 and 8..13 are the two channels, matching the 6 * k offsets.
const TTextAlign kHalbstundenKopfAusrichtung[14] = {L, C, C, T, T, T, T, T, C, T, T, T, T, T};

} // namespace

// --- shared -------------------------------------------------------------------------------

void TWerteListenHelper::LoadIniValues(TCustomIniFile* AIni, const QString& ASec,
                                       const QString& /*APre*/) {
    // Without a file the current colour stays.
    if (!AIni)
        return;
    // The colour is stored as a signed int, so opaque colours read as negative numbers. The cast
    // back gives the same 32 bits.
    FColorFont = static_cast<TAlphaColor>(
        AIni->ReadInteger(ASec, QStringLiteral("Schrift"), static_cast<int>(0xFF000000u)));
}

void TWerteListenHelper::PaintZelle(TCanvas& ACanvas, const QString& AText, int c, float y,
                                    TTextAlign AAlign) {
    // c must lie in 0..15 so that c + 1 indexes the 17 boundaries.
    const double left = FPosArray[c] * static_cast<double>(FScale);
    const double right = FPosArray[c + 1] * static_cast<double>(FScale);
    // A column of no width is a dropped column (narrow layout, before the first layout, a
    // panel of no width): neither header nor value.
    if (!(right > left))
        return;
    // y and the 18-unit height are scaled like the columns.
    const TRectF rect = RectF(left, y * FScale, right, (y + kZellenHoehe) * FScale);
    ACanvas.FillText(rect, AText, false, 1, AAlign, TTextAlign::Center);
}

void TWerteListenHelper::PaintLegende(TCanvas& ACanvas, const QString* AKoepfe,
                                      const TTextAlign* AAusrichtung, int AAnzahl) {
    CanvasSetFont(ACanvas, fsBold, FColorFont, kSchriftGroesse * FScale);
    for (int c = 0; c < AAnzahl; ++c)
        PaintZelle(ACanvas, AKoepfe[c], c, kKopfY, AAusrichtung[c]);
}

int TWerteListenHelper::ErsteZeile() const {
    // Without a scroll bar, drawing starts at row 0.
    return FScrollBar ? werteliste::ErsteZeile(FScrollBar->value()) : 0;
}

int TWerteListenHelper::LetzteZeile() const {
    // Without a panel the result is -1, so no value rows are drawn.
    return FPanel ? werteliste::LetzteZeile(FPanel->Height(), FScale) : -1;
}

// --- minutes ------------------------------------------------------------------------------

std::unique_ptr<TMinutenWerteHelper> TMinutenWerteHelper::Init(TPanel* APanel,
                                                               QScrollBar* AScrollBar,
                                                               TMwTag* ATageswerte,
                                                               TStringIniFile* AIniInfo) {
    // The constructor is private, which rules out make_unique; new is called from inside the class
    // instead.
    std::unique_ptr<TMinutenWerteHelper> helper(new TMinutenWerteHelper());
    // Bind sets the scale to 1, but the column table stays zero until Resize.
    helper->Bind(APanel, AScrollBar, ATageswerte, AIniInfo);
    return helper;
}

void TMinutenWerteHelper::Resize() {
    if (!FPanel)
        return;
    const TTabellenLayout layout = MinutenLayout(FPanel->Width());
    FPosArray = layout.Pos;
    FScale = layout.Scale;
}

void TMinutenWerteHelper::Paint(TCanvas& ACanvas, const TRectF& /*ARect*/) {
    PaintLegende(ACanvas, kMinutenKoepfe, kMinutenKopfAusrichtung, 16);
    // Without a day record only the headers are drawn.
    if (FTageswerte)
        PaintWerte(ACanvas);
}

void TMinutenWerteHelper::PaintWerte(TCanvas& ACanvas) {
    CanvasSetFont(ACanvas, 0, FColorFont, kSchriftGroesse * FScale);
    const int n = LetzteZeile();
    const int s = ErsteZeile();
    const TMwTagRecord& werte = FTageswerte->Werte;
    for (int i = 0; i <= n; ++i) {
        const int m = s + i;
        // The day has 1440 minutes (0..1439), and m only grows, so nothing further is drawn.
        if (m > 1439)
            break;
        // A negative first row leaves blank rows at the top; i still advances, so the rows below
        // keep their places.
        if (m < 0)
            continue;
        // Row 0 lands at 32, under the header at 8..26.
        const float y = static_cast<float>(i + 2) * kZeilenAbstand;
        // Thirty minutes per half-hour slot: minute 95 is slot 3, minute 5.
        const TMwMinute& minute = werte.Slot(m / 30).Minuten[m % 30];
        QString zeit;
        // A time stamp at or below 1.0 counts as an unmeasured minute: its values are not drawn
        // and the row shows only a clock time.
        if (minute.Zeit > 1.0) {
            PaintZelle(ACanvas, QString::number(minute.SekundenGemessen), 1, y, C);
            for (int k = 0; k < 2; ++k) {
                const TMwKanalwert& kw = minute.Kanalwerte[k];
                // The second channel's cells are columns 9..15.
                const int b = 7 * k;
                PaintZelle(ACanvas, Buchstabe(kw.Kanal), b + 2, y, C);
                if (kw.Kal != 0)
                    PaintZelle(ACanvas, QStringLiteral("k"), b + 3, y, C);
                if (kw.Clip != 0)
                    PaintZelle(ACanvas, QStringLiteral("x"), b + 4, y, C);
                PaintZelle(ACanvas, Pegel(kw.Leq), b + 5, y, T);
                PaintZelle(ACanvas, Pegel(kw.Lmax), b + 6, y, T);
                PaintZelle(ACanvas, Pegel(kw.LPeak), b + 7, y, T);
                PaintZelle(ACanvas, Pegel(kw.LFS), b + 8, y, T);
            }
            zeit = ZeitText(QStringLiteral("dd.mm.yy  hh:mm"), minute.Zeit);
        } else {
            // m / 1440 is the minute as a fraction of a day (minute 90 = 0.0625), offset by
            // FTagGrenze. Tageszeit drops whole days, so only hh:mm is shown.
            zeit = ZeitText(QStringLiteral("hh:mm"),
                            Tageszeit(m / 1440.0 + static_cast<double>(werte.FTagGrenze)));
        }
        // The time column is filled in both cases.
        PaintZelle(ACanvas, zeit, 0, y, L);
    }
}

// --- half hours ---------------------------------------------------------------------------

std::unique_ptr<THalbstundenWerteHelper> THalbstundenWerteHelper::Init(TPanel* APanel,
                                                                       QScrollBar* AScrollBar,
                                                                       TMwTag* ATageswerte,
                                                                       TStringIniFile* AIniInfo) {
    std::unique_ptr<THalbstundenWerteHelper> helper(new THalbstundenWerteHelper());
    helper->Bind(APanel, AScrollBar, ATageswerte, AIniInfo);
    return helper;
}

void THalbstundenWerteHelper::Resize() {
    if (!FPanel)
        return;
    const TTabellenLayout layout = HalbstundenLayout(FPanel->Width());
    FPosArray = layout.Pos;
    FScale = layout.Scale;
}

void THalbstundenWerteHelper::Paint(TCanvas& ACanvas, const TRectF& /*ARect*/) {
    PaintLegende(ACanvas, kHalbstundenKoepfe, kHalbstundenKopfAusrichtung, 14);
    if (FTageswerte)
        PaintWerte(ACanvas);
}

void THalbstundenWerteHelper::PaintWerte(TCanvas& ACanvas) {
    CanvasSetFont(ACanvas, 0, FColorFont, kSchriftGroesse * FScale);
    const int n = LetzteZeile();
    if (n < 0)
        return; // a panel of no width: no rows, also none of the three extra slots
    const int s = ErsteZeile();
    const TMwTagRecord& werte = FTageswerte->Werte;
    // The first row shows half hour s - 3, so the extra slots -3..-1 come first at the top.
    for (int i = -3; i <= n; ++i) {
        const int h = s + i;
        // The colour is set per row because the extra slots are grey and the rest use the preset
        // colour.
        ACanvas.FillColor = h < 0 ? kGrau : FColorFont;
        // Only slots kErsterSlot..kLetzterSlot have records; rows outside stay blank.
        if (h > kLetzterSlot)
            break;
        if (h < kErsterSlot)
            continue;
        // The offset 5 puts i = -3 at 2 * 16 = 32, the same first row position as the minute
        // table.
        const float y = static_cast<float>(i + 5) * kZeilenAbstand;
        const TMwHalbeStunde& hs = werte.Slot(h);
        QString zeit;
        if (hs.Zeit > 1.0) {
            PaintZelle(ACanvas, QString::number(hs.SekundenGemessen), 1, y, C);
            for (int k = 0; k < 2; ++k) {
                // The second channel's cells are columns 8..13.
                const int b = 6 * k;
                PaintZelle(ACanvas, Buchstabe(hs.Kanal[k]), b + 2, y, C);
                PaintZelle(ACanvas, Pegel(hs.Leq[k]), b + 3, y, T);
                PaintZelle(ACanvas, Pegel(hs.Lmax[k]), b + 4, y, T);
                PaintZelle(ACanvas, Pegel(hs.Lpeak[k]), b + 5, y, T);
                PaintZelle(ACanvas, Pegel(hs.Leq30[k]), b + 6, y, T);
                PaintZelle(ACanvas, Pegel(hs.Leq120[k]), b + 7, y, T);
            }
            zeit = ZeitText(QStringLiteral("dd.mm.yy  hh:mm"), hs.Zeit);
        } else {
            // The added day keeps the extra slots' times positive: 22:30, 23:00, 23:30.
            zeit = ZeitText(QStringLiteral("hh:mm"),
                            Tageszeit(h / 48.0 + 1.0 + static_cast<double>(werte.FTagGrenze)));
        }
        PaintZelle(ACanvas, zeit, 0, y, L);
    }
}
