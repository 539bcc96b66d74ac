// Giving items over an invented character: the golden bits of each command-92 form, the checks
// of each kind (what is refused, what leaves the inventory at once), the give entries' and team
// sub-menu's visibility, and the one-at-a-time question for combined enhancements.
#include "social/gifts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chatfixture.h"
#include "entity/tray.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "social/chatroute.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

// The invented character behind the gift hooks. The maps stand for what the game would hold, and a
// key that is absent means an empty cell or slot. The two vectors record, in order, what the code
// under test took away, so a test can tell a refused gift from one that left the inventory.
struct World {
    std::map<std::pair<int, int>, GiftInspiration> inspirations;
    std::map<int, GiftEnhancement> enhancements;
    std::map<std::pair<int, int>, GiftPower> powers;
    std::map<int, GiftSalvage> salvage;
    std::map<int, GiftRecipe> recipes;
    std::vector<std::pair<int, int>> removed;
    std::vector<int> taken;
    bool targetIsPlayer = true;
    int targetId = 44;
    std::vector<GiftTeamMember> team;
    // A member without an entry here is on another map, and serverIdOfDbId answers -1 for that
    // member.
    std::map<int, int> inZone;  // db id -> server id
};
// The hook lambdas capture nothing, so this one static object is how they reach the state the test
// sets up. It outlives each test, which is why SetUp assigns a fresh World.
World& world() {
    static World w;
    return w;
}

// Fixture that points the gift code at World through its hooks and reads back the gift commands
// written to the input packet. Both readers empty that packet, so each look covers what was sent
// since the one before.
class Gifts : public chattest::ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        world() = World{};
        giftResetForTests();
        dialogResetForTests();
        GiftHooks h;
        // When the cell is empty, *out stays untouched, so the caller sees whatever it put there
        // beforehand. The enhancement, power, salvage and recipe lookups below behave the same
        // way.
        h.inspiration = [](int c, int r, GiftInspiration* out) {
            auto it = world().inspirations.find({c, r});
            if (it != world().inspirations.end()) *out = it->second;
        };
        // Records the cell and also empties it, so a second gift from the same cell would find
        // nothing. takeEnhancement does the same for slots.
        h.removeInspiration = [](int c, int r) {
            world().removed.push_back({c, r});
            world().inspirations.erase({c, r});
        };
        h.enhancement = [](int slot, GiftEnhancement* out) {
            auto it = world().enhancements.find(slot);
            if (it != world().enhancements.end()) *out = it->second;
        };
        h.takeEnhancement = [](int slot) {
            world().taken.push_back(slot);
            world().enhancements.erase(slot);
        };
        h.power = [](int s, int p, GiftPower* out) {
            auto it = world().powers.find({s, p});
            if (it != world().powers.end()) *out = it->second;
        };
        h.salvage = [](int i, GiftSalvage* out) {
            auto it = world().salvage.find(i);
            if (it != world().salvage.end()) *out = it->second;
        };
        h.recipe = [](int id, GiftRecipe* out) {
            auto it = world().recipes.find(id);
            if (it != world().recipes.end()) *out = it->second;
        };
        // Either out pointer may be null. With targetIsPlayer false neither is written, and the
        // false result alone says that there is no player to give to.
        h.targetPlayer = [](int* id, const char** name) {
            if (!world().targetIsPlayer) return false;
            if (id) *id = world().targetId;
            if (name) *name = "Veraviri";
            return true;
        };
        h.teamCount = [] { return int(world().team.size()); };
        h.teamMember = [](int i, GiftTeamMember* out) {
            // The bounds check matters because tests ask about all kGiftTeamMax rows while the
            // team holds three members or fewer.
            if (i < 0 || i >= int(world().team.size())) return false;
            *out = world().team[size_t(i)];
            return true;
        };
        h.serverIdOfDbId = [](int db) {
            auto it = world().inZone.find(db);
            return it == world().inZone.end() ? -1 : it->second;
        };
        giftSetHooks(h);
        // The tab whose lines the tests search for the refusal messages.
        info = tabIn(0, "Info", {3});
    }
    void TearDown() override {
        contextMenuResetForTests();
        // Empty hooks replace the lambdas, so nothing that runs later can reach this fixture's
        // world. The base fixture is torn down last, after the gift and dialog state that was set
        // up on top of it.
        giftSetHooks(GiftHooks{});
        giftResetForTests();
        dialogResetForTests();
        ChatFixture::TearDown();
    }
    // The bits the input packet holds, in order, as "0" and "1".
    static std::string sentBits() {
        // Reading moves the packet's cursor up to bitLength. The packet is then freed and a new
        // one started, so a second call without a new command returns an empty string.
        Packet* p = sent();
        std::string bits;
        while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength) bits += pktGetBits(p, 1) ? '1' : '0';
        pktFree(p);
        commNewInputPacket();
        return bits;
    }
    // The gift commands sent since the last look, each as its receiver id.
    static std::vector<int> sentReceivers() {
        Packet* p = sent();
        std::vector<int> out;
        while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength) {
            // Any other command ends the walk, since its length is not known here. What follows it
            // is dropped together with the packet.
            if (pktGetBitsPack(p, 1) != CLIENTINP_GIFTSEND) break;
            out.push_back(int(pktGetBitsPack(p, 1)));
            const int type = int(pktGetBitsPack(p, 1));
            // The fields must be consumed exactly as giftWriteCommand lays them out, or the next
            // command would be read from the wrong bit. Powers and inspirations carry two numbers,
            // set and power or column and row. The other kinds carry one index, so for them the
            // second read is skipped.
            pktGetBitsPack(p, 1);
            if (type == kGiftPower || type == kGiftInspiration) pktGetBitsPack(p, 1);
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
    ChatFilter* info = nullptr;
};

