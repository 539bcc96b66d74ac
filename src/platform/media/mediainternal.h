// Inside the media layer only: the lock that every call into SDL's video side holds, so that the
// splash thread and the main thread never meet inside SDL, and what the layer's files share.
#pragma once

#include <cstdint>
#include <mutex>

struct SDL_Window;

// The game's handle of a desktop window.
struct PlatWindow {
    SDL_Window* sdl;
    uint32_t id;  // SDL's window id, carried by every event of the window
    bool openGl;  // made for a GL context
};

std::recursive_mutex& mediaVideoMutex();
using MediaVideoLock = std::lock_guard<std::recursive_mutex>;

// Before the video system first starts: Xlib locks its connection for the threads that share it.
void mediaPrepareThreads();

// Hints SDL reads when its video side starts: the game decides about the screen saver and
// the last window's close button itself, and keeps its own signal handlers.
void mediaSetHints();

// Keeps "what: SDL's reason" for platVideoError.
void mediaSetError(const char* what);
// The same without SDL's own error after it.
void mediaSetErrorText(const char* text);

// The pointer was moved by the game: motion deltas count from (x, y) of the focused window.
void mediaMouseWarped(int x, int y);

// The controller's part of the event pump: a device came or went.
void mediaControllerDeviceRemoved(int32_t instanceId);
