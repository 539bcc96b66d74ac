// The entity debug displays reached through the program's installs: what they read of the
// cursor code, player movement, characters and powers comes through their hook table, and
// player movement's prediction misses and follow text reach them through its own tables.
#include "program.h"

#include <cstring>

#include "anim/enttype.h"
#include "anim/seqdebug.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugview.h"
#include "graphics/debugtext.h"
#include "hud/targeting.h"
#include "movement/control.h"
#include "movement/follow.h"

namespace {

using EntDebugWiring = clienttest::Program;

// The hooks read live program state, so the test plants values in the globals or in stack objects,
// asks through the hook table, and puts the saved globals back before moving to the next subject.
TEST_F(EntDebugWiring, TheDisplaysReadTheTargetControlStateHitPointsAndPowerAreaThroughTheProgram) {
    const EntDebugHooks& hooks = entDebugHooks();
    Entity target{};
    Character ch{};
    ch.attrCur.fHitPoints = 30;
    ch.attrMax.fHitPoints = 120;
    target.pchar = &ch;
    Entity* const savedTarget = targetSelection().target;
    targetSelection().target = &target;
    EXPECT_EQ(entDebugTarget(), &target) << "the HUD's current target";
    // The selection holds a raw pointer to an entity on this test's stack, so it must be put back
    // before the entity goes out of scope.
    targetSelection().target = savedTarget;
    float hp = 0, maxHp = 0;
    ASSERT_TRUE(hooks.hitPoints(&target, &hp, &maxHp));
    EXPECT_EQ(hp, 30);
    EXPECT_EQ(maxHp, 120);
    target.pchar = nullptr;
    EXPECT_FALSE(hooks.hitPoints(&target, &hp, &maxHp)) << "no character";

    // This is a copy of the whole state, while m below refers to the live one. Assigning the copy
    // back at the end undoes every edit to flags, speed and history at once.
    const MovementState savedMove = movementState();
    MovementState& m = movementState();
    // Two bits come from the server's block and the third from the client's own controlsIgnored.
    // The second round clears both ignore sources and keeps the shell bit, which shows that the
    // shell bit is reported on its own.
    m.block.flags = kBlockControlsIgnored | kBlockShellDisabled;
    m.controlsIgnored = true;
    EXPECT_EQ(hooks.controlFlags(), kEntDebugServerIgnoresControls | kEntDebugServerDisabledShell |
                                        kEntDebugClientIgnoresControls);
    m.block.flags = kBlockShellDisabled;
    m.controlsIgnored = false;
    EXPECT_EQ(hooks.controlFlags(), kEntDebugServerDisabledShell);
    // Four floats come back: the three components of speed, then the separate back value in slot
    // 3.
    setVec3(m.block.speed, 1, 2, 3);
    m.block.back = 0.5f;
    float speed[4];
    hooks.moveSpeed(speed);
    EXPECT_EQ(speed[2], 3);
    EXPECT_EQ(speed[3], 0.5f);
    m.historyAny = false;
    Vec3 trail[kEntDebugTrailMax];
    EXPECT_EQ(hooks.serverTrail(trail, kEntDebugTrailMax), 0) << "no server position yet";
    m.historyAny = true;
    // historyIndex names the newest slot. From index 1 the walk goes to 1, then 0, then wraps to
    // the last slot of the ring, so the x values read 7, 6, 5.
    m.historyIndex = 1;
    setVec3(m.history[1].pos, 7, 0, 0);
    setVec3(m.history[0].pos, 6, 0, 0);
    setVec3(m.history[kControlServerHistory - 1].pos, 5, 0, 0);
    ASSERT_EQ(hooks.serverTrail(trail, 3), 3);
    EXPECT_EQ(trail[0][0], 7) << "newest first";
    EXPECT_EQ(trail[2][0], 5) << "round the ring";
    movementState() = savedMove;

    BasePower power{};
    power.eTargetType = kTargetType_Location;
    power.eEffectArea = kEffectArea_Cone;
    power.fRange = 40;
    power.fArc = 1.5f;
    setVec3(power.vecBoxSize, 1, 2, 3);
    // Each template sets just one of its two radii. One radius per template is expected back, in
    // push order: 5 from the inner field, 25 from the outer.
    AttribModTemplate inner{}, outer{};
    inner.fRadiusInner = 5;
    outer.fRadiusOuter = 25;
    eaPush(reinterpret_cast<void***>(&power.ppTemplates), &inner);
    eaPush(reinterpret_cast<void***>(&power.ppTemplates), &outer);
    EntDebugPowerArea area;
    ASSERT_TRUE(hooks.powerArea(&power, &area));
    // The templates themselves live on the stack; only the array that points at them is released.
    // The area is checked after this, so it has to hold its own radii.
    eaDestroy(reinterpret_cast<void***>(&power.ppTemplates));
    EXPECT_EQ(area.targetType, kEntDebugTargetLocation);
    EXPECT_EQ(area.effectArea, kEntDebugAreaCone);
    EXPECT_EQ(area.range, 40);
    EXPECT_EQ(area.arc, 1.5f);
    EXPECT_EQ(area.boxSize[2], 3);
    ASSERT_EQ(area.templateRadiusCount, 2);
    EXPECT_EQ(area.templateRadii[0], 5);
    EXPECT_EQ(area.templateRadii[1], 25);
    EXPECT_EQ(hooks.npcName(&target), nullptr) << "no NPC definitions loaded";
    EXPECT_EQ(hooks.hovered(), nullptr) << "nothing under the mouse";
}

TEST_F(EntDebugWiring, PlayerMovementsMissesAndFollowTextReachTheDisplays) {
    const int savedControl = g_controlState.settings.controldebug;
    const int savedBits = g_gameVars.entdebugclient;
    entDebugResetForTests();
    // The offset between the positions is (0, 6, 8), whose length is the square root of 36 + 64.
    // The text expected below is therefore the first argument, 9, followed by 10.00.
    const Vec3 server = {0, 0, 0}, client = {0, 6, 8};
    g_controlState.settings.controldebug = 4;
    movementHooks().missed(9, 1200, server, client);
    EXPECT_EQ(entDebugLineCount(), 1) << "between the two positions";
    ASSERT_EQ(entDebugTextCount(), 1);
    EXPECT_STREQ(entDebugTextAt(0)->text, "9 : 10.00");
    entDebugResetForTests();

    // Starting from an empty buffer makes the follow text entry 0 and the count exactly 1.
    debugTextClear();
    g_gameVars.entdebugclient = 1;
    followHooks().debugText(4, "catchup zone");
    ASSERT_EQ(debugTextCount(), 1);
    // An entry stores an offset into the one shared text buffer, not a pointer of its own.
    EXPECT_STREQ(debugTextBuffer() + debugTextEntries()[0].textOffset, "catchup zone");
    debugTextClear();
    g_gameVars.entdebugclient = savedBits;
    g_controlState.settings.controldebug = savedControl;
}

// "showstate" picks what the sequencer debugging traces: a type-name fragment, or the current
// target; "animdebug" puts the bone counters on the frame's debug text at the frame's end.
TEST_F(EntDebugWiring, ShowStateAndAnimDebugReachTheSequencerDebugging) {
    static char guardName[] = "VERAVIRI_GUARD";
    static char otherName[] = "ZUVARI_TOTEM";
    EntType guardType{}, otherType{};
    guardType.name = guardName;
    otherType.name = otherName;
    SeqInst guard{}, other{};
    guard.type = &guardType;
    other.type = &otherType;
    const int savedAccess = g_startupAccessLevel;
    g_startupAccessLevel = 9;  // a developer's command

    cmdParse("showstate veraviri", 0, 0);
    EXPECT_TRUE(seqDebugOn());
    EXPECT_TRUE(seqIsDebugSelected(&guard)) << "the fragment matches in any case";
    EXPECT_FALSE(seqIsDebugSelected(&other));

    Entity target{};
    // The name of other does not contain the typed fragment, so a match after the next command can
    // come only from the targeting. The guard no longer matching shows that the fragment was
    // dropped.
    target.seq = &other;
    Entity* const savedTarget = targetSelection().target;
    targetSelection().target = &target;
    cmdParse("showstate selected", 0, 0);
    EXPECT_TRUE(seqIsDebugSelected(&other)) << "the current target's sequencer";
    EXPECT_FALSE(seqIsDebugSelected(&guard));
    // No new command is given here: the target is looked up at each query, so clearing it changes
    // the answer at once.
    targetSelection().target = nullptr;
    EXPECT_FALSE(seqIsDebugSelected(&other)) << "nothing targeted";
    targetSelection().target = savedTarget;
    // The escaped quotes pass an empty argument. This also leaves the tracing off for whatever
    // runs next.
    cmdParse("showstate \"\"", 0, 0);
    EXPECT_FALSE(seqDebugOn()) << "an empty name turns it off";
    g_startupAccessLevel = savedAccess;

    debugTextClear();
    svcAnimation().sequencerFrameEnd(true);
    // Every entry is searched for the label alone, so the check depends neither on the order of
    // the entries nor on the figures printed beside it.
    bool counters = false;
    for (int i = 0; i < debugTextCount(); ++i)
        counters |= std::strstr(debugTextBuffer() + debugTextEntries()[i].textOffset, "BonesAnimated:") != nullptr;
    EXPECT_TRUE(counters) << "the counters reach the frame's debug text";
    // The buffer has to be empty before the second call, or the counters from the first would
    // still be counted.
    debugTextClear();
    svcAnimation().sequencerFrameEnd(false);
    EXPECT_EQ(debugTextCount(), 0) << "only while animdebug asks";
}

}  // namespace
