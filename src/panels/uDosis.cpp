/*
 * Draws the dose panel. Init stores the panel and the three station documents. LoadIniValues reads
 * the text colour, both reference levels, the filter names and the channel count, then Resize
 * builds the geometry with the DosisLayout functions. Paint uses the canvas only while it runs. It
 * reads the time dose and each shown channel's dose, then draws the scale, the running symbol and
 * the time dose, followed by each channel's name, level, background, bar and percentage. GetDosis
 * and GetLegende report what the last Paint read.
 */
#include "uDosis.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "uMyUtils.h"
#include "uStringIniFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TAlphaColor kGrau = 0xFF808080;
constexpr TAlphaColor kSchwarz = 0xFF000000;
constexpr TAlphaColor kRot = 0xFFFF0000;

const QString& Allgemein() {
    static const QString s = QStringLiteral("Allgemein");
    return s;
}

// Any channel other than 0 maps to "Kanal 1".
QString KanalSection(int aKanal) {
    return aKanal == 0 ? QStringLiteral("Kanal 0") : QStringLiteral("Kanal 1");
}

// A reference level below 72 dB is taken for a slip and replaced by the usual 99 dB.
double Bezugspegel(double level) {
    // Example: a stored 65 gives 99, while 85 and 72 are kept.
    return level < 72 ? 99 : level;
}

// GetDosis uses " %" with a space; the painted texts use "%" without one.
QString Prozent(double value, const QString& suffix) {
    return FormatFloat(QStringLiteral("0.0"), value) + suffix;
}

} // namespace

std::unique_ptr<TDosisHelper> TDosisHelper::Init(TPanel* APanel, TStringIniFile* AIniMom,
                                                 TStringIniFile* AIniDos,
                                                 TStringIniFile* AIniInfo) {
    auto helper = std::make_unique<TDosisHelper>();
    helper->SetPanel(APanel);
    helper->FIniMom = AIniMom;
    helper->FIniDos = AIniDos;
    helper->FIniInfo = AIniInfo;
    return helper;
}

// The reference keys are APre + "1" and APre + "2", with a default of 99. FIniInfo must be set,
// because it is read without a check.
void TDosisHelper::LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre) {
    FColorFont = static_cast<TAlphaColor>(
        AIni->ReadInteger(ASec, QStringLiteral("Schrift"), static_cast<int>(kSchwarz)));
    for (int k = 0; k < 2; ++k) {
        FDosis100[k] = Bezugspegel(AIni->ReadFloat(ASec, APre + QString::number(k + 1), 99));
        FKanalname[k] = FIniInfo->ReadString(KanalSection(k), QStringLiteral("Filter"), {});
    }
    // The second channel is shown only when Kanalzahl is exactly 2; a missing key counts as one
    // channel.
    FHasDosis1 = FIniInfo->ReadInteger(Allgemein(), QStringLiteral("Kanalzahl"), 1) == 2;
    Resize();
}

void TDosisHelper::Resize() {
    const double w = FPanel ? FPanel->Width() : 0;
    const double h = FPanel ? FPanel->Height() : 0;
    FLayout = DosisLayout(w, h, FHasDosis1);
}

// The dose is the one read by the last Paint; before any paint it is 0.
QString TDosisHelper::GetDosis(int aKanal) const {
    return Shown(aKanal) ? Prozent(FDosis[aKanal], QStringLiteral(" %")) : QString();
}

QString TDosisHelper::GetLegende(int aKanal) const {
    return Shown(aKanal)
               ? QStringLiteral("bez. ") + FormatFloat(QStringLiteral("0.0"), FDosis100[aKanal])
               : QString();
}

// FCanvas must be set first, because every Paint helper draws through it, and it is cleared
// afterwards. The time dose is read before the scale, which prints it, and before the backgrounds,
// which it divides. A hidden channel's dose is not read.
void TDosisHelper::Paint(TCanvas& ACanvas, const TRectF& /*ARect*/) {
    FCanvas = &ACanvas;
    FZeitdosis = FIniDos->ReadFloat(Allgemein(), QStringLiteral("Zeitdosis"), 0);
    PaintSkala();
    for (int k = 0; k < 2; ++k) {
        if (!Shown(k))
            continue;
        PaintKanalname(k);
        FDosis[k] = FIniDos->ReadFloat(KanalSection(k), QStringLiteral("DosisLimiter"), 0);
        PaintDosis(k);
    }
    FCanvas = nullptr;
}

void TDosisHelper::FitAndDraw(const QString& text, const TRectF& rect, TTextAlign hAlign,
                              TTextAlign vAlign) {
    const float size = CalcFontSize(*FCanvas, FCanvas->Font, text, rect);
    // The negated test also rejects a NaN size.
    if (!(size > 0))
        return;
    FCanvas->Font.Size = size;
    FCanvas->FillText(rect, text, false, 1, hAlign, vAlign);
}

