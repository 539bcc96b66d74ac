// The character head of the own player's full update, the inspiration readers and the small
// writers of client commands, over the character fixtures' stand-in entities.
#include "entity/entcharnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character.h"
#include "character/charnetkit.h"
#include "character/classes.h"
#include "character/invnet.h"
#include "character/origins.h"
#include "core/earray.h"
#include "net/packet.h"

namespace {

using namespace charnettest;
using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

// Later checks compare these pointers directly, so a received power must be the very same
// definition and not merely an equal one.
const BasePower* P(const char* name) { return LivePowers::power(name); }

// The fatal handler is a lambda without captures, so its record lives in a static, which SetUp
// empties for each test.
std::vector<std::string>& fatals() {
    static std::vector<std::string> f;
    return f;
}

// Two class lists and two origin lists of one entry each.
class ClassesAndOrigins {
public:
    // The lists receive the addresses of this object's own members, so the object must stay where
    // it is for as long as the lists are used. The only origin is in the villain list, so finding
    // it means looking beyond the hero origins.
    ClassesAndOrigins() {
        hero_.pchName = "Class_Veraviri";
        villain_.pchName = "Class_Roreduzaro";
        // The two categories decide which power sets count as the class's own when a new character
        // is sent.
        villain_.pcat[kClassCategory_Primary] = LivePowers::category("Arcane_Blast");
        villain_.pcat[kClassCategory_Secondary] = LivePowers::category("Arcane_Guard");
        eaPush(&g_CharacterClasses.ppClasses, &hero_);
        eaPush(&g_VillainClasses.ppClasses, &villain_);
        natural_.pchName = "Zuvari";
        eaPush(&g_VillainOrigins.ppOrigins, &natural_);
    }
    // The global lists outlive this object, so they are emptied before its members go and leave
    // them pointing at nothing.
    ~ClassesAndOrigins() {
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_VillainClasses.ppClasses);
        eaDestroy(&g_VillainOrigins.ppOrigins);
    }
    CharacterClass hero_{}, villain_{};
    CharacterOrigin natural_{};
};

// The server's character head: names, level, value, build, location type, then the blocks.
void writeHead(Packet* p, const char* cls, const char* origin, int level, int build, Character* from) {
    // The reader takes these fields in the same order and with the same pack widths. One change on
    // either side shifts everything after it, which the marker at the end brings to light.
    pktSendString(p, cls);
    pktSendString(p, origin);
    pktSendBitsPack(p, 5, uint32_t(level));
    // Arrives as the level shift.
    pktSendBitsAuto(p, 2);
    pktSendBitsPack(p, 4, uint32_t(build));
    // Arrives as playerTypeByLocation.
    pktSendBitsAuto(p, 1);
    character_SendPowers(p, from);
    // Two columns of one row make two cells, each led by a presence bit. The first carries a
    // power, the second is absent and has nothing after its bit.
    pktSendBitsPack(p, 3, 2);  // inspirations: 2 x 1
    pktSendBitsPack(p, 3, 1);
    pktSendBits(p, 1, 1);
    basePower_Send(p, P("Inspirations.Tier1.Cala_Luck"));
    pktSendBits(p, 1, 0);
    character_SendBoosts(p, from);
    character_SendInventories(from, p);
    // A test that reads this value right after the receiver knows that the receiver took exactly
    // its own bits, neither more nor fewer.
    pktSendBits(p, 8, kMarker);
}

class EntCharNet : public ::testing::Test {
protected:
    void SetUp() override {
        fatals().clear();
        // Fatal errors are collected as text, so a test can go on and look at what the failed call
        // left behind.
        entCharNetSetFatalHandler([](const char* text) { fatals().emplace_back(text); });
    }
    void TearDown() override { entCharNetSetFatalHandler(nullptr); }

