// The GL call table, filled by name through the context layer once GLEW knows the driver.
#include "platform/media/glapi.h"

#include "platform/media/glcontext.h"

#include <GL/glxew.h>
#include <SDL.h>

#include <cstring>

namespace {

bool extensionSupported(const char* name) {
    if (!name) return false;
    if (std::strncmp(name, "GLX_", 4) == 0) return glxewIsSupported(name) == GL_TRUE;
    return glewIsSupported(name) == GL_TRUE;
}

bool contextCurrent() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

template <typename Fn>
void load(Fn& member, const char* name) {
    char full[96] = "gl";
    std::strncat(full, name, sizeof full - 3);
    member = reinterpret_cast<Fn>(platGlProcAddress(full));
}

}  // namespace

PlatGlApi& platGl() {
    static PlatGlApi api;
    return api;
}

bool platGlLoadApi() {
    // GLEW on Debian speaks GLX only; it must not be pointed at EGL.
    if (glewInit() != GLEW_OK) return false;
    PlatGlApi& api = platGl();
    api = PlatGlApi{};
#define VTR_GL_LOAD(ret, name, params) load(api.name, #name);
    VTR_GL_ENTRY_POINTS(VTR_GL_LOAD)
#undef VTR_GL_LOAD
    api.extensionSupported = &extensionSupported;
    api.contextCurrent = &contextCurrent;
    return true;
}
