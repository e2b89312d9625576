#pragma once

#include "Canvas.h"

#include <gtest/gtest.h>

// The four edges of a drawn rectangle, each within tolerance of the expected value.
inline void ExpectRect(const TRectF& r, double left, double top, double right, double bottom,
                       double tolerance = 1e-9) {
    EXPECT_NEAR(r.left(), left, tolerance);
    EXPECT_NEAR(r.top(), top, tolerance);
    EXPECT_NEAR(r.right(), right, tolerance);
    EXPECT_NEAR(r.bottom(), bottom, tolerance);
}
