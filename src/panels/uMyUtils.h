#pragma once

#include "Canvas.h"

#include <QImage>
#include <QSizeF>
#include <QString>

// Drawing rules shared by the panels: text fitting, setting a canvas font, fitting a picture.

// Bounding box of text laid out on one line in font, in canvas units (pixels at 96 dpi), the
// same measure TCanvas::TextExtent gives when font is the canvas's font.
QSizeF MeasureText(const TFont& font, const QString& text);

// Largest size, not above font.Size, at which text fills at most 92 % of rect's width and
// height. Measured once at the current size and scaled linearly; changes neither font nor
// canvas.
float CalcFontSize(const TCanvas& canvas, const TFont& font, const QString& text,
                   const TRectF& rect);
// The same rule where no canvas is at hand (layout in Resize): the measure is the canvas's.
float CalcFontSize(const TFont& font, const QString& text, const TRectF& rect);

// Size at which text is drawn in font, whose size was fitted to sample in rect: the font's own
// size for a text no wider than the sample, else the fit rule applied to text itself, so that a
// value with more digits than the sample still fits whole instead of running over the edges.
float CalcFontSizeBeyondSample(const TFont& font, const QString& text, const QString& sample,
                               const TRectF& rect);

// Sets the canvas's fill colour, font size and font style; the family stays.
void CanvasSetFont(TCanvas& canvas, TFontStyles style, TAlphaColor color, float size);

// Rectangle into which BitmapEinpassen draws a picture of bitmapSize: aspect kept, centred in
// rect, shrunk by 5 % of its size on every side.
TRectF BitmapEinpassenRect(const QSizeF& bitmapSize, const TRectF& rect);

// Draws the whole picture into rect by BitmapEinpassenRect, opacity 1, smooth sampling.
void BitmapEinpassen(TCanvas& canvas, const QImage& bitmap, const TRectF& rect);

// A number read from a document as a single; a value that is no finite single (NaN, infinity,
// beyond the single range) gives fallback, so bad input never reaches a comparison or a format.
float ToSingle(double value, float fallback);
