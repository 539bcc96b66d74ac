// Speech balloons and chat text: tags on the style, prefix and name stripping, the options and
// the cut-scene, colours and kinds by chat type, plain text with bleeps and "%" escaping.
#include "widgetfixture.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smfutil.h"
#include "movement/floaters.h"
#include "widgets/uiballoon.h"

#include <cstring>
#include <string>

namespace {

// Runs chat lines through the balloon builder and checks the text, kind, colours and duration it
// returns, along with the style that parsing leaves behind. The fixture's option hook and entity
// services read file-level variables, so a test changes the game's answers by assigning to them.
// One speaker, Veraviri, is registered under id 21 for the builder to find. Later tests follow a
// balloon through the floater sink into the speaker's list, and check plain text against a word
// set and a seeded generator. Hooks, word set and entities outlive a test, so TearDown clears
// them.
int g_showBalloons = 1;
int g_allowProfanity = 0;
bool g_cutscene = false;
// Null stands for no controlled player; pointing it at the speaker makes the balloon the player's
// own.
Entity* g_self = nullptr;

class Balloons : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        g_showBalloons = 1;
        g_allowProfanity = 0;
        g_cutscene = false;
        UiFrontendHooks h;
        // The variables are read at each call, so a test can switch an option after SetUp without
        // installing the hook again. Other option ids answer 0.
        h.optionGet = [](int id) { return id == kOptionShowBalloons ? g_showBalloons : id == kOptionAllowProfanity ? g_allowProfanity : 0; };
        uiSetFrontendHooks(h);
        // Starting from the current table and replacing two entries leaves the other services as
        // they were.
        EntityServices e = svcEntities();
        e.cutsceneRunning = [] { return g_cutscene; };
        e.controlled = [] { return g_self; };
        svcSetEntities(e);
        entResetForTests();
        speaker_ = entCreate();
        ASSERT_NE(speaker_, nullptr);
        std::strcpy(speaker_->name, "Veraviri");
        id_ = 21;
        speaker_->serverId = id_;
        // The builder is given only an id, so the table must lead from 21 back to this entity and
        // its name.
        entFromServerId[id_] = speaker_;
        g_self = nullptr;
    }
    void TearDown() override {
        uiSetFrontendHooks({});
        profanitySetWordSet(nullptr);
        entResetForTests();
        GameWindowsFixture::TearDown();
    }
    Entity* speaker_ = nullptr;
    int id_ = 0;
};

TEST_F(Balloons, PrefixAndSpeakerNameAreStripped) {
    struct Case {
        const char* text;
        int type;
        const char* shown;
    };
    // In the first row "[Local] " goes, then "Veraviri: " because it is the speaker's name,
    // leaving "hi". The name matches in any case and with extra spaces around it. A round-bracket
    // prefix stays, while one opened by "[" ends at the first closing bracket of either kind:
    // "[Pet) Ollu] Veraviri: sit" loses "[Pet) " and keeps the name, which no longer comes first.
    const Case cases[] = {
        {"[Local] Veraviri: hi", 1, "hi"},
        {"[Local]  veraviri :  hi there", 1, "hi there"},
        {"Veraviri: hello", 1, "hello"},
        {"(Pet) Ollu: sit", 6, "(Pet) Ollu: sit"},
        {"[Pet) Ollu] Veraviri: sit", 6, "Ollu] Veraviri: sit"},
        {"[Pet) Veraviri: hey", 6, "hey"},
        {"no prefix at all", 1, "no prefix at all"},
        {"<color red>[Local] Veraviri: <b>bold</b> word", 1, "bold word"},
    };
    for (const Case& c : cases) {
        const BalloonResult r = chatBalloonBuild(c.text, c.type, 5, id_);
        EXPECT_TRUE(r.shown) << c.text;
        EXPECT_EQ(r.text, c.shown) << c.text;
    }
    // The style outlives the call that set it, so the row with the colour tag must stay last in
    // the table. The value is red with full alpha in the low byte.
    EXPECT_EQ(balloonStyle().textColour, 0xFF0000FFu) << "the last parse's colour tag";
}

