// Everything the animation acts on, for one saver window. Nothing of it is global: two
// saver instances in one process share no state.
#pragma once

#include <cstdint>

#include "content/SaverSettings.h"
#include "content/ScriptLoader.h"
#include "engine/Diagonal.h"
#include "engine/ShownSquares.h"
#include "engine/SpotShape.h"
#include "engine/Sprite.h"
#include "runtime/Bitmap.h"
#include "runtime/Random.h"
#include "runtime/Table.h"

namespace morravix {

struct SaverState {
    // The frame strip, the Script table and their counts.
    ScriptData script;
    FixedTable<Sprite, kMaxSprites> Sprites;
    std::int32_t SpriteCount = 0;
    Bitmap DesktopImage;
    // As read when the window was made; the saver acts on all but the script's path.
    SaverSettings settings;
    std::int32_t MouseMoveCount = 0;

    // The clock value of the last tick.
    std::uint32_t LastTickTime = 0;
    // The last tick left its Type-A squares to the next.
    bool squaresLeft = false;
    Random random;

    // Kept between draws so that a tick neither allocates nor works anything out twice:
    // the Type-A spot and the diagonal of the current frame size.
    SpotShape spot;
    FrameDiagonal diagonal;
    // What the window shows of the Type-A squares.
    ShownSquares shown;
};

} // namespace morravix
