/*
 * Draws the VU meter into a panel's canvas from four station documents. Init stores the panel and
 * document pointers; LoadIniValues reads mode, colours and scale from a preset and then calls
 * Resize, which computes the layout and each bar's rectangle, source key and letter. Paint then
 * reads the momentary values and draws spectra, information column, scale and bars in that order
 * through FCanvas, which points at the canvas only while Paint runs. In full-scale mode each level
 * is shown relative to the channel's "FullScale" value from the calibration document.
 */
#include "uVuMeter.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "uMyUtils.h"
#include "uStringIniFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours of the spectra: fixed, not the preset's; the middle band is brighter.
constexpr TAlphaColor kSpecFS = 0xFF0000FF, kSpecFSMitte = 0xFF00FFFF;
constexpr TAlphaColor kSpecPegel = 0xFF008000, kSpecPegelMitte = 0xFF00FF00;
constexpr TAlphaColor kGelb = 0xFFFFFF00, kRot = 0xFFFF0000;
constexpr TAlphaColor kKalibriert = 0xFF008000, kNichtKalibriert = 0xFFFF0000;
constexpr TAlphaColor kPeak5 = 0xFF87CEEB, kPeak = 0xFF0000FF;

// The value goes through int both ways, so a colour stored as a signed decimal such as "-16777216"
// reads back as the same ARGB value.
TAlphaColor ReadColor(const TCustomIniFile& ini, const QString& sec, const QString& key,
                      TAlphaColor def) {
    return static_cast<TAlphaColor>(ini.ReadInteger(sec, key, static_cast<int>(def)));
}

// A level difference of two huge numbers may overflow; such a value has no text.
QString FormatLevel(double value) {
    return std::isfinite(value) ? FormatFloat(QStringLiteral("0.00"), value) : QString();
}

} // namespace

std::unique_ptr<TVuMeterHelper> TVuMeterHelper::Init(TPanel* APanel, TStringIniFile* AIniMom,
                                                     TStringIniFile* AIniDos,
                                                     TStringIniFile* AIniInfo,
                                                     TStringIniFile* AIniKaliKori) {
    auto helper = std::make_unique<TVuMeterHelper>();
    helper->SetPanel(APanel);
    helper->FIniMom = AIniMom;
    helper->FIniDos = AIniDos;
    helper->FIniInfo = AIniInfo;
    helper->FIniKaliKori = AIniKaliKori;
    return helper;
}

QString TVuMeterHelper::KanalSection(int channel) {
    return channel == 0 ? QStringLiteral("Kanal 0") : QStringLiteral("Kanal 1");
}

// The bar count comes from the document and may be negative or large; clamping keeps every index
// inside FBalkenPosition. "Anzahl" 5 shows 3 bars, -2 none.
int TVuMeterHelper::ShownBalken() const {
    return std::clamp(FBalkenCount, 0, kMaxBalken);
}

void TVuMeterHelper::LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre) {
    FKategoryIni = QStringLiteral("VU_1");
    // Only the exact value "FullScale" selects full-scale mode; a missing or other value gives
    // level mode.
    FIsFS =
        AIni->ReadString(ASec, QStringLiteral("VuModus"), QString()) == QLatin1String("FullScale");
    const QString o = QStringLiteral("O");
    // A missing "Spektrum" key counts as "O", so the spectrum is shown; any other value hides it.
    FHasSpektrum0 = FIniInfo->ReadString(KanalSection(0), QStringLiteral("Spektrum"), o) == o;
    FHasSpektrum1 = FIniInfo->ReadString(KanalSection(1), QStringLiteral("Spektrum"), o) == o;
    FBalkenCount = FIniInfo->ReadInteger(FKategoryIni, QStringLiteral("Anzahl"), 1);
    // The second row is always shown, so every loop over rows runs twice.
    FHasVU1 = true;
    FColorFont = ReadColor(*AIni, ASec, QStringLiteral("Schrift"), 0xFF000000);
    FColorStroke = ReadColor(*AIni, ASec, QStringLiteral("Stift"), 0xFF808080);
    FColorGelb = ReadColor(*AIni, ASec, QStringLiteral("Gelb"), 0xFFFFFF00);
    FColorRot = ReadColor(*AIni, ASec, QStringLiteral("Rot"), 0xFFFF0000);
    FScale.IsFS = FIsFS;
    if (FIsFS) {
        // Full-scale mode keeps the level range as it was; it does not use it.
        FColorGruen = 0xFF0000FF;
    } else {
        FColorGruen = ReadColor(*AIni, ASec, QStringLiteral("Gruen"), 0xFF008000);
        FScale.VuMin = AIni->ReadFloat(ASec, APre + QStringLiteral("Min"), 60);
        FScale.VuGelb = AIni->ReadFloat(ASec, APre + QStringLiteral("Gelb"), 90);
        FScale.VuRot = AIni->ReadFloat(ASec, APre + QStringLiteral("Rot"), 99);
        FScale.VuMax = AIni->ReadFloat(ASec, APre + QStringLiteral("Max"), 120);
    }
    // Both channels' full-scale levels are read in either mode; missing ones are 0, so values are
    // then drawn unshifted.
    for (int k = 0; k < 2; ++k)
        FPegelFS[k] = FIniKaliKori->ReadFloat(KanalSection(k), QStringLiteral("FullScale"), 0);
    // Resize comes last because the layout depends on the spectrum switches, the second row and
    // the scale just read.
    Resize();
}

