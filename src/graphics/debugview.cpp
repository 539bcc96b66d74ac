#include "graphics/debugview.h"

#include "app/clienterror.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/console.h"
#include "app/displaymode.h"
#include "app/gfxsettings.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "graphics/atlas.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/loadscreen.h"
#include "graphics/thumbnail.h"
#include "graphics/warnlog.h"
#include "graphics/zocclusion.h"
#include "protocol/gamecmdservices.h"
#include "file/conprint.h"
#include "renderer/rdrrequests.h"
#include "renderer/sysspecs.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"

namespace {

int32_t g_lastCanEdit = 0;

int32_t* flickerOf(int i) {
    int32_t* flags[kTestValueCount] = {&g_gameVars.test1flicker, &g_gameVars.test2flicker, &g_gameVars.test3flicker,
                                       &g_gameVars.test4flicker, &g_gameVars.test5flicker, &g_gameVars.test6flicker,
                                       &g_gameVars.test7flicker, &g_gameVars.test8flicker, &g_gameVars.test9flicker,
                                       &g_gameVars.test10flicker};
    return flags[i];
}

// The settings one a row from the row given; the saved record spells one label differently.
void settingsLines(const GfxSettings& s, int row, bool saved) {
    xyprintf(10, row++, "mipLevel:          %d", s.mipLevel);
    xyprintf(10, row++, "entityMipLevel:    %d", s.characterMipLevel);
    xyprintf(10, row++, "texLodBias:        %d", s.texLodBias);
    xyprintf(10, row++, "texAniso:          %d", s.texAniso);
    xyprintf(10, row++, "worldDetailLevel:  %f", double(s.worldDetailLevel));
    xyprintf(10, row++, "entityDetailLevel: %f", double(s.entityDetailLevel));
    xyprintf(10, row++, "gamma:\t\t\t   %f", double(s.gamma));
    xyprintf(10, row++, "shadowMode:        %d", s.shadowMode);
    xyprintf(10, row++, "cubemapMode:       %d", s.cubemapMode);
    if (saved) xyprintf(10, row++, "ageiaOn:\t\t   %d", s.ageiaOn);
    else xyprintf(10, row++, "ageiaOn:           %d", s.ageiaOn);
    xyprintf(10, row++, "physicsQuality:\t   %d", s.physicsQuality);
    xyprintf(10, row++, "maxParticles:      %d", s.maxParticles);
    xyprintf(10, row++, "maxParticleFill:   %f", double(s.maxParticleFill));
    xyprintf(10, row++, "screenX:           %d", s.screenX);
    xyprintf(10, row++, "screenY:           %d", s.screenY);
    xyprintf(10, row++, "refreshRate:       %d", s.refreshRate);
    xyprintf(10, row++, "screenX_pos:       %d", s.screenXPos);
    xyprintf(10, row++, "screenY_pos:       %d", s.screenYPos);
    xyprintf(10, row++, "maximized:         %d", s.maximized);
    xyprintf(10, row++, "fullScreen:        %d", s.fullScreen);
    xyprintf(10, row++, "fxSoundVolume:     %f", double(s.fxSoundVolume));
    xyprintf(10, row++, "musicSoundVolume:  %f", double(s.musicSoundVolume));
    xyprintf(10, row++, "voSoundVolume:     %f", double(s.voiceoverSoundVolume));
    xyprintf(10, row++, "enableVBOS:        %d", s.enableVBOs);
}

void showSpecs() {
    sysSpecsShowOnScreen();
    GfxSettings live{}, saved{};
    gfxGetSettings(&live);
    gfxGetSavedSettings(&saved);
    xyprintf(20, 20, "%f", double(live.gamma));
    xyprintf(10, 15, "CURRENT SETTINGS");
    settingsLines(live, 16, false);
    xyprintf(10, 41, "SETTINGS TO BE SAVED");
    settingsLines(saved, 42, true);
}

}  // namespace

void gfxGameStateDisplay() {
    int width = 0, height = 0;
    windowClientSize(&width, &height);
    GfxSettings s{};
    gfxGetSettings(&s);
    int row = 31;
    xyprintf(30, row++, "game_state.screen_x             %d", width);
    xyprintf(30, row++, "game_state.screen_y             %d", height);
    xyprintf(30, row++, "game_state.refresh_rate         %d", g_screen.refresh);
    xyprintf(30, row++, "game_state.screen_x_restored    %d", g_screen.width);
    xyprintf(30, row++, "game_state.screen_y_restored    %d", g_screen.height);
    xyprintf(30, row++, "game_state.fullscreen           %d", g_screen.fullScreen);
    xyprintf(30, row++, "game_state.maximized            %d", g_screen.maximized);
    xyprintf(30, row++, "game_state.mipLevel             %d", g_gameVars.reduceMip);
    xyprintf(30, row++, "game_state.entityMipLevel       %d", s.characterMipLevel);
    xyprintf(30, row++, "game_state.texLodBias           %d", int(g_gameVars.texLodBias));
    xyprintf(30, row++, "game_state.texAniso             %d", g_gameVars.texAniso);
    xyprintf(30, row++, "game_state.antialiasing         %d", g_gameVars.antialiasing);
    xyprintf(30, row++, "game_state.LODBias              %f", double(g_gameVars.lodbias));
    xyprintf(30, row++, "game_state.maxParticles         %d", g_gameVars.maxparticles);
    xyprintf(30, row++, "game_state.maxParticleFill      %d", int(s.maxParticleFill));
    xyprintf(30, row++, "game_state.musicSoundVolume     %f", double(s.musicSoundVolume));
    xyprintf(30, row++, "game_state.fxSoundVolume        %f", double(s.fxSoundVolume));
    xyprintf(30, row++, "game_state.voSoundVolume        %f", double(s.voiceoverSoundVolume));
}

