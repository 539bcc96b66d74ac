/*
 * Prints debug readouts through xyprintf and draws collision shapes as debug lines.
 * gfxDebugOverlay reads the console variables and calls the pages they turn on; many rows are
 * fixed numbers, so a new row has to be checked against the other pages. The render statistics
 * page also zeroes many of the counters it has shown. gfxShaderInstructionTiming stands apart: it
 * runs its own frame loop, returns only when the whole test is done, and keeps in step with the
 * render thread by flushing the queue. entCollisionDebugDraw walks the entity table and adds lines
 * for the main view.
 */
#include "graphics/debugview.h"
#include "core/standin.h"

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
#include "anim/seqinst.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/motion.h"
#include "entity/entgfx.h"
#include "fx/fxengine.h"
#include "graphics/groupdraw.h"
#include "renderer/rendertree.h"
#include "renderer/texlib.h"
#include "renderthread/rtstats.h"
#include "protocol/gamecmdservices.h"
#include "file/conprint.h"
#include "renderer/rdrrequests.h"
#include "renderer/sysspecs.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The canEdit value last seen by gfxDebugOverlay during play with the console closed. Comparing
// against it makes the artist window open on the change from off to on, not every frame.
int32_t g_lastCanEdit = 0;

// Gives the separately named flicker variables an index, so the overlay can loop over them beside
// g_testValues. i must lie from 0 to kTestValueCount - 1; it is not checked.
int32_t* flickerOf(int i) {
    int32_t* flags[kTestValueCount] = {&g_gameVars.test1flicker, &g_gameVars.test2flicker, &g_gameVars.test3flicker,
                                       &g_gameVars.test4flicker, &g_gameVars.test5flicker, &g_gameVars.test6flicker,
                                       &g_gameVars.test7flicker, &g_gameVars.test8flicker, &g_gameVars.test9flicker,
                                       &g_gameVars.test10flicker};
    return flags[i];
}

// The settings one a row from the row given; the saved record spells one label differently.
void settingsLines(const GfxSettings& s, int row, bool saved) {
    // row is a copy, so the caller's number does not advance. The list takes 24 rows: the live
    // block from 16 ends at 39 and the saved block's heading stands at 41, so one more row fits
    // before the two collide.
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
    // The figures come from several places: the client size from the window, the restored size and
    // mode flags from g_screen, the console variables from g_gameVars and the rest from the
    // current settings. A value can therefore differ here from the one showSpecs prints.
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
    // Truncated to a whole number: a fill of 2.75 prints as 2 here, while settingsLines prints the
    // fraction.
    xyprintf(30, row++, "game_state.maxParticleFill      %d", int(s.maxParticleFill));
    xyprintf(30, row++, "game_state.musicSoundVolume     %f", double(s.musicSoundVolume));
    xyprintf(30, row++, "game_state.fxSoundVolume        %f", double(s.fxSoundVolume));
    xyprintf(30, row++, "game_state.voSoundVolume        %f", double(s.voiceoverSoundVolume));
}

