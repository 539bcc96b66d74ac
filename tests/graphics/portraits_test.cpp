// Portraits over the frame's recorder: a fake subject (a sequencer with a root and, for the
// take-picture path, a HEAD bone), the capture's frame and read-back replaced by a synthetic
// picture.
#include "atlasfixture.h"

#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "graphics/gfxframe.h"
#include "costume/costume.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "graphics/camera.h"
#include "graphics/imagecapture.h"
#include "graphics/portraits.h"
#include "graphics/sky.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {


// One subject: an entity, its sequencer, a root and a HEAD node below it.
struct Subject {
    Entity entity{};
    SeqInst seq{};
    EntType type{};
    GfxNode root{};
    GfxNode head{};
    // Wires the parts to each other by address, so a Subject must stay where it was built; World
    // therefore holds its subjects through unique_ptr.
    Subject(int selection, bool withHead) {
        type.selection = selection;
        type.capsuleSize[0] = 2;
        type.capsuleSize[1] = 6;
        seq.handle = 77;
        seq.type = &type;
        seq.entity = &entity;
        seq.gfxRoot = &root;
        identityMat4(root.mat);
        // The same number as seq.handle marks the node as belonging to this sequencer.
        head.owner = 77;
        head.boneId = kPortraitBoneHead;
        identityMat4(head.mat);
        head.mat[3][1] = 5;
        // Without this link the head cannot be reached from the root, which is how a test gets a
        // body with no HEAD bone.
        if (withHead) root.child = &head;
        entity.seq = &seq;
    }
};

// Shared between the tests and the hooks: a test sets selection, withHead and villain before it
// asks for a picture, and the hooks write down what they were called with.
struct World {
    std::vector<std::unique_ptr<Subject>> made;
    // Freeing only notes the pointer. The subjects stay alive in made, so a freed entity can still
    // be compared with the one that was made.
    std::vector<Entity*> freed;
    int selection = kSelectionBones;
    bool withHead = false;
    bool villain = false;
    int frames = 0;
    // What the frames saw.
    bool rendering = false;
    float fov = 0;
    int gameState = 0;
    Vec3 camera{};
    float diffuse = 0, ambient = 0;
    Vec3 lightDirection{};
    float readX = 0, readY = 0;
    // The image renderer's backdrop and caption.
    std::vector<float> backdrop;  // x, y, xScale, yScale
    uint32_t backdropColor = 0;
    std::string caption;
};
World& world() {
    static World w;
    return w;
}

// A bright 40 x 40 square in the middle of the capture.
void readSquare(float x, float y, int width, int height, uint8_t* out) {
    world().readX = x;
    world().readY = y;
    // Everything outside the square is left at zero, alpha included, so a test can see where the
    // picture was cropped and whether the alpha was filled in afterwards. Width and height must be
    // at least 40, or the loops would write outside the buffer. In a 512 capture the square covers
    // 236 to 275 both ways.
    std::memset(out, 0, size_t(width) * height * 4);
    for (int y = height / 2 - 20; y < height / 2 + 20; ++y)
        for (int x = width / 2 - 20; x < width / 2 + 20; ++x) {
            uint8_t* p = out + (size_t(y) * width + x) * 4;
            p[0] = p[1] = p[2] = p[3] = 255;
        }
}

