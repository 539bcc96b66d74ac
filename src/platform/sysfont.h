// The system's own text faces: where a plain sans face the system has lives, for when the game's
// font folder has none the interface can use.
#pragma once

#include <cstddef>

// Writes the path of the first plain sans face the system has (the Debian font packages' files)
// into out; false, out empty, when there is none.
bool sysFontFindSans(char* out, size_t size);
