// Mouse cursors over SDL.
#include "platform/media/cursor.h"

#include "platform/media/mediainternal.h"

#include <SDL.h>

#include <vector>

struct PlatCursor {
    SDL_Cursor* sdl;
};

PlatCursor* platCursorCreateColour(const uint8_t* rgba, int size, int hotX, int hotY) {
    if (!rgba || size <= 0) return nullptr;
    MediaVideoLock lock(mediaVideoMutex());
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