TEST_F(Gifts, GoldenBitsOfEachForm) {
    // Packed integers of start width 1: all-ones groups of widths 1, 2, 4, 8, ... then the rest
    // low bit first. 92 = 1+3+15 then 73 in eight bits; 5 = 1+3 then 1 in four bits.
    struct Case {
        GiftObject object;
        // Small values show the scheme best: 2 is a 1 followed by its rest 1 as "10", giving
        // "110", and 3 is a 1 followed by its rest 2 as "01", giving "101". These are the last six
        // bits of the power row. The recipe's 301 is 1+3+15+255, then 27 in sixteen bits.
        const char* bits;
    } cases[] = {
        {{kGiftPower, 2, 3, 0}, "1111111100100101111000100110101"},
        {{kGiftInspiration, 1, 3, 0}, "1111111100100101111000110100101"},
        {{kGiftEnhancement, 0, 0, 7}, "111111110010010111100011110001111100"},
        {{kGiftSalvage, 0, 0, 4}, "111111110010010111100011111101110000"},
        {{kGiftRecipe, 0, 0, 301}, "111111110010010111100011100011111111111111111101100000000000"},
    };
    for (const Case& k : cases) {
        // Starts every case on an empty packet, so the string compared holds this command's bits
        // and nothing else.
        commNewInputPacket();
        giftWriteCommand(5, k.object);
        EXPECT_EQ(sentBits(), k.bits) << "type " << k.object.type;
    }
}

