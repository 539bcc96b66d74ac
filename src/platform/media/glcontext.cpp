// OpenGL contexts over SDL.
#include "platform/media/glcontext.h"

#include "platform/media/mediainternal.h"

#include <SDL.h>
#include <SDL_opengl.h>

// The header only declares this type, which keeps SDL's types away from its users. The wrapper
// owns the SDL context from creation until platGlContextDestroy.
struct PlatGlContext {
    SDL_GLContext sdl;
};

// Major 0 selects the legacy request, which comes out as version 2.1.
PlatGlContext* platGlContextCreate(PlatWindow* window) {
    return platGlContextCreateVersion(window, 0, 0);
}

// The window must have been made for OpenGL. A request for 3.3 passes both numbers on; with major
// 0 the minor is ignored and 2.1 is requested.
PlatGlContext* platGlContextCreateVersion(PlatWindow* window, int major, int minor) {
    if (!window || !window->openGl) return nullptr;
    // SDL keeps the GL attributes as shared state, not per window, so the lock is held from the
    // first attribute until the context exists. Otherwise another creation under the same lock
    // could change them in between.
    MediaVideoLock lock(mediaVideoMutex());
    // SDL's defaults (2.1, no flags, no profile) make a legacy context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major > 0 ? major : 2);
    // The test is on major, not minor, so that a request such as 3.0 keeps its minor of 0 instead
    // of getting 1.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, major > 0 ? minor : 1);
    // Flags and profile are written even though they are SDL's defaults, because attributes
    // persist between calls and an earlier setting would carry over into this context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GLContext sdl = SDL_GL_CreateContext(window->sdl);
    if (!sdl) {
        mediaSetError("Cannot create the OpenGL context");
        return nullptr;
    }
    // SDL has made the context current on this thread. Before another thread can take it, this one
    // must release it with platGlMakeCurrent and a null context.
    return new PlatGlContext{sdl};
}

// Null is ignored. The SDL context goes first, since the wrapper holds the only handle to it here;
// the caller's pointer is dead afterwards.
void platGlContextDestroy(PlatGlContext* context) {
    if (!context) return;
    MediaVideoLock lock(mediaVideoMutex());
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

bool platGlMakeCurrent(PlatWindow* window, PlatGlContext* context) {
    // The drawing thread must not wait for the main thread's event pump: no video lock.
    if (SDL_GL_MakeCurrent(window ? window->sdl : nullptr, context ? context->sdl : nullptr) == 0)
        return true;
    // Reached only on failure, as SDL reports success with 0.
    mediaSetError("Cannot make the OpenGL context current");
    return false;
}

// Takes no video lock, so a swap that waits for the screen's refresh does not hold up threads that
// need it. A null window is ignored.
void platGlSwap(PlatWindow* window) {
    if (window) SDL_GL_SwapWindow(window->sdl);
}

// The interval belongs to the current context, so one has to be current on the calling thread
// first. The number is passed to SDL unchanged.
bool platGlSetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

// Calls OpenGL directly and not through the platGl table, so it works before platGlLoadApi has
// run. It leaves the clear colour changed, and glClear obeys the scissor box and colour mask in
// force.
void platGlClear(float red, float green, float blue) {
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Takes the full name with its "gl" prefix. A non-null address alone does not prove that the
// driver supports the function.
void* platGlProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
