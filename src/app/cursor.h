// The mouse cursor, built at run time from the interface's own textures: the cursor layer of
// the widgets picks a base picture and overlays, this module composites them into one square
// image and turns it into a desktop cursor (full colour, or black and white).
#pragma once

#include <cstdint>

struct AtlasPicture;
struct PlatCursor;

inline constexpr int kCursorSizeSmall = 32, kCursorSizeLarge = 64;
inline constexpr int kCursorMessageSize = 1000;
inline constexpr int kCursorRawHeaderSize = 8;      // width and height before the pixels
inline constexpr int kCursorTransparentAlpha = 10;  // below: transparent in two colours

// Picks 32 or 64 pixels once at start-up.
void cursorChooseSize();
int cursorSize();
// Two colours while the "compatibleCursors" setting is on.

void cursorClear();
// False when texture, overlay and the monochrome flag are those of the cursor built last;
// otherwise they are remembered and the answer is true.
bool cursorIsChanged(const AtlasPicture* texture, const AtlasPicture* overlay);
// Composites the picture, w x h of it at (x, y) of the image, scaled by scale.
void cursorFromTexture(const AtlasPicture* texture, int width, int height, int x, int y,
                       float scale);
// A desktop cursor from the image; null when the desktop refused.
PlatCursor* cursorBuild(int hotX, int hotY);
// Installs the cursor of the slot, or builds one from the image (kept in the slot when one is
// given: a cursor in a slot belongs to its caller and is never destroyed here).
void cursorSet(PlatCursor** slot, int hotX, int hotY);
// The pointer came over the client area: the game's cursor again (or the desktop's when none).
void cursorReapply();
// The world editor's cursor.
void cursorTest();

// The image: size x size pixels of blue, green, red, alpha bytes, bottom row first.
const uint8_t* cursorImage();
// The two planes of a black-and-white cursor from the image (size x size bits each, rows top
// first, high bit leftmost): transparent pixels, and the opaque pixels that are white.
void cursorTwoColourPlanes(uint8_t* transparent, uint8_t* white);
