// SDL text input behind the edit box's input method.
#include "platform/media/textinput.h"

#include "platform/media/imeclient.h"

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
    platImeFocus(true);
}

void platTextInputStop() {
    platImeFocus(false);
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
    if (platImeFocused()) {
        // The input method places its windows on the screen.
        int wx = 0, wy = 0;
        if (SDL_Window* focus = SDL_GetKeyboardFocus()) SDL_GetWindowPosition(focus, &wx, &wy);
        platImeSetCursor(wx + x, wy + y, width, height);
    }
}

uint32_t platTextInputKeymapChanges() { return g_keymapChanges.load(std::memory_order_relaxed); }
void platTextInputNoteKeymapChange() { g_keymapChanges.fetch_add(1, std::memory_order_relaxed); }
