// The player's settings both ways: options by the table's widths, dividers, the key profile,
// titles, description texts, tray modes, their client commands and the window colour change.
#include "protocol/playersettings.h"

#include "app/keybind.h"
#include "app/mainloop.h"
#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace gctest;
using namespace gcw;

namespace {

// Checks that the player's settings keep their layout on the wire in both directions. For
// receiving, a block of fields is written to a packet, copied as if it had arrived and given to a
// reader, which must consume exactly that block. For sending, a uiNet_ function is called and the
// bits it produced are compared with an expected command. The option table in the game double
// drives both directions of the options test, and the global game state decides whether options
// may be sent, so it is put back after a test.
class Settings : public GameCmdTest {
protected:
    void TearDown() override {
        g_frame.gameState = kGameStateCoreStart;
        GameCmdTest::TearDown();
    }
    // A block of the player's update through a reader: true when it read exactly the block.
    static bool read(const Fields& fields, const std::function<void(Packet*)>& reader) {
        // The reader works on a received copy and not on the packet that was written, so the
        // written one can be freed before the reader runs.
        Packet* sent = pktCreate(__FILE__, __LINE__);
        put(sent, fields);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        reader(p);
        // Both halves matter: the error flags catch a reader that ran past the end, the cursor one
        // that stopped early. The result is taken before the packet is freed.
        const bool exact = !p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
        pktFree(p);
        return exact;
    }
};

TEST_F(Settings, OptionsTravelInTheTablesWidthsBothWays) {
    // What the server sends: each option at its own width, floats as f32.
    Fields block;
    for (const UserOption& o : game().userOptions) {
        // A negative width marks a float option. Other values are the id cut to the option's
        // width: id 35 in two bits is 35 & 3 = 3, and id 113 in one bit is 1. The mask is built by
        // a 32-bit shift, so it holds for widths up to 31.
        if (o.bitCount < 0) block.push_back(f32(o.id * 0.5f));
        else block.push_back(bits(o.bitCount, uint32_t(o.id) & ((1u << o.bitCount) - 1)));
    }
    block.push_back(bits(5, 21));  // what follows the block stays where it is
    uint32_t after = 0;
    ASSERT_TRUE(read(block, [&](Packet* p) {
        receiveOptions(p);
        after = pktGetBits(p, 5);
    }));
    // The five bits after the block come out whole only if the widths read add up to the widths
    // written; one wrong width would shift them.
    EXPECT_EQ(after, 21u);
    // Option ids start at 1 and the table at 0, so entry 0 has id 1 and the value 0.5, and entry
    // 88 has id 89.
    EXPECT_EQ(game().userOptions[0].floatValue, 0.5f);
    EXPECT_EQ(game().userOptions[1].floatValue, 1.0f);
    EXPECT_EQ(game().userOptions[34].value, 35 & 3);
    EXPECT_EQ(game().userOptions[88].value, 89);
    EXPECT_EQ(game().userOptions[112].value, 113 & 1);

    // The sender writes the same layout from the same table.
    game().userOptions[88].value = 100;
    // False means that the send does not come from a check box. The default game state of the
    // fixture lets it through.
    uiNet_sendOptions(false);
    EXPECT_EQ(sentBits(), bitsOf({optionsCommand()}));
}

TEST_F(Settings, OptionsNeedTheWholeTable) {
    game().userOptions.pop_back();  // option 113 missing
    // The block reads as failed because the receiver raises the stream's error flag itself: with
    // an entry missing it cannot know where the following data starts.
    EXPECT_FALSE(read({bits(32, 0), bits(32, 0)}, [](Packet* p) {
        receiveOptions(p);
        EXPECT_NE(p->stream.errorFlags, 0u) << "the packet stops: its layout is unknown";
    }));
    // True is the form that is sent even without a server, so the empty result comes from the
    // incomplete table alone.
    uiNet_sendOptions(true);
    EXPECT_EQ(sentBits(), "");
}

TEST_F(Settings, OptionsAreNotSentWithoutAServerUnlessFromACheckBox) {
    // Demo state stands for having no server. The first call leaves nothing behind, so the second
    // comparison needs no clearing in between.
    g_frame.gameState = kGameStateDemo;
    uiNet_sendOptions(false);
    EXPECT_EQ(sentBits(), "");
    uiNet_sendOptions(true);
    EXPECT_EQ(sentBits(), bitsOf({optionsCommand()}));
}

TEST_F(Settings, DividersUnlessTheFirstIsZero) {
    Fields none, some;
    for (int i = 0; i < kDividerCount; ++i) {
        // The first block starts with 0 and continues with 50s. The zero means "nothing stored",
        // yet the other seven values must still be consumed or the next block would be read from
        // the wrong place.
        none.push_back(pack(9, i == 0 ? 0 : 50));
        some.push_back(pack(9, uint32_t(100 + i)));
    }
    EXPECT_TRUE(read(none, &receiveDividers));
    EXPECT_FALSE(called("dividers"));
    EXPECT_TRUE(read(some, &receiveDividers));
    EXPECT_EQ(game().dividers[0], 100);
    EXPECT_EQ(game().dividers[7], 107);

    // 600 does not fit in nine plain bits, which end at 511, so the packed field has to carry a
    // value above its nominal width.
    const int positions[kDividerCount] = {1, 2, 3, 4, 5, 6, 7, 600};
    uiNet_sendDividers(positions);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_DIVIDERS, {pack(9, 1), pack(9, 2), pack(9, 3), pack(9, 4), pack(9, 5),
                                                        pack(9, 6), pack(9, 7), pack(9, 600)}}}));
}