class Portraits : public atlastest::AtlasFixture {
protected:
    void SetUp() override {
        AtlasFixture::SetUp();
        savedFrame_ = g_frame;
        savedScale_ = g_serverTimeValues.timestepscale;
        windowSetForcedSize(1024, 768);
        g_frame.gameState = kGameModePlay;
        g_frame.frameCount = 1;
        viewportListReset();
        // Taken before freshPortraits installs the test's own capture hooks, so that TearDown can
        // put the earlier ones back.
        savedCapture_ = imageCaptureHooks();
        freshPortraits();
    }
    static void freshPortraits() {
        // The portraits are reset while the old subjects still exist, because a kept entity points
        // into world().made, which the next line destroys. A test may call this again halfway
        // through to start with empty caches.
        portraitsResetForTests();
        world() = World{};
        PortraitHooks h;
        h.playerIsVillain = [] { return world().villain; };
        h.makeEntity = [](const Costume*) {
            world().made.push_back(std::make_unique<Subject>(world().selection, world().withHead));
            return &world().made.back()->entity;
        };
        h.freeEntity = [](Entity* e) { world().freed.push_back(e); };
        // The key depends on the body type alone, so two costumes of one type count as the same
        // wherever they are stored: type 1 gives 7919 and type 2 gives 15838.
        h.costumeKey = [](const Costume* c) { return uint64_t(c->bodyType) * 7919u; };
        h.drawImageBackground = [](AtlasTex*, float x, float y, float xs, float ys, uint32_t rgba) {
            world().backdrop = {x, y, xs, ys};
            world().backdropColor = rgba;
        };
        h.drawImageCaption = [](const char* text, float, float, float, float) { world().caption = text; };
        portraitSetHooks(h);
        ImageCaptureHooks c;
        // The globals are noted while the frame is drawn because the capture puts them back before
        // the test can look. Each frame overwrites the last one's values; only the count adds up.
        c.drawFrame = [] {
            World& w = world();
            ++w.frames;
            w.rendering = seqIsRendering();
            w.fov = camVars().fovCustom;
            w.gameState = g_frame.gameState;
            copyVec3(w.camera, cam_info.mat[3]);
            w.diffuse = sun_light.diffuse[0];
            w.ambient = sun_light.ambient[0];
            copyVec3(w.lightDirection, sun_light.direction);
        };
        c.readPixels = &readSquare;
        imageCaptureSetHooks(c);
    }
    void TearDown() override {
        imageCaptureSetHooks(savedCapture_);
        portraitsResetForTests();
        viewportListReset();
        windowClearForcedSize();
        g_frame = savedFrame_;
        g_serverTimeValues.timestepscale = savedScale_;
        AtlasFixture::TearDown();
    }
    // The player's values of what a picture changes, and the check that they come back.
    static void playerGlobals(Subject& s) {
        // The values are picked to be easy to recognise, and the two time steps differ, so a
        // picture that restored one from the other would be noticed.
        g_gameVars.disable2D = 0;
        g_gameVars.nothread = 0;
        frameTimeStep = 2;
        frameTimeStepUnscaled = 3;
        camVars().fovCustom = 40;
        cam_info.mat[3][0] = 9;
        s.seq.legScale = 0.75f;
    }
    // The game state is passed in because playerGlobals does not set it; the caller notes it
    // before the picture is taken.
    static void expectPlayerGlobals(const Subject& s, int state) {
        EXPECT_FALSE(seqIsRendering());
        EXPECT_EQ(g_gameVars.disable2D, 0);
        EXPECT_EQ(g_gameVars.nothread, 0);
        EXPECT_FLOAT_EQ(frameTimeStep, 2);
        EXPECT_FLOAT_EQ(frameTimeStepUnscaled, 3);
        EXPECT_FLOAT_EQ(camVars().fovCustom, 40);
        EXPECT_FLOAT_EQ(cam_info.mat[3][0], 9);
        EXPECT_FLOAT_EQ(s.seq.legScale, 0.75f);
        EXPECT_EQ(g_frame.gameState, state);
    }
    static Costume costume(int bodyType) {
        Costume c{};
        c.bodyType = bodyType;
        return c;
    }
    ImageCaptureHooks savedCapture_;
    FrameValues savedFrame_;
    float savedScale_ = 1;
};

}  // namespace

