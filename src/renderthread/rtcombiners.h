// The blend modes' display lists of the cards that combine textures in fixed-function hardware
// other than through GL_ARB_texture_env_combine alone: register-combiner programs (".rcp") on
// NVIDIA combiner cards, plain modulation on cards with no combiner at all.
#pragma once

#include <GL/glew.h>
#include <cstdint>

// Deletes and rebuilds the ten mode lists (and the world list of NV1X-only cards). A missing
// program file is fatal; a program the combiner reader rejects gives way to "shaders/error.rcp".
void rtLoadCombinerPrograms();
void rtCombinerProgramsFree();
// The list of a mode (0 when none was built) and the world list.
GLuint rtCombinerList(int mode);
GLuint rtCombinerWorldList();
// The blend-mode switch of these cards: unit 0 active, then the word's list.
void rtCallCombinerList(uint32_t word);
