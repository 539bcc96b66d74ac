// Chat routing: which tabs a line lands in, the sender links, the line bound, the away reply,
// sounds, channel lines and the daily log.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chatfixture.h"
#include "protocol/chatclient.h"
#include "system/log.h"

namespace {

using chattest::ChatFixture;

// The route hooks append to these lists in call order, so the tests can compare whole sequences;
// SetUp empties them for each test.
std::vector<std::string> g_sounds;
std::vector<std::string> g_arena;
std::vector<std::string> g_private;
int g_options = 0;  // bit 0 StaticColorsPerName, bit 1 EnableChatLog

// Adds three things to the chat fixture: recording hooks for sounds, arena lines and the private
// log, a clock the test holds, and an option lookup answered from g_options. The tests send lines
// through the routing and then read the tabs and these records.
class ChatRoute : public ChatFixture {
protected:
    double clock = 1000;
    // The clock lambda captures nothing and can't reach the fixture object, so it reads the time
    // through this pointer. SetUp aims it at the running test's clock before the lambda is
    // installed.
    static inline double* clockNow = nullptr;
    WindowHooks savedWindows{};
    void SetUp() override {
        ChatFixture::SetUp();
        g_sounds.clear();
        g_arena.clear();
        g_private.clear();
        g_options = 0;
        clockNow = &clock;
        ChatRouteHooks h;
        h.playSound = [](const char* name) { g_sounds.push_back(name); };
        h.arenaChatAdd = [](const char* line) { g_arena.push_back(line); };
        h.privateLogWrite = [](const char* sender, const char* message, bool global, bool outgoing) {
            // Packs a call into one string of sender, message and flags: "Vera| hello|g" is a
            // global sender, and "o" marks an outgoing line.
            g_private.push_back(std::string(sender) + "|" + message + "|" + (global ? "g" : "") + (outgoing ? "o" : ""));
        };
        chatSetRouteHooks(h);
        chatRouteSetClockForTests([] { return *clockNow; }, nullptr);
        savedWindows = windowHooks();
        // Starts from a copy so that only the option lookup changes and the other window hooks
        // keep working; TearDown puts the saved set back.
        WindowHooks w = savedWindows;
        w.optionGet = [](const char* name) {
            if (!std::strcmp(name, "StaticColorsPerName")) return g_options & 1;
            if (!std::strcmp(name, "EnableChatLog")) return (g_options >> 1) & 1;
            return 0;
        };
        windowSetHooks(w);
    }
    void TearDown() override {
        windowSetHooks(savedWindows);
        ChatFixture::TearDown();
    }
    void tell(const char* text, int type = kChatPrivate) { addChatMsgEx(text, type, 8.0f, 0, nullptr); }
};

TEST_F(ChatRoute, TypesReachTheTabsThatShowThem) {
    ChatFilter* locals = tabIn(0, "Locals", {kChatLocal});
    ChatFilter* tells = tabIn(0, "Tells", {kChatPrivate});
    // Its mask is empty, so a line can get here only by being shown everywhere or by going to the
    // current tab.
    ChatFilter* current = tabIn(1, "Current", {});
    chatFilterSelect(current);
    struct Case {
        int type;
        size_t locals, tells, current;
    };
    const Case cases[] = {
        {kChatAdmin, 1, 1, 1},              // 14 everywhere, whatever the mask
        {kChatPrivateOther, 0, 1, 0},       // 52 where 7 is shown
        {kChatPrivateCurrentTab, 0, 0, 1},  // 20 only the current tab
        {kChatLocal, 1, 0, 0},
        {kChatTeam, 0, 0, 0},  // shown nowhere
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the expected counts belong to one type alone.
        for (ChatFilter* t : {locals, tells, current}) t->lines.clear();
        addChatMsgEx("Bob: hi", c.type, 8.0f, 0, nullptr);
        EXPECT_EQ(locals->lines.size(), c.locals) << c.type;
        EXPECT_EQ(tells->lines.size(), c.tells) << c.type;
        EXPECT_EQ(current->lines.size(), c.current) << c.type;
    }
    EXPECT_STREQ(chatLastTellSender(), "Bob");  // set by the type-20 tell
}

TEST_F(ChatRoute, SoundsOfPrivateTeamAndLeagueLines) {
    tabIn(0, "All", {});
    // Six lines make five sounds, as local chat is silent. The tab's mask has none of these types,
    // so the sounds don't depend on a tab that shows them.
    for (int type : {kChatPrivate, kChatPrivateCurrentTab, kChatPrivateOther, kChatTeam, kChatLeague, kChatLocal})
        addChatMsgEx("Bob: hi", type, 8.0f, 0, nullptr);
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"type", "type", "type", "m2", "LeagueChat"}));
}

