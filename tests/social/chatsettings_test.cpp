// The chat settings record: defaults, upgrades, the wire form, the live model round trip, the
// client commands and "chat.txt".
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "chatfixture.h"
#include "net/bitstream.h"

namespace {

using chattest::ChatFixture;

// Follows one settings record through each form it takes: the live tabs and windows, the bits of a
// packet and the lines of a text file. Most tests build a layout with layout(), copy it into the
// shared record with chatSettingsFromUI(), then write, damage or reload that record and compare. A
// test that looks at what the client sent calls commNewInputPacket() first, so that sent() holds
// just the step under test. The fixture adds a temporary folder to the shared chat fixture for the
// file tests.
class ChatSettingsTest : public ChatFixture {
protected:
    std::filesystem::path folder;
    void SetUp() override {
        ChatFixture::SetUp();
        // The process id in the name keeps test programs that run side by side out of each other's
        // files.
        folder = std::filesystem::temp_directory_path() / ("vtr-chatsettings-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ChatFixture::TearDown();
    }
    // Type 43 is word 43 >> 5 = 1, bit 43 & 31 = 11. The mask has two words, so type must be 0 to
    // 63.
    static bool shows(const ChatTabSettings& t, int type) { return (t.typeMask[type >> 5] >> (type & 31)) & 1u; }
    // A layout of two windows: tabs, panes, a channel, a selection.
    void layout() {
        // Joined first, because Beta is attached to this channel below and takes it as its
        // default.
        ChatChannel* c = joined("Veraviri");
        c->colour = 0x11223344u;
        c->colour2 = 0xff00ff80u;
        // The order of creation matters: Alpha, Beta and Gamma become record slots 0, 1 and 2, and
        // later tests expect masks such as 0x3 and 0x4 from that.
        ChatFilter* a = tabIn(0, "Alpha", {kChatLocal, 60});
        ChatFilter* b = tabIn(0, "Beta", {kChatTeam}, true);
        tabIn(2, "Gamma", {kChatPrivate});
        chatFilterAttachChannel(b, c);
        b->defaultKind = kChatDefaultChannel;
        b->defaultChannel = c;
        a->defaultKind = kChatDefaultType;
        a->defaultType = kChatLocal;
        // 0.375 and 0.25 are exact in binary and in six decimals, so the text form gives back the
        // same float.
        chatWindowByIndex(0)->divider = 0.375f;
        chatWindowByIndex(2)->divider = 0.25f;
        // Makes Beta the current tab, which the record stores as window 0 with the bottom pane
        // flag.
        chatFilterSelect(b);
    }
    std::string path(const char* name) { return (folder / name).string(); }
    static std::string fileText(const std::string& p) {
        // Binary mode keeps line ends as they are, so two files compare byte for byte.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ChatSettingsTest, Defaults) {
    // Static, so the lambda can read it without a capture and sees the value each pass sets.
    static bool mastermind = false;
    ChatSettingsHooks hooks;
    hooks.isMastermind = [] { return mastermind; };
    chatSetSettingsHooks(hooks);
    for (bool mm : {false, true}) {
        mastermind = mm;
        ChatSettings r;
        chatSettingsDefaults(&r);
        // One bit for each tab: 0xf is slots 0 to 3, 0x1f adds slot 4, the tab that only a
        // mastermind gets.
        EXPECT_EQ(r.windows[0].tabMask, mm ? 0x1fu : 0xfu);
        EXPECT_FLOAT_EQ(r.windows[0].divider, 0.5f);
        EXPECT_STREQ(r.tabs[0].name, "DefaultGlobalChat");
        EXPECT_STREQ(r.tabs[1].name, "DefaultChatChat");
        EXPECT_EQ(r.tabs[1].pane, 2);
        EXPECT_TRUE(shows(r.tabs[0], 43));  // a hero's side events
        // Player type 1 is a villain, who gets type 44 where a hero gets 43. It is set back below
        // so that the next pass starts with a hero again.
        self->pl->playerType = 1;
        ChatSettings villain;
        chatSettingsDefaults(&villain);
        EXPECT_TRUE(shows(villain.tabs[0], 44));
        self->pl->playerType = 0;
        EXPECT_EQ(r.tabs[0].defaultKind, 1);
        EXPECT_EQ(r.tabs[0].defaultValue, kChatLocal);
        EXPECT_EQ(r.tabs[2].defaultValue, kChatHelp);  // help: no 10 or 8
        EXPECT_EQ(r.tabs[3].defaultKind, 0);           // combat: none
        EXPECT_EQ(r.flags & kChatSettingsTeamUiNoticed, kChatSettingsTeamUiNoticed);
        // The valid flag stays clear because the names are still keys such as "DefaultGlobalChat";
        // translating them is what sets it.
        EXPECT_EQ(r.flags & kChatSettingsValid, 0u);
        EXPECT_EQ(chatInputChannelType(), kChatActiveTabChannel);
        // An unused slot is one with an empty name, in step with bit 4 of the tab mask.
        EXPECT_EQ(r.tabs[4].name[0] != 0, mm);
    }
}

// A character whose player record still holds the two legacy chat masks keeps them: slots 0 and 1
// show those masks as "DefaultTopChat" and "DefaultBotChat", the other slots are the standard ones,
// and each tab's default type follows its mask (10, else 8, else 26).
TEST_F(ChatSettingsTest, LegacyMasksMakeTheFirstTwoTabs) {
    const uint32_t local = 1u << kChatLocal, team = 1u << kChatTeam, help = 1u << kChatHelp;
    struct Case {
        uint32_t top, bottom;
        bool legacy;
        int topDefault, bottomDefault;  // 0: none
    };
    // Row 2 has local and team on top, so local wins; its bottom has team and help, so team wins.
    // In the last row only the bottom mask is set, which is enough to make both tabs legacy ones:
    // the top tab then shows nothing and has no default.
    const Case cases[] = {
        {0, 0, false, kChatLocal, kChatLocal},
        {local | team | 1u, team | help, true, kChatLocal, kChatTeam},
        {help | 0x80000000u, 0, true, kChatHelp, 0},
        {0, 1u << 3, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.top << " " << c.bottom);
        self->pl->chatLegacyMasks[0] = c.top;
        self->pl->chatLegacyMasks[1] = c.bottom;
        ChatSettings r;
        chatSettingsDefaults(&r);
        EXPECT_EQ(r.windows[0].tabMask, 0xfu);
        EXPECT_STREQ(r.tabs[0].name, c.legacy ? "DefaultTopChat" : "DefaultGlobalChat");
        EXPECT_STREQ(r.tabs[1].name, c.legacy ? "DefaultBotChat" : "DefaultChatChat");
        EXPECT_EQ(r.tabs[0].pane, 1);
        EXPECT_EQ(r.tabs[1].pane, 2);
        if (c.legacy) {
            EXPECT_EQ(r.tabs[0].typeMask[0], c.top);
            EXPECT_EQ(r.tabs[1].typeMask[0], c.bottom);
            // A legacy mask is a single 32-bit word, so types 32 to 63 start out hidden in these
            // two tabs.
            EXPECT_EQ(r.tabs[0].typeMask[1], 0u);
            EXPECT_EQ(r.tabs[1].typeMask[1], 0u);
        }
        // Kind 1 means that the value is a chat type. Kind 0 means no default, and its value is
        // then 0.
        EXPECT_EQ(r.tabs[0].defaultKind, c.topDefault ? 1 : 0);
        EXPECT_EQ(r.tabs[0].defaultValue, c.topDefault);
        EXPECT_EQ(r.tabs[1].defaultKind, c.bottomDefault ? 1 : 0);
        EXPECT_EQ(r.tabs[1].defaultValue, c.bottomDefault);
        EXPECT_STREQ(r.tabs[2].name, "DefaultHelpChat");
        EXPECT_STREQ(r.tabs[3].name, "DefaultCombatChat");
    }
    self->pl->chatLegacyMasks[0] = self->pl->chatLegacyMasks[1] = 0;
}

TEST_F(ChatSettingsTest, UpgradesRunOnceEach) {
    // All flags are 0 here, so none of the upgrades counts as done.
    ChatSettings r{};
    // An upgrade adds types to a tab by what the tab shows already: type 1 here brings 19 and 22
    // to 25, while type 3 in the next tab brings 22, 47, 49 and 51.
    r.tabs[0].typeMask[0] = (1u << 1);
    r.tabs[1].typeMask[0] = (1u << 3);
    chatSettingsUpgrade(&r);
    for (int t : {19, 22, 23, 24, 25}) EXPECT_TRUE(shows(r.tabs[0], t)) << t;
    // Tab 0 does not show type 3, so it must not gain the types that come with it.
    EXPECT_FALSE(shows(r.tabs[0], 47));
    for (int t : {22, 47, 49, 51}) EXPECT_TRUE(shows(r.tabs[1], t)) << t;
    // Four flag bits, 928 in all, note the upgrades that have run. They are what stops a second
    // run.
    EXPECT_EQ(r.flags, 32u | 128u | 256u | 512u);
    // Clearing word 1 hides 47, 49 and 51, as a player might. With the flags set they must stay
    // hidden.
    r.tabs[1].typeMask[1] = 0;  // an applied upgrade is not applied again
    chatSettingsUpgrade(&r);
    EXPECT_FALSE(shows(r.tabs[1], 47));
}

TEST_F(ChatSettingsTest, WireFormWriteReadWriteIsBitIdentical) {
    layout();
    chatSettingsFromUI();
    ChatSettings& r = chatSettings();
    r.currentChannel = -1;  // packed -1 is the 32-bit pattern
    // The lowest and highest bit of the high word, types 32 and 63, in a tab slot the layout
    // leaves empty: the mask must cross whole even there.
    r.tabs[5].typeMask[1] = 0x80000001u;
    Packet* first = pktCreate(__FILE__, __LINE__);
    // chatSettingsWrite does not write this bit, so a packet in the server's form needs it put in
    // front. The true given to chatSettingsRead says to expect it.
    pktSendBits(first, 1, 1);  // the help bit the server sends first
    chatSettingsWrite(first, r, kChatUserChannelInput);
    // Reading goes through a copy, which leaves the first packet as written for the comparison at
    // the end.
    Packet* in = vtrtest::receivedCopy(first);
    ChatSettings back{};
    int type = 0;
    bool help = false;
    ASSERT_TRUE(chatSettingsRead(in, true, &back, &type, &help));
    EXPECT_TRUE(help);
    EXPECT_EQ(type, kChatUserChannelInput);
    EXPECT_EQ(back.currentChannel, -1);
    EXPECT_EQ(back.tabs[5].typeMask[1], 0x80000001u);
    Packet* second = pktCreate(__FILE__, __LINE__);
    // The same leading bit again; without it the second stream would be one bit shorter and every
    // later bit shifted.
    pktSendBits(second, 1, 1);
    chatSettingsWrite(second, back, type);
    // Asserted before the bytes are compared, so that the comparison cannot run past the end of
    // the shorter stream.
    ASSERT_EQ(first->stream.bitLength, second->stream.bitLength);
    // The byte count is rounded up to take in a last partial byte: 9 bits make (9 + 7) / 8 = 2
    // bytes.
    EXPECT_EQ(std::memcmp(first->stream.data, second->stream.data, (first->stream.bitLength + 7) / 8), 0);
    // The type mask is 8 bytes on a byte boundary, low word first.
    EXPECT_EQ(std::memcmp(&back.tabs[0], &r.tabs[0], sizeof back.tabs[0]), 0);
    pktFree(first);
    pktFree(second);
    pktFree(in);
}

TEST_F(ChatSettingsTest, AShortReceiveAppliesNothing) {
    layout();
    chatSettingsFromUI();
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 1, 0);
    chatSettingsWrite(p, chatSettings(), 21);
    // Everything before the last 40 bits still reads well, so a receive that applied values as it
    // went would be caught. The cut comes before the copy, which is what gets received.
    p->stream.bitLength -= 40;  // the last channel's colours cut short
    Packet* in = vtrtest::receivedCopy(p);
    // A copy by value, since chatSettings() returns a reference to the record that the receive
    // could change.
    const ChatSettings before = chatSettings();
    chatSettingsReceive(in, self);
    EXPECT_EQ(std::memcmp(&before, &chatSettings(), sizeof before), 0);
    EXPECT_NE(chatFilterFindByName("Alpha"), nullptr);
    EXPECT_EQ(chatWindowOfFilter(chatFilterFindByName("Alpha")), chatWindowByIndex(0));
    pktFree(p);
    pktFree(in);
}

TEST_F(ChatSettingsTest, AnUntranslatedRecordIsTranslatedAppliedAndSentBack) {
    ChatSettings r;
    chatSettingsDefaults(&r);  // flag 1 clear, as a new character's
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBits(p, 1, 0);
    chatSettingsWrite(p, r, 21);
    Packet* in = vtrtest::receivedCopy(p);
    // Empties the outgoing packet, so what sent() returns below is the answer to this receive.
    commNewInputPacket();
    chatSettingsReceive(in, self);
    ASSERT_NE(chatFilterFindByName("General"), nullptr);
    EXPECT_EQ(chatWindowOfFilter(chatFilterFindByName("Chat")), chatWindowByIndex(0));
    EXPECT_EQ(chatFilterFindByName("DefaultGlobalChat"), nullptr);
    Packet* out = sent();
    // Command 39 carries the whole record, which is read straight after it.
    EXPECT_EQ(pktGetBitsPack(out, 1), 39u);
    ChatSettings echoed{};
    // The client's form has no leading help bit, hence false here.
    ASSERT_TRUE(chatSettingsRead(out, false, &echoed, nullptr, nullptr));
    EXPECT_EQ(echoed.flags & kChatSettingsValid, kChatSettingsValid);
    EXPECT_STREQ(echoed.tabs[0].name, "General");
    pktFree(p);
    pktFree(in);
    pktFree(out);
}

TEST_F(ChatSettingsTest, ModelRoundTripKeepsTabsPanesSelectionsDividersAndColours) {
    layout();
    chatSettingsFromUI();
    const ChatSettings r = chatSettings();
    // Slots 0 and 1 give 0x3 for window 0, and slot 2 gives 0x4 for window 2. The selected tab is
    // a mask too: Beta in slot 1 is 0x2.
    EXPECT_EQ(r.windows[0].tabMask, 0x3u);
    EXPECT_EQ(r.windows[0].bottomSelected, 0x2u);
    EXPECT_EQ(r.windows[2].tabMask, 0x4u);
    EXPECT_EQ(r.tabs[1].pane, 2);
    EXPECT_EQ(r.tabs[1].defaultKind, kChatDefaultChannel);
    // The channel sits in slot 0, yet the value is 1: a default channel is not stored as its bare
    // slot index.
    EXPECT_EQ(r.tabs[1].defaultValue, 1);
    EXPECT_EQ(r.tabs[1].userChannelMask, 1u);
    EXPECT_STREQ(r.channels[0].name, "Veraviri");
    // Window bits of 0 stand for window 0, so only the pane flag is left when Beta is the current
    // tab.
    EXPECT_EQ(r.flags & (kChatSettingsWindowBits | kChatSettingsBottomPane), kChatSettingsBottomPane);

    chatSettingsUpgrade(&chatSettings());  // as every record the server has seen
    const std::string file = path("chat.txt");
    ASSERT_TRUE(chatSaveSettings(file.c_str()));
    chatReset();
    chatInit();
    // Joined again before the load, so that there is a live channel to take the saved colours. A
    // new channel starts with colours from the table, so the values checked below can only have
    // come from the file.
    ChatChannel* c = joined("Veraviri");
    ASSERT_TRUE(chatLoadSettings(file.c_str()));
    ChatFilter* a = chatFilterFindByName("Alpha");
    ChatFilter* b = chatFilterFindByName("Beta");
    ChatFilter* g = chatFilterFindByName("Gamma");
    ASSERT_TRUE(a && b && g);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->top, a));
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->bottom, b));
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(2)->top, g));
    EXPECT_FLOAT_EQ(chatWindowByIndex(0)->divider, 0.375f);
    EXPECT_FLOAT_EQ(chatWindowByIndex(2)->divider, 0.25f);
    EXPECT_EQ(c->colour, 0x11223344u);
    EXPECT_EQ(c->colour2, 0xff00ff80u);
    EXPECT_TRUE(chatFilterHasChannel(b, c));
    EXPECT_EQ(b->defaultChannel, c);
    EXPECT_TRUE(chatTypeMaskHas(a->typeMask, 60));
    EXPECT_EQ(chatCurrentTab(), b);
    // Saved again, the file is the same.
    const std::string again = path("again.txt");
    ASSERT_TRUE(chatSaveSettings(again.c_str()));
    EXPECT_EQ(fileText(file), fileText(again));
    // 41 lines.
    const std::string text = fileText(file);
    // One general line, 5 windows, 20 tab slots and 15 channel slots: 1 + 5 + 20 + 15 = 41. Empty
    // slots are written as well, so the count does not depend on the layout.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
}

