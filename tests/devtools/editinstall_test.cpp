// The world editor's start-up install, exercised through the lower tables that reach it: the
// console's "edit", the frame loop's step, the map link's answers, the world's tracker closing
// and update receive, the camera's and loading screen's questions, and the toolkit's lists.
#include "devtools/editinstall.h"
#include "devtools/editlib.h"
#include "devtools/editmenus.h"
#include "devtools/editprops.h"
#include "devtools/edittrackers.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "editfixture.h"
#include "graphics/camera.h"
#include "graphics/loadscreen.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

using edittest::EditTest;
using edittest::openRoot;

class EditInstallTest : public EditTest {
protected:
    void TearDown() override {
        editListSetInputForTests(nullptr);
        // The editor frame's menus step made lists: their owners go before the lists.
        editPropsResetForTests();
        editMenusResetForTests();
        editTrackersResetForTests();
        editLibResetForTests();
        editListResetForTests();
        editToolkitSetHooks({});
        EditTest::TearDown();
    }
};

TEST_F(EditInstallTest, StartUpInstallsReachTheEditorThroughTheLowerTables) {
    const MapLinkServices savedLink = commMapServices();
    const DevCmdServices savedDev = devCmdServices();
    const DevToolsServices savedTools = svcDevTools();
    const CameraHooks savedCam = camHooks();
    const LoadScreenUiHooks savedLoad = loadScreenUiHooks();
    const int savedCanEdit = g_gameVars.canEdit;
    editInstall();
    editEnvironment().serverIsLocal = [] { return true; };
    editEnvironment().nowMs = [] { return edittest::recorded().now; };
    worldSvcSetEditor(WorldEditorServices{&editOnTrackerClose});
    WorldReceiveServices receive = worldReceiveServices();

    g_gameVars.canEdit = 0;
    EXPECT_FALSE(devCmdServices().editAllowed()) << "the server has not allowed editing";
    g_gameVars.canEdit = 1;
    ASSERT_TRUE(devCmdServices().editAllowed());
    devCmdServices().enterEditor();
    EXPECT_TRUE(svcDevTools().editorActive());
    EXPECT_TRUE(camHooks().editorActive());
    EXPECT_TRUE(loadScreenUiHooks().editorRunning());

    // A closed selected tracker enters the wait; the frame step then stops after its preamble.
    DefTracker* root = openRoot("grpVeraviri", 2);
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    trackerClose(root);
    EXPECT_TRUE(editState().waitingForServer);
    editState().undo = 1;
    svcDevTools().editUpdate();
    EXPECT_TRUE(names().empty());

    // The server's editor message ends it; the pending undo goes in the next frame.
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 2, 2);
    pktSendString(out, "Veraviri moved");
    Packet* in = vtrtest::receivedCopy(out);
    commHandleMapserverPacket(in, SERVER_EDITMSG, nullptr);
    EXPECT_FALSE(editState().waitingForServer);
    svcDevTools().editUpdate();
    EXPECT_EQ(names(), std::vector<std::string>{"undo"});

    // A world update empties the selection; a partial one marks the map changed.
    DefTracker* other = openRoot("grpOther", 2);
    editServerReplied();
    editSelectTracker(&other->entries[1], 0, kEditSelToggleKeepOpen, 0);
    receive.editorWaiting(true);
    EXPECT_EQ(editSel().count, 0);
    receive.editorMarkUnsaved();
    EXPECT_TRUE(editState().unsavedChanges);

    pktFree(out);
    pktFree(in);
    editConfirmNoLocalServer(0, 0);
    EXPECT_FALSE(svcDevTools().editorActive());
    g_gameVars.canEdit = savedCanEdit;
    commResetMapServices();
    commSetMapServices(savedLink);
    devCmdSetServices(savedDev);
    svcSetDevTools(savedTools);
    camSetHooks(savedCam);
    loadScreenSetUiHooks(savedLoad);
}

// What the toolkit's lists ask of the editor, through the hooks the install fills.
TEST_F(EditInstallTest, TheListsTakeTheEditorsClickAndFollowItsSwitches) {
    editInstall();
    EditTextList* list = editListCreate(100, 100, 200, 120);
    list->rowCount = 5;
    EditListInput in;
    in.leftHeld = in.click = true;
    in.nowMs = 10000;
    struct Case {
        int x, y;
        int selAfter;
    } clicks[] = {{600, 600, 1}, {150, 130, 0}};
    for (const Case& c : clicks) {
        editState().sel = 1;  // the binding's select click of this frame
        in.mouseX = c.x;
        in.mouseY = c.y;
        editListSetInputForTests(&in);
        editListUpdate(list);
        EXPECT_EQ(editState().sel, c.selAfter) << "a click at " << c.x << "," << c.y;
    }
    EXPECT_TRUE(list->hasMouse) << "the list's click is not also the world pick";
    editListSetInputForTests(nullptr);

    // The camera's drags come with the interface's mouse.
    EXPECT_FALSE(editListFrameInput().cameraDrag);
    editState().pan = 1;
    EXPECT_TRUE(editListFrameInput().cameraDrag);
    EXPECT_FALSE(editListFrameInput().look);
    editState().look = 1;
    EXPECT_TRUE(editListFrameInput().look);
    editListUnregister(list);

    // "showall" brings back the library's '_' pieces.
    Menu* library = menuCreate(10, 10, 200, 200, "Library");
    library->root->isOpen = true;
    menuAddItem(library, "_Veraviri", nullptr, 0);
    menuAddItem(library, "Quillo", nullptr, 0);
    EditListSlots slots;
    slots.texts.assign(8, "");
    slots.colours.assign(8, 0);
    EXPECT_EQ(menuGetRows(0, 7, &slots, library), 2);
    editState().showall = 1;
    EXPECT_EQ(menuGetRows(0, 7, &slots, library), 3);
    menuFree(library);
}

TEST_F(EditInstallTest, OpeningAFolderOfTheOpenGroupsClearsTheActiveLayer) {
    editInstall();
    DefTracker* root = openRoot("grpVeraviri", 2);
    EditGroupTargets& t = editGroupTargets();
    EditTreeList other, groups;
    other.title = "layers";
    groups.title = "open groups";
    for (EditTreeList* tree : {&other, &groups}) editTreeListFill(tree, {"City", "City/lamp"});
    struct Case {
        DefTracker* parent;
        bool parentKept;
    } cases[] = {{root, false}, {&root->entries[1], true}};
    for (const Case& c : cases) {
        t.activeLayer = root;
        t.activeLayerRootId = 3;
        t.layerDefault = &root->entries[0];
        t.groupUnder = c.parent;
        editTreeListClick(&other, 1);
        EXPECT_EQ(t.activeLayer, root) << "only the open groups' tree clears it";
        editTreeListClick(&groups, 1);
        EXPECT_EQ(t.activeLayer, nullptr);
        EXPECT_EQ(t.activeLayerRootId, 0);
        EXPECT_EQ(t.layerDefault, nullptr) << "the layer's default group goes with it";
        EXPECT_EQ(t.groupUnder, c.parentKept ? c.parent : nullptr) << "the default parent goes when it was the layer";
    }
    t = EditGroupTargets{};
}

}  // namespace
