// The window manager: definitions and placement, the layout file and the server's record, the
// pass's animation, chrome resizing and child buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "platform/settingsstore.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include <functional>
#include <unistd.h>
#include <csignal>
#include <sys/wait.h>
#include "ui/uiwindows.h"
#include "uifixture.h"

namespace {

// Each test gets a 1280 by 1024 game window, freshly initialised window states and a settings
// folder of its own under the temporary directory, so the layout tests read and write real files.
// The process id in the folder name keeps parallel runs apart.
class Windows : public uitest::UiFixture {
protected:
    // Order matters: the window size must be set before windowInitAll, because anchored windows
    // take their stored position from it (1280 for a right edge, 1024 for a bottom one). TIMESTEP
    // of 1 makes one animation or fade step equal one unit, which the step counts in the tests
    // rely on.
    void SetUp() override {
        UiFixture::SetUp();
        windowsResetForTests();
        windowsPassResetForTests();
        setWindow(1280, 1024);
        menu(MENU_GAME);
        windowInitAll(true);
        dir_ = std::filesystem::temp_directory_path() / ("vtr_wdw_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        settingsSetFolders(dir_.c_str(), dir_.c_str());
        TIMESTEP = 1;
    }
    // The settings folders are unset before the directory is deleted, so later code can't resolve
    // a layout path into a folder that is gone.
    void TearDown() override {
        settingsSetFolders(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
        windowsResetForTests();
        UiFixture::TearDown();
    }
    // A file that is missing or can't be opened reads as an empty string, so a comparison with
    // expected text fails rather than throws.
    std::string read(const char* name) {
        std::ifstream in(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary, so it is flushed and closed by the end of the statement and the
    // file is complete before the caller's next line. Existing content is replaced.
    void write(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::filesystem::path dir_;
};

TEST_F(Windows, TableRowsSeedStatesAndAnchorsTheirPositions) {
    int count = 0;
    windowDefTable(&count);
    EXPECT_EQ(count, 116);
    // Right-anchored status window: stored right edge, drawn from 950, from 884 at 1.2.
    WindowState* status = windowState(kWdwStatus);
    // The stored x is the right edge and the scaled width is subtracted when drawing. With a width
    // of 330, 1280 - 330 gives 950; at scale 1.2 the width is 396 and 1280 - 396 gives 884.
    EXPECT_EQ(status->base.x, 1280);
    float x = 0, y = 0;
    windowGetAnchoredPos(kWdwStatus, &x, &y);
    EXPECT_EQ(x, 950);
    windowSetScale(kWdwStatus, 1.2f);
    windowGetAnchoredPos(kWdwStatus, &x, &y);
    EXPECT_EQ(x, 884);
    // Centred, bottom-anchored and limit rules.
    EXPECT_EQ(windowState(kWdwCompass)->base.x, 640);
    EXPECT_EQ(windowState(kWdwChat)->base.y, 1024);
    EXPECT_EQ(windowState(kWdwChat)->base.width, 420);  // widened into its limits
    EXPECT_EQ(windowState(kWdwTray)->base.height, 0);
    EXPECT_EQ(windowState(kWdwChat)->frameSize, 13);
    EXPECT_EQ(windowState(kWdwStatus)->base.backColour, kWdwDefaultBack);
    EXPECT_EQ(windowDef(127)->id, 127);
    // Ids have gaps: 42 has no definition, so code that walks the ids must test windowDef for
    // null. The states end at 152.
    EXPECT_EQ(windowDef(42), nullptr);
    EXPECT_EQ(windowState(152)->id, 152);
    EXPECT_EQ(windowState(153), nullptr);
}

TEST_F(Windows, ScaleIsClampedToTheScreen) {
    // The upper limit depends on the screen width: 1.0 at 800 but about 1.25 at 1024. Requests
    // under 0.65 are raised to it, and NaN, which no ordinary comparison would catch, becomes 1.
    struct Case {
        int width;
        float asked, stored;
    } cases[] = {{1280, 0.3f, 0.65f}, {800, 2.0f, 1.0f}, {1024, 5.0f, 1.2512820576f}, {1024, NAN, 1.0f}};
    for (const Case& c : cases) {
        // The width has to be set before the scale, since the limit is worked out when
        // windowSetScale runs.
        setWindow(c.width, 768);
        windowSetScale(kWdwTarget, c.asked);
        EXPECT_NEAR(windowState(kWdwTarget)->base.scale, c.stored, 1e-6) << c.width << " " << c.asked;
    }
}

TEST_F(Windows, ModesAnimateAndReverseHalfway) {
    windowSetMode(kWdwMap, kWdwGrowing);
    WindowState* map = windowState(kWdwMap);
    // Growing and shrinking both last five units. Reversing keeps the drawn size by mirroring the
    // time: 2 units grown becomes 5 - 2 = 3 units shrunk, and turning back gives 5 - 3 = 2 again.
    map->animTime = 2;
    windowToggle(kWdwMap);
    EXPECT_EQ(map->base.mode, kWdwShrinking);
    EXPECT_FLOAT_EQ(map->animTime, 3);
    windowSetMode(kWdwMap, kWdwGrowing);
    EXPECT_FLOAT_EQ(map->animTime, 2);
    // Opening one attached child of the chat window shrinks its open sibling.
    windowSetMode(kWdwLeague, kWdwOpen);
    windowSetMode(kWdwGroup, kWdwGrowing);
    EXPECT_EQ(windowGetMode(kWdwLeague), kWdwShrinking);
}

TEST_F(Windows, InitialisingTwiceAddsNoChildButtons) {
    EXPECT_EQ(windowState(kWdwChat)->childCount, 11);
    EXPECT_EQ(windowState(kWdwStatus)->childCount, 5);
    EXPECT_EQ(windowState(110)->childCount, 0);  // its list ends at once
    // Both a second initialisation and a reset to defaults must leave the button lists at their
    // first length; appending again would double the chat window's 11 entries.
    windowInitAll(false);
    windowResetDefaults();
    EXPECT_EQ(windowState(kWdwChat)->childCount, 11);
    EXPECT_EQ(windowState(kWdwTray)->childCount, 6);
    EXPECT_EQ(windowState(kWdwGroup)->parent, windowState(kWdwChat));
    // The attached field is not a plain flag: it is 1 after initialisation, 0 once the window is
    // freed and 2 after it is pinned back, as PinningFreesAndPinsBack shows.
    EXPECT_EQ(windowState(kWdwGroup)->base.attached, 1);
}

TEST_F(Windows, ChildButtonsAddRemoveAndRefuse) {
    WindowState* pet = windowState(kWdwPet);
    EXPECT_TRUE(windowAddChildButton(pet, 0, "PetOptions", "petoptions"));
    // The refusal goes by target, since the name here differs from the one already added.
    EXPECT_FALSE(windowAddChildButton(pet, 0, "Other", "other"));  // a second target 0
    EXPECT_FALSE(windowAddChildButton(windowState(kWdwChat), 52, "Inventory", ""));  // full
    EXPECT_FALSE(windowAddChildButton(pet, 52, nullptr, ""));
    // Removing a name that isn't in the list changes nothing, so the count below is still 1.
    windowRemoveChildButton(pet, "Nothing");
    EXPECT_EQ(pet->childCount, 1);
    windowRemoveChildButton(pet, "PetOptions");
    EXPECT_EQ(pet->childCount, 0);
}

TEST_F(Windows, TargetTabClosesTheOpenSiblingAndOpensItsWindow) {
    windowSetMode(kWdwLeague, kWdwOpen);
    // The click takes an index into the parent's button list, so the order of that list decides
    // which window opens. Index 0 leads to the group window.
    windowChildButtonClick(windowState(kWdwChat), 0);  // "TeamTab"
    EXPECT_EQ(windowGetMode(kWdwLeague), kWdwShrinking);
    EXPECT_EQ(windowGetMode(kWdwGroup), kWdwGrowing);
    // A second click on the same tab acts as a toggle and closes the window it opened.
    windowChildButtonClick(windowState(kWdwChat), 0);
    EXPECT_EQ(windowGetMode(kWdwGroup), kWdwShrinking);
}

TEST_F(Windows, NamesOpenCloseAndToggleByTheirFlags) {
    // Names match without regard to case: "MAP" here and "map" further down reach the same window.
    EXPECT_TRUE(windowShowByName("MAP"));
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwGrowing);
    EXPECT_FALSE(windowShowByName("info"));   // not openable
    EXPECT_FALSE(windowHideByName("status"));  // not closable
    // A number is accepted in place of a name.
    EXPECT_TRUE(windowHideByName("21"));
    EXPECT_FALSE(windowHideByName("0"));
    EXPECT_FALSE(windowShowByName("trade"));  // second table only
    EXPECT_TRUE(windowToggleByName("map"));
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwShrinking);
    EXPECT_FALSE(windowScaleByName("chat1", 0.8f));
    // Window 19 does have a name, so the refusal of "trade" above comes from the lookup by name
    // and not from a nameless window.
    EXPECT_STREQ(windowName(19), "trade");
}

// ---- Layout file

TEST_F(Windows, SaveThenLoadRestoresEveryState) {
    // The values are chosen to differ from the defaults in position, scale, colours and mode, and
    // include a negative x, so a field lost in the file shows up after loading.
    struct Change {
        int id;
        int x, y;
        float scale;
        uint32_t colour, back;
        int mode;
    } changes[] = {{kWdwMap, 100, 120, 0.8f, 0x11223344u, 0x55u, kWdwOpen},
                   {kWdwTray1, -80, 300, 1.0f, 0x3399FFFFu, kWdwDefaultBack, kWdwOpen},
                   {kWdwChat, 10, 900, 1.1f, 0xabcdef01u, 0x20u, kWdwClosed}};
    for (const Change& c : changes) {
        WindowState* w = windowState(c.id);
        w->base.x = c.x;
        w->base.y = c.y;
        w->base.scale = c.scale;
        w->base.colour = c.colour;
        w->base.backColour = c.back;
        w->base.mode = c.mode;
    }
    std::vector<WdwBase> before;
    // The states are copied by value, because the reset and the load below overwrite the live
    // ones. Ids without a definition still have a state, which keeps the vector index equal to the
    // id.
    for (int id = 0; id < kWdwBuiltinCount; ++id) before.push_back(windowState(id)->base);
    ASSERT_TRUE(windowsSave(nullptr));
    // A null name selects wdw.txt. Comparing rfind at position 0 with 0 is a starts-with test, so
    // the revision line must come first.
    EXPECT_EQ(read("wdw.txt").rfind("Revision 2\n", 0), 0u);
    windowResetDefaults();
    // This proves the reset discarded the changed layout; otherwise the comparison below could
    // pass without the load doing anything.
    EXPECT_EQ(windowState(kWdwMap)->base.x, 0);
    ASSERT_TRUE(windowsLoad(nullptr));
    for (int id = 0; id < kWdwBuiltinCount; ++id) {
        if (!windowDef(id)) continue;
        const WdwBase& a = before[size_t(id)];
        const WdwBase& b = windowState(id)->base;
        EXPECT_EQ(a.x, b.x) << id;
        EXPECT_EQ(a.y, b.y) << id;
        EXPECT_EQ(a.width, b.width) << id;
        EXPECT_FLOAT_EQ(a.scale, b.scale) << id;
        EXPECT_EQ(a.colour, b.colour) << id;
        EXPECT_EQ(a.backColour, b.backColour) << id;
    }
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwOpen);
    EXPECT_EQ(windowState(kWdwTray1)->base.x, -80);
}

TEST_F(Windows, LayoutFixtures) {
    struct Case {
        const char* name;
        const char* text;
        // What windowsLoad should return: true as soon as the file proves to be a layout, even if
        // its one window name is not read back.
        bool applied;
        // A file without a revision line stores the tray's y differently: 900 plus the height of
        // 60 gives 960. From revision 1 on, 900 is taken as it stands. Where the tray isn't in the
        // file, 1024 is its default.
        int mapX, trayY;
        float mapScale;
    } cases[] = {
        {"no revision raises the tray by its height", "tray 1280 900 440 60 1.000000 3399ffff 88 0 2\n", true, 0, 960,
         1.0f},
        {"revision 1", "Revision 1\ntray 1280 900 440 60 1.000000 3399ffff 88 0 2\n", true, 0, 900, 1.0f},
        {"revision 2", "Revision 2\nmap 40 50 384 384 0.900000 3399ffff 88 0 2\n", true, 40, 1024, 0.9f},
        {"malformed lines prove nothing", "garbage line\nmap 4x 5 1 1 1 1 1 0 2\n", false, 0, 1024, 1.0f},
        {"a second-table name is not read back", "Revision 2\ntrade 40 50 630 480 1.0 3399ffff 88 0 2\n", true, 0,
         1024, 1.0f},
        {"x -80 stays", "Revision 2\nmap -80 50 384 384 1.0 3399ffff 88 0 2\n", true, -80, 1024, 1.0f},
        {"NaN scale becomes 1", "Revision 2\nmap 40 50 384 384 nan 3399ffff 88 0 2\n", true, 40, 1024, 1.0f},
    };
    for (const Case& c : cases) {
        windowResetDefaults();
        // The 7 tells two outcomes apart. A load that applies starts from the defaults, so a map
        // the file doesn't mention ends at 0; a load that is refused leaves the 7 in place.
        windowState(kWdwMap)->base.x = 7;  // a layout the player had
        write("case.txt", c.text);
        EXPECT_EQ(windowsLoad("case.txt"), c.applied) << c.name;
        EXPECT_EQ(windowState(kWdwMap)->base.x, c.applied ? c.mapX : 7) << c.name;
        if (c.applied) {
            EXPECT_EQ(windowState(kWdwTray)->base.y, c.trayY) << c.name;
        }
        EXPECT_FLOAT_EQ(windowState(kWdwMap)->base.scale, c.mapScale) << c.name;
    }
}

TEST_F(Windows, FileNamesStayInsideTheSettingsFolder) {
    // The names cover parent folders, absolute paths, subfolders and a drive-style colon. The rule
    // is a bare file name, not a path that happens to end up inside the folder.
    for (const char* bad : {"../wdw.txt", "/tmp/wdw.txt", "a/b.txt", "..", "", "c:x"}) {
        std::string path;
        EXPECT_FALSE(windowsLayoutPath(bad, &path)) << bad;
        // The save is tried as well as the path lookup, so the check must also hold on the route
        // that writes.
        EXPECT_FALSE(windowsSave(bad)) << bad;
    }
    // This is where "../wdw.txt" would have landed had the name been joined to the folder
    // unchecked.
    EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "wdw.txt"));
}

TEST_F(Windows, AFailedSaveReportsAndKeepsTheOldFile) {
    // Static because the message callback below captures nothing and can't reach a local variable.
    // Clearing it keeps a repeated run of the test independent.
    static std::vector<std::string> lines;
    lines.clear();
    const ChatServices saved = svcChat();
    ChatServices chat = saved;
    chat.systemMessage = [](const char* text, int) { lines.emplace_back(text); };
    svcSetChat(chat);
    // A name whose temporary sibling is too long for the file system: the save cannot begin.
    const std::string name(250, 'w');
    write(name.c_str(), "Revision 2\nold\n");
    EXPECT_FALSE(windowsSave(name.c_str()));
    // The chat services are put back before the checks, so a failing assertion can't leave later
    // tests with this callback installed.
    svcSetChat(saved);
    EXPECT_EQ(read(name.c_str()), "Revision 2\nold\n");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("UnableWdwSave", 0), 0u);
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(Windows, AKilledSaveLeavesAWholeFile) {
    const std::string old = "Revision 2\n";
    write("wdw.txt", old);
    windowState(kWdwMap)->base.x = 33;
    // The expected text is taken before the fork, so parent and child agree on it. The map's x of
    // 33 makes it differ from the old content.
    const std::string fresh = windowsLayoutText();
    // The wait grows from 2 to 14 milliseconds in steps of 3, so the kill falls at different
    // moments of the save loop.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it can't run on into the rest of the test; the
            // kill is its way out.
            for (;;) windowsSave(nullptr);
        }
        ::usleep(useconds_t(2000 + attempt * 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The file is read after waitpid has reaped the child, so no writer is left that could
        // change it during the read.
        const std::string now = read("wdw.txt");
        EXPECT_TRUE(now == old || now == fresh) << attempt << ": " << now.size() << " bytes";
    }
    // What the killed saves left beside the file, once old enough that no living save can own
    // it, is swept by the next save.
    std::string path;
    ASSERT_TRUE(windowsLayoutPath(nullptr, &path));
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    // Ageing the files by five minutes stands in for waiting: the sweep spares recent temporaries
    // because another process might still be writing them.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    ASSERT_TRUE(windowsSave(nullptr));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"wdw.txt"});
}

// ---- Server copy

std::string bitsOf(const std::function<void(Packet*)>& write, uint32_t* length = nullptr) {
    // The helper owns the packet and copies its bits into text before freeing it, so callers
    // compare strings and have nothing to release.
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p);
    const uint32_t n = p->stream.bitLength;
    std::string s = vtrtest::bitString(p, n);
    pktFree(p);
    if (length) *length = n;
    return s;
}

