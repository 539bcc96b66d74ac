// Badges: the server's updates into the player's words and texts, the recent list, the
// supergroup words, the monitor list and the category texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/badges.h"
#include "movement/control.h"
#include "movement/player.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

// One badge as a test wants it sent. While `owned` is set, `visible`, `hinted` and `progress` have
// no effect, because writeItems leaves them off the wire.
struct Item {
    int id;
    bool owned;
    bool visible = false, hinted = false;
    int progress = -1;  // -1: none sent
    const char* award = nullptr;
};

// Writes a list without a count: a 1 bit stands before each item and a 0 bit ends the list, so an
// empty list is a single 0 bit. Field order and widths have to match what badgeReceiveUpdate
// reads.
void writeItems(Packet* p, const std::vector<Item>& items) {
    for (const Item& it : items) {
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 6, uint32_t(it.id));
        pktSendBits(p, 1, it.owned);
        // An owned badge goes straight from its owned bit to its award bit. The state in between
        // exists on the wire just for badges still to be earned.
        if (!it.owned) {
            pktSendBits(p, 1, it.visible);
            pktSendBits(p, 1, it.hinted);
            // Zero is a real progress value and is sent in 20 bits; only a negative value clears
            // the presence bit.
            pktSendBits(p, 1, it.progress >= 0);
            if (it.progress >= 0) pktSendBits(p, 20, uint32_t(it.progress));
        }
        pktSendBits(p, 1, it.award != nullptr);
        if (it.award) pktSendString(p, it.award);
    }
    pktSendBits(p, 1, 0);
}

BadgeDef mk(int index, const char* name, int collection, int category, const char* text, const char* textVillain,
             const char* hint, const char* hintVillain, const char* button, const char* steam) {
    BadgeDef d{};
    d.index = index;
    d.name = name;
    d.collection = collection;
    d.category = category;
    d.displayText = text;
    d.displayTextVillain = textVillain;
    d.displayHint = hint;
    d.displayHintVillain = hintVillain;
    d.displayButton = button;
    d.steamExport = steam;
    return d;
}

