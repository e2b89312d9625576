#pragma once

// The size of the instrument dialog's value grid. The grid is laid out as 189 x 173 with
// 21-pixel rows and columns of 66, 60 and 60; where the platform's font needs more, rows and
// columns grow, and the grid grows until it shows its header, all its captioned rows and the
// timer row without scrolling.

namespace XL2Grid {

// Rows that hold something: the seven captioned rows and the timer row.
constexpr int kShownRows = 8;
constexpr int kColumns = 3;
constexpr int kRowHeight = 21;
constexpr int kColumnWidths[kColumns] = {66, 60, 60};
constexpr int kWidth = 189;
constexpr int kHeight = 173;

// What the grid's contents need, as the platform measures them; column widths and row heights
// as section sizes (cell text, margins and grid line).
struct Needs {
    int columnWidths[kColumns] = {};
    int rowHeight = 0;
    int headerHeight = 0;
    int frameWidth = 0; // on each side
};

struct Layout {
    int columnWidths[kColumns] = {};
    int rowHeight = 0;
    int width = 0;
    int height = 0;
};

Layout Arrange(const Needs& needs);

} // namespace XL2Grid