TEST_F(ChatSettingsTest, BadFilesChangeNothing) {
    layout();
    chatSettingsFromUI();
    const std::string good = chatSettingsToText(chatSettings());
    std::vector<std::string> lines;
    // Each piece ends at a newline, which is left out; text after the last newline would be
    // dropped.
    for (size_t s = 0, e; (e = good.find('\n', s)) != std::string::npos; s = e + 1) lines.push_back(good.substr(s, e - s));
    ASSERT_EQ(lines.size(), 41u);
    // Puts back the first n lines. With 30 the file ends after four channel lines, so 11 are
    // lacking.
    auto join = [&](const std::vector<std::string>& ls, size_t n) {
        std::string t;
        for (size_t i = 0; i < n && i < ls.size(); ++i) t += ls[i] + "\n";
        return t;
    };
    // Each copy gets exactly one fault, so a refusal can be put down to that fault. Tab lines
    // start at index 6 and channel lines at 26.
    std::vector<std::string> longTab = lines, longChannel = lines, fewWords = lines, word = lines, control = lines;
    control[27] = "\"Vera\x01viri\" 0 0 0";  // a name the written line could not carry back
    longTab[6] = "0 0 \"VeraviriNineteenXyz\" 0 1 0 0";      // 19 characters
    longChannel[26] = "\"VeraviriChannelTwentySixXY\" 0 0 0";  // 26
    // A window line takes four values, and this one has three. The next has four, but the third is
    // not a number.
    fewWords[3] = "0 0 0";
    word[1] = "0 0 x 0.5";
    const std::string cases[] = {join(lines, 30), join(longTab, 41), join(longChannel, 41), join(fewWords, 41),
                                 join(word, 41), join(control, 41), ""};
    const ChatSettings before = chatSettings();
    // Kept as a pointer: finding the same one after a load shows that the tabs were not destroyed
    // and built again.
    ChatFilter* alpha = chatFilterFindByName("Alpha");
    for (const std::string& text : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the load reads it.
        std::ofstream(path("bad.txt"), std::ios::binary) << text;
        commNewInputPacket();
        EXPECT_FALSE(chatLoadSettings(path("bad.txt").c_str()));
        EXPECT_EQ(std::memcmp(&before, &chatSettings(), sizeof before), 0);
        EXPECT_EQ(chatFilterFindByName("Alpha"), alpha);
        EXPECT_TRUE(chatFilters().size() == 3u);
        EXPECT_EQ(commInputPacket()->stream.bitLength, 0u);  // nothing sent
    }
    // Added only now, because the loop above expects exactly three tabs. It shows errors, so the
    // messages of a failed load land in it.
    ChatFilter* sys = tabIn(1, "Sys", {kChatError});
    std::ofstream(path("bad.txt"), std::ios::binary) << join(lines, 30);
    chatLoadSettings(path("bad.txt").c_str());
    EXPECT_TRUE(anyLineHas(sys, "InvalidChatFile"));
    // A file that cannot be opened gives another message than one with bad contents.
    EXPECT_FALSE(chatLoadSettings(path("missing.txt").c_str()));
    EXPECT_TRUE(anyLineHas(sys, "CantReadChat"));
}