// Builds two definition sets around one player entity and feeds the badge code hand-written
// packets. The definitions live in the fixture, so pointers to them hold for the whole test.
class Badges : public ::testing::Test {
protected:
    // The numbers are chosen around the limit: 5 is an ordinary one, 4095 the last that fits and
    // 4096 the first that is refused.
    BadgeDef defs[3] = {
        mk(5, "Padrovi", kBadge, 1, "PadroviText", "PadroviTextV", "PadroviHint", nullptr, "PadroviButton", nullptr),
        mk(4095, "Lasenuka", kBadge, 3, "LasenukaText", nullptr, "LasenukaHint", nullptr, nullptr, nullptr),
        mk(4096, "Toomany", kBadge, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
    };
    // Supergroup badges have their own set and limit, so this number is looked up apart from the
    // ones above.
    BadgeDef sgDef = mk(7, "Velmoru", kSupergroup, 2, "VelmoruText", nullptr, nullptr, nullptr, nullptr, nullptr);
    BadgeDef** list = nullptr;
    BadgeDef** sgList = nullptr;
    Entity* e = nullptr;

    // The resets come first, because badge, entity and player state is global and would carry over
    // from the test before. The sets are built next, so the words are marked as defined before a
    // test sends an update.
    void SetUp() override {
        badgeResetForTests();
        entResetForTests();
        playerResetForTests();
        // The loop variable is a reference, so the list gets the address of the array element and
        // not of a temporary copy.
        for (BadgeDef& d : defs) eaPush(&list, &d);
        eaPush(&sgList, &sgDef);
        badgeDefSetBuild(&badgeDefs(), list, kBadgeMax);
        badgeDefSetBuild(&badgeSgDefs(), sgList, kSgBadgeMax);
        e = entCreate();
        playerSetEnt(e);
    }
    // The badge state is reset before the pointer lists it was built from are destroyed. The
    // definitions themselves are fixture members and need no release.
    void TearDown() override {
        badgeResetForTests();
        eaDestroy(&list);
        eaDestroy(&sgList);
        playerResetForTests();
        entResetForTests();
    }
    // Sends one full update: the window value, the player's items, then an optional recent list
    // and optional supergroup items, each behind a presence bit. A null pointer leaves that part
    // out.
    void update(const std::vector<Item>& items, const std::vector<std::pair<int, uint32_t>>* recent = nullptr,
                const std::vector<Item>* sg = nullptr, int recentCount = -1) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        // This 3 is the value that comes back as `windowValue`.
        pktSendBitsPack(p, 4, 3);
        writeItems(p, items);
        pktSendBits(p, 1, recent != nullptr);
        if (recent) {
            pktSendBits(p, 8, uint32_t(recentCount >= 0 ? recentCount : int(recent->size())));
            for (const auto& [id, time] : *recent) {
                pktSendBits(p, 16, uint32_t(id));
                pktSendBits(p, 32, time);
            }
        }
        pktSendBits(p, 1, sg != nullptr);
        if (sg) writeItems(p, *sg);
        Packet* r = vtrtest::receivedCopy(p);
        badgeReceiveUpdate(r, e);
        EXPECT_EQ(r->stream.errorFlags, 0u);
        // The cursor must end exactly at the last bit. This catches a reader that skips an item it
        // ignores, or stops early at a full list, without consuming the bits.
        EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength);
        pktFree(p);
        pktFree(r);
    }
    // The monitor list is a fixed run of kBadgeMonitorMax slots with neither count nor end mark. A
    // slot has one presence bit for the id and one for the order, so an empty slot costs two zero
    // bits.
    void monitor(const std::vector<BadgeMonitorEntry>& entries) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        for (int i = 0; i < kBadgeMonitorMax; ++i) {
            // Slots past the end of the given list are filled with a default entry, so a test
            // names just the slots it cares about.
            const BadgeMonitorEntry m = i < int(entries.size()) ? entries[size_t(i)] : BadgeMonitorEntry{};
            pktSendBits(p, 1, m.id != 0);
            if (m.id) pktSendBitsPack(p, 8, uint32_t(m.id));
            pktSendBits(p, 1, m.order != 0);
            if (m.order) pktSendBits(p, 4, uint32_t(m.order));
        }
        Packet* r = vtrtest::receivedCopy(p);
        badgeReceiveMonitorUpdate(r, e);
        pktFree(p);
        pktFree(r);
    }
};

TEST_F(Badges, TheSetsRefuseNumbersBeyondTheirLimitAndMarkTheDefinedWords) {
    EXPECT_FALSE(badgeDefs().loadedCleanly);  // "Toomany" is 4096
    EXPECT_EQ(badgeDefs().maxIndex, 4095);
    EXPECT_FALSE(badgeExists("Toomany"));
    EXPECT_EQ(badgeGetIdxFromName("Padrovi"), 5);
    // Building the set marks the word; no update has arrived yet. Number 6 has no definition and
    // stays 0.
    EXPECT_EQ(badgeState().words[5], kBadgeDefined);
    EXPECT_EQ(badgeState().words[6], 0u);
}

TEST_F(Badges, AnUpdateSetsWordsTextsAndTheRecentList) {
    std::vector<std::pair<int, uint32_t>> recent = {{5, 1000}, {4095, 2000}};
    update({{5, true, false, false, -1, "Veraviri"},
            {4095, false, true, true, 1234},
            {9, false, true, false, -1},
            {4096, true}},  // read and ignored
           &recent);
    const BadgeState& s = badgeState();
    EXPECT_EQ(s.windowValue, 3);
    EXPECT_EQ(s.words[5], kBadgeWordOwned);
    EXPECT_STREQ(s.displayText[5], "PadroviText");
    EXPECT_STREQ(s.buttonText[5], "PadroviButton");
    EXPECT_STREQ(s.awardText[5], "Veraviri");
    EXPECT_TRUE(badgeOwnedByName("Padrovi"));
    // One word holds flags and progress together: the progress of 1234 sits in the same integer as
    // the visible and hinted bits.
    EXPECT_EQ(s.words[4095], kBadgeVisible | kBadgeHinted | 1234u);
    // A hinted badge that is not owned shows its hint text in place of its display text.
    EXPECT_STREQ(s.displayText[4095], "LasenukaHint");
    EXPECT_STREQ(s.displayText[9], "UnknownBadgeText");  // not hinted, not defined
    EXPECT_EQ(s.recent[1].id, 4095);
    EXPECT_EQ(s.recent[1].time, 2000u);
    EXPECT_EQ(s.recent[2].id, 0);
}

