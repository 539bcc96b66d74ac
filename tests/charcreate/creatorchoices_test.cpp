// The first steps' rules: the playstyle buckets, the archetype list for a playstyle and world,
// the rating bars, and what leaving the origin and archetype steps does to an epic archetype.
#include "creationfixture.h"

#include "character/classes.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/stringutil.h"
#include "entity/initclient.h"
#include "ui/sprite.h"
#include "ui/uihooks.h"
#include "widgets/uidialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using creationtest::CreationFixture;

// Lends its address to the power choices so that a test can see them dropped to null. The value
// does not matter.
const int kSet = 1;

// Swaps the global class and origin tables for small ones that the fixture owns, then loads the
// archetype table from the test data. Tests pick classes and origins by position, so the order in
// SetUp is part of the contract: classes_[4] is the soldier, classes_[5] the mastermind, and
// origin 0 is Science.
class CreatorChoices : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        // These copies keep the pointers to the real arrays. The globals are then emptied, so the
        // pushes below start new arrays and leave the real ones alone.
        savedClasses_ = g_CharacterClasses;
        savedOrigins_ = g_CharacterOrigins;
        g_CharacterClasses = CharacterClasses{};
        g_CharacterOrigins = CharacterOrigins{};
        for (const char* name : {"Science", "Mutation", "Magic", "Technology", "Natural"}) addOrigin(name);
        addClass("Class_Blaster");
        addClass("Class_Controller");
        addClass("Class_Tanker");
        addClass("Class_Dominator");
        addClass("Class_Veraviri_Soldier", "VeraviriSoldier", {"Science"});
        addClass("class_mastermind");  // names compare without case
        addClass("Class_Dawnwarden", "Ruzirare", {"Natural", "Magic"});
        addClass("Class_Unknown");
        dialogResetForTests();
        // Has to follow the base SetUp, which resets the creator's choices.
        creatorChoicesInstall();
        menu(MENU_ARCHETYPE);
        std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/charcreate/archetypes.txt");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(archetypeTableRead(text.str().c_str(), "archetypes.txt"));
        // The count also catches a data file that could not be opened: the text would then be
        // empty, and the reader accepts an empty text as a table of 0 rows.
        ASSERT_EQ(archetypeTableSize(), 15u);
    }
    void TearDown() override {
        creatorChoicesResetForTests();
        // A finished first step leaves a new character waiting for the map server.
        initClientResetForTests();
        dialogResetForTests();
        for (CharacterClass& c : classes_) {
            eaDestroy(&c.ppchSpecialRestrictions);
            eaDestroy(&c.ppchAllowedOrigins);
        }
        // The test's own arrays are destroyed while the globals still point to them. After the
        // saved copies are put back, the same calls would destroy the real tables.
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        g_CharacterClasses = savedClasses_;
        g_CharacterOrigins = savedOrigins_;
        CreationFixture::TearDown();
    }
    // The table stores the address of the new element. A deque does not move its elements when it
    // grows at the end, so addresses handed out earlier stay valid, where a vector could move
    // them.
    CharacterClass* addClass(const char* name, const char* restriction = nullptr,
                             std::initializer_list<const char*> origins = {}) {
        CharacterClass& c = classes_.emplace_back();
        // Only the pointer is stored, so the caller's string has to live as long as the class is
        // used. Literals do; the test with the Hangul name keeps its own string alive.
        c.pchName = name;
        if (restriction) eaPush(&c.ppchSpecialRestrictions, restriction);
        for (const char* o : origins) eaPush(&c.ppchAllowedOrigins, o);
        eaPush(&g_CharacterClasses.ppClasses, &c);
        return &c;
    }
    void addOrigin(const char* name) {
        CharacterOrigin& o = origins_.emplace_back();
        o.pchName = name;
        eaPush(&g_CharacterOrigins.ppOrigins, &o);
    }
    static std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const SelectionEntry* e : archetypeList()) names.push_back(e->name);
        return names;
    }
    // Searches the list as last built, with exact case, and gives null for a class that is not in
    // it. A test has to build the list first and ask for class_mastermind in lower case.
    static const SelectionEntry* entryFor(const char* name) {
        for (const SelectionEntry* e : archetypeList())
            if (std::strcmp(e->name, name) == 0) return e;
        return nullptr;
    }
    static std::vector<std::string> dialogs() {
        std::vector<std::string> texts;
        // A dialog without text becomes an empty string, since a std::string may not be built from
        // a null pointer.
        for (const Dialog* d : dialogQueueList()) texts.emplace_back(d->text ? d->text : "");
        return texts;
    }
    std::deque<CharacterClass> classes_;
    std::deque<CharacterOrigin> origins_;
    CharacterClasses savedClasses_{};
    CharacterOrigins savedOrigins_{};
};