void TVuMeterHelper::Resize() {
    const double w = FPanel ? FPanel->Width() : 0;
    const double h = FPanel ? FPanel->Height() : 0;
    FLayout = VuMeterLayout(w, h, FHasSpektrum0, FHasSpektrum1, FHasVU1, FScale);

    // Bars: positions in 56ths of the row height; both rows have the same height.
    const double u = FLayout.VuRect0.height() / 56;
    const int rows = FHasVU1 ? 2 : 1;
    for (int k = 0; k < rows; ++k) {
        const TRectF& row = k == 0 ? FLayout.VuRect0 : FLayout.VuRect1;
        for (int j = 0; j < ShownBalken(); ++j) {
            const QString n = QString::number(j + 1);
            TBalkenPosition& bar = FBalkenPosition[k][j];
            // For a row 112 high u is 2, so "Top_1" 10 and "Height_1" 20 give a bar from 20 to 60
            // below the row's top; missing keys give a bar of height 0 at the top.
            const double top =
                row.top() + FIniInfo->ReadInteger(FKategoryIni, QStringLiteral("Top_") + n, 0) * u;
            const double height =
                FIniInfo->ReadInteger(FKategoryIni, QStringLiteral("Height_") + n, 0) * u;
            bar.FRect = RectF(FLayout.VuRect0.left(), top, FLayout.VuRect0.right(), top + height);
            bar.Source = FIniInfo->ReadString(FKategoryIni, QStringLiteral("Source_") + n, {});
            // The appended space makes an empty "Kurz_" value give a blank letter instead of
            // reading past the end.
            bar.Kurz =
                (FIniInfo->ReadString(FKategoryIni, QStringLiteral("Kurz_") + n, {}) + u' ').at(0);
        }
    }
}

double TVuMeterHelper::VU_PegelToPos(double ALevel) const {
    return VuPegelToPos(ALevel, FScale, FLayout.VuTic, FLayout.VuRect0.left());
}

double TVuMeterHelper::BalkenPos(double ALevel) const {
    return VuPegelToPosImBalken(ALevel, FScale, FLayout.VuTic, FLayout.VuRect0.left());
}

void TVuMeterHelper::Paint(TCanvas& Canvas, const TRectF& /*ARect*/) {
    // FCanvas is set for the steps below and cleared after them, so it holds no canvas between
    // paints. Later steps draw over earlier ones, and ZeichneInfo leaves the regular font that the
    // scale labels and bar texts use.
    FCanvas = &Canvas;
    if (FHasSpektrum0)
        PaintOktav(KanalSection(0), FLayout.OktavRect0, FPegelFS[0]);
    if (FHasSpektrum1)
        PaintOktav(KanalSection(1), FLayout.OktavRect1, FPegelFS[1]);
    ZeichneInfo();
    ZeichneVuSkalen();
    ZeichneVuBalken();
    FCanvas = nullptr;
}

void TVuMeterHelper::PaintOktav(const QString& ASection, const TRectF& ARect, double APegelFS) {
    QString list = FIniMom->ReadString(ASection, QStringLiteral("Oktav"), QString());
    for (int i = 0; i < kOktavBaender; ++i) {
        // NextOktavWert takes the next value off list on each call, so the bands are drawn in the
        // order the document lists them; the fifth band (index 4) is drawn as the middle band.
        const double value = NextOktavWert(list);
        ZeichneSpektrenBalken(i == 4, i, value, APegelFS, ARect);
    }
}