    // Members are built in the order they are declared. powers_ has to come before classes_, whose
    // constructor looks up two power categories.
    LivePowersWithIds powers_;
    TestWorld world_;
    ReportRecorder recorder_;
    ClassesAndOrigins classes_;
};

TEST_F(EntCharNet, HeadCreatesTheCharacterWithAClassOfTheSecondList) {
    HeldCharacter from(world_.add(true));
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &from.c);
    // The power gets the id 31, which has to arrive with it.
    powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 31, nullptr);
    from.c.buildLevels[0] = 7;
    auto out = newPacket();
    // The class name is sent in lower case and belongs to the villain list, so the lookup has to
    // ignore case and go on to the second list.
    writeHead(out.get(), "class_roreduzaro", "Zuvari", 7, 0, &from.c);
    Entity* e = world_.add(true);
    HeldCharacter to(e);
    auto in = readable(out);
    character_Receive(in.get(), &to.c, e);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    EXPECT_TRUE(fatals().empty());
    EXPECT_EQ(to.c.characterClass, &classes_.villain_);
    EXPECT_EQ(to.c.origin, &classes_.natural_);
    EXPECT_EQ(to.c.level, 7);
    EXPECT_EQ(to.c.levelShift, 2);
    EXPECT_EQ(to.c.playerTypeByLocation, 1);
    ASSERT_NE(character_OwnsPower(&to.c, P("Arcane_Blast.Flame.Scorch")), nullptr);
    // The id comes from the packet and is not handed out anew on the receiving side.
    EXPECT_EQ(character_OwnsPower(&to.c, P("Arcane_Blast.Flame.Scorch"))->idUnique, 31u);
    EXPECT_EQ(to.c.inspirationCols, 2);
    EXPECT_EQ(to.c.inspirations[0], P("Inspirations.Tier1.Cala_Luck"));
}

TEST_F(EntCharNet, UnknownClassIsFatalOnlyAfterEverythingIsRead) {
    HeldCharacter from(world_.add(true));
    // A slotted enhancement gives the blocks something to carry, so a receiver that stored it
    // before checking the names would be caught.
    from.c.boosts[3] = boost_Create(P("Boosts.Quenti_Set.Quenti_Acc"), 3, nullptr, 5, 0, nullptr, 0, nullptr, 0);
    struct Case {
        const char* cls;
        const char* origin;
    } cases[] = {{"Class_Nobody", "Zuvari"}, {"Class_Veraviri", "Nowhere"}};
    // In each case one name is unknown and the other is good; either one is enough to refuse the
    // head.
    for (const Case& k : cases) {
        fatals().clear();
        auto out = newPacket();
        writeHead(out.get(), k.cls, k.origin, 3, 0, &from.c);
        Entity* e = world_.add(true);
        HeldCharacter to(e);
        // The packet says level 3, so a 12 that survives shows that the refused head did not touch
        // the character.
        to.c.level = 12;
        auto in = readable(out);
        character_Receive(in.get(), &to.c, e);
        // The names come first in the packet, but the receiver may not stop at them: unread blocks
        // would be taken for whatever follows in the same packet.
        EXPECT_EQ(pktGetBits(in.get(), 8), kMarker) << k.cls;
        ASSERT_EQ(fatals().size(), 1u);
        EXPECT_EQ(fatals()[0], "BadCharFromServer");
        EXPECT_EQ(to.c.level, 12) << "nothing is kept";
        EXPECT_EQ(to.c.boosts[3], nullptr);
    }
}

