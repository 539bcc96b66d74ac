// The base editor's view on the driver: a two-room base with an item in each room, seen from
// above, with the editor's own frame drawn through the world drawing (groupDrawDefMat into the
// render tree, the tree drawn by the model path). A new room dragged beside the base shows its
// tinted preview and its doorway indicators; an item dragged onto two others shows both
// collided items and its own footprint at the free spot it jumps to; a selected item shows its
// footprint.
#include "renderer/gl/modeldrawfixture.h"

#include "../editenvkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/baseimage.h"
#include "core/earray.h"
#include "core/estring.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "protocol/clientcomm.h"
#include "support/world/worldkit.h"
#include "textparser/parserbin.h"
#include "world/group.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kNear = 4, kFar = 2000;
constexpr float kFovY = 60;

// A box from (-half, 0, -half) to (half, height, half): the modelkit cube stood on its bottom.
vtrtest::GeoModelDesc standingBox(const std::string& name, float half, float height, uint16_t texture = 0) {
    vtrtest::GeoModelDesc m = modelkit::cube(name, 1, texture);
    for (size_t i = 0; i < m.verts.size(); i += 3) {
        m.verts[i] *= half;
        m.verts[i + 1] = (m.verts[i + 1] + 1) * height / 2;
        m.verts[i + 2] *= half;
    }
    m.min = {-half, 0, -half};
    m.max = {half, height, half};
    m.radius = std::sqrt(2 * half * half + height * height);
    return m;
}

class BaseEditGl : public modeldrawtest::ModelDrawGl {
protected:
    BaseEditGl() {
        windowWidth_ = kWidth;
        windowHeight_ = kHeight;
    }
    void SetUp() override {
        ModelDrawGl::SetUp();
        if (!window_) return;
        const PlatGlApi& gl = platGl();
        gl.Viewport(0, 0, kWidth, kHeight);
        const float t = kNear * std::tan(kFovY * 3.14159265f / 360), r = t * float(kWidth) / kHeight;
        const float proj[16] = {kNear / r, 0, 0, 0, 0, kNear / t, 0, 0, 0, 0, -(kFar + kNear) / (kFar - kNear), -1,
                                0, 0, -2 * kFar * kNear / (kFar - kNear), 0};
        WCW_LoadProjection(proj);
        gl.ClearColor(0.12f, 0.12f, 0.14f, 0);
        savedState_ = gfx_state;
        savedCam_ = cam_info;
        savedVars_ = g_gameVars;
        g_gameVars.lodScale = 1;
        g_gameVars.nearz = kNear;
        groupDrawReset();
        rdrSetPerspective(kFovY, kFovY * float(kWidth) / kHeight, kNear, kFar, false);
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
        gfx_state.current = nullptr;
        // The editor's camera: 60 degrees down onto the middle of the base.
        const float p = 60 * 3.14159265f / 180, distance = 200;
        const Vec3 focus = {96, 0, 88};
        Mat4 camera = {{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}, {0, 0, 0}};
        for (int k = 0; k < 3; ++k) camera[3][k] = focus[k] + distance * camera[2][k];
        std::memcpy(cam_info.mat, camera, sizeof(Mat4));
        gfxCameraToViewMat(cam_info.viewMat, camera, nullptr);

        // The library's models: the floor and the indicators, whose texture takes their defs'
        // tints, and two items.
        loaded_ = modelkit::load("veraviri_base",
                                 {standingBox("floor", 16, 1, 1), standingBox("ground", 16, 0.5f, 1),
                                  standingBox("pillar", 16, 48, 1), standingBox("desk", 8, 6), standingBox("crate", 8, 8)},
                                 {"white", "Veraviri_tintable"});
        for (const char* n : {"floor", "ground", "pillar", "desk", "crate"}) {
            Model* m = loaded_.find(n);
            ASSERT_NE(m, nullptr) << n;
            geoResolveTexBindsOfModel(m);
            for (int g = 0; g < m->texCount; ++g)
                for (BasicTexture* t : modelGroupBinds(m)[g]->layers)
                    if (t) texLoad(t, kTexLoadNowFromMain, 0, 0);
            models_.push_back(m);
        }
        floor_ = def("Veraviri_floor_32", "floor", 16, 1);
        floor_->stateFlags |= kGroupStateTint;
        const uint8_t stone[2][4] = {{150, 140, 120, 255}, {150, 140, 120, 255}};
        std::memcpy(floor_->color, stone, sizeof stone);
        // The indicators carry their tint in the library; the editor sets the colours.
        def("_Bases_ground_generic_32", "ground", 16, 0.5f)->stateFlags |= kGroupStateTint;
        def("_Bases_pillar_generic_32", "pillar", 16, 48)->stateFlags |= kGroupStateTint;

        parserBinSetBaseLayoutTable(ParseBase);
        scene_.open("Studio_3x3", 32);
        g_base.plotWidth = g_base.plotHeight = 12;
        // The world cast hits the floor under the mouse.
        basekit::straightDownMouse([](const Vec3 start, const Vec3, int, BaseWorldHit* hit) {
            basekit::floorHit(start, 0, hit);
            return true;
        });

        // Room 1 (3 x 3 blocks) and room 2 (2 x 2) a block apart, joined by a doorway across the gap.
        room1_ = room(1, 3, 3, 0, 0);
        room2_ = room(2, 2, 2, 128, 0);
        door(room1_, 3, 1);
        door(room2_, -1, 1);
        // The image the rooms were received with (the items' kinds are not in the dictionary
        // here): what a room drag's trial rebuilds.
        char* image = nullptr;
        ASSERT_TRUE(baseToBinary(&g_base, &image));
        g_base.image = image;
        g_base.imageLength = int(estrLength(&image));
        desk_ = kind("Desk_Veraviri", "desk", 8, 6);
        crate_ = kind("Crate_Veraviri", "crate", 8, 8);
        item(room1_, crate_, 34, 34, 2);
        item(room1_, crate_, 62, 34, 3);
        item(room2_, desk_, 32, 32, 4);
        baseEditLookUpIndicators(&g_base);
        baseEditState().mode = 2;
    }
    void writeData() override { writeTintableTexture("Veraviri_tintable"); }
    void TearDown() override {
        if (window_) {
            scene_.close();
            for (Detail& d : details_) d.pchGroupName = nullptr;
            rendertreeFreeAll();
            rdrTreeViewReset();
            groupDrawReset();
            gfx_state = savedState_;
            g_gameVars = savedVars_;
            cam_info = savedCam_;
        }
        ModelDrawGl::TearDown();
    }

