// Power activation: the commands' bits written by hand, the checks in order (level, trade,
// confusion with the 15-bit generator, taunt), the branches by type and target, the location
// pick from start to click, the default power and macros.
#include "hud/activate.h"

#include "app/cmdgame.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "hud/hudhooks.h"
#include "hudfixture.h"
#include "protocol/mapcmds.h"
#include "system/rand.h"
#include "widgets/uicursor.h"

using namespace hudtest;

namespace {

// Drives the tray's activation calls on the fixture's player and compares the exact bits they send
// with strings put together field by field. A test adds a power definition, wraps it in a tray
// object, presses it through a tray call, then reads the result from takeSent(), the selected
// target, the pick state and the captured chat. takeSent() also empties what it returns, so a step
// whose output is not taken would leak its bits into the next comparison. Nothing answers the
// commands here: where a test needs the server's reply, such as a new stance or a running toggle,
// it writes that state into the player by hand.
class Activate : public HudTest {};

// The power reference of build b, set s, power p.
std::string ref(uint32_t b, uint32_t s, uint32_t p) { return autoBits(b) + packed(s, 4) + packed(p, 4); }

// Numbers go out lowest bit first, and a field of all ones means that its value is added and a
// field twice as wide follows. Id 28 fills 1, 2 and 4 bits (1 + 3 + 15 = 19) and leaves 9, sent as
// 10010000 in 8 bits. Set 3 fits in 4 bits as 1100, while power 17 fills them with 15 and leaves 2
// for the next 8.
TEST_F(Activate, HandBitsOfAnActivationWithoutTarget) {
    // Build 0, set 3, power 17, no target, written out field by field.
    const std::string expect = std::string("1111111") + "10010000"  // id 28: 1 + 3 + 15 ones, then 9
                               + "00" + "00"                        // build 0 in the 2-bit width
                               + "1100"                             // set 3
                               + "1111" + "01000000"                // power 17: 15 ones, then 2
                               + std::string(16, '0') + std::string(32, '0');
    for (int i = 0; i < 4; ++i) addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    const TrayObj p = powerObj(3, 17);
    traySendActivate(&p, me, nullptr);
    EXPECT_EQ(takeSent(), expect);
    // Ties the helpers to the literal bits. The other tests build their expectations from these
    // helpers, so a helper that drifted together with the sender would show up here.
    EXPECT_EQ(expect, cmdId(CLIENTINP_ACTIVATE_POWER) + ref(0, 3, 17) + packed(0, 16) + packed(0, 32));
}

TEST_F(Activate, CommandBodies) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    Entity* target = foe(5, 9);
    me->pchar->currentBuild = 2;
    const TrayObj p = powerObj(0);
    traySendActivate(&p, me, target);
    EXPECT_EQ(takeSent(), cmdId(28) + ref(2, 0, 0) + packed(9, 16) + packed(uint32_t(target->uniqueId), 32));
    traySetStance(me, &p, true);
    EXPECT_EQ(takeSent(), cmdId(37) + "1" + ref(2, 0, 0));
    // trayClearStance sends only while a stance is held, so one is put in place first. The second
    // clear stays silent with no reset in between, which requires the first to have dropped the
    // stance itself.
    me->pchar->stancePower = powerAt(0);
    trayClearStance(me);
    EXPECT_EQ(takeSent(), cmdId(37) + "0");
    trayClearStance(me);
    EXPECT_EQ(takeSent(), "") << "no stance: nothing";
    // The three results are taken together, so this also checks their order. A null default power
    // sends the clearing command, 32, instead of 31 with a reference.
    traySendCancelQueued();
    trayCancelWindup();
    traySetDefaultPower(nullptr, me);
    EXPECT_EQ(takeSent(), cmdId(33) + cmdId(34) + cmdId(32));
    traySetDefaultPower(&p, me);
    EXPECT_EQ(takeSent(), cmdId(31) + ref(2, 0, 0));
    EXPECT_TRUE(trayIsDefaultPower(&p));
}