TEST_F(Settings, TheKeyProfileFillsTheStoredSlots) {
    KeyBindStore store{};
    Fields block{str("Ovarendi")};
    for (int i = 0; i < kKeyProfileSlots; ++i) {
        // Slot 3 checks how the key word is split: 0x141 is key 0x41 in the low byte and 0x100 in
        // bits 8 to 11, with the modifier in a word of its own.
        if (i == 3) block.insert(block.end(), {str("powexec_slot 1"), bits(32, 0x141), bits(32, 2)});
        else if (i == 9) block.insert(block.end(), {str(std::string(300, 'x')), bits(32, 0x20), bits(32, 0)});
        else block.insert(block.end(), {str(""), bits(32, 0), bits(32, 0)});
    }
    EXPECT_TRUE(read(block, [&](Packet* p) { receiveKeyProfile(p, &store); }));
    EXPECT_STREQ(store.profileName, "Ovarendi");
    EXPECT_EQ(store.binds[3].key, 0x41);
    EXPECT_EQ(store.binds[3].slot, 0x100) << "the second binding: the key word's bits 8 to 11";
    EXPECT_EQ(store.binds[3].modifier, 2);
    EXPECT_STREQ(store.binds[3].command, "powexec_slot 1");
    EXPECT_EQ(std::string(store.binds[9].command), std::string(kKeyBindCommandMax, 'x'));
    EXPECT_EQ(store.binds[9].slot, 0);
    // The count is the last used index plus one, 9 + 1 = 10, not the number of filled slots, which
    // is two.
    EXPECT_EQ(store.count, 10) << "the slots after the last one in use stay free";
    // Without a player's store the block is still read whole.
    EXPECT_TRUE(read(block, [](Packet* p) { receiveKeyProfile(p, nullptr); }));
}

TEST_F(Settings, TitlesDescriptionsAndTrays) {
    PlayerTitles titles{};
    // Texts longer than their fields are cut when stored but read in full: "Quillanesque" keeps 9
    // characters, and the 40 letters of the second title keep 31.
    EXPECT_TRUE(read({pack(5, 9), str("Quillanesque"), str("Ixatrel"), str(std::string(40, 't')), au(0xff0000ffu),
                      au(7), bits(32, 4321), str("Longer title")},
                     [&](Packet* p) { receiveTitles(p, &titles); }));
    EXPECT_EQ(titles.flags, 9);
    EXPECT_STREQ(titles.shortTitle, "Quillanes") << "9 characters";
    EXPECT_STREQ(titles.title1, "Ixatrel");
    EXPECT_EQ(std::string(titles.title2), std::string(31, 't'));
    EXPECT_EQ(titles.colour1, 0xff0000ffu);
    EXPECT_EQ(titles.badge, 4321u);
    EXPECT_STREQ(titles.longTitle, "Longer title");

    PlayerDescription desc{};
    EXPECT_TRUE(read({str("Guards the harbour."), str("Motto")}, [&](Packet* p) { receivePlayerDesc(p, &desc); }));
    EXPECT_STREQ(desc.text, "Guards the harbour.");
    EXPECT_STREQ(desc.second, "Motto");

    // The packet has a bit for the second and one for the third mode; the first mode is set
    // without being sent. So the result is 1, plus 2 for the second and 4 for the third: both bits
    // give 7.
    const struct {
        uint32_t second, third;
        int mode;
    } trays[] = {{0, 0, 1}, {1, 0, 3}, {0, 1, 5}, {1, 1, 7}};
    for (const auto& t : trays) {
        int mode = 0;
        EXPECT_TRUE(read({bits(1, t.second), bits(1, t.third)}, [&](Packet* p) { receiveTrayMode(p, &mode); }));
        EXPECT_EQ(mode, t.mode);
    }
}

