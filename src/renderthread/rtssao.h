// Ambient occlusion on the render thread. Render command 94 sets the quality and (re)makes the
// buffers; render command 95 darkens the view drawn so far by the occlusion of its depth (the
// effect "ssao" does the shading) and runs the split-screen feature demonstration. Below them:
// the buffer sizes the screen allows, the sample kernel and the tiled random vectors (both from
// the C library generator, so the pictures repeat) and the demonstration's wipes.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kSsaoMaxSamples = 64;
inline constexpr int kSsaoRandomSize = 4;
inline constexpr int kSsaoMaxGpus = 4;

// Render command 94.
struct RtSsaoSettingsCmd {
    int32_t width, height;
    float postPower;  // the exponent of the occlusion term
    uint8_t strength;  // 0 off, 1 low .. 4 ultra
    uint8_t occlusionDownsample, blurDownsample, depthDownsample;
    uint8_t blurType;  // 0 none, 1 blurFast2d .. 6 trilateral1d
    uint8_t unused[3];
};
static_assert(sizeof(RtSsaoSettingsCmd) == 20, "the ambient-occlusion settings are 20 bytes");

void rtSsaoSetupCmd(void* payload);
// The "ssao" effect was recompiled: buffers and techniques are made again at the next setup.
void rtSsaoEffectReloaded();
void rtSsaoViewDoneCmd(void* payload);
void rtSsaoSetup(const RtSsaoSettingsCmd& settings);
void rtSsaoFree();


// The three downsample factors after the limits by pixel count, and the sizes they give.
struct SsaoSizes {
    int ssaoFactor, blurFactor, depthFactor;
    int ssaoWidth, ssaoHeight;
    int blurWidth, blurHeight;
    int reducedWidth, reducedHeight;  // the screen size while the depth factor is 0 or 1
};
SsaoSizes rtSsaoSizes(int width, int height, int ssaoFactor, int blurFactor, int depthFactor);

// The sample count and fake irradiance of a strength (1..4; 0: off).
int rtSsaoSampleCount(int strength);
bool rtSsaoFakeIrradiance(int strength);

// Pushes every vector away from the others, iterations times, each renormalised.
void rtSsaoRelax(float (*vectors)[3], int count, int iterations);
// count unit vectors (seed 35, relaxed 100 times), lengths 0.05..1.0 over a period of 8.
std::vector<float> rtSsaoMakeSampleKernel(int count);
// size x size vectors (seed 0, relaxed twice in groups of 32, Poisson lengths 0.5..1.0) as RGB
// bytes, 127.5 x (1 + c) each.
std::vector<uint8_t> rtSsaoMakeRandomVectors(int size);

// The buffer format search: the first (colour, depth) pair for which the probe makes complete
// frame buffers. Without fake irradiance the single-channel colour formats come first, then
// the whole search again with the colour formats; with it only the colour formats.
struct SsaoFormatProbe {
    // Creates the buffers of the pair and answers whether every frame buffer is complete.
    bool (*complete)(void* user, uint32_t colorFormat, uint32_t pixelFormat, uint32_t depthFormat);
    void* user;
};
struct SsaoFormats {
    bool found;
    uint32_t color, pixelFormat, depth;
};
SsaoFormats rtSsaoSearchFormats(bool fakeIrradiance, const SsaoFormatProbe& probe);
// The reduced buffers' search: colour formats with depth texture formats.
SsaoFormats rtSsaoSearchReducedFormats(const SsaoFormatProbe& probe);

// The demonstration's two wipes (0 the occlusion side, 1 everything else), in percent.
struct SsaoDemo {
    float current[2][2];
    float target[2][2];
    bool vertical = true;
    bool started = false;
    bool moving = false;
    int savedCubeFace = 0;
};
// Applies an Off (0), On (1), vertical (2) or horizontal (3) split choice to a side.
void rtSsaoDemoApply(SsaoDemo& demo, int side, int choice);
// Moves the wipes toward their targets by 50 x min(frameTime / 30, 1); answers whether any moved.
bool rtSsaoDemoStep(SsaoDemo& demo, float frameTime);
// The render thread's demonstration and its three Off/On choices ("New Features - SSAO", "New
// Features - All but SSAO", "New Features - All").
SsaoDemo& rtSsaoDemo();
const int* rtSsaoDemoChoices();

// What tests read: whether the buffers exist and at which sizes and formats, the strength in
// force, the buffers the occlusion and the composite last used.
struct SsaoBufferFacts {
    bool made;
    int strength, sampleCount, gpus;
    bool fakeIrradiance;
    uint32_t textureTarget;
    SsaoSizes sizes;
    uint32_t colorFormat, depthFormat;
    uint32_t reducedColorFormat, reducedDepthFormat;
    bool effectLoaded;
};
SsaoBufferFacts rtSsaoFacts();
// The kernel in force (sampleCount x 3 floats).
const std::vector<float>& rtSsaoKernel();
// The folder "renderdump" writes the depth images into (the per-user data folder; tests).
void rtSsaoSetDumpFolder(const char* folder);
// Everything forgotten without touching GL (the context went away; tests).
void rtSsaoReset();
