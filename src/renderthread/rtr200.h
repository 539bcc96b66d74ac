// The fragment programs of cards that combine textures through GL_ATI_fragment_shader (six fixed
// programs, one per textured blend mode), and the two colour curves the model drawing applies
// to light colours.
#pragma once

#include <GL/glew.h>
#include <cstdint>

// (Re)builds the six programs with new names; the old ones are deleted first.
void rtBuildR200Programs();
// The program of blend mode 1..6, or 0 when the mode has none or nothing was built.
GLuint rtR200Program(int mode);
// Forgets the names (after the context went away, or in tests).
void rtR200ProgramsReset();

// x' = 2.459 x - 2.622 x^2 + 1.165 x^3 on each component, in place.
void rtLightCurve(float rgb[3]);
// The ambient response of each component x against the ambient level of the same component.
void rtAmbientLightCurve(float rgb[3], const float ambient[3]);
// How many times each curve really computed (the one-entry caches answer the rest).
uint64_t rtLightCurveEvaluations();
uint64_t rtAmbientLightCurveEvaluations();
