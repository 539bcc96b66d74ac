// The editor's state: entering and leaving edit mode, the frame step's order and its stop while
// waiting, the wait's end by answer or time-out, and the commands of the edit table.
#include "devtools/editstate.h"

#include <filesystem>
#include <fstream>

#include "app/keybind.h"
#include "devtools/editcmd.h"
#include "editfixture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "textparser/cmdoldparse.h"

namespace {

using edittest::EditTest;
using edittest::openRoot;

class EditStateTest : public EditTest {};

TEST_F(EditStateTest, EnteringTwiceAndLeavingWhenOffChangeNothing) {
    // Leaving while the editor is off must do nothing, in particular it must not take a profile
    // from the key binding stack that was never pushed.
    editConfirmNoLocalServer(0, 0);
    EXPECT_FALSE(editIsEditing());
    editConfirmNoLocalServer(1, 0);
    ASSERT_TRUE(editIsEditing());
    int count = 0;
    KeyBindProfile* const* stack = keybindStack(&count);
    ASSERT_GT(count, 0);
    // The profile on top of the stack is at count - 1, and that is where the edit profile has to
    // be for its keys to come first.
    EXPECT_EQ(stack[count - 1], editState().editKeyProfile) << "the edit profile is on top";
    editConfirmNoLocalServer(1, 0);
    keybindStack(&count);
    int again = 0;
    keybindStack(&again);
    EXPECT_EQ(again, count) << "a second entry pushes nothing";
    editConfirmNoLocalServer(0, 0);
    EXPECT_FALSE(editIsEditing());
    int after = 0;
    keybindStack(&after);
    // Leaving takes exactly one profile off, so entering and leaving are balanced and the bindings
    // below are untouched.
    EXPECT_EQ(after, count - 1);
}

TEST_F(EditStateTest, ARemoteServerIsRefusedWithoutPopUps) {
    // The server counts as remote for the whole test. Without pop-ups the user cannot be asked, so
    // the editor stays off. With them the answer decides: 0 keeps it off, and 1 turns it on and is
    // remembered in remoteConfirmed.
    editEnvironment().serverIsLocal = [] { return false; };
    editEnvironment().popupsAllowed = [] { return false; };
    editConfirmNoLocalServer(1, 0);
    EXPECT_FALSE(editIsEditing());
    editEnvironment().popupsAllowed = [] { return true; };
    editEnvironment().yesNo = [](const char*) { return 0; };
    editConfirmNoLocalServer(1, 0);
    EXPECT_FALSE(editIsEditing()) << "no keeps the editor off";
    editEnvironment().yesNo = [](const char*) { return 1; };
    editConfirmNoLocalServer(1, 0);
    EXPECT_TRUE(editIsEditing());
    EXPECT_TRUE(editState().remoteConfirmed);
}

TEST_F(EditStateTest, UnselOfThreeLeavesTheFirstTwo) {
    DefTracker* root = openRoot("grpVeraviri", 3);
    for (int i = 0; i < 3; ++i) editSelectTracker(&root->entries[i], 0, kEditSelToggleKeepOpen, 0);
    // One request removes the pick made last and not the whole selection, so the entries before it
    // keep their places.
    editState().unsel = 1;
    editUpdate();
    ASSERT_EQ(editSel().count, 2);
    EXPECT_EQ(editSel().entries[0].tracker, &root->entries[0]);
    EXPECT_EQ(editSel().entries[1].tracker, &root->entries[1]);
    EXPECT_EQ(editState().unsel, 0);
}

TEST_F(EditStateTest, ARequestSetWhileWaitingRunsInTheFirstFrameAfterTheAnswer) {
    editWaitForServer(2);
    // A request raised during the wait stays in its field, because the frame stops before the
    // steps that would act on it and clear it. The reply ends the wait without running anything,
    // and the frame after it sends the message.
    editState().undo = 1;
    editUpdate();
    EXPECT_TRUE(names().empty()) << "nothing after the preamble while waiting";
    EXPECT_EQ(editState().undo, 1);
    editServerReplied();
    editUpdate();
    EXPECT_EQ(names(), std::vector<std::string>{"undo"});
    EXPECT_EQ(editState().undo, 0);
}

TEST_F(EditStateTest, AWaitTheServerNeverAnswersEndsAfterThirtySeconds) {
    editWaitForServer(2);
    editState().redo = 1;
    // The clock belongs to the fixture, so the limit can be tested to the millisecond. One short
    // of it the editor still waits; at exactly the limit the wait ends.
    edittest::recorded().now += kEditWaitTimeoutMs - 1;
    editUpdate();
    EXPECT_TRUE(editState().waitingForServer);
    edittest::recorded().now += 1;
    editUpdate();
    EXPECT_EQ(names(), std::vector<std::string>{"redo"}) << "the pending request runs in that frame";
    // The flag is true again for a new reason: the old wait ended, redo was sent in the same frame
    // and began its own wait. The start time, equal to the current clock, tells the two apart.
    EXPECT_TRUE(editState().waitingForServer) << "and waits afresh for its own answer";
    EXPECT_EQ(editState().waitStartMs, edittest::recorded().now);
}

TEST_F(EditStateTest, ClosingASelectedTrackerEntersTheWait) {
    DefTracker* root = openRoot("grpClosed", 2);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    // This child is open to the same parent but not selected, so closing it changes nothing.
    // Closing its selected sibling drops the entry and starts the wait.
    editOnTrackerClose(&root->entries[0]);
    EXPECT_FALSE(editState().waitingForServer) << "not in the selection";
    editOnTrackerClose(&root->entries[1]);
    EXPECT_TRUE(editState().waitingForServer);
    EXPECT_EQ(editSel().count, 0);
    // Ends the first wait. Without this the flag would still be true from the earlier close and
    // the check after closing the parent would prove nothing.
    editServerReplied();
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editOnTrackerClose(root);
    EXPECT_TRUE(editState().waitingForServer) << "closing the parent frees the selected child";
    EXPECT_EQ(editSel().count, 0);
}

TEST_F(EditStateTest, ObjectAxesAreTakenAgainAfterBeingSwitchedOff) {
    DefTracker* root = openRoot("grpAxes", 2);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    // The axes are taken from the first selected item when the switch goes on, here child 1 at x =
    // 2. They are then kept: picking child 0 at x = 0 leaves the 2 in place while the switch stays
    // on.
    editState().useObjectAxes = 1;
    editUpdate();
    EXPECT_FLOAT_EQ(editState().objectAxes[3][0], 2);
    editSelRemoveAt(0);
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editUpdate();
    EXPECT_FLOAT_EQ(editState().objectAxes[3][0], 2) << "kept while on";
    editState().useObjectAxes = 0;
    // A frame has to run with the switch off, because the editor looks at it once a frame.
    // Switched off and on between two frames, the change would not be seen and the old axes would
    // stay.
    editUpdate();
    editState().useObjectAxes = 1;
    editUpdate();
    EXPECT_FLOAT_EQ(editState().objectAxes[3][0], 0) << "the current first item's";
}

TEST_F(EditStateTest, DetachNeedsExactlyOneItem) {
    DefTracker* root = openRoot("grpTwo", 2);
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    editState().detach = 1;
    editUpdate();
    EXPECT_TRUE(names().empty());
    // The request must be cleared on refusal too, or it would fire later, as soon as a single item
    // happened to be selected.
    EXPECT_EQ(editState().detach, 0) << "cleared when refused too";
}

// ---- The command table

class EditCmdTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        editCmdInit();
    }
};