TEST_F(Activate, ACasterPowerWithALocationStartsAPickAndAClickFiresIt) {
    BasePower* def = addPower("Saroveth", kPowerType_Click, kTargetType_Caster, kTargetType_Location);
    me->pchar->powerSets[0]->ppPowerList[0]->fRange = 60;
    const TrayObj p = powerObj(0);
    trayPowerActivate(me, &p);
    EXPECT_TRUE(trayPickPending());
    EXPECT_EQ(trayPickState(), kPickOutOfRange);
    trayPowerActivate(me, &p);
    EXPECT_FALSE(trayPickPending()) << "the second press cancels";
    EXPECT_EQ(takeSent(), "");

    trayPowerActivate(me, &p);
    // Puts the power's range of 60 in place before the cases below, where 30 has to fall inside it
    // and 80 outside.
    trayLocationPickRange();
    EXPECT_EQ(trayPickRange(), 60);
    // The state from the cursor and the distance: out of range, in range, unusable, the ray's
    // end on a near-ground power.
    const struct {
        int in;
        float x;
        bool nearGround;
        int out;
    } cases[] = {{kPickOutOfRange, 30, false, kPickInRange},  {kPickInRange, 80, false, kPickOutOfRange},
                 {kPickUnusable, 10, false, kPickUnusable},   {kPickNoPoint, 10, false, kPickNoPoint},
                 {kPickAlongRay, 10, true, kPickUnusable},    {kPickAlongRay, 10, false, kPickInRange}};
    // The state is set anew for each case because the update overwrites it. Distance decides only
    // between in range and out of range: an unusable spot or a missing point stays as it is even
    // at 10. A point along the ray becomes unusable if the power needs ground nearby, and
    // otherwise is judged by distance.
    for (const auto& c : cases) {
        def->bTargetNearGround = c.nearGround ? 1 : 0;
        traySetPickState(c.in);
        Mat4 cursor;
        identityMat4(cursor);
        cursor[3][0] = c.x;
        trayLocationPickUpdate(me, cursor);
        EXPECT_EQ(trayPickState(), c.out) << c.in << " at " << c.x;
    }
    EXPECT_EQ(takeSent(), "") << "no click, nothing sent";

    traySetPickState(kPickOutOfRange);
    Mat4 cursor;
    identityMat4(cursor);
    cursor[3][0] = 90;  // out of range still goes: the server decides
    MouseEvent down{};
    down.left = kMouseDown;
    // The press exists for this one update and is reset right after it, so that no later call sees
    // the same click.
    mouseSetFrameForTests(&down, 1, 0, 0);
    trayLocationPickUpdate(me, cursor);
    mouseResetForTests();
    // The cursor's height is 0, but the location is sent at 0.02. The target fields name the
    // player itself, index 1 and its own unique id, since the primary target type is the caster.
    const float at[3] = {90, 0.02f, 0};
    EXPECT_EQ(takeSent(), cmdId(29) + ref(0, 0, 0) + packed(1, 16) + packed(uint32_t(me->uniqueId), 32) + f32(0) +
                              f32(at[0]) + f32(at[1]) + f32(at[2]) + f32(0) + f32(0) + f32(50));
    EXPECT_FALSE(trayPickPending());
}

TEST_F(Activate, NoTargetSetsTheStanceAndChoosesThenTheNextPressFires) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    Entity* near = foe(5, 9);
    // A second foe, farther away, makes the choice of the nearer one a real one.
    foe(12, 10);
    const TrayObj p = powerObj(0);
    trayPowerActivate(me, &p);
    EXPECT_EQ(takeSent(), cmdId(37) + "1" + ref(0, 0, 0)) << "the stance only";
    EXPECT_EQ(targetSelection().target, near);
    // With the stance already on this power, the second press sends the activation alone, with no
    // stance command before it.
    me->pchar->stancePower = powerAt(0);  // the server's answer
    trayPowerActivate(me, &p);
    EXPECT_EQ(takeSent(), cmdId(28) + ref(0, 0, 0) + packed(9, 16) + packed(uint32_t(near->uniqueId), 32));
}

