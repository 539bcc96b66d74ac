// The world editor reached through the program's installs: the console's "edit" turns it on,
// the view, the effects, the camera and the frame loop see it on, and the tear-down of quitting
// to the login screen turns it off again without moving the player; a panel that took the
// keyboard holds the player's controls; the ghosts of a dragged selection are drawn in the
// frame that drew them.
#include "program.h"

#include "../graphics/queuerecorder.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "app/cmddebug.h"
#include "app/cursor.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "bases/base.h"
#include "bases/baseedit.h"
#include "bases/basekit.h"
#include "character/itemdict.h"
#include "core/estring.h"
#include "devtools/install.h"
#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editprompt.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "devtools/mapgen.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "frontend/quit.h"
#include "fx/fxengine.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "movement/view.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtmodel.h"
#include "support/world/worldkit.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "world/group.h"
#include "world/tracker.h"

#include <filesystem>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>


namespace {

using clienttest::Program;
// Each test resets the editor, which empties the slots the program filled: they go back in
// after it, as the tests after these find them.
class EditWiring : public Program {
protected:
    void TearDown() override {
        devtoolsInstall();
        Program::TearDown();
    }
};

TEST_F(EditWiring, EditTurnsTheEditorOnForEveryoneWhoAsksAndQuittingTurnsItOff) {
    const int savedCanEdit = g_gameVars.canEdit;
    const int savedAccess = g_startupAccessLevel;
    g_startupAccessLevel = 9;
    g_gameVars.canEdit = 1;
    editEnvironment().serverIsLocal = [] { return true; };
    ASSERT_FALSE(editIsEditing());
    const AtlasPicture* editCursor = svcGraphics().atlasPicture("btest_cursor");
    ASSERT_NE(editCursor, nullptr);
    cursorIsChanged(nullptr, nullptr);  // some other cursor was built last
    cmdParse("edit 1", 0, 0);
    ASSERT_TRUE(editIsEditing()) << "the console command through the developer table";
    EXPECT_FALSE(cursorIsChanged(editCursor, nullptr)) << "the editor's cursor was built last";
    EXPECT_TRUE(svcDevTools().editorActive());
    EXPECT_TRUE(camHooks().editorActive());
    EXPECT_TRUE(playerViewHooks().worldEditorActive());
    EXPECT_TRUE(fxEngineHooks().worldEditorOn());
    EXPECT_EQ(editCmdHandle("gridsize"), 1) << "the edit table answers";
    ASSERT_NE(editCmdHooks().npcFile, nullptr);
    EXPECT_EQ(editCmdHooks().npcFile("Veraviri"), nullptr) << "no such NPC definition";
    quitResetHooks().editorLeave();
    EXPECT_FALSE(editIsEditing());
    EXPECT_FALSE(fxEngineHooks().worldEditorOn());
    editResetForTests();
    g_gameVars.canEdit = savedCanEdit;
    g_startupAccessLevel = savedAccess;
}

// The editor's client save of a map on which a base is being edited writes the held base as
// the ".base" beside the map, through the base editor the program's wiring puts beside it.
TEST_F(EditWiring, TheClientSaveOfABaseBeingEditedWritesItsBaseFile) {
    clienttest::ProgramWorld world;
    const EditBaseSaveHooks& hooks = editBaseSaveHooks();
    ASSERT_NE(hooks.baseEditing, nullptr);
    ASSERT_NE(hooks.baseSave, nullptr);
    GroupDef* custom = vtrtest::kitCube("grpVeraviri", 8);
    vtrtest::kitFinish(custom);
    vtrtest::kitRoot(custom, 0, 0, 0);
    baseClear(&g_base);
    g_base.roomBlockSize = 32;
    g_base.supergroupId = 7001;
    basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
    char* expected = nullptr;
    ASSERT_TRUE(baseToText(&g_base, &expected));
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "%s", "maps/city");
    EXPECT_FALSE(hooks.baseEditing());
    baseEditSetMode(1);
    EXPECT_TRUE(hooks.baseEditing()) << "the base editor's mode";
    editState().clientsave = 1;
    editFileRequestsStep();
    EXPECT_EQ(editState().clientsave, 0);
    char disk[kFilePathSize];
    ASSERT_NE(fileLocateRead("maps/city.clientsave.base", disk, sizeof disk), nullptr);
    std::ifstream in(disk, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, expected) << "the held base, whole";
    EXPECT_EQ(fileLocateRead("maps/city.clientsave.txt", disk, sizeof disk), nullptr) << "no map file for a base";
    estrDestroy(&expected);
    baseEditSetMode(0);
    EXPECT_FALSE(hooks.baseEditing());
    baseClear(&g_base);
    editResetForTests();
}