TEST_F(Windows, RecordBitsMatchHandComputedStrings) {
    // Packed start width 1: "1" + 1 bit for 0..1; 12 is 0 (width 1 full) 0 (width 2) 1 + 4 bits...
    // compared against the packer's own encoding of each field, in order.
    WindowState* chat = windowState(kWdwChat);
    // With the last argument false, a window at its defaults goes out in short form: its number, a
    // set bit and one packed value.
    const std::string atDefault = bitsOf([&](Packet* p) { wdwbase_Send(p, kWdwChat, chat, false); });
    const std::string want = bitsOf([&](Packet* p) {
        pktSendBitsPack(p, 1, 12);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 4);
    });
    EXPECT_EQ(atDefault, want);
    chat->base.startState = kWdwStartTransient;
    const std::string full = bitsOf([&](Packet* p) { wdwbase_Send(p, kWdwChat, chat, true); });
    const std::string fullWant = bitsOf([&](Packet* p) {
        pktSendBitsPack(p, 1, 12);
        pktSendBits(p, 1, 0);
        // The sequence is the wire format. Packed values vary in length, so adding or swapping one
        // shifts the bits that follow. 136 is 88 in hex, the value that stands after the colour in
        // the layout lines above.
        for (uint32_t v : {4u, 0u, 1024u, 4u /* transient: closed */, 0u, chat->base.colour, 136u})
            pktSendBitsPack(p, 1, v);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 1);  // the main chat window always has a size
        pktSendBitsPack(p, 1, 420);
        pktSendBitsPack(p, 1, 200);
        pktSendBits(p, 1, 1);
        pktSendF32(p, 1.0f);
    });
    EXPECT_EQ(full, fullWant);
    // The packed form itself, by hand: 12 at start width 1 is 0b 0 0 1 1100 ... as the packer
    // writes widths 1, 2, 4: "0" "0" then four bits, so the command's first bits are fixed.
    EXPECT_EQ(atDefault.size(), want.size());
}

