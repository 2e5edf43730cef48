/*
 * Checks how radioChoiceCells() divides a radio group among its choices. The cells fill each
 * column downwards before the next one starts, inside a margin of 8 at the sides, 14 at the top
 * and 2 at the bottom.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Dialog.h"

namespace morravix {
namespace {

TEST(RadioChoiceCells, FillColumnByColumnBelowTheTitle) {
    // Five choices in three columns: two rows, the last column holding one.
    const ControlSpec group{.name = "ModeRG", .kind = ControlKind::RadioGroup, .width = 316, .height = 56,
                            .items = {"a", "b", "c", "d", "e"}, .columns = 3};
    // (316 - 2 * 8) / 3 = 100 wide; (56 - 14 - 2) / 2 = 20 high.
    const std::vector<Rect> expected{
        {8, 14, 108, 34},   {8, 34, 108, 54},   // first column
        {108, 14, 208, 34}, {108, 34, 208, 54}, // second
        {208, 14, 308, 34},                     // third
    };
    EXPECT_EQ(radioChoiceCells(group), expected);
}

TEST(RadioChoiceCells, OneRowPutsTheChoicesSideBySide) {
    const ControlSpec group{.kind = ControlKind::RadioGroup, .width = 177, .height = 33, .items = {"A", "B"},
                            .columns = 2};
    // (177 - 2 * 8) / 2 = 80 wide, with the odd pixel dropped, and 33 - 14 - 2 = 17 high.
    const std::vector<Rect> expected{{8, 14, 88, 31}, {88, 14, 168, 31}};
    EXPECT_EQ(radioChoiceCells(group), expected);
}

TEST(RadioChoiceCells, NoColumnsCountAsOneAndCellsKeepAPixel) {
    const ControlSpec group{.kind = ControlKind::RadioGroup, .width = 40, .height = 10, .items = {"A", "B"},
                            .columns = 0};
    // The height would be (10 - 14 - 2) / 2 = -3, so each row is raised to one pixel.
    const std::vector<Rect> expected{{8, 14, 32, 15}, {8, 15, 32, 16}};
    EXPECT_EQ(radioChoiceCells(group), expected);
    // Without choices there are no cells.
    EXPECT_TRUE(radioChoiceCells(ControlSpec{.kind = ControlKind::RadioGroup, .width = 40, .height = 40}).empty());
}

} // namespace
} // namespace morravix
