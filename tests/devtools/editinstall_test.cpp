// The world editor's start-up install, exercised through the lower tables that reach it: the
// console's "edit", the frame loop's step, the map link's answers, the world's tracker closing
// and update receive, and the camera's and loading screen's questions.
#include "devtools/editinstall.h"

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

class EditInstallTest : public EditTest {};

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

}  // namespace
