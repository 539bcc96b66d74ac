// Built into every test program: sanitizer defaults, and no desktop unless a test asks for one.
#include <cstdlib>

extern "C" {
// Read by the sanitizer runtimes before main; the environment still overrides them.
const char* __asan_default_options() {
    return "abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1";
}
const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
// The desktop's libraries keep a few buffers of their own until the process ends.
#ifdef VTR_GL_TEST_PROGRAM
// The leak checker's walk of dynamically loaded TLS blocks reads stale block records left by the
// GL driver's modules and crashes at exit now and then; thread-local storage is not scanned as a
// root, so the loader's own records (reachable only from there) are listed below, as are GLib's
// slice magazines (thread-local; GLib comes with the web engine).
const char* __lsan_default_options() { return "use_tls=0"; }
const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM-15.so\n"
           "leak:libglapi.so\nleak:libX11.so\nleak:libxcb.so\n"
           "leak:_dl_map_object_deps\nleak:add_to_global_resize\nleak:_dl_new_object\nleak:libglib-2.0.so\n";
}
#else
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n"; }
#endif
}

namespace {

// Tests never open windows or message boxes of their own accord: a desktop session of the
// developer running them would otherwise receive them. A test program that draws sets
// VTR_TEST_DISPLAY (and runs under a virtual display).
const bool kDisplayRemoved = [] {
    if (!std::getenv("VTR_TEST_DISPLAY")) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    return true;
}();

}  // namespace
