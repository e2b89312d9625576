// The value grid's size from what the platform's font needs.
#include "uXL2Grid.h"

#include <gtest/gtest.h>

namespace {

TEST(XL2Grid, GrowsOnlyWhereTheContentsNeedIt) {
    struct Case {
        const char* name;
        XL2Grid::Needs needs;
        int columns[3];
        int rowHeight, width, height;
    };
    const Case cases[] = {
        // Small text and no header: the grid's own size.
        {"fits", {{40, 30, 30}, 16, 0, 1}, {66, 60, 60}, 21, 189, 173},
        // A header: eight rows of 21 no longer fit in 173.
        {"header", {{59, 20, 20}, 17, 18, 1}, {66, 60, 60}, 21, 189, 188},
        // A large font: the caption column and every row grow, and the grid with them.
        {"large font", {{84, 30, 61}, 24, 24, 2}, {84, 60, 61}, 24, 209, 220},
    };
    for (const Case& c : cases) {
        const XL2Grid::Layout l = XL2Grid::Arrange(c.needs);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(l.columnWidths[col], c.columns[col]) << c.name << " column " << col;
        EXPECT_EQ(l.rowHeight, c.rowHeight) << c.name;
        EXPECT_EQ(l.width, c.width) << c.name;
        EXPECT_EQ(l.height, c.height) << c.name;
    }
}

} // namespace
