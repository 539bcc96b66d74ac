// Portraits on the driver: the costumed figure of tests/data/portrait (a five-bone skeleton
// wearing legs, chest and head models from the bone library, textured by the costume) is made
// as the program's portrait wiring makes it, photographed through a take-picture slot's two viewports by
// the frame's viewport pass, and its texture read back: the headshot framing on the HEAD bone
// and the full-body framing on the HIPS bone, each against a golden picture.
#include "renderer/gl/modeldrawfixture.h"

#include "anim/enttype.h"
#include "anim/entseqadapter.h"
#include "anim/gfxtree.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "entity/entseq.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "graphics/entgfx.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/portraits.h"
#include "graphics/viewport.h"
#include "renderer/rdrinstall.h"
#include "renderer/texinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "support/textparser/databin.h"
#include "textparser/parserread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Pixels = std::vector<uint8_t>;

class PortraitGl : public modeldrawtest::ModelDrawGl {
protected:
    void SetUp() override {
        ModelDrawGl::SetUp();
        if (!window_) return;
        // The figure's files beside the sample scene's, in the same game folder.
        modeldrawtest::copyDataFolder("portrait", dir_.path());
        ASSERT_TRUE(bin<StateBitFiles>(ParseStateBitFiles, "sequencers", ".statebits", "seqstatebits.bin"));
        ASSERT_TRUE(bin<SequencerList>(ParseSequencerList, "sequencers", ".txt", "sequencers.bin", &preprocess));
        ASSERT_TRUE(bin<EntTypeList>(ParseEntTypeList, "ent_types", ".txt", "ent_types.bin"));
        texLoadHeaders();
        for (const char* name : {"Veraviri_suit", "Veraviri_skin"})
            ASSERT_NE(texLoadByName(name, kTexLoadNowFromMain, 0), nullptr) << name;
        gfxTreeInitCharacterAndFxTree();
        seqInstResetForTests();
        seqLoadStateBits();
        seqLoadSequencers();
        entTypeLoadAll();
        bodyParts_Clear();
        ASSERT_TRUE(ParserReadText(readText("menu/costume/veraviri.bp").c_str(), ParseBodyPartList, &g_BodyPartList));
        bodyParts_FixUp(&g_BodyPartList);

        entResetForTests();
        entSeqAdapterInstall();
        textureLibraryInstall();
        rendererModelInstall();
        gfxFrameSteps() = GfxFrameSteps{};
        gfxWorldInstall();
        entGfxInstall();
        viewportListReset();
        portraitsResetForTests();
        savedHooks_ = portraitHooks();
        PortraitHooks hooks;
        // As the program's portrait wiring makes it: the costume applied, at the origin, bound.
        hooks.makeEntity = [](const Costume* costume) {
            Entity* e = entCreate();
            entSetCostumeShared(e, const_cast<Costume*>(costume));
            costume_Apply(e);
            if (e->seq) entSvcSeq().attachAnimations(e->seq);
            return e;
        };
        hooks.freeEntity = &entFree;
        portraitSetHooks(hooks);
        windowSetForcedSize(640, 480);
        g_frame.gameState = kGameModePlay;
        // The console's defaults the views are made with.
        savedVars_ = g_gameVars;
        g_gameVars.nearz = 0.73f;
        g_gameVars.farz = 20000;
        g_gameVars.lodScale = g_gameVars.drawScale = g_gameVars.lodbias = 1;
        // The sky's light as the renderer holds it (a quarter is full): from the upper left front.
        RdrSceneLight& light = rdrSceneLight();
        light.ambient[0] = light.ambient[1] = light.ambient[2] = 0.12f;
        light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = 0.2f;
        const float direction[3] = {-0.4f, 0.6f, 0.7f};
        for (int i = 0; i < 3; ++i) light.direction[i] = direction[i];
        light.direction[3] = 0;
        costume_ = makeCostume();
    }
    void TearDown() override {
        if (window_) {
            portraitsResetForTests();
            viewportListReset();
            portraitSetHooks(savedHooks_);
            windowClearForcedSize();
            entResetForTests();
            entSeqAdapterResetForTests();
            if (costume_) costume_Destroy(costume_);
            bodyParts_Clear();
            gfxFrameSteps() = GfxFrameSteps{};
            seqInstResetForTests();
            gfxTreeInitCharacterAndFxTree();
            seqDefResetForTests();
            entTypeResetForTests();
            seqStateBitsResetForTests();
            g_frame = FrameValues{};
            g_gameVars = savedVars_;
        }
        ModelDrawGl::TearDown();
    }

