// The records an entity carries by kind, and the entity strings.
#include "entity/entplayer.h"

#include <string>

#include "character/character.h"
#include "core/earray.h"
#include "entfixture.h"

using namespace enttest;

namespace {

using PlayerData = EntTest;

// In these rows pl, friends and strings come and go together, and so do pchar and powerRecords.
// Kind 2 gets both groups, kinds 3 and 4 only the character group, and kinds 1 and 7 neither.
TEST_F(PlayerData, RecordsByKind) {
    struct Case {
        int kind;
        bool player, character;
    } cases[] = {{1, false, false}, {2, true, true}, {3, false, true}, {4, false, true}, {7, false, false}};
    for (const Case& c : cases) {
        Entity* e = entCreate();
        entInitPlayerVars(c.kind, e);
        EXPECT_EQ(e->pl != nullptr, c.player) << c.kind;
        EXPECT_EQ(e->pchar != nullptr, c.character) << c.kind;
        EXPECT_EQ(e->friends != nullptr, c.player) << c.kind;
        EXPECT_EQ(e->strings != nullptr, c.player) << c.kind;
        EXPECT_EQ(e->powerRecords != nullptr, c.character) << c.kind;
        entFree(e);
    }
}

TEST_F(PlayerData, APlayerWearsCostumeSlotZero) {
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    ASSERT_TRUE(e->pl->costumes[0]);
    for (Costume* c : e->pl->costumes) EXPECT_TRUE(c);
    EXPECT_TRUE(e->pl->sgCostume);
    EXPECT_EQ(e->costume, e->pl->costumes[0]);
    EXPECT_TRUE(e->entFlags & kEntFlagOwnCostume);
    EXPECT_EQ(e->ownedCostume, nullptr) << "the slot belongs to the player data";
    EXPECT_STREQ(e->strings->description, "");
    EXPECT_STREQ(e->strings->battleCry, "");
    // Freeing releases every slot once (the sanitizer checks it) and forgets the costume.
    entFreePlayerVars(e);
    // The costume pointed into slot 0 of the player data, so it has to be cleared along with pl or
    // it would dangle. The entity itself outlives this call and still needs entFree.
    EXPECT_EQ(e->pl, nullptr);
    EXPECT_EQ(e->costume, nullptr);
    entFree(e);
}

// The battle cry must go first, because entStrings_Receive reads the two strings in that order and
// nothing in the packet names them.
Packet* stringsPacket(const std::string& battleCry, const std::string& description) {
    return receivedFrom(1, [&](Packet* p) {
        pktSendString(p, battleCry.c_str());
        pktSendString(p, description.c_str());
    });
}

TEST_F(PlayerData, StringsAreCutAndTagsDefused) {
    EntStrings* s = entStrings_Alloc();
    entStrings_Clear(s);
    // Both strings overrun their fields: 11 + 200 = 211 characters are cut to 127, and 11 + 2000 =
    // 2011 to 1023. The leading tag is 11 characters long, which is why the checks compare
    // substr(0, 11).
    Packet* p = stringsPacket("<color red>" + std::string(200, 'k'), "<img src=x>" + std::string(2000, 'd'));
    entStrings_Receive(s, p);
    EXPECT_EQ(std::string(s->battleCry).size(), 127u);
    EXPECT_EQ(std::string(s->battleCry).substr(0, 11), "<color red>") << "the battle cry keeps its brackets";
    EXPECT_EQ(std::string(s->description).size(), 1023u);
    EXPECT_EQ(std::string(s->description).substr(0, 11), "[img src=x]");
    pktFree(p);

    // What is sent goes out battle cry first, and reads back.
    Packet* w = receivedFrom(2, [&](Packet* out) { entStrings_Send(out, s); });
    EntStrings* back = entStrings_Alloc();
    entStrings_Receive(back, w);
    EXPECT_STREQ(back->battleCry, s->battleCry);
    EXPECT_STREQ(back->description, s->description);
    pktFree(w);

    entStrings_Free(back);
    entStrings_Free(s);
}

TEST_F(PlayerData, StatusEffectNamesAreOwnedAndReplaced) {
    Character* c = character_Alloc();
    const char* first[] = {"Stunned", "Rooted", "Hovering"};
    character_SetStatusEffects(c, first, 3);
    ASSERT_EQ(eaSize(&c->statusEffects), 3);
    // This compares pointers, not text: the list must hold its own copy, so the caller's array may
    // go away afterwards.
    EXPECT_NE(c->statusEffects[0], first[0]);
    const char* second[] = {"Slowed"};
    character_SetStatusEffects(c, second, 1);
    // A second call replaces the list instead of appending, so the size drops from 3 to 1 and does
    // not become 4.
    ASSERT_EQ(eaSize(&c->statusEffects), 1);
    EXPECT_STREQ(c->statusEffects[0], "Slowed");
    character_Destroy(c);
    // Destroying empties the record but leaves its memory readable; character_Free releases that
    // separately.
    EXPECT_EQ(c->statusEffects, nullptr);
    character_Free(c);
}

}  // namespace
