// Custom windows: the ".window" files read and written through the parser, set-up into the
// window ids 128 .. 152, saves grouped by file, the toggles, editing and clicks.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "../widgets/widgetfixture.h"
#include "cmdrecorder.h"
#include "entity/tray.h"
#include "platform/settingsstore.h"
#include "protocol/playercmds.h"
#include "ui/uicustomwindow.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uistdbutton.h"
#include "widgets/uiworldclick.h"

namespace {

// Tests the custom window module against real files in a temporary folder of its own. Windows come
// either from text that write() puts there and customWindowsLoad() parses, or from
// customWindowCreate(); the checks then look at the module's list, the window manager's records
// and the text read back. Mouse input takes two steps: a made-up mouse frame stores the events,
// and the next draw of the window acts on them. Commands run by buttons end up in g_ran, which
// refers to the recorder's one shared list, emptied by start() in SetUp.
std::vector<std::string>& g_ran = uitest::CommandRecorder::lines();

class CustomWindows : public widgettest::GameWindowsFixture {
protected:
    // The folders are redirected before a test creates, loads or saves a window, so its files land
    // under dir_. The recorder goes last, so its profile is on top of the stack when the test body
    // begins.
    void SetUp() override {
        GameWindowsFixture::SetUp();
        customWindowsResetForTests();
        customWindowsInstall();
        dir_ = std::filesystem::temp_directory_path() / ("vtr_cw_" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left by an earlier run is removed first; its
        // ".window" files would otherwise be loaded as well.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "customwindows");
        // dir_ is a member, so these character pointers stay valid until TearDown, which passes
        // null before the path is destroyed.
        settingsSetFolders(dir_.c_str(), dir_.c_str());
        recorder_.start();
    }
    void TearDown() override {
        // start() pushed the address of a member of this fixture, so it has to come off the stack
        // before the fixture is destroyed.
        recorder_.stop();
        stdButtonResetForTests();  // the buttons' hover pulse
        contextMenuResetForTests();
        customWindowsResetForTests();
        settingsSetFolders(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
        GameWindowsFixture::TearDown();
    }
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before a load follows. An existing file is replaced.
    void write(const char* name, const std::string& text) { std::ofstream(dir_ / "customwindows" / name) << text; }
    // A file that does not exist reads as an empty string.
    std::string read(const char* name) {
        std::ifstream in(dir_ / "customwindows" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Uses EXPECT because gtest's ASSERT needs a function returning void; an empty list is
    // therefore answered with null.
    CustomWindow* only() {
        EXPECT_EQ(customWindowList().size(), 1u);
        return customWindowList().empty() ? nullptr : customWindowList()[0];
    }
    // A left click at the point, as the input layer reports one.
    static void click(float x, float y) {
        // Fractions are cut off, so a computed point such as 163.5 is clicked at pixel 163.
        const int ix = int(x), iy = int(y);
        widgettest::mouseFrame(ix, iy, {widgettest::leftEvent(ix, iy, 1), widgettest::leftEvent(ix, iy, 2),
                                        widgettest::leftEvent(ix, iy, 3)});
    }
    // customWindowDraw() takes no argument and works on the current window, so the id must be set
    // first.
    static void drawWindow(int id) {
        windowSetCurrent(id);
        customWindowDraw();
    }
    std::filesystem::path dir_;
    uitest::CommandRecorder recorder_;
};

// Holds the special cases the tests rely on: WD below the minimum, a divider between two buttons,
// a command with a percent sign, and a closed second window that leaves out Y, WD and HT.
constexpr char kTwoWindows[] =
    "Window Macros\r\n"
    "\tX 0.25\r\n"
    "\tY 0.5\r\n"
    "\tWD 10\r\n"
    "\tHT 120\r\n"
    "\tButton Hello \"say hello\"\r\n"
    "\tTextDivider Travel\r\n"
    "\tButton Home \"local 100% off\"\r\n"
    "\tOpen 1\r\n"
    "End\r\n"
    "\r\n"
    "Window Second\r\n"
    "\tX 0.1\r\n"
    "\tOpen 0\r\n"
    "End\r\n";

TEST_F(CustomWindows, FileBlocksBecomeWindowsPlacedByScreenFraction) {
    // 0.25 of 1600 is 400 and 0.25 of 1024 is 256; Y 0.5 of the height 1000 is 500 in both cases.
    struct Case {
        int screenWidth;
        int wantX;
    } cases[] = {{1600, 400}, {1024, 256}};
    for (const Case& c : cases) {
        // The size has to be set before the load that places windows by it. The second pass loads
        // over the first, so the count of 2 and the ids 128 and 129 also show that a load replaces
        // the old windows.
        setWindow(c.screenWidth, 1000);
        write("macros.window", kTwoWindows);
        ASSERT_TRUE(customWindowsLoad());
        ASSERT_EQ(customWindowList().size(), 2u);
        const CustomWindow* cw = customWindowList()[0];
        EXPECT_EQ(cw->windowId, 128);
        EXPECT_EQ(customWindowList()[1]->windowId, 129);
        EXPECT_EQ(windowCustomCount(), 2);
        float x = 0, y = 0;
        windowGetAnchoredPos(128, &x, &y);
        EXPECT_FLOAT_EQ(x, float(c.wantX)) << c.screenWidth;
        EXPECT_FLOAT_EQ(y, 500);
        const WindowState* w = windowState(128);
        EXPECT_EQ(w->base.width, 30);  // WD 10 is raised to the minimum
        EXPECT_EQ(w->base.height, 120);
        EXPECT_EQ(w->base.mode, kWdwOpen);
        EXPECT_EQ(w->base.backColour, 136u);
        EXPECT_EQ(w->drawFunction, &customWindowDraw);
        EXPECT_EQ(w->childCount, 1);
        EXPECT_STREQ(w->children[0].label, "Macros");
        EXPECT_EQ(cw->fileName, "customwindows/macros.window");
        // Buttons and dividers in file order, one list.
        ASSERT_EQ(cw->buttons.size(), 3u);
        EXPECT_EQ(cw->buttons[0]->command, "say hello");
        EXPECT_TRUE(cw->buttons[1]->divider());
        EXPECT_EQ(cw->buttons[1]->name, "Travel");
        EXPECT_EQ(customWindowIsOpen(128), 1);
        EXPECT_EQ(customWindowIsOpen(129), 0);
        EXPECT_EQ(customWindowIsOpen(5), -1);  // built-in windows count as open
    }
}

TEST_F(CustomWindows, TwoWindowsOfOneFileAreWrittenBackIntoIt) {
    setWindow(1000, 1000);
    write("macros.window", kTwoWindows);
    ASSERT_TRUE(customWindowsLoad());
    // On a 1000 by 1000 screen the position 200, 300 is saved as the fractions 0.2 and 0.3.
    windowSetPos(128, 200, 300);
    ASSERT_TRUE(customWindowsSave());
    // Not a copy of the input: WD 10 comes back as the raised 30, the divider becomes a Button
    // with an empty command, Second gains WD and HT of 30, and its Open 0 is left out, so a
    // missing Open line means closed.
    EXPECT_EQ(read("macros.window"),
              "Window Macros\r\n"
              "\tX 0.2\r\n"
              "\tY 0.3\r\n"
              "\tWD 30\r\n"
              "\tHT 120\r\n"
              "\tButton Hello \"say hello\"\r\n"
              "\tButton Travel \"\"\r\n"
              "\tButton Home \"local 100% off\"\r\n"
              "\tOpen 1\r\n"
              "End\r\n"
              "\r\n"
              "\r\n"
              "Window Second\r\n"
              "\tX 0.1\r\n"
              "\tWD 30\r\n"
              "\tHT 30\r\n"
              "End\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
    // And it reads back as it was.
    ASSERT_TRUE(customWindowsLoad());
    ASSERT_EQ(customWindowList().size(), 2u);
    // It was saved as a Button with an empty command, so the empty command is enough to make a row
    // a divider on reading.
    EXPECT_TRUE(customWindowList()[0]->buttons[1]->divider());
    EXPECT_EQ(customWindowList()[1]->open, 0);
    EXPECT_TRUE(std::filesystem::directory_iterator(dir_ / "customwindows") != std::filesystem::directory_iterator());
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_ / "customwindows")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary left beside it
}

TEST_F(CustomWindows, WindowsGroupByFileIgnoringCaseAndStayInTheFolder) {
    CustomWindow* a = customWindowCreate("A");
    CustomWindow* b = customWindowCreate("B");
    CustomWindow* c = customWindowCreate("C");
    // The two names differ in case only, so both windows go to one file, spelled as in the first
    // window.
    a->fileName = "customwindows/One.window";
    b->fileName = "customwindows/one.WINDOW";
    // A name from someone else's file cannot climb out of the folder.
    c->fileName = "../../escape.window";
    ASSERT_TRUE(customWindowsSave());
    EXPECT_NE(read("One.window").find("Window B"), std::string::npos);
    EXPECT_NE(read("One.window").find("Window A"), std::string::npos);
    EXPECT_NE(read("escape.window").find("Window C"), std::string::npos);
    // Seen from customwindows, "../../" leads to the parent of dir_. The window is saved under its
    // bare file name inside the folder instead.
    EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "escape.window"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.window"));
}

TEST_F(CustomWindows, NewWindowDefaultsAndAWindowPastTwentyFiveIsNotSetUp) {
    // A new window starts at half the screen size: 1000 / 2 and 800 / 2.
    setWindow(1000, 800);
    CustomWindow* first = customWindowCreate("First");
    EXPECT_EQ(first->fileName, "customwindows/custom.window");
    float x = 0, y = 0;
    windowGetAnchoredPos(128, &x, &y);
    EXPECT_FLOAT_EQ(x, 500);
    EXPECT_FLOAT_EQ(y, 400);
    EXPECT_EQ(windowState(128)->base.width, 200);
    EXPECT_EQ(windowState(128)->base.height, 100);
    // With "First" this makes 26 windows for 25 ids. The last stays in the list with id 0, so code
    // going from a list entry to a window record must expect that value.
    for (int i = 1; i < 26; ++i) customWindowCreate(("W" + std::to_string(i)).c_str());
    EXPECT_EQ(windowCustomCount(), 25);
    EXPECT_EQ(customWindowList()[24]->windowId, 152);
    EXPECT_EQ(customWindowList()[25]->windowId, 0);
    // Loaded from files, the same limit.
    customWindowsSave();
    ASSERT_TRUE(customWindowsLoad());
    // The window without an id was saved and read too: the limit is on set-up, not on what a file
    // may hold.
    EXPECT_EQ(customWindowList().size(), 26u);
    EXPECT_EQ(windowCustomCount(), 25);
    EXPECT_EQ(customWindowList()[25]->windowId, 0);
    EXPECT_EQ(windowState(152)->drawFunction, &customWindowDraw);
}

TEST_F(CustomWindows, BadFilesLeaveNoWindows) {
    customWindowCreate("Kept");
    write("broken.window", "Window Broken\r\n\tX notanumber\r\nEnd\r\n");
    EXPECT_FALSE(customWindowsLoad());
    // A failed load does not fall back to the windows held before it, so "Kept" is gone too.
    EXPECT_TRUE(customWindowList().empty());
    EXPECT_EQ(windowCustomCount(), 0);
    // The manager's record loses its draw function together with the window; otherwise it could
    // still draw a window that is gone.
    EXPECT_EQ(windowState(128)->drawFunction, nullptr);
}

TEST_F(CustomWindows, ToggleByNameAndTheNameButtonCallsItDirectly) {
    // A shared file's name that would be a second command inside a command line.
    customWindowCreate("Fly $$ quit");
    // Differs from the first name in case only: the toggle ignores case and flips both matches,
    // not just the first.
    customWindowCreate("fly $$ QUIT");
    customWindowCreate("Other");
    customWindowToggle("FLY $$ quit");
    EXPECT_EQ(customWindowIsOpen(128), 0);
    EXPECT_EQ(customWindowIsOpen(129), 0);
    EXPECT_EQ(customWindowIsOpen(130), 1);
    // Child 0 is the name button. The toggle above closed window 128, so this click opens it
    // again.
    windowChildButtonClick(windowState(128), 0);
    EXPECT_EQ(customWindowIsOpen(128), 1);
    EXPECT_TRUE(g_ran.empty());  // nothing went through the command parser
    // The console command reaches the module through the command layer's services.
    commPlayerCmdServices().customWindowToggle("other");
    EXPECT_EQ(customWindowIsOpen(130), 0);
}

TEST_F(CustomWindows, ClickRunsTheCommandUnchangedAndNewCommandAppends) {
    setWindow(1000, 1000);
    write("macros.window", kTwoWindows);
    ASSERT_TRUE(customWindowsLoad());
    CustomWindow* cw = customWindowList()[0];
    windowSetDims(128, 100, 100, 200, 200);
    // Row n, counted from 0, is hit at 15 + 24 * n units below the top, times the scale s: row 2
    // at 63 units, the row after the last of three at 87.
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 0;
    ASSERT_TRUE(windowGetDims(128, &x, &y, &z, &w, &h, &s, nullptr, nullptr));
    // The third row: a command holding "%" runs as it stands.
    click(x + w / 2, y + 15 * s + 2 * 24 * s);
    // The rows look at the mouse while they are drawn, so the click has no effect before this
    // call.
    drawWindow(128);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"local 100% off"}));
    // The row after the last: "New Command".
    click(x + w / 2, y + 15 * s + 3 * 24 * s);
    drawWindow(128);
    ASSERT_EQ(cw->buttons.size(), 4u);
    EXPECT_EQ(cw->buttons[3]->name, "Edit Me");
    EXPECT_EQ(cw->buttons[3]->command, "nop");
    // The test calls no save, so adding the row wrote the file by itself. The name is quoted
    // because it holds a space.
    EXPECT_NE(read("macros.window").find("Button \"Edit Me\" nop"), std::string::npos);
    // A collapsed window draws no content.
    cw->open = 0;
    // The third row's command is still in the list and would spoil the check for an empty one.
    g_ran.clear();
    click(x + w / 2, y + 15 * s);
    drawWindow(128);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(CustomWindows, ButtonsAddDeleteAndDragBetweenWindows) {
    CustomWindow* a = customWindowCreate("A");
    CustomWindow* b = customWindowCreate("B");
    customWindowAddButton(a, "One", "say 1", nullptr);
    // Null for name and command gives the defaults, so this row is called "Edit Me".
    customWindowAddButton(a, nullptr, nullptr, nullptr);
    // The last argument is the row to insert before; null appends. The order is now Zero, One,
    // Edit Me.
    customWindowAddButton(a, "Zero", "say 0", a->buttons[0]);
    ASSERT_EQ(a->buttons.size(), 3u);
    EXPECT_EQ(a->buttons[0]->name, "Zero");
    EXPECT_EQ(a->buttons[2]->name, "Edit Me");
    customWindowDeleteButton(a->buttons[2]);
    EXPECT_EQ(a->buttons.size(), 2u);
    customWindowAddButton(b, "Target", "say t", nullptr);

    // Drag "One" out of A: the tray is handed a macro and the row leaves A.
    static TrayObj lifted;
    // A lambda without captures can reach a static but no local, and a static keeps its value if
    // the test is repeated, hence the reset.
    lifted = TrayObj{};
    CustomWindowHooks hooks;
    hooks.macroDragStart = [](const TrayObj* macro) { lifted = *macro; };
    customWindowSetHooks(hooks);
    // The windows start 300 apart and are 200 wide, so a point on a row of one is not over the
    // other.
    windowSetDims(128, 100, 100, 200, 200);
    windowSetDims(129, 400, 100, 200, 200);
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 0;
    windowGetDims(128, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
    // A now holds Zero and One, so the second row, 15 + 24 = 39 units down, is One.
    const int rx = int(x + w / 2), ry = int(y + 15 * s + 24 * s);
    // The event carries the point on the row while the cursor is already 20 pixels lower, as in a
    // drag that has left its start.
    widgettest::mouseFrame(rx, ry + 20, {widgettest::leftEvent(rx, ry, 4)}, true);
    drawWindow(128);
    EXPECT_EQ(lifted.type, kTrayMacro);
    EXPECT_STREQ(lifted.command, "say 1");
    EXPECT_STREQ(lifted.shortName, "One");
    EXPECT_STREQ(lifted.iconName, "Macro_Button_01");
    ASSERT_EQ(a->buttons.size(), 1u);

    // Released over B's first row: inserted before it, and the drag ends.
    static bool ended;
    ended = false;
    WorldClickHooks world = worldClickHooks();
    const WorldClickHooks saved = world;
    world.dragging = [](TrayDrag* out) {
        // Once dragEnd has been called no drag is reported, so the macro is dropped once.
        if (ended) return false;
        *out = TrayDrag{};
        out->type = kTrayMacro;
        // Points at the static that macroDragStart filled, so the row B receives is built from
        // what A handed out.
        out->object = &lifted;
        return true;
    };
    world.dragEnd = [] { ended = true; };
    worldClickSetHooks(world);
    windowGetDims(129, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
    const int bx = int(x + w / 2), by = int(y + 15 * s);
    widgettest::mouseFrame(bx, by, {widgettest::leftEvent(bx, by, 2)});
    drawWindow(129);
    // Restored before the ASSERT below, which would leave the test at once and let these hooks
    // leak into later tests.
    worldClickSetHooks(saved);
    EXPECT_TRUE(ended);
    ASSERT_EQ(b->buttons.size(), 2u);
    EXPECT_EQ(b->buttons[0]->name, "One");
    EXPECT_EQ(b->buttons[0]->command, "say 1");
    EXPECT_EQ(b->buttons[1]->name, "Target");
}

TEST_F(CustomWindows, WindowManagerReloadsAndSavesThroughItsHooks) {
    write("macros.window", kTwoWindows);
    ASSERT_NE(windowHooks().customWindowsReload, nullptr);
    windowInitAll(false);  // ends with the custom windows' load
    EXPECT_EQ(customWindowList().size(), 2u);
    EXPECT_EQ(windowCustomCount(), 2);
    int width = 0;
    // This test sets no screen size, so it asks for the width; half of it is saved as 0.5 whatever
    // it is.
    windowScreenSize(&width, nullptr);
    windowSetPos(128, float(width) / 2, 0);
    windowHooks().customWindowsSave();
    EXPECT_NE(read("macros.window").find("X 0.5\r\n"), std::string::npos);
    // A changed file is read again.
    write("macros.window", "Window Only\r\nEnd\r\n");
    customWindowsFileChanged("customwindows/macros.window");
    // Macros and Second are no longer in the file, so they have left the list as well.
    ASSERT_EQ(customWindowList().size(), 1u);
    EXPECT_EQ(customWindowList()[0]->name, "Only");
}

TEST_F(CustomWindows, CollapsedWindowShowsItsNameButtonWhichOpensIt) {
    customWindowCreate("Tiny");
    CustomWindow* cw = only();
    cw->open = 0;
    WindowState* w = windowState(128);
    // Parks the cursor in the corner without events, so the next call finds no click and the
    // window stays closed.
    widgettest::mouseFrame(0, 0);
    EXPECT_EQ(customWindowCollapsedChrome(128), 0);
    // The button's centre: it starts at the collapsed record's corner.
    const float bx = float(w->collapsed.x) + 10, by = float(w->collapsed.y) + 10;
    click(bx, by);
    customWindowCollapsedChrome(128);
    EXPECT_EQ(cw->open, 1);
    // The result is -1 for an open window and was 0 above while it was collapsed.
    EXPECT_EQ(customWindowCollapsedChrome(128), -1);
}

TEST_F(CustomWindows, RightClickMenuRenamesChangesAndDeletesAButton) {
    setWindow(1000, 1000);
    write("macros.window", kTwoWindows);
    ASSERT_TRUE(customWindowsLoad());
    CustomWindow* cw = customWindowList()[0];
    windowSetDims(128, 100, 100, 200, 200);
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 0;
    windowGetDims(128, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
    const int rx = int(x + w / 2), ry = int(y + 15 * s);
    widgettest::mouseFrame(rx, ry, {widgettest::rightEvent(rx, ry, 1), widgettest::rightEvent(rx, ry, 2),
                                    widgettest::rightEvent(rx, ry, 3)});
    drawWindow(128);
    ContextMenu* menu = contextMenu_openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu carries the clicked row itself, and its entries get that pointer when chosen.
    EXPECT_EQ(menu->data, cw->buttons[0]);
    ASSERT_EQ(menu->elements.size(), 3u);
    EXPECT_EQ(menu->elements[1]->text, "Edit &Command");
    // Edit Command: the dialog starts with the command; its answer replaces it and saves.
    menu->elements[1]->code(menu->data);
    Dialog* d = dialogFront();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->text, "Edit Command");
    EXPECT_STREQ(dialogGetEntryText(), "say hello");
    dialogSetEditText("say 50% off");
    // Calls the first button's callback with the dialog's own data, in place of a click on it.
    d->onButton1(d->data);
    EXPECT_EQ(cw->buttons[0]->command, "say 50% off");
    EXPECT_NE(read("macros.window").find("\"say 50% off\""), std::string::npos);
    // Empties the queue so that the next dialogFront() finds the rename dialog and not this one.
    dialogClearQueue(0);
    // An answer after a reload freed the button changes nothing.
    menu->elements[0]->code(cw->buttons[0]);
    d = dialogFront();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(customWindowsLoad());
    d->onButton1(d->data);
    dialogClearQueue(0);
    // Delete.
    cw = customWindowList()[0];
    // The reload freed the old buttons, so menu->data must not be used here; the row comes from
    // the freshly fetched window.
    menu->elements[2]->code(cw->buttons[0]);
    EXPECT_EQ(cw->buttons.size(), 2u);
    EXPECT_EQ(read("macros.window").find("say 50% off"), std::string::npos);
}

// A save killed at any moment leaves the old file or the new one, whole; a write that cannot
// happen is reported and keeps the file.
TEST_F(CustomWindows, AKilledOrFailedSaveLeavesAWholeFile) {
    write("custom.window", "Window Old\r\nEnd\r\n");
    const std::string old = read("custom.window");
    CustomWindow* cw = customWindowCreate("Fresh");
    // Many rows make the file longer, which gives the kill a better chance to land in the middle
    // of a write.
    for (int i = 0; i < 200; ++i) customWindowAddButton(cw, ("Row" + std::to_string(i)).c_str(), "say row", nullptr);
    const std::string fresh = read("custom.window");
    ASSERT_NE(fresh, old);
    write("custom.window", old);
    // The waits are 2, 5, 8, 11 and 14 ms, so the kills fall at different moments.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child has its own copy of the windows and saves without end; it must not return,
            // or it would go on running the tests.
            for (;;) customWindowsSave();
        }
        ::usleep(useconds_t(2000 + attempt * 3000));
        ::kill(child, SIGKILL);
        // The child is waited for before the file is read, so it can no longer be writing then.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = read("custom.window");
        EXPECT_TRUE(now == old || now == fresh) << attempt << ": " << now.size() << " bytes";
    }
    // The folder made unwritable: the save fails and the file stays as it was.
    write("custom.window", old);
    std::filesystem::permissions(dir_ / "customwindows", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    const bool saved = customWindowsSave();
    // Write permission comes back before the checks, since TearDown has to delete the folder's
    // contents.
    std::filesystem::permissions(dir_ / "customwindows", std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);  // root writes anywhere
    }
    // Where the save went through, as it can for root, the file rightly holds the new text and is
    // not compared.
    if (!saved) {
        EXPECT_EQ(read("custom.window"), old);
    }
}

}  // namespace
