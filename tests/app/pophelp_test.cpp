// Pop-up help: numbering of the definitions, the 4-bit states, activation with its queue of
// five and pending texts, the server's reset, the per-frame checks and the icons' slide.
#include "app/pophelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"

namespace {

// Stands in for the player, options, windows and server that the pop-up help code talks to. The
// first block is input a test sets or that the code writes through pointers, and the vectors log
// the calls made. Eight states share each word of states, and queue holds entry numbers with 0 for
// a free place.
struct World {
    uint32_t states[kPopHelpStateWords] = {};
    uint32_t queue[kPopHelpQueueSize] = {};
    bool hasPlayer = true;
    bool gameView = true;
    int options[128] = {};
    int map = 1;
    float health = 100;
    bool roreduzaro = false;
    std::vector<std::pair<int, int>> sent;  // (number, state)
    // Each element is a copy of the whole queue as it stood at one send, so its size counts the
    // sends and back() is the newest.
    std::vector<std::vector<int>> latest;
    std::vector<std::string> sounds, shown, closed, chat, console;
    std::vector<float> iconY;
    bool iconsOpen = true, textOpen = false;
    int clickIcon = -1;  // the icon position clicked this frame
    std::string button;  // the text window's button clicked this frame
    std::string text;    // what the text window drew
};
// The service lambdas below capture nothing, so they reach the current test's World through this
// pointer. It must be set before any of them is called.
World* w = nullptr;

// Builds one definition on the heap, zeroed first so that fields not named here stay null or zero.
// The strings are separate copies because writeDefs later hands the definition to a list that it
// clears as a whole.
PopHelpDef* def(const char* tag, const char* title, bool inYourFace, const char* sound = nullptr) {
    auto* d = static_cast<PopHelpDef*>(calloc(1, sizeof(PopHelpDef)));
    d->tag = tag ? strdup(tag) : nullptr;
    d->displayTitle = title ? strdup(title) : nullptr;
    d->displayText = strdup("Body text");
    d->soundName = sound ? strdup(sound) : nullptr;
    d->inYourFace = inYourFace;
    return d;
}

// Wires the fakes into the help code and the shared services. The lambdas look at w on each call,
// so a test can change World afterwards without installing again; after popHelpResetForTests the
// tests do call it again.
void install() {
    PopHelpServices s;
    // Hands out pointers into World, not copies, so the state and queue changes made by the code
    // show up directly in the test's arrays.
    s.player = [](PopHelpPlayer* out) {
        if (!w->hasPlayer) return false;
        out->states = w->states;
        out->queue = w->queue;
        out->hasCharacter = true;
        out->entityId = 4;
        out->health = w->health;
        out->roreduzaro = w->roreduzaro;
        out->heroName = "Veraviri";
        return true;
    };
    s.mapId = [] { return w->map; };
    s.sendState = [](int n, int st) { w->sent.emplace_back(n, st); };
    s.sendLatest = [](const int q[kPopHelpQueueSize]) { w->latest.emplace_back(q, q + kPopHelpQueueSize); };
    s.playSound = [](const char* name) { w->sounds.emplace_back(name); };
    // Any window shown counts as the text window, and windowClose undoes it. windowOpen then
    // answers from the same flag, so the code sees the result of its own calls.
    s.windowShow = [](const char* name) { w->shown.emplace_back(name); w->textOpen = true; };
    s.windowClose = [](const char* name) { w->closed.emplace_back(name); w->textOpen = false; };
    s.windowOpen = [](int id) { return id == kPopHelpWindowIcons ? w->iconsOpen : w->textOpen; };
    s.windowDims = [](int, PopHelpWindowDims* out) {
        *out = PopHelpWindowDims{100, 50, 10, 300, 200, 1};
        return true;
    };
    s.spriteHeight = [](const char*) { return 30.0f; };
    // The glow sprite is left out of the log so that each icon adds exactly one y, which lets the
    // slide test count icons by the size of iconY.
    s.drawSprite = [](const char* sprite, float, float y, float, float, int) {
        if (std::strcmp(sprite, "Pop_Help_Icon_On_Alert_Glow") != 0) w->iconY.push_back(y);
    };
    s.drawText = [](const char* text, float, float, float, float, float) { w->text = text; };
    // Icons at rest start at y 50 and stand 40 apart, so position 1 is clicked at y 90. The
    // comparison is exact: an icon still sliding at another y gets no click.
    s.mouseClicked = [](float, float y, float, float) {
        return w->clickIcon >= 0 && y == 50 + float(w->clickIcon) * 40;
    };
    s.button = [](const char* name, float, float, float, float) { return w->button == name; };
    popHelpSetServices(s);

    // The current table is fetched, one function replaced and the table put back, so the other
    // option services keep what they had. The UI and chat tables are treated the same way.
    OptionServices o = svcOptions();
    o.get = [](int id) { return id >= 0 && id < 128 ? w->options[id] : 0; };
    svcSetOptions(o);
    UiServices ui = svcUi();
    ui.gameViewActive = [] { return w->gameView; };
    svcSetUi(ui);
    ChatServices chat = svcChat();
    chat.systemMessage = [](const char* text, int) { w->chat.emplace_back(text); };
    svcSetChat(chat);
    conSetLinePrinter([](const char* line) { w->console.emplace_back(line); });
}

class PopHelp : public vtrtest::GameFolder {
protected:
    // The order matters: the base class comes first, then a fresh World with w pointing at it,
    // then both resets, and install last so that its services are the ones left in place.
    void SetUp() override {
        GameFolder::SetUp();
        world = World{};
        w = &world;
        popHelpResetForTests();
        svcResetAll();
        install();
    }
    // w goes null only after the resets and the printer's removal, since the installed lambdas
    // dereference it without a check.
    void TearDown() override {
        popHelpResetForTests();
        svcResetAll();
        conSetLinePrinter(nullptr);
        w = nullptr;
        GameFolder::TearDown();
    }
    // Writes the definitions as the binary file that the loader reads. Their order counts, because
    // names without a number in the attribute file are numbered in this order. ASSERT_TRUE returns
    // from this helper alone, not from the calling test.
    void writeDefs(std::initializer_list<PopHelpDef*> defs) {
        PopHelpDefList list{};
        for (PopHelpDef* d : defs) eaPush(&list.defs, d);
        std::filesystem::create_directories(dir.file("data/bin"));
        std::string path = "/" + dir.file("data/bin/PopHelp.bin");
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), ParsePopHelpDefList, &list, nullptr, 0));
        StructClearFields(ParsePopHelpDefList, &list);
    }
    void writeNumbers(const std::string& text) {
        std::filesystem::create_directories(dir.file("data/server/db/templates"));
        put("data/server/db/templates/pophelp.attribute", text);
    }
    // Eight non-pushy hints and two in the player's face, numbered 1..10.
    void loadStandard() {
        // The numbers follow the order of the definitions, so a queue holding 7 means Face1 and 8
        // means Face2. The two CODEPH_ entries are the ones the per-frame checks trigger.
        writeNumbers("1 A1\n2 A2\n3 A3\n4 A4\n5 A5\n6 A6\n7 Face1\n8 Face2\n9 CODEPH_HP\n10 CODEPH_POP_HELP\n");
        writeDefs({def("A1", "T1", false), def("A2", "T2", false), def("A3", "T3", false), def("A4", "T4", false),
                   def("A5", "T5", false), def("A6", "T6", false), def("Face1", "TF1", true, "ding"),
                   def("Face2", "TF2", true), def("CODEPH_HP", "THP", false), def("CODEPH_POP_HELP", "TPH", false)});
        load();
        ASSERT_TRUE(popHelpLoaded());
    }
    // Sets the data folder up again before loading, so a test can write new files and load several
    // times.
    void load() {
        fileResetForTests();
        fileDataDirInit();
        popHelpLoad();
    }
    // Reads a state through a player made of just the two arrays. An unknown name has index -1,
    // for which popHelpGetState also answers -1, so it can't be mistaken for a real state.
    int state(const char* name) {
        PopHelpPlayer p{};
        p.states = world.states;
        p.queue = world.queue;
        return popHelpGetState(&p, popHelpFindIndex(name));
    }
    std::vector<int> queue() { return std::vector<int>(world.queue, world.queue + kPopHelpQueueSize); }

    World world;
};