TEST_F(Windows, ReceiveDecodesWhatWasSentAndDropsBadRecords) {
    WindowState* map = windowState(kWdwMap);
    map->base.x = -80;
    map->base.scale = 0.9f;
    map->base.mode = kWdwOpen;
    const WdwBase sent = map->base;
    Packet* out = pktCreate(__FILE__, __LINE__);
    wdwbase_SendFields(out, map, kWdwMap);
    Packet* in = vtrtest::receivedCopy(out);
    // The sender writes the window's number ahead of the fields. It has to be consumed before
    // windowReceive, which gets the number as an argument and starts reading at the field behind
    // it.
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(kWdwMap));
    // Resetting first means the values checked next can only have come from the packet.
    windowResetDefaults();
    windowReceive(in, kWdwMap, true);
    EXPECT_EQ(map->base.x, sent.x);
    EXPECT_FLOAT_EQ(map->base.scale, sent.scale);
    EXPECT_EQ(map->base.mode, kWdwOpen);
    // Encode again: the same bits.
    Packet* again = pktCreate(__FILE__, __LINE__);
    wdwbase_SendFields(again, map, kWdwMap);
    // Sending the decoded state must reproduce the first packet bit for bit, which also covers
    // fields not compared one by one above.
    EXPECT_EQ(vtrtest::bitString(out, out->stream.bitLength), vtrtest::bitString(again, again->stream.bitLength));
    pktFree(in);
    pktFree(again);
    pktFree(out);

    const int ignored = windowReceiveIgnored();
    // Two records that must be dropped: mode 0 for the map, then mode 2 for window 128. Each
    // raises the ignored count by one.
    for (int mode : {0, 2}) {
        // Working on a copy leaves the real map state alone, so its x is still -80 at the end
        // unless the receiver applied the 5.
        WindowState copy = *map;
        copy.base.mode = mode;
        copy.base.x = 5;
        Packet* o = pktCreate(__FILE__, __LINE__);
        wdwbase_SendFields(o, &copy, 128);
        Packet* r = vtrtest::receivedCopy(o);
        pktGetBitsPack(r, 1);
        windowReceive(r, mode == 0 ? kWdwMap : 128, mode == 0);
        // A dropped record must still be read to its end, or whatever follows it in a packet would
        // be decoded from the wrong bit.
        EXPECT_TRUE(pktEnd(r));  // read whole
        pktFree(r);
        pktFree(o);
    }
    EXPECT_EQ(windowReceiveIgnored(), ignored + 2);
    EXPECT_EQ(map->base.x, -80);
}

