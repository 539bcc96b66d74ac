// The own player's full update read from a test writer with stand-ins for the neighbours'
// blocks (each a tag byte), and the new character's choices.
#include "entity/entplayerfull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "character/characcrual.h"
#include "character/character.h"
#include "character/charstats.h"
#include "character/charlinks.h"
#include "character/charnetkit.h"
#include "character/classes.h"
#include "character/invnet.h"
#include "character/origins.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "entity/entcharnet.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"
#include "entity/entrare.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "app/keybind.h"
#include "protocol/playersettings.h"
#include "support/packetcopy.h"
#include "textparser/structnet.h"

namespace {

using namespace charnettest;

// The values count up from 0x11 to 0x19, so each fits the 8 bits it is sent in and no two blocks
// share a tag.
enum Tag : uint32_t {
    kTagTray = 0x11,
    kTagTrayMode,
    kTagWindow,
    kTagChat,
    kTagTitles,
    kTagDescription,
    kTagKeys,
    kTagOptions,
    kTagFriends,
};

// The service callbacks capture nothing, so they report through this one static record. SetUp
// resets it, which keeps one test's calls out of the next.
struct Seen {
    std::vector<std::string> calls;
    std::vector<std::pair<int, bool>> windows;
    bool mastermind = false;
    int skins = 0;
    bool desynced = false;
};
Seen& seen() {
    static Seen s;
    return s;
}

void expectTag(Packet* p, uint32_t tag, const char* name) {
    if (pktGetBits(p, 8) != tag) seen().desynced = true;
    seen().calls.emplace_back(name);
}

// What the full update of the tests holds.
struct FullDesc {
    // The packet names a different class from the one source() gives its character, so finding
    // hero_ on the player afterwards shows that the class came from the character head.
    const char* className = "Class_Mastermind";
    int playerType = 1;
    // Longer than the 32 characters the entity keeps: the test expects
    // "Veraviri_Zuvaronekolipa_Drasimet", with "_Kol" cut off.
    const char* name = "Veraviri_Zuvaronekolipa_Drasimet_Kol";  // 37 characters
    bool options = false;
    bool newName = true;
    std::vector<uint32_t> windowIds = {3, 130};
};

// Writes one whole update in the order the reader takes it. The fields carry no names, so a value
// added, dropped or sent with another width shifts everything after it. The character passed in
// supplies the powers, boosts and inventories, and the closing marker shows whether the reader
// stopped at exactly the right bit.
void writeFull(Packet* p, const FullDesc& s, Character* from) {
    // The value 3 is sent with a width argument of 2 and the others with 1. It is the fourth of
    // the five, and the test reads it back as server value 3, counting from zero.
    for (uint32_t v : {1u, 0u, 1u, 3u, 0u}) pktSendBitsPack(p, v == 3 ? 2 : 1, v);
    uint8_t account[128];
    // A pattern that differs from byte to byte, so a shifted read shows: index 5 holds 15, which
    // the test checks. Products above 255 wrap, so index 86 holds 258 - 256 = 2. The 128 bytes
    // make up the 1024 bits sent.
    for (int i = 0; i < 128; ++i) account[i] = uint8_t(i * 3);
    pktSendBitsArray(p, 1024, account);
    pktSendBits(p, 1, uint32_t(s.playerType));
    pktSendBits(p, 2, 0);
    pktSendBits(p, 3, 0);
    pktSendBits(p, 1, 0);
    // Character head.
    pktSendString(p, s.className);
    pktSendString(p, "Zuvari");
    pktSendBitsPack(p, 5, 4);
    pktSendBitsAuto(p, 0);
    pktSendBitsPack(p, 4, 0);
    pktSendBitsAuto(p, 0);
    character_SendPowers(p, from);
    pktSendBitsPack(p, 3, 0);
    pktSendBitsPack(p, 3, 0);
    character_SendBoosts(p, from);
    character_SendInventories(from, p);
    pktSendString(p, "Flame");
    pktSendString(p, "Ward");
    pktSendBitsPack(p, 2, 1);  // ally
    pktSendBitsPack(p, 4, 2);
    pktSendBits(p, 1, 1);  // PvP
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 5, 3);
    pktSendBits(p, 1, 0);
    // The full character: what differs from the record the powers block made, none here.
    ParserSendStruct(p, ParseCharacterFullStats, from, from, false, false, true);
    pktSendBits(p, 8, kTagTray);
    pktSendBits(p, 8, kTagTrayMode);
    pktSendString(p, s.name);
    EntStrings strings{};
    std::snprintf(strings.description, sizeof strings.description, "Tall and quiet");
    std::snprintf(strings.battleCry, sizeof strings.battleCry, "Onward");
    entStrings_Send(p, &strings);
    // One run of 133 words fills two arrays: the first 128 go to popHelpState and the last 5 to
    // popHelpExtra. Each word is its index plus one, so popHelpState[127] is 128 and
    // popHelpExtra[4] is 133.
    for (int i = 0; i < 133; ++i) pktSendBits(p, 32, uint32_t(i + 1));
    // All 128 slots are written even when no window is listed, each as an id followed by a body.
    // With the default two ids, the other 126 slots carry id 0.
    for (int i = 0; i < 128; ++i) {
        const uint32_t id = i < int(s.windowIds.size()) ? s.windowIds[size_t(i)] : 0;
        pktSendBitsPack(p, 1, id);
        pktSendBits(p, 8, kTagWindow);
    }
    // Two token records follow, each a name and two numbers. The names differ only in case, so the
    // second record updates the first token: 5 and 9 give way to 6 and 10.
    pktSendBitsAuto(p, 2);
    pktSendString(p, "Token_Veraviri");
    pktSendBitsPack(p, 1, 5);
    pktSendBitsPack(p, 1, 9);
    pktSendString(p, "token_veraviri");  // the same name: found, not added
    pktSendBitsPack(p, 1, 6);
    pktSendBitsPack(p, 1, 10);
    pktSendBitsAuto(p, 0);
    // 700 needs all ten bits (the limit is 1023), so a narrower read would lose its top part.
    pktSendBits(p, 10, 700);
    pktSendBits(p, 10, 5);
    pktSendBits(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendBits(p, 1, 1);
    pktSendBits(p, 1, 1);
    pktSendBits(p, 32, 0xdeadbeef);
    pktSendBits(p, 32, 3);
    pktSendBits(p, 32, 77);
    pktSendBits(p, 8, kTagChat);
    pktSendBits(p, 8, kTagTitles);
    pktSendBits(p, 8, kTagDescription);
    pktSendString(p, "Kind words");
    pktSendBits(p, 8, kTagKeys);
    // This bit selects what comes next: the saved options block, or one bit and two floats. The
    // reader must take the same branch or it loses its place.
    pktSendBits(p, 1, s.options);
    if (s.options) {
        pktSendBits(p, 8, kTagOptions);
    } else {
        pktSendBits(p, 1, 1);
        pktSendF32(p, 0.5f);
        pktSendF32(p, 0.75f);
    }
    for (int i = 0; i < 8; ++i) pktSendBitsPack(p, 9, uint32_t(i + 1));
    pktSendBits(p, 1, 1);
    pktSendBits(p, 2, 2);
    pktSendBits(p, 8, kTagFriends);
    CombatMonitorStat stats[kCombatMonitorCount] = {};
    attribdesc_Send(stats, p);
    // When this bit is set the reader calls namePrompt; when it is clear, no "name" entry may
    // appear among the calls.
    pktSendBits(p, 1, s.newName);
    pktSendBits(p, 8, kMarker);
}

class PlayerFull : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        entRareResetForTests();
        seen() = Seen{};
        hero_.pchName = "Class_Mastermind";
        other_.pchName = "Class_Veraviri";
        // The global arrays hold the addresses of fixture members, so they are valid only while
        // the fixture lives. TearDown has to destroy the arrays, and the elements must not be
        // freed with them.
        eaPush(&g_CharacterClasses.ppClasses, &hero_);
        eaPush(&g_CharacterClasses.ppClasses, &other_);
        zuvari_.pchName = "Zuvari";
        eaPush(&g_CharacterOrigins.ppOrigins, &zuvari_);
        CharEntityLinks links;
        links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
        links.isPlayer = [](const Entity* e) { return e && e->pl != nullptr; };
        charSetEntityLinks(links);
        EntLookUiServices ui;
        ui.setUISkin = [](int) { ++seen().skins; };
        entLookSetUi(ui);
        // The characters' and reward tokens' members the update reads, as their owners fill them.
        EntCharacterServices characters;
        characters.className = [](const Entity* e) -> const char* {
            return e->pchar && e->pchar->characterClass ? e->pchar->characterClass->pchName : nullptr;
        };
        // Stores both switches in the globals, where the test can see the values the update passed
        // on.
        characters.setDiminishing = [](int boostsOn, int attribsOn) {
            g_boostDiminishOn = boostsOn;
            g_attribDiminishOn = attribsOn;
        };
        entSvcSetCharacter(characters);
        EntLookRuleServices rules;
        rules.rewardTokenAward = &rewardtoken_Award;
        rules.rewardTokenFind = [](RewardToken* const* list, const char* name) -> RewardToken* {
            const int i = rewardtoken_FindIndex(list, name);
            return i >= 0 ? list[i] : nullptr;
        };
        rules.rewardTokenSetValues = [](RewardToken* token, int value, int stamp) {
            token->val = value;
            token->timer = stamp;
        };
        entLookSetRules(rules);

