// Puts the property prompts, the property search, the cubemap dialog and the texture swap menu
// into the editor frame's steps, the volume-size box after the editor's 3-D drawing, and the
// found sound emitters' clean-up into the world's tracker closing.
#include "devtools/editpromptinstall.h"

#include "devtools/editprompt.h"
#include "devtools/editstate.h"
#include "devtools/editswap.h"
#include "graphics/gfxframe.h"
#include "world/worldservices.h"

namespace {

// What was in a shared slot before: another part's step there keeps running first.
void (*g_priorProperty)() = nullptr;
void (*g_priorSound)() = nullptr;
void (*g_priorDraw3D)() = nullptr;
void (*g_priorTrackerClose)(DefTracker*) = nullptr;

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

// The found sound emitters hold tracker pointers: a closing tracker takes its own out first.
void trackerClosing(DefTracker* t) {
    editFoundSoundsTrackerClosed(t);
    if (g_priorTrackerClose) g_priorTrackerClose(t);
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
    WorldEditorServices world = worldSvcEditor();
    if (world.onTrackerClose != &trackerClosing) {
        g_priorTrackerClose = world.onTrackerClose;
        world.onTrackerClose = &trackerClosing;
        worldSvcSetEditor(world);
    }
}