    template <class Root>
    bool bin(const ParseTableRow* table, const char* folder, const char* ending, const char* name,
             void (*each)(Root*) = nullptr) {
        return vtrtest::writeDataBin<Root>(table, folder, ending, dir_.file(std::string("bin/") + name), each);
    }
    static void preprocess(SequencerList* list) {
        for (int i = 0; list->sequencers && i < eaSize(&list->sequencers); ++i) seqPreprocessSequencer(list->sequencers[i]);
    }
    std::string readText(const char* path) {
        std::ifstream in(dir_.file(path));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Blue suit on the legs and the chest, skin on the head, all of the figure's own type.
    static Costume* makeCostume() {
        Costume* c = costume_Create(bodyPartCount());
        c->entTypeFile = stringCacheAdd("Veraviri_Figure");
        c->numParts = 3;
        c->skinColor = 0xFFFFFFu;
        const struct {
            const char* part;
            const char* geometry;
            const char* texture;
        } parts[3] = {{"Pants", "veraviri_body.geo/GEO_Veraviri_Legs", "!Veraviri_suit"},
                      {"Chest", "veraviri_body.geo/GEO_Veraviri_Chest", "!Veraviri_suit"},
                      {"Head", "veraviri_body.geo/GEO_Veraviri_Head", "!Veraviri_skin"}};
        for (int i = 0; i < 3; ++i) {
            CostumePart* p = c->parts[i];
            p->name = stringCacheAdd(parts[i].part);
            p->geometry = stringCacheAdd(parts[i].geometry);
            p->texture1 = stringCacheAdd(parts[i].texture);
            p->texture2 = stringCacheAdd("none");
            p->color[0] = p->color[1] = 0xFFFFFFu;
        }
        return c;
    }

    // The frame's viewport pass renders the slot's two views; the picture's texture read back.
    Pixels photograph(AtlasTex* picture, int width, int height) {
        EXPECT_NE(picture, nullptr);
        EXPECT_NE(picture, atlasWhite());
        EXPECT_EQ(viewportCount(), 2);
        viewportRenderAll();
        EXPECT_EQ(viewportCount(), 0) << "the finished slot left the list";
        EXPECT_EQ(portraitBusySlots(), 0);
        Pixels pixels(std::size_t(width) * height * 4);
        if (!picture || !picture->data || !picture->data->texture) return pixels;
        RtTexReadBackCmd c{uint32_t(picture->data->texture->id), nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA,
                           pixels.data()};
        rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
        rdrQueueFlush();
        EXPECT_EQ(platGl().GetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }
    // Pixels unlike the corner's: the figure, not the empty background.
    static int figurePixels(const Pixels& p) {
        int n = 0;
        for (std::size_t i = 0; i < p.size(); i += 4)
            n += std::abs(int(p[i]) - p[0]) + std::abs(int(p[i + 1]) - p[1]) + std::abs(int(p[i + 2]) - p[2]) > 30;
        return n;
    }

    Costume* costume_ = nullptr;
    PortraitHooks savedHooks_;
    GameCmdVars savedVars_{};
};

TEST_F(PortraitGl, TheHeadshotFramesTheHeadBone) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    AtlasTex* picture = seqGetHeadshotImage(costume_, 11);
    const Pixels p = photograph(picture, 128, 128);
    EXPECT_GT(figurePixels(p), 500) << "the head and the chest show";
    EXPECT_TRUE(vtrtest::matchesGolden("portrait_head", p, 128, 128));
    EXPECT_EQ(seqFindHeadshot(11), picture) << "cached under the caller's key";
}

TEST_F(PortraitGl, TheFullBodyShotFramesTheHipsBone) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    AtlasTex* picture = seqGetBodyshot(costume_, "Veraviri");
    const Pixels p = photograph(picture, 128, 256);
    EXPECT_GT(figurePixels(p), 1000) << "legs, chest and head show";
    EXPECT_TRUE(vtrtest::matchesGolden("portrait_body", p, 128, 256));
}

}  // namespace