// An editor panel whose element took the focus holds the keyboard: the player's controls ask
// through the view's hooks.
TEST_F(EditWiring, ThePlayersControlsAskWhetherAPanelTookTheKeyboard) {
    editState().isEditing = true;  // the panels draw only while editing
    const int h = editorUIWindowCreate("Veraviri");
    ASSERT_GT(h, 0);
    const int first = editorUIAddStaticText(h, "one");
    const int last = editorUIAddStaticText(h, "two");
    editorUIElementFromId(last)->focused = true;
    EditorUIKeys keys;
    keys.tabPressed = true;
    editorUISetKeysForTests(&keys);
    windowSetCurrent(editorUIWindowId(h - 1));
    editorPanelWindow();
    ASSERT_TRUE(editorUIElementFromId(first)->focused);
    EXPECT_TRUE(playerViewHooks().editorHasKeyboard());
    keys = EditorUIKeys{};
    keys.escapeHeld = true;
    editorUISetKeysForTests(&keys);
    editorPanelWindow();
    EXPECT_FALSE(playerViewHooks().editorHasKeyboard()) << "Escape drops it";
    editorUISetKeysForTests(nullptr);
    editorUIResetForTests();
    editResetForTests();
    // The panels drew their texts into the frame's sprite list with fonts they loaded: a later
    // frame would submit those glyphs.
    spriteListReset();
    fontsUnloadForTests();
    ttFontCacheResetForTests();
    ttFontFlushDimensions();
}

// The mission-map generator's data files live below the developer data root the program hands
// it: the rules are read from there and the pieces cache is written there.
TEST_F(EditWiring, TheMapGeneratorFindsItsFilesBelowTheDeveloperDataRoot) {
    ASSERT_NE(mapGenEnvironment().dataRoot, nullptr);
    dbidmaps_SetDeveloperRoot(nullptr);
    EXPECT_EQ(mapGenDataPath(kMapGenRulesFile), "") << "no root, no files";
    EXPECT_FALSE(mapGenLoadRules());
    dbidmaps_SetDeveloperRoot("devdata");
    char disk[kFilePathSize];
    ASSERT_NE(fileLocateWrite("devdata/defs/MapGeneration.rules", disk, sizeof disk), nullptr);
    std::filesystem::create_directories(std::filesystem::path(disk).parent_path());
    std::ofstream(disk, std::ios::binary) << "begin Veraviri mapset Caves maxDepth 3 end";
    ASSERT_TRUE(mapGenLoadRules());
    ASSERT_NE(mapGenFindRule("Veraviri"), nullptr);
    EXPECT_EQ(mapGenFindRule("Veraviri")->maxDepth, 3);
    mapGenState().excluded = {"Veraviri_broken"};
    ASSERT_TRUE(mapGenWritePieces());
    ASSERT_NE(fileLocateRead("devdata/defs/MapGeneration.pieces", disk, sizeof disk), nullptr);
    std::ifstream in(disk, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "exclude Veraviri_broken\n\neof eof");
    mapGenState().excluded.clear();
    mapGenFreeRules();
    dbidmaps_SetDeveloperRoot(nullptr);
}