TEST_F(Badges, AVillainReadsTheVillainTextAndSupergroupWordsHaveTheirOwnSet) {
    BadgeHooks hooks;
    hooks.isVillain = [](const Entity*) { return true; };
    badgeSetHooks(hooks);
    // Nothing is asserted about 1050 itself, but update() still requires that its bits are read
    // without a stream error.
    std::vector<Item> sg = {{7, true}, {1050, true}};
    update({{5, true}}, nullptr, &sg);
    EXPECT_STREQ(badgeState().displayText[5], "PadroviTextV");
    EXPECT_EQ(badgeState().sgWords[7], kBadgeWordOwned);
    // This definition has no villain text, so a villain gets the common one.
    EXPECT_STREQ(badgeState().sgDisplayText[7], "VelmoruText");
}

TEST_F(Badges, ARecentCountAboveFiftyKeepsFifty) {
    std::vector<std::pair<int, uint32_t>> recent;
    // 255 is the most an 8-bit count can say. Ids run one ahead of the index, so the last slot
    // kept must hold id kBadgeRecentMax.
    for (int i = 0; i < 255; ++i) recent.push_back({i + 1, uint32_t(i)});
    update({}, &recent);
    EXPECT_EQ(badgeState().recent[kBadgeRecentMax - 1].id, kBadgeRecentMax);
}

TEST_F(Badges, TheMonitorListTidiesAddsAndIsSent) {
    // Both badges must be visible and not owned before the list arrives, or the tidying would drop
    // them.
    update({{5, false, true, false, 10}, {4095, false, true, false, 20}});
    // Entries are sorted by order and renumbered from 1: order 3 becomes 1, order 7 becomes 2, and
    // the empty slot between them closes.
    monitor({{4095, 7}, {0, 0}, {5, 3}, {9, 1}});  // 9 is not visible: dropped
    const BadgeMonitorEntry* m = badgeState().monitor;
    EXPECT_EQ(m[0].id, 5);
    EXPECT_EQ(m[0].order, 1);
    EXPECT_EQ(m[1].id, 4095);
    EXPECT_EQ(m[1].order, 2);
    EXPECT_EQ(m[2].id, 0);

    EXPECT_FALSE(badgeMonitorAdd(5, false));    // already there
    EXPECT_FALSE(badgeMonitorAdd(9, false));    // not defined
    // This update names badge 5 alone. Badge 4095 keeps the word from the earlier update, which is
    // why it survives the tidy below.
    update({{5, true}});                        // owned now
    badgeMonitorTidy();
    EXPECT_FALSE(badgeMonitorContains(5, false));
    EXPECT_EQ(badgeState().monitor[0].id, 4095);

    Packet* p = pktCreate(__FILE__, __LINE__);
    badgeMonitorSend(p);
    Packet* r = vtrtest::receivedCopy(p);
    EXPECT_EQ(pktGetBitsPack(r, 1), uint32_t(kBadgeMonitorCommand));
    EXPECT_EQ(pktGetBits(r, 1), 1u);
    EXPECT_EQ(pktGetBitsPack(r, 8), 4095u);
    EXPECT_EQ(pktGetBits(r, 1), 1u);
    // The order sent is 1, not the 2 it had before: the entry moved up when badge 5 left.
    EXPECT_EQ(pktGetBits(r, 4), 1u);
    // The free slots are sent too, as two zero bits each, because the list has a fixed length.
    for (int i = 1; i < kBadgeMonitorMax; ++i) {
        EXPECT_EQ(pktGetBits(r, 1), 0u);
        EXPECT_EQ(pktGetBits(r, 1), 0u);
    }
    EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength);
    pktFree(p);
    pktFree(r);

    monitor({});  // all empty: the list is cleared
    EXPECT_EQ(badgeState().monitor[0].id, 0);
}