namespace {

// Indexed by blend mode, so the order must follow the mode numbers. The array takes its size from
// kBlendModeCount: a mode added without a name would compile and leave a null pointer for the %24s
// below.
constexpr const char* kBlendModeNames[kBlendModeCount] = {
    "MODULATE", "MULTIPLY", "COLORBLEND_DUAL", "ADDGLOW", "ALPHADETAIL",
    "BUMPMAP_MULTIPLY", "BUMPMAP_COLORBLEND_DUAL", "WATER", "MULTI", "SUNFLARE"};

// Draw types 1..15 by name; the two debug types after them have none.
constexpr const char* kDrawModeRows[] = {
    "%02x: DRAWMODE_SPRITE                   %d / %d", "%02x: DRAWMODE_DUALTEX                  %d / %d",
    "%02x: DRAWMODE_COLORONLY                %d / %d", "%02x: DRAWMODE_DUALTEX_NORMALS          %d / %d",
    "%02x: DRAWMODE_DUALTEX_LIT_PP           %d / %d", "%02x: DRAWMODE_FILL                     %d / %d",
    "%02x: DRAWMODE_BUMPMAP_SKINNED          %d / %d", "%02x: DRAWMODE_BUMPMAP_SKINNED_MULTITEX %d / %d",
    "%02x: DRAWMODE_HW_SKINNED               %d / %d", "%02x: DRAWMODE_BUMPMAP_NORMALS          %d / %d",
    "%02x: DRAWMODE_BUMPMAP_NORMALS_PP       %d / %d", "%02x: DRAWMODE_BUMPMAP_DUALTEX          %d / %d",
    "%02x: DRAWMODE_BUMPMAP_RGBS             %d / %d", "%02x: DRAWMODE_BUMPMAP_MULTITEX         %d / %d",
    "%02x: DRAWMODE_BUMPMAP_MULTITEX_RGBS    %d / %d"};
// Draw type n uses row n - 1, as type 0 has no row. The assertion makes sure that each named row
// has a draw type, and so a counter, behind it.
constexpr int kNamedDrawModes = int(sizeof kDrawModeRows / sizeof kDrawModeRows[0]);
static_assert(kNamedDrawModes < kRtDrawTypeCount);

// One switch order: a hex digit a column from column 2, and under it the letters of the stages
// at the switch they began with ("S" only while stencil shadows are drawn).
void printSwitchOrder(int row, const uint8_t* order, int count, const int16_t* stages, bool shadows) {
    char digits[kRtSwitchHistory + 1];
    // One byte longer than digits: a letter can stand at column n, just past the last digit, and
    // the terminator then goes to n + 1.
    char letters[kRtSwitchHistory + 2];
    const int n = std::min(count, kRtSwitchHistory);
    for (int i = 0; i < n; ++i) digits[i] = "0123456789abcdef"[order[i] & 0xf];
    digits[n] = 0;
    std::memset(letters, ' ', sizeof letters);
    int last = -1;
    for (int s = 0; s < kRtStageCount; ++s) {
        if (stages[s] < 0 || (s == kRtStageShadow && !shadows)) continue;
        // A stage that began after the recorded history is moved to column n. With the order 0, 3,
        // 10 the digits read "03a", and a stage that began at switch 3 gets its letter in the
        // column after the "a". Stages that share a column overwrite each other and the later one
        // shows.
        const int at = std::min<int>(stages[s], n);
        letters[at] = kRtStageLetters[s];
        last = std::max(last, at);
    }
    // With no stage to show, last is still -1 and the line becomes an empty string.
    letters[last + 1] = 0;
    xyprintf(2, row, "%s", digits);
    xyprintf(2, row + 1, "%s", letters);
}

}  // namespace