TEST_F(CreatorChoices, ThePetPlaystyleListsItsClassesInDefinitionOrderAndTheOtherWorldDropsTheEpicOne) {
    creation().playstyle = &playstyleEntries()[5];
    archetypeListBuild();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Class_Controller", "Class_Dominator", "Class_Veraviri_Soldier",
                                                  "class_mastermind"}));
    // The soldier is the one entry in this list with a special restriction, and the one that goes
    // when the world is 1. The other three keep their order.
    creation().roreduzaro = 1;
    archetypeListBuild();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Class_Controller", "Class_Dominator", "class_mastermind"}));
    // No playstyle: every class, an unknown one included.
    creation().playstyle = nullptr;
    creation().roreduzaro = 0;
    archetypeListBuild();
    EXPECT_EQ(listed().size(), 8u);
}

TEST_F(CreatorChoices, AChosenArchetypeSurvivesARebuildOnlyWhileItIsListed) {
    archetypeListBuild();
    creation().archetype = entryFor("Class_Tanker");
    // Filled so that the drop further down is visible: losing the archetype has to clear the power
    // choices with it and queue one message.
    creation().primarySet = creation().secondarySet = creation().firstPower = &kSet;
    creation().playstyle = &playstyleEntries()[0];  // tanks: Tanker stays
    archetypeListBuild();
    ASSERT_NE(creation().archetype, nullptr);
    EXPECT_STREQ(creation().archetype->name, "Class_Tanker");
    EXPECT_TRUE(dialogs().empty());
    creation().playstyle = &playstyleEntries()[2];  // ranged: no Tanker
    archetypeListBuild();
    EXPECT_EQ(creation().archetype, nullptr);
    EXPECT_EQ(creation().primarySet, nullptr);
    EXPECT_EQ(creation().firstPower, nullptr);
    EXPECT_EQ(dialogs(), std::vector<std::string>{"ArchetypeDeselectedNonexistentText"});
}

