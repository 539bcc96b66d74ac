// The selection operations: permission checks, renaming and its names, makelibs targets,
// patrol numbering, type and effect paths, delete and library delete questions, and the
// property clipboard with its 256-entry bound.
#include "devtools/editselops.h"

#include <string>

#include "toolfixture.h"
#include "world/groupprops.h"

namespace {

using tooltest::script;
using tooltest::ToolTest;

class SelOps : public ToolTest {
protected:
    // Makes a group of one cube and places it as a root at the origin. Each call adds another
    // root, so a test can hold several at once.
    DefTracker* root(const char* name, const char* file = nullptr) {
        GroupDef* def = vtrtest::kitCube(name, 1, file);
        return vtrtest::kitRoot(def, 0, 0, 0);
    }
    // Removes from the end so that no entry still to be visited changes its index, then adds the
    // one tracker. After this the selection holds just t, whatever was in it before, provided that
    // t may be selected.
    void selectOnly(DefTracker* t) {
        for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
        editSelectTracker(t, 0, kEditSelAdd, 0);
    }
    static void addProperty(GroupDef* def, const std::string& name, const std::string& value) {
        // A group starts without a property table, so the first property creates it. Tests rely on
        // this: a table that is still null shows that nothing was pasted.
        if (!def->properties) def->properties = groupPropertiesCreate(16);
        PropertyEnt* p = createPropertyEnt();
        propertyEntSet(p, name.c_str(), value.c_str(), 0);
        // The key is the entry's own name and not the caller's string, which may be a temporary,
        // as in the loop that builds 300 names below.
        stashAddPointer(def->properties, p->name, p, true);
    }
};

TEST_F(SelOps, RenameAnswersAndTheNamesTheyMake) {
    // A null refusal means the name is accepted. The limit is tested from both sides, with 20
    // characters passing and 21 failing. "mygrp" shows that "grp" is refused inside a name and not
    // just at its start, and "MAPS" that upper case makes no difference.
    const struct {
        const char* answer;
        bool ok;
    } answers[] = {{"abcdefghijklmnopqrst", true},    // 20 characters
                   {"abcdefghijklmnopqrstu", false},  // 21
                   {"door", true},
                   {"", false},
                   {"a b", false},
                   {"mygrp", false},
                   {"MAPS", false},
                   {"x&y", false}};
    for (const auto& a : answers) EXPECT_EQ(editRenameRefusal(a.answer) == nullptr, a.ok) << a.answer;
    // The refusal is a format with its %d still in it. The caller fills in the limit, as the alert
    // in the next test shows with 20.
    EXPECT_STREQ(editRenameRefusal("abcdefghijklmnopqrstu"), "New name is %d characters max");
    // The new name keeps the folder and the group's kind and replaces the rest. "grplite_7" with
    // "red" keeps "grplite_" and gives "grplite_red". "grpa12" has no kind that is kept, so it
    // falls back to plain "grp_" and becomes "grp_door".
    const struct {
        const char* current;
        const char* answer;
        const char* want;
    } names[] = {{"grpa12", "door", "grp_door"},
                 {"grplite_7", "red", "grplite_red"},
                 {"grpsound_3", "hum", "grpsound_hum"},
                 {"maps/city/grpfog_2", "mist", "maps/city/grpfog_mist"}};
    for (const auto& n : names) {
        char out[256];
        ASSERT_TRUE(editRenamedName(n.current, n.answer, out, sizeof out)) << n.current;
        EXPECT_STREQ(out, n.want);
    }
    char out[256];
    EXPECT_FALSE(editRenamedName("Veraviri_bench", "x", out, sizeof out)) << "no group prefix";
}

TEST_F(SelOps, RenamingAGroupSendsItsNewNameAndRefusesTooLongAnswers) {
    DefTracker* t = root("grpa12");
    selectOnly(t);
    // At 21 characters this answer is one too long. The request is still cleared, so the question
    // does not come back in the next frame, and no message is sent.
    script().answers = {"abcdefghijklmnopqrstu"};
    editState().name = 1;
    editSelectionOpsStep();
    EXPECT_EQ(editState().name, 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "New name is 20 characters max");
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(script().prompts.back(), "Rename grpa12 to grp_XXXXXX");
    // The blanks around the word are trimmed before the check, since a blank inside a name is
    // refused. The group is not selected again here, so the refused attempt must have kept the
    // selection.
    script().answers = {"  door "};
    editState().name = 1;
    editSelectionOpsStep();
    ASSERT_EQ(names().size(), 1u);
    std::string name;
    Packet* p = message(0, &name);
    EXPECT_EQ(name, "updatedef");
    (void)p;
    // A rename that is sent empties the selection and starts the wait for the server, unlike the
    // refused one above.
    EXPECT_EQ(editSel().count, 0);
    EXPECT_TRUE(editState().waitingForServer);
}

TEST_F(SelOps, MakeLibsKeepsTheNewPieceInsideTheLibraryFolder) {
    char file[256], name[256];
    // The file name repeats the last folder: ".../city/walls/Veraviri_arch" goes into
    // "walls/walls.txt". Backslashes become slashes, and the case of the library folder is ignored
    // but kept. That folder must come first in the path, so "maps/object_library" is refused, and
    // so is a path that leaves the library again through "..".
    const struct {
        const char* chosen;
        const char* refusal;
        const char* file;
    } cases[] = {
        {"object_library/city/walls/Veraviri_arch", nullptr, "object_library/city/walls/walls.txt"},
        {"Object_Library\\props\\Veraviri_pot", nullptr, "Object_Library/props/props.txt"},
        {"maps/city/Veraviri_arch", "Name must be under the object_library dir", nullptr},
        {"maps/object_library/Veraviri_arch", "Name must be under the object_library dir", nullptr},
        {"object_library/../maps/Veraviri_arch", "Name must be under the object_library dir", nullptr},
        {"object_library/city/grpVeraviri", "Lib name can't start with \"grp\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const char* refusal = editMakeLibsTarget(c.chosen, file, sizeof file, name, sizeof name);
        // The file name is compared for accepted paths alone; after a refusal the test asks
        // nothing of the output buffers.
        if (c.refusal) {
            ASSERT_NE(refusal, nullptr);
            EXPECT_STREQ(refusal, c.refusal);
        } else {
            ASSERT_EQ(refusal, nullptr);
            EXPECT_STREQ(file, c.file);
        }
    }
}

TEST_F(SelOps, PatrolNamesCountUpToTwenty) {
    // The three named patrol kinds count as the first point and lead to 2. From there the number
    // goes up by one, 19 to 20, and stays at 20. "Patrol_1", a number with other characters after
    // it, and names of another form are left as they are.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"Patrol_Circle", "Patrol_2"}, {"Patrol_OneWay", "Patrol_2"}, {"Patrol_PingPong", "Patrol_2"},
                 {"Patrol_2", "Patrol_3"},     {"Patrol_19", "Patrol_20"},    {"Patrol_20", "Patrol_20"},
                 {"Patrol_1", "Patrol_1"},     {"Patrol_5x", "Patrol_5x"},    {"Veraviri_post", "Veraviri_post"}};
    for (const auto& c : cases) {
        std::snprintf(editState().quickplacementobject, sizeof editState().quickplacementobject, "%s", c.before);
        editPatrolAdvance();
        EXPECT_STREQ(editState().quickplacementobject, c.after) << c.before;
    }
}

TEST_F(SelOps, EffectPathsKeepWhatFollowsTheFxFolderOrTheWholePath) {
    DefTracker* t = root("grp_fxholder");
    // The member pointer chooses which request the case raises; both requests store their result
    // in the group's type. With setfx the part after the FX folder is kept, whatever its case, and
    // a path without that folder is stored whole.
    const struct {
        int32_t EditState::*which;
        const char* chosen;
        const char* stored;
    } cases[] = {{&EditState::setfx, "C:\\game\\data\\FX\\fire\\big.fx", "fire\\big.fx"},
                 {&EditState::setfx, "fire/big.fx", "fire/big.fx"},
                 {&EditState::settype, "C:\\types\\Veraviri", "Veraviri"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        selectOnly(t);
        script().files = {c.chosen};
        editState().*c.which = 1;
        editSelectionOpsStep();
        EXPECT_STREQ(t->def->type, c.stored);
        // Ends any wait the step began, so that each case starts from the same state.
        editServerReplied();
    }
}

TEST_F(SelOps, DeleteAsksAboutUnderscorePiecesEvenWithoutChecks) {
    DefTracker* parent = edittest::openRoot("grp_holder", 0);
    GroupDef* low = vtrtest::kitCube("_Veraviri_low", 1);
    vtrtest::kitPlace(parent->def, low, 0, 0, 0);
    vtrtest::kitFinish(parent->def);
    // The piece was placed in the group after its tracker had been opened. Closing and opening it
    // again builds the child entries from the changed group, so that entries[0] is the new piece.
    // The editor's opened flag is then set by hand, because the tracker was not opened by a pick.
    trackerClose(parent);
    trackerOpen(parent);
    parent->flags |= kTrackerEditorOpened;
    editSelectTracker(&parent->entries[0], 0, kEditSelAdd, 0);
    // With the checks switched off the question about a piece whose name starts with an underscore
    // must still come. No answer is prepared, which counts as no, and nothing is sent.
    editState().noerrcheck = 1;
    editState().del = 1;
    editClipboardStep();
    ASSERT_EQ(script().questions.size(), 1u);
    EXPECT_NE(script().questions[0].find("(_Veraviri_low)"), std::string::npos);
    EXPECT_TRUE(names().empty()) << "answered no";
    // One yes is prepared and the request is raised again, since the first attempt ended with the
    // refusal.
    script().yesNo = {1};
    editState().del = 1;
    editClipboardStep();
    ASSERT_EQ(names().size(), 1u);
    EXPECT_EQ(names()[0], "delete");
}

TEST_F(SelOps, LibraryDeleteOfAPiecePlacedTwiceReportsAndStillDeletes) {
    GroupDef* piece = vtrtest::kitCube("Veraviri_lamp", 1);
    DefTracker* a = vtrtest::kitRoot(piece, 0, 0, 0);
    // A second root of the same piece brings the count to 2, the number that appears in the alert.
    // The alert is a report and does not hold the deletion back.
    vtrtest::kitRoot(piece, 5, 0, 0);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    script().yesNo = {1};
    editState().libdel = 1;
    editClipboardStep();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Cant delete Veraviri_lamp from library because you have 2 references to it in your map.");
    EXPECT_EQ(names(), std::vector<std::string>{"delete"});
    EXPECT_EQ(editState().libdel, 0);
}

TEST_F(SelOps, PropertiesPasteOntoTheFirstPieceOnlyAndTheClipboardHolds256) {
    DefTracker* from = root("grp_from");
    DefTracker* to1 = root("grp_to1");
    DefTracker* to2 = root("grp_to2");
    addProperty(from->def, "Veraviri", "glow");
    addProperty(from->def, "Health", "40");
    selectOnly(from);
    editState().copyProperties = 1;
    editPropertyClipboardStep();
    EXPECT_EQ(editPropertyClipboardCount(), 2);
    // Copying leaves the source selected, so it has to go first: the paste takes entry 0, which
    // must be to1. selectOnly would not do here, as it leaves one tracker selected and the test
    // needs two.
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    editSelectTracker(to1, 0, kEditSelAdd, 0);
    editSelectTracker(to2, 1, kEditSelAdd, 0);
    editState().pasteProperties = 1;
    editPropertyClipboardStep();
    // The target had no property table, so the paste has to create one before it can add the two
    // entries.
    ASSERT_NE(to1->def->properties, nullptr);
    ASSERT_NE(groupDefFindProperty(to1->def, "Health"), nullptr);
    EXPECT_STREQ(groupDefFindProperty(to1->def, "Health")->value, "40");
    EXPECT_EQ(to2->def->properties, nullptr) << "only the first selected";
    // Exactly one message in the list shows that copying sends nothing and that the two pasted
    // properties go out together as one update.
    EXPECT_EQ(names(), std::vector<std::string>{"updatetracker"});
    // 300 properties: 256 are copied and the rest refused, with a report.
    DefTracker* many = root("grp_many");
    // The names differ by number because the table is keyed by name: with equal names a later
    // property would take the place of an earlier one and the group would not reach 300.
    for (int i = 0; i < 300; ++i) addProperty(many->def, "Veraviri" + std::to_string(i), "v");
    selectOnly(many);
    editState().copyProperties = 1;
    editPropertyClipboardStep();
    EXPECT_EQ(editPropertyClipboardCount(), kEditPropertyClipboardMax);
    ASSERT_EQ(alerts().size(), 1u);
    // 300 less 256 is 44. The two properties copied earlier are therefore gone before the new copy
    // starts; had they stayed, 46 would have been refused.
    EXPECT_EQ(alerts()[0], "Only 256 properties fit the clipboard: 44 were not copied.");
}

TEST_F(SelOps, LibraryPiecesNeedEditlibOrEditorigAndSharedLayersRefuse) {
    // The file under object_library is what makes this a library piece. The groups made by root()
    // without a file are not treated as one.
    GroupDef* lib = vtrtest::kitCube("Veraviri_bench", 1, "object_library/city/props/props.txt");
    DefTracker* t = vtrtest::kitRoot(lib, 0, 0, 0);
    ASSERT_TRUE(groupDefInUse(lib));
    EXPECT_FALSE(editCheckTracker(t, 0));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("You can only do this on a lib group"), std::string::npos);
    // The quiet flag changes the report and not the answer, so a caller must still look at the
    // result.
    EXPECT_FALSE(editCheckTracker(t, kEditCheckQuiet));
    EXPECT_EQ(alerts().size(), 1u) << "quiet still fails, silently";
    editState().editorig = 2;
    EXPECT_TRUE(editCheckTracker(t, 0));
    // Having permission is not enough with this flag: the check asks as well, and no answer is
    // prepared, which counts as no.
    EXPECT_FALSE(editCheckTracker(t, kEditCheckAskLibrary)) << "asked and answered no";
    EXPECT_EQ(script().questions.back(), "Are you sure you want to do this operation on the library piece?");
    DefTracker* shared = root("grp_layer");
    // The "SharedFrom" property marks the group as belonging to another map. editorig is still 2
    // here, so the permission that opens library pieces does not open a shared layer.
    addProperty(shared->def, "SharedFrom", "maps/other.txt");
    EXPECT_FALSE(editCheckTracker(shared, 0));
    EXPECT_NE(alerts().back().find("shared layer"), std::string::npos);
}

}  // namespace
