// Whether a sound reaches the listener, asked of the sound host as the sound system asks it and
// answered by the program's installs: the world files its vis trays in the graphics frame's tray
// grid, the trays' portals join the rooms, and a sound in a closed-off occluding room is not heard;
// the ambient walk's view of a placed group, and a group the editor hides giving no ambient sound.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "../world/kitmesh.h"
#include "anim/modelcoll.h"
#include "program.h"
#include "sound/sndambient.h"
#include "sound/sndhost.h"
#include "support/world/worldkit.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using namespace clienttest;
using Tri = std::array<Vec3, 3>;

struct Room {
    std::unique_ptr<worldtest::KitMesh> mesh;
    ModelPortals portals{};
};

class SoundReach : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        vtrtest::kitEmptyWorld();
    }
    void TearDown() override {
        groupResetWorld();
        gridCacheClear();
        Program::TearDown();
    }
    // A room of half side 5 at z whose ceiling faces into it, with portal points at local z.
    void room(const char* name, float z, std::vector<float> points, bool occluder) {
        Room& r = rooms_.emplace_back();
        const float h = 5, y = 3;
        r.mesh = std::make_unique<worldtest::KitMesh>(
            std::vector<Tri>{{{{-h, y, -h}, {h, y, h}, {-h, y, h}}}, {{{-h, y, -h}, {h, y, -h}, {h, y, h}}}}, kCtriVolume);
        r.portals.count = int32_t(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            ModelPortal& p = r.portals.portals[i];
            const Vec3 pos = {0, 1, points[i]}, half = {2, 1, 0.1f};
            for (int k = 0; k < 3; ++k) {
                p.pos[k] = pos[k];
                p.min[k] = pos[k] - half[k];
                p.max[k] = pos[k] + half[k];
            }
        }
        r.mesh->model.portals = &r.portals;
        GroupDef* def = worldtest::meshDef(name, r.mesh.get());
        def->contentFlags |= kGroupContentVisTray;
        if (occluder) def->stateFlags |= kGroupStateSoundOccluder;
        vtrtest::kitFinish(def);
        trackerGridAddRef(vtrtest::kitRoot(def, 0, 0, z));
        gridCacheClear();
    }

    std::deque<Room> rooms_;
};

TEST_F(SoundReach, ThroughPortalsOnly) {
    room("Veraviri_vault", 0, {-5}, true);
    room("Veraviri_corridor", -10, {5, -5}, false);
    room("Veraviri_office", -20, {5}, false);
    room("Veraviri_cellar", -60, {}, false);
    const SoundHost& host = sndHost();
    const float listener[3] = {0, 0, 0};
    const float office[3] = {0, 0, -20}, cellar[3] = {0, 0, -60}, street[3] = {200, 0, 0};
    EXPECT_TRUE(host.canHear(listener, office));
    EXPECT_FALSE(host.canHear(listener, cellar));
    EXPECT_FALSE(host.canHear(listener, street));   // the vault keeps the outdoors out
    EXPECT_TRUE(host.canHear(cellar, street));
}

// The placed group's sound as the ambient walk sees it; hidden in the editor, it gives none.
TEST_F(SoundReach, AGroupTheEditorHidesGivesNoAmbientSound) {
    GroupDef* def = vtrtest::kitCube("Veraviri_fountain", 1);
    def->stateFlags |= kGroupStateSound;
    def->soundRadius = 30;
    vtrtest::kitFinish(def);
    DefTracker* t = vtrtest::kitRoot(def, 4, 0, 0);
    const SoundHost& host = sndHost();
    SoundGroupView view;
    ASSERT_TRUE(host.groupView(t, &view));
    EXPECT_TRUE(view.hasSound);
    EXPECT_FALSE(view.noAmbient);
    EXPECT_FLOAT_EQ(view.position[0], 4);
    trackerGetEditInfo(t)->editFlags |= kTrackerEditHidden;
    ASSERT_TRUE(host.groupView(t, &view));
    EXPECT_TRUE(view.noAmbient);
}

}  // namespace
