// The installed tables of the per-frame entity work's neighbours, the sequencer's included.
#include "entity/entclientsvc.h"
#include "core/standin.h"

#include "entity/entseq.h"

namespace {

// Keeps one static copy of each neighbour's function table and hands it out by const reference. An
// install overwrites the whole table, so a second one replaces every member, and references
// already handed out see the new contents. The helpers that call through a table allow for hooks
// that are not installed.
EntFxServices g_fx;
EntPhysicsServices g_physics;
EntTextureServices g_textures;
EntRenderServices g_render;
EntScreenServices g_screens;
EntSeqServices g_seq;
EntDrawServices g_draw;

}  // namespace

void entSvcSetFx(const EntFxServices& t) { g_fx = t; }
void entSvcSetPhysics(const EntPhysicsServices& t) { g_physics = t; }
void entSvcSetTextures(const EntTextureServices& t) { g_textures = t; }
void entSvcSetRender(const EntRenderServices& t) { g_render = t; }
void entSvcSetScreens(const EntScreenServices& t) { g_screens = t; }
void entSvcSetSeq(const EntSeqServices& t) { g_seq = t; }
void entSvcSetDraw(const EntDrawServices& t) { g_draw = t; }

void entSvcResetClient() {
    g_fx = {};
    g_physics = {};
    g_textures = {};
    g_render = {};
    g_screens = {};
    g_seq = {};
    g_draw = {};
}

const EntFxServices& entSvcFx() { return g_fx; }
const EntPhysicsServices& entSvcPhysics() { return g_physics; }
const EntTextureServices& entSvcTextures() { return g_textures; }
const EntRenderServices& entSvcRender() { return g_render; }

void entFreeDrawBuffer(void* buffer) {
    if (!buffer) return;
    // The release must match how the renderer holds buffers at this moment; unless usesVbos
    // answers true, the buffer goes to queueFree as plain memory.
    if (VTR_CALL_HOOK(g_render, usesVbos)) {
        VTR_CALL_HOOK(g_render, queueFreeVbo, buffer);
    } else if (VTR_HOOK_INSTALLED(g_render, queueFree)) {
        g_render.queueFree(buffer);
    }
}
const EntScreenServices& entSvcScreens() { return g_screens; }
const EntSeqServices& entSvcSeq() { return g_seq; }
const EntDrawServices& entSvcDraw() { return g_draw; }

EntSeqData* entSeqData(SeqInst* seq) { return seq && VTR_HOOK_INSTALLED(g_seq, data) ? g_seq.data(seq) : nullptr; }

int entSeqMoveCount(const SeqInst* seq) { return seq && VTR_HOOK_INSTALLED(g_seq, moveCount) ? g_seq.moveCount(seq) : 0; }

const EntSeqMove* entSeqMove(const SeqInst* seq, int index) {
    // A negative index answers null here; the upper end is left to the installed function.
    return seq && VTR_HOOK_INSTALLED(g_seq, move) && index >= 0 ? g_seq.move(seq, index) : nullptr;
}
