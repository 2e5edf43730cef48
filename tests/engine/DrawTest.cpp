/*
 * Checks what DrawSprite and FormPaint leave in a window, with DspMode 0 for the round spot (Type
 * A) and other values for the rectangular patch (Type B). A test fills a SaverState with a
 * snapshot and, for DrawSprite, with frames and one figure, then draws into a TestWindow. The
 * expected picture is built separately: expectedSpot or expectedPatch models the figure, and
 * windowWith lays it on an untouched window. Comparing the whole client area also catches pixels
 * drawn outside the figure. The window keeps earlier drawings, so a test that draws a figure again
 * first clears it with setBounds.
 */
#include "tests/engine/EngineFixture.h"

namespace morravix::testing {
namespace {

// What one Type-A draw puts at (x, y): the disc of the snapshot in a black square, the
// frame centred at `frameAt`. Where the snapshot ends, the disc stays white.
Bitmap expectedSpot(const Bitmap& desktop, std::int32_t x, std::int32_t y, std::int32_t d, Size frame,
                    std::optional<std::pair<std::int32_t, std::int32_t>> frameAt) {
    // The square is four pixels wider than the diagonal `d`. The ellipse box below gives corners,
    // not a size, so it covers 2 to d - 1: with d = 5 the square is 9 wide and the box spans
    // pixels 2 to 4.
    const std::int32_t side = d + 4;
    Bitmap disc(side, side, kBlack);
    disc.ellipse({2, 2, d, d}, kWhite, kWhite);
    Bitmap spot(side, side);
    for (std::int32_t j = 0; j < side; ++j) {
        for (std::int32_t i = 0; i < side; ++i) {
            const Pixel under = desktop.pixel(x + i, y + j);
            Pixel value = disc.pixel(i, j) == kWhite ? (under == kInvalidPixel ? kWhite : under) : kBlack;
            // The frame is laid on last and is not cut to the disc, so its opaque pixels also
            // replace black ones of the square. frameOpaque answers false for coordinates outside
            // the frame, negative ones included, so no bounds check is needed here.
            if (frameAt && frameOpaque(i - frameAt->first, j - frameAt->second, frame.width, frame.height)) {
                value = kFrameColour;
            }
            spot.setPixel(i, j, value);
        }
    }
    return spot;
}

// What one Type-B draw puts at (x, y); black where the snapshot ends.
Bitmap expectedPatch(const Bitmap& desktop, std::int32_t x, std::int32_t y, Size frame, bool withFrame) {
    Bitmap patch(frame.width, frame.height);
    for (std::int32_t j = 0; j < frame.height; ++j) {
        for (std::int32_t i = 0; i < frame.width; ++i) {
            // Where the frame is clear, in its first column and last row, the snapshot shows
            // through.
            const bool opaque = withFrame && frameOpaque(i, j, frame.width, frame.height);
            const Pixel under = desktop.pixel(x + i, y + j);
            patch.setPixel(i, j, opaque ? kFrameColour : (under == kInvalidPixel ? kBlack : under));
        }
    }
    return patch;
}

// The window as it must look: untouched but for `drawn` at (x, y), clipped.
Bitmap windowWith(Size client, const Bitmap& drawn, std::int32_t x, std::int32_t y) {
    Bitmap window(client.width, client.height, kUntouched);
    window.draw(x, y, drawn);
    return window;
}

struct Placed {
    std::int32_t x, y;
};

// Draws figure 1 once and answers where it went: the rounded position after its move.
Placed drawOnce(SaverState& state, TestWindow& window, headless::HeadlessSystem& system) {
    // DrawSprite moves the figure before it draws, so the position has to be read from the state
    // afterwards. That keeps the tests free of any assumption about how far one move goes.
    DrawSprite(state, 1, {system, window});
    return {roundToInt32(state.Sprites[1].X), roundToInt32(state.Sprites[1].Y)};
}

// A frame size with the diagonal and the frame offset it must lead to. For 30 x 40 the diagonal is
// 50 and the square 54, so the frame starts at (54 - 30) / 2 = 12 and (54 - 40) / 2 = 7. For 3 x 4
// the square is 9, which gives 3 and 2.5, and the half is dropped.
struct SpotCase {
    std::int32_t width, height, d, frameX, frameY;
};

class TypeASpot : public ::testing::TestWithParam<SpotCase> {};

TEST_P(TypeASpot, DiscOfSnapshotWithFrameCentredInBlackSquare) {
    const SpotCase& c = GetParam();
    SaverState state;
    giveFrames(state, c.width, c.height);
    state.DesktopImage = positionedDesktop(300, 200);
    addSprite(state, 60, 50, 1, 0);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);