TEST_F(Portraits, SmallWindowsGiveTheWhiteTexture) {
    struct Case {
        int w, h;
        bool white;
    };
    // Both limits are exclusive: 128 wide or 256 high is still too small, and 129 by 257 is the
    // first size that passes. The caches are fresh for each case, so no answer comes from the case
    // before.
    for (const Case c : {Case{128, 1024, true}, Case{1024, 256, true}, Case{129, 257, false}}) {
        freshPortraits();
        windowSetForcedSize(c.w, c.h);
        Costume cos = costume(1);
        AtlasTex* t = seqGetMMThumb(&cos);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t == atlasWhite(), c.white) << c.w << " x " << c.h;
    }
    // A missing costume, counter or cache gives null, unlike a window that is too small, which
    // gives the white texture.
    EXPECT_EQ(seqGetHeadshot(nullptr, false, 0, &portraitCounters().thumbnails, &portraitHeadshotCache(false), 0),
              nullptr);
    Costume cos = costume(1);
    EXPECT_EQ(seqGetHeadshot(&cos, false, 0, nullptr, &portraitHeadshotCache(false), 0), nullptr);
    EXPECT_EQ(seqGetHeadshot(&cos, false, 0, &portraitCounters().thumbnails, nullptr, 0), nullptr);
}

TEST_F(Portraits, SameKeySameTextureAndTheEntityIsReused) {
    Costume a = costume(1);
    AtlasTex* first = seqGetMMThumb(&a);
    ASSERT_NE(first, atlasWhite());
    EXPECT_EQ(seqGetMMThumb(&a), first) << "cached";
    // The counter counts pictures made and not requests, so the cached second call leaves it at 1.
    EXPECT_EQ(portraitCounters().thumbnails, 1);
    EXPECT_EQ(world().made.size(), 1u);
    // A different caller key with the same costume makes a second picture with the same entity.
    AtlasTex* second = seqGetHeadshot(&a, false, 0, &portraitCounters().thumbnails, &portraitHeadshotCache(false),
                                      portraitCallerKey(5));
    EXPECT_NE(second, first);
    EXPECT_EQ(world().made.size(), 1u) << "the temporary entity was kept for the same costume";
    EXPECT_EQ(portraitCounters().thumbnails, 2);
}

TEST_F(Portraits, AReusedCostumeAddressIsANewPicture) {
    auto c = std::make_unique<Costume>(costume(1));
    AtlasTex* first = seqGetMMThumb(c.get());
    // The same record now holds another costume, as a freed one reused at the same address.
    c->bodyType = 2;
    AtlasTex* second = seqGetMMThumb(c.get());
    EXPECT_NE(first, second);
    EXPECT_EQ(portraitCounters().thumbnails, 2);
    EXPECT_EQ(world().made.size(), 2u) << "a new entity for the other costume";
    // One temporary entity is kept at a time, so the one for body type 1 is given up when type 2
    // needs its own.
    EXPECT_EQ(world().freed.size(), 1u);
}

TEST_F(Portraits, QueuedRequestsRunNewestFirstAndEmptyTheQueue) {
    world().selection = 2;  // capsule: captured at once
    std::vector<Costume> costumes{costume(1), costume(2), costume(3)};
    for (int i = 0; i < 3; ++i) seqRequestHeadshot(&costumes[i], uint32_t(10 + i));
    seqProcessRequestedHeadshots();
    EXPECT_EQ(seqRequestedHeadshotCount(), 0);
    EXPECT_EQ(portraitCounters().heroShots, 3);
    ASSERT_EQ(world().made.size(), 3u);
    ASSERT_EQ(world().freed.size(), 3u) << "freed once each picture exists";
    EXPECT_EQ(world().freed[0], &world().made[0]->entity) << "the newest (key 12) first";
    EXPECT_NE(seqFindHeadshot(12), nullptr);
    // Key 0 answers with the white texture, whereas a key that was never asked for answers with
    // null.
    EXPECT_EQ(seqFindHeadshot(0), atlasWhite());
    EXPECT_EQ(seqFindHeadshot(99), nullptr);
}