// "chat.txt" values go into the record as they are read; where they are used, a pane is bottom by
// its bit of value 2, a default kind other than 1 or 2 is none, a divider is a share of 0 to 1 and
// a hidden amount below 0 is none.
TEST_F(ChatSettingsTest, FileValuesAreKeptAsReadAndGuardedWhereUsed) {
    layout();
    chatSettingsFromUI();
    const std::string good = chatSettingsToText(chatSettings());
    std::vector<std::string> lines;
    for (size_t s = 0, e; (e = good.find('\n', s)) != std::string::npos; s = e + 1) lines.push_back(good.substr(s, e - s));
    ASSERT_EQ(lines.size(), 41u);
    ASSERT_NE(lines[7].find("\"Beta\""), std::string::npos);
    const std::string betaHead = lines[7].substr(0, lines[7].find("\"Beta\"") + 7) + " 1 ";  // its one channel
    struct Case {
        int pane, kind;
        const char* divider;
        int hidden;
        bool bottom, defaultChannel;
        float shownDivider;
    };
    // Pane 3 is binary 11 and 6 is 110: both have the bit of value 2 and mean bottom, while 1 and
    // 0 mean top. Kinds 3, 7 and -4 leave no default. Dividers 7.5 and -2 end at 1 and 0, and a
    // divider that is not a number becomes 0.
    const Case cases[] = {
        {2, 2, "0.375000", 0, true, true, 0.375f},
        {3, 2, "7.500000", -5, true, true, 1.0f},
        {1, 2, "-2.000000", 0, false, true, 0.0f},
        {6, 3, "nan", 0, true, false, 0.0f},
        {0, 7, "0.625000", 0, false, false, 0.625f},
        {2, -4, "1.000000", 0, true, false, 1.0f},
    };
    const std::string file = path("chat.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pane " << c.pane << " kind " << c.kind << " divider " << c.divider);
        std::vector<std::string> edited = lines;
        edited[0] = lines[0].substr(0, lines[0].rfind(' ') + 1) + std::to_string(c.hidden);
        edited[1] = lines[1].substr(0, lines[1].rfind(' ') + 1) + c.divider;
        // After the name come the channel mask, the pane, the default value and the kind, so the
        // second row ends in "1 3 1 2".
        edited[7] = betaHead + std::to_string(c.pane) + " 1 " + std::to_string(c.kind);
        std::string text;
        for (const std::string& l : edited) text += l + "\n";
        // Parsed into a copy first, to see the values as read before a load puts them to use.
        ChatSettings read = chatSettings();
        ASSERT_TRUE(chatSettingsFromText(text.c_str(), &read));
        EXPECT_EQ(read.tabs[1].pane, c.pane);
        EXPECT_EQ(read.tabs[1].defaultKind, c.kind);
        EXPECT_EQ(read.hiddenPrimary, c.hidden);
        // A value that is not a number is unequal even to itself, so an equality check could not
        // pass.
        if (c.divider[0] == 'n') {
            EXPECT_TRUE(std::isnan(read.windows[0].divider));
        } else {
            EXPECT_FLOAT_EQ(read.windows[0].divider, std::strtof(c.divider, nullptr));
        }

        std::ofstream(file, std::ios::binary) << text;
        // Each case loads into an empty model; otherwise a pane or default from the case before
        // could pass for this one's.
        chatReset();
        chatInit();
        ChatChannel* channel = joined("Veraviri");
        ASSERT_TRUE(chatLoadSettings(file.c_str()));
        ChatFilter* beta = chatFilterFindByName("Beta");
        ASSERT_NE(beta, nullptr);
        EXPECT_TRUE(uiTabControlHasData(c.bottom ? chatWindowByIndex(0)->bottom : chatWindowByIndex(0)->top, beta));
        EXPECT_EQ(beta->defaultKind == kChatDefaultChannel && beta->defaultChannel == channel, c.defaultChannel);
        EXPECT_FLOAT_EQ(chatWindowByIndex(0)->divider, c.shownDivider);
    }
}