TEST_F(PopHelp, NumbersComeFromTheAttributeFileAndNewNamesFollowTheHighest) {
    // The highest number in the file is 40, on the last line, so new names start at 41 even though
    // 12 comes first. The line of three words and the one without a number are there to be passed
    // over.
    writeNumbers("12 Known\nthree words here\nnotanumber Other\n40 CODEPH_HP\n");
    writeDefs({def("Known", "Ignored", false), def(nullptr, "TitleOnly", false), def("Fresh", "X", false),
               def(nullptr, nullptr, false), def("CODEPH_HP", "Health", false)});
    load();
    EXPECT_EQ(popHelpFindIndex("Known"), 12);
    EXPECT_EQ(popHelpFindIndex("TitleOnly"), 41);  // the title names an entry without a tag
    EXPECT_EQ(popHelpFindIndex("Fresh"), 42);
    // An entry with a tag is found by the tag alone; its title is no second name.
    EXPECT_EQ(popHelpFindIndex("Ignored"), -1);
    EXPECT_EQ(popHelpFindIndex("Other"), -1);
    ASSERT_NE(popHelpEntry(42), nullptr);
    EXPECT_STREQ(popHelpEntry(42)->tag, "Fresh");
    EXPECT_EQ(popHelpEntry(13), nullptr);
    EXPECT_EQ(popHelpEntry(-1), nullptr);
    EXPECT_EQ(popHelpEntry(kPopHelpEntries), nullptr);

    // Numbers past the array keep their name but never show.
    popHelpResetForTests();
    install();
    // 1023 is the last valid index, so the next new name gets 1024. The second line claims the
    // same number for a name without a definition, and entry 1023 must still be Last.
    writeNumbers("1023 Last\n1023 Again\n");
    writeDefs({def("Last", "L", false), def("Beyond", "B", false)});
    load();
    EXPECT_EQ(popHelpFindIndex("Beyond"), 1024);
    // The std::string makes this compare the text and not the two pointers.
    EXPECT_EQ(popHelpEntry(1023)->tag, std::string("Last"));
    EXPECT_FALSE(popHelpTrigger("Beyond"));
}

