// The graphics and sound settings record the graphics frame keeps and the settings store saves
// value by value. It is declared here, below both, so that start-up can check a loaded record
// and the connections subsystem can store one before the graphics frame exists.
#pragma once

#include <cstdint>

inline constexpr int kGfxAccountNameSize = 128;  // 127 characters and the terminating zero

struct GfxSettings {
    uint8_t valid;  // first byte: 0 until the saved settings were loaded once
    char accountName[kGfxAccountNameSize];
    float gamma;
    float fxSoundVolume;
    float musicSoundVolume;
    float voiceoverSoundVolume;
    int dontSaveName;

    int version;
    int screenX, screenY;
    int refreshRate;
    int screenXPos, screenYPos;
    int maximized, fullScreen;
    int mipLevel, characterMipLevel;
    int texLodBias, texAniso;
    float worldDetailLevel, entityDetailLevel;
    int shadowMode, shadowMapShowAdvanced, shadowMapShader, shadowMapSize, shadowMapDistance;
    int cubemapMode, buildingPlanarReflections;
    int ageiaOn, physicsQuality;
    int showAdvanced;
    float graphicsQuality;
    int maxParticles;
    float maxParticleFill;
    int suppressCloseFx;
    int forceSoftwareAudio;
    int enableVBOs;
    int enable3DSound;
    float renderScaleX, renderScaleY;
    int useRenderScale;  // 0 off, 1 scale factors, 2 absolute sizes
    int renderSizeX, renderSizeY;  // worked out from the three above when loaded
    int shaderDetail, useWater, useBloom, useDesaturate;
    float bloomMagnitude;
    int useDOF;
    float dofMagnitude;
    int ambientShowAdvanced;
    float ambientOptionScale;
    int ambientStrength, ambientResolution, ambientBlur;
    int antiAliasing, useVSync, fancyMouseCursor;
    int enableHWLights;
};
