// The tracker list's lines, colours, clicks and Shift ranges, the property definitions with their
// two added entries and their reload, and the list step's menu trees.
#include "devtools/edittrackers.h"

#include <algorithm>

#include "core/earray.h"
#include "devtools/editlib.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/tklist.h"
#include "file/conprint.h"
#include "menufixture.h"
#include "world/groupprops.h"

namespace {

using menutest::MenuTest;
using tooltest::script;

// click() only writes mouse state into the list; the next fill() acts on it and uses it up. A test
// must therefore call fill() after a click before it looks at the selection.
class EditTrackers : public MenuTest {
protected:
    EditTextList list;
    struct Line {
        std::string text;
        uint32_t colour;
    };
    // The slots cover first to last with both ends included, so the defaults give 41 rows. Rows
    // the callback leaves empty are dropped, so an index into the result equals the row number
    // only while first is 0 and no gap lies between filled rows.
    std::vector<Line> fill(int first = 0, int last = 40, int* total = nullptr) {
        EditListSlots slots;
        slots.texts.assign(size_t(last - first + 1), std::string());
        slots.colours.assign(size_t(last - first + 1), 0);
        int count = 0;
        editTrackerListFill(&list, first, last, &slots, &count, nullptr);
        if (total) *total = count;
        std::vector<Line> out;
        for (int i = 0; i < slots.size(); ++i)
            if (!slots.texts[size_t(i)].empty()) out.push_back({slots.texts[size_t(i)], slots.colours[size_t(i)]});
        return out;
    }
    // A click lands on the line under the mouse; the list starts at line 0.
    void click(int line) {
        list.clickedRow = list.hoverRow = line;
        list.hasMouse = true;
    }
};

TEST_F(EditTrackers, LinesCarryMarksSuffixesAndColours) {
    DefTracker* layer = edittest::openRoot("grpVeraviri_layer", 1);
    groupDefSetProperty(layer->def, "Layer", "1");
    DefTracker* plain = edittest::openRoot("grpVeraviri_yard", 2);
    // Opening this root lists its two children, while the layer stays closed and hides its own:
    // the header, two roots and two children make the 5 lines.
    plain->flags |= kTrackerEditorOpened;
    layer->def->lodScale = plain->def->lodScale = 1.0f;
    // A lodScale of 0.5 brings the "-LOD" suffix; the defs set to 1 show none.
    plain->entries[0].def->lodScale = 0.5f;
    plain->entries[1].def->lodScale = 1.0f;
    groupDefSetProperty(plain->entries[1].def, "Door", "1");
    editGroupTargets().activeLayer = layer;
    int total = 0;
    const std::vector<Line> lines = fill(0, 40, &total);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(total, 5);
    const struct {
        const char* text;
        uint32_t colour;
    } want[] = {
        {"-Trackers", kEditTrackerHeaderColour},
        {" +grpVeraviri_layer Active Layer", kEditTrackerActiveLayer},
        {" -grpVeraviri_yard", kEditTrackerWhite},
        {"   grpVeraviri_yard_0-LOD", kEditTrackerWhite},
        {"   grpVeraviri_yard_1#", kEditTrackerWhite},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, want[i].text) << i;
        EXPECT_EQ(lines[i].colour, want[i].colour) << i;
    }
    editGroupTargets().activeLayer = nullptr;
    EXPECT_EQ(fill()[1].colour, kEditTrackerLayer) << "a layer that is not active";
    EXPECT_EQ(fill()[1].text, " +grpVeraviri_layer Layer");
}

