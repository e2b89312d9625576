/*
 * Implements the logo panel. Resize splits the panel into a logo area (top three quarters) and a
 * clock strip (bottom quarter) and fits the clock font. LoadIniValues chooses light or dark mode
 * and then calls Resize itself. Paint draws the current time first, then the picture chosen by
 * LogoIndex and LogoBild, fitted into the logo area.
 */
#include "uLogo.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "Panel.h"
#include "foLogos.h"
#include "uMyUtils.h"

TLogoHelper::TLogoHelper() {
    FFontUhrzeit.Family = QStringLiteral("Arial");
}

TLogoHelper::~TLogoHelper() = default;

std::unique_ptr<TLogoHelper> TLogoHelper::Init(TPanel* APanel) {
    auto helper = std::make_unique<TLogoHelper>();
    helper->SetPanel(APanel);
    return helper;
}

void TLogoHelper::LoadIniValues(TCustomIniFile* AIni, const QString& ASec,
                                const QString& /*APre*/) {
    FLogoDunkel = AIni && AIni->ReadBool(ASec, QStringLiteral("LogoInvers"), false);
    FColorFont = FLogoDunkel ? 0xFFFFFFFF : 0xFF000000;
    Resize();
}

void TLogoHelper::Resize() {
    // Without a panel, both areas come out empty.
    const double w = FPanel ? FPanel->Width() : 0;
    const double h = FPanel ? FPanel->Height() : 0;
    FRectUhrzeit = RectF(0, 0.75 * h, w, h);
    FRectLogo = RectF(0, 0, w, 0.75 * h);
    // 120 is only the start size. CalcFontSize can only shrink it, down to what lets an
    // eight-character "23:59:59" fit the clock strip.
    FFontUhrzeit.Size = 120;
    FFontUhrzeit.Style = fsBold;
    FFontUhrzeit.Size = CalcFontSize(FFontUhrzeit, QStringLiteral("23:59:59"), FRectUhrzeit);
}

int TLogoHelper::LogoIndex(const TRectF& rectLogo, bool dark) {
    // A ratio above 2.5 picks a wide picture: 600 by 200 gives 3.0, so index 2, or 3 when dark.
    // The 0.001 avoids dividing by zero for an empty area.
    const double ratio = rectLogo.width() / (rectLogo.height() + 0.001);
    return 2 * (ratio > 2.5 ? 1 : 0) + (dark ? 1 : 0);
}

const QImage& TLogoHelper::LogoBild(const TfrmLogos& logos, int index) {
    // Any index outside 1..3 falls back to the tall light picture.
    switch (index) {
    case 1:
        return logos.imgHochDunkel;
    case 2:
        return logos.imgBreit;
    case 3:
        return logos.imgBreitDunkel;
    default:
        return logos.imgHoch;
    }
}

void TLogoHelper::Paint(TCanvas& Canvas, const TRectF& /*ARect*/) {
    UpdateUhrzeit(Canvas);
    // The holder of the pictures is created right after the main window; before that there is
    // nothing to draw.
    if (!frmLogos)
        return;
    BitmapEinpassen(Canvas, LogoBild(*frmLogos, LogoIndex(FRectLogo, FLogoDunkel)), FRectLogo);
}

void TLogoHelper::UpdateUhrzeit(TCanvas& Canvas) {
    Canvas.FillColor = FColorFont;
    const QString text = FormatDateTime(QStringLiteral("hh:mm:ss"), Now());
    Canvas.Font = FFontUhrzeit;
    Canvas.FillText(FRectUhrzeit, text, false, 1, TTextAlign::Center, TTextAlign::Center);
}
