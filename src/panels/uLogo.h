#pragma once

#include "Canvas.h"

#include <QImage>
#include <QString>
#include <memory>

class TPanel;
class TCustomIniFile;
class TfrmLogos;

// The logo panel: the logo picture in the upper three quarters, the time of day below.
class TLogoHelper {
public:
    TLogoHelper();
    virtual ~TLogoHelper();
    TLogoHelper(const TLogoHelper&) = delete;
    TLogoHelper& operator=(const TLogoHelper&) = delete;

    // APanel belongs to the caller and must outlive the object.
    static std::unique_ptr<TLogoHelper> Init(TPanel* APanel);

    // Reads the dark-logo switch "LogoInvers" of section ASec; APre is not used.
    void LoadIniValues(TCustomIniFile* AIni, const QString& ASec, const QString& APre);
    // Lays out picture and clock areas and fits the clock font.
    void Resize();
    // Draws the clock, then the picture (from frmLogos); ARect is not used.
    void Paint(TCanvas& Canvas, const TRectF& ARect);
    // Draws the current time of day into the clock area.
    void UpdateUhrzeit(TCanvas& Canvas);

    // Index of the picture for a logo area: 0 tall, 1 tall dark, 2 wide, 3 wide dark.
    static int LogoIndex(const TRectF& rectLogo, bool dark);
    // The picture of that index from logos.
    static const QImage& LogoBild(const TfrmLogos& logos, int index);

    TPanel* Panel() const { return FPanel; }
    void SetPanel(TPanel* panel) { FPanel = panel; }
    TAlphaColor ColorFont() const { return FColorFont; }
    bool LogoDunkel() const { return FLogoDunkel; }
    const TFont& FontUhrzeit() const { return FFontUhrzeit; }
    const TRectF& RectLogo() const { return FRectLogo; }
    const TRectF& RectUhrzeit() const { return FRectUhrzeit; }

private:
    TPanel* FPanel = nullptr;
    TAlphaColor FColorFont = 0;
    TFont FFontUhrzeit;
    TRectF FRectLogo;
    TRectF FRectUhrzeit;
    bool FLogoDunkel = false;
};