TEST_F(PopHelp, MissingFilesAreReportedOnTheConsole) {
    load();
    EXPECT_NE(std::find(world.console.begin(), world.console.end(), "Couldn't load pop-help."),
              world.console.end());
    EXPECT_NE(std::find(world.console.begin(), world.console.end(),
                        "ERROR: Can't open server/db/templates/pophelp.attribute"),
              world.console.end());
    // With nothing loaded, a trigger is refused even for a name the code itself uses.
    EXPECT_FALSE(popHelpTrigger("CODEPH_HP"));

    // The developers' copy of the attribute file is read only from the folder set for it.
    popHelpResetForTests();
    install();
    std::filesystem::create_directories(dir.file("data/devdata/attributes"));
    put("data/devdata/attributes/pophelp.attribute", "7 Solo\n");
    writeDefs({def("Solo", "S", false)});
    // The folder has to be set after the reset and before the load that uses it.
    popHelpSetAttributeFallbackFolder("devdata/attributes");
    load();
    EXPECT_EQ(popHelpFindIndex("Solo"), 7);

    // Defs without the attribute file number from 1.
    popHelpResetForTests();
    install();
    writeDefs({def("Solo", "S", false)});
    load();
    // The developers' file with "7 Solo" is still on disk here. Getting 1 and not 7 shows that
    // popHelpResetForTests also forgets the fallback folder.
    EXPECT_EQ(popHelpFindIndex("Solo"), 1);
}

