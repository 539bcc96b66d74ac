// Start-up wiring of the system specs and driver checks: the shell's members of the renderer's
// table (the specs line for the character server, the crash-report summary, the old-driver
// warning and the stored driver check, the feature names), the demo results' machine facts, and
// the local video-memory query the texture budget reads.
#include "anim/videomem.h"
#include "app/gfxsettings.h"
#include "app/services.h"
#include "protocol/playercmds.h"
#include "app/subsystems.h"
#include "renderer/rdrfeatures.h"
#include "renderer/specsinstall.h"
#include "renderer/sysspecs.h"
#include "renderer/videomemory.h"
#include "system/strprintf.h"
#include "system/version.h"

namespace {

void systemFacts(DemoSystemFacts* out) {
    *out = DemoSystemFacts{};
    const SysSpecs* specs = sysSpecs();
    out->cpuCount = specs->numRealProcessors;
    out->cpuMhz = double(specs->CPUSpeed) / 1e6;
    bufPrintf(out->cpuName, sizeof out->cpuName, "%s", specs->cpuIdentifier);
    out->memoryMb = uint32_t(specs->totalPhysicalMemory >> 20);
    bufPrintf(out->videoCard, sizeof out->videoCard, "%s", specs->videoCardName);
    bufPrintf(out->renderFeatures, sizeof out->renderFeatures, "%s", rdrFeaturesToString(true));
    GfxSettings settings{};
    svcGraphics().getSettings(&settings);
    out->mipLevel = settings.mipLevel;
    out->shadowMode = settings.shadowMode;
    out->cubemapMode = settings.cubemapMode;
    out->physicsQuality = settings.physicsQuality;
    out->worldDetail = settings.worldDetailLevel;
    out->entityDetail = settings.entityDetailLevel;
    out->maxParticles = settings.maxParticles;
    out->particleFill = settings.maxParticleFill;
}

}  // namespace

void rendererSpecsInstall() {
    TextureServices t = svcTextures();
    t.sysSpecsCsv = &sysSpecsToCsv;
    t.sysSpecsRebuild = &sysSpecsRebuild;
    t.sysSpecsPrint = &sysSpecsPrint;
    t.checkOldDriver = [] {
        if (rdrIsDriverOld()) rdrCheckOldDriver();
    };
    t.driverDate = &rdrDriverCheckDate;
    t.driverVersion = &getClientVersionDefault;
    t.featureFlags = [] { return rdrFeaturesAllowed; };
    t.featuresText = [](uint32_t allowed) { return rdrFeaturesToStringOf(allowed, rdrFeaturesEnabled, false); };
    svcSetTextures(t);

    // The bug report's system line.
    PlayerCmdServices player = commPlayerCmdServices();
    player.systemSpecs = [] {
        static char line[kSysSpecsReportSize];
        sysSpecsToString(sysSpecs(), line, sizeof line);
        return static_cast<const char*>(line);
    };
    commSetPlayerCmdServices(player);

    DemoServices demo = svcDemo();
    demo.systemFacts = &systemFacts;
    svcSetDemo(demo);

    rdrSetLocalVideoMemoryQuery(&getVideoMemoryDirectDraw);
}

extern "C" const bool vtrSubsystemRendererSpecs =
    (appRegisterSubsystem("renderer specs", 15, &rendererSpecsInstall), true);
