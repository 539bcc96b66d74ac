// The registration step: texts stored within their byte limits on whole characters, a loaded
// description shown as text (its markup escaped before line breaks become tags), the name check,
// the stage refusals of the start choices, the missing steps, and an existing character's texts
// sent as client command 85.
#include "creationfixture.h"

#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "charcreate/creation.h"
#include "charcreate/namecheck.h"
#include "charcreate/register.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "font/smf.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

using creationtest::CreationFixture;

// Gives each test an own player entity and an empty dialog queue. Dialogs, entities and the
// registration state are global, so they are reset on both sides of a test.
class Register : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        dialogResetForTests();
        entResetForTests();
        initClientResetForTests();
        me = entCreate();
        // The entity is given its player kind and its player values before it becomes the own
        // player, because the registration code reads me->pl and me->strings through it.
        entTypes[me->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        registerResetForTests();
    }
    void TearDown() override {
        registerResetForTests();
        // The stage test installs a source of its own; without this it would go on deciding which
        // starts the later tests may choose.
        stageInfoSetSource(nullptr);
        entSetOwnPlayer(nullptr);
        entResetForTests();
        initClientResetForTests();
        dialogResetForTests();
        CreationFixture::TearDown();
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        for (const auto* d : dialogQueueList()) out.emplace_back(d->text);
        return out;
    }
    // Stands in for typing: the text is in the block's markup form, so a line break is written as
    // <br> and a bracket as an entity, and textChanged is set as well.
    static void typed(SMFBlock* b, const std::string& text) {
        b->text = text;
        b->textChanged = true;
    }
    Entity* me = nullptr;
};

TEST_F(Register, TextsAreStoredWithinTheirLimitsOnWholeCharacters) {
    registerInitTexts();
    RegisterState& s = registerState();
    s.battleCryEdited = s.descriptionEdited = true;
    struct Case {
        std::string cry, storedCry, description, storedDescription;
    } cases[] = {
        // 40 characters: 32 bytes kept; typed line breaks go.
        {std::string(40, 'a'), std::string(32, 'a'), "one<br>two", "one\ntwo"},
        {"Forth<br>now!", "Forthnow!", "a &lt;b&gt; c", "a <b> c"},
        // Eleven three-byte characters: ten fit in 32 bytes, the eleventh is not split.
        {std::string(11 * 3, '\0'), "", "", ""},
    };
    std::string wide;
    for (int i = 0; i < 11; ++i) wide += "\xE3\x81\x82";
    // The third row is filled in here because its text is built by a loop. Eleven characters of 3
    // bytes are 33 bytes; a plain cut at 32 would leave two bytes of the last one, so 30 are kept.
    cases[2].cry = wide;
    cases[2].storedCry = wide.substr(0, 30);
    for (const Case& c : cases) {
        typed(s.battleCryBlock, c.cry);
        typed(s.descriptionBlock, c.description);
        registerStoreTexts(me, false);
        EXPECT_EQ(me->strings->battleCry, c.storedCry) << c.cry;
        EXPECT_EQ(me->strings->description, c.storedDescription) << c.description;
    }
    // Placeholders never typed over store nothing.
    s.battleCryEdited = false;
    registerStoreTexts(me, false);
    // The previous round left 30 bytes in this field, so the empty string shows that storing an
    // unedited placeholder clears the old text instead of leaving it.
    EXPECT_STREQ(me->strings->battleCry, "");
}

TEST_F(Register, ALoadedDescriptionShowsItsMarkupAsTextAndComesBackWhole) {
    // A dbId other than 0 marks a character that already exists, whose saved texts are loaded into
    // the blocks.
    me->dbId = 77;
    const char* saved = "<a href=cmd:quit>Press</a>\nnext\tline";
    std::snprintf(me->strings->description, kEntDescriptionSize, "%s", saved);
    std::snprintf(me->strings->battleCry, kEntBattleCrySize, "%s", "<b>Go</b>");
    registerInitTexts();
    const RegisterState& s = registerState();
    EXPECT_EQ(s.descriptionBlock->text, "&lt;a href=cmd:quit&gt;Press&lt;/a&gt;<br>next&nbsp;&nbsp;&nbsp;&nbsp;line");
    EXPECT_FALSE(s.descriptionBlock->trustedCommands);
    // Loaded texts count as edited. Otherwise registerStoreTexts would treat them as placeholders
    // and wipe the saved ones.
    EXPECT_TRUE(s.descriptionEdited && s.battleCryEdited);
    registerStoreTexts(me, false);
    // The tab does not survive the round trip: it was shown as four &nbsp; and those are stored as
    // four spaces.
    EXPECT_STREQ(me->strings->description, "<a href=cmd:quit>Press</a>\nnext    line");
    EXPECT_STREQ(me->strings->battleCry, "<b>Go</b>");
}