TEST_F(Portraits, ClearingTheVillainsCacheLeavesTheHeroes) {
    world().selection = 2;
    Costume a = costume(1);
    seqGetHeadshotImage(&a, 1);
    world().villain = true;
    // The same key goes into both caches, and the side the player is on decides which one is used.
    // Clearing empties only that side's cache and leaves both counters as they were.
    seqGetHeadshotImage(&a, 1);
    ASSERT_NE(seqFindHeadshot(1), nullptr);
    seqClearHeadshotCache();
    EXPECT_EQ(seqFindHeadshot(1), nullptr);
    world().villain = false;
    EXPECT_NE(seqFindHeadshot(1), nullptr);
    EXPECT_EQ(portraitCounters().heroShots, 1);
    EXPECT_EQ(portraitCounters().villainShots, 1);
}

TEST_F(Portraits, TheSeventeenthRequestBeforeAnyRenderIsWhiteAndSlotsAreReclaimed) {
    // A Bones body with a head is not captured at once: it takes a slot and waits for its two
    // views to be rendered. No view runs in this test, so the slots fill up.
    world().withHead = true;
    std::vector<Costume> costumes;
    for (int i = 0; i < 17; ++i) costumes.push_back(costume(i + 1));
    for (int i = 0; i < 16; ++i) {
        AtlasTex* t = seqGetHeadshotImage(&costumes[i], uint32_t(i + 1));
        EXPECT_NE(t, atlasWhite()) << i;
    }
    EXPECT_EQ(portraitBusySlots(), 16);
    EXPECT_EQ(viewportCount(), 32) << "two portrait views a slot";
    EXPECT_EQ(viewportAt(0)->kind, kViewportKindPortrait);
    EXPECT_EQ(seqGetHeadshotImage(&costumes[16], 17), atlasWhite());
    EXPECT_EQ(world().freed.size(), 1u) << "no slot took the 17th entity";

    // Slots whose views never ran are taken back after 60 frames.
    g_frame.frameCount += kPortraitSlotReclaimFrames - 1;
    EXPECT_EQ(seqGetHeadshotImage(&costumes[16], 17), atlasWhite()) << "59 frames: still busy";
    g_frame.frameCount += 1;
    EXPECT_NE(seqGetHeadshotImage(&costumes[16], 17), atlasWhite());
    // The three are the 17th costume's entity from each of its two refused requests and that of
    // the slot taken back. All 16 slots are old enough by now, but a request reclaims only the one
    // it needs.
    EXPECT_EQ(world().freed.size(), 3u) << "the reclaimed slot freed its entity";
}

TEST_F(Portraits, ASlotsViewsRestoreWhatTheirSetUpChanged) {
    world().withHead = true;
    Costume a = costume(1);
    ASSERT_NE(seqGetHeadshotImage(&a, 3), atlasWhite());
    ASSERT_EQ(viewportCount(), 2);
    Viewport* second = viewportAt(0);  // the later view of a kind stands first
    Viewport* first = viewportAt(1);
    EXPECT_STREQ(first->name, "takePicture 1");
    EXPECT_STREQ(second->name, "takePicture 2");
    EXPECT_EQ(first->width, 128);
    EXPECT_EQ(first->height, 128);
    EXPECT_FLOAT_EQ(first->fov, 28);
    EXPECT_FLOAT_EQ(first->cameraMatrix[3][2], 15) << "the camera sits 15 in front of the head";
    EXPECT_EQ(second->target, first->target);

    Subject& s = *world().made.back();
    // Moves the subject away from the origin after the request: the first view's set-up has to
    // bring the root to 0, and the last clean-up has to return it to 42.
    s.root.mat[3][0] = 42;
    g_gameVars.disable2D = 0;
    g_gameVars.nothread = 0;
    frameTimeStep = 1.25f;
    const int state = g_frame.gameState;
    // The order is that of a frame: the first view changes the globals and the subject, and the
    // second view's postRender gives them back. That last call also removes both views, frees the
    // slot and lets the entity go.
    ASSERT_TRUE(first->preRender(first));
    EXPECT_TRUE(seqIsRendering());
    EXPECT_EQ(g_gameVars.disable2D, 1);
    EXPECT_FLOAT_EQ(s.root.mat[3][0], 0);
    ASSERT_TRUE(second->preRender(second));
    second->postRender(second);
    EXPECT_FALSE(seqIsRendering());
    EXPECT_EQ(g_gameVars.disable2D, 0);
    EXPECT_EQ(g_gameVars.nothread, 0);
    EXPECT_FLOAT_EQ(frameTimeStep, 1.25f);
    EXPECT_EQ(g_frame.gameState, state);
    EXPECT_FLOAT_EQ(s.root.mat[3][0], 42);
    EXPECT_EQ(viewportCount(), 0);
    EXPECT_EQ(portraitBusySlots(), 0);
    EXPECT_EQ(world().freed.size(), 1u) << "freeing was asked for";
}

