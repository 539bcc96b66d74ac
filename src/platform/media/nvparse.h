// Register-combiner programs ("!!RC1.0" text) turned into NV_register_combiners calls through
// the GL call table, normally inside the display list the caller has open. Errors stay in
// memory and are printed on the console; nothing reaches GL from a program that failed.
#pragma once

#include <GL/glew.h>
#include <string>
#include <vector>

inline constexpr int kNvRcMaxStages = 8;

// One combiner variable: the register read, its mapping and the components used.
struct NvRcInput {
    GLenum reg = GL_ZERO;
    GLenum mapping = GL_UNSIGNED_IDENTITY_NV;
    GLenum usage = GL_RGB;
};

// The rgb or alpha half of a general combiner stage.
struct NvRcPortion {
    bool given = false;
    NvRcInput in[4];  // A, B, C, D
    GLenum abOutput = GL_DISCARD_NV, cdOutput = GL_DISCARD_NV, sumOutput = GL_DISCARD_NV;
    GLenum scale = GL_NONE, bias = GL_NONE;
    bool abDot = false, cdDot = false, muxSum = false;
    int products = 0;
};

struct NvRcConstant {
    bool given = false;
    float value[4] = {};
};

struct NvRcStage {
    NvRcConstant constant[2];  // per-stage constants (GL_PER_STAGE_CONSTANTS_NV)
    NvRcPortion rgb, alpha;
};

struct NvRcFinal {
    NvRcInput var[7];  // A..G
    bool clampColorSum = false;
    bool rgbGiven = false, alphaGiven = false, productGiven = false;
};

struct NvRcProgram {
    NvRcConstant constant[2];
    std::vector<NvRcStage> stages;
    NvRcFinal final;
};

// Reads an "!!RC1.0" text; false with "line N: reason" in error. maxStages bounds the general
// combiner stages (the driver's GL_MAX_GENERAL_COMBINERS_NV).
bool nvparseParse(const char* text, NvRcProgram* out, std::string* error, int maxStages = kNvRcMaxStages);
// The combiner calls of a program that parsed.
void nvparseEmit(const NvRcProgram& program);
// Parses and emits one program text. A text of any other program kind is refused. On failure
// the errors are kept (nvparseErrors), each printed as "Nvparse err: %s\n", and nothing is emitted.
bool nvparseCompile(const char* text);
// The errors of the last nvparseCompile (empty after a success).
const std::vector<std::string>& nvparseErrors();
