// Where a social window draws this frame: its placement while it is open or opening.
#pragma once

#include <cstdint>

struct SocialPlacement {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
};

// False while the window is not open or opening (nothing to draw); a scale of 0 counts as 1.
bool socialWindowPlaced(int id, SocialPlacement* p);
