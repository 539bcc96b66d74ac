// Mouse cursors over SDL.
#include "platform/media/cursor.h"

#include "platform/media/mediainternal.h"

#include <SDL.h>

#include <vector>

// Makes SDL cursors from pixels, bit planes or the desktop's own set, wraps each in a PlatCursor
// and shows one on request. The create functions hand the caller a heap object that owns its SDL
// cursor; platCursorDestroy frees both, so a pointer must not be shown after that. Each SDL call
// here runs under the video mutex, and a failed creation gives null.
struct PlatCursor {
    SDL_Cursor* sdl;
};

PlatCursor* platCursorCreateColour(const uint8_t* rgba, int size, int hotX, int hotY) {
    if (!rgba || size <= 0) return nullptr;
    MediaVideoLock lock(mediaVideoMutex());
    // The surface borrows rgba instead of copying it, with size * 4 bytes to a row, so the pixels
    // must stay valid until it is freed below.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        mediaSetError("Cannot make a cursor");
        return nullptr;
    }
    SDL_Cursor* sdl = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (!sdl) {
        mediaSetError("Cannot make a cursor");
        return nullptr;
    }
    return new PlatCursor{sdl};
}

PlatCursor* platCursorCreateTwoColour(const uint8_t* transparent, const uint8_t* white, int size,
                                      int hotX, int hotY) {
    if (!transparent || !white || size <= 0 || size % 8) return nullptr;
    // SDL's planes: mask 1 is opaque, and data 1 on it black, data 0 white.
    std::size_t bytes = std::size_t(size) * std::size_t(size) / 8;
    std::vector<Uint8> data(bytes), mask(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        mask[i] = Uint8(~transparent[i]);
        // Data is cut to the mask because SDL takes data 1 with mask 0 as inverted screen. With
        // transparent 0xF0 and white 0x0C, mask is 0x0F and data 0x03: four clear pixels, two
        // white, two black.
        data[i] = Uint8(mask[i] & ~white[i]);
    }
    MediaVideoLock lock(mediaVideoMutex());
    SDL_Cursor* sdl = SDL_CreateCursor(data.data(), mask.data(), size, size, hotX, hotY);
    if (!sdl) {
        mediaSetError("Cannot make a cursor");
        return nullptr;
    }
    return new PlatCursor{sdl};
}

void platCursorDestroy(PlatCursor* cursor) {
    if (!cursor) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_FreeCursor(cursor->sdl);
    delete cursor;
}

void platCursorSet(PlatCursor* cursor) {
    MediaVideoLock lock(mediaVideoMutex());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_SetCursor(cursor ? cursor->sdl : SDL_GetDefaultCursor());
}

PlatCursor* platCursorCreateSystem(PlatSystemCursor kind) {
    // Indexed by PlatSystemCursor, so the order must follow that enum.
    static const SDL_SystemCursor kSdl[] = {SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_WAIT,
                                            SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENWSE,
                                            SDL_SYSTEM_CURSOR_SIZENESW};
    const int index = int(kind);
    if (index < 0 || index >= int(sizeof kSdl / sizeof kSdl[0])) return nullptr;
    MediaVideoLock lock(mediaVideoMutex());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    SDL_Cursor* sdl = SDL_CreateSystemCursor(kSdl[index]);
    if (!sdl) {
        mediaSetError("Cannot make a cursor");
        return nullptr;
    }
    return new PlatCursor{sdl};
}

// SDL tells no cursor size; the display's scale (its DPI against 96) stands for it.
int platCursorSystemSize() {
    MediaVideoLock lock(mediaVideoMutex());
    float dpi = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0) return 32;
    // 192 dpi and above gives 64, while 144 still gives 32.
    return dpi >= 2 * 96 ? 64 : 32;
}
