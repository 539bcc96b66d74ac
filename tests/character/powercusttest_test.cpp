// The developers' "testPowerCust" command: which powers it buys and customises, the theme and
// colour rules, the quoted dev commands and what it sends.
#include "entity/entpowercusttest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/keybind.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "charfixtures.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"

using namespace chartest;

namespace {

// Global because the key binding handler is a lambda without captures and has nowhere else to put
// the lines.
std::vector<std::string> g_lines;

// Sets up a player whose commands land in g_lines. The profile on top of the key binding stack
// receives them, so the test sees the text that would otherwise be carried out.
class TestPowerCust : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        profile.handler = [](const char* line, int, int) {
            g_lines.emplace_back(line);
            return 1;
        };
        keybind_pushProfile(&profile);
        // Loading completes each definition's numeric id, which orders the list.
        for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i)
            g_PowerDictionary.ppPowers[i]->crcFullName = basePower_CRC(g_PowerDictionary.ppPowers[i]);
        cls.pcat[kClassCategory_Primary] = LivePowers::category("Arcane_Blast");
        cls.pcat[kClassCategory_Secondary] = LivePowers::category("Arcane_Guard");
        held.c.characterClass = &cls;
        // Sets are added in the order Pool, Guard, Blast. The expected order of primary before
        // secondary can therefore come only from the class, not from the order of ownership.
        character_AddPowerSet(LivePowers::set("Pool.Leaping"), &held.c);  // not a class category
        character_AddPowerSet(LivePowers::set("Arcane_Guard.Ward"), &held.c);
        character_AddPowerSet(LivePowers::set("Arcane_Blast.Flame"), &held.c);
        e.pchar = &held.c;
        e.powerCust = list;
        // An entry the command throws away.
        powerCustList_Insert(list, powerCust_Create(LivePowers::power("Pool.Leaping.Bound"),
                                                    nullptr, nullptr, "Ember"));
        entSetOwnPlayer(&e);
    }
    void TearDown() override {
        // The player pointer is cleared first because it refers to a member of this fixture, which
        // is about to go away.
        entSetOwnPlayer(nullptr);
        keybind_popProfile(&profile);
        powerCustList_Destroy(list);
    }
    const PowerCustomization* entryOf(const char* fullName) {
        return powerCustList_Find(list, LivePowers::power(fullName));
    }

    LivePowers powers;
    CharacterClass cls{};
    HeldCharacter held{nullptr};
    Entity e{};
    // Created with the fixture, since SetUp already stores the pointer in the entity and inserts
    // an entry. TearDown releases it.
    PowerCustList* list = powerCustList_Create();
    KeyBindProfile profile{};
};

TEST_F(TestPowerCust, BuysAndCustomisesThePrimaryThenSecondaryPowersAndSendsTheList) {
    Packet* input = commInputPacket();
    // The input packet is shared and may already hold bits, so the test measures growth and not
    // total length.
    const uint32_t before = input->stream.bitLength;
    // Theme numbers count from 1 and 0 means none. With 2, Scorch gets its second theme, while
    // Sear has just one and ends up without a token.
    entTestPowerCust(2, "ff0000", "00FF80");

    const std::vector<std::string> expected = {
        "powers_buypower_dev \"Arcane_Blast\" \"Flame\" \"Scorch\"",
        "powers_buypower_dev \"Arcane_Blast\" \"Flame\" \"Sear\"",
        "powers_buypower_dev \"Arcane_Guard\" \"Ward\" \"Ward_Shell\"",
    };
    EXPECT_EQ(g_lines, expected);
    ASSERT_EQ(eaSize(&list->ppPowerCust), 3) << "the old entry is gone";
    const PowerCustomization* scorch = entryOf("Arcane_Blast.Flame.Scorch");
    const PowerCustomization* sear = entryOf("Arcane_Blast.Flame.Sear");
    ASSERT_TRUE(scorch && sear && entryOf("Arcane_Guard.Ward.Ward_Shell"));
    EXPECT_STREQ(scorch->pchToken, "Frost") << "the second theme";
    EXPECT_EQ(sear->pchToken, nullptr) << "one theme only";
    // The second colour is 00FF80, or 0, 255, 128. Alpha does not appear in the text and is set to
    // 255.
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 128, 255};
    EXPECT_EQ(std::memcmp(scorch->color1, red, 4), 0);
    EXPECT_EQ(std::memcmp(scorch->color2, green, 4), 0);

    // Command 77 and the whole list follow in the input packet.
    Packet* reference = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(reference, 1, CLIENTINP_SEND_POWER_CUST);
    powerCustList_Send(reference, list);
    // Compares lengths only: the same command and list written to a fresh packet must take as many
    // bits as the input packet gained.
    EXPECT_EQ(input->stream.bitLength - before, reference->stream.bitLength);
    pktFree(reference);

    // A second run rebuilds the list, so there are again three entries and not six. It also shows
    // that an empty second colour is accepted.
    entTestPowerCust(0, "FF0000", "");
    ASSERT_EQ(eaSize(&list->ppPowerCust), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->ppPowerCust[i]->pchToken, nullptr) << "theme 0";
    EXPECT_EQ(std::memcmp(entryOf("Arcane_Blast.Flame.Scorch")->color1, red, 4), 0);
}

// The text is read as six digits aligned to the right: missing places and characters that are not
// hex digits count as 0. So "1 2" reads as 000102, and "1234567" loses its first digit.
TEST(PowerCustColors, OnlyTheLastSixDigitsCountAndOtherCharactersAreZeros) {
    // Packs red into the lowest byte with alpha fixed at 255, so FF0000 becomes 0xff0000ff.
    auto rgba = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xffu << 24; };
    const struct {
        const char* text;
        uint32_t color;
    } cases[] = {
        {"FF0000", rgba(255, 0, 0)},  {"ff0000", rgba(255, 0, 0)},
        {"80", rgba(0, 0, 128)},      {"", rgba(0, 0, 0)},
        {"#80", rgba(0, 0, 128)},     {"1234567", rgba(0x23, 0x45, 0x67)},
        {"1 2", rgba(0, 0x01, 0x02)}, {nullptr, rgba(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(powerCust_ColorFromHex(c.text), c.color) << (c.text ? c.text : "null");
}

}  // namespace