void TVuMeterHelper::ZeichneSpektrenBalken(bool AMitte, int ABand, double AWert, double APegelFS,
                                           const TRectF& ARect) {
    // The cap at kSpektrumMax comes before the full-scale shift, so in full-scale mode it applies
    // to the raw value.
    double v = std::min(AWert, kSpektrumMax);
    if (FIsFS)
        v -= APegelFS;
    const TVuBand band = SpektrumBand(ARect, ABand);
    const double top = SpektrumPegelToPos(v, FScale, FLayout.SpecTic, ARect.bottom());
    // Each segment is filled from its own start level up to the common top at the value, so the
    // rectangles overlap and the segment drawn last shows where they share space.
    for (const TVuSegment& seg : VuSegments(v, FScale)) {
        // Stufe 1 is yellow and any Stufe other than 0 and 1 red; only Stufe 0 takes the mode's
        // colour, brighter for the middle band.
        TAlphaColor color = seg.Stufe == 1 ? kGelb : kRot;
        if (seg.Stufe == 0)
            color =
                FIsFS ? (AMitte ? kSpecFSMitte : kSpecFS) : (AMitte ? kSpecPegelMitte : kSpecPegel);
        FCanvas->FillColor = color;
        const double bottom = SpektrumPegelToPos(seg.From, FScale, FLayout.SpecTic, ARect.bottom());
        FCanvas->FillRect(VuDrawableRect(band.X1, top, band.X2, bottom), 1);
    }
}

void TVuMeterHelper::ZeichneInfo() {
    const double f = FLayout.VuFontSize;
    const int rows = FHasVU1 ? 2 : 1;
    for (int k = 0; k < rows; ++k) {
        const TRectF& row = k == 0 ? FLayout.VuRect0 : FLayout.VuRect1;
        const TRectF cell =
            RectF(FLayout.RectInfo.left(), row.top(), FLayout.RectInfo.right(), row.bottom());
        const QString section = KanalSection(k);
        // The filter name is drawn at three times the layout's font size at the cell's top, the
        // "kalibriert" label at its bottom at the plain size.
        CanvasSetFont(*FCanvas, fsBold, FColorFont, static_cast<float>(3 * f));
        FCanvas->FillText(cell, FIniInfo->ReadString(section, QStringLiteral("Filter"), "?"), false,
                          1, TTextAlign::Center, TTextAlign::Leading);
        // A missing "Kalibriert" key counts as not calibrated: red and struck out.
        if (FIniKaliKori->ReadBoolJN(section, QStringLiteral("Kalibriert"), false))
            CanvasSetFont(*FCanvas, fsBold, kKalibriert, static_cast<float>(f));
        else
            CanvasSetFont(*FCanvas, fsBold | fsStrikeOut, kNichtKalibriert, static_cast<float>(f));
        FCanvas->FillText(cell, QStringLiteral("kalibriert"), false, 1, TTextAlign::Center,
                          TTextAlign::Trailing);
    }
    // The scale labels and bar texts that follow are regular.
    CanvasSetFont(*FCanvas, 0, 0xFF000000, static_cast<float>(f));
}

void TVuMeterHelper::ZeichneVuSkalen() {
    FCanvas->Font.Size = FLayout.VuFontSize;
    FCanvas->FillColor = FColorFont;
    const TVuTickRange ticks = VuTickRange(FScale);
    if (ticks.Empty())
        return;
    const TRectF& row0 = FLayout.VuRect0;
    const TRectF& row1 = FLayout.VuRect1;
    // Each whole dB from First to Last gets a line in both rows, and only multiples of 10 a label,
    // in a 100-wide box centred on the line: for 60 to 120 that is 61 lines and 7 labels.
    for (int v = ticks.First; v <= ticks.Last; ++v) {
        const double x = VuDrawable(VU_PegelToPos(v));
        FCanvas->StrokeColor = FColorStroke;
        FCanvas->StrokeThickness = VuTickThickness(v);
        FCanvas->DrawLine(QPointF(x, row0.top()), QPointF(x, row0.bottom()), 1);
        if (FHasVU1)
            FCanvas->DrawLine(QPointF(x, row1.top()), QPointF(x, row1.bottom()), 1);
        if (v % 10 == 0)
            FCanvas->FillText(
                RectF(x - 50, FLayout.RectSkala.top(), x + 50, FLayout.RectSkala.bottom()),
                QString::number(v), false, 1, TTextAlign::Center, TTextAlign::Center);
    }
}

