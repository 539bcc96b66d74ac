// Chat types: colour tag runs, the colour table, speech types, system channels, type masks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/estring.h"
#include "movement/player.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "social/chatmodel.h"
#include "social/chattypes.h"
#include "system/hash.h"

namespace {

// Pins down the chat type tables and the functions that read them: colour tags, speech types,
// system channels and the two-word type masks. The colour tests go from the fixed table to a live
// channel, whose own colours replace the table's row once it holds a settings slot. prefix()
// copies the allocated tag text into a string and frees it, so the cases can compare plain text.
// Only the channel tests need a player, which their fixture makes.
std::string prefix(int type, uint32_t colour = 0, uint32_t colour2 = 0, uint32_t hover = 0) {
    char* out = nullptr;
    chatColorPrefix(&out, type, colour, colour2, hover, 0, 0);
    std::string s = out ? out : "";
    estrDestroy(&out);
    return s;
}

TEST(ChatColorPrefix, TagRunsFromTheTableOrTheCaller) {
    struct Case {
        const char* what;
        int type;
        uint32_t colour, colour2, hover;
        std::string expected;
    };
    // Colours hold red, green, blue and alpha, and a tag leaves the alpha out: 0x102030ff prints
    // as #102030. Zero prints as a single 0. In the last case the link hover adds 40, or 0x28, to
    // each channel: 10, 20, 30 become 38, 48, 58.
    const Case cases[] = {
        // No row: every value 0 but the link hover, which is 0 plus 40 in each channel; no colour2.
        {"unlisted type", 53, 0, 0, 0,
         "<color #0><colorhover #0><colorselect #0><colorselectbg #0><link #0><linkhover #282828>"
         "<linkselect #0><linkselectbg #0>"},
        // White is brighter than 240: the link hover becomes 66ff66.
        {"bright row without label", 17, 0, 0, 0,
         "<color #ffffff><color2 #ffffff><colorhover #ffffff><colorselect #0><colorselectbg #333333>"
         "<link #ffffff><linkhover #66ff66><linkselect #0><linkselectbg #666666>"},
        // ffff00 | ff0000 = ffff00, brightness 226.95: plus 40, red and green clamp at 255.
        {"row with colour2", 1, 0, 0, 0,
         "<color #ffff00><color2 #ff0000><colorhover #ffff00><colorselect #0><colorselectbg #333333>"
         "<link #ffff00><linkhover #ffff28><linkselect #0><linkselectbg #666666>"},
        // Explicit colours leave both select backgrounds 0.
        {"explicit colours", 3, 0x102030ffu, 0, 0x405060ffu,
         "<color #102030><colorhover #405060><colorselect #0><colorselectbg #0><link #102030>"
         "<linkhover #384858><linkselect #0><linkselectbg #0>"},
    };
    for (const Case& c : cases) EXPECT_EQ(prefix(c.type, c.colour, c.colour2, c.hover), c.expected) << c.what;
}

TEST(ChatColorPrefix, LabelFollowsTheTags) {
    const std::string s = prefix(kChatTeam);
    ASSERT_NE(s.rfind('>'), std::string::npos);
    // The label starts after the last '>', so this holds only while the label has no such
    // character in it.
    EXPECT_EQ(s.substr(s.rfind('>') + 1), chatTypeLabel(kChatTeam));
    EXPECT_FALSE(std::string(chatTypeLabel(kChatTeam)).empty());
    // A type without a label gives an empty string, not null, so callers can append it unchecked.
    EXPECT_STREQ(chatTypeLabel(kChatCombat), "");
}

TEST(ChatTypes, ColourTableHasItsRows) {
    std::set<int> types;
    for (const ChatTypeColors& r : chatTypeColors) {
        // The insert reports false for a type that is there already, so a duplicate row fails
        // here.
        EXPECT_TRUE(types.insert(r.type).second) << r.type;
        EXPECT_EQ(r.colour & 0xffu, 0xffu);
        EXPECT_EQ(r.selectBg, 0x333333ffu);
        EXPECT_EQ(r.linkSelectBg, 0x666666ffu);
    }
    EXPECT_EQ(types.size(), 59u);
    // The lookup gives null for a type without a row, so a caller has to check before using it.
    for (int missing : {0, 33, 35, 36, 53}) EXPECT_EQ(chatTypeColorRow(missing), nullptr) << missing;
    EXPECT_EQ(chatTypeColorRow(46)->hover, 0xff6633ffu);
}

TEST(ChatTypes, SpeechLettersAndPrefixes) {
    const std::set<int> speech = {6, 7, 8, 9, 10, 11, 12, 13, 17, 20, 26, 27, 29, 30, 31, 33, 46, 48, 49, 51, 52,
                                  59, 60, 61, 62, 63};
    // Runs past both ends, from -1 to 70, so types out of range must answer false too.
    for (int t = -1; t <= 70; ++t) EXPECT_EQ(chatIsSpeechType(t), speech.count(t) == 1) << t;
    EXPECT_EQ(chatTypeLetter(8), 't');
    EXPECT_EQ(chatTypeLetter(49), 'g');
    EXPECT_EQ(chatTypeLetter(21), 'a');
    // Type 31 has no letter, which is 0, but does have a send prefix; type 7 is speech and has a
    // null prefix. The two lookups are independent.
    EXPECT_EQ(chatTypeLetter(31), 0);
    EXPECT_STREQ(chatTypeSendPrefix(12), "req ");
    EXPECT_STREQ(chatTypeSendPrefix(31), "c ");
    EXPECT_EQ(chatTypeSendPrefix(7), nullptr);
}

TEST(ChatTypes, SystemChannels) {
    int sendable = 0;
    std::set<std::string> keys;
    for (const ChatSystemChannel& c : chatSystemChannels) {
        EXPECT_TRUE(keys.insert(c.key).second) << c.key;
        EXPECT_GE(c.memberCount, 1);
        // A channel's own type always comes first among its members, so the count is at least 1.
        EXPECT_EQ(c.members[0], c.type) << c.key;
        sendable += c.sendable;
    }
    EXPECT_EQ(keys.size(), 40u);
    EXPECT_EQ(sendable, 13);
    const ChatSystemChannel* system = chatSystemChannelByKey("systemfilter");
    ASSERT_NE(system, nullptr);
    // One entry can cover several types: this one also takes in type 16.
    EXPECT_EQ(system->memberCount, 2);
    EXPECT_EQ(system->members[1], 16);
    EXPECT_EQ(chatSystemChannels[0].type, 2);  // offered in the table's order
}

TEST(ChatTypes, MasksNeverShiftPastTheirBits) {
    uint32_t mask[2] = {0, 0};
    chatTypeMaskSet(mask, 0, true);
    chatTypeMaskSet(mask, 40, true);
    chatTypeMaskSet(mask, 63, true);
    EXPECT_EQ(mask[0], 1u);
    // The second word starts at type 32, so type 40 is bit 8 and type 63 is bit 31.
    EXPECT_EQ(mask[1], (1u << 8) | (1u << 31));
    // A user channel in settings slot 5 to 14 gives types 64 to 73: they are in no mask.
    for (int slot = 5; slot <= 14; ++slot) {
        // User channels start at type 59, so slot 5 gives 64, and 64 >> 5 = 2 would be a third
        // word that the mask does not have. The set must do nothing, or it would write past the
        // array.
        chatTypeMaskSet(mask, kChatUserChannelFirst + slot, true);
        EXPECT_FALSE(chatTypeMaskHas(mask, kChatUserChannelFirst + slot)) << slot;
    }
    EXPECT_EQ(mask[0], 1u);
    EXPECT_EQ(mask[1], (1u << 8) | (1u << 31));
    EXPECT_FALSE(chatTypeMaskHas(mask, -1));
    chatTypeMaskSet(mask, 63, false);
    EXPECT_FALSE(chatTypeMaskHas(mask, 63));
}

class ChannelColours : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        playerResetForTests();
        // The channel tests run with an own player in place, made after both resets so that they
        // cannot wipe it.
        entSetOwnPlayer(entCreate());
    }
    void TearDown() override {
        chatReset();
        playerResetForTests();
        entResetForTests();
    }
};