    GroupDef* def(const std::string& name, const char* model, float half, float height) {
        const Vec3 mn = {-half, 0, -half}, mx = {half, height, half};
        GroupDef* d = vtrtest::kitDef(name, mn, mx);
        d->model = loaded_.find(model);
        d->visDist = 10000;
        d->lodScale = 1;
        d->lodFar = 10000;
        vtrtest::kitFinish(d);
        return d;
    }
    Detail* kind(const std::string& name, const char* model, float half, float height) {
        def(name, model, half, height);
        Detail& d = details_.emplace_back();
        d.pchGroupName = const_cast<char*>(names_.emplace_back(name).c_str());
        d.pchCategory = const_cast<char*>("Furniture");
        d.eSurface = kSurfaceFloor;
        d.index = int(details_.size()) - 1;
        return &d;
    }
    BaseRoom* room(int id, int w, int h, float x, float z) {
        auto* r = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
        r->id = id;
        r->size[0] = w;
        r->size[1] = h;
        r->blockSize = 32;
        r->pos[0] = x;
        r->pos[2] = z;
        roomAllocArrays(r);
        roomReset(nullptr, r);
        r->info = &template_;
        eaPush(&g_base.rooms, r);
        if (id > g_base.lastId) g_base.lastId = id;
        return r;
    }
    static void door(BaseRoom* r, int bx, int bz) {
        auto* d = static_cast<BaseDoor*>(std::calloc(1, sizeof(BaseDoor)));
        d->pos[0] = bx;
        d->pos[1] = bz;
        d->height[0] = kBaseDoorFloor;
        d->height[1] = kBaseDoorCeiling;
        eaPush(&r->doors, d);
    }
    RoomDetail* item(BaseRoom* r, const Detail* kind, float x, float z, int id) {
        auto* it = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
        identityMat3(it->mat);
        it->mat[3][0] = x;
        it->mat[3][2] = z;
        it->info = kind;
        it->id = id;
        eaPush(&r->details, it);
        if (id > g_base.lastId) g_base.lastId = id;
        return it;
    }