    const Placed at = drawOnce(state, window, system);

    const Bitmap spot = expectedSpot(state.DesktopImage, at.x, at.y, c.d, {c.width, c.height},
                                     std::pair{c.frameX, c.frameY});
    EXPECT_EQ(window.client(), windowWith(window.clientSize(), spot, at.x, at.y));
    // Two black pixels on the left and top, four on the right and bottom.
    const std::int32_t side = c.d + 4;
    for (std::int32_t k = 0; k < side; ++k) {
        // On the far sides only the outer two pixels are tested. In the 3 x 4 case the frame
        // starts at column 3 and is opaque in columns 4 and 5, so it covers part of the inner
        // margin.
        for (const std::int32_t edge : {0, 1, side - 2, side - 1}) {
            EXPECT_EQ(window.client().pixel(at.x + k, at.y + edge), kBlack) << k << "," << edge;
            EXPECT_EQ(window.client().pixel(at.x + edge, at.y + k), kBlack) << edge << "," << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, TypeASpot,
                         ::testing::Values(SpotCase{30, 40, 50, 12, 7}, SpotCase{3, 4, 5, 3, 2}));

// A window larger than the snapshot: the square reaches past the snapshot's corner.
TEST(Draw, TypeASpotPastTheSnapshotEdgeKeepsTheDisc) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.DesktopImage = positionedDesktop(80, 70);
    addSprite(state, 60, 50, 1, 0);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);

    const Placed at = drawOnce(state, window, system);

    const Bitmap spot = expectedSpot(state.DesktopImage, at.x, at.y, 50, {30, 40}, std::pair{12, 7});
    EXPECT_EQ(window.client(), windowWith(window.clientSize(), spot, at.x, at.y));
    // Column 45 lies right of the frame, which ends at column 41, but still inside the disc. With
    // the figure near x = 60 it falls past the 80 pixel wide snapshot, so white has to show.
    EXPECT_EQ(window.client().pixel(at.x + 45, at.y + 26), kWhite);
}

TEST(Draw, TypeAMarginStaysBlackUnderAWhiteDesktop) {
    SaverState state;
    giveFrames(state, 3, 4);
    // An empty script leaves the frame out; it would otherwise colour column 5, which this test
    // expects to be black.
    state.script.ScriptCount = 0;
    state.DesktopImage = Bitmap(300, 200, kWhite);
    addSprite(state, 60, 50, 1, 0);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);

    const Placed at = drawOnce(state, window, system);

    // Square 9 x 9, disc box (2, 2)-(5, 5).
    for (std::int32_t j = 0; j < 9; ++j) {
        for (std::int32_t i = 0; i < 9; ++i) {
            const bool inDisc = i >= 2 && i < 5 && j >= 2 && j < 5;
            const Pixel pixel = window.client().pixel(at.x + i, at.y + j);
            // Only pixels outside the box are held to black. The corners of the box are left open,
            // since they depend on how the ellipse is rasterised.
            if (!inDisc) {
                EXPECT_EQ(pixel, kBlack) << i << "," << j;
            }
        }
    }
    EXPECT_EQ(window.client().pixel(at.x + 3, at.y + 3), kWhite);
}

// A window exactly one box wide and high pins the figure: every move is refused.
struct TieCase {
    Single x;
    // The column a half must round to, the even neighbour: 10.5 goes down to 10 and 11.5 goes up
    // to 12. The row is 3.5 in both cases and goes to 4.
    std::int32_t column;
};

