// The editor's own frame loop on the main thread: input, the preview of the edited texture, the
// extents outline, the title and status lines, and regeneration after every change.
#include "renderer/twedit.h"
#include "core/standin.h"

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/language/locale.h"
#include "file/foldercache.h"
#include "renderer/debugprim.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrsprite.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "system/thread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
}

void text(const char* line, int x, int y, uint32_t colour) {
    VTR_CALL_HOOK(svcGraphics(), debugTextAdd, line, x, y, colour, 1.0f, 1.0f);
}

// The base texture alone ("orig"), or the layout composited again at once.
void regenerate() {
    TwEditState& s = twEditState();
    if (!s.texture || s.texture == texWhite()) return;
    if (s.orig) {
        std::string base = s.texture->name ? s.texture->name : "";
        const std::size_t hash = base.find('#');
        if (hash != std::string::npos) base.resize(hash);
        BasicTexture* t = texFind(base.c_str());
        if (!t && s.layout) t = texWordGetBaseTexture(s.layout);
        if (t) {
            TexWord* link = t->texWord;
            t->texWord = nullptr;
            texLoad(t, kTexLoadNowFromMain, kTexUseEditor, 0);
            t->texWord = link;
        }
        return;
    }
    texWordsFlush();
    while (texPendingLoads() > 0) {
        texProcessFinishedLoads();
        VTR_CALL_HOOK(svcGraphics(), loadUpdate, "Loading textures");
        threadSleepMs(1);
    }
    texFree(s.texture, 0);
    texLoad(s.texture, kTexLoadNowFromMain, kTexUseEditor, 0);
}

void drawPreview(int windowWidth, int windowHeight) {
    TwEditState& s = twEditState();
    BasicTexture* t = s.texture;
    const int w = t ? t->width : 0, h = t ? t->height : 0;
    twEditPreviewTransform(windowWidth, windowHeight, w, h);
    if (!t) return;
    float x0, y0, x1, y1;
    twEditToWindow(0, 0, &x0, &y0);
    twEditToWindow(float(w), float(h), &x1, &y1);
    RdrSprite sprite{};
    sprite.texture = t;
    sprite.x0 = std::min(x0, x1);
    sprite.x1 = std::max(x0, x1);
    // Window y grows upwards: the layout's top row is the sprite's top edge, y0.
    sprite.y0 = std::max(y0, y1);
    sprite.y1 = std::min(y0, y1);
    for (uint32_t& c : sprite.rgba) c = 0xFFFFFFFFu;
    sprite.uMax = sprite.vMax = 1;
    spriteSubmitOne(sprite);
}

void drawExtents() {
    const TwEditExtents& e = twEditState().extents;
    if (!e.on) return;
    float x0, y0, x1, y1;
    twEditToWindow(e.x0, e.y0, &x0, &y0);
    twEditToWindow(e.x1, e.y1, &x1, &y1);
    drawLine2DColor(x0, y0, x1, y0, kTwEditExtentsColour);
    drawLine2DColor(x1, y0, x1, y1, kTwEditExtentsColour);
    drawLine2DColor(x1, y1, x0, y1, kTwEditExtentsColour);
    drawLine2DColor(x0, y1, x0, y0, kTwEditExtentsColour);
}

void drawTitle(int windowHeight, int mx, int my) {
    const TwEditState& s = twEditState();
    if (s.hideText) return;
    char line[2048];
    std::snprintf(line, sizeof line, "%s%s%s%s Color: %d %d %d %d", s.file.c_str(), s.unsaved ? "*" : "",
                  s.stretch ? " (STRETCHED)" : "", s.orig ? " (ORIGINAL TEXTURE)" : "", s.colour[0], s.colour[1], s.colour[2],
                  s.colour[3]);
    text(line, 10, windowHeight - 1, 0xFFFFFFFFu);
    const TwEditExtents& e = s.extents;
    if (e.on) {
        std::snprintf(line, sizeof line, "Extents: (%1.f, %1.f)-(%1.f, %1.f) (%1.fx%1.f)", double(e.x0), double(e.y0), double(e.x1),
                      double(e.y1), double(e.x1 - e.x0), double(e.y1 - e.y0));
    } else {
        float lx = 0, ly = 0;
        twEditToLayout(float(mx), float(my), &lx, &ly);
        std::snprintf(line, sizeof line, "Image resolution: %dx%d  MousePos: %d,%d", s.texture ? s.texture->width : 0,
                      s.texture ? s.texture->height : 0, int(lx), int(ly));
    }
    text(line, 10, windowHeight - 15, 0xFFFFFFFFu);
}

void drawStatus(int windowWidth, int windowHeight) {
    const TwEditState& s = twEditState();
    if (!s.status[0]) return;
    const double age = monotonicSeconds() - s.statusTime;
    if (age > kTwEditStatusSeconds) return;
    const int alpha = std::clamp(int(255 - 36.43 * age), 0, 255);
    text(s.status, windowWidth / 2, windowHeight - 15, rgba(255, 255, 255, alpha));
}

