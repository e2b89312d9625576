#pragma once

#include "Canvas.h"
#include "RecordingCanvas.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

// The four edges of a drawn rectangle, each within tolerance of the expected value.
inline void ExpectRect(const TRectF& r, double left, double top, double right, double bottom,
                       double tolerance = 1e-9) {
    EXPECT_NEAR(r.left(), left, tolerance);
    EXPECT_NEAR(r.top(), top, tolerance);
    EXPECT_NEAR(r.right(), right, tolerance);
    EXPECT_NEAR(r.bottom(), bottom, tolerance);
}

// The texts drawn on a recording canvas that read exactly text, in drawing order.
inline QList<TRecordingCanvas::Op> TextsOf(const TRecordingCanvas& c, const QString& text) {
    QList<TRecordingCanvas::Op> out;
    for (const TRecordingCanvas::Op& op : c.OfKind(TRecordingCanvas::Kind::Text))
        if (op.text == text)
            out.append(op);
    return out;
}