TEST_F(CreatorChoices, RatingsShowQuestionMarksForTheUnratedAndTheBarsArriveInTwentyFrames) {
    struct Case {
        const char* name;
        bool known;
        int first;
    };
    // The return value and the numbers are separate answers. The Dawnwarden counts as unrated yet
    // still gets a first rating of 5 from its row, while the class without a row gets 0.
    for (const Case& c : {Case{"Class_Blaster", true, 4}, Case{"Class_Dawnwarden", false, 5},
                          Case{"Class_Unknown", false, 0}, Case{"class_mastermind", true, 7}}) {
        int ratings[kRatingBars];
        const CharacterClass* cls = nullptr;
        for (const CharacterClass& k : classes_)
            if (std::strcmp(k.pchName, c.name) == 0) cls = &k;
        EXPECT_EQ(archetypeRatings(cls, ratings), c.known) << c.name;
        EXPECT_EQ(ratings[0], c.first) << c.name;
    }
    char buffer[8];
    EXPECT_STREQ(ratingSliderText(kRatingUnknown, buffer, sizeof buffer), "?");
    EXPECT_EQ(ratingSliderText(-1, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(ratingSliderText(10, buffer, sizeof buffer), "10");

    archetypeRatingTargets(&classes_[0]);  // Blaster: 4, 8, 10, 4, 2, 2
    // Counts the calls that still moved a bar; the final call, which returns false, is not
    // counted.
    int frames = 0;
    while (archetypeRatingStep()) ++frames;
    EXPECT_EQ(frames, 20);
    EXPECT_FLOAT_EQ(archetypeRatingBars()[2].value, 1.0f);
    // A rating from 0 to 10 maps to a bar value from -1 to 1: rating 4 gives 0.8 - 1 = -0.2, and
    // the 10 above gives 1.
    EXPECT_FLOAT_EQ(archetypeRatingBars()[0].value, 4 * 0.2f - 1);
}

TEST_F(CreatorChoices, LeavingTheArchetypeWithAnEpicClassGivesItsOnlyOriginAndSaysSo) {
    archetypeListBuild();
    creation().origin = originList()[2];  // Magic: the soldier allows Science only
    creation().archetype = entryFor("Class_Veraviri_Soldier");
    archetypeLeave();
    ASSERT_NE(creation().origin, nullptr);
    EXPECT_STREQ(creation().origin->name, "Science");
    EXPECT_EQ(dialogs(), std::vector<std::string>{"OriginChangedtoScienceText"});
    // The class whose choices are now in force. Later leaves compare against it, which is why the
    // second archetypeLeave() with the same class stays silent.
    EXPECT_EQ(creation().appliedClass, &classes_[4]);
    // An origin it allows changes nothing; a class with two allowed origins is not moved.
    dialogResetForTests();
    archetypeLeave();
    EXPECT_TRUE(dialogs().empty());
    creation().archetype = entryFor("Class_Dawnwarden");
    // Science is not among the Dawnwarden's origins, Natural and Magic, but with two to pick from
    // the step does not choose for the player, so the origin stays as it is.
    creation().origin = originList()[0];
    creation().primarySet = &kSet;
    archetypeLeave();
    EXPECT_STREQ(creation().origin->name, "Science");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(creation().primarySet, nullptr) << "another class resets the power choices";
}

TEST_F(CreatorChoices, TheOriginChangedKeyIsCutOnAWholeCharacter) {
    // An origin name in Hangul: the formatted key runs past 31 bytes.
    std::string name;
    // Three bytes a character, 24 in all. With the 15 bytes of OriginChangedto that makes 39, over
    // the limit of 31. The 16 bytes left after the prefix hold five whole characters, 15 bytes; a
    // plain cut would keep one stray byte of the sixth.
    for (int i = 0; i < 8; ++i) name += "\xEA\xB0\x80";
    addOrigin(name.c_str());
    CharacterClass* cls = addClass("Class_Veraviri_Widow", "VeraviriWidow", {name.c_str()});
    creation().playstyle = nullptr;
    // Rebuilt after the class was added, or entryFor would not find it. With no playstyle set the
    // list leaves no class out.
    archetypeListBuild();
    creation().archetype = entryFor("Class_Veraviri_Widow");
    creation().origin = nullptr;
    archetypeLeave();
    ASSERT_EQ(dialogs().size(), 1u);
    const std::string key = dialogs()[0];
    EXPECT_LE(key.size(), 31u);
    EXPECT_TRUE(utf8IsValid(key.c_str()));
    EXPECT_EQ(key.rfind("OriginChangedto", 0), 0u);
    // What follows the prefix has to be a multiple of three bytes, so no character was split and
    // no part of the closing word was kept.
    EXPECT_EQ((key.size() - std::strlen("OriginChangedto")) % 3, 0u);
    EXPECT_EQ(creation().appliedClass, cls);
}

TEST_F(CreatorChoices, LeavingTheOriginDropsAnEpicArchetypeThatNoLongerFits) {
    archetypeListBuild();
    struct Case {
        const char* archetype;
        int origin;  // -1 none
        int world;
        bool dropped;
    };
    // The soldier stays only with Science in world 0. World 1 drops it even with the right origin,
    // and so does having no origin at all. The Blaster has no restriction and stays in world 1;
    // the Dawnwarden stays with Natural, origin 4, which it allows.
    const Case cases[] = {
        {"Class_Veraviri_Soldier", 0, 0, false}, {"Class_Veraviri_Soldier", 0, 1, true},
        {"Class_Veraviri_Soldier", 1, 0, true},  {"Class_Veraviri_Soldier", -1, 0, true},
        {"Class_Blaster", 1, 1, false},          {"Class_Dawnwarden", 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.archetype << " origin " << c.origin << " world " << c.world);
        dialogResetForTests();
        // The list was built once, before the loop, in world 0 and without a playstyle. Changing
        // the world below does not rebuild it, so the soldier can be found in each case.
        creation().archetype = entryFor(c.archetype);
        creation().origin = c.origin < 0 ? nullptr : originList()[size_t(c.origin)];
        creation().roreduzaro = c.world;
        creation().primarySet = &kSet;
        originLeave();
        EXPECT_EQ(creation().archetype == nullptr, c.dropped);
        EXPECT_EQ(creation().primarySet == nullptr, c.dropped);
        EXPECT_EQ(dialogs().size(), c.dropped ? 1u : 0u);
    }
}

TEST_F(CreatorChoices, TheOtherWorldWarnsWhileItsMapsAreStillDownloading) {
    static int stage;
    // The source reports no stage by returning false, which is what stage 0 stands for here. The
    // stage is static so that the captureless lambda can read it.
    stageInfoSetSource([](int* s, float* p) {
        *s = stage;
        *p = 0;
        return stage != 0;
    });
    for (int s : {0, 1, 2, 3, 4}) {
        stage = s;
        dialogResetForTests();
        worldChoose(1);
        EXPECT_EQ(creation().roreduzaro, 1);
        // Stages 1 to 3 queue one warning, 0 and 4 none. The warning does not hold the choice
        // back: the world is 1 in each case.
        EXPECT_EQ(dialogs().size(), s >= 1 && s <= 3 ? 1u : 0u) << "stage " << s;
    }
    worldChoose(0);
    EXPECT_EQ(creation().roreduzaro, 0);
}

TEST_F(CreatorChoices, AnOriginIsFoundByItsExactNameFromTheEnd) {
    // A second Science, at index 5. The search runs from the end and so finds this one and not
    // index 0.
    addOrigin("Science");
    originChooseByName("Science");
    EXPECT_EQ(creation().origin, originList()[5]);
    originChooseByName("science");
    EXPECT_EQ(creation().origin, originList()[5]) << "case counts: unchanged";
}

TEST_F(CreatorChoices, EightArchetypesShowTheDownArrowOnlyUntilScrolled) {
    art("chat_separator_arrow_down.tga", 10, 10);
    pointer(0, 0);
    archetypeMenu();
    auto arrows = [] {
        // Both arrows are drawn with the same sprite name, so the count cannot tell up from down.
        // At scroll 0 and at -54 one arrow shows, and at -20, between the ends, both do.
        int n = 0;
        for (const auto& d : uitest::drawn())
            if (d.name == "chat_separator_arrow_down.tga") ++n;
        return n;
    };
    EXPECT_EQ(arrows(), 1);
    archetypeScroll() = -54;
    pointer(0, 0);
    archetypeMenu();
    EXPECT_EQ(arrows(), 1) << "now only the up arrow";
    archetypeScroll() = -20;
    pointer(0, 0);
    archetypeMenu();
    EXPECT_EQ(arrows(), 2);
}

TEST_F(CreatorChoices, MalformedTableLinesAreReportedAndLeftOut) {
    const char* text =
        "Class_Blaster 2 4,8,10,4,2,2 blaster\n"
        "Class_Brute 0,9 8,9,2,5,2,2 brute\n"      // no playstyle 9
        "Class_Tanker 0 10,7,2,5,3 tanker\n"       // five ratings
        "Class_Scrapper 1 7,11,2,4,2,2 scrapper\n"  // a rating above 10
        "Class_Stalker 1,,2 7,10,2,4,2,2 stalker\n"
        "Class_Dominator 3,5 3,6,6,10,2,5 dominator !\n"
        "   # a comment line\n"
        "Class_Mastermind - 7,3,4,3,5,10 - ?";  // no playstyle, no pictures, unrated, no newline
    EXPECT_FALSE(archetypeTableRead(text, "archetypes.txt"));
    // The Blaster and Mastermind rows remain. One bad line makes the reader return false, but the
    // good ones are still taken, and the comment line is neither counted nor reported.
    EXPECT_EQ(archetypeTableSize(), 2u);
    int ratings[kRatingBars];
    EXPECT_FALSE(archetypeRatings(&classes_[5], ratings)) << "the mastermind row is unrated";
    EXPECT_EQ(ratings[5], 10);
    // The Dominator row names playstyle 5 but was left out for its last field, and the Mastermind
    // row names no playstyle, so the bucket has nothing in it.
    EXPECT_TRUE(playstyleBucket(5).empty());
    // An empty text is a valid table, and it replaces the one read before instead of adding to it.
    EXPECT_TRUE(archetypeTableRead("", "empty"));
    EXPECT_EQ(archetypeTableSize(), 0u);
}

TEST_F(CreatorChoices, TheEditNpcSwitchFinishesEachFirstStepWithItsFirstEntry) {
    g_editNpc = 1;
    creationReset();
    menu(MENU_ORIGIN);
    pointer(0, 0);
    originMenu();
    EXPECT_EQ(creation().origin, originList()[0]);
    EXPECT_EQ(menuRequested(), MENU_PLAYSTYLE);
    menu(MENU_PLAYSTYLE);
    // Set on purpose, because the step has to clear it. Without a playstyle the archetype list is
    // the full one in definition order, and that makes Class_Blaster the first entry below.
    creation().playstyle = &playstyleEntries()[5];
    pointer(0, 0);
    playstyleMenu();
    EXPECT_EQ(creation().playstyle, nullptr);
    EXPECT_EQ(menuRequested(), MENU_ARCHETYPE);
    menu(MENU_ARCHETYPE);
    pointer(0, 0);
    archetypeMenu();
    ASSERT_NE(creation().archetype, nullptr);
    EXPECT_STREQ(creation().archetype->name, "Class_Blaster");
    EXPECT_EQ(creation().appliedClass, &classes_[0]) << "the step's leave action ran";
    EXPECT_EQ(menuRequested(), MENU_POWER) << "origin and archetype chosen: the powers may be entered";
    // A choice already made is kept.
    menu(MENU_ARCHETYPE);
    creation().archetype = entryFor("Class_Tanker");
    pointer(0, 0);
    archetypeMenu();
    EXPECT_STREQ(creation().archetype->name, "Class_Tanker");
    // Neither SetUp nor TearDown touches this global, so the test sets it back for those that
    // follow.
    g_editNpc = 0;
}

TEST_F(CreatorChoices, BackOnTheOriginReturnsToTheCharacterList) {
    static int shown;
    shown = 0;
    const UiFrontendHooks saved = uiFrontendHooks();
    // A copy with one hook replaced, so the others keep working during the test. The saved set
    // goes back at the end because the hooks are global.
    UiFrontendHooks hooks = saved;
    hooks.showCharacterList = [] { ++shown; };
    uiSetFrontendHooks(hooks);
    static const SelectionEntry archetype{};
    creation().archetype = &archetype;
    menu(MENU_ORIGIN);
    pointer(55, 741, true);
    originMenu();
    EXPECT_EQ(menuRequested(), MENU_LOGIN);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(creation().archetype, &archetype) << "nothing of the creation state is dropped";
    uiSetFrontendHooks(saved);
}

TEST_F(CreatorChoices, TheChosenClassPictureSitsInItsDropShadow) {
    art("archetypeshots_blaster_0", 120, 90);
    art("archetypeshots_dropshadow_corner1", 8, 8);
    art("archetypeshots_dropshadow_corner1_horizontal", 4, 8);
    art("archetypeshots_dropshadow_corner1_vertical", 8, 4);
    archetypeListBuild();
    creation().archetype = entryFor("Class_Blaster");
    // Empties the sprite list, so the sprites examined below come from this one frame.
    spriteListReset();
    pointer(0, 0);
    archetypeMenu();
    const std::vector<uitest::Drawn> sprites = uitest::drawn();
    const uitest::Drawn* picture = uitest::findDrawn(sprites, "archetypeshots_blaster_0");
    ASSERT_NE(picture, nullptr);
    int corners = 0;
    for (const uitest::Drawn& d : sprites) {
        // The whole name is compared, so the horizontal and vertical edge pieces, whose names
        // begin the same way, are not counted as corners.
        if (d.name != "archetypeshots_dropshadow_corner1") continue;
        ++corners;
        EXPECT_LT(d.depth, picture->depth) << "under the picture";
        // A corner has to end by the picture's left edge or begin at its right edge, with half a
        // unit to spare. For a picture from x 100 to 220, a corner 8 wide may start at 92.5 or
        // less, or at 219.5 or more.
        const bool outside = d.x + d.w <= picture->x + 0.5f || d.x >= picture->x + picture->w - 0.5f;
        EXPECT_TRUE(outside) << "a corner beside the picture, at x " << d.x;
    }
    EXPECT_EQ(corners, 4);
    const uitest::Drawn* top = uitest::findDrawn(sprites, "archetypeshots_dropshadow_corner1_horizontal");
    ASSERT_NE(top, nullptr);
    // The edge art is 4 wide, so matching the picture's width shows that it was stretched along
    // the side.
    EXPECT_NEAR(top->w, picture->w, 0.5f) << "an edge as long as the picture";
}

}  // namespace