TEST_F(ChatRoute, PlainSystemLinesKeepTheirTextWithoutLinks) {
    ChatFilter* sys = tabIn(0, "Sys", {kChatSystemPlain});
    addChatMsgEx("Veraviri: <b>bold</b>", kChatSystemPlain, 8.0f, 0, nullptr);
    ASSERT_EQ(sys->lines.size(), 1u);
    // The markup stays in the text as written, and the name before the colon gets no link.
    EXPECT_NE(lastLine(sys).find("Veraviri: <b>bold</b>"), std::string::npos);
    EXPECT_EQ(lastLine(sys).find("link_interact"), std::string::npos);
}

TEST_F(ChatRoute, TheThousandAndFirstLinePushesTheOldestOut) {
    ChatFilter* t = tabIn(0, "Locals", {kChatLocal});
    for (int i = 0; i < 1001; ++i) addChatMsgEx(("Bob: line " + std::to_string(i)).c_str(), kChatLocal, 8, 0, nullptr);
    ASSERT_EQ(t->lines.size(), 1000u);
    EXPECT_TRUE(t->lines.front().text.ends_with("line 1")) << t->lines.front().text;
    EXPECT_EQ(t->lines.front().text.find("line 0"), std::string::npos);
}

TEST_F(ChatRoute, ScaleTagsAreStripped) {
    EXPECT_EQ(chatStripScaleTags("<scale 2>big</scale> text"), "big text");
    // Nested tags go completely, while a tag without a closing bracket is left as text.
    EXPECT_EQ(chatStripScaleTags("<scale 2><scale 3>x</scale></scale>"), "x");
    EXPECT_EQ(chatStripScaleTags("<scale unclosed"), "<scale unclosed");
}

TEST_F(ChatRoute, SenderLinks) {
    ChatFilter* t = tabIn(0, "All", {kChatPrivate, kChatLocal, kChatSuperGroup, 31});
    struct Case {
        const char* text;
        int type;
        const char* expected;
        const char* absent;
    };
    // Each row gives a part that must appear and, where set, one that must not. An arrow before
    // the name is kept outside the link, whether written plain or as an entity. A name with @ gets
    // the global link with channel 0. Quotes and "$$" drop out of the link argument, so
    // "Bo'b$$quit" becomes "Bobquit".
    const Case cases[] = {
        {"Bob: hi", kChatLocal, "<a href='cmd:link_interact Bob'>Bob</a>: ", nullptr},
        {"@Handle: hi", kChatLocal, "<a href='cmd:link_interact_global \"Handle\" 0'>@Handle</a>: ", nullptr},
        {"--&gt;@Handle: hi", kChatPrivate, "--><a href='cmd:link_interact_global \"Handle\" 0'>@Handle</a>: ", nullptr},
        {"-->Bob: hi", kChatPrivate, "--><a href='cmd:link_interact Bob'>Bob</a>: ", nullptr},
        {"-- Bob joined: welcome", kChatSuperGroup, "-- Bob joined: welcome", "link_interact"},
        {"(Team) Bob: hi", 31, "(Team) <a href='cmd:link_interact Bob'>Bob</a>: ", nullptr},
        // Speech keeps only its plain text: the sender's markup is shown, never run.
        {"<a href='cmd:quit'>x</a>Bob: hi", kChatLocal, "link_interact xBob'", "cmd:quit"},
        {"Bo'b$$quit: hi", kChatLocal, "link_interact Bobquit'", "link_interact Bo'"},
        {"<a href='cmd:quit'>only tags</a>", kChatLocal, "only tags", "cmd:quit"},
    };
    for (const Case& c : cases) {
        t->lines.clear();
        addChatMsgEx(c.text, c.type, 8.0f, 0, nullptr);
        ASSERT_EQ(t->lines.size(), 1u) << c.text;
        EXPECT_NE(lastLine(t).find(c.expected), std::string::npos) << c.text << " -> " << lastLine(t);
        if (c.absent) {
            EXPECT_EQ(lastLine(t).find(c.absent), std::string::npos) << c.text << " -> " << lastLine(t);
        }
    }
}

