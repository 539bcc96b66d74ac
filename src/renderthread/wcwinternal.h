// Inside the state cache: what its files share.
#pragma once

#include <cstdint>

// The matrix caches are the storage of their parameter rows.
enum WcwMatrix { kWcwModelView, kWcwProjection, kWcwColor, kWcwTexture0 };
float* wcwMatrixStore(int which);
void wcwClearParamStores();
void wcwFogReset();
// Every cached value back to its start (tests: a new context).
void wcwResetAll();
// Render command 19 counted a deleted buffer out of the video memory total.
void wcwVideoMemoryFreed(int64_t bytes);

// Where the texture-environment constant colours of units 0, 1, ... go on the program paths: the
// blend-mode programs read unit 0's (the first tint and the draw's alpha) as their constant c3
// and unit 1's (the second tint) as c4, environment registers 27 and 28 of the fragment
// programs and constants 3 and 4 of the ATI fragment shaders; the shaders' constants 0 to 2
// hold the bump lights.
inline constexpr int kWcwTexEnvFirstRegister = 27;
inline constexpr int kWcwTexEnvFirstAtiConstant = 3;
// The sun direction used until a scene sets one.
inline constexpr float kWcwDefaultSun[3] = {0.0f, 1.0f, 0.0f};