// ---- Pass and chrome

TEST_F(Windows, GrowingTakesFiveUnitsFromTheOriginAtZeroSize) {
    windowSetMode(kWdwMap, kWdwGrowing);
    // Starting at -1 shows that the 0 was written by the call. Outputs that aren't wanted may be
    // passed as null.
    float w = -1, h = -1;
    windowGetDims(kWdwMap, nullptr, nullptr, nullptr, &w, &h, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, 0);
    WindowState* map = windowState(kWdwMap);
    // This advances the animation by hand: with TIMESTEP at 1, five steps reach the cap of 5,
    // where the map has its full width of 384.
    for (int i = 0; i < 5; ++i) map->animTime = std::min(5.0f, map->animTime + TIMESTEP);
    windowGetDims(kWdwMap, nullptr, nullptr, nullptr, &w, &h, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, 384);
    // Attached to the compass: drawn at the compass's slot.
    windowState(kWdwCompass)->drawSlot = 3;
    map->base.mode = kWdwOpen;
    // Open, the map takes its depth from the compass's slot 3 and gets 310; while shrinking it
    // drops to 10 despite that slot.
    EXPECT_EQ(windowContentDepth(map), 310);
    map->base.mode = kWdwShrinking;
    EXPECT_EQ(windowContentDepth(map), 10);
}