TEST_F(Activate, ChecksInOrder) {
    BasePower* def = addPower("Saroveth", kPowerType_Click, kTargetType_Caster);
    const TrayObj p = powerObj(0);
    // Bought above min(Level, CombatLevel + 5): nothing.
    powerAt(0)->iLevelTaken = 10;
    // min(20, 4 + 5) is 9, below the 10 at which the power was taken, so the combat level is what
    // refuses it.
    me->pchar->level = 20;
    me->pchar->combatLevel = 4;
    trayPowerActivate(me, &p);
    EXPECT_EQ(takeSent(), "");
    // Stays set for the rest of the test, so the refusals that follow cannot come from the level
    // check.
    def->bIgnoreLevelBought = 1;
    trayPowerActivate(me, &p);
    EXPECT_FALSE(takeSent().empty());
    // Offered in the trade window: refused with its name.
    HudHooks h;
    h.tradeOffersPower = [](const Power*) { return true; };
    hudSetHooks(h);
    sc.chat.clear();
    trayPowerActivate(me, &p);
    EXPECT_EQ(takeSent(), "");
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"15 CannotActivateTradePower"}));
    // The hook has to go before the next step, or the trade refusal could hide the check for being
    // in the game.
    hudSetHooks(HudHooks{});
    // Outside the game: nothing.
    menuSetLogin();
    trayPowerActivate(me, &p);
    EXPECT_EQ(takeSent(), "");
}

TEST_F(Activate, ConfusionSwitchesBelowHalfOfThe15BitRange) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    Entity* a = foe(5, 9);
    foe(8, 10);
    me->pchar->attrCur.fConfused = 1;
    ASSERT_TRUE(character_IsConfused(me->pchar));
    me->pchar->stancePower = powerAt(0);
    const TrayObj p = powerObj(0);
    const struct {
        int draw;
        bool switches;
    } cases[] = {{16383, true}, {16384, false}, {0, true}, {32767, false}};
    // The draw has 32768 values, so half is 16384: 16383 still switches and 16384 does not. The
    // target is selected again each time because a switch leaves the other foe selected, and the
    // bits sent are dropped because only the choice matters here.
    for (const auto& c : cases) {
        targetSetEntity(a);
        sc.draws = {c.draw};
        sc.chat.clear();
        trayPowerActivate(me, &p);
        EXPECT_EQ(targetSelection().target != a, c.switches) << c.draw;
        EXPECT_EQ(!sc.chat.empty(), c.switches) << c.draw;
        takeSent();
    }
    // The runtime generator the client draws from stays inside 0..32767.
    activateSetRandom(nullptr);
    // A fixed seed makes the thousand draws the same on every run.
    crtSrand(7);
    for (int i = 0; i < 1000; ++i) ASSERT_LE(crtRand(), 32767);
}

TEST_F(Activate, ATaunterTakesFoePowersToItself) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    Entity* other = foe(5, 9);
    // The taunter stands farther away than the other foe, so a plain search for the nearest would
    // not pick it.
    Entity* taunter = foe(8, 10);
    me->pl->thirdRef = erGetRef(taunter);
    me->pchar->stancePower = powerAt(0);
    targetSetEntity(other);
    sc.chat.clear();
    const TrayObj p = powerObj(0);
    trayPowerActivate(me, &p);
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"23 YouAreTaunted"}));
    EXPECT_EQ(targetSelection().target, taunter) << "the nearest for a foe power is the taunter";
    EXPECT_EQ(takeSent(), cmdId(28) + ref(0, 0, 0) + packed(10, 16) + packed(uint32_t(taunter->uniqueId), 32));
}