// The ghosts of a dragged selection reach the screen in the frame that drew them: the shell's
// frame draws the world's piece and, while the gizmo exists, its ghost where the pivot took it;
// once the gizmo is gone the frame draws the piece alone.
std::vector<float>& drawnAtX() {
    static std::vector<float> x;
    return x;
}
const Model* g_drawnModel = nullptr;

TEST_F(EditWiring, TheGhostsOfADraggedSelectionAreDrawnInTheirFrame) {
    groupResetWorld();  // the program's world tables stay installed
    const FrameValues savedFrame = g_frame;
    const CameraInfo savedCam = cam_info;
    const float savedFov = gfxFrameCamera().fov;
    BasicTexture stone{};
    stone.name = "veraviri_stone";
    TexBind bind{};
    bind.name = "veraviri_bind";
    bind.layers[0] = &stone;
    TexBind* binds[1] = {&bind};
    uint32_t blends[1] = {0};
    ModelRender render{binds, blends, 1, 0};
    Model model{};
    model.name = "Veraviri_obelisk";
    model.render = &render;
    model.loadState = kGeoStateLoaded;
    model.texCount = 1;
    model.radius = 1;
    GroupDef* obelisk = vtrtest::kitCube("Veraviri_obelisk", 1);
    obelisk->model = &model;
    obelisk->visDist = 10000;
    obelisk->lodScale = 1;
    obelisk->lodFar = 5000;
    obelisk->lodFarFade = 1000;
    vtrtest::kitFinish(obelisk);
    DefTracker* placed = vtrtest::kitRoot(obelisk, 0, 0, -50);

    g_frame.gameState = kGameModePlay;
    editState().isEditing = true;
    identityMat4(cam_info.mat);
    Mat4 inverse;
    gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
    gfxSetViewMat(cam_info.mat);
    gfxFrameCamera().fov = 60;
    g_drawnModel = &model;
    // One shell frame; the view-space x of every draw of the obelisk, in order.
    auto frame = [] {
        drawnAtX().clear();
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* payload, std::size_t size) {
            if ((id != RDRCMD_DRAW_MODEL && id != RDRCMD_DRAW_MODEL_ALPHA) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord d;
            std::memcpy(&d, payload, sizeof d);
            if (d.model == g_drawnModel) drawnAtX().push_back(d.matrix[9]);
        });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
        return drawnAtX();
    };
    EXPECT_EQ(frame(), std::vector<float>{0.0f}) << "the world's piece alone";

    editSelectTracker(placed, placed->id, kEditSelAdd, 0);
    editTransform(nullptr);
    ASSERT_TRUE(editGizmoExists());
    ASSERT_EQ(editGhostCount(), 1);
    editGizmoPivot()->mat[3][0] += 6;  // dragged 6 along the world's x
    const Vec3 dragged = {6, 0, -50};
    Vec3 seen;
    mulVecMat4(cam_info.viewMat, dragged, seen);
    ASSERT_NE(seen[0], 0.0f);
    std::vector<float> both = {0.0f, seen[0]};
    std::sort(both.begin(), both.end());
    for (const char* which : {"the first frame with the gizmo", "the next one"}) {
        std::vector<float> drawn = frame();
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, both) << which << ": the piece and its ghost";
    }

    editTransformDelete();
    EXPECT_EQ(frame(), std::vector<float>{0.0f}) << "no ghost without the gizmo";

    g_drawnModel = nullptr;
    editResetForTests();
    groupResetWorld();
    gfxPassesReset();
    gfxFrameCamera().fov = savedFov;
    cam_info = savedCam;
    g_frame = savedFrame;
}

// The sound-name prompt asks the program's sound table for the file its dialog starts at.
TEST_F(EditWiring, TheSoundPromptLooksItsFileUpInTheSoundTable) {
    ASSERT_NE(editPromptHooks().soundFile, nullptr);
    EXPECT_EQ(editPromptHooks().soundFile("Veraviri_no_such_hum"), nullptr);
}

}  // namespace
