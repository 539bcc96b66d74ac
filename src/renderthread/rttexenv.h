// Texture-environment programs of the cards that only combine textures with
// GL_ARB_texture_env_combine: ".tec" files (one block per texture unit, a small expression per
// combiner) compiled into combiner settings and applied before the draws.
#pragma once

#include <GL/glew.h>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kTexEnvNoLighting = 0x1;
inline constexpr uint32_t kTexEnvNoBlend = 0x2;
inline constexpr uint32_t kTexEnvConstantAsColor = 0x4;
inline constexpr int kTexEnvMaxUnits = 8;

struct TexEnvCombiner {
    std::string expression;  // the "result" text
    bool hasResult = false;
    GLenum function = GL_REPLACE;
    int operands = 0;
    GLenum source[3] = {}, operand[3] = {};
    float scale = 1.0f;
};

struct TexEnvUnit {
    TexEnvCombiner rgb, alpha;
    GLenum mode = GL_COMBINE;
    int texture = -1;  // the texture slot; -1: the unit's own index
};

struct TexEnvProgram {
    std::vector<TexEnvUnit> units;
    uint32_t flags = 0;
};

// Compiles one "result" expression; false with the reason in error.
bool texEnvCompileExpression(const char* text, bool alpha, TexEnvCombiner* out, std::string* error);
// Reads and compiles a ".tec" text; false with the reason (the first error) in error.
bool texEnvParseProgram(const char* text, TexEnvProgram* out, std::string* error);

// The blend modes' programs, loaded from "shaders/texenv/" (a failing file gives way to
// "error.tec", and that failing to none: the mode then modulates two units).
void rtLoadTexEnvPrograms();
const TexEnvProgram* rtTexEnvProgram(int mode);
void rtTexEnvProgramsFree();
// The mode's combiner settings, on a blend-mode change.
void texEnvEmitProgram(int mode);
// Enables the program's units (2 without a program) and disables the others up to unit 2.
void texEnvSelectUnits(int mode);
// Before a draw while the texture state is dirty: units, textures, coordinate arrays, lighting,
// blending and colour of the current blend mode's program.
void texEnvApplyProgram(int mode);
// The pending application for the current blend mode, when the state is dirty.
void rtApplyTexEnv();