void TVuMeterHelper::ZeichneVuBalken() {
    const int rows = FHasVU1 ? 2 : 1;
    for (int k = 0; k < rows; ++k) {
        const QString section = KanalSection(k);
        const TRectF& row = k == 0 ? FLayout.VuRect0 : FLayout.VuRect1;
        // In level mode nothing is subtracted; a missing value key reads as 0.
        const double fs = FIsFS ? FPegelFS[k] : 0;
        for (int j = 0; j < ShownBalken(); ++j) {
            const TBalkenPosition& bar = FBalkenPosition[k][j];
            const double v = FIniMom->ReadFloat(section, bar.Source, 0) - fs;
            ZeichneBalken(bar, j, v, row);
        }
        // The peaks are drawn after all bars of the row, so they lie over them, and the "Lpeak"
        // marker over the "Lpeak5" one.
        ZeichnePeak(FIniMom->ReadFloat(section, QStringLiteral("Lpeak5"), 0) - fs, kPeak5, row);
        ZeichnePeak(FIniMom->ReadFloat(section, QStringLiteral("Lpeak"), 0) - fs, kPeak, row);
    }
}

void TVuMeterHelper::ZeichneBalken(const TBalkenPosition& ABalken, int AIndex, double AWert,
                                   const TRectF& ARowRect) {
    const TRectF& r = ABalken.FRect;
    const double xValue = BalkenPos(AWert);
    for (const TVuSegment& seg : VuSegments(AWert, FScale)) {
        FCanvas->FillColor = seg.Stufe == 0 ? FColorGruen : seg.Stufe == 1 ? FColorGelb : FColorRot;
        FCanvas->FillRect(VuDrawableRect(BalkenPos(seg.From), r.top(), xValue, r.bottom()), 1);
    }

    const double f = FLayout.VuFontSize;
    const double w = FLayout.GesamtRect.width();
    FCanvas->FillColor = FColorFont;
    FCanvas->Font.Size = f;
    if (FLayout.GesamtRect.height() < 120) {
        // A low panel has room for one value per row: the second bar's.
        if (AIndex == 1)
            FCanvas->FillText(RectF(w - 48, ARowRect.top(), w - 2, ARowRect.bottom()),
                              FormatLevel(AWert), false, 1, TTextAlign::Leading,
                              TTextAlign::Center);
        return;
    }
    // Otherwise a bar gets its value and letter only when it is more than half the font size tall;
    // the negated test also skips a NaN height.
    if (!(r.height() > f / 2))
        return;
    const TRectF valueRect = VuDrawableRect(w - 48, r.top(), w - 2, r.bottom());
    FCanvas->FillText(valueRect, FormatLevel(AWert), false, 1, TTextAlign::Leading,
                      TTextAlign::Center);
    const TRectF kurzRect =
        VuDrawableRect(ARowRect.left(), r.top(), ARowRect.left() + 30, r.bottom());
    FCanvas->FillText(kurzRect, QString(ABalken.Kurz), false, 1, TTextAlign::Leading,
                      TTextAlign::Center);
}

void TVuMeterHelper::ZeichnePeak(double ALevel, TAlphaColor AColor, const TRectF& ARowRect) {
    const double start = FIsFS ? -90 : FScale.VuMin;
    // Markers below the scale start are not drawn: -90 in full-scale mode, VuMin in level mode;
    // the negated test also skips a NaN level.
    if (!(ALevel >= start))
        return;
    const double x = VuDrawable(BalkenPos(ALevel));
    const QPointF oben(x, ARowRect.top()), unten(x, ARowRect.bottom());
    // When VuPeakRand gives a colour for the marker against the three range colours, a line of
    // kPeakRandDicke in that colour is drawn first, under the marker.
    if (const auto rand = VuPeakRand(AColor, {FColorGruen, FColorGelb, FColorRot})) {
        FCanvas->StrokeColor = *rand;
        FCanvas->StrokeThickness = kPeakRandDicke;
        FCanvas->DrawLine(oben, unten, 1);
    }
    FCanvas->StrokeColor = AColor;
    FCanvas->StrokeThickness = kPeakDicke;
    FCanvas->DrawLine(oben, unten, 1);
}