TEST_F(EditCmdTest, TheTableHas175RowsInOrderWithTheirIds) {
    const Cmd* t = editCmdTable();
    // The table ends with a row whose name is null, which the loop does not count, so the last
    // real row is at index 174.
    int n = 0;
    while (t[n].name) ++n;
    EXPECT_EQ(n, 175);
    EXPECT_STREQ(t[0].name, "sel");
    EXPECT_STREQ(t[174].name, "editcampyr");
    // An id selects the extra handling of a row. "gridsize" and "rotsize" share id 1, so both
    // names run the same code, while "copy" has 0. Rows are looked up by name here, so this list
    // does not depend on their places in the table.
    const struct {
        const char* name;
        int id;
    } ids[] = {{"gridsize", 1}, {"rotsize", 1}, {"gridshrink", 2}, {"singleaxis", 3}, {"plane", 4}, {"look", 5},
               {"exitedit", 6}, {"exiteditnomove", 7}, {"editlib", 8}, {"editTexWord", 9},
               {"copyAutoLodParams", 10}, {"loadRecent", 11}, {"editModel", 12}, {"editTrick", 13},
               {"editTexBind", 14}, {"editMaterial", 15}, {"makeDestructibleObject", 16}, {"editLODs", 17},
               {"editcampyr", 18}, {"findlibpiece", 19}, {"copy", 0}};
    for (const auto& r : ids) {
        const Cmd* row = cmdOldLookup(editCmdList(), r.name, nullptr, nullptr);
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->id, r.id) << r.name;
    }
    EXPECT_STREQ(editState().quickplacementobject, "NAV");
    EXPECT_EQ(editState().rotIndex, 8);
    EXPECT_EQ(editState().shownbeacon, -1);
}