TEST_F(EntCharNet, InspirationGridReadsEveryPositionAndKeepsThoseInside) {
    HeldCharacter h(world_.add(true));
    const BasePower* luck = P("Inspirations.Tier1.Cala_Luck");
    h.c.inspirations[1] = luck;  // column 0, row 1: sent absent below
    auto out = newPacket();
    pktSendBitsPack(out.get(), 3, 3);
    pktSendBitsPack(out.get(), 3, 4);
    // Three columns of four rows make 12 cells. Only the first and the last are sent as present,
    // so both ends of the grid are checked.
    for (int i = 0; i < 12; ++i) {
        pktSendBits(out.get(), 1, i == 0 || i == 11 ? 1 : 0);
        if (i == 0 || i == 11) basePower_Send(out.get(), luck);
    }
    // Six columns and five rows: the ones beyond five and four are read and dropped.
    pktSendBitsPack(out.get(), 3, 6);
    pktSendBitsPack(out.get(), 3, 5);
    // All 30 cells carry a power. The ones outside still have to be read in full, or the next cell
    // would start in the middle of a power.
    for (int i = 0; i < 30; ++i) {
        pktSendBits(out.get(), 1, 1);
        basePower_Send(out.get(), luck);
    }
    // A grid of no rows and a huge number of columns reads nothing more, at once.
    pktSendBitsPack(out.get(), 3, 0xFFFFFFFu);
    pktSendBitsPack(out.get(), 3, 0);
    pktSendBits(out.get(), 8, kMarker);
    auto in = readable(out);
    character_ReceiveInspirations(in.get(), &h.c);
    EXPECT_EQ(h.c.inspirationCols, 3);
    EXPECT_EQ(h.c.inspirationRows, 4);
    EXPECT_EQ(h.c.inspirations[0], luck);
    // An absent cell clears what the character held there before the packet.
    EXPECT_EQ(h.c.inspirations[1], nullptr);
    // Cells are stored by column, four rows apart: column 2, row 3 is index 2 x 4 + 3 = 11.
    EXPECT_EQ(h.c.inspirations[2 * 4 + 3], luck);
    character_ReceiveInspirations(in.get(), &h.c);
    // Six columns are cut to five and five rows to four, so the last cell kept is index 19.
    EXPECT_EQ(h.c.inspirationCols, 5);
    EXPECT_EQ(h.c.inspirationRows, 4);
    EXPECT_EQ(h.c.inspirations[4 * 4 + 3], luck);
    character_ReceiveInspirations(in.get(), &h.c);
    EXPECT_EQ(h.c.inspirationRows, 0);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
}

TEST_F(EntCharNet, SingleInspirationTellsTheWindowsAndTheTrade) {
    // Static for the sake of the lambdas, which have no captures, and cleared because statics keep
    // their contents.
    static std::vector<std::pair<int, int>> changed, traded;
    changed.clear();
    traded.clear();
    // Starts from the services already installed and replaces two of them, so the rest go on
    // working.
    CharNetServices services = charNetServices();
    services.inspirationChanged = [](int c, int r) { changed.push_back({c, r}); };
    services.tradeInspirationRemoved = [](int c, int r) { traded.push_back({c, r}); };
    charNetSetServices(services);
    HeldCharacter h(world_.add(true));
    h.c.inspirationCols = 2;
    h.c.inspirationRows = 2;
    const BasePower* luck = P("Inspirations.Tier1.Cala_Luck");
    auto out = newPacket();
    // Put a power in, take it out, put one outside the 2 x 2 grid, and clear a cell that is
    // already empty.
    struct Entry {
        int col, row;
        bool present;
    } entries[] = {{1, 1, true}, {1, 1, false}, {4, 3, true}, {0, 0, false}};
    for (const Entry& x : entries) {
        pktSendBitsPack(out.get(), 3, uint32_t(x.col));
        pktSendBitsPack(out.get(), 3, uint32_t(x.row));
        pktSendBits(out.get(), 1, x.present);
        if (x.present) basePower_Send(out.get(), luck);
    }
    auto in = readable(out);
    character_ReceiveInspiration(in.get(), &h.c);
    // The stride is four rows whatever the current grid, so column 1, row 1 is index 1 x 4 + 1 =
    // 5.
    EXPECT_EQ(h.c.inspirations[5], luck);
    character_ReceiveInspiration(in.get(), &h.c);
    EXPECT_EQ(h.c.inspirations[5], nullptr);
    character_ReceiveInspiration(in.get(), &h.c);
    // Index 19 exists in the array, but the character has only two columns and two rows, so the
    // power is read and dropped.
    EXPECT_EQ(h.c.inspirations[4 * 4 + 3], nullptr) << "outside the grid";
    character_ReceiveInspiration(in.get(), &h.c);
    EXPECT_TRUE(pktEnd(in.get()));
    // The windows hear of all four messages, including the dropped one. The trade hears only of
    // the two removals, even where the cell was already empty.
    EXPECT_EQ(changed.size(), 4u);
    EXPECT_EQ(traded, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));
}