TEST_F(Badges, CategoryAndCollectionTexts) {
    // Categories -1 and -2 have texts of their own. Category 13 depends on the villain flag, and
    // 16 has no text for kBadge, so null is expected.
    const struct {
        int collection, category;
        bool villain;
        const char* text;
    } cases[] = {
        {kBadge, -1, false, "MostRecentString"},     {kBadge, -2, false, "NearCompletionString"},
        {kBadge, 5, false, "AccoladeString"},        {kBadge, 13, false, "VeroroviviString"},
        {kBadge, 13, true, "BlackMarketString"},     {kSupergroup, 15, false, "ArchitectString"},
        {kMarket, 18, false, "CollectionMarketSSA1String"},
        {kSuperPack, 21, false, "CollectionSuperPackRoguesAndVigilantesString"},
        {kIncarnate, 23, false, "CollectionIncarnateAstralString"}, {kBadge, 16, false, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = badgeGetCategoryText(c.collection, c.category, c.villain);
        // A std::string must not be built from null, so both sides turn null into the same visible
        // word.
        EXPECT_EQ(std::string(got ? got : "(none)"), std::string(c.text ? c.text : "(none)"));
    }
    EXPECT_STREQ(badgeGetCollectionText(kIncarnate), "CollectionIncarnateString");
    // An unknown collection gives a fallback text, whereas an unknown category above gives null.
    EXPECT_STREQ(badgeGetCollectionText(9), "Unknown");
}

}  // namespace

namespace {

// What the character rules read of badges goes through the entity's movement table: only the
// own player's words, and the definitions by position.
TEST_F(Badges, TheCharacterRulesReadTheOwnPlayersWordsAndTheDefinitions) {
    // The movement table is shared by the whole process. It is copied by value here and put back
    // at the end.
    const EntMovementServices saved = entSvcMovement();
    movementInstall();
    entSetOwnPlayer(e);
    update({{5, true}});
    const EntMovementServices& m = entSvcMovement();
    uint32_t word = 0;
    // The test stops here if an entry is missing, since the lines below call through these
    // pointers.
    ASSERT_TRUE(m.badgeWord && m.badgeWords && m.badgeDefCount && m.badgeDefAt && m.badgeHighestIndex);
    EXPECT_TRUE(m.badgeWord(e, "padrovi", &word)) << "names are matched as the lookup matches them";
    EXPECT_EQ(word, kBadgeWordOwned);
    EXPECT_FALSE(m.badgeWord(e, "Nobody", &word));
    int count = 0;
    // The pointers are compared, so the table must hand out the live words and not a copy.
    EXPECT_EQ(m.badgeWords(e, &count), badgeState().words);
    EXPECT_EQ(count, kBadgeMax);
    Entity* other = entCreate();
    EXPECT_EQ(m.badgeWords(other, &count), nullptr) << "another player's badges are not kept";
    EXPECT_FALSE(m.badgeWord(other, "Padrovi", &word));

    EXPECT_EQ(m.badgeDefCount(), eaSize(&badgeDefs().defs));
    const char* name = nullptr;
    // The start values differ from the expected results, so the checks below fail if badgeDefAt
    // leaves an output untouched.
    int index = -1, category = -1;
    bool doNotCount = true;
    ASSERT_TRUE(m.badgeDefAt(0, &name, &index, &category, &doNotCount));
    EXPECT_STREQ(name, badgeDefs().defs[0]->name);
    EXPECT_EQ(index, badgeDefs().defs[0]->index);
    EXPECT_FALSE(doNotCount);
    // Positions run from 0 to count - 1, so the count itself is the first position refused.
    EXPECT_FALSE(m.badgeDefAt(m.badgeDefCount(), &name, &index, &category, &doNotCount));
    EXPECT_EQ(m.badgeHighestIndex(), 4095);
    entSetOwnPlayer(nullptr);
    entSvcSetMovement(saved);
}

}  // namespace