TEST_F(PopHelp, StatesPackFourBitsAnEntryAndIgnoreNumbersOutside) {
    PopHelpPlayer p{};
        p.states = world.states;
        p.queue = world.queue;
    popHelpSetState(0, 4, &p);
    popHelpSetState(9, 3, &p);
    popHelpSetState(15, 2, &p);
    popHelpSetState(1023, 1, &p);
    popHelpSetState(-1, 4, &p);
    popHelpSetState(1024, 4, &p);
    EXPECT_EQ(world.states[0], 0x00000004u);
    // Entry n lives in word n / 8 at bit 4 * (n % 8). Entry 9 puts 3 at bit 4 of word 1, giving
    // 0x30, and entry 15 puts 2 at bit 28, giving 0x20000000. Entry 1023 lands at bit 28 of word
    // 127, the last word.
    EXPECT_EQ(world.states[1], 0x20000030u);
    EXPECT_EQ(world.states[127], 0x10000000u);
    EXPECT_EQ(popHelpGetState(&p, 9), 3);
    EXPECT_EQ(popHelpGetState(&p, -5), -1);
    EXPECT_EQ(popHelpGetState(&p, 1024), -1);
    EXPECT_EQ(popHelpGetState(nullptr, 0), -1);
    popHelpSetState(9, 0, &p);
    // Writing 0 clears the entry's own four bits and leaves entry 15 in the same word alone.
    EXPECT_EQ(world.states[1], 0x20000000u);
}

TEST_F(PopHelp, AHintShowsOnceAndTheSwitchOffAnswersWithoutChange) {
    loadStandard();
    vtrtest::ErrorCapture errors;
    EXPECT_TRUE(popHelpTrigger("A1"));
    EXPECT_EQ(state("A1"), kPopHelpSeen);
    // The queue stores the entry's number from the attribute file, here 1 for A1.
    EXPECT_EQ(queue(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(world.sent, (std::vector<std::pair<int, int>>{{1, kPopHelpSeen}}));
    ASSERT_EQ(world.latest.size(), 1u);
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"clue1"}));
    EXPECT_EQ(world.chat.size(), 1u);
    EXPECT_FALSE(popHelpTrigger("A1"));  // seen once is enough
    EXPECT_EQ(world.sent.size(), 1u);

    world.options[kOptionPopHelpDisable] = 1;
    world.sent.clear();
    // With the option on, the trigger still answers true, yet the state stays at never and nothing
    // goes to the server.
    EXPECT_TRUE(popHelpTrigger("A2"));
    EXPECT_EQ(state("A2"), kPopHelpNever);
    EXPECT_TRUE(world.sent.empty());

    EXPECT_FALSE(popHelpTrigger("CODEPH_Unknown"));
    EXPECT_FALSE(popHelpTrigger("Unknown"));
    // An unknown name with the CODEPH_ prefix is reported as missing, any other unknown name as
    // bad. Both triggers return false.
    EXPECT_TRUE(errors.saw("POP HELP:  Missing pop help 'CODEPH_Unknown'"));
    EXPECT_TRUE(errors.saw("POP HELP:  Bad pop help 'Unknown'"));
    EXPECT_FALSE(popHelpActivate(-3));
}

