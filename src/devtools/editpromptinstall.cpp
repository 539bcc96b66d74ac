// Puts the property prompts, the property search, the cubemap dialog and the texture swap menu
// into the editor frame's steps, and the volume-size box after the editor's 3-D drawing.
#include "devtools/editpromptinstall.h"

#include "devtools/editprompt.h"
#include "devtools/editstate.h"
#include "devtools/editswap.h"
#include "graphics/gfxframe.h"

namespace {

// What was in a shared slot before: another part's step there keeps running first.
void (*g_priorProperty)() = nullptr;
void (*g_priorSound)() = nullptr;
void (*g_priorDraw3D)() = nullptr;

void propertyStep() {
    if (g_priorProperty) g_priorProperty();
    editPropertyRequestsStep();
}
void soundStep() {
    if (g_priorSound) g_priorSound();
    editSoundRequestsStep();
}
void draw3D() {
    if (g_priorDraw3D) g_priorDraw3D();
    editCollisionBoxDraw();
}

void chain(void (*&slot)(), void (*&prior)(), void (*mine)()) {
    if (slot == mine) return;
    prior = slot;
    slot = mine;
}

}  // namespace

void editPromptInstall() {
    EditUpdateSlots& slots = editUpdateSlots();
    chain(slots.propertyRequests, g_priorProperty, &propertyStep);
    chain(slots.soundRequests, g_priorSound, &soundStep);
    slots.textureSwap = &editTextureSwapStep;
    slots.findProperty = &editFindNextProperty;
    slots.foundSoundsClear = &editFoundSoundsClear;
    chain(gfxUpperHooks().editorDraw3D, g_priorDraw3D, &draw3D);
}