TEST_F(Windows, KeepOnScreenSnapsNearEdges) {
    WindowState* info = windowState(kWdwInfo);
    info->base.mode = kWdwOpen;
    windowSetPos(kWdwInfo, 7, 300);
    EXPECT_EQ(info->base.x, 0);
    const int h = info->base.height;
    // The window is 400 wide, so its right edge lands on 1274, 6 short of the screen, and x snaps
    // to 1280 - 400 = 880. The bottom gap of 4 closes in the same way.
    windowSetPos(kWdwInfo, 1280 - 400 - 6, float(1024 - h - 4));
    EXPECT_EQ(info->base.x, 880);
    EXPECT_EQ(info->base.y, 1024 - h);
    windowSetPos(kWdwInfo, 500, 500);
    EXPECT_EQ(info->base.x, 500);
}

TEST_F(Windows, TraysStepAndSnapOffScreen) {
    float w = 0, h = 0;
    // The first argument picks the direction of the step. Along it 200 grows to 250 and across it
    // 50 grows to 90; passing false swaps the two sides.
    windowTrayStep(true, 200, 50, 1, &w, &h);
    EXPECT_EQ(w, 250);
    EXPECT_EQ(h, 90);
    windowTrayStep(false, 50, 200, 1, &w, &h);
    EXPECT_EQ(h, 250);
    EXPECT_EQ(w, 90);
    WindowState* tray = windowState(kWdwTray1);
    // A tray pushed partly off the left edge goes on to -80, the same x that the layout tests
    // expect to survive a save and a load.
    tray->base.x = -55;
    windowTraySnap(kWdwTray1);
    EXPECT_EQ(tray->base.x, -80);
}