    static void drawAt(GroupDef* d, float x, float y, float z) {
        Mat4 world, modelView;
        identityMat4(world);
        world[3][0] = x;
        world[3][1] = y;
        world[3][2] = z;
        mulMat4(world, cam_info.viewMat, modelView);
        groupDrawDefMat(nullptr, nullptr, d, modelView, nullptr, 1.f, nullptr, -1);
    }

    // One frame: the base as the world would draw it (floor blocks, the items), then the editor.
    std::vector<uint8_t> editorFrame() {
        rdrTreeViewReset();
        rendertreeFreeAll();
        rendertreeResetBuilding();
        for (int i = 0; i < eaSize(&g_base.rooms); ++i) {
            const BaseRoom* r = g_base.rooms[i];
            for (int z = 0; z < r->size[1]; ++z)
                for (int x = 0; x < r->size[0]; ++x)
                    drawAt(floor_, r->pos[0] + 32 * float(x) + 16, -1.2f, r->pos[2] + 32 * float(z) + 16);
            for (int k = 0; k < eaSize(&r->details); ++k) {
                const RoomDetail* it = r->details[k];
                if (baseEditState().drag[kBaseDragItem] && baseEditState().dragItem && it->id == baseEditState().dragItem->id)
                    continue;
                drawAt(groupDefFind(it->info->pchGroupName), r->pos[0] + it->mat[3][0], it->mat[3][1],
                       r->pos[2] + it->mat[3][2]);
            }
        }
        baseEditDrawFrame();
        const PlatGlApi& gl = platGl();
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        rendertreeDrawView();
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        return readRgba(0, 0, kWidth, kHeight);
    }

    modelkit::Loaded loaded_;
    GroupDef* floor_ = nullptr;
    BaseRoom* room1_ = nullptr;
    BaseRoom* room2_ = nullptr;
    Detail* desk_ = nullptr;
    Detail* crate_ = nullptr;
    std::deque<Detail> details_;
    std::deque<std::string> names_;
    basekit::EditorScene scene_;
    RoomTemplate& template_ = scene_.roomTemplate;
    vtrtest::WorldScope world_;
    decltype(gfx_state) savedState_{};
    CameraInfo savedCam_{};
    GameCmdVars savedVars_{};
};

TEST_F(BaseEditGl, TheEditorDrawsARoomDragsPreviewAnItemDragAndTheSelection) {
    VTR_SKIP_WITHOUT_GL();
    // A new 2 x 2 room one block past room 1 along z: its preview box and the doorways it would
    // open into room 1, blue where legal.
    baseRoomDragStart(2, 2, &template_);
    ASSERT_TRUE(baseRoomDragUpdate(32, 160)) << baseEditState().message;
    EXPECT_GE(baseEditState().candidateCount, 1);
    EXPECT_TRUE(vtrtest::matchesGolden("baseedit_room_drag", editorFrame(), kWidth, kHeight));
    swap();

    // A new crate dropped onto the two in room 1: both are drawn red, the crate's footprint blue
    // at the free spot it jumps to.
    baseClearAllDrags();
    RoomDetail* fresh = roomDetailCreate(crate_);
    baseItemDragStart(fresh, room1_);
    Vec3 grab;
    EXPECT_TRUE(baseItemDragUpdate(grab, 48, 48));
    EXPECT_EQ(baseEditState().collisionCount, 2);
    EXPECT_TRUE(baseEditState().itemValid);
    EXPECT_TRUE(vtrtest::matchesGolden("baseedit_item_drag", editorFrame(), kWidth, kHeight));
    swap();
    baseClearAllDrags();
    roomDetailDestroy(fresh);

    // The desk in room 2 selected: its footprint, no drag.
    baseEditSelect(room2_, roomFindDetailById(room2_, 4));
    EXPECT_TRUE(vtrtest::matchesGolden("baseedit_selection", editorFrame(), kWidth, kHeight));
    swap();
}

}  // namespace