        EntPlayerFullServices s;
        s.trayReceive = [](Packet* p, Entity*) { expectTag(p, kTagTray, "tray"); };
        s.trayModeReceive = [](Packet* p, Entity*) { expectTag(p, kTagTrayMode, "traymode"); };
        // The tag is read for every slot, including the dropped ones, since the body is in the
        // packet either way. Only the 126 empty slots, which arrive as id 0 with keep set, are
        // left out of the record. Id 3 is recorded as {3, true}, and the out-of-range 130 arrives
        // as {-1, false}.
        s.windowReceive = [](Packet* p, int id, bool keep) {
            expectTag(p, kTagWindow, "window");
            if (id != 0 || !keep) seen().windows.push_back({id, keep});
        };
        s.chatSettingsReceive = [](Packet* p, Entity*) { expectTag(p, kTagChat, "chat"); };
        s.titlesReceive = [](Packet* p, Entity*) { expectTag(p, kTagTitles, "titles"); };
        s.descriptionReceive = [](Packet* p, Entity*) { expectTag(p, kTagDescription, "description"); };
        s.keyProfileReceive = [](Packet* p, Entity*) { expectTag(p, kTagKeys, "keys"); };
        s.optionsReceive = [](Packet* p) { expectTag(p, kTagOptions, "options"); };
        s.friendsReceive = [](Packet* p, Entity*) { expectTag(p, kTagFriends, "friends"); };
        s.defaultOptions = [](int, float, float, bool mastermind) {
            seen().calls.emplace_back("defaults");
            seen().mastermind = mastermind;
        };
        s.namePrompt = [] { seen().calls.emplace_back("name"); };
        s.configExecute = [] { seen().calls.emplace_back("config"); };
        entPlayerFullSetServices(s);
        entCharNetSetFatalHandler([](const char*) { seen().calls.emplace_back("fatal"); });
    }
    void TearDown() override {
        entPlayerFullSetServices(EntPlayerFullServices{});
        entCharNetSetFatalHandler(nullptr);
        entLookSetUi(EntLookUiServices{});
        charSetEntityLinks(CharEntityLinks{});
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        entResetForTests();
        entLookSetRules(EntLookRuleServices{});
        entSvcSetCharacter(EntCharacterServices{});
    }

    Entity* newPlayer() {
        Entity* e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        return e;
    }
    // A source character for the powers block: a player of the fixture's world.
    Entity* source() {
        // Uses other_, whose name is Class_Veraviri. The new-character test therefore expects that
        // name in its packet, while the full-update tests can tell this class from the one sent in
        // the head.
        Entity* e = newPlayer();
        character_Create(e->pchar, e, &zuvari_, &other_);
        e->pchar->buildLevels[0] = 4;  // the powers block's build 0 level becomes the level
        return e;
    }

    LivePowersWithIds powers_;
    ReportRecorder recorder_;
    CharacterClass hero_{}, other_{};
    CharacterOrigin zuvari_{};
};

