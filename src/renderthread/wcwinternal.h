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
int64_t wcwVideoMemoryBytes();

// The first fragment-program environment register of the texture-environment constant colours.
inline constexpr int kWcwTexEnvFirstRegister = 24;
// The sun direction used until a scene sets one.
inline constexpr float kWcwDefaultSun[3] = {0.0f, 1.0f, 0.0f};