void mouse() {
    TwEditState& s = twEditState();
    if (!s.extents.on) return;
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    if (!s.extents.dragging) twEditExtentsCursor(float(mx), float(my));
    if (s.lbutton && !s.extents.dragging) {
        twEditExtentsPress(float(mx), float(my));
    } else if (s.extents.dragging) {
        twEditExtentsDrag(float(mx), float(my));
    }
}

// Shows, rebuilds or closes the pop-up menu as the commands asked. Here, between frames, since a
// command the menu itself runs must not free the tree it came from.
void menu() {
    TwEditState& s = twEditState();
    const TwEditHooks& h = twEditHooks();
    const bool rebuild = s.menuRebuild;
    s.menuRebuild = false;
    if (!VTR_HOOK_INSTALLED(h, openMenu) || !VTR_HOOK_INSTALLED(h, menuIsOpen)) return;
    const bool shown = h.menuIsOpen();
    if (s.menuShown && !shown) s.menuOpen = false;  // closed by its own keys or a chosen entry
    if (s.menuOpen && (rebuild || !shown)) {
        h.openMenu(twEditBuildMenu());
    } else if (!s.menuOpen && shown && VTR_HOOK_INSTALLED(h, closeMenu)) {
        h.closeMenu();
    }
    s.menuShown = s.menuOpen;
}

}  // namespace

bool twEditFrame() {
    TwEditState& s = twEditState();
    texProcessFinishedLoads();
    int width = 0, height = 0;
    windowClientSize(&width, &height);
    // No game frame runs here: the loop itself gives the render thread the window's viewport,
    // which the 2-D projection of the preview and the outline is made from.
    VTR_CALL_HOOK(svcGraphics(), setup2DScreen);
    VTR_CALL_HOOK(svcGraphics(), setViewport3D);
    // The frame settings and lighting state the blend layer's programs read.
    rdrSendFrameSettings();
    static const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    rdrSendLightingState(identity, identity);
    mouse();
    if (s.regenerate || !s.texture) {
        if (!s.hideText) twEditStatus("Generating image...");
        regenerate();
        s.regenerate = false;
    }
    menu();
    const float bg[3] = {s.bgcolor[0], s.bgcolor[1], s.bgcolor[2]};
    rdrSetClearColor(bg);
    rdrClearScreen();
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    drawPreview(width, height);
    drawExtents();
    // Drawn while it closes too: its closing slide ends it.
    VTR_CALL_HOOK(twEditHooks(), menuDraw);
    rdrQueueCmd(RDRCMD_END_2D);
    int mx = 0, my = 0;
    inpMousePos(&mx, &my);
    drawTitle(height, mx, my);
    drawStatus(width, height);
    VTR_CALL_HOOK(twEditHooks(), debugTextFlush);
    // Holding shift samples the screen under the cursor.
    if (s.shift && !s.colorpick) {
        uint8_t pixel[4] = {0, 0, 0, 0};
        rdrGetFrameBufferSync(float(mx), float(height - 1 - my), 1, 1, 0, pixel);
        s.colour[0] = pixel[0];
        s.colour[1] = pixel[1];
        s.colour[2] = pixel[2];
        s.colour[3] = 255;
    }
    return !s.quit;
}

void twEditOpenCommand(const char* texture) {
    if (!twEditAllowed()) return;
    twEditState().file = texture ? texture : "";
    // Before the main loop runs, the command line asks for the standalone editor instead of
    // the game, which start-up runs once the window is up.
    if (g_frame.loopFrames == 0) {
        g_startup.texWordEditor = true;
        return;
    }
    texWordsEditor(1);
}

void texWordsEditor(int inGame) {
    TwEditState& s = twEditState();
    const std::string file = s.file.empty() ? "LAST" : s.file;
    const int savedLevel = g_startupAccessLevel;
    twEditReset();
    s.inGame = inGame != 0;
    // English texts are edited as the base texts outside a game.
    texWordsSetLocale(inGame ? texWordsCurrentLocale() : "Base");
    g_startupAccessLevel = 10;
    twEditPushProfile();
    twEditOpen(file.c_str());
    keybind_setFromString("++stretch", keybindGameProfile(), "space", false, 0);
    while (!s.quit) {
        mainUpdateFrameTime();
        FolderCacheDoCallbacks();
        inpUpdate();
        winPumpMessages();
        VTR_CALL_HOOK(svcShell(), bindCheckKeysReleased);
        VTR_CALL_HOOK(svcShell(), conProcess);
        VTR_CALL_HOOK(twEditDialogs(), frameInput);
        if (!twEditFrame()) break;
        rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
        VTR_CALL_HOOK(svcGraphics(), waitFps, 60);
    }
    VTR_CALL_HOOK(twEditHooks(), closeMenu);
    twEditPopProfile();
    g_startupAccessLevel = savedLevel;
    const bool standalone = !s.inGame;
    twEditReset();
    if (standalone) winExit(0);
}