TEST_F(Portraits, FramingsAreThoseOfTheTable) {
    // The first argument chooses between the head and the body aimed at the hips. The second
    // changes the head's background to the red one. The head's 15 and 28 are the camera distance
    // and field of view that a slot's views use.
    const PortraitFraming& head = portraitFraming(false, false);
    EXPECT_EQ(head.bone, kPortraitBoneHead);
    EXPECT_FLOAT_EQ(head.offset[0], -0.05f);
    EXPECT_FLOAT_EQ(head.offset[2], 15);
    EXPECT_FLOAT_EQ(head.fov, 28);
    EXPECT_STREQ(portraitFraming(false, true).background, "v_Portrait_bkgd_red.tga");
    const PortraitFraming& body = portraitFraming(true, true);
    EXPECT_EQ(body.bone, kPortraitBoneHips);
    EXPECT_FLOAT_EQ(body.offset[1], -0.7f);
    EXPECT_FLOAT_EQ(body.offset[2], 22);
    EXPECT_EQ(body.height, 256);
    EXPECT_EQ(body.samplesWanted, 8);
    EXPECT_STREQ(body.background, "Portrait_bkgd_contact.tga");
}

TEST_F(Portraits, ACaptureRestoresEveryGlobalItChanges) {
    Subject s(kSelectionBones, false);
    s.root.mat[3][1] = 3;
    Vec3 offset{1, 2, 30}, target{0.5f, 4, 0.25f};
    g_serverTimeValues.timestepscale = 0.5f;
    playerGlobals(s);
    const int state = g_frame.gameState;
    std::vector<uint8_t> pixels;
    int w = 256, h = 256, l = 0, r = 0, t = 0, b = 0;
    // Unlike the capture's own 0.19, so the checks can tell the light the frame was drawn under
    // from the one put back afterwards.
    sun_light.diffuse[0] = 0.7f;
    g_gameVars.imageServerDebug = 1;
    gfx_state.waitQueueAfterSpecial = false;
    getMMSeqImage(&pixels, &s.seq, offset, target, 1, 0.2f, 15, &w, &h, &l, &r, &t, &b, true);
    // Set back right after the call and before the checks, so that a failing check cannot leave it
    // on for later tests.
    g_gameVars.imageServerDebug = 0;
    EXPECT_EQ(world().frames, 2) << "the frame and the settle pass";
    // Drawn under the capture light with its ambient halved, then the sky's light is back.
    EXPECT_FLOAT_EQ(world().diffuse, 0.19f);
    EXPECT_FLOAT_EQ(world().ambient, 0.075f);
    EXPECT_FLOAT_EQ(world().lightDirection[0], 1);
    EXPECT_FLOAT_EQ(world().lightDirection[2], 1);
    EXPECT_FLOAT_EQ(world().fov, 15);
    EXPECT_TRUE(world().rendering);
    EXPECT_FLOAT_EQ(sun_light.diffuse[0], 0.7f);
    EXPECT_TRUE(gfx_state.waitQueueAfterSpecial) << "imageServerDebug: a capture drawn to the window waits";
    gfx_state.waitQueueAfterSpecial = false;
    EXPECT_FLOAT_EQ(g_serverTimeValues.timestepscale, 0.5f);
    expectPlayerGlobals(s, state);
    EXPECT_FLOAT_EQ(s.root.mat[3][1], 3);
    EXPECT_FALSE(g_imageCaptureRunning);
    // The offset and the target belong to the caller and must come back as they were passed.
    EXPECT_FLOAT_EQ(offset[2], 30);
    EXPECT_FLOAT_EQ(target[0], 0.5f);
    EXPECT_FLOAT_EQ(target[1], 4);
    // 1024 x 768 holds 512 x 512: the 40-pixel square plus margins, in a 512 capture.
    int cw = 0, ch = 0;
    imageCaptureLastSize(&cw, &ch);
    EXPECT_EQ(cw, 512);
    // The square's first column is 236 and its last 275. With a margin of 15 on each side, l is
    // 221 and r is 290, which makes w 69.
    EXPECT_EQ(l, 256 - 20 - 15);
    EXPECT_EQ(r, 256 + 19 + 15);
    EXPECT_EQ(w, r - l);
    EXPECT_EQ(h, b - t);
    EXPECT_GE(pixels.size(), size_t(w) * h * 4);
}

