// Fluid definitions: the ".fluid" files under "fx" (cached in "fluids.bin"), their lookup by
// name and the values derived on the first lookup (texture layers, frame grids, colour path).
#pragma once

#include "fx/fxbhvr.h"
#include "fx/partinfo.h"
#include "system/mathutil.h"

#include <cstdint>

struct ParseTableRow;

inline constexpr int kFluidTextureNameSize = 64;
inline constexpr char kFluidFallbackFile[] = "fx/fluids/null.fluid";

struct Fluid {
    char* name;
    int32_t fileAge;
    int32_t maxParticles;
    float restParticlesPerMeter, restDensity, stiffness, viscosity, damping, restitution, adhesion;
    float dimensionX, dimensionY, rate, randomAngle, fluidVelocityMagnitude, particleLifetime;
    char textureName[2][kFluidTextureNameSize];
    Vec3 texScroll[2], texScrollJitter[2];
    float animFrames[2], animPace[2];
    int32_t animType[2];
    float startSize;
    int32_t alpha;
    FxColorPath colors;
    // Derived on the first lookup.
    PartTexLayer layers[2];
    uint8_t* colorTable;  // RGB per time unit
    int32_t colorTableLength;
    int32_t initialized;
};
struct FluidList {
    Fluid** fluids;
};
extern const ParseTableRow ParseFluidList[];

// Every ".fluid" file under "fx" (only the fallback file, uncached, under "nofx"), sorted by
// name without regard to case. True when every file parsed.
bool fxLoadFluids();
void fxFluidsFreeAll();
int fluidCount();
// The definition of the name below "fx", derived on its first lookup; null with the level-1
// warning "INFO: Failed to get fluid %s" when there is none.
Fluid* fluidGet(const char* name);
void fluidInit(Fluid* fluid);
// Parses one changed file into the list of reloaded fluids (nothing reads that list yet).
bool fluidReloadFile(const char* path);
int fluidReloadedCount();
