// The pet tests' fixture: the player as a Mastermind, two creating powers, and pets made with
// their names, flags and powers, listed as the entity update lists them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "character/classes.h"
#include "entity/entref.h"
#include "entity/enttext.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hudfixture.h"

namespace hudtest {

// Gives pet tests a player of the Mastermind class and a quick way to make pets for it. SetUp
// resets the pet list, keeps the current hooks and builds the two creating powers; pet() then
// places an entity, ties it to the player and lists it. Tests compare takeSent() with command(),
// and chat() with the expected refusals. TearDown restores the hooks, so a test may replace them
// freely.
class PetFixture : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        petsResetForTests();
        hooksBefore = hudHooks();
        mastermind.pchName = "Class_Mastermind";
        me->pchar->characterClass = &mastermind;
        // Index 0 is Thugs and 1 is Bots, the numbers pet() takes as its power.
        for (const char* name : {"Veraviri_Thugs", "Veraviri_Bots"}) {
            auto p = std::make_unique<BasePower>();
            p->pchName = p->pchDisplayName = name;
            powers.push_back(std::move(p));
        }
        // Drops what the setup itself sent, so a test's first takeSent() holds only its own
        // traffic.
        takeSent();
    }
    void TearDown() override {
        hudSetHooks(hooksBefore);
        petsResetForTests();
        HudTest::TearDown();
    }
    // A negative power leaves the pet without a creating power, and a null name leaves petName
    // unset.
    Entity* pet(int serverId, int power, const char* given, bool commandable = true, bool dismissable = false) {
        Entity* e = place(0, 0, 0, serverId);
        give(e, kAllegianceHero);
        e->erOwner = e->erCreator = erGetRef(me);
        e->pchar->creatingPower = power >= 0 ? powers[size_t(power)].get() : nullptr;
        if (given) entTextSet(&e->petName, given);
        if (commandable) e->entFlags |= kEntFlagPet1;
        if (dismissable) e->entFlags |= kEntFlagPet2;
        if (!commandable) e->petDisplay = 1;  // still a pet, only not steerable
        petListAdd(serverId);
        return e;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < petListCount(); ++i) out.push_back(petListEntry(i)->displayName);
        return out;
    }
    // A stance or action of -1, meaning unchanged, goes out as 32 set bits through the cast.
    static std::string command(int id, int stance, int action) {
        return cmdId(115) + field(uint32_t(id), 32) + field(uint32_t(stance), 32) + field(uint32_t(action), 32);
    }
    std::vector<std::string>& chat() { return hudtest::scene()->chat; }

    CharacterClass mastermind{};
    std::vector<std::unique_ptr<BasePower>> powers;
    HudHooks hooksBefore;
};

}  // namespace hudtest
