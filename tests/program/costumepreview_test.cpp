// The costume screen's preview figure through the program's installs: the interface's sprites
// keep the depth test while the figure shows behind them, and a costume effect the figure has
// just put on is shown settled on the screen's next frame.
#include "program.h"
#include "samplefigure.h"

#include <cstring>
#include <vector>

#include "anim/enttype.h"
#include "anim/seqinst.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "entity/entappear.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "fx/particle.h"
#include "fx/partinfo.h"
#include "graphics/gfxframe.h"
#include "renderer/rdrsprite.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"

namespace {

using clienttest::Program;

class CostumePreview : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        menuSetLogin();
        spriteListReset();
        charSelectClearKeepPlayer();
        loginSetCharSelectMode(1);
        // The sample folder's figure: its sequencer, entity type and skeleton.
        clienttest::copySampleFigure(game);
        game.write("data/Menu/Costume/Localized/Costume.ctm", editorkit::dataFile("editor.ctm"));
        // A shimmer that lives on the figure for as long as it is worn.
        game.write("data/fx/capes/shimmer.fx", "FxInfo\nCondition\nOn Time\nEvent\nEName S\nGeom Parent\nEnd\nEnd\nEnd\n");
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        clienttest::loadFigureAnimation();
        svcFx().initHandles();
        svcFx().engineInitialize();
        entSvcLoad().fxLoadInfos();
        entSvcLoad().fxLoadBehaviors();
        ASSERT_TRUE(editorkit::loadEditorMenus());
        svcEntities().initPlayerEntity();
        me = entPlayerPtr();
        ASSERT_NE(me, nullptr);
        player_ = editorkit::editedPlayerOf(me);
        savedState_ = g_frame.gameState;
        savedShowcase_ = g_frame.showcaseState;
        savedStep_ = frameTimeStep;
        savedUnscaled_ = frameTimeStepUnscaled;
    }
    void TearDown() override {
        setGameState(kGameStatePlay);
        g_frame.gameState = savedState_;
        g_frame.showcaseState = savedShowcase_;
        frameTimeStep = savedStep_;
        frameTimeStepUnscaled = savedUnscaled_;
        fxDeleteAll();
        partEngineShutdown();
        partFreeSystemInfos();
        fxInfoFreeAll();
        fxHandlesClear();
        menuSetLogin();
        spriteListReset();
        editorkit::freeEditedPlayer(player_, me);
        fileResetForTests();
        Program::TearDown();
    }
    static void serveCostumeScreen() {
        if (menuCurrent() != MENU_COSTUME) start_menu(MENU_COSTUME);
        serve_menus();
    }
    editorkit::EditedPlayer player_;
    Entity* me = nullptr;
    int savedState_ = 0, savedShowcase_ = 0;
    float savedStep_ = 0, savedUnscaled_ = 0;
    vtrtest::ErrorCapture quiet;
};

// The renderer asks the sprite source each frame whether its interface sprites keep the depth
// test (a figure behind them); the creator answers.
TEST_F(CostumePreview, TheInterfaceKeepsTheDepthTestOnlyWhileTheFigureShowsBehindIt) {
    const RdrSpriteSource& sprites = rdrSpriteSource();
    ASSERT_NE(sprites.figureBehind, nullptr);
    ASSERT_NE(sprites.get, nullptr) << "the interface's own members stay";
    serveCostumeScreen();
    ASSERT_EQ(g_frame.gameState, kGameStateShowcase) << "the costume screen shows the figure";
    EXPECT_TRUE(sprites.figureBehind());

    // The origin step shows no figure: its interface draws as any other.
    menuSetLogin();
    start_menu(MENU_ORIGIN);
    serve_menus();
    ASSERT_NE(g_frame.gameState, kGameStateShowcase);
    EXPECT_FALSE(sprites.figureBehind());
}

TEST_F(CostumePreview, ACostumeEffectTheFigurePutsOnShowsSettledOnTheNextFrame) {
    entSetSeqByName(me, "Veraviri_Figure");
    ASSERT_NE(me->seq, nullptr);
    serveCostumeScreen();
    frameTimeStep = frameTimeStepUnscaled = 1;

    SeqCostumePartFx part{};
    part.fxName = "capes/shimmer.fx";
    ASSERT_NE(entSvcAnimation().addCostumeFx, nullptr);
    entSvcAnimation().addCostumeFx(me->seq, &part, 0, false, me);
    ASSERT_GT(eaSize(&me->seq->costumeFx), 0);
    FxObject* fx = fxFromHandle(uint32_t(me->seq->costumeFx[0]));
    ASSERT_NE(fx, nullptr);
    const float before = fx->age;

    serveCostumeScreen();
    fx = fxFromHandle(uint32_t(me->seq->costumeFx[0]));
    ASSERT_NE(fx, nullptr);
    EXPECT_GE(fx->age - before, 60) << "two seconds' worth at once";
    EXPECT_EQ(frameTimeStep, 1) << "the frame's own step comes back";

    // Worn on, it is not settled again: the screen's frames leave it to the engine.
    const float settled = fx->age;
    serveCostumeScreen();
    EXPECT_LT(fxFromHandle(uint32_t(me->seq->costumeFx[0]))->age - settled, 1);
}

}  // namespace
