// Start-up wiring of what the renderer gives the layers above it that it may not reach: the
// frame's 2-D pass draws the interface's sprites through the renderer's quad batches (and the
// loading screen waits while they are being sent), and the
// interface measures the screen as the render target current on the main thread; the render tree
// draws the graphics frame's splat nodes; the physics wrapper's debug shapes join the renderer's
// batched debug primitives, and the throughput test finds its models in the object library. The
// text-on-texture editor's loop sets the interface's cursor and sends the debug text itself.
#include "app/subsystems.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/loadscreen.h"
#include "graphics/splat.h"
#include "physics/nwwrapper.h"
#include "renderer/debugprim.h"
#include "renderer/renderperf.h"
#include "world/group.h"
#include "renderer/rdroverlay.h"
#include "renderer/rdrsprite.h"
#include "renderer/rdrtarget.h"
#include "renderer/stencilshadow.h"
#include "renderer/treewalk.h"
#include "renderer/twedit.h"
#include "ui/uihooks.h"
#include "widgets/uicursor.h"

namespace {

void splatLayer(const Splat& s, SplatDraw& out) {
    out = SplatDraw{};
    out.texture0 = s.tex1;
    out.texture1 = s.tex2;
    out.flags = s.flags;
    out.vertCount = s.vertCount;
    out.triCount = s.triCount;
    out.positions = s.verts;
    out.texCoords0 = s.uv1;
    out.texCoords1 = s.uv2;
    out.tris = s.tris;
    out.colours = s.rgba;
}

// A splat not projected this frame (drawFrame 0) is hidden.
bool describeSplat(const void* record, SplatDraw layers[2]) {
    const auto* s = static_cast<const Splat*>(record);
    if (!s || !s->drawFrame) return false;
    splatLayer(*s, layers[0]);
    if (s->lower) {
        splatLayer(*s->lower, layers[1]);
        layers[0].lower = &layers[1];
    }
    return true;
}

const RenderTreeSplatServices kSplatServices{&describeSplat};

void rendererUpperInstall() {
    // Depth mode 0 draws every sprite; 1 and 2 the ones in front of or behind the showcase's
    // figure. The list stays for the other half and is emptied when the frame ends.
    gfxUpperHooks().fontRender = &rdrDrawScreenText;
    // A loading screen drawn while the sprite batches are being sent would add to them.
    LoadScreenUiHooks load = loadScreenUiHooks();
    load.screenTextBusy = &rdrScreenTextBusy;
    loadScreenSetUiHooks(load);
    UiLowerState lower = uiLowerState();
    lower.renderTargetSize = [](int* width, int* height) {
        if (!rdrPbufferCurrent()) return false;
        rdrPbufferCurrentSize(width, height);
        return true;
    };
    uiSetLowerState(lower);
    rendertreeSetSplatServices(&kSplatServices);
    // The physics wrapper's debug shapes join the frame's batched 3-D primitives.
    NwServices nw = nwServices();
    nw.drawLine = [](const Vec3 from, const Vec3 to, uint32_t colour, float width) {
        drawLine3DColorWidth(from, to, colour, width);
    };
    nw.drawTriangle = [](const Vec3 a, const Vec3 b, const Vec3 c, uint32_t colour) {
        drawTriangle3DColor(a, b, c, colour);
    };
    nwSetServices(nw);
    // The throughput test's models are object-library definitions.
    perfSetModelFinder([](const char* name) -> Model* {
        GroupDef* def = groupDefFindWithLoad(name);
        return def ? def->model : nullptr;
    });
    TwEditHooks editor = twEditHooks();
    editor.cursorSet = [](const char* overlay, const char* image, int hotX, int hotY) {
        cursorSet(overlay, image, 0, hotX, hotY);
    };
    editor.debugTextFlush = &debugTextRender;
    twEditSetHooks(editor);
}

}  // namespace

extern "C" const bool vtrSubsystemRendererUpper = (appRegisterSubsystem("renderer upper", 19, &rendererUpperInstall), true);