void gfxDebugOverlay() {
    int row = 4;
    if (g_gameVars.showalpha > 1) {
        xyprintf(1, row++, "Tinting objects by alpha: RED = ALPHA, GREEN = OPAQUE, BLUE = ALPHACUTOUT, PURPLE = ALPHAREF");
    } else if (g_gameVars.showalpha == 1) {
        xyprintf(1, row++, "Tinting objects by alpha: RED = ALPHA, GREEN = OPAQUE");
    }
    if (g_gameVars.showoccluders)
        xyprintf(1, row++, "Tinting occluders: RED = not considered as occluder, BLUE = possible occluder, GREEN = occluder");
    if (g_serverTimeValues.pause) xyprintf(1, row++, "Paused");
    if (g_gameVars.wireframe && !gfxEditorActive()) xyprintf(10, row++, "TIME: %f", double(g_serverTimeValues.time));
    if (g_gameVars.oldvid) xyprintf(1, row++, "GeForce4 Simulation mode");

    if (g_gameVars.showSpecs) showSpecs();
    if (g_gameVars.forcelod) xyprintf(1, 41, "lod_entity_override %d", g_gameVars.forcelod);

    for (int i = 0, testRow = 43; i < kTestValueCount; ++i) {
        if (*flickerOf(i)) g_testValues[i] = g_testValues[i] != 0 ? 0.0f : 1.0f;
        if (g_testValues[i] != 0) xyprintf(1, testRow++, "test%d %f", i + 1, double(g_testValues[i]));
    }
    if (g_gameVars.waterDebug) xyprintf(1, 61, "waterDebug: %d", g_gameVars.waterDebug);

    gfxWarningsDraw();
    if (g_gameVars.showPerf) gfxGameStateDisplay();
    if (const char* error = clientErrorCurrent()) xyprintf(0, kDebugTextAnchor + 59, "%s", error);
    if (g_gameVars.atlasStats) atlasStatsDisplay();
    if (g_gameVars.zoDebug) zoDebugDisplay();

    if (!conIsOpen() && svcEntities().playerExists && svcEntities().playerExists() && g_frame.gameState == kGameStatePlay) {
        if (g_gameVars.canEdit && !g_lastCanEdit && g_gameVars.iamanartist && commGameCmdServices().windowOpen)
            commGameCmdServices().windowOpen(kArtistEditWindow);
        g_lastCanEdit = g_gameVars.canEdit;
    }
    if (g_gameVars.groupshot[0]) {
        AtlasTex* shot = groupThumbnailGet(g_gameVars.groupshot, true, false, nullptr);
        if (shot && atlasUiHooks().sprite) atlasUiHooks().sprite(shot, kGroupshotX, kGroupshotY, kGroupshotZ, 1, 1, 0xffffffffu);
    }
}

void gfxDebugOverlayReset() { g_lastCanEdit = 0; }

void gfxShaderInstructionTiming() {
    static_assert(sizeof kShaderTimingProgram == 22);
    const GfxClock& clock = gfxClock();
    for (int count = kShaderTimingFirst; count <= kShaderTimingLast; ++count) {
        // The render thread reads the count while it builds programs: it is idle after a flush.
        rdrQueueFlush();
        rtShaderOptions().perfTestInstructions = count;
        loadScreenShowLogin();
        rdrQueue(RDRCMD_RELOAD_SHADER_FILE, kShaderTimingProgram, sizeof kShaderTimingProgram);
        loadScreenEndLogin();
        rdrQueueFlush();
        const int64_t start = clock.ticks();
        const double perSecond = double(clock.ticksPerSecond());
        int frames = 0;
        double seconds = 0;
        while (seconds < kShaderTimingSeconds) {
            rdrClearScreen();
            gfxUpdateFrame(1, 0);
            ++frames;
            seconds = double(clock.ticks() - start) / perSecond;
        }
        const double fps = seconds > 0 ? frames / seconds : 0;
        conPrintf("%d, %f     %d instructions: %d frames in %f seconds, %f fps, %f ms/frame\n", count, fps, count, frames,
                  seconds, fps, frames > 0 ? seconds * 1000 / frames : 0.0);
    }
    // The synthetic programs stay only for the test.
    rdrQueueFlush();
    rtShaderOptions().perfTestInstructions = 0;
    rdrQueue(RDRCMD_RELOAD_SHADER_FILE, kShaderTimingProgram, sizeof kShaderTimingProgram);
}
