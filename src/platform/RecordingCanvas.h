#pragma once

#include "Canvas.h"

#include <QList>

// A canvas that draws nothing and remembers every call with the state in force, so tests can
// assert exact geometry and colours. Text is measured as on a 96-dpi screen.
class TRecordingCanvas : public TCanvas {
public:
    enum class Kind { Rect, Line, Ellipse, Text, Bitmap };
    struct Op {
        Kind kind;
        TRectF rect;      // Rect, Ellipse, Text: the rectangle; Bitmap: destination
        TRectF src;       // Bitmap: source part
        QPointF from, to; // Line
        QString text;     // Text
        bool wordWrap = false;
        TTextAlign hAlign = TTextAlign::Leading, vAlign = TTextAlign::Leading;
        double opacity = 1;
        TAlphaColor fill = 0, stroke = 0;
        double thickness = 0;
        TFont font;
        QSize imageSize; // Bitmap
    };

    QList<Op> Ops;

    void FillRect(const TRectF& rect, double opacity = 1) override;
    void DrawLine(const QPointF& from, const QPointF& to, double opacity = 1) override;
    void FillEllipse(const TRectF& rect, double opacity = 1) override;
    void FillText(const TRectF& rect, const QString& text, bool wordWrap, double opacity,
                  TTextAlign hAlign, TTextAlign vAlign) override;
    void DrawBitmap(const QImage& image, const TRectF& src, const TRectF& dst, double opacity = 1,
                    bool highSpeed = false) override;

    // The recorded calls of one kind, in order.
    QList<Op> OfKind(Kind kind) const;

private:
    Op Snapshot(Kind kind) const;
};