TEST_F(ChatRoute, PrivateLinesGoToThePrivateLog) {
    tabIn(0, "All", {kChatPrivate});
    tell("@Vera: hello");
    tell("--&gt;Bob: back");
    // The arrow and the @ are turned into flags and don't stay in the sender's name; the message
    // keeps the space after the colon.
    EXPECT_EQ(g_private, (std::vector<std::string>{"Vera| hello|g", "Bob| back|o"}));
}

TEST_F(ChatRoute, StaticColoursAreStableAndBright) {
    g_options = 1;
    ChatFilter* t = tabIn(0, "All", {kChatLocal});
    addChatMsgEx("Bob: a", kChatLocal, 8, 0, nullptr);
    addChatMsgEx("bob: b", kChatLocal, 8, 0, nullptr);
    const std::string a = t->lines[0].text, b = t->lines[1].text;
    const size_t at = a.find("<link #"), bt = b.find("<link #");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(bt, std::string::npos);
    // Fourteen characters cover the seven of "<link #", six hex digits and the one after them.
    EXPECT_EQ(a.substr(at, 14), b.substr(bt, 14));  // case folded
    // Skips the seven characters of the tag to read the six digits; the shift below makes room for
    // an alpha byte at the end.
    const uint32_t rgb = uint32_t(std::stoul(a.substr(at + 7, 6), nullptr, 16));
    EXPECT_GE(chatBrightness((rgb << 8) | 0xff), 127.0f);
    EXPECT_NE(a.find("</link></color2>"), std::string::npos);
}

TEST_F(ChatRoute, ArenaLines) {
    ChatFilter* errors = tabIn(0, "Errors", {kChatError, 27, 28});
    addChatMsgEx("Score", 28, 8, 0, nullptr);  // window 43 closed: an error line
    EXPECT_EQ(errors->lines.size(), 1u);
    EXPECT_TRUE(g_arena.empty());
    // With the window open, both arena types go to the hook and the tab gets nothing more,
    // although its mask includes them.
    windowState(43)->base.mode = kWdwOpen;
    addChatMsgEx("Score", 28, 8, 0, nullptr);
    addChatMsgEx("Event", 27, 8, 0, nullptr);
    windowState(43)->base.mode = kWdwModeNone;
    EXPECT_EQ(errors->lines.size(), 1u);
    EXPECT_EQ(g_arena.size(), 2u);
}

TEST_F(ChatRoute, ItemLinksOnlyForKnownKeys) {
    std::string out;
    // A bracketed name that is not a known key stays as it is, and so does a bracket that is never
    // closed.
    chatInsertItemLinks(&out, "no [Unknown Thing] here [");
    EXPECT_EQ(out, "no [Unknown Thing] here [");
}

