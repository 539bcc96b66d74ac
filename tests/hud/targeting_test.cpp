// The current target: the setters' invariants, the order of tab targeting with its wrap, what
// near and next do with nothing in view, the custom words, selection by name and assist.
#include "hud/targeting.h"

#include "app/cmdcontrol.h"
#include "entity/entref.h"
#include "entity/entservices.h"
#include "hudfixture.h"

using namespace hudtest;

namespace {

// Runs the target setters, tab targeting, typed words, name search and assist against entities
// placed at chosen distances along one axis. The calls share one selection, which holds either an
// entity or a database name and id, and it persists from call to call, so tests clear it where a
// step must start from nothing. Messages to the player are read from the chat list, which is
// emptied before a step whose message counts.
class Targeting : public HudTest {};

// Gives 0 without a target entity, which includes a target known just by its database id.
int targetId() { return targetSelection().target ? targetSelection().target->serverId : 0; }

TEST_F(Targeting, SettersKeepOneKindOfTarget) {
    Entity* e = foe(5, 9);
    ASSERT_EQ(targetSetById("Veraviri", 4242), 1);
    EXPECT_EQ(targetGetDbId(), 4242);
    EXPECT_STREQ(targetGetName(), "Veraviri");
    EXPECT_EQ(targetSetEntity(e), 1);
    EXPECT_EQ(targetGetDbId(), 0);
    // Compares addresses, not letters: the name returned is the entity's own buffer.
    EXPECT_EQ(targetGetName(), e->name);
    EXPECT_EQ(targetSetEntity(nullptr), 0);
    // A refused null leaves the earlier target in place instead of clearing it.
    EXPECT_EQ(targetSelection().target, e);
    EXPECT_EQ(targetSetById(nullptr, 3), 0);
    EXPECT_EQ(targetSetById("Veraviri", 0), 0);
    // A name of 100 characters keeps 63.
    const std::string longName(100, 'k');
    targetSetById(longName.c_str(), 7);
    // The 64th byte is left for the terminator.
    EXPECT_EQ(std::strlen(targetSelection().targetDbName), 63u);
    EXPECT_EQ(targetSelection().target, nullptr);
    // Without the chat server a handle is refused.
    EXPECT_EQ(targetSetByName("@Veraviri", 3), 0);
    targetSetHandle("@Veraviri");
    EXPECT_STREQ(targetGetHandle(), "@Veraviri");
    EXPECT_TRUE(targetIsSet());
    targetClear();
    EXPECT_FALSE(targetIsSet());
    // A freed target is forgotten.
    targetSetEntity(e);
    // The selection holds a bare pointer, so it must be told when the entity goes away or it would
    // point at freed memory.
    targetEntityFreed(e);
    EXPECT_EQ(targetSelection().target, nullptr);
}

// The distances are 5, 10 and 10, so the order is 9, then 3 before 7 by id. Stepping back from no
// target starts at the far end, with 7.
TEST_F(Targeting, NextStepsByDistanceThenIdAndWraps) {
    foe(5, 9);
    foe(-10, 7);
    foe(10, 3);
    const struct {
        bool reverse;
        std::vector<int> steps;
    } cases[] = {{false, {9, 3, 7, 9}}, {true, {7, 3, 9, 7}}};
    for (const auto& c : cases) {
        targetClear();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            targetCommandSelect(true, c.reverse, 1, 1, 0, 0, 0, nullptr);
            EXPECT_EQ(targetId(), c.steps[i]) << (c.reverse ? "prev" : "next") << " step " << i;
        }
    }
    // Near ignores the current target, which is 7 after the backward steps, and starts from the
    // closest again.
    targetCommandSelect(false, false, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(targetId(), 9) << "near";
    targetCommandSelect(false, true, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(targetId(), 7) << "far: the higher id of the two farthest";
}

TEST_F(Targeting, NothingInViewClearsNearButNextKeepsTheTarget) {
    Entity* only = foe(5, 9);
    targetSetEntity(only);
    targetCommandSelect(true, false, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(targetId(), 9) << "next with only the target in view keeps it";
    // Changing its allegiance takes the one foe out of the search without removing the entity.
    give(only, kAllegianceHero);
    targetCommandSelect(false, false, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(targetId(), 0) << "near with no foe in view clears it";
}

TEST_F(Targeting, CustomWordsBecomeSignsAndAName) {
    foe(5, 9);
    Entity* friendly = place(8, 0, 0, 11);
    give(friendly, kAllegianceHero);
    std::snprintf(friendly->name, sizeof friendly->name, "%s", "Ulmavi Tesk");
    // The foe at 5 is nearer than the friend at 8, so 11 shows that the word filters before
    // distance decides.
    targetCommandParseArgs(false, false, "friend alive");
    EXPECT_EQ(targetId(), 11);
    targetClear();
    // Two unquoted words: the later one is the name; quoted they are one name with its space.
    targetCommandParseArgs(false, false, "friend Ulmavi Nobody");
    // Nobody replaced Ulmavi as the name, and finding no match clears the target.
    EXPECT_EQ(targetId(), 0);
    targetCommandParseArgs(false, false, "friend \"Ulmavi Tesk\"");
    EXPECT_EQ(targetId(), 11);
    // Only "alive": no friend or foe filter, so the nearest of either.
    targetCommandParseArgs(false, false, "alive");
    EXPECT_EQ(targetId(), 9);
    // Eleven words: told, and the first ten used.
    sc.chat.clear();
    targetCommandParseArgs(false, false, "enemy enemy enemy enemy enemy enemy enemy enemy enemy enemy Ulmavi");
    ASSERT_EQ(sc.chat.size(), 1u);
    EXPECT_EQ(sc.chat[0], "15 TooManyArguments");
    // The dropped eleventh word would have been a name no foe has, leaving no target.
    EXPECT_EQ(targetId(), 9);
}

TEST_F(Targeting, ByNameAndAssist) {
    Entity* ally = place(4, 0, 0, 12);
    give(ally, kAllegianceHero);
    std::snprintf(ally->name, sizeof ally->name, "%s", "Ulmavi Tesk");
    Entity* villain = foe(9, 13);
    ally->pchar->targetRef = erGetRef(villain);
    // The match ignores case and accepts a later part of the name.
    targetByName("tesk");
    EXPECT_EQ(targetId(), 12);
    sc.chat.clear();
    targetByName("Nokarel");
    EXPECT_EQ(targetId(), 12) << "no match keeps the target";
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"15 NoTargetMatch"}));
    // Without a name the current target, 12, is the one assisted.
    targetAssist(nullptr);
    EXPECT_EQ(targetId(), 13) << "the ally's own target";
    targetClear();
    targetAssist("Ulmavi");
    EXPECT_EQ(targetId(), 13);
    sc.chat.clear();
    targetAssist("Roreduzaro1");  // only the player matches
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"15 NoAlliedTargetMatch"}));
    g_serverTimeValues.pvpmap = 1;
    targetClear();
    targetAssist("Ulmavi");
    EXPECT_EQ(targetId(), 0) << "no assist on a PvP map";
    // The flag is global, so it is put back for the tests that follow.
    g_serverTimeValues.pvpmap = 0;
}

TEST_F(Targeting, AnOwnPetIsRemembered) {
    Entity* pet = foe(5, 20);
    pet->petFlag = 1;
    Entity* other = foe(6, 21);
    EntHudServices h = entSvcHud();
    // The lambda below captures nothing, so the pet reaches it through a static.
    static Entity* s_pet = nullptr;
    s_pet = pet;
    h.isPlayerPet = [](Entity* e) { return e == s_pet; };
    entSvcSetHud(h);
    targetSetEntity(pet);
    EXPECT_EQ(targetSelection().lastTargetedPet, erGetRef(pet));
    targetSetEntity(other);
    // Targeting something that is not the player's pet leaves the remembered reference alone.
    EXPECT_EQ(targetSelection().lastTargetedPet, erGetRef(pet));
}

}  // namespace