TEST_F(PlayerFull, ReadsEveryStepIntoThePlayer) {
    Entity* from = source();
    Entity* e = newPlayer();
    auto out = newPacket();
    writeFull(out.get(), FullDesc{}, from->pchar);
    writeSeed("player_full", "whole", out);
    auto in = readable(out);
    entReceivePlayerFull(in.get(), e);
    // The marker must be the very next byte: a step that reads one bit too many or too few would
    // spoil it, even if that step's own values looked right.
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    EXPECT_FALSE(seen().desynced);

    EXPECT_EQ(entPlayerFullServerValue(3), 3);
    EXPECT_EQ(g_boostDiminishOn, 1);
    EXPECT_EQ(g_attribDiminishOn, 0);
    EXPECT_EQ(e->pl->accountData[5], 15);
    EXPECT_EQ(e->pl->playerType, 1);
    EXPECT_EQ(e->pchar->characterClass, &hero_);
    EXPECT_EQ(e->pchar->level, 4);
    EXPECT_STREQ(e->pl->primarySetName, "Flame");
    EXPECT_EQ(e->pchar->gang, 2);
    EXPECT_EQ(e->pvpValue, 3);
    // Exactly 32 characters survive the cut.
    EXPECT_EQ(std::string(e->name), std::string("Veraviri_Zuvaronekolipa_Drasimet_Kol").substr(0, 32));
    EXPECT_STREQ(e->strings->battleCry, "Onward");
    EXPECT_EQ(e->pl->popHelpState[127], 128u);
    EXPECT_EQ(e->pl->popHelpExtra[4], 133u);
    EXPECT_EQ(seen().windows, (std::vector<std::pair<int, bool>>{{3, true}, {-1, false}}))
        << "a window record for id 130 is read and dropped";
    // The player data keeps the list under another pointer type, so it is cast before its size and
    // tokens can be read.
    auto** tokens = reinterpret_cast<RewardToken**>(e->pl->rewardList1);
    ASSERT_EQ(eaSize(&tokens), 1);
    EXPECT_EQ(tokens[0]->val, 6);
    EXPECT_EQ(tokens[0]->timer, 10);
    EXPECT_EQ(e->pl->tenBitValues[0], 700);
    EXPECT_EQ(e->pl->sgBit2, 1);
    EXPECT_EQ(e->pl->fullUpdateValue, 77);
    EXPECT_STREQ(e->pl->comment, "Kind words");
    EXPECT_TRUE(seen().mastermind);
    const std::vector<std::string> order = {"tray", "traymode", "window", "chat", "titles", "description",
                                            "keys", "defaults", "friends", "name", "config"};
    std::vector<std::string> calls;
    for (const std::string& c : seen().calls) {
        // Neighbouring repeats are folded into one, so the 128 window calls count as a single
        // "window" step and the list can be compared with the order above.
        if (calls.empty() || calls.back() != c) calls.push_back(c);
    }
    EXPECT_EQ(calls, order);
}

