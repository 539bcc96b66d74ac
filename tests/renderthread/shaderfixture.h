// Shader tests without a context: a fake GL that accepts program text unless it holds
// "SYNTAX_ERROR" (then it answers as a driver does: an error, its position and "line L, char C"),
// shader sources in a scratch override folder and the compiled-program cache in a scratch
// per-user folder.
#pragma once

#include "renderthread/rtfixture.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "system/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace rttest {

// Shader code is run against a scripted program loader whose whole state sits in one shared
// object. Binding picks a program name, loading stores the text under it and decides on success or
// failure, and the error queries then report that outcome. ShaderTest installs these fakes, points
// sources and cache at a scratch folder and starts the shader system, so the environment,
// capabilities and path must be set before rt_cgfxStartup. Tests write sources, set failNext or
// failWith if needed, and inspect texts, loads, errors() and the cache files.
struct FakeProgramGl {
    GLenum pending = GL_NO_ERROR;
    GLint position = -1;
    std::string errorText;
    int failNext = 0;  // the next loads fail with failWith at failPosition
    GLenum failWith = GL_INVALID_OPERATION;
    GLint failPosition = 0;
    GLuint nextName = 100;
    std::map<GLuint, std::string> texts;  // by program name, the last text loaded
    // Index 1 is the vertex target and index 0 takes any other target.
    GLuint bound[2] = {0, 0};
    int loads = 0;
};

// A static inside an inline function is one object for all sources that include this header, and
// lambdas without captures can reach it.
inline FakeProgramGl& fakeGl() {
    static FakeProgramGl f;
    return f;
}

inline std::vector<std::string>& errors() {
    static std::vector<std::string> e;
    return e;
}

class ShaderTest : public RecordingGl {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id keeps test processes running at the same time apart. Tests of the same
        // name within one process share the path, so the folder is emptied first.
        dir_ = fs::temp_directory_path() / ("vtr-shader-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ + "/src");
        setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
        RecordingGl::SetUp();
        fakeGl() = FakeProgramGl{};
        errors().clear();
        errorSetCallback([](const char* text) { errors().push_back(text); });
        rec_.backing.GenProgramsARB = [](GLsizei n, GLuint* out) {
            for (GLsizei i = 0; i < n; ++i) out[i] = fakeGl().nextName++;
        };
        rec_.backing.BindProgramARB = [](GLenum target, GLuint name) {
            fakeGl().bound[target == GL_VERTEX_PROGRAM_ARB ? 1 : 0] = name;
        };
        rec_.backing.ProgramStringARB = [](GLenum target, GLenum, GLsizei length, const void* text) {
            FakeProgramGl& f = fakeGl();
            ++f.loads;
            // The length is given explicitly, so the text need not end in a null character.
            std::string s(static_cast<const char*>(text), std::size_t(length));
            // Stored before the outcome is decided, so texts also holds programs that were
            // rejected.
            f.texts[f.bound[target == GL_VERTEX_PROGRAM_ARB ? 1 : 0]] = s;
            f.position = -1;
            f.errorText.clear();
            std::size_t at = s.find("SYNTAX_ERROR");
            // A scripted failure wins over the text check and leaves errorText empty. With
            // failNext at 2, the next two loads fail and the third is judged by its text.
            if (f.failNext > 0) {
                --f.failNext;
                f.pending = f.failWith;
                f.position = f.failPosition;
            } else if (at != std::string::npos) {
                int line = 1;
                std::size_t start = 0;
                for (std::size_t i = 0; i < at; ++i)
                    if (s[i] == '\n') ++line, start = i + 1;
                f.pending = GL_INVALID_OPERATION;
                f.position = GLint(at);
                f.errorText = "line " + std::to_string(line) + ", char " + std::to_string(at - start) +
                              ": error: syntax error, unexpected IDENTIFIER";
            }
        };
        rec_.backing.GetError = [] {
            GLenum e = fakeGl().pending;
            // Reading clears the error, as glGetError does, so a loop that reads until GL_NO_ERROR
            // comes to an end.
            fakeGl().pending = GL_NO_ERROR;
            return e;
        };
        rec_.backing.GetIntegerv = [](GLenum what, GLint* out) {
            if (what == GL_PROGRAM_ERROR_POSITION_ARB) *out = fakeGl().position;
            else *out = 0;
        };
        rec_.backing.GetString = [](GLenum what) -> const GLubyte* {
            // The pointer refers to errorText itself and holds only until the next load changes
            // that string.
            if (what == GL_PROGRAM_ERROR_STRING_ARB) return reinterpret_cast<const GLubyte*>(fakeGl().errorText.c_str());
            return reinterpret_cast<const GLubyte*>("");
        };
        extensions().insert("GL_ARB_vertex_program");
        extensions().insert("GL_ARB_fragment_program");
        rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
        rtShaderReset();
        rtShaderSetsReset();
        rtSetShaderPath((dir_ + "/src").c_str());
        rt_cgfxStartup();
    }
    // Shader state is torn down while the fake GL and the error callback are still installed, and
    // the scratch folder goes last.
    void TearDown() override {
        rtShaderSetsReset();
        rtShaderReset();
        errorSetCallback(nullptr);
        RecordingGl::TearDown();
        std::filesystem::remove_all(dir_);
    }

    void write(const std::string& path, const std::string& text) {
        std::filesystem::path p = dir_ + "/src/" + path;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // this returns. An existing file is replaced.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Every file under the cache folder whose name holds the text.
    std::vector<std::string> cacheFiles(const std::string& holding) {
        std::vector<std::string> out;
        // With an error code, a cache folder that does not exist gives an empty loop instead of an
        // exception.
        std::error_code e;
        for (auto& entry : std::filesystem::recursive_directory_iterator(dir_ + "/cache", e))
            if (entry.is_regular_file() && entry.path().filename().string().find(holding) != std::string::npos)
                out.push_back(entry.path().string());
        return out;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::string dir_;
};

}  // namespace rttest