TEST_F(Gifts, InspirationsLeaveAtOnceUnlessUntradeable) {
    // Of these three, the first may be given. The second is refused because its second flag is
    // false, the third because its third flag is set although the second is true.
    world().inspirations[{1, 2}] = {true, true, false, "VoraInsp"};
    world().inspirations[{0, 0}] = {true, false, false, "BoundInsp"};
    world().inspirations[{0, 1}] = {true, true, true, "AccountInsp"};
    EXPECT_TRUE(giftSendTrayObj(9, {kGiftInspiration, 1, 2, 0}));
    // No server reply is simulated in this test, so the removal recorded here can only come from
    // the send itself.
    EXPECT_EQ(world().removed, (std::vector<std::pair<int, int>>{{1, 2}}));  // before the server answers
    EXPECT_EQ(sentReceivers(), std::vector<int>{9});

    for (std::pair<int, int> cell : {std::pair{0, 0}, std::pair{0, 1}}) {
        EXPECT_FALSE(giftSendTrayObj(9, {kGiftInspiration, cell.first, cell.second, 0}));
        EXPECT_TRUE(anyLineHas(info, "GiftFailedUntradeable")) << lastLine(info);
    }
    EXPECT_FALSE(giftSendTrayObj(9, {kGiftInspiration, 3, 3, 0}));  // an empty cell: silent
    // Still the one cell from the first gift: neither the two refusals nor the empty cell called
    // the removal hook.
    EXPECT_EQ(world().removed.size(), 1u);
    EXPECT_TRUE(sentReceivers().empty());
}

TEST_F(Gifts, EnhancementsPowersSalvageAndRecipesByTheirRules) {
    world().enhancements[3] = {true, true, "VoraEnh", 0, nullptr};
    world().enhancements[4] = {true, false, "BoundEnh", 0, nullptr};
    // Each of the next three rows differs from this one in a single field: the third flag set, the
    // last number at 0.5 instead of 1, and the second flag false. Each difference alone is enough
    // for a refusal.
    world().powers[{0, 0}] = {GiftPowerState::Present, true, false, 1.0f};
    world().powers[{0, 1}] = {GiftPowerState::Present, true, true, 1.0f};
    world().powers[{0, 2}] = {GiftPowerState::Present, true, false, 0.5f};
    world().powers[{0, 3}] = {GiftPowerState::Present, false, false, 1.0f};
    world().powers[{9, 9}] = {GiftPowerState::OutsideSets, false, false, 0};
    // Held 3 with a limit of 10: one less is 2, which is within the limit, so it goes out. The
    // rows after it each break one condition, apart from the last, whose limit of 0 switches the
    // count check off.
    world().salvage[0] = {true, true, true, 3, 10, false};
    world().salvage[1] = {false, false, false, 0, 0, false};
    world().salvage[2] = {true, false, false, 0, 0, false};
    world().salvage[3] = {true, true, false, 0, 0, false};
    world().salvage[4] = {true, true, true, 0, 10, false};  // held 0 with a limit: 0 - 1 wraps
    world().salvage[5] = {true, true, true, 12, 10, false};  // 11 above the limit of 10
    world().salvage[6] = {true, true, true, 2, 0, true};
    world().salvage[7] = {true, true, true, 0, 0, false};  // no limit: held 0 passes here
    // The third number is the count held. Recipe 10 has one and goes out, recipe 11 has none and
    // is refused, and recipe 13 is refused for its last flag although two are held.
    world().recipes[10] = {true, true, 1, false};
    world().recipes[11] = {true, true, 0, false};
    world().recipes[12] = {true, false, 0, false};
    world().recipes[13] = {true, true, 2, true};
    struct Case {
        GiftObject object;
        bool sent;
    } cases[] = {
        {{kGiftEnhancement, 0, 0, 3}, true},  {{kGiftEnhancement, 0, 0, 4}, false},
        {{kGiftEnhancement, 0, 0, 5}, false}, {{kGiftPower, 0, 0, 0}, true},
        {{kGiftPower, 0, 1, 0}, false},       {{kGiftPower, 0, 2, 0}, false},
        {{kGiftPower, 0, 3, 0}, false},       {{kGiftPower, 9, 9, 0}, true},  // names nothing: the server decides
        {{kGiftSalvage, 0, 0, 0}, true},      {{kGiftSalvage, 0, 0, 1}, false},
        {{kGiftSalvage, 0, 0, 2}, false},     {{kGiftSalvage, 0, 0, 3}, false},
        {{kGiftSalvage, 0, 0, 4}, false},     {{kGiftSalvage, 0, 0, 5}, false},
        {{kGiftSalvage, 0, 0, 6}, false},     {{kGiftSalvage, 0, 0, 7}, true},
        {{kGiftRecipe, 0, 0, 10}, true},      {{kGiftRecipe, 0, 0, 11}, false},
        {{kGiftRecipe, 0, 0, 12}, false},     {{kGiftRecipe, 0, 0, 13}, false},
        {{kGiftRecipe, 0, 0, 99}, false},     {{6, 0, 0, 0}, false},  // a macro is never given
    };
    for (const Case& k : cases) {
        EXPECT_EQ(giftSendTrayObj(7, k.object), k.sent) << k.object.type << " " << k.object.ipow << " " << k.object.index;
        // sentReceivers also empties the packet, so each case is counted alone and a refused one
        // must have written no command at all.
        EXPECT_EQ(sentReceivers().size(), k.sent ? 1u : 0u) << k.object.type;
    }
    // Slot 3 is the one enhancement that was sent. Slot 4, refused as untradeable, and slot 5,
    // which is empty, never reached the take hook.
    EXPECT_EQ(world().taken, std::vector<int>{3});
    EXPECT_TRUE(anyLineHas(info, "GiftFailedUntradeable"));
}

