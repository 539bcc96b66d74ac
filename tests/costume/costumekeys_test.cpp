// Costume keys: locked and unlocked lists, the two tables, NPC editing mode, power-set keys and
// the keys message.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "costume/costumehooks.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

using costumetest::CostumeData;

// A key array for the length of a test. It holds the pointers it is given and destroys only the
// array, so the names must outlive it, as string literals do.
struct KeyList {
    const char** keys = nullptr;
    // With no names nothing is pushed and keys stays null, so the "none" list below is a null
    // array.
    KeyList(std::initializer_list<const char*> names) {
        for (const char* n : names)
            eaPush(&keys, n);
    }
    ~KeyList() { eaDestroy(&keys); }
};

TEST_F(CostumeData, AListIsUnlockedOnlyWhenEveryKeyIsPresent) {
    KeyList none{};
    KeyList ab{"A", "B"};
    KeyList withNull{"A", nullptr};
    // Before any table exists only a list without keys is unlocked.
    EXPECT_TRUE(costume_IsKeyUnlocked(none.keys, 0));
    EXPECT_TRUE(costume_IsKeyUnlocked(nullptr, 1));
    EXPECT_FALSE(costume_IsKeyUnlocked(ab.keys, 0));
    // A null key asks for nothing and counts as unlocked, even with no table.
    EXPECT_TRUE(costume_HasUnlockedKey(nullptr, 0));
    costume_AddKey("A", 0);
    costume_AddKey("A", 0);  // present already: nothing changes
    // A is present but B is not, and one absent key keeps the whole list locked.
    EXPECT_TRUE(costume_IsKeyLocked(ab.keys, 0));
    // The null entry is skipped, so A alone decides.
    EXPECT_TRUE(costume_IsKeyUnlocked(withNull.keys, 0));
    EXPECT_FALSE(costume_IsKeyUnlocked(withNull.keys, 1));  // the other table
    costume_AddKey("b", 0);
    EXPECT_TRUE(costume_IsKeyUnlocked(ab.keys, 0));  // case ignored
    costume_RemoveKey("A", 0);
    EXPECT_FALSE(costume_IsKeyUnlocked(ab.keys, 0));
    g_editNpc = 1;
    // NPC editing unlocks everything: table 1 has never been given a key here.
    EXPECT_TRUE(costume_IsKeyUnlocked(ab.keys, 1));
    EXPECT_TRUE(costume_HasUnlockedKey("Anything", 1));
    // Must be off again before the last check, which would otherwise find "b" unlocked in the
    // emptied table.
    g_editNpc = 0;
    costume_ClearKeys(0);
    EXPECT_FALSE(costume_HasUnlockedKey("b", 0));
}

TEST_F(CostumeData, PowerSetsAddAndRemoveTheirKeys) {
    BasePowerSet set{};
    eaPush(&set.ppchCostumeKeys, "Veraviri");
    eaPush(&set.ppchCostumeKeys, "Pelidune");
    // The character code's side of the entity's character table, as it installs it.
    EntCharacterServices chars;
    chars.powerSetCostumeKeys = [](const BasePowerSet* s) -> const char* const* { return s->ppchCostumeKeys; };
    entSvcSetCharacter(chars);
    Entity* e = entCreate();
    // The entity has no player data until entInitPlayerVars below, so the call leaves table 0 as
    // it was.
    costume_AddKeysFromPower(e, &set, 0);  // no character: nothing
    EXPECT_FALSE(costume_HasUnlockedKey("Veraviri", 0));
    entInitPlayerVars(kEntKindPlayer, e);
    costume_AddKeysFromPower(e, &set, 0);
    EXPECT_TRUE(costume_HasUnlockedKey("Pelidune", 0));

    static const BasePowerSet* s_set;
    // Assigned apart from its declaration because a static is initialised only once, while `set`
    // is a new object each time the test runs.
    s_set = &set;
    chars.powerSetCount = [](const Entity*) { return 1; };
    chars.powerSetAt = [](const Entity*, int) { return s_set; };
    entSvcSetCharacter(chars);
    costume_AddKeysFromPowers(e, 1);
    EXPECT_TRUE(costume_HasUnlockedKey("Veraviri", 1));
    // Table 0 still holds both keys from the direct call above, so there is something to remove.
    costume_RemoveKeysFromPowers(e, 0);
    EXPECT_FALSE(costume_HasUnlockedKey("Veraviri", 0));
    // Uninstalled before the key array is destroyed, so no service can still return it.
    entSvcSetCharacter(EntCharacterServices{});
    eaDestroy(&set.ppchCostumeKeys);
    entFree(e);
    entResetForTests();
}

class CostumeKeysMessage : public CostumeData {
protected:
    // The test does not free its entities itself; the reset here takes care of them before the
    // costume data is cleared.
    void TearDown() override {
        entResetForTests();
        CostumeData::TearDown();
    }
    // Writes a message, turns it into a packet that can be read and gives back what
    // costume_ReceiveKeys says. The result is kept in a variable because both packets are freed
    // before the return.
    bool receive(Entity* e, const std::function<void(Packet*)>& write) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        write(out);
        Packet* in = vtrtest::receivedCopy(out);
        const bool ok = costume_ReceiveKeys(e, in);
        pktFree(in);
        pktFree(out);
        return ok;
    }
};

TEST_F(CostumeKeysMessage, TheMessageReplacesThePlayersKeysAndAddsTheAlternatesKeys) {
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    costume_AddKey("Old", 0);
    costume_AddKey("Kept", 1);
    // The null in the middle must not cost the key after it: Unlisted still has to arrive.
    KeyList player{"Zamorek", nullptr, "Unlisted"};
    KeyList alternate{"Pelidune"};
    ASSERT_TRUE(receive(e, [&](Packet* p) { costume_SendKeys(p, player.keys, alternate.keys); }));
    EXPECT_FALSE(costume_HasUnlockedKey("Old", 0));
    EXPECT_TRUE(costume_HasUnlockedKey("Zamorek", 0));
    EXPECT_TRUE(costume_HasUnlockedKey("Unlisted", 0));  // sent as text
    EXPECT_TRUE(costume_HasUnlockedKey("Kept", 1));
    EXPECT_TRUE(costume_HasUnlockedKey("Pelidune", 1));

    // Count 0 empties table 0 and leaves table 1.
    ASSERT_TRUE(receive(e, [&](Packet* p) { costume_SendKeys(p, nullptr, nullptr); }));
    EXPECT_FALSE(costume_HasUnlockedKey("Zamorek", 0));
    EXPECT_TRUE(costume_HasUnlockedKey("Kept", 1));

    // A count beyond what the message holds is refused whole, and an entity without player data
    // reads the message without taking its keys.
    costume_AddKey("Still", 0);
    // Written by hand, since costume_SendKeys would send a true count. The count claims 0xFFFFFFF0
    // keys and none follow; the refusal has to come before table 0 is emptied, or "Still" would be
    // lost.
    EXPECT_FALSE(receive(e, [&](Packet* p) {
        pktSendBits(p, 32, 0xFFFFFFF0u);
        pktSendBits(p, 1, 0);
    }));
    EXPECT_TRUE(costume_HasUnlockedKey("Still", 0));
    // The key tables belong to no entity, so taking this message for the critter would replace the
    // player's keys and drop "Still".
    Entity* critter = entCreate();
    EXPECT_TRUE(receive(critter, [&](Packet* p) { costume_SendKeys(p, player.keys, nullptr); }));
    EXPECT_TRUE(costume_HasUnlockedKey("Still", 0));
}

}  // namespace
