/*
 * Arrange takes, for each column and for the row height, the larger of the designed and the
 * measured size, then adds the frame and, for the height, the header, never going below 189 x 173.
 */
#include "uXL2Grid.h"

#include <algorithm>

namespace XL2Grid {

Layout Arrange(const Needs& needs) {
    Layout l;
    int width = 2 * needs.frameWidth;
    for (int c = 0; c < kColumns; ++c) {
        l.columnWidths[c] = std::max(kColumnWidths[c], needs.columnWidths[c]);
        width += l.columnWidths[c];
    }
    l.rowHeight = std::max(kRowHeight, needs.rowHeight);
    l.width = std::max(kWidth, width);
    l.height =
        std::max(kHeight, 2 * needs.frameWidth + needs.headerHeight + kShownRows * l.rowHeight);
    return l;
}

} // namespace XL2Grid