TEST_F(Gifts, GiveEntriesAndTheTeamSubMenu) {
    // The inspirations map stays empty at first, yet cell 0, 0 is expected to be available below:
    // the visibility check does not ask whether the cell holds anything. Sending does, which is
    // why an inspiration is added before the gifts at the end.
    world().powers[{0, 0}] = {GiftPowerState::Present, true, false, 1.0f};
    world().powers[{0, 1}] = {GiftPowerState::Present, true, false, 0.25f};  // recharging
    world().powers[{0, 2}] = {GiftPowerState::Present, false, false, 1.0f};
    world().powers[{0, 3}] = {GiftPowerState::Missing, false, false, 0};
    world().powers[{9, 9}] = {GiftPowerState::OutsideSets, false, false, 0};
    // The third field marks the player's own entry, and the number is the db id, which inZone maps
    // to a server id.
    world().team = {{"Veraviri", 100, true}};
    struct Case {
        GiftObject object;
        int target, team;  // with a team of two
    } cases[] = {
        {{kGiftInspiration, 0, 0, 0}, CM_AVAILABLE, CM_AVAILABLE}, {{kGiftPower, 0, 0, 0}, CM_AVAILABLE, CM_AVAILABLE},
        {{kGiftPower, 0, 1, 0}, CM_UNAVAILABLE, CM_UNAVAILABLE},   {{kGiftPower, 0, 2, 0}, CM_HIDDEN, CM_HIDDEN},
        {{kGiftPower, 0, 3, 0}, CM_HIDDEN, CM_HIDDEN},             {{kGiftPower, 9, 9, 0}, CM_HIDDEN, CM_AVAILABLE},
    };
    // This loop has to run before Teliqua joins. With nobody else in the team the sub-menu is
    // hidden even for objects that could be given.
    for (const Case& k : cases) EXPECT_EQ(giftTeamVisibility(k.object), CM_HIDDEN);  // a team of one
    world().team.push_back({"Teliqua", 101, false});
    for (const Case& k : cases) {
        // The power outside the sets parts the two answers: hidden for the target but available
        // for the team. For every other row both entries agree.
        EXPECT_EQ(giftTargetVisibility(k.object), k.target) << k.object.ipow;
        EXPECT_EQ(giftTeamVisibility(k.object), k.team) << k.object.ipow;
    }
    world().targetIsPlayer = false;
    EXPECT_EQ(giftTargetVisibility({kGiftInspiration, 0, 0, 0}), CM_HIDDEN);

    world().team.push_back({"Quennor", 102, false});
    world().inZone[101] = 61;  // Quennor is on another map
    // Member 0 is the player and stays hidden, member 1 has a server id, and member 2 is in the
    // team but not in the zone. The five rows past the team's end answer 0.
    const int want[kGiftTeamMax] = {CM_HIDDEN, CM_AVAILABLE, CM_UNAVAILABLE, 0, 0, 0, 0, 0};
    for (int i = 0; i < kGiftTeamMax; ++i) EXPECT_EQ(giftTeamMemberVisibility(i), want[i]) << i;
    EXPECT_STREQ(giftTeamMemberText(1), "Teliqua");
    EXPECT_STREQ(giftTeamMemberText(5), "ErrorFilter");
    ContextMenu* menu = giftTeamMenu();
    // The menu has a row for every possible member whatever the team's size. Since it is built
    // once, the rows' visibility and text are looked up by index instead.
    EXPECT_EQ(menu->elements.size(), size_t(kGiftTeamMax));
    EXPECT_EQ(giftTeamMenu(), menu);  // built once

    world().inspirations[{0, 0}] = {true, true, false, "VoraInsp"};
    giftToTeamMember(2, {kGiftInspiration, 0, 0, 0});  // not in the zone: nothing
    giftToTeamMember(1, {kGiftInspiration, 0, 0, 0});
    // The receiver is the server id 61, not the db id 101. A single entry also proves that the
    // call for member 2 sent nothing.
    EXPECT_EQ(sentReceivers(), std::vector<int>{61});
}

