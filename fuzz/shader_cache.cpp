// Fuzzes the compiled-program cache's stored files: the input is a program source, a companion
// file and a compiled text (split at zero bytes); the cache entry is written as given and the
// program loaded through it with a GL that refuses what is not a fragment program. A slot load
// always ends with a program (the error program at worst).
#include "fuzzutil.h"
#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtshader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

GLenum g_pending = GL_NO_ERROR;

std::string part(const std::string& input, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = input.find('\0', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    std::size_t end = input.find('\0', start);
    return input.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool setUp() {
    static const fs::path root = fuzz::tempPath("vtr-fuzz-shader-cache");
    fs::create_directories(root / "src" / "shaders" / "cgfx");
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    PlatGlApi& gl = platGl();
    gl.GenProgramsARB = [](GLsizei n, GLuint* out) {
        for (GLsizei i = 0; i < n; ++i) out[i] = 1;
    };
    gl.BindProgramARB = [](GLenum, GLuint) {};
    gl.DeleteProgramsARB = [](GLsizei, const GLuint*) {};
    // The driver refuses a text that does not begin as a fragment program should.
    gl.ProgramStringARB = [](GLenum, GLenum, GLsizei length, const void* text) {
        if (length < 10 || std::string(static_cast<const char*>(text), 10) != "!!ARBfp1.0") g_pending = GL_INVALID_OPERATION;
    };
    gl.GetError = [] {
        GLenum e = g_pending;
        g_pending = GL_NO_ERROR;
        return e;
    };
    gl.GetIntegerv = [](GLenum, GLint* out) { *out = -1; };
    gl.GetString = [](GLenum) { return reinterpret_cast<const GLubyte*>("line 1, char 0: error: refused"); };
    gl.extensionSupported = [](const char*) { return true; };
    rtSetShaderPath((root / "src").c_str());
    rtSetShaderModeValue(1);
    rt_cgfxStartup();
    cgSlotsAllocate(0, 1);
    std::ofstream(root / "src" / "shaders" / "cgfx" / "errorfp.cg") << "!!ARBfp1.0\nEND\n";
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path source = fs::path(rtShaderOverrideFolder()) / "shaders" / "cgfx" / "fuzzfp.cg";
    std::ofstream(source, std::ios::binary | std::ios::trunc) << part(input, 0);

    // A cache entry for this source, written from the input, then the load that reads it.
    const std::string entry = shaderCacheFolder() + "/fuzzfp.cg.entry";
    fs::create_directories(fs::path(entry).parent_path());
    std::ofstream(entry + ".txt", std::ios::binary | std::ios::trunc) << part(input, 1);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << part(input, 2);
    CgBuildInfo info;
    info.cachePath = entry;
    std::string compiled;
    CgProgram* program = cgPrepareAndCacheProgramHdl("shaders/cgfx/fuzzfp.cg", 0, kCgProfileArbFp1, &info, &compiled);
    cgDestroyProgram(program);
    rtCgTakeError();
    // The slot load: a program or the error program, whatever the files held.
    loadProgramCG(1, "shaders/cgfx/fuzzfp.cg", 0, kCgProfileArbFp1, 2);
    fuzz::check(cgSlot(2) && cgSlot(2)->program);
    resetPreprocess();
    return 0;
}
