/*
 * Drives one large display area of the overview. Init stores the panel and the two live value
 * documents. LoadIniValues reads a preset's thresholds, colours, value name and channel, and looks
 * the name up in the info document's catalogue to get a source key and a document tag. It then
 * builds the legend and calls Resize, which places the value and legend boxes and fits both fonts.
 * At every Paint, QueryValue reads the chosen channel from the tagged document, formats it and
 * picks the fill and text colours by threshold.
 */
#include "uAnzeigepanels.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "uMyUtils.h"

#include <algorithm>

namespace {

// The value font is fitted to this text, the widest of the usual levels.
const QString& ZahlMuster() {
    static const QString s = QStringLiteral("199,9");
    return s;
}

// Colours are stored as integers, so the colour is cast through int for both the default and the
// result.
TAlphaColor ReadColor(TCustomIniFile* ini, const QString& section, const QString& key,
                      TAlphaColor def) {
    return static_cast<TAlphaColor>(ini->ReadInteger(section, key, static_cast<int>(def)));
}

} // namespace

// Only the family is fixed here; sizes and styles are set by Resize and SetLegende.
TAnzeigeBereichHelper::TAnzeigeBereichHelper() {
    FFontZahl.Family = QStringLiteral("Arial");
    FFontLegende.Family = QStringLiteral("Arial");
}

TAnzeigeBereichHelper::~TAnzeigeBereichHelper() = default;

// Until LoadIniValues runs, every threshold and colour is 0 and FIni is empty, so QueryValue reads
// no document and paints 0 in the colours of the top band, which are still 0.
std::unique_ptr<TAnzeigeBereichHelper>
TAnzeigeBereichHelper::Init(TPanel* APanel, TCustomIniFile* AIniMom, TCustomIniFile* AIniDos) {
    auto helper = std::make_unique<TAnzeigeBereichHelper>();
    helper->SetPanel(APanel);
    helper->FIniMom = AIniMom;
    helper->FIniDos = AIniDos;
    return helper;
}

// With AIni null, only the legend prefix is rebuilt (from the previous channel and value) and the
// layout is refitted.
void TAnzeigeBereichHelper::LoadIniValues(TCustomIniFile* AIni, TCustomIniFile* AIniInfo,
                                          const QString& ASec, const QString& APre) {
    if (AIni) {
        FInvers = AIni->ReadBool(ASec, APre + QStringLiteral("Invers"), false);
        // The thresholds default to 60, 90 and 99 when their keys are missing.
        FMin = ToSingle(AIni->ReadFloat(ASec, APre + QStringLiteral("Min"), 60), 60);
        FGelb = ToSingle(AIni->ReadFloat(ASec, APre + QStringLiteral("Gelb"), 90), 90);
        FRot = ToSingle(AIni->ReadFloat(ASec, APre + QStringLiteral("Rot"), 99), 99);

        // The colour keys have no prefix, so both display areas of a preset share the band and
        // text colours; thresholds, inversion, value and channel are read per prefix.
        const TAlphaColor gruen = ReadColor(AIni, ASec, QStringLiteral("Gruen"), 0xFF008000);
        const TAlphaColor gelb = ReadColor(AIni, ASec, QStringLiteral("Gelb"), 0xFFFFFF00);
        const TAlphaColor rot = ReadColor(AIni, ASec, QStringLiteral("Rot"), 0xFFFF0000);
        if (!FInvers) {
            FMinFarbe = gruen;
            FGelbFarbe = gelb;
            FRotFarbe = rot;
            const TAlphaColor schrift =
                ReadColor(AIni, ASec, QStringLiteral("Schrift"), 0xFF000000);
            FMinSchrift = schrift;
            FGelbSchrift = schrift;
            FRotSchrift = schrift;
        } else {
            // Nothing is filled in inverse colouring: the text itself takes the band colour.
            FMinSchrift = gruen;
            FGelbSchrift = gelb;
            FRotSchrift = rot;
        }

        // The first AB_1..AB_<Anzahl> section whose Name matches sets FWert, FSource and FIni.
        // With no match, or no info document, all three keep their previous values, so the area
        // keeps showing the previous value.
        const QString name = AIni->ReadString(ASec, APre + QStringLiteral("Wert"), QString());
        if (AIniInfo) {
            const int count =
                AIniInfo->ReadInteger(QStringLiteral("AB_Allgemein"), QStringLiteral("Anzahl"), 0);
            for (int i = 1; i <= count; ++i) {
                const QString section = QStringLiteral("AB_") + QString::number(i);
                if (AIniInfo->ReadString(section, QStringLiteral("Name"), QString()) == name) {
                    // An empty name matches no entry, not even one without a name.
                    if (name.isEmpty())
                        break;
                    FWert = name;
                    FSource = AIniInfo->ReadString(section, QStringLiteral("Source"), QString());
                    FIni = AIniInfo->ReadString(section, QStringLiteral("Ini"), QString());
                    break;
                }
            }
        }

        // For example, "Max (Kanal 1, Kanal 2)" gives 2. Any other text gives -1, which QueryValue
        // shows as 0.
        const QString kanal = AIni->ReadString(ASec, APre + QStringLiteral("Kanal"), QString());
        if (kanal == QStringLiteral("Kanal 1"))
            FKanal = 0;
        else if (kanal == QStringLiteral("Kanal 2"))
            FKanal = 1;
        else if (kanal == QStringLiteral("Max (Kanal 1, Kanal 2)"))
            FKanal = 2;
        else
            FKanal = -1;
    }

    // The filter names come from the info document's "Kanal 0" and "Kanal 1" sections and default
    // to A and C. For example, channel 2 with value X gives the legend "Max(A, C) X"; channel -1
    // gives just "X".
    QString f0 = QStringLiteral("A");
    QString f1 = QStringLiteral("C");
    if (AIniInfo) {
        f0 = AIniInfo->ReadString(QStringLiteral("Kanal 0"), QStringLiteral("Filter"), f0);
        f1 = AIniInfo->ReadString(QStringLiteral("Kanal 1"), QStringLiteral("Filter"), f1);
    }
    QString prefix;
    switch (FKanal) {
    case 0:
        prefix = QStringLiteral("(%1) ").arg(f0);
        break;
    case 1:
        prefix = QStringLiteral("(%1) ").arg(f1);
        break;
    case 2:
        prefix = QStringLiteral("Max(%1, %2) ").arg(f0, f1);
        break;
    default:
        break;
    }
    SetLegende(prefix + FWert);
    Resize();
}