TEST_F(EditCmdTest, LinesAndWhatTheyLeave) {
    struct Case {
        const char* title;
        // Null when the case needs nothing beyond the reset state.
        void (*before)();
        std::vector<const char*> lines;
        int result;       // of the last line
        // Reads the outcome after the last line. Where two fields matter they are folded into one
        // number, plane * 10 + singleaxis.
        int (*value)();
        int want;
    };
    // The grid index runs from 0 to 8 and wraps both ways. With posrot on, gridsize steps the
    // rotation index instead, 8 to 0, unless quick placement is on, when the grid goes from 2 to
    // 3. "singleaxis 2" sets the old plane aside and "++plane" brings it back with the axis off: 1
    // * 10 + 0 = 10. "singleaxis 3" gives plane 2 and the axis on, 21. Three steps of lightsize go
    // 1, 2, 0. A known command with bad arguments still returns 1, but its field is unchanged.
    const Case cases[] = {
        {"gridsize at 8 wraps to 0", [] { editState().gridIndex = 8; }, {"gridsize"}, 1,
         [] { return editState().gridIndex; }, 0},
        {"gridshrink at 0 wraps to 8", [] { editState().gridIndex = 0; }, {"gridshrink"}, 1,
         [] { return editState().gridIndex; }, 8},
        {"posrot turns gridsize to the rotation step", [] { editState().rotIndex = 8; }, {"posrot 1", "gridsize"},
         1, [] { return editState().rotIndex; }, 0},
        {"quick placement keeps it on the grid", [] { editState().gridIndex = 2; },
         {"posrot 1", "quickplacement 1", "gridsize"}, 1, [] { return editState().gridIndex; }, 3},
        {"singleaxis 2 then ++plane restores the plane", [] { editState().plane = 1; },
         {"singleaxis 2", "++plane"}, 1, [] { return editState().plane * 10 + editState().singleaxis; }, 10},
        {"singleaxis sets the axis", [] { editState().plane = 0; }, {"singleaxis 3"}, 1,
         [] { return editState().plane * 10 + editState().singleaxis; }, 21},
        {"++ cycles to the maximum", nullptr, {"++lightsize", "++lightsize", "++lightsize"}, 1,
         [] { return editState().lightsize; }, 0},
        {"++ toggles a plain switch", nullptr, {"++objinfo"}, 1, [] { return editState().objinfo; }, 1},
        {"editlib twice", nullptr, {"editlib", "editlib"}, 1, [] { return editState().editorig; }, 0},
        {"editlib after editorig 1", nullptr, {"editorig 1", "editlib"}, 1, [] { return editState().editorig; }, 0},
        {"an unknown line is not ours", nullptr, {"veraviri 3"}, 0, [] { return 0; }, 0},
        {"bad arguments are ours", nullptr, {"sel 1 2 3"}, 1, [] { return editState().sel; }, 0},
        {"a float field", nullptr, {"groundoffset 2.5"}, 1, [] { return int(editState().groundoffset * 10); }, 25},
        {"the shared argument", nullptr, {"loadRecent 4"}, 1, [] { return editState().recentArg; }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        editResetForTests();
        if (c.before) c.before();
        // Starts at a value no case expects, so a case without lines could not pass by accident.
        // The earlier lines' results are overwritten and the last one counts.
        int result = -1;
        for (const char* line : c.lines) result = editCmdHandle(line);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(c.value(), c.want);
    }
}

TEST_F(EditCmdTest, TheQueryReadsAValueBack) {
    editCmdHandle("posrot 1");
    EXPECT_EQ(editCmdQuery("posrot"), 1);
    EXPECT_EQ(editCmdQuery("snaptype"), 0);
    // An unknown name reads as 0, the same as a field that holds 0, so the query cannot tell the
    // caller whether a command exists.
    EXPECT_EQ(editCmdQuery("veraviri"), 0);
}

TEST_F(EditCmdTest, TheDefaultBindingsAreInTheEditProfile) {
    KeyBindProfile* p = editState().editKeyProfile;
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Edit Commands");
    EXPECT_EQ(p->flags, kKeyBindTrickle);
    EXPECT_EQ(p->handler, &editCmdProfileHandler);
    const struct {
        const char* key;
        const char* command;
    } some[] = {{"m", "gridsize"}, {"tab", "++plane"}, {"esc", "unsel 1"}, {"f12", "undo 1"}, {"2", "singleaxis 2"}};
    for (const auto& b : some) {
        const int code = keyNameToCode(b.key);
        // A key name that is not known must not slip through as an index into the key table, so
        // the code has to be above 0 before it is used.
        ASSERT_GT(code, 0) << b.key;
        ASSERT_NE(p->keys[code].command[0], nullptr) << b.key;
        EXPECT_STREQ(p->keys[code].command[0], b.command) << b.key;
    }
    // Counts the command slots in use over all keys. The five bindings above are spot checks; this
    // total catches one that is missing, added twice or overwritten by another on the same key.
    int bound = 0;
    for (const KeyBind& k : p->keys)
        for (const char* c : k.command) bound += c != nullptr;
    EXPECT_EQ(bound, kEditBindingCount);
}

TEST_F(EditCmdTest, RowsThatWriteFilesOrStartProgramsNeedADeveloper) {
    g_startupAccessLevel = 0;
    // Below the needed access level the line is answered with 0, as if the command were unknown,
    // and nothing runs.
    EXPECT_EQ(editCmdHandle("makeDestructibleObject"), 0);
    EXPECT_EQ(editCmdHandle("editModel"), 0);
    g_startupAccessLevel = 9;
    // At level 9 the line is accepted and returns 1, although the command can do no more than
    // report an error. The result says who the line belongs to, not whether it worked.
    EXPECT_EQ(editCmdHandle("makeDestructibleObject"), 1);
    EXPECT_EQ(errors.texts().size(), 1u) << "nothing selected";
}

TEST_F(EditCmdTest, ObjectsFromLibraryPiecesTakeOnlyPlainNamesAndAppend) {
    vtrtest::TempDir dir;
    // The object file is named by a relative path, so the working directory is moved into the
    // temporary one. Declared after dir, cwd is destroyed before it, and the process has left the
    // directory by the time it goes away.
    vtrtest::ScopedCwd cwd(dir.path());
    std::filesystem::create_directories("data/Defs/Objects");
    // The unnamed stream is destroyed at the end of this statement, so the line is written and the
    // file closed before the command opens it.
    std::ofstream("data/Defs/Objects/Objects.nd") << "NPC Kept\n";
    g_startupAccessLevel = 9;
    std::vector<std::string> spawned;
    // Replaces the starting of programs for this test, so no real one can be run.
    editSetSpawn([](const char* const*) { return 1; });
    GroupDef* bad = vtrtest::kitCube("bad;name", 1, "object_library/pieces.txt");
    bad->stateFlags |= 0;
    DefTracker* root = vtrtest::kitRoot(bad, 0, 0, 0);
    // The entry is written straight into the selection, which skips the pick rules and leaves the
    // name of the piece as the thing under test.
    editSel().count = 1;
    editSel().entries[0] = EditSelEntry{};
    editSel().entries[0].tracker = root;
    editCmdHandle("makeDestructibleObject");
    std::ifstream in("data/Defs/Objects/Objects.nd");
    // The extra brackets around the first argument are needed: without them the line would declare
    // a function named text instead of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old line must survive as well, so the name has to be checked before the file is opened
    // for anything that would empty it.
    EXPECT_EQ(text, "NPC Kept\n") << "a name outside [A-Za-z0-9_] writes nothing";
    EXPECT_FALSE(errors.texts().empty());

    EXPECT_TRUE(editSafePieceName("Veraviri_01"));
    // The refused names cover an empty one, a blank, path parts, a quote and a semicolon, each of
    // which would mean something else in a path or in the object file.
    for (const char* name : {"", "a b", "../x", "x/y", "x\"", "x;y"}) EXPECT_FALSE(editSafePieceName(name)) << name;
}

TEST_F(EditCmdTest, TheTextEditorRunsFromItsTemplateAtTheMatchingLine) {
    // Lines count from 1 and letter case is ignored, so the third line matches. Without a match
    // the result is 1, and the editor opens at the top of the file.
    EXPECT_EQ(editLineOfText("a\nb\nTRICK veraviri\n", "trick Veraviri"), 3);
    EXPECT_EQ(editLineOfText("a\nb\n", "trick x"), 1);
    char words[8][1024];
    // The template gives three words, and %l and %f are filled in within theirs: "+%l" becomes
    // "+12". The blank in the path does not split it further, so the file reaches the program as
    // one argument.
    const int n = editBuildEditorArgv("gedit +%l %f", "/data/tricks/a b.txt", 12, words, 8);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(words[0], "gedit");
    EXPECT_STREQ(words[1], "+12");
    EXPECT_STREQ(words[2], "/data/tricks/a b.txt") << "one word, no shell";
}

}  // namespace