TEST_F(Gifts, ACombinedEnhancementIsAskedAboutOnceAndTheBoostAskedAboutIsTheOneGiven) {
    // Only the addresses of these two count: they serve as the identities by which a boost is
    // recognised when the answer arrives.
    int boostA = 0, boostB = 0;
    // The count of 2 is what makes this a combined enhancement. A count of 0, as in slot 5 further
    // down, skips the question.
    world().enhancements[3] = {true, true, "VoraEnh", 2, &boostA};
    world().enhancements[4] = {true, true, "TeliEnh", 1, &boostB};
    giftToTarget({kGiftEnhancement, 0, 0, 3});
    EXPECT_TRUE(giftConfirmPending());
    EXPECT_TRUE(sentReceivers().empty());
    // If this call replaced the pending gift or queued a second one, the answer below would act on
    // slot 4 or leave a question open.
    giftToTarget({kGiftEnhancement, 0, 0, 4});  // while one question is open: not given, not asked
    dialogAnswerYesNo(false);
    EXPECT_FALSE(giftConfirmPending());
    EXPECT_TRUE(sentReceivers().empty());
    EXPECT_TRUE(world().taken.empty());  // "no" keeps it

    giftToTarget({kGiftEnhancement, 0, 0, 3});
    dialogAnswerYesNo(true);
    EXPECT_EQ(sentReceivers(), std::vector<int>{44});
    // The boost leaves its slot on "yes", not when the question is put, and slot 4 still has its
    // own.
    EXPECT_EQ(world().taken, std::vector<int>{3});

    // The slot changed hands while the question was open: nothing is given.
    giftToTarget({kGiftEnhancement, 0, 0, 4});
    // Slot 4 stays filled and tradeable and only its identity differs, so the refusal must come
    // from comparing the boost asked about with the one there now.
    world().enhancements[4].identity = &boostA;
    dialogAnswerYesNo(true);
    EXPECT_TRUE(sentReceivers().empty());
    EXPECT_EQ(world().taken.size(), 1u);

    world().enhancements[5] = {true, true, "PlainEnh", 0, nullptr};
    giftToTarget({kGiftEnhancement, 0, 0, 5});  // never combined: given at once
    EXPECT_EQ(sentReceivers(), std::vector<int>{44});
}