void gfxRenderStatsDisplay() {
    xyprintf(10, 5, "maxSimultaneousFx %d", fxPeakLiveCount());
    xyprintf(10, 6, "fxCreatedCount %d", fxCreatedCount());
    xyprintf(10, 7, "fxDestroyedCount %d", fxDeletedCount());
    // seq, like tree and tex below, is a reference to the live counters, so the assignments at the
    // end of this function clear the originals. rt is a copy and needs no reset.
    SeqInstStats& seq = seqInstStats();
    xyprintf(10, 9, "seqLoadInstCalls %d", seq.loadCalls);
    xyprintf(10, 10, "seqFreeInstCalls %d", seq.freeCalls);
    RenderTreeStats& tree = rendertreeStats();
    xyprintf(10, 12, "drawGfxNodeCalls %d", tree.gfxNodeCalls);
    xyprintf(10, 13, "drawOrder %d", tree.alphaAdded + tree.opaqueAdded);
    xyprintf(10, 14, "boned\t\t%d", tree.boned);
    xyprintf(10, 15, "nonboned\t%d", tree.nonBoned);
    xyprintf(10, 16, "nonboned2\t%d", tree.nonBonedAlpha);
    const RtFrameStats rt = rtFrameStatsLast();
    xyprintf(10, 18, "pbufInitCalls %d", int(rt.pbufInitCalls));

    xyprintfcolor(10, 20, 255, 20, 20, "                                 calls / changes");
    int calls = 0, changes = 0;
    for (int i = 0; i < kBlendModeCount; ++i) {
        xyprintf(10, 21 + i, "%02x: BLENDMODE_%24s %d / %d", i, kBlendModeNames[i], int(rt.blendCalls[i]),
                 int(rt.blendChanges[i]));
        calls += int(rt.blendCalls[i]);
        changes += int(rt.blendChanges[i]);
    }
    xyprintf(10, 21 + kBlendModeCount, "   Totals                              %d / %d", calls, changes);
    xyprintfcolor(60, 20, 255, 20, 20, "                               calls / changes");
    calls = changes = 0;
    // Types beyond the named ones add to the totals but get no row, so the totals can be larger
    // than the sum of the rows above them. Type 0 is left out of both.
    for (int type = 1; type < kRtDrawTypeCount; ++type) {
        calls += int(rt.drawCalls[type]);
        changes += int(rt.drawChanges[type]);
        if (type <= kNamedDrawModes)
            xyprintf(60, 20 + type, kDrawModeRows[type - 1], type, int(rt.drawCalls[type]), int(rt.drawChanges[type]));
    }
    xyprintf(60, 21 + kNamedDrawModes, "   Totals                              %d / %d", calls, changes);

    // Both flags are needed: stencil must be available and this view must be using it for shadows.
    // Otherwise the shadow stage's letter is left out of both order lines.
    const bool shadows = (gfx_state.flags & kGfxStencilAvailable) && (gfx_state.flags & kGfxStencilShadowsThisView);
    xyprintf(2, 38, "Order Blend Mode Switches are being made");
    printSwitchOrder(39, rt.blendOrder, rt.blendOrderCount, rt.stageBlend, shadows);
    xyprintf(2, 42, "Order Draw Mode Switches are being made");
    printSwitchOrder(43, rt.drawOrder, rt.drawOrderCount, rt.stageDraw, shadows);
    xyprintf(10, 46, "sortedByDist\t       %d", tree.sortedByDist);
    xyprintf(10, 47, "sortedByType\t       %d", tree.sortedByType);
    xyprintf(40, 49, "Nodes Drawn     %d", tree.nodesDrawn);
    const int* walk = groupDrawState().counters;
    for (int i = 0; i < 8; ++i) xyprintf(10, 50 + i, "callsToDrawDefInternal[%d] %d", i, walk[i]);
    TexLoadStats& tex = texLoadStats();
    // Relaxed order is enough because only the number itself matters; no other data is read on the
    // strength of it.
    xyprintf(10, 59, "texLoadCalls %d", tex.loadCalls.load(std::memory_order_relaxed));
    xyprintf(10, 60, "texLoadStdCalls %d", tex.loadByNameCalls.load(std::memory_order_relaxed));
    xyprintf(10, 61, "texBindCalls %d", int(rt.texBindCalls));
    const uint32_t f = gfx_state.flags;
    xyprintf(10, 63, "gfx_state.waterThisFrame  %d", (f & kGfxWaterThisFrame) ? 1 : 0);
    xyprintf(10, 64, "gfx_state.postprocessing  %d", (f & kGfxPostprocessing) ? 1 : 0);
    xyprintf(10, 65, "gfx_state.renderscale     %d", (f & kGfxRenderScale) ? 1 : 0);
    xyprintf(10, 66, "gfx_state.renderToPBuffer %d", (f & kGfxRenderToPBuffer) ? 1 : 0);
    // Shows 0 unless the frame renders to the pbuffer, whatever the console variable holds.
    xyprintf(10, 67, "antialiasing              %d", (f & kGfxRenderToPBuffer) ? g_gameVars.antialiasing : 0);

    // The render thread's counts are a finished frame's and start at zero each frame.
    fxStatsReset();
    // Cleared after printing, so the next showing counts from here. The clearing happens only when
    // this page is drawn: after a pause, the first figures may cover more than one frame.
    seq = SeqInstStats{};
    tree.gfxNodeCalls = tree.alphaAdded = tree.opaqueAdded = 0;
    tree.boned = tree.nonBoned = tree.nonBonedAlpha = 0;
    tree.sortedByDist = tree.sortedByType = tree.nodesDrawn = 0;
    tex.loadCalls.store(0, std::memory_order_relaxed);
    tex.loadByNameCalls.store(0, std::memory_order_relaxed);
}