// All three updates go to the same entity with the same player type. The first one applies the
// skin, and the two that follow find nothing to change.
TEST_F(PlayerFull, MastermindOptionIgnoresCaseAndSkinIsAppliedOnlyWhenItChanges) {
    Entity* from = source();
    struct Case {
        const char* cls;
        bool mastermind;
    } cases[] = {{"Class_Mastermind", true}, {"CLASS_MASTERMIND", true}, {"Class_Veraviri", false}};
    Entity* e = newPlayer();
    int skinsBefore = 0;
    for (const Case& k : cases) {
        FullDesc s;
        s.className = k.cls;
        s.newName = false;
        auto out = newPacket();
        writeFull(out.get(), s, from->pchar);
        writeSeed("player_full", k.cls, out);
        auto in = readable(out);
        // Starts from the opposite of the expected answer, so a defaults call that never came
        // would fail the check instead of passing on a leftover value.
        seen().mastermind = !k.mastermind;
        entReceivePlayerFull(in.get(), e);
        EXPECT_EQ(pktGetBits(in.get(), 8), kMarker) << k.cls;
        EXPECT_EQ(seen().mastermind, k.mastermind) << k.cls;
        // The skin count is taken after the first update only, so the later total can be compared
        // with it.
        if (&k == &cases[0]) skinsBefore = seen().skins;
    }
    EXPECT_EQ(skinsBefore, 1);
    EXPECT_EQ(seen().skins, 1) << "the same skin is not applied again";
    EXPECT_EQ(std::count(seen().calls.begin(), seen().calls.end(), "name"), 0);
}

TEST_F(PlayerFull, SavedOptionsGoToTheirReader) {
    Entity* from = source();
    Entity* e = newPlayer();
    FullDesc s;
    s.options = true;
    auto out = newPacket();
    writeFull(out.get(), s, from->pchar);
    auto in = readable(out);
    entReceivePlayerFull(in.get(), e);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    // The two option paths exclude each other: with the bit set, the options reader runs and the
    // defaults are not applied.
    EXPECT_NE(std::find(seen().calls.begin(), seen().calls.end(), "options"), seen().calls.end());
    EXPECT_EQ(std::find(seen().calls.begin(), seen().calls.end(), "defaults"), seen().calls.end());
}