TEST_F(ChatSettingsTest, ChannelSlots) {
    // A channel not yet in a slot takes the first empty one; a sixteenth gets none.
    ChatSettings& r = chatSettings();
    // A name alone holds slot 0, though no such channel is joined, so "First" has to go to slot 1.
    std::snprintf(r.channels[0].name, sizeof r.channels[0].name, "Old");
    ChatChannel* first = joined("First");
    chatSettingsFromUI();
    EXPECT_EQ(first->slot, 1);
    for (int i = 0; i < 15; ++i) joined(("Chan" + std::to_string(i)).c_str());
    chatSettingsFromUI();
    int slotted = 0;
    for (ChatChannel* c : chatJoinedChannels()) slotted += c->slot >= 0;
    // Sixteen channels are joined by now. For 15 of them to have a slot, slot 0 must be in use
    // too, so the stale name "Old" does not hold it for good.
    EXPECT_EQ(slotted, 15);
    EXPECT_EQ(chatJoinedChannels().back()->slot, -1);
}

TEST_F(ChatSettingsTest, SetChannelWithoutASlotSendsTheRecord) {
    layout();
    chatSettingsFromUI();
    commNewInputPacket();
    // A channel outside the record has no slot number to send, so the whole record goes instead.
    chatSendChannel(kChatUserChannelInput, "Unslotted");
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), 39u);
    pktFree(p);
    commNewInputPacket();
    // Lower case on purpose: the lookup ignores case, finds slot 0 and sends the short command 38
    // with the type and the slot.
    chatSendChannel(kChatUserChannelInput, "veraviri");
    p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), 38u);
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(kChatUserChannelInput));
    EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
    pktFree(p);
}