TEST_F(Balloons, NothingShownForEmptyTextNoSpeakerOrTheOptionOff) {
    // Stripping the prefix and the name leaves nothing to show here.
    EXPECT_FALSE(chatBalloonBuild("[Local] Veraviri:", 1, 5, id_).shown);
    EXPECT_FALSE(chatBalloonBuild("hi", 1, 5, 0).shown);
    g_showBalloons = 0;
    EXPECT_FALSE(chatBalloonBuild("hi", 1, 5, id_).shown);
    g_cutscene = true;
    EXPECT_TRUE(chatBalloonBuild("hi", 1, 5, id_).shown) << "a cut-scene shows them anyway";
    // The cut-scene has to be off again before the next check, or it would show the balloon
    // whatever the option says.
    g_cutscene = false;
    uiSetFrontendHooks({});
    EXPECT_FALSE(chatBalloonBuild("hi", 1, 5, id_).shown) << "a missing option is off";
}

TEST_F(Balloons, TagsSetTheStyleWithinTheirRanges) {
    struct Case {
        const char* text;
        float scale, duration;
    };
    // Scale is held to 0.6 through 1.25. Duration counts 30 to the unit and is held to 45 through
    // 600: 0.5 would give 15 and is raised to 45, 100 would give 3000 and is cut to 600, and nan
    // ends at the minimum. The caller's 4 becomes 120 in the result in every row.
    const Case cases[] = {
        {"<scale 3>x", 1.25f, 600}, {"<scale 0.1>x", 0.6f, 240}, {"<scale val=0.9>x", 0.9f, 240},
        {"<duration 0.5>x", 1, 45}, {"<duration 100>x", 1, 600}, {"<duration nan>x", 1, 30 * 1.5f},
    };
    for (const Case& c : cases) {
        const BalloonResult r = chatBalloonBuild(c.text, 1, 4, id_);
        EXPECT_FLOAT_EQ(balloonStyle().scale, c.scale) << c.text;
        // The duration column counts only for rows with a duration tag; in the scale rows it is
        // not compared.
        if (std::strstr(c.text, "duration")) {
            EXPECT_FLOAT_EQ(balloonStyle().duration, c.duration) << c.text;
        }
        EXPECT_FLOAT_EQ(r.duration, 120) << "the floater takes the caller's duration: " << c.text;
    }
    chatBalloonBuild("<bgcolor #112233><bordercolor #445566ff>x", 1, 4, id_);
    // Six digits get a full alpha byte, FF, while eight digits bring their own.
    EXPECT_EQ(balloonStyle().backgroundColour, 0x112233FFu);
    EXPECT_EQ(balloonStyle().borderColour, 0x445566FFu);
}