TEST_F(Settings, ClientCommands) {
    // A sender call paired with the single command it must produce, identifier and fields in
    // order.
    struct Case {
        std::function<void()> send;
        Command expected;
    };
    // In the tray mode case the first mode has no bit of its own: first and third together travel
    // as 2 in two bits, the mirror of the receiving side, which adds the first mode itself.
    const Case cases[] = {
        {[] { uiNet_sendKeybindClear("Ovarendi", 0x141, 1); },
         {CLIENTINP_KEYBIND_CLEAR, {str("Ovarendi"), bits(32, 0x141), bits(32, 1)}}},
        {[] { uiNet_sendKeyprofile("Default"); }, {CLIENTINP_KEYPROFILE, {str("Default")}}},
        {[] { uiNet_sendTitles(3, 40, 2, 0x11223344u, 5); },
         {CLIENTINP_TITLES, {pack(5, 3), pack(6, 40), pack(5, 2), au(0x11223344u), au(5)}}},
        // The second text first.
        {[] { uiNet_sendPlayerdesc("Guards the harbour.", "Motto"); },
         {CLIENTINP_PLAYERDESC, {str("Motto"), str("Guards the harbour.")}}},
        {[] { uiNet_sendInsptrayMode(0x80000001u); }, {CLIENTINP_INSPTRAY_MODE, {bits(32, 0x80000001u)}}},
        {[] { uiNet_sendTrayMode(kTrayModeFirst | kTrayModeThird); }, {CLIENTINP_TRAY_MODE, {bits(2, 2)}}},
        {[] { uiNet_sendDockMode(3); }, {CLIENTINP_DOCK_MODE, {bits(32, 3)}}},
        {[] { uiNet_sendChatDivider(0.25f); }, {CLIENTINP_CHAT_DIVIDER, {f32(0.25f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.id);
        // Sent bits pile up across calls, so they are emptied before each sender to compare one
        // command at a time.
        clearSent();
        c.send();
        EXPECT_EQ(sentBits(), bitsOf({c.expected}));
    }
    // A description longer than its field is cut as it is stored.
    clearSent();
    // One character fewer than the field's size is sent, which leaves room for the terminator. The
    // empty second text still goes out, ahead of the description.
    uiNet_sendPlayerdesc(std::string(2000, 'd').c_str(), "");
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_PLAYERDESC, {str(""), str(std::string(kDescriptionSize - 1, 'd'))}}}));
}

TEST_F(Settings, WindowColoursChangeAndGoBack) {
    // Windows 0 and 2 share the colour 0x10. The command carries the old colour and then the new
    // one, so 0x99 matches no window, while 0x10 to 0x30 changes both and leaves the 0x20 of
    // window 1 alone.
    game().windowColours = {0x10u, 0x20u, 0x10u};
    runOk({{SERVER_CHANGE_WINDOW_COLORS, {au(0x99), au(0x30)}}});
    EXPECT_EQ(sentBits(), "") << "no window uses the old colour";
    runOk({{SERVER_CHANGE_WINDOW_COLORS, {au(0x10), au(0x30)}}});
    // The changed windows are reported back as two separate commands, in index order 0 and 2; the
    // unchanged window sends nothing.
    EXPECT_EQ(game().windowColours, (std::vector<uint32_t>{0x30u, 0x20u, 0x30u}));
    // Each changed window's state, behind a 0 bit (the double writes the window's index).
    EXPECT_EQ(sentBits(),
              bitsOf({{CLIENTINP_WINDOW, {bits(1, 0), pack(1, 0)}}, {CLIENTINP_WINDOW, {bits(1, 0), pack(1, 2)}}}));
}

}  // namespace