void gfxEntityStatsDisplay() {
    // Both walks start their counts at zero each frame.
    xyprintf(0, 12, "entsUpdatedByClient     : %d ", entClientFrame().updated);
    xyprintf(0, 13, "entsProcessedForDrawing : %d ", entGfxFrame().drawn);
}

void gfxDebugOverlay() {
    // The messages up to the simulation notice share this counter and stack without gaps,
    // whichever of them are on. The readouts after them use row numbers of their own.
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
    if (g_gameVars.renderinfo == 1) gfxRenderStatsDisplay();
    if (g_gameVars.forcelod) xyprintf(1, 41, "lod_entity_override %d", g_gameVars.forcelod);

    for (int i = 0, testRow = 43; i < kTestValueCount; ++i) {
        // A flickering value changes on every call: 0 becomes 1 and anything else becomes 0, so
        // 0.5 goes to 0, then 1, then 0, and the 0.5 is lost. Values of 0 take no row, so the
        // lines below a flickering one move up and down with it.
        if (*flickerOf(i)) g_testValues[i] = g_testValues[i] != 0 ? 0.0f : 1.0f;
        if (g_testValues[i] != 0) xyprintf(1, testRow++, "test%d %f", i + 1, double(g_testValues[i]));
    }
    if (g_gameVars.waterDebug) xyprintf(1, 61, "waterDebug: %d", g_gameVars.waterDebug);

    if (g_gameVars.seqInfo) gfxEntityStatsDisplay();
    gfxWarningsDraw();
    if (g_gameVars.showPerf) gfxGameStateDisplay();
    // A row above the anchor limit counts from the bottom of the screen: 59 cells of 8 pixels into
    // the 480-pixel area puts the error 8 pixels above the lower edge at any screen height.
    if (const char* error = clientErrorCurrent()) xyprintf(0, kDebugTextAnchor + 59, "%s", error);
    if (g_gameVars.atlasStats) atlasStatsDisplay();
    if (g_gameVars.zoDebug) zoDebugDisplay();

    // canEdit is looked at only here, so if it is turned on while the console is open, the change
    // is noticed once the console closes. The player must exist and the game must be in play, too.
    if (!conIsOpen() && VTR_CALL_HOOK(svcEntities(), playerExists) && g_frame.gameState == kGameStatePlay) {
        if (g_gameVars.canEdit && !g_lastCanEdit && g_gameVars.iamanartist && VTR_HOOK_INSTALLED(commGameCmdServices(), windowOpen))
            commGameCmdServices().windowOpen(kArtistEditWindow);
        // Stored even when no window was opened. Turning iamanartist on later therefore does not
        // open the window until canEdit has been seen off and on again.
        g_lastCanEdit = g_gameVars.canEdit;
    }
    if (g_gameVars.groupshot[0]) {
        AtlasTex* shot = groupThumbnailGet(g_gameVars.groupshot, true, false, nullptr);
        // Without a thumbnail or without an installed sprite hook nothing is drawn this frame, and
        // the request is made again on the next.
        if (shot && VTR_HOOK_INSTALLED(atlasUiHooks(), sprite)) atlasUiHooks().sprite(shot, kGroupshotX, kGroupshotY, kGroupshotZ, 1, 1, 0xffffffffu);
    }
    VTR_CALL_HOOK(gfxUpperHooks(), debugPointsDraw);
}

// After this, a canEdit that is already on counts as newly turned on.
void gfxDebugOverlayReset() { g_lastCanEdit = 0; }

