/*
 * Each drawing override takes a Snapshot of the state then in force, adds its own arguments and
 * appends the Op to Ops, so Ops holds the calls in the order they were made; OfKind filters them
 * without changing Ops.
 */
#include "RecordingCanvas.h"

// Copies fill, stroke, thickness and font at call time, so a later change to the canvas leaves
// earlier Ops as they were.
TRecordingCanvas::Op TRecordingCanvas::Snapshot(Kind kind) const {
    Op op;
    op.kind = kind;
    op.fill = FillColor;
    op.stroke = StrokeColor;
    op.thickness = StrokeThickness;
    op.font = Font;
    return op;
}

void TRecordingCanvas::FillRect(const TRectF& rect, double opacity) {
    Op op = Snapshot(Kind::Rect);
    op.rect = rect;
    op.opacity = opacity;
    Ops.append(op);
}

void TRecordingCanvas::DrawLine(const QPointF& from, const QPointF& to, double opacity) {
    Op op = Snapshot(Kind::Line);
    op.from = from;
    op.to = to;
    op.opacity = opacity;
    Ops.append(op);
}

void TRecordingCanvas::FillEllipse(const TRectF& rect, double opacity) {
    Op op = Snapshot(Kind::Ellipse);
    op.rect = rect;
    op.opacity = opacity;
    Ops.append(op);
}

void TRecordingCanvas::FillText(const TRectF& rect, const QString& text, bool wordWrap,
                                double opacity, TTextAlign hAlign, TTextAlign vAlign) {
    Op op = Snapshot(Kind::Text);
    op.rect = rect;
    op.text = text;
    op.wordWrap = wordWrap;
    op.opacity = opacity;
    op.hAlign = hAlign;
    op.vAlign = vAlign;
    Ops.append(op);
}

void TRecordingCanvas::DrawBitmap(const QImage& image, const TRectF& src, const TRectF& dst,
                                  double opacity, bool /*highSpeed*/) {
    Op op = Snapshot(Kind::Bitmap);
    op.rect = dst;
    op.src = src;
    op.opacity = opacity;
    // Only the image's size is kept, not its pixels; highSpeed is not recorded.
    op.imageSize = image.size();
    Ops.append(op);
}

QList<TRecordingCanvas::Op> TRecordingCanvas::OfKind(Kind kind) const {
    QList<Op> out;
    for (const Op& op : Ops)
        if (op.kind == kind)
            out.append(op);
    return out;
}