TEST_F(EditTrackers, ClicksToggleAndShiftSelectsTheRange) {
    DefTracker* root = edittest::openRoot("grpVeraviri", 5);
    root->flags |= kTrackerEditorOpened;
    for (int i = 0; i < 5; ++i) root->entries[i].def->lodScale = 1;
    // Row 0 is the header and row 1 the root, so child i sits on row i + 2.
    click(2);   // grpVeraviri_0
    fill();
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, &root->entries[0]);
    EXPECT_EQ(fill()[2].text, "   grpVeraviri_0*");
    int rows[8];
    EXPECT_EQ(editTrackerListSelected(&list, rows, 8, nullptr), 1);
    EXPECT_EQ(rows[0], 2);

    // The range runs from the earlier plain click on row 2 to row 5. Shift stays held through
    // fill(), because the click is handled there.
    menutest::shiftHeld() = true;
    click(5);   // grpVeraviri_3: 0 to 3 selected, both ends included
    fill();
    menutest::shiftHeld() = false;
    EXPECT_EQ(editSel().count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_GE(editSelectionIndex(&root->entries[i]), 0) << i;
    EXPECT_LT(editSelectionIndex(&root->entries[4]), 0);

    editState().waitingForServer = true;
    click(6);
    fill();
    EXPECT_EQ(editSel().count, 4) << "a click while waiting changes nothing";
    editState().waitingForServer = false;
    // Child 0 is already selected as part of the range, so this click takes it out and 4 becomes
    // 3.
    click(2);
    fill();
    EXPECT_EQ(editSel().count, 3) << "a plain click toggles";

    editGroupTargets().activeLayer = root;
    click(0);
    fill();
    EXPECT_EQ(editGroupTargets().activeLayer, nullptr) << "the header clears the active layer";
}

TEST_F(EditTrackers, PropertyDefinitionsAreSortedWithTheTwoAddedEntriesAndReload) {
    EXPECT_EQ(editPropertyDefs().size(), 2u) << "no file: the two added entries";
    std::filesystem::create_directories("data/defs");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the reload reads it.
    std::ofstream("data/defs/properties.def")
        << "Property Zeta\n Type TextBox\nEnd\nProperty alpha\n Type Slider\n Min 5\n Max 80\nEnd\n"
           "Property Mode\n Type ComboBox\n Strings On Off\n ForceAutoSave\n Property Inner\n  Type CheckBox\n End\nEnd\n";
    // Static, so that the captureless lambda can reach it. It outlives the test, hence the clear
    // before use.
    static std::vector<std::string> console;
    console.clear();
    conSetLinePrinter([](const char* line) { console.emplace_back(line); });
    editPropertyDefsRequestReload();
    editListPanelsUpdate(false);
    conSetLinePrinter(nullptr);
    EXPECT_NE(std::find(console.begin(), console.end(), "ERRORLOG FILERELOAD: defs/properties.def"), console.end());
    const std::vector<EditPropertyDef*>& defs = editPropertyDefs();
    std::vector<std::string> names;
    for (const EditPropertyDef* d : defs) names.emplace_back(d->name);
    // The order ignores case: "alpha" comes before "Mode", though a byte compare would put it
    // after "Zeta". The nested Inner belongs to Mode and is absent from this top level.
    EXPECT_EQ(names, (std::vector<std::string>{" ", "alpha", "Mode", "Other...", "Zeta"}));
    EXPECT_EQ(defs[1]->type, kPropSlider);
    EXPECT_EQ(defs[1]->min, 5);
    EXPECT_EQ(defs[1]->max, 80);
    EXPECT_EQ(eaSize(&defs[2]->strings), 2);
    EXPECT_EQ(defs[2]->forceAutoSave, 1);
    ASSERT_EQ(eaSize(&defs[2]->properties), 1);
    EXPECT_STREQ(defs[2]->properties[0]->name, "Inner");

    EditPropertyDefList bad;
    // An unnamed property, an unknown type, an extra End and two definitions with no End: the
    // parse has to return and leave a list that can be freed.
    editPropertyDefsParse("Property\nType Nope\nEnd\nEnd\nProperty x Property y", &bad);
    editPropertyDefsFree(&bad);
}

TEST_F(EditTrackers, TheWorldsRefreshSelectsTheTrackerAgainThroughItsTable) {
    DefTracker* root = edittest::openRoot("grpVeraviri", 1);
    editLayerList(root, 0, 0, 0);
    editLayerList(root, 0, 0, 0);
    // Two refreshes of the same tracker must leave one entry: toggling would end at 0 and plain
    // appending at 2.
    EXPECT_EQ(editSel().count, 1) << "once";
}

}  // namespace