void gfxShaderInstructionTiming() {
    // sizeof is also the payload size queued below, so the name has to stay an array: a pointer
    // would give the size of the pointer. The assertion stops the build if the size changes.
    static_assert(sizeof kShaderTimingProgram == 22);
    const GfxClock& clock = gfxClock();
    for (int count = kShaderTimingFirst; count <= kShaderTimingLast; ++count) {
        // The render thread reads the count while it builds programs: it is idle after a flush.
        rdrQueueFlush();
        rtShaderOptions().perfTestInstructions = count;
        loadScreenShowLogin();
        rdrQueue(RDRCMD_RELOAD_SHADER_FILE, kShaderTimingProgram, sizeof kShaderTimingProgram);
        loadScreenEndLogin();
        // Waits until the reload has been carried out, so that building the programs is not
        // counted in the frame times.
        rdrQueueFlush();
        const int64_t start = clock.ticks();
        const double perSecond = double(clock.ticksPerSecond());
        int frames = 0;
        double seconds = 0;
        // The time is read after each frame, so the last frame runs past the limit. The rate
        // divides by the time really spent: 200 frames in 2 seconds give 100 fps and 10 ms a
        // frame.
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
    // The count has to be 0 before the reload is queued, as the programs are rebuilt with whatever
    // count is set then. This last reload is queued without waiting for it.
    rtShaderOptions().perfTestInstructions = 0;
    rdrQueue(RDRCMD_RELOAD_SHADER_FILE, kShaderTimingProgram, sizeof kShaderTimingProgram);
}

void entCollisionDebugDraw() {
    // The step runs for every view; the lines belong to the main view's pass.
    if (!(gfx_state.flags & kGfxMainView)) return;
    // Slot 0 is skipped. Both limits are needed to stay inside the table, and a slot's pointer is
    // read only after entSlotInUse has accepted the slot.
    for (int slot = 1; slot < entitiesMax && slot < kEntTableSize; ++slot) {
        Entity* e = entSlotInUse(slot) ? entities[slot] : nullptr;
        const EntityCapsule* cap = e ? entCapsule(e) : nullptr;
        if (!cap) continue;
        Mat4 m;
        entCapsuleGetMat(m, e->mat, cap);
        Vec3 top;
        // Row 3 of the matrix is the capsule's start and row 1 its axis. With the start at height
        // 2, the axis pointing straight up and a length of 4, top lies at height 6.
        for (int k = 0; k < 3; ++k) top[k] = m[3][k] + m[1][k] * cap->length;
        auto line = [](const Vec3 a, const Vec3 b) { debugLineAdd(a, b, 0x40, 0x40, 0xff, 0xff, 1.0f); };
        auto ringPoint = [&](const float* centre, int i, Vec3 out) {
            // Rows 0 and 2 span the ring's plane, at right angles to the axis. For the last
            // segment i + 1 equals the segment count, a full turn, which closes the ring at its
            // first point.
            const float a = 2 * kPi * float(i) / float(kCollisionRingSegments);
            for (int k = 0; k < 3; ++k)
                out[k] = centre[k] + cap->radius * (std::cos(a) * m[0][k] + std::sin(a) * m[2][k]);
        };
        for (int i = 0; i < kCollisionRingSegments; ++i) {
            Vec3 a, b;
            for (const float* centre : {static_cast<const float*>(m[3]), static_cast<const float*>(top)}) {
                ringPoint(centre, i, a);
                ringPoint(centre, i + 1, b);
                line(a, b);
            }
            // Picks every quarter of the ring: with 8 segments, i = 0, 2, 4 and 6. The segment
            // count must be at least 4, or the division gives 0 and the remainder is undefined; a
            // multiple of 4 gives exactly four lines.
            if (i % (kCollisionRingSegments / 4) == 0) {
                ringPoint(m[3], i, a);
                ringPoint(top, i, b);
                line(a, b);
            }
        }
        line(m[3], top);
    }
}