TEST_F(ChatSettingsTest, SelectedTabsCommand) {
    layout();
    chatSettingsFromUI();
    commNewInputPacket();
    chatSendSelectedTabs();
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), 40u);
    // Two masks for each of five windows, top pane then bottom: Alpha 1 and Beta 2 in window 0,
    // nothing in window 1, Gamma 4 on top in window 2.
    const uint32_t expected[10] = {1, 2, 0, 0, 4, 0, 0, 0, 0, 0};
    for (uint32_t e : expected) EXPECT_EQ(pktGetBitsPack(p, 1), e);
    EXPECT_EQ(pktGetBitsPack(p, 1), 0u);  // window 0
    EXPECT_EQ(pktGetBits(p, 1), 1u);      // its bottom pane
    // No error flag means that the packet really held all the values read above.
    EXPECT_EQ(bsGetErrorFlags(&p->stream), kBsErrorNone);
    pktFree(p);
}

TEST_F(ChatSettingsTest, VillainTurningHeroSwapsSideEvents) {
    ChatFilter* t = tabIn(0, "Events", {44});
    commNewInputPacket();
    // The argument true means the player is now a hero. Type 44 gives way to 43 in the tab, and
    // the changed record is sent at once.
    chatTabsSwitchSideEvents(true);
    EXPECT_TRUE(chatTypeMaskHas(t->typeMask, 43));
    EXPECT_FALSE(chatTypeMaskHas(t->typeMask, 44));
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), 39u);
    pktFree(p);
}

}  // namespace