// An empty legend keeps the previous font. Otherwise the font is refitted from size 24, regular,
// into FRectLegende, so Resize must have set that box first.
void TAnzeigeBereichHelper::SetLegende(const QString& text) {
    FLegende = text;
    if (text.isEmpty())
        return;
    FFontLegende.Size = 24;
    FFontLegende.Style = 0;
    FFontLegende.Size = CalcFontSize(FFontLegende, text, FRectLegende);
}

// Example: a 500×200 panel gives the value box (20,8)-(480,156) and the legend box
// (10,164)-(490,196). Without a panel, both boxes are empty.
void TAnzeigeBereichHelper::Resize() {
    const double w = FPanel ? FPanel->Width() : 0;
    const double h = FPanel ? FPanel->Height() : 0;
    FRectZahl = RectF(0.04 * w, 0.04 * h, 0.96 * w, 0.78 * h);
    FRectLegende = RectF(0.02 * w, 0.82 * h, 0.98 * w, 0.98 * h);
    FFontZahl.Size = 240;
    FFontZahl.Style = fsBold;
    // Fitting to the fixed sample keeps the base size the same while the value changes.
    FFontZahl.Size = CalcFontSize(FFontZahl, ZahlMuster(), FRectZahl);
    SetLegende(FLegende);
}

void TAnzeigeBereichHelper::QueryValue() {
    // The tag "MOM" selects the live document and "DOSIS" the dose document. Any other tag leaves
    // doc null, and both channels read 0.
    TCustomIniFile* doc = nullptr;
    if (FIni == QStringLiteral("MOM"))
        doc = FIniMom;
    else if (FIni == QStringLiteral("DOSIS"))
        doc = FIniDos;
    float c0 = 0;
    float c1 = 0;
    if (doc) {
        c0 = ToSingle(doc->ReadFloat(QStringLiteral("KANAL 0"), FSource, 0), 0);
        c1 = ToSingle(doc->ReadFloat(QStringLiteral("KANAL 1"), FSource, 0), 0);
    }
    switch (FKanal) {
    case 0:
        FValue = c0;
        break;
    case 1:
        FValue = c1;
        break;
    case 2:
        FValue = std::max(c0, c1);
        break;
    default:
        FValue = 0;
        break;
    }
    FValueText = FormatFloat(QStringLiteral("0.0"), FValue);
    // The checks run from the top band down. With Min 60, Gelb 90 and Rot 99, a value of 95 is
    // yellow, and 55 shows "-" in the lowest band's colours.
    if (FValue >= FRot) {
        FColorBrush = FRotFarbe;
        FColorFont = FRotSchrift;
    } else if (FValue >= FGelb) {
        FColorBrush = FGelbFarbe;
        FColorFont = FGelbSchrift;
    } else {
        FColorBrush = FMinFarbe;
        FColorFont = FMinSchrift;
        if (FValue < FMin)
            FValueText = QStringLiteral("-");
    }
}

// The value is read again at every paint. Assigning Canvas.Font replaces whatever font the canvas
// had. The value's size is computed for the actual text against the sample, and the legend sits at
// the bottom right.
void TAnzeigeBereichHelper::Paint(TCanvas& Canvas, const TRectF& ARect) {
    QueryValue();
    if (!FInvers) {
        Canvas.FillColor = FColorBrush;
        Canvas.FillRect(ARect, 1);
    }
    Canvas.Font = FFontZahl;
    Canvas.Font.Size = CalcFontSizeBeyondSample(FFontZahl, FValueText, ZahlMuster(), FRectZahl);
    Canvas.FillColor = FColorFont;
    Canvas.FillText(FRectZahl, FValueText, false, 1, TTextAlign::Center, TTextAlign::Center);
    Canvas.Font = FFontLegende;
    Canvas.FillColor = FColorFont;
    Canvas.FillText(FRectLegende, FLegende, false, 1, TTextAlign::Trailing, TTextAlign::Trailing);
}