class RoundedPlace : public ::testing::TestWithParam<TieCase> {};

TEST_P(RoundedPlace, DrawsAtTheEvenNeighbourAndReadsTheSnapshotThere) {
    const TieCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40);
    state.DesktopImage = positionedDesktop(120, 120);
    addSprite(state, c.x, 3.5f, 1, 0);
    headless::HeadlessSystem system;
    TestWindow window(50, 50);

    // Called directly instead of through drawOnce: the expected column comes from the table, so a
    // wrong rounding cannot cancel out by being used on both sides.
    DrawSprite(state, 1, {system, window});

    ASSERT_EQ(state.Sprites[1].X, c.x);
    const Bitmap spot = expectedSpot(state.DesktopImage, c.column, 4, 50, {30, 40}, std::pair{12, 7});
    EXPECT_EQ(window.client(), windowWith(window.clientSize(), spot, c.column, 4));
    EXPECT_EQ(window.client().pixel(c.column - 1, 20), kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Engine, RoundedPlace, ::testing::Values(TieCase{10.5f, 10}, TieCase{11.5f, 12}));

class TypeB : public ::testing::TestWithParam<std::int32_t> {};

// The modes 1, 2 and -1 must all give the same patch, so the drawing may test for zero but not for
// one particular value.
TEST_P(TypeB, FramePatchOverTheSnapshotForEveryNonZeroMode) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.settings.DspMode = GetParam();
    state.DesktopImage = positionedDesktop(300, 200);
    addSprite(state, 60, 50, 0, 1);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);

    const Placed at = drawOnce(state, window, system);

    EXPECT_EQ(window.client(),
              windowWith(window.clientSize(), expectedPatch(state.DesktopImage, at.x, at.y, {30, 40}, true), at.x, at.y));
}

INSTANTIATE_TEST_SUITE_P(Engine, TypeB, ::testing::Values(1, 2, -1));

TEST(Draw, TypeBWithEmptyScriptShowsOnlyTheSnapshot) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.script.ScriptCount = 0;
    state.settings.DspMode = 1;
    state.DesktopImage = positionedDesktop(300, 200);
    addSprite(state, 60, 50, 0, 1);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);

    const Placed at = drawOnce(state, window, system);

    EXPECT_EQ(window.client(),
              windowWith(window.clientSize(), expectedPatch(state.DesktopImage, at.x, at.y, {30, 40}, false), at.x, at.y));
}

// A window larger than the snapshot: the patch past the snapshot's corner is black, also
// when the draw before it filled the same buffer.
TEST(Draw, TypeBPatchPastTheSnapshotEdgeIsBlack) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.settings.DspMode = 1;
    state.DesktopImage = positionedDesktop(80, 70);
    addSprite(state, 20, 10, 0, 1);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);
    // The first patch lies wholly inside the snapshot and leaves desktop pixels in the buffer. The
    // second, near (60, 50), runs past row 70, where those pixels would show if the buffer were
    // not blackened.
    drawOnce(state, window, system);
    state.Sprites[1].X = 60;
    state.Sprites[1].Y = 50;
    window.setBounds(0, 0, 200, 150);

    const Placed at = drawOnce(state, window, system);

    EXPECT_EQ(window.client(),
              windowWith(window.clientSize(), expectedPatch(state.DesktopImage, at.x, at.y, {30, 40}, true), at.x, at.y));
    EXPECT_EQ(window.client().pixel(at.x, at.y + 30), kBlack); // the frame's clear column, past the snapshot
}