TEST_F(EntCharNet, NewCharacterNamesItsClassSets) {
    HeldCharacter h(world_.add(true));
    h.c.characterClass = &classes_.villain_;
    h.c.origin = &classes_.natural_;
    // This set is owned first but belongs to neither of the class's two categories, so it must not
    // appear in the message.
    character_OwnPowerSet(LivePowers::set("Epic.Storm"), &h.c);
    PowerSet* ward = character_OwnPowerSet(LivePowers::set("Arcane_Guard.Ward"), &h.c);
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &h.c);
    powerset_AddPower(P("Arcane_Guard.Ward.Ward_Shell"), ward, 42, nullptr);
    powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 41, nullptr);
    auto out = newPacket();
    // The class sets follow in the order they are owned, ward before flame, and not with the
    // primary category first.
    character_SendCreation(out.get(), &h.c);
    // Adds the ids of a single power behind the creation message: the power, its id 41 and a
    // closing 0.
    power_SendIds(out.get(), flame->ppPowerList[0]);
    auto in = readable(out);
    EXPECT_STREQ(pktGetString(in.get()), "Class_Roreduzaro");
    EXPECT_STREQ(pktGetString(in.get()), "Zuvari");
    EXPECT_EQ(basePower_Receive(in.get(), nullptr), P("Arcane_Guard.Ward.Ward_Shell"));
    EXPECT_EQ(pktGetBitsAuto(in.get()), 42u);
    EXPECT_EQ(basePower_Receive(in.get(), nullptr), P("Arcane_Blast.Flame.Scorch"));
    EXPECT_EQ(pktGetBitsAuto(in.get()), 41u);
    EXPECT_EQ(basePower_Receive(in.get(), nullptr), P("Arcane_Blast.Flame.Scorch"));
    EXPECT_EQ(pktGetBitsAuto(in.get()), 41u);
    EXPECT_EQ(pktGetBitsPack(in.get(), 1), 0u);
    EXPECT_TRUE(pktEnd(in.get()));
}

TEST(EntCharNetPair, CombinePairNamesInventoryAndSlottedEnhancements) {
    // The three numbers differ from one another, so fields sent in the wrong order would show.
    PowerSet set{};
    set.iIndex = 3;
    Power power{};
    power.pOwnerSet = &set;
    power.iIndex = 1;
    // It has no parent power, and that is what marks it as lying in the inventory.
    Boost inInventory{};
    inInventory.idx = 7;
    Boost slotted{};
    slotted.ppowParent = &power;
    slotted.idx = 2;
    auto out = newPacket();
    boostRef_SendPair(out.get(), &inInventory, &slotted);
    auto expected = newPacket();
    // An inventory enhancement is a 0 bit and its index. A slotted one is a 1 bit, then the set's
    // index, the power's index and its own place: 3, 1, 2.
    pktSendBits(expected.get(), 1, 0);
    pktSendBitsPack(expected.get(), 1, 7);
    pktSendBits(expected.get(), 1, 1);
    for (uint32_t v : {3u, 1u, 2u}) pktSendBitsPack(expected.get(), 1, v);
    EXPECT_EQ(bits(out), bits(expected));
}

}  // namespace