TEST_F(ChatRoute, ChannelLinesReachTheChannelsTabsOnly) {
    ChatChannel* c = joined("Veraviri");
    // The slot decides the line's type: slot 2 gives kChatUserChannelFirst + 2, checked at the
    // end.
    c->slot = 2;
    ChatFilter* shows = tabIn(0, "Shows", {});
    ChatFilter* other = tabIn(0, "Other", {kChatLocal});
    chatFilterAttachChannel(shows, c);
    // The sender's apostrophe must not reach the link, where it would end the quoted href early;
    // markup in the message is removed.
    chatFormatChannelMessage("Veraviri", "Ann'x", "<b>hi</b> [x]", -1);
    // A message for a channel that is not joined is dropped, so the count below stays at one.
    chatFormatChannelMessage("NotJoined", "Ann", "lost", -1);
    ASSERT_EQ(shows->lines.size(), 1u);
    EXPECT_TRUE(other->lines.empty());
    const std::string& line = lastLine(shows);
    EXPECT_NE(line.find("[<a href='cmd:link_channel Veraviri'>Veraviri</a>]"), std::string::npos) << line;
    EXPECT_NE(line.find("cmd:link_interact_global \"Annx\" \"Veraviri\"'"), std::string::npos) << line;
    EXPECT_EQ(line.find("<b>"), std::string::npos) << line;
    EXPECT_EQ(shows->lines.back().type, kChatUserChannelFirst + 2);
}

TEST_F(ChatRoute, ClearEmptiesEveryTab) {
    ChatFilter* a = tabIn(0, "A", {kChatLocal});
    ChatFilter* b = chatFilterCreate("Loose");
    chatTypeMaskSet(b->typeMask, kChatLocal, true);
    addChatMsgEx("Bob: hi", kChatLocal, 8, 0, nullptr);
    // Reaches only tabs that are in a window; the loose tab keeps its line until everything is
    // cleared.
    chatClearWindowTabs();
    EXPECT_TRUE(a->lines.empty());
    EXPECT_EQ(b->lines.size(), 1u);  // in no window
    chatClearAll();
    EXPECT_TRUE(b->lines.empty());
    EXPECT_TRUE(a->layoutAgain);
}

TEST_F(ChatRoute, NoPlayerAndNoTabsFilesIntoNothing) {
    entSetOwnPlayer(nullptr);
    addSystemChatMsgf(kChatSystem, "WelcomeToGame");  // dropped without a player
    // Must return without a player or a tab, and must not create a tab to hold the line.
    addChatMsgEx("Bob: hi", kChatLocal, 8, 0, nullptr);
    EXPECT_TRUE(chatFilters().empty());
}

TEST_F(ChatRoute, DailyLogLines) {
    g_options = 2;
    auto localTime = [](struct tm* t) {
        *t = tm{};
        // The C calendar struct counts years from 1900 and months from 0, so 126 and 11 mean
        // December 2026.
        t->tm_year = 126;
        t->tm_mon = 11;
        t->tm_mday = 28;
        t->tm_hour = 9;
        t->tm_min = 5;
        t->tm_sec = 7;
        return true;
    };
    chatRouteSetClockForTests(nullptr, localTime);
    struct tm t {};
    localTime(&t);
    const std::string name = chatLogName(t);
    // "chatlog 12-28-2026" is 18 characters long; the folder before it is not compared.
    EXPECT_EQ(name.substr(name.size() - 18), "chatlog 12-28-2026");
    // Removes a file left by an earlier run, so the first line read below is the one this test
    // wrote.
    std::filesystem::remove(name + ".txt");
    tabIn(0, "All", {kChatLocal});
    addChatMsgEx("Bob: hi", kChatLocal, 8, 0, nullptr);
    // The line may still be buffered, so it is flushed before the file is opened for reading.
    logFlush();
    std::ifstream in(name + ".txt");
    std::string line;
    std::getline(in, line);
    // Date, space, time and space make 20 characters, with single digits padded to two.
    EXPECT_EQ(line.substr(0, 20), "12-28-2026 09:05:07 ");
    EXPECT_NE(line.find("Bob: hi"), std::string::npos);
    std::filesystem::remove(name + ".txt");
}

TEST_F(ChatRoute, QuotedArgumentsStayOneArgument) {
    // Inner quotes, the backslash and the line break are dropped so the argument can't end early,
    // but "$$" stays. The link form is stricter and also drops "$", "&", "%", apostrophes and
    // angle brackets.
    EXPECT_EQ(chatQuotedArg("a \"b\" $$c\\\n"), "\"a b $$c\"");
    EXPECT_EQ(chatLinkArg("Bo'b<x>&$$%\"\\"), "Bobx");
}

}  // namespace