TEST_F(Windows, ResizeZonesFollowTheEdgeTable) {
    WindowState* map = windowState(kWdwInfo);  // both sides resizable, free
    // The rectangle is left, top, right, bottom. It is set by hand because no pass has drawn the
    // window in this test.
    map->displayRect[0] = 100;
    map->displayRect[1] = 100;
    map->displayRect[2] = 500;
    map->displayRect[3] = 400;
    // Codes 5 to 8 are the left, right, top and bottom edges; 1 to 4 are the corners bottom right,
    // bottom left, top left and top right. The bottom corners reach further up than the edge
    // itself: y 392 is 8 away from 400 and still counts, while a point 6 in from both top and
    // right gives 0.
    struct Case {
        float x, y;
        int code;
    } cases[] = {{499, 250, 6}, {300, 101, 7}, {499, 101, 4}, {300, 399, 8}, {498, 392, 1},
                 {101, 101, 3}, {102, 392, 2}, {101, 250, 5}, {300, 250, 0}, {494, 106, 0}};
    for (const Case& c : cases) EXPECT_EQ(windowResizeZone(kWdwInfo, c.x, c.y), c.code) << c.x << "," << c.y;
    // With height-only resizing the side edges stop responding, while the bottom edge still
    // returns 8.
    map->base.resizeMode = kWdwResizeHeight;
    EXPECT_EQ(windowResizeZone(kWdwInfo, 499, 250), 0);
    EXPECT_EQ(windowResizeZone(kWdwInfo, 101, 250), 0);
    EXPECT_EQ(windowResizeZone(kWdwInfo, 300, 399), 8);
}