// A menu that holds the entries without an object of its own gives the tray object it was
// opened for, and its team sub-menu reaches every member, the first included.
TEST_F(Gifts, AMenusEntriesGiveTheObjectItWasOpenedForToTheTargetOrAnyMember) {
    world().inspirations[{1, 2}] = {true, true, false, "VoraInsp"};
    world().inspirations[{0, 3}] = {true, true, false, "TeliInsp"};
    // The player comes second here, so that row 0 belongs to somebody else and an index of zero
    // has to work as a real member.
    world().team = {{"Teliqua", 101, false}, {"Veraviri", 100, true}};
    world().inZone[101] = 61;
    ContextMenu* menu = contextMenu_Create(nullptr);
    // The null object leaves the entries without data of their own. They have to take it from the
    // menu, which receives it when it is opened.
    contextMenuAddGiveTo(menu, nullptr);
    ASSERT_EQ(menu->elements.size(), 2u);
    const auto state = [](ContextMenu* m, size_t i) {
        ContextMenuElement* e = m->elements[i];
        // Asks a row as the menu would: its own visibleData if it has any, otherwise the object
        // the menu was opened for.
        return e->visible(e->visibleData ? e->visibleData : m->data);
    };

    TrayObj insp{};
    insp.type = kTrayItemType_Inspiration;
    insp.iset = 1;
    insp.ipow = 2;
    // Opening the menu is what hands it the tray object, so this must come before any row is asked
    // or activated.
    contextMenu_setAlign(&insp, menu, 100, 100, 2, 0);
    EXPECT_EQ(state(menu, 0), CM_AVAILABLE);
    EXPECT_EQ(state(menu, 1), CM_AVAILABLE);
    contextMenu_activateSlot(0);  // "CMGive": to the target
    EXPECT_EQ(sentReceivers(), std::vector<int>{44});
    EXPECT_EQ(world().removed, (std::vector<std::pair<int, int>>{{1, 2}}));

    // Closes the first menu before the object changes. The second opening uses cell 0, 3, because
    // the first gift has already emptied cell 1, 2.
    contextMenuResetForTests();
    insp.iset = 0;
    insp.ipow = 3;
    contextMenu_setAlign(&insp, menu, 100, 100, 2, 0);
    EXPECT_EQ(state(menu, 1), CM_AVAILABLE);  // the menu is drawn: its rows are asked each frame
    ContextMenu* team = menu->elements[1]->subMenu;
    // An assertion that stops the test, since the lines below read the rows of this sub-menu.
    ASSERT_EQ(team, giftTeamMenu());
    contextMenu_activateSlot(1);  // opens the sub-menu with the object
    EXPECT_EQ(state(team, 0), CM_AVAILABLE) << "member 0 is a member like the others";
    EXPECT_EQ(state(team, 1), CM_HIDDEN);  // the player
    // With the sub-menu open, slot 0 now means its first row, Teliqua, and no longer "CMGive". The
    // receiver 61 confirms it, as the target would have been 44.
    contextMenu_activateSlot(0);
    EXPECT_EQ(sentReceivers(), std::vector<int>{61});
    EXPECT_EQ(world().removed.back(), (std::pair<int, int>{0, 3}));
}

TEST_F(Gifts, TrayObjectsBecomeGiftsByTheirKind) {
    TrayObj o{};
    // Four different values, so an index taken from the wrong field shows up as the wrong number.
    o.iset = 3, o.ipow = 4, o.itemIndex = 7, o.invIndex = 9;
    // Powers and inspirations are placed by set and power (column and row); an enhancement by
    // its inventory slot; salvage by its index and a recipe by its id, both in invIndex.
    const std::pair<int, int> kindAndIndex[] = {
        {kGiftPower, 0}, {kGiftInspiration, 0}, {kGiftEnhancement, 7}, {kGiftSalvage, 9}, {kGiftRecipe, 9}};
    for (const auto& [type, index] : kindAndIndex) {
        o.type = type;
        const GiftObject got = giftObjectOfTray(&o);
        EXPECT_EQ(got.type, type);
        EXPECT_EQ(got.index, index) << type;
        // Set and power are carried over for every kind, even those that are placed by index
        // alone.
        EXPECT_EQ(got.iset, 3);
        EXPECT_EQ(got.ipow, 4);
    }
    // A null tray object is accepted and gives type 0, which is none of the gift kinds listed
    // above.
    EXPECT_EQ(giftObjectOfTray(nullptr).type, 0);
}

}  // namespace