TEST_F(Activate, DefaultPowerRefusals) {
    BasePower* def = addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    const TrayObj p = powerObj(0);
    const struct {
        float interrupt;
        TargetType secondary;
        PowerType type;
        const char* message;
    } cases[] = {{1, kTargetType_None, kPowerType_Click, "23 PowerCannotAutoAttackWithInterruptible"},
                 {0, kTargetType_Teleport, kPowerType_Click, "23 PowerCannotAutoAttackWithLocation"},
                 {0, kTargetType_None, kPowerType_Toggle, "23 PowerCannotAutoAttackWithNonClick"}};
    // Each row breaks one condition and keeps the other two acceptable, so the message shows which
    // check refused.
    for (const auto& c : cases) {
        def->fInterruptTime = c.interrupt;
        def->eTargetTypeSecondary = c.secondary;
        def->eType = c.type;
        sc.chat.clear();
        traySetDefaultPower(&p, me);
        EXPECT_EQ(sc.chat, (std::vector<std::string>{c.message}));
        EXPECT_EQ(takeSent(), "");
    }
    // The last row left a toggle behind. Without these resets the calls by name would be refused
    // as well.
    def->eType = kPowerType_Click;
    def->fInterruptTime = 0;
    def->eTargetTypeSecondary = kTargetType_None;
    traySetAutoPower("Saroveth", me);
    // The default power changes on the client at once, without waiting for an answer, which is why
    // the second call can already recognise its own name.
    EXPECT_EQ(me->pchar->autoPower, powerAt(0));
    takeSent();
    traySetAutoPower("Saroveth", me);
    EXPECT_EQ(me->pchar->autoPower, nullptr) << "the default's own name clears it";
    EXPECT_EQ(takeSent(), cmdId(32));
}

TEST_F(Activate, TogglesOnlyChangeWhenTheyMust) {
    addPower("Kelumbra", kPowerType_Toggle, kTargetType_Caster);
    trayTogglePower("Kelumbra", me, -1);
    EXPECT_EQ(takeSent(), "") << "off while off";
    trayTogglePower("Kelumbra", me, 1);
    EXPECT_EQ(takeSent(), cmdId(28) + ref(0, 0, 0) + packed(1, 16) + packed(uint32_t(me->uniqueId), 32));
    // The running state is written in the server's place. A request for on then has nothing to
    // change and must not send a second activation, which could act as a switch.
    powerInfo_SetActive(me->powerInfo, 0, 0, 0, 1);
    trayTogglePower("Kelumbra", me, 1);
    EXPECT_EQ(takeSent(), "") << "on while on";
}

TEST_F(Activate, MacroSlotsAreFlatNumbersOfTheBuild) {
    received();
    const struct {
        int slot;
        int trayNum, traySlot;  // -1: nothing written
    } cases[] = {{23, 2, 3}, {0, 0, 0}, {89, 8, 9}, {90, -1, -1}, {-5, -1, -1}};
    // A flat number is tray * 10 + slot: 23 is tray 2, slot 3, and 89 is the last one accepted. 90
    // and -5 write and send nothing; of the negative numbers tried here, only -1 has a meaning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        trayMacro(c.slot, "Wave", "emote wave");
        const std::string sent = takeSent();
        if (c.trayNum < 0) {
            EXPECT_EQ(sent, "");
            continue;
        }
        ASSERT_NE(slotOf(c.trayNum, c.traySlot), nullptr);
        EXPECT_EQ(slotOf(c.trayNum, c.traySlot)->type, kTrayItemType_Macro);
        EXPECT_STREQ(slotOf(c.trayNum, c.traySlot)->command, "emote wave");
        EXPECT_STREQ(slotOf(c.trayNum, c.traySlot)->shortName, "Wave");
        // Only the command id is compared; the tray contents after it are left unchecked.
        EXPECT_EQ(sent.substr(0, cmdId(CLIENTINP_RECEIVE_TRAYS).size()), cmdId(CLIENTINP_RECEIVE_TRAYS));
    }
    // -1: the first empty slot of the build in index order.
    trayMacro(-1, "Bow", "emote bow");
    // Relies on the loop above, whose case 0 filled slot 0, so the first empty one is slot 1.
    EXPECT_STREQ(slotOf(0, 1)->shortName, "Bow");
}

TEST_F(Activate, EscapeAndAbortClearThePick) {
    addPower("Saroveth", kPowerType_Click, kTargetType_Location);
    const TrayObj p = powerObj(0);
    trayPowerActivate(me, &p);
    ASSERT_TRUE(trayPickPending());
    // Starting the pick sent nothing, so the cancel command is the only thing in the output, and
    // it goes out even though no activation had been sent.
    trayAbortQueuedPower();
    EXPECT_FALSE(trayPickPending());
    EXPECT_EQ(takeSent(), cmdId(33));
    // A search by name drops a waiting pick on its object.
    trayPowerActivate(me, &p);
    trayFindPowerByName(me, "Saroveth");
    EXPECT_FALSE(trayPickPending());
}

}  // namespace
