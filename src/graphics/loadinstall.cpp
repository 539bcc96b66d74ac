// Start-up wiring of the texture atlas and the loading screen into the lower subsystems' tables.
#include "anim/geoloader.h"
#include "app/cmddebug.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/stashtable.h"
#include "entity/dooranim.h"
#include "entity/initclient.h"
#include "graphics/atlas.h"
#include "graphics/gfxframe.h"
#include "renderthread/rtqueue.h"
#include "graphics/loadscreen.h"
#include "protocol/mapservices.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

// The shell's cursor reads a picture's name and size; one record per handle, made on first use.
const AtlasPicture* atlasPicture(const char* name) {
    // Keyed by the texture's address, so two names that lead to one texture share a record. Name
    // and size are copied on first use and not refreshed, and nothing here removes a record, so
    // the returned pointer stays good.
    static StashTable pictures = stashTableCreateAddress(64, __FILE__, __LINE__);
    AtlasTex* texture = atlasLoadTexture(name);
    void* found = nullptr;
    if (stashFindPointer(pictures, texture, &found)) return static_cast<AtlasPicture*>(found);
    auto* picture = new AtlasPicture{texture->name, texture->width, texture->height};
    stashAddPointer(pictures, texture, picture, false);
    return picture;
}

void progress(const char* step, int64_t weight) { loadUpdate(step, weight); }
// For tables whose callback carries no byte count. A weight of 0 leaves the bar where it is but
// can still trigger a redraw.
void progressText(const char* step) { loadUpdate(step, 0); }

}  // namespace

void loadScreenReloadShaders() {
    // loadScreenShowLogin does nothing when the login screen is already up or the game is loading.
    // Comparing before and after means this function takes down only a screen it put up itself.
    const bool wasShown = loadScreenLoginShown();
    loadScreenShowLogin();
    rdrQueueCmd(RDRCMD_RELOAD_SHADER_FILE);
    if (!wasShown && loadScreenLoginShown()) loadScreenEndLogin();
}

namespace {

// gfxFrameSteps gives a reference, so these writes take effect at once. The service tables further
// down are copied, changed and set again.
void installFrameSteps() {
    GfxFrameSteps& steps = gfxFrameSteps();
    steps.loadUpdateFinish = &loadUpdateFinish;
    steps.loadScreenDraw = &loadScreenDraw;
    steps.loadScreenLeave = &loadScreenLeave;
    steps.loadScreenUp = &loadScreenIsUp;
    steps.loadScreenBrowsing = &loadScreenBrowsing;
    // Shaders rebuilt for a new colour format.
    steps.floatColorChanged = &loadScreenReloadShaders;
}

void installGeoHooks() {
    // The table is handed over by address, so it is static and outlives this call. It starts from
    // the hooks already in place, which keeps entries set elsewhere; with none in place it starts
    // empty.
    static GeoFrameHooks hooks{};
    if (const GeoFrameHooks* current = geoFrameHooks()) hooks = *current;
    hooks.loadUpdate = &progress;
    geoSetFrameHooks(&hooks);
}

void installShell() {
    // Reading the current table first keeps the entries this function does not name. Setting a
    // fresh one would wipe them.
    GraphicsServices gfx = svcGraphics();
    gfx.atlasPicture = &atlasPicture;
    gfx.clearAtlasUse = &atlasResetPriorities;
    gfx.loadScreenShown = &loadScreenIsUp;
    gfx.loadScreenStart = &loadScreenStart;
    gfx.drawLoadScreen = &loadScreenDraw;
    gfx.loadUpdate = &progressText;
    gfx.setLoadingTip = &loadScreenSetTip;
    svcSetGraphics(gfx);

    DemoServices demo = svcDemo();
    demo.addLoading = &loadScreenAddDepth;
    demo.resetLoadProgress = &loadScreenResetProgress;
    svcSetDemo(demo);

    DevCmdServices dev = devCmdServices();
    dev.atlasStep = &atlasDisplayStep;
    devCmdSetServices(dev);
}

void installLowerTables() {
    DoorGfxServices doors = doorGfxServices();
    // Waiting on textures or on geometry is enough to count as pending.
    doors.loadsPending = [] { return texPendingLoads() > 0 || geoPendingFileLoads() > 0; };
    // The door fade: one 2-D quad over the window, in front of the frame as the letterbox bars are.
    doors.fillScreen = [](int width, int height, const uint8_t rgba[4]) {
        // Zeroed first, so the corner that is not set below stays at 0, 0 and the quad covers the
        // window from there.
        RtDebugPrimitive box{};
        box.x2 = float(width);
        box.y2 = float(height);
        box.z1 = kLetterboxDepth;
        // Red goes in the lowest byte and alpha in the highest: {255, 0, 0, 128} becomes
        // 0x800000ff. Each byte is widened before its shift, since alpha shifted by 24 as a signed
        // int could overflow.
        box.color1 = box.color2 = box.color3 = box.color4 =
            uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        rdrQueue(RDRCMD_DRAW_QUAD_2D, &box, sizeof box);
        rdrQueueCmd(RDRCMD_END_2D);
    };
    doorSetGfxServices(doors);

    GameStartServices start = gameStartServices();
    start.loadScreenReset = &loadScreenResetProgress;
    gameStartSetServices(start);

    MapLinkServices link = commMapServices();
    link.loadUpdate = &progressText;
    link.loadScreenReset = &loadScreenReset;
    commSetMapServices(link);

    WorldReceiveServices world = worldReceiveServices();
    world.loadScreensChanged = [] {
        WorldMapState& map = worldMapState();
        // The list has to be in place before the choice, because loadScreenSelect prefers a browse
        // list to the map's own picture.
        loadScreenSetServerList(map.loadScreens, eaSize(&map.loadScreens));
        loadScreenSelect(map.mapPath);
    };
    world.loadScreenForPath = &loadScreenSelect;
    world.loadUpdate = &progressText;
    worldSetReceiveServices(world);

    WorldGraphicsServices worldGfx = worldSvcGraphics();
    // This table takes the callback with a weight, so world loading moves the bar, unlike the
    // text-only callbacks above.
    worldGfx.loadUpdate = &progress;
    worldSvcSetGraphics(worldGfx);
}

}  // namespace

void loadScreenInstall() {
    installFrameSteps();
    installGeoHooks();
    installShell();
    installLowerTables();
}