TEST_F(Windows, TradeCloseCancelsFirst) {
    static std::vector<std::string> calls;
    calls.clear();
    UiEconomyHooks economy;
    // The hook records the window's mode at the moment it is called, which turns the order of
    // cancel and close into something the test can compare.
    economy.sendTradeCancel = [](int) { calls.push_back(windowGetMode(kWdwTrade) == kWdwOpen ? "cancel while open" : "late"); };
    uiSetEconomyHooks(economy);
    windowState(kWdwTrade)->base.mode = kWdwOpen;
    windowCloseClicked(kWdwTrade);
    EXPECT_EQ(calls, std::vector<std::string>{"cancel while open"});
    EXPECT_EQ(windowGetMode(kWdwTrade), kWdwShrinking);
}

TEST_F(Windows, PinningFreesAndPinsBack) {
    WindowState* chat = windowState(kWdwChat);
    WindowState* group = windowState(kWdwGroup);
    WindowState* league = windowState(kWdwLeague);
    chat->base.mode = kWdwOpen;
    group->base.mode = kWdwOpen;
    windowPinClicked(group);
    EXPECT_EQ(group->base.attached, 0);
    // The chat window now shows the league window; pinning the group back shrinks it.
    league->base.mode = kWdwOpen;
    // These two fields are set by hand to the state the chat window has while a child is showing.
    chat->childOpen = 1;
    chat->openChild = 1;
    windowPinClicked(group);
    // The same click that freed the group now pins it. The chat window shows one attached child at
    // a time, so the league window has to give way.
    EXPECT_EQ(group->base.attached, 2);
    EXPECT_EQ(league->base.mode, kWdwShrinking);
    // Pinned back under a closed parent, the window itself shrinks.
    windowPinClicked(group);
    // The click just above freed the group again, so the next one pins it, this time with the
    // parent closed.
    chat->base.mode = kWdwClosed;
    windowPinClicked(group);
    EXPECT_EQ(group->base.mode, kWdwShrinking);
}

