// SDL text input behind the edit box's input method.
#include "platform/media/textinput.h"

#include <SDL.h>

#include <atomic>

namespace {

SDL_Rect g_rect = {-1, -1, -1, -1};
std::atomic<uint32_t> g_keymapChanges{0};

}  // namespace

void platTextInputHints() {
    // The desktop's input method (IBus, Fcitx) draws its candidate list: SDL hands us none.
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
}

void platTextInputStart() {
    platTextInputHints();
    SDL_StartTextInput();
    g_rect = {-1, -1, -1, -1};
}

void platTextInputStop() {
    SDL_StopTextInput();
    // Stopping also turns the typed-character events off; only the composition should stop.
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
}

bool platTextInputActive() { return SDL_IsTextInputActive() == SDL_TRUE && SDL_EventState(SDL_TEXTEDITING, SDL_QUERY) == SDL_ENABLE; }

void platTextInputSetRect(int x, int y, int width, int height) {
    SDL_Rect rect = {x, y, width, height};
    if (rect.x == g_rect.x && rect.y == g_rect.y && rect.w == g_rect.w && rect.h == g_rect.h) return;
    g_rect = rect;
    SDL_SetTextInputRect(&rect);
}

uint32_t platTextInputKeymapChanges() { return g_keymapChanges.load(std::memory_order_relaxed); }
void platTextInputNoteKeymapChange() { g_keymapChanges.fetch_add(1, std::memory_order_relaxed); }