TEST_F(PlayerFull, NewCharacterWritesItsChoicesInOrder) {
    Entity* e = source();
    e->pl->playerType = 1;
    e->pl->titleNumber = 4;
    entCopyField(e->pl->titlePrefix, int(sizeof e->pl->titlePrefix), "Dr");
    e->titleBits2 = 2;
    entCopyField(e->strings->battleCry, kEntBattleCrySize, "Onward");
    // Starts from a copy of the installed table, so the receivers set up by the fixture stay in
    // place and only the sending side is added.
    EntPlayerFullServices s = entPlayerFullServices();
    // The tags serve here as plain position marks: the window tag stands for the costume block and
    // the chat tag for the powerCustSend block.
    s.traySend = [](Packet* p, Entity*) { pktSendBits(p, 8, kTagTray); };
    s.costumeSend = [](Packet* p, Entity*) { pktSendBits(p, 8, kTagWindow); };
    s.powerCustSend = [](Packet* p, Entity*) { pktSendBits(p, 8, kTagChat); };
    s.markNewCharacter = [](Packet*) { seen().calls.emplace_back("marked"); };
    entPlayerFullSetServices(s);
    auto out = newPacket();
    entSendNewCharacter(out.get(), e);
    auto in = readable(out);
    EXPECT_EQ(pktGetBitsPack(in.get(), 1), 2u);
    EXPECT_EQ(pktGetBits(in.get(), 1), 1u);
    EXPECT_STREQ(pktGetString(in.get()), "Class_Veraviri");
    EXPECT_STREQ(pktGetString(in.get()), "Zuvari");
    EXPECT_EQ(pktGetBits(in.get(), 8), kTagTray);
    EXPECT_EQ(pktGetBits(in.get(), 8), kTagWindow);
    EXPECT_EQ(pktGetBits(in.get(), 8), kTagChat);
    // The title fields follow the three blocks: the number 4, the optional prefix "Dr" and the
    // two-bit value 2, each set to something other than zero above so that a skipped field shows.
    EXPECT_EQ(pktGetBitsPack(in.get(), 5), 4u);
    EXPECT_STREQ(pktGetOptionalString(in.get()), "Dr");
    EXPECT_EQ(pktGetBits(in.get(), 2), 2u);
    // Read without a check, only to move on to the battle cry; the string after the battle cry is
    // skipped the same way.
    pktGetBits(in.get(), 1);
    EXPECT_STREQ(pktGetString(in.get()), "Onward");
    pktGetString(in.get());
    // Nothing may be left over, so a field added to the writer fails here until this test reads it
    // too.
    EXPECT_TRUE(pktEnd(in.get()));
    EXPECT_EQ(seen().calls.back(), "marked");
}

// Without an interface of their own the key-profile and friends blocks are read by the map
// link's readers: the profile into the player data's stored bindings (which the key bindings
// read), the friends where the map link keeps them; either way the update stays in step.
TEST(PlayerFullDefaults, KeyProfileAndFriendsBlocksAreReadWhole) {
    // This test has no fixture, so it clears the table itself before installing; otherwise
    // receivers set elsewhere could answer the calls below.
    entPlayerFullSetServices(EntPlayerFullServices{});
    entPlayerFullInstall();
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendString(out, "Vemora");
    // Every slot is sent, used or not, as a command and two 32-bit values. Only slot 0 has a
    // command, which is why the stored count is 1 and not kKeyProfileSlots.
    for (int i = 0; i < kKeyProfileSlots; ++i) {
        pktSendString(out, i == 0 ? "+forward" : "");
        pktSendBits(out, 32, i == 0 ? 17u : 0u);
        pktSendBits(out, 32, 0);
    }
    pktSendBitsPack(out, 1, 1);  // a full friends list
    pktSendBitsPack(out, 1, 1);  // of one entry, empty
    pktSendBits(out, 1, 0);
    pktSendBits(out, 8, 0x5a);   // what follows stays in place
    Packet* in = vtrtest::receivedCopy(out);
    // The order of the two calls matters, as both read from the same packet: the friends block
    // begins where the key profile ends.
    entPlayerFullServices().keyProfileReceive(in, e);
    entPlayerFullServices().friendsReceive(in, e);
    // The byte after both blocks comes out intact only if each reader took exactly its own bits.
    // The clear error flags add that neither ran into a read error on the way.
    EXPECT_EQ(pktGetBits(in, 8), 0x5au);
    EXPECT_EQ(in->stream.errorFlags, 0u);
    ASSERT_NE(e->pl->keyBinds, nullptr);
    EXPECT_STREQ(e->pl->keyBinds->profileName, "Vemora");
    EXPECT_EQ(e->pl->keyBinds->count, 1);
    EXPECT_STREQ(e->pl->keyBinds->binds[0].command, "+forward");
    // The received copy is a packet of its own, so both it and the one written are freed.
    pktFree(in);
    pktFree(out);
    entPlayerFullSetServices(EntPlayerFullServices{});
    entResetForTests();
}

}  // namespace