TEST_F(Balloons, ColoursAndKindsByChatType) {
    struct Case {
        int type, kind;
        uint32_t text, background;
    };
    // Kind does not settle the colours: types 7 and 49 are both kind 2 but differ in text and
    // background.
    const Case cases[] = {
        {4, 1, 0x0000FFFF, 0xFFFFFFFF}, {45, 9, 0x0000FFFF, 0xFFFFFFFF}, {6, 8, 0x000000FF, 0xFFFFFFFF},
        {17, 4, 0x000000FF, 0xFFFFFFFF}, {7, 2, 0x000000FF, 0xDDDDDDFF}, {33, 8, 0x000000FF, 0xFFFFFFFF},
        {49, 2, 0x0000FFFF, 0xFFFFFFFF}, {99, 1, 0x000000FF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const BalloonResult r = chatBalloonBuild("hi", c.type, 5, id_);
        EXPECT_EQ(r.kind, c.kind) << c.type;
        EXPECT_EQ(r.colours[0], c.text) << c.type;
        EXPECT_EQ(r.colours[1], c.background) << c.type;
    }
    // The player's own kind-2 balloon is fainter.
    g_self = speaker_;
    // Only the alpha byte drops, from FF to CC; the grey stays the same.
    const BalloonResult own = chatBalloonBuild("hi", 7, 5, id_);
    EXPECT_EQ(own.colours[1], 0xDDDDDDCCu);
    EXPECT_EQ(chatBalloonBuild("hi", 4, 5, id_).colours[0], 0x0000FFFFu);
}

TEST_F(Balloons, BalloonReachesTheSpeakersFloaters) {
    floatersResetForTests();
    // The sink passes the balloon on to entAddFloater and puts a 0 between duration and kind, an
    // argument the sink itself does not receive.
    balloonSetFloaterSink([](int id, const char* text, const uint32_t colours[3], float scale, float duration, int kind,
                             const float* point) { entAddFloater(id, text, colours, scale, duration, 0, kind, point); });
    chatBalloonAdd("[Local] Veraviri: hi", 1, 5, id_, nullptr);
    // The sink is shared state, so it is removed as soon as the one balloon has gone through.
    balloonSetFloaterSink(nullptr);
    // The speaker's list is read only after this delivery step.
    floaterQueueDeliver(speaker_);
    EntFloaters* f = entFloaters(speaker_);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->count, 1);
    EXPECT_STREQ(f->list[0].text, "hi");
}

TEST_F(Balloons, PlainTextBleepsBadWordsAndDoublesPercent) {
    StashTable set = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
    profanityAddWord(set, "grobble");
    profanitySetWordSet(set);
    balloonSeedRandom(7);
    // The tags around the first word must not hide it, and the second must be found although a
    // hyphen follows. Only the word itself is replaced, so "-head!" survives.
    const std::string out = smfToPlainText("you <b>grobble</b>, grobble-head!", true);
    EXPECT_EQ(out.find("grobble"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("you ", 0), 0u) << out;
    EXPECT_NE(out.find("-head!"), std::string::npos) << out;
    const bool bleeps = out.find("<bleep!>") != std::string::npos || out.find("<@*&$@#!>") != std::string::npos;
    EXPECT_TRUE(bleeps) << out;
    // The bleeps come from the balloons' own seeded generator: the same seed, the same text,
    // and both words turn up.
    std::string many;
    // Sixteen words give the generator enough draws for both replacements to turn up in one text.
    for (int i = 0; i < 16; ++i) many += "grobble ";
    balloonSeedRandom(7);
    const std::string first = smfToPlainText(many.c_str(), true);
    balloonSeedRandom(7);
    EXPECT_EQ(smfToPlainText(many.c_str(), true), first);
    EXPECT_NE(first.find("<bleep!>"), std::string::npos) << first;
    EXPECT_NE(first.find("<@*&$@#!>"), std::string::npos) << first;
    // The word set is still installed and the bleep argument is still true, so the option alone
    // lets the word through.
    g_allowProfanity = 1;
    EXPECT_STREQ(smfToPlainText("you grobble", true), "you grobble");
    // Entities are decoded and the percent sign is doubled even when bleeping is not asked for.
    EXPECT_STREQ(smfToPlainText("a &lt;b&gt; &amp; 5%", false), "a <b> & 5%%");
    // The filter must let go of the set before the table is destroyed, or it would keep a dangling
    // handle.
    profanitySetWordSet(nullptr);
    stashTableDestroy(set);

    EXPECT_STREQ(strEscapePercent("100%"), "100%%");
    // Each percent sign is doubled by itself, with no regard for pairs already there: "%%x%" has
    // three and comes out with six. Escaping twice therefore doubles twice.
    EXPECT_STREQ(strEscapePercent("%%x%"), "%%%%x%%");
    EXPECT_EQ(strEscapePercent(nullptr), nullptr);
}

}  // namespace