TEST(Draw, ReusedBuffersDrawLikeFreshOnes) {
    SaverState state;
    giveFrames(state, 30, 40);
    state.DesktopImage = positionedDesktop(300, 200);
    addSprite(state, 60, 50, 1, 0);
    headless::HeadlessSystem system;
    TestWindow window(200, 150);
    // The spot is drawn both before and after a patch, so leftovers of one kind of drawing would
    // show in the other. The figure keeps moving between rounds, hence the new position each time.
    for (const std::int32_t mode : {0, 1, 0}) {
        state.settings.DspMode = mode;
        window.setBounds(0, 0, 200, 150);
        const Placed at = drawOnce(state, window, system);
        const Bitmap drawn = mode == 0
            ? expectedSpot(state.DesktopImage, at.x, at.y, 50, {30, 40}, std::pair{12, 7})
            : expectedPatch(state.DesktopImage, at.x, at.y, {30, 40}, true);
        EXPECT_EQ(window.client(), windowWith(window.clientSize(), drawn, at.x, at.y)) << "mode " << mode;
    }
    // New frames of another size: the spot and the diagonal follow them.
    giveFrames(state, 3, 4);
    state.settings.DspMode = 0;
    window.setBounds(0, 0, 200, 150);
    const Placed at = drawOnce(state, window, system);
    EXPECT_EQ(window.client(), windowWith(window.clientSize(),
                                          expectedSpot(state.DesktopImage, at.x, at.y, 5, {3, 4}, std::pair{3, 2}),
                                          at.x, at.y));
}

// The diagonal of the 30 x 40 frames is 50, so a height of 50 is the lowest that still draws and
// 49 leaves the figure and the window alone.
struct HeightCase {
    std::int32_t height;
    bool draws;
};

class HeightGuard : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightGuard, WindowAsHighAsTheDiagonalStillStepsMovesAndDraws) {
    const HeightCase& c = GetParam();
    SaverState state;
    giveFrames(state, 30, 40, 2, 10);
    state.DesktopImage = positionedDesktop(300, 200);
    // A copy, though addSprite returns a reference: a reference would follow the draw and always
    // equal `after`.
    const Sprite before = addSprite(state, 60, 0, 1, 0);
    headless::HeadlessSystem system;
    // With script entries of 10 ms, a clock at 100 makes the next step due, so the step changes on
    // the first draw.
    system.setClock(100);
    TestWindow window(200, c.height);
    const Bitmap untouched = window.client();

    DrawSprite(state, 1, {system, window});

    const Sprite& after = state.Sprites[1];
    EXPECT_EQ(after.X != before.X, c.draws);
    EXPECT_EQ(after.Step != before.Step, c.draws);
    EXPECT_EQ(window.client() != untouched, c.draws);
    EXPECT_EQ(after.Y, before.Y); // no room to move down
}

INSTANTIATE_TEST_SUITE_P(Engine, HeightGuard, ::testing::Values(HeightCase{50, true}, HeightCase{49, false}));

TEST(Paint, TypeAIsBlackTypeBIsTheSnapshot) {
    SaverState state;
    state.DesktopImage = positionedDesktop(300, 200);
    TestWindow window(120, 90);

    FormPaint(state, window.canvas(), window.clientSize());
    EXPECT_EQ(window.client(), Bitmap(120, 90, kBlack));

    state.settings.DspMode = 2;
    // Painted over the black of the first call, so the snapshot must cover the whole client area.
    FormPaint(state, window.canvas(), window.clientSize());
    Bitmap snapshotPart(120, 90);
    snapshotPart.draw(0, 0, state.DesktopImage);
    EXPECT_EQ(window.client(), snapshotPart);
}

TEST(Paint, AWindowThatGrewPastTheSnapshotIsBlackBeyondIt) {
    SaverState state;
    state.DesktopImage = positionedDesktop(100, 60);
    state.settings.DspMode = 1;
    TestWindow window(130, 80);
    // Grey is neither black nor a colour of the snapshot, so the black expected beyond column 100
    // and row 60 can only come from FormPaint itself.
    window.canvas().fillRect({0, 0, 130, 80}, 0x808080); // what the new area held before

    FormPaint(state, window.canvas(), window.clientSize());
    Bitmap expected(130, 80, kBlack);
    expected.draw(0, 0, state.DesktopImage);
    EXPECT_EQ(window.client(), expected);
}

} // namespace
} // namespace morravix::testing