TEST_F(Register, NamesOverTwentyBytesAreRefusedWhateverTheRulesSay) {
    // The rules themselves are chat and social's (the program test runs them); here they pass
    // everything but what they are told to refuse, and note the limit they were given.
    static int limit = 0;
    RegisterHooks hooks;
    hooks.nameCheck = [](const char* name, bool strict, int maxChars) {
        // Noting -1 for a call that is not strict lets the one check of limit after the loop prove
        // both the strict flag and the 20.
        limit = strict ? maxChars : -1;
        return std::strcmp(name, "Refused") == 0 ? 1 : 0;
    };
    registerSetHooks(hooks);
    std::string wide, tooWide;
    for (int i = 0; i < 7; ++i) wide += "\xC3\xA9";      // 7 characters, 14 bytes
    // A limit counted in characters would let this name through, since 11 is below 20; it is the
    // 22 bytes that refuse it.
    for (int i = 0; i < 11; ++i) tooWide += "\xC3\xA9";  // 11 characters but 22 bytes
    const struct {
        std::string name;
        int ok;
    } cases[] = {{"Zorvaku", 1}, {"", 0}, {std::string(20, 'a'), 1}, {std::string(21, 'a'), 0},
                 {wide, 1}, {tooWide, 0}, {"Refused", 0}};
    for (const auto& c : cases) {
        // The queue is emptied for each name, so a dialog from a refused one is not counted
        // against the next.
        dialogResetForTests();
        EXPECT_EQ(registerCheckName(c.name.c_str()), c.ok) << c.name;
        if (c.ok) {
            EXPECT_TRUE(dialogs().empty()) << c.name;
        } else {
            EXPECT_EQ(dialogs(), std::vector<std::string>{"InvalidName"}) << c.name;
        }
    }
    EXPECT_EQ(limit, 20);
    registerSetHooks(RegisterHooks{});
}

TEST_F(Register, StageTwoRefusesTheHeroSideButNotTheTutorial) {
    // Static so that the source, a lambda without captures, can read it and the test can lower it
    // later without installing a new source.
    static int stage = 2;
    stageInfoSetSource([](int* s, float* p) {
        *s = stage;
        *p = 0.5f;
        return true;
    });
    EXPECT_FALSE(registerChooseStart(kStartHero));
    EXPECT_EQ(dialogs(), std::vector<std::string>{
                             "This map needs the download's stage 3, which has not arrived yet. Please wait."});
    // The refusal comes before the choice is recorded, so creationChoice keeps its 0.
    EXPECT_EQ(gameStartState()->creationChoice, 0);
    dialogResetForTests();
    EXPECT_TRUE(registerChooseStart(kStartTutorial));
    EXPECT_EQ(dialogs(), std::vector<std::string>{"ExitCharacterCreation"});
    EXPECT_EQ(me->pl->roreduzaroProgress, 6);
    // Stage 1 and the tutorial: its own text.
    stage = 1;
    dialogResetForTests();
    EXPECT_FALSE(registerChooseStart(kStartTutorial));
    EXPECT_EQ(dialogs(), std::vector<std::string>{"The tutorial's data has not been downloaded yet. Please wait."});
    // The needs, by start code.
    const int needs[] = {2, 3, 3, 4, 4, 4};
    // The index is the start code. At stage 2 code 0 passes, at stage 1 no code does.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(registerStageNeeded(i), needs[i]);
}

TEST_F(Register, TheStartChoicesSetTheirPlayerValues) {
    const struct {
        int start, type, state;
    } cases[] = {{0, 0, 6}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 1, 2}, {5, 0, 2}};
    for (const auto& c : cases) {
        // No stage source is installed in this test, and the codes that need stage 4 are accepted
        // as well.
        EXPECT_TRUE(registerChooseStart(c.start));
        EXPECT_EQ(gameStartState()->creationChoice, c.start);
        EXPECT_EQ(me->pl->playerType, c.type) << c.start;
        EXPECT_EQ(me->pl->roreduzaroProgress, c.state) << c.start;
    }
}

TEST_F(Register, MissingStepsDisableThePlayButtonAndFlashTheirTabs) {
    registerOnEnter();
    // The mask has one bit per menu number, and creationTabFlash uses the same layout, which is
    // why the two can be compared directly below.
    const uint32_t missing = registerState().registerMissing;
    EXPECT_TRUE(missing & (1u << MENU_ARCHETYPE));
    EXPECT_TRUE(missing & (1u << MENU_POWER));
    menu(MENU_REGISTER);
    // The mouse inside the box around the play button: the tabs flash, the sound once.
    pointer(980, 741);
    registerMenu();
    EXPECT_TRUE(played("N_ErrorTab"));
    EXPECT_EQ(creationTabFlash, missing);
    pointer(980, 741);
    registerMenu();
    EXPECT_FALSE(played("N_ErrorTab"));
    // A click on the disabled button asks nothing.
    pointer(980, 741, true);
    registerMenu();
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Register, AnExistingCharacterSendsItsTextsAsCommand85) {
    me->dbId = 12;
    registerInitTexts();
    RegisterState& s = registerState();
    typed(s.battleCryBlock, "Onward");
    typed(s.descriptionBlock, "A wanderer<br>of Veraviri");
    // A fresh packet makes the description command the first thing in it, so the reads below can
    // start at its beginning.
    commNewInputPacket();
    registerPlayFromEdit();
    Packet* in = vtrtest::receivedCopy(commInputPacket());
    // The reads follow the order on the wire: the command number, the battle cry, then the
    // description with its <br> turned into a newline.
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(CLIENTINP_PLAYERDESC));
    EXPECT_STREQ(pktGetString(in), "Onward");
    EXPECT_STREQ(pktGetString(in), "A wanderer\nof Veraviri");
    pktFree(in);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    EXPECT_EQ(registerState().descriptionBlock, nullptr) << "the blocks are freed";
}

TEST_F(Register, TrimAndCount) {
    // An array and not a pointer to a literal, because trimSpaces changes the text in place.
    char text[] = "  Veraviri \t";
    trimSpaces(text);
    EXPECT_STREQ(text, "Veraviri");
    // A <br> and an entity count as one character each: a, b, the break, c and the ampersand make
    // 5. In the next line the <b> tags count as nothing and the two-byte letter as one, which
    // gives 2.
    EXPECT_EQ(textCharCount("ab<br>c&amp;"), 5);
    EXPECT_EQ(textCharCount("\xC3\xA9<b>x</b>"), 2);
}

}  // namespace
