// Group properties: apply sends and puts the local copy back, "SharedFrom" refused, cleaned
// values, the common lines of the "Properties" menu, its columns, and the "Add Property"
// window's pages and slider rules.
#include "devtools/editprops.h"

#include "devtools/tkmenu.h"
#include "menufixture.h"
#include "world/groupprops.h"

namespace {

using menutest::MenuTest;
using tooltest::script;

// Each test starts from a newly opened root with two entries, and def(0) and def(1) are the group
// defs behind those entries. The tests change properties directly on these defs, so a value seen
// there is the local copy, not a server reply.
class EditProps : public MenuTest {
protected:
    DefTracker* root = nullptr;
    void SetUp() override {
        MenuTest::SetUp();
        root = edittest::openRoot("grpVeraviri", 2);
    }
    GroupDef* def(int i) { return root->entries[i].def; }
    // Both entries go in with kEditSelAdd, so the second joins the first. The property calls act
    // on whatever is selected, which makes this a precondition for the two-group checks.
    void selectBoth() {
        editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
        editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    }
};

TEST_F(EditProps, ApplySendsThenPutsTheLocalCopyBack) {
    selectBoth();
    groupDefSetProperty(def(0), "Door", "old");
    // One call mixes a value with quotes and a line break, a refused name in lower case and an
    // ordinary property. The refusal raises a single alert and does not stop the send, and it
    // ignores the case of the name.
    editPropertiesApply({{"Door", "new \"one\"\r\nline"}, {"sharedfrom", "maps/x"}, {"Spawn", "Veraviri"}});
    EXPECT_EQ(alerts(), std::vector<std::string>{kEditSharedFromRefusal});
    EXPECT_EQ(names(), std::vector<std::string>{"updatetrackers"});
    EXPECT_EQ(groupDefFindProperty(def(0), "Door"), nullptr) << "the replaced value stays out until the answer";
    // def(1) had no properties before the call. Taking the sent ones out again empties its table,
    // so the pointer goes back to null and the content bit drops with it.
    EXPECT_EQ(def(1)->properties, nullptr) << "a table left empty goes";
    EXPECT_EQ(def(1)->contentFlags & kGroupContentProperties, 0u);
    EXPECT_EQ(editPropertyCleanValue("a\"b\"\r\nc"), "abc");

    // Waiting for the server empties the selection, which sets up the check below. The recorded
    // packets are raw pointers, so they are freed before the list is cleared; clearing it makes
    // names() start from nothing.
    editWaitForServer(1);
    for (Packet* p : edittest::recorded().packets) pktFree(p);
    edittest::recorded().packets.clear();
    editPropertiesApply({{"Door", "1"}});
    EXPECT_TRUE(names().empty()) << "nothing selected, nothing sent";
}

TEST_F(EditProps, CommonLinesAreThoseEveryGroupHasWithTheSameValue) {
    const struct {
        const char* a;
        const char* b;
        size_t lines;
    } cases[] = {{"1", "2", 0}, {"1", "1", 1}};
    for (const auto& c : cases) {
        groupDefSetProperty(def(0), "Door", c.a);
        groupDefSetProperty(def(1), "Door", c.b);
        // This drops the selection left by the previous pass, so selectBoth starts from an empty
        // one in both cases.
        editWaitForServer(1);
        selectBoth();
        editPropertiesMenuUpdate();
        EXPECT_EQ(editCommonLines().size(), c.lines) << c.a << c.b;
        ASSERT_NE(editPropertiesMenu(), nullptr);
        EXPECT_EQ(editPropertiesMenu()->root->name, "Properties (2 groups)");
    }
    // The adjacent literals join into "Door^31": the name Door, the marker ^3, then the value 1.
    EXPECT_EQ(editCommonLines()[0], "Door^3" "1");
    // Together with Door the two groups now share 71 properties, and the list must hold exactly
    // kEditCommonLinesMax lines. The selection from the last pass is still in place.
    for (int i = 0; i < 70; ++i) groupDefSetProperty(def(0), ("P" + std::to_string(i)).c_str(), "x/y");
    for (int i = 0; i < 70; ++i) groupDefSetProperty(def(1), ("P" + std::to_string(i)).c_str(), "x/y");
    editPropertiesMenuUpdate();
    EXPECT_EQ(editCommonLines().size(), size_t(kEditCommonLinesMax));
    EXPECT_NE(menuFindByName(editPropertiesMenu()->root, "P0^3x\\y^6Remove"), nullptr) << "'/' shown as '\\'";

    editWaitForServer(1);
    editPropertiesMenuUpdate();
    EXPECT_NE(editPropertiesMenu(), nullptr) << "kept one frame after the selection empties";
    editPropertiesMenuUpdate();
    EXPECT_EQ(editPropertiesMenu(), nullptr);
}

TEST_F(EditProps, ColumnFourEditsAndColumnSevenRemoves) {
    groupDefSetProperty(def(0), "Door", "1");
    groupDefSetProperty(def(1), "Door", "1");
    selectBoth();
    // The handler works from the text of the clicked line: the property name is the part before
    // ^3, which is how the prompt below comes to be titled "Door".
    MenuEntry line;
    line.name = "Door^3" "1^6Remove";
    MenuClick click;
    click.clickX = 1 * kEditPropertyColumn;
    editPropertyItemClicked(&line, &click);
    EXPECT_TRUE(script().prompts.empty() && script().questions.empty()) << "columns 0 to 2 do nothing";

    script().answers = {"2\""};
    // The column comes from the horizontal position in steps of kEditPropertyColumn. Four steps
    // plus 5 lies inside column 4, while exactly seven steps, used further down, is the left edge
    // of column 7.
    click.clickX = 4 * kEditPropertyColumn + 5;
    editPropertyItemClicked(&line, &click);
    EXPECT_EQ(script().prompts, std::vector<std::string>{"Door"});
    EXPECT_EQ(names(), std::vector<std::string>{"updatetrackers"});
    EXPECT_STREQ(groupDefFindPropertyValue(def(1), "Door"), "1") << "the old value is back after sending";

    script().yesNo = {1};
    click.clickX = 7 * kEditPropertyColumn;
    editPropertyItemClicked(&line, &click);
    EXPECT_EQ(script().questions, std::vector<std::string>{"Remove the property 'Door' from 2 groups?"});
    // names() keeps growing through the test: one message from the edit and one from the removal.
    // Both clicks put the old value back locally after sending.
    EXPECT_EQ(names().size(), 2u);
    EXPECT_STREQ(groupDefFindPropertyValue(def(0), "Door"), "1") << "put back until the server answers";

    groupDefSetProperty(def(0), "SharedFrom", "maps/shared/layer.txt");
    line.name = "SharedFrom^3maps\\shared\\layer.txt^6Remove";
    script().yesNo = {1};
    // Column 4 would ask for a new value on another property. For SharedFrom it leads to the
    // removal question, so a yes is scripted and no prompt answer.
    click.clickX = 4 * kEditPropertyColumn;
    editPropertyItemClicked(&line, &click);
    EXPECT_EQ(groupDefFindProperty(def(0), "SharedFrom"), nullptr) << "only removal is offered, not undone";
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(EditProps, TheAddPropertyWindowPausesTheEditorAndAppliesItsPage) {
    editState().addProp = 1;
    editPropertyPanelStep();
    EXPECT_EQ(editAddProperty().window, 0) << "nothing selected: nothing opens";
    EXPECT_EQ(editState().addProp, 0);

    editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
    // The step consumes the request flag even when it opens nothing, so the flag has to be raised
    // again once something is selected.
    editState().addProp = 1;
    editPropertyPanelStep();
    EditAddProperty& a = editAddProperty();
    ASSERT_NE(a.window, 0);
    EXPECT_TRUE(editState().waitingForServer);

    a.defIndex = 0;   // " ": nothing applied
    editAddPropertyApply();
    EXPECT_TRUE(names().empty());

    a.page = 2;
    a.destroyMode = 1;
    a.health = 49.5f;
    editAddPropertyApply();
    ASSERT_EQ(names(), std::vector<std::string>{"updatetrackers"});

    a.destroyMode = 2;
    a.minHealth = 10;
    a.maxHealth = 50;
    // The fields are set as a moved slider would leave them, then its handler runs. Min 80 passes
    // Max 50, so Max rises to 80; Max 30 then falls below Min 80, so Min drops to 30. The slider
    // moved last wins.
    a.minHealth = 80;
    editAddPropertyMinChanged(0);
    EXPECT_EQ(a.maxHealth, 80) << "Min 80 pushes Max";
    a.maxHealth = 30;
    editAddPropertyMaxChanged(0);
    EXPECT_EQ(a.minHealth, 30);

    editAddPropertyClose();
    EXPECT_EQ(a.window, 0);
    EXPECT_FALSE(editState().waitingForServer);

    // The destroyable page starts from the first selected def.
    groupDefSetProperty(def(0), "MaxHealth", "70");
    // The properties must be on the def before the window opens, since that is when the page is
    // filled. maxHealth was left at 30 above, so the 70 has to come from the def.
    groupDefSetProperty(def(0), "Repairing", "1");
    editState().addProp = 1;
    editPropertyPanelStep();
    EXPECT_EQ(a.destroyMode, 2);
    EXPECT_EQ(a.maxHealth, 70);
    EXPECT_EQ(a.repairing, 1);
    editAddPropertyClose();
}

TEST_F(EditProps, HealthIsSentRounded) {
    editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
    // Watch the def at the moment the selection is sent.
    static std::string seen;
    seen.clear();
    // The property is on the def just while the message goes out; after the apply returns it is
    // gone, as the last check shows. The value is therefore read inside the sink, which also has
    // to free the packet.
    editSetMessageSink([](Packet* p) {
        const char* v = groupDefFindPropertyValue(editSel().entries[0].tracker->def, "Health");
        seen = v ? v : "";
        pktFree(p);
    });
    EditAddProperty& a = editAddProperty();
    a.page = 2;
    a.destroyMode = 1;
    const struct {
        float health;
        const char* sent;
    } cases[] = {{49.5f, "50"}, {49.4f, "49"}, {0, "0"}, {100, "100"}};
    for (const auto& c : cases) {
        a.health = c.health;
        editAddPropertyApply();
        EXPECT_EQ(seen, c.sent) << c.health;
    }
    EXPECT_EQ(groupDefFindProperty(def(0), "Health"), nullptr) << "gone again after sending";
}

TEST_F(EditProps, SpawnLocationsAreDistinctInTheOrderFound) {
    groupDefSetProperty(def(0), "SpawnLocation", "Veraviri_gate");
    groupDefSetProperty(def(1), "SpawnLocation", "Veraviri_gate");
    // The root's own def counts too and is met before its entries, so the dock comes first
    // although it is set last. The gate sits on two entries and is listed once.
    groupDefSetProperty(root->def, "SpawnLocation", "Veraviri_dock");
    EXPECT_EQ(editSpawnLocations(), (std::vector<std::string>{"Veraviri_dock", "Veraviri_gate"}));
}

TEST_F(EditProps, RemovingTheLastPropertyClearsTheBit) {
    groupDefSetProperty(def(0), "Door", "1");
    editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
    // Checked before the removal, so the cleared bit further down is known to be the removal's
    // work.
    EXPECT_NE(def(0)->contentFlags & kGroupContentProperties, 0u);
    editPropertiesRemove({"Door"});
    EXPECT_EQ(def(0)->properties, nullptr);
    EXPECT_EQ(def(0)->contentFlags & kGroupContentProperties, 0u);
    EXPECT_TRUE(names().empty()) << "removal alone sends nothing";
}

}  // namespace