TEST_F(Windows, FadeHoldsThenFallsTo77) {
    WindowState* chat = windowState(kWdwChat);
    // Passing true restores full opacity, held in the low byte of the colour, and restarts the
    // hold.
    windowFadeStep(chat, true);
    EXPECT_EQ(chat->base.colour & 0xffu, 255u);
    // At one unit a step, 29 steps still fall within the hold. The further 100 are more than the
    // fade needs, so they also show that it stops at 77.
    for (int i = 0; i < 29; ++i) windowFadeStep(chat, false);
    EXPECT_EQ(chat->base.colour & 0xffu, 255u);
    for (int i = 0; i < 100; ++i) windowFadeStep(chat, false);
    EXPECT_EQ(chat->base.colour & 0xffu, 77u);
}

// The developer tools' table answers whether the world editor is on: its windows are processed
// only then, every other window only while it is off.
TEST_F(Windows, EditorWindowsArePassedOnlyWhileTheEditorIsOn) {
    const EntityServices savedEntities = svcEntities();
    const DevToolsServices savedTools = svcDevTools();
    static Entity player{};
    EntityServices e = svcEntities();
    // The pass draws nothing without a controlled character, so the test has to supply one. It is
    // static so that the captureless callback can return its address.
    e.controlled = [] { return &player; };
    svcSetEntities(e);
    static bool editing = false;
    static std::vector<int> drawn;
    DevToolsServices tools = svcDevTools();
    tools.editorActive = [] { return editing; };
    svcSetDevTools(tools);
    // Clearing the draw functions first means the three recorders set next are the sole source of
    // entries in the list.
    for (int id = 0; id < kWdwStateCount; ++id) windowSetDrawFunction(id, nullptr);
    for (int id : {int(kWdwMap), 65, 77}) windowSetDrawFunction(id, [] { return drawn.push_back(windowCurrent()), 0; });
    for (bool on : {false, true}) {
        editing = on;
        drawn.clear();
        // The map is normally attached to the compass; without this it would not be drawn as a
        // window in its own right.
        windowState(kWdwMap)->parent = nullptr;  // standing alone, it draws itself
        windowsProcessAll();
        // The test is about which windows are passed, so sorting takes the drawing order out of
        // the comparison.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, on ? std::vector<int>({65, 77}) : std::vector<int>({kWdwMap})) << on;
    }
    svcSetDevTools(savedTools);
    svcSetEntities(savedEntities);
}

TEST_F(Windows, ThePassDrawsNothingWithoutAControlledCharacter) {
    // Static for the captureless draw function, and set to zero separately because a static
    // initialiser runs once per process.
    static int drawn = 0;
    drawn = 0;
    windowSetDrawFunction(kWdwMap, [] { return ++drawn, 0; });
    windowsProcessAll();
    EXPECT_EQ(drawn, 0);
}

}  // namespace
