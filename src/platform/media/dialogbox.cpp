// Modal boxes with buttons of the caller's choosing, and the desktop's clipboard.
#include "platform/media/dialogbox.h"

#include "platform/media/mediainternal.h"
#include "platform/media/msgbox.h"

#include <SDL.h>

#include <vector>

namespace {

Uint32 iconFlags(PlatBoxIcon icon) {
    switch (icon) {
    case PlatBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case PlatBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case PlatBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case PlatBoxIcon::None: break;
    }
    return 0;
}

// Shows the mouse cursor while a box is open over the game window, and gives it back the
// state it had: the game may hide it while it draws its own.
class CursorShown {
public:
    CursorShown() : active_(SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (active_) previous_ = SDL_ShowCursor(SDL_QUERY);
        if (active_ && previous_ >= 0) SDL_ShowCursor(SDL_ENABLE);
    }
    ~CursorShown() {
        if (active_ && previous_ >= 0) SDL_ShowCursor(previous_);
    }
    CursorShown(const CursorShown&) = delete;
    CursorShown& operator=(const CursorShown&) = delete;

private:
    bool active_;
    int previous_ = -1;
};

}  // namespace

bool platDialogBox(const char* caption, const char* text, PlatBoxIcon icon, const PlatBoxButton* buttons,
                   int count, int* pressed) {
    // Without a display SDL would try to reach one anyway and can stall; ask first.
    if (!platDisplayAvailable() || !buttons || count <= 0) return false;
    std::vector<SDL_MessageBoxButtonData> data;
    data.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Uint32 flags = 0;
        if (buttons[i].returnKey) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].escapeKey) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].text ? buttons[i].text : ""});
    }
    SDL_MessageBoxData box = {};
    box.flags = iconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data.data();
    CursorShown cursor;
    int id = -1;
    platForkedChildrenEndWithParent();
    if (SDL_ShowMessageBox(&box, &id) != 0) return false;
    if (pressed) *pressed = id;
    return true;
}

namespace {
// The clipboard belongs to the video subsystem. It stays up once started: on X11 the text is
// served by SDL's own window and would vanish with it.
bool clipboardVideoUp() {
    if (!platDisplayAvailable()) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    mediaPrepareThreads();
    mediaSetHints();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
}  // namespace

bool platClipboardSetText(const char* text) {
    return clipboardVideoUp() && SDL_SetClipboardText(text ? text : "") == 0;
}

char* platClipboardGetText() {
    if (!clipboardVideoUp() || !SDL_HasClipboardText()) return nullptr;
    char* text = SDL_GetClipboardText();
    // SDL answers an empty string on failure: no text is the same as none.
    if (text && !*text) {
        SDL_free(text);
        return nullptr;
    }
    return text;
}

void platClipboardFreeText(char* text) {
    if (text) SDL_free(text);
}
