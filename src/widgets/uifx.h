// Interface effects: electric flashes (sparks or light rays with a glow), fading texts, the
// attention-text queue, priority alerts and moving icons. Screens start one with a call and
// forget it; uiFx_UpdateAll draws and ages every kind once a frame. Times are in thirtieths of a
// second (TIMESTEP), positions reference units. Every add does nothing without a controlled
// entity. Main thread only.
#pragma once

#include <cstdint>

struct AtlasTex;
struct TTDrawContext;

inline constexpr int kFxPoolChunk = 32;
inline constexpr int kFxTextMax = 128;
inline constexpr int kFxSoundMax = 256;
inline constexpr float kFxFlashDefaultLifetime = 5000;
inline constexpr float kAttentionTextAge = 100;
inline constexpr float kPriorityAlertLifetime = 120;
inline constexpr int kPriorityAlertsShown = 3;

struct ElectricFlash {
    int32_t x, y, z;
    int32_t burstCount;
    int32_t rayMode;
    int32_t group;
    float baseScale;
    float scale[3];
    float timer[3];
    float phaseLength[3];
    float angle[3];
    float spin[3];
    float growth[3];
    float age;
    float lifetime;  // 0: lives until its group is removed or all are cleared
    float target;    // window number it flies to near its end; 0 none
    int32_t* scrollOffset;
    int32_t clipped;
    float clipBox[4];  // x, y, width, height of the clip entry when it was added
};

struct FadingText {
    float x, y, z;
    float age;
    float scale;
    float growth;
    int32_t lifetime;
    uint32_t colourTop, colourBottom;
    int32_t printFlags;
    TTDrawContext* font;
    float target;
    char text[kFxTextMax];
};

struct AttentionText {
    char text[kFxTextMax];
    char sound[kFxSoundMax];
    uint32_t colour;
    int32_t target;
    float age;
};

struct PriorityAlertText {
    char text[kFxTextMax];
    uint32_t colour;
    float x, y, scale;
    float age;
    float lifetime;
};

struct MovingIcon {
    AtlasTex* image;
    float startScale, endScale;
    float fromX, fromY, toX, toY;
    float z;
    float t;
};

// Set to 1 by electricFlash_AddMany and to the number of running flashes every frame.
extern int32_t electricFlashActivity;

void electricFlash_Add(float x, float y, float z, float scale, int32_t rayMode, int32_t lifetime, int32_t target,
                       int32_t group, int32_t* scrollOffset);
int32_t electricFlash_AddMany(int32_t count, int32_t* scrollOffset, float x, float y, float z, float scale,
                              int32_t rayMode, int32_t lifetime);
void electricFlash_RemoveGroup(int32_t group);
int32_t electricFlash_Update();
void electricFlash_ClearAll();
int electricFlashCount();
ElectricFlash* electricFlashGet(int index);

// Texts are drawn as they are (server text is never a format).
void fadingText_Add(float x, float y, float z, float scale, uint32_t colourTop, uint32_t colourBottom,
                    int32_t printFlags, TTDrawContext* font, int32_t lifetime, int32_t target, const char* text,
                    float growth);
void fadingText_AddSimple(const char* text, int32_t lifetime, float x, float y, float z, float scale,
                          uint32_t colourTop, uint32_t colourBottom);
int32_t fadingText_Update();
void fadingText_ClearAll();
int fadingTextCount();
FadingText* fadingTextGet(int index);
// The alpha byte of a text at progress age / lifetime.
uint32_t fadingTextAlpha(float age, int32_t lifetime);

void attentionText_Add(const char* text, uint32_t colour, int32_t target, const char* sound);
void attentionText_Update();
void attentionText_ClearAll();
int attentionTextCount();
AttentionText* attentionTextGet(int index);

void priorityAlertText_Add(const char* text, uint32_t colour);
void priorityAlertText_Update();
void priorityAlertText_ClearAll();
int priorityAlertCount();
PriorityAlertText* priorityAlertGet(int index);
// Whether the alert was drawn by the last update.
bool priorityAlertShown(int index);

void movingIcon_Add(AtlasTex* image, float fromX, float fromY, float startScale, float toX, float toY,
                    float endScale, float z);
void movingIcon_Update();
void movingIcon_ClearAll();
int movingIconCount();
MovingIcon* movingIconGet(int index);

void uiFx_UpdateAll();
void uiFx_ClearAll();  // all five kinds (leaving the game)

// The drawn point of an effect at progress p flying toward window number target: (1 - w) own +
// w target past 0.65; w returned (0 when it does not fly).
float uiFxTargetFlight(float target, float p, float* x, float* y);

// The effects' own random generator (the C library's rand reproduced), reseeded from the CPU
// ticks by the flash calls; tests pin it.
void uiFxSeed(uint32_t seed);
// How the effects measure and print (null members: the UI font set); tests record instead.
struct UiFxText {
    int (*width)(TTDrawContext* font, const char* text) = nullptr;
    void (*print)(TTDrawContext* font, float x, float y, float z, float scale, int flags, uint32_t top,
                  uint32_t bottom, const char* text) = nullptr;
};
void uiFxSetText(const UiFxText& text);
void uiFxPinSeed(bool pinned);