TEST_F(PopHelp, ASixthHintWaitsAndIsQueuedWhenAQueuedOneCloses) {
    loadStandard();
    for (const char* n : {"A1", "A2", "A3", "A4", "A5"}) ASSERT_TRUE(popHelpTrigger(n));
    // The trigger answers true although the queue is full: the hint is accepted and marked as
    // waiting.
    EXPECT_TRUE(popHelpTrigger("A6"));
    EXPECT_EQ(state("A6"), kPopHelpWaiting);
    EXPECT_EQ(world.latest.size(), 5u);  // a waiting hint sends no queue

    // Open the second icon's text, then close it: the waiting hint takes the free slot.
    world.clickIcon = 1;
    // Position 1 is the second icon, A2. The click holds until clickIcon is set back to -1, so it
    // is cleared right after this one draw.
    popHelpDrawIcons();
    world.clickIcon = -1;
    // current is a position in the queue, not an entry number: A2 has number 2 but sits at
    // position 1.
    EXPECT_EQ(popHelpClient()->current, 1);
    EXPECT_TRUE(world.textOpen);
    EXPECT_EQ(state("A2"), kPopHelpShown);
    // No button is pressed yet, so this call just draws the body; the next one handles the close.
    popHelpDrawText();
    EXPECT_EQ(world.text, "Body text");
    world.button = "ClosePopHelpButton";
    popHelpDrawText();
    EXPECT_EQ(state("A2"), kPopHelpDismissed);
    // Removing 2 from {1, 2, 3, 4, 5} moves the later entries up one place, and the waiting 6
    // takes the freed last place.
    EXPECT_EQ(queue(), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(state("A6"), kPopHelpSeen);
    EXPECT_EQ(popHelpClient()->current, -1);
    EXPECT_FALSE(world.textOpen);
    EXPECT_EQ(world.latest.back(), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST_F(PopHelp, AHintInTheFaceWaitsForTheOpenTextAndBumpsTheLastOfAFullQueue) {
    loadStandard();
    ASSERT_TRUE(popHelpTrigger("Face1"));
    EXPECT_EQ(state("Face1"), kPopHelpShown);
    EXPECT_EQ(popHelpClient()->current, 0);
    // The definition's own sound is played first, then the common one. A1 in the earlier test has
    // no sound of its own and plays just clue1.
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"ding", "clue1"}));
    ASSERT_TRUE(popHelpTrigger("Face2"));
    EXPECT_EQ(state("Face2"), kPopHelpWaiting);
    EXPECT_EQ(queue(), (std::vector<int>{7, 0, 0, 0, 0}));

    world.button = "ClosePopHelpButton";
    popHelpDrawText();
    world.button.clear();
    EXPECT_EQ(state("Face1"), kPopHelpDismissed);
    // Closing Face1 frees the text window, so the waiting Face2 is queued and opened in the same
    // call, again at position 0.
    EXPECT_EQ(queue(), (std::vector<int>{8, 0, 0, 0, 0}));
    EXPECT_EQ(popHelpClient()->current, 0);
    EXPECT_TRUE(world.textOpen);

    // Hide leaves it queued; a full queue then gives its last place to a hint in the face.
    world.button = "HidePopHelpButton";
    popHelpDrawText();
    world.button.clear();
    EXPECT_EQ(popHelpClient()->current, -1);
    for (const char* n : {"A1", "A2", "A3", "A4"}) ASSERT_TRUE(popHelpTrigger(n));
    // Entry 7 uses bits 28 to 31 of word 0, so the mask sets its state from dismissed back to
    // never and leaves the others as they are.
    world.states[0] &= ~0xF0000000u;  // Face1 (7) may come again for the test
    ASSERT_TRUE(popHelpTrigger("Face1"));
    // The queue was {8, 1, 2, 3, 4}. Face1 takes the last place from A4, which goes back to
    // waiting and is not lost, and the text opens at position 4.
    EXPECT_EQ(state("A4"), kPopHelpWaiting);
    EXPECT_EQ(queue(), (std::vector<int>{8, 1, 2, 3, 7}));
    EXPECT_EQ(popHelpClient()->current, 4);

    // The forced switch-off only queues the icon.
    world.options[kOptionForcedPopHelpDisable] = 1;
    // The server's reset empties the queue and the states, so Face2 can be triggered afresh below.
    receivePopHelpReset();
    EXPECT_EQ(queue(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(state("Face1"), kPopHelpNever);
    // Cleared by hand so that the check at the end can see whether the trigger itself opens the
    // window.
    world.textOpen = false;
    ASSERT_TRUE(popHelpTrigger("Face2"));
    // Seen, not shown: with the forced option on, even a hint in the face gets an icon and no open
    // text.
    EXPECT_EQ(state("Face2"), kPopHelpSeen);
    EXPECT_FALSE(world.textOpen);
}

// Entering a character shows no entry's text; the queue stays.
TEST_F(PopHelp, EnteringACharacterShowsNoEntrysText) {
    loadStandard();
    ASSERT_TRUE(popHelpTrigger("Face1"));
    ASSERT_EQ(popHelpClient()->current, 0);
    // Drops the position of the shown text but must not touch the queue, so Face1 still has its
    // icon afterwards.
    popHelpResetCurrent();
    EXPECT_EQ(popHelpClient()->current, -1);
    EXPECT_EQ(queue(), (std::vector<int>{7, 0, 0, 0, 0}));
}

TEST_F(PopHelp, TheFrameChecksLostHealthAndANewMap) {
    loadStandard();
    // The first check has no earlier health to compare with, so it can't report a loss. It is also
    // frame 1 of 5 on the map.
    popHelpCheck();  // remembers the health; the map counts its first frame
    world.health = 90;
    // Frame 2: health fell from 100 to 90 since the last check, which triggers the health hint.
    popHelpCheck();
    EXPECT_EQ(state("CODEPH_HP"), kPopHelpSeen);
    // Frames 3 and 4, one short of the intro hint.
    for (int i = 0; i < 2; ++i) popHelpCheck();
    EXPECT_EQ(state("CODEPH_POP_HELP"), kPopHelpNever);
    popHelpCheck();  // the fifth frame on the map
    EXPECT_EQ(state("CODEPH_POP_HELP"), kPopHelpSeen);

    // Outside the game view the remembered map is forgotten; a Roreduzaro skips the intro.
    receivePopHelpReset();
    world.roreduzaro = true;
    // One check outside the view is needed here: the map number is still 1, so without it the code
    // would see no new map and not count five frames again.
    world.gameView = false;
    popHelpCheck();
    world.gameView = true;
    for (int i = 0; i < 5; ++i) popHelpCheck();
    // The intro is marked as dismissed outright, without passing through the queue or a click.
    EXPECT_EQ(state("CODEPH_POP_HELP"), kPopHelpDismissed);
}

TEST_F(PopHelp, IconsSlideUpOverFiveFramesAfterOneLeaves) {
    loadStandard();
    for (const char* n : {"A1", "A2", "A3"}) ASSERT_TRUE(popHelpTrigger(n));
    world.clickIcon = 0;
    // Opens A1 at position 0; closing it below leaves A2 and A3 to move up.
    popHelpDrawIcons();
    world.clickIcon = -1;
    world.button = "ClosePopHelpButton";
    popHelpDrawText();
    world.button.clear();
    // Two icons are left; the one at position 0 and below slide by 6, 5, 4, 3, 2 sixths.
    std::vector<float> firstIcon;
    // Seven frames cover the five of the slide and two more to show that the icon then stays put.
    for (int frame = 0; frame < 7; ++frame) {
        world.iconY.clear();
        popHelpDrawIcons();
        ASSERT_EQ(world.iconY.size(), 2u);
        firstIcon.push_back(world.iconY[0]);
    }
    // The offset is a share of the sprite height of 30, added to the resting y of 50: 6/6 gives
    // 80, 5/6 gives 75, and so on down to 2/6, which gives 60. The sixth frame goes straight to
    // 50, with no stop at 55.
    EXPECT_EQ(firstIcon, (std::vector<float>{80, 75, 70, 65, 60, 50, 50}));
}

}  // namespace