TEST_F(ChannelColours, DefaultsFromTheNameHashAndLookupBySlot) {
    ChatChannel* c = chatChannelCreate("Veraviri", false);
    ASSERT_NE(c, nullptr);
    // The hash modulo 5 is 0 to 4, which picks one of the rows 59 to 63. The 8 is the length of
    // the name.
    const int row = kChatUserChannelFirst + int(hashJenkins("VERAVIRI", 8) % 5);  // any case hashes alike
    EXPECT_EQ(c->colour, chatTypeColorRow(row)->colour);
    EXPECT_EQ(c->colour2, chatTypeColorRow(row)->colour2);

    uint32_t out[4] = {1, 2, 3, 4};
    // Type 60 is 60 - 59 = slot 1. While no channel holds that slot, the table's row answers.
    chatChannelColorForType(out, 60);  // no channel has slot 1: the table's row
    EXPECT_EQ(out[0], chatTypeColorRow(60)->colour2);
    EXPECT_EQ(out[1], chatTypeColorRow(60)->colour);
    c->slot = 1;
    c->colour = 0x11223344u;
    c->colour2 = 0x55667788u;
    chatChannelColorForType(out, 60);
    // The order is colour2, colour, colour, colour2, and not the order of the fields in the
    // channel.
    EXPECT_EQ(out[0], 0x55667788u);
    EXPECT_EQ(out[1], 0x11223344u);
    EXPECT_EQ(out[2], 0x11223344u);
    EXPECT_EQ(out[3], 0x55667788u);
    // A type with neither a channel nor a row leaves the array as it was, so the caller must fill
    // in its own fallback first.
    uint32_t untouched[4] = {9, 9, 9, 9};
    chatChannelColorForType(untouched, 53);
    EXPECT_EQ(untouched[0], 9u);
}

}  // namespace