void TDosisHelper::PaintSkala() {
    const TRectF& strip = FLayout.RectSkala;
    const TDosisSkala skala = DosisSkala(strip);
    const double hs = strip.height();
    const double fs = skala.FontSize;
    FCanvas->StrokeColor = kGrau;
    // The numbers and the time dose are regular, whatever another panel left on the canvas.
    FCanvas->Font.Style = 0;
    FCanvas->Font.Size = fs;
    FCanvas->StrokeThickness = skala.Thickness;
    const double cy = strip.center().y();
    // Ticks run every Spacing percent up to 150. A spacing of 20 gives 0, 20 … 140, so 150 gets no
    // tick; a spacing of 50 gives 0, 50, 100 and 150. Each label gets a box 0.8 spacings wide.
    for (int p = 0; p <= 150; p += skala.Spacing) {
        const double x = Proz2Pos(p);
        FCanvas->DrawLine(QPointF(x, strip.top()), QPointF(x, strip.top() + hs / 4), 1);
        FCanvas->DrawLine(QPointF(x, strip.bottom() - hs / 4), QPointF(x, strip.bottom()), 1);
        FCanvas->FillColor = kGrau;
        FCanvas->FillText(RectF(Proz2Pos(p - 0.4 * skala.Spacing), cy - 0.6 * fs,
                                Proz2Pos(p + 0.4 * skala.Spacing), cy + 0.6 * fs),
                          QString::number(p), false, 1, TTextAlign::Center, TTextAlign::Center);
    }

    // Running symbol: a dot while measuring, a pause sign once a measurement has run.
    FCanvas->FillColor = FColorFont;
    const TRectF box = DosisSymbolBox(FLayout);
    // FJemalsGestartet is set and never cleared here. A stopped measurement shows two bars, each a
    // third of the box wide, only after one has been seen running. A zero-width box (the
    // full-width layout) draws no symbol.
    const bool messung = FIniMom->ReadBoolJN(Allgemein(), QStringLiteral("Messung"), false);
    if (messung)
        FJemalsGestartet = true;
    if (box.width() > 0) {
        if (messung) {
            FCanvas->FillEllipse(box, 1);
        } else if (FJemalsGestartet) {
            const double third = box.width() / 3;
            FCanvas->FillRect(RectF(box.left(), box.top(), box.left() + third, box.bottom()), 1);
            FCanvas->FillRect(RectF(box.right() - third, box.top(), box.right(), box.bottom()), 1);
        }
    }

    // The time dose is fitted, starting from twice the scale's font size, into the part of the
    // strip right of PosRight.
    FCanvas->Font.Size = 2 * fs;
    FitAndDraw(Prozent(FZeitdosis, QStringLiteral("%")),
               RectF(FLayout.PosRight, strip.top(), strip.right(), strip.bottom()),
               TTextAlign::Center, TTextAlign::Center);
}

void TDosisHelper::PaintKanalname(int aKanal) {
    // The name box runs from the bar's left edge to 4 units before the scale starts. The name
    // starts at 50 bold and the level at 25 regular, and FitAndDraw shrinks both to fit.
    TRectF box = FLayout.RectDosis[aKanal];
    box.setRight(FLayout.PosLeft - 4);
    // Channel 1 has its name on top, channel 2 (below the scale) at the bottom.
    const TTextAlign nameAlign = aKanal == 0 ? TTextAlign::Leading : TTextAlign::Trailing;
    const TTextAlign pegelAlign = aKanal == 0 ? TTextAlign::Trailing : TTextAlign::Leading;
    FCanvas->FillColor = FColorFont;
    FCanvas->Font.Size = 50;
    FCanvas->Font.Style = fsBold;
    FitAndDraw(FKanalname[aKanal], box, TTextAlign::Center, nameAlign);
    FCanvas->Font.Size = 25;
    FCanvas->Font.Style = 0;
    FitAndDraw(FormatFloat(QStringLiteral("0.0 dB"), FDosis100[aKanal]), box, TTextAlign::Center,
               pegelAlign);
}

void TDosisHelper::PaintDosis(int aKanal) {
    const double d = FDosis[aKanal];
    // The backgrounds are filled in list order, then the black bar over them, then the percentage.
    // Above 150 % the text sits on the bar and is drawn in red.
    for (const TDosisSegment& seg : DosisHintergrund(FZeitdosis)) {
        FCanvas->FillColor = seg.Color;
        FCanvas->FillRect(DosisSegmentRect(FLayout, aKanal, seg), 1);
    }
    FCanvas->FillColor = kSchwarz;
    FCanvas->FillRect(DosisBalken(FLayout, aKanal, d), 1);

    const TDosisText text = DosisTextBox(FLayout, aKanal, d);
    FCanvas->FillColor = text.AufBalken ? kRot : FColorFont;
    FCanvas->Font.Size = 50;
    FCanvas->Font.Style = fsBold;
    FitAndDraw(Prozent(d, QStringLiteral("%")), text.Rect, TTextAlign::Center, TTextAlign::Center);
}
