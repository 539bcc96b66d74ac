// Start-up wiring of the entity debug displays to what the developer tools do not reach: the
// cursor code's current target and hovered entity, the player's control state and its server
// positions, hit points, NPC names and a power's area; and player movement's prediction misses
// and follow text, which the displays answer; the camera's readout among the developer overlays.
#include <algorithm>

#include "anim/seqdebug.h"
#include "app/subsystems.h"
#include "app/window.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "costume/npcdef.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugtext.h"
#include "devtools/entdebugview.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "hud/targeting.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "widgets/uiworldclick.h"

namespace {

// Several bits can be set at once: the first two come from the flags in the server's movement
// block, the last from the client's own controlsIgnored.
int controlFlags() {
    const MovementState& m = movementState();
    return ((m.block.flags & kBlockControlsIgnored) ? kEntDebugServerIgnoresControls : 0) |
           ((m.block.flags & kBlockShellDisabled) ? kEntDebugServerDisabledShell : 0) |
           (m.controlsIgnored ? kEntDebugClientIgnoresControls : 0);
}

// The first three values are the block's per-axis speeds; the fourth is its separate backward
// value.
void moveSpeed(float out[4]) {
    const ServerMoveBlock& b = movementState().block;
    std::copy(b.speed, b.speed + 3, out);
    out[3] = b.back;
}

// Fills out from the newest server position to older ones and returns how many were written, at
// most the ring's size; it returns 0 until the history holds anything.
int serverTrail(Vec3* out, int max) {
    const MovementState& m = movementState();
    if (!m.historyAny) return 0;
    const int n = std::min(max, kControlServerHistory);
    for (int k = 0; k < n; ++k) {
        // Stepping back from historyIndex can go below zero, and C++ keeps the sign in %, so the
        // size is added before the second %. In a ring of 8, index 2 with k = 5 gives -3, then 5.
        const int i = ((m.historyIndex - k) % kControlServerHistory + kControlServerHistory) % kControlServerHistory;
        copyVec3(out[k], m.history[i].pos);
    }
    return n;
}

// On false, hp and maxHp are left untouched, so the caller must test the result before reading
// them.
bool hitPoints(const Entity* e, float* hp, float* maxHp) {
    if (!e || !e->pchar) return false;
    *hp = e->pchar->attrCur.fHitPoints;
    *maxHp = e->pchar->attrMax.fHitPoints;
    return true;
}

const char* npcName(const Entity* e) {
    const NPCDef* npc = e ? npcDefFromIndex(e->npcIndex) : nullptr;
    return npc ? npc->name : nullptr;
}

bool powerArea(const BasePower* power, EntDebugPowerArea* out) {
    if (!power) return false;
    *out = EntDebugPowerArea{};
    out->targetType = power->eTargetType;
    out->effectArea = power->eEffectArea;
    out->radius = power->fRadius;
    out->arc = power->fArc;
    out->range = power->fRange;
    copyVec3(out->boxOffset, power->vecBoxOffset);
    copyVec3(out->boxSize, power->vecBoxSize);
    AttribModTemplate** templates = power->ppTemplates;
    for (int i = 0; i < eaSize(&templates); ++i) {
        const AttribModTemplate* t = templates[i];
        if (!t) continue;
        // Radii from all templates share one flat list, inner before outer; those not above zero
        // are skipped and those past the maximum dropped. Templates with (0, 15) and (5, 20) give
        // 15, 5, 20.
        for (float r : {t->fRadiusInner, t->fRadiusOuter})
            if (r > 0 && out->templateRadiusCount < kEntDebugTemplateRadiiMax)
                out->templateRadii[out->templateRadiusCount++] = r;
    }
    return true;
}

// At the top left, under the frame's status lines.
void cameraInfo() {
    char text[96];
    if (!camDebugText(text, int(sizeof text))) return;
    int width = 0, height = 0;
    windowGetSize(&width, &height);
    // The height is read on each call, so the line keeps its distance from the edge when the
    // window is resized.
    entDebugPrintColoredText(text, 5, height - 60, 1, 12, -1, 0, 255, nullptr);
}

void entDebugWiringInstall() {
    // This is a reference, so the assignments take effect at once, with no set call as for the
    // movement and follow hooks below.
    EntDebugHooks& hooks = entDebugHooks();
    hooks.target = [] { return targetSelection().target; };
    hooks.hovered = &worldClickEntityUnderMouse;
    hooks.controlFlags = &controlFlags;
    hooks.moveSpeed = &moveSpeed;
    hooks.serverTrail = &serverTrail;
    hooks.hitPoints = &hitPoints;
    hooks.npcName = &npcName;
    hooks.powerArea = &powerArea;

    // Starting from the current table keeps members that other wirings installed earlier, such as
    // the camera's placed hook.
    MovementHooks movement = movementHooks();
    movement.missed = &entDebugControlMissed;
    movementSetHooks(movement);

    FollowHooks follow = followHooks();
    follow.debugText = &entDebugFollowText;
    followSetHooks(follow);

    entDebugSteps().cameraInfo = &cameraInfo;

    // "showstate selected" traces the current target's sequencer.
    seqDebugSetSelectedHook([]() -> SeqInst* {
        Entity* target = targetSelection().target;
        return target ? target->seq : nullptr;
    });
}

}  // namespace

// The comma expression registers the installer during static initialisation and leaves the
// constant true.
extern "C" const bool vtrSubsystemEntDebugWiring =
    (appRegisterSubsystem("entity debug wiring", 30, &entDebugWiringInstall), true);