TEST_F(Portraits, ThePreviewKeepsThePlayersTimeScale) {
    Subject s(kSelectionBones, false);
    g_serverTimeValues.timestepscale = 0.5f;
    SeqImageRequest r{};
    r.entity = &s.entity;
    r.motion = atlasWhite();
    r.width = r.height = 128;
    r.fov = 15;
    // Hidden beforehand, so that the picture has to clear the flag; it is still clear when the
    // call returns.
    s.entity.entFlags |= kEntFlagNoDraw;
    updateMMSeqImage(&r);
    EXPECT_FLOAT_EQ(g_serverTimeValues.timestepscale, 0.5f);
    EXPECT_EQ(s.entity.entFlags & kEntFlagNoDraw, 0u) << "shown for its picture";
    EXPECT_EQ(world().frames, 2);
    SeqImageRequest empty{};
    updateMMSeqImage(&empty);
    EXPECT_EQ(world().frames, 2) << "nothing without an entity";
}

TEST_F(Portraits, TheImageRendererDrawsTwiceReadsOpaquePixelsAndGivesEverythingBack) {
    Subject s(kSelectionBones, true);
    // The subject stands at x 42, but the camera is expected at x 1, which is the offset alone:
    // the root is moved to the origin for the picture and put back afterwards.
    s.root.mat[3][0] = 42;
    Vec3 offset{1, 2, 30};
    playerGlobals(s);
    const int state = g_frame.gameState;
    AtlasTex backdrop{};
    backdrop.width = 64;
    backdrop.height = 32;
    uint8_t* pixels = seqRenderImage(&s.seq, offset, 128, 96, kPortraitBoneHead, &backdrop, 0x102030, "Veraviri");
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(world().frames, 2) << "drawn, then drawn again once everything settled";
    EXPECT_TRUE(world().rendering);
    EXPECT_FLOAT_EQ(world().fov, 28);
    EXPECT_EQ(world().gameState, kGameModeShowcase);
    // The head stands 5 up at the origin: the camera sits at the head plus the offset.
    EXPECT_FLOAT_EQ(world().camera[0], 1);
    EXPECT_FLOAT_EQ(world().camera[1], 7);
    EXPECT_FLOAT_EQ(world().camera[2], 30);
    // Read from the middle of the 1024 x 768 window; the backdrop covers a pixel more each side.
    EXPECT_FLOAT_EQ(world().readX, 512 - 64);
    EXPECT_FLOAT_EQ(world().readY, 384 - 48);
    // The picture starts at 448, 336, so the backdrop starts one pixel earlier at 447, 335 and is
    // 130 by 98. The scales are those sizes divided by the 64 by 32 texture.
    EXPECT_EQ(world().backdrop, (std::vector<float>{447, 335, 130.0f / 64, 98.0f / 32}));
    // The colour is passed without alpha; it is shifted up by one byte and given an alpha of FF.
    EXPECT_EQ(world().backdropColor, 0x102030FFu);
    EXPECT_EQ(world().caption, "Veraviri");
    // Every pixel opaque: the corner black, the square white.
    EXPECT_EQ((std::vector<uint8_t>(pixels, pixels + 4)), (std::vector<uint8_t>{0, 0, 0, 255}));
    const uint8_t* mid = pixels + (size_t(48) * 128 + 64) * 4;
    EXPECT_EQ((std::vector<uint8_t>(mid, mid + 4)), (std::vector<uint8_t>{255, 255, 255, 255}));
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(pixels);

    expectPlayerGlobals(s, state);
    EXPECT_FLOAT_EQ(s.root.mat[3][0], 42);
    EXPECT_FLOAT_EQ(offset[2], 30) << "aimed at a bone, the offset is left alone";

    EXPECT_EQ(seqRenderImage(nullptr, offset, 128, 96, -1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(seqRenderImage(&s.seq, offset, 0, 96, -1, nullptr, 0, nullptr), nullptr);
}

TEST_F(Portraits, ClearingTheThumbnailsMakesThemAnew) {
    Costume a = costume(1);
    AtlasTex* first = seqGetMMThumb(&a);
    ASSERT_NE(first, atlasWhite());
    // Clearing drops the pictures but not the counter, which goes on from 1 to 2.
    seqClearMMThumbCache();
    EXPECT_NE(seqGetMMThumb(&a), first);
    EXPECT_EQ(portraitCounters().thumbnails, 2);
}

// The synchronous shot sits 3.3333 framed sizes in front of the middle of the capsule (or of the
// height up to 1.5 heads); a headshot of a Bones body looks at the head from one framed size,
// turned by 0.2.
TEST_F(Portraits, TheSynchronousShotFramesTheBodyFromItsSize) {
    struct Case {
        const char* what;
        int selection;
        bool head, wide;
        float x, y, z;
    };
    // In the capsule row the framed size is 9, so the camera stands at half of it, 4.5, and about
    // 30 away. With the head 5 up the size is 1.5 x 5 = 7.5, which gives 3.75 and about 25. The
    // headshot stays 7.5 away and turns by 0.2, to x about -1.49 and z about 7.35.
    const Case cases[] = {
        {"capsule 2 x 6", 2, false, true, 0, 4.5f, 3.3333f * 9},
        {"bones, head 5 up, wide", kSelectionBones, true, true, 0, 3.75f, 3.3333f * 7.5f},
        {"bones headshot", kSelectionBones, true, false, -std::sin(0.2f) * 7.5f, 4.8f, std::cos(0.2f) * 7.5f},
    };
    for (const Case& c : cases) {
        Subject s(c.selection, c.head);
        // The holder and the subject are new for each case, so no row can be answered with the
        // picture of the one before.
        AtlasTex* holder = nullptr;
        Vec3 target{}, offset{};
        ASSERT_NE(seqGetMMShot(&holder, &s.seq, target, offset, true, c.wide), nullptr) << c.what;
        EXPECT_NEAR(world().camera[0], c.x, 1e-4) << c.what;
        EXPECT_NEAR(world().camera[1], c.y, 1e-4) << c.what;
        EXPECT_NEAR(world().camera[2], c.z, 1e-4) << c.what;
    }
}
