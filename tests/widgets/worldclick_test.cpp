// World clicks: picks, touches, doors, plaques and the other interactions, double clicks,
// click-to-move, drops of dragged tray objects and location targeting.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "graphics/atlas.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uicursor.h"
#include "widgets/uidialog.h"
#include "widgets/uiworldclick.h"
#include "world/group.h"
#include "world/groupprops.h"

#include "widgetfixture.h"
#include "../ui/playerfixture.h"

namespace {

// The scripted pick: the mouse ray runs from the player along +x; the world is hit hitDist
// away (none: nothing), where the object (if any) stands.
struct Script {
    float hitDist = -1;
    GroupDef* object = nullptr;
    std::vector<float> lengths;  // of every ray asked for
};
Script g_pick;
double g_seconds = 0;
std::vector<std::string> g_calls;
TrayDrag g_drag{};
bool g_dragging = false;
bool g_slotHolds = true;
BaseItem g_bin{};

struct Object {
    GroupDef def{};
    explicit Object(std::initializer_list<std::pair<const char*, const char*>> props) {
        for (auto& [k, v] : props) groupDefSetProperty(&def, k, v);
    }
    ~Object() { groupDefFreeProperties(&def); }
};

class WorldClicks : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        followResetForTests();
        worldClickResetForTests();
        cursorResetForTests();
        controlled_.emplace();
        player_ = controlled_->entity;
        ASSERT_TRUE(player_);
        UiLowerState lower;
        lower.followPoint = [](const float point[3], int action) { playerSetFollow(point, nullptr, action, true, action); };
        lower.followEntity = [](Entity* e) { playerSetFollow(nullptr, e, 0, true, 0); };
        lower.stopFollow = &playerStopFollow;
        uiSetLowerState(lower);
        g_pick = Script{};
        g_seconds = 0;
        g_calls.clear();
        g_dragging = false;
        g_slotHolds = true;
        g_drag = TrayDrag{};
        g_bin = BaseItem{};
        worldClickSetClock([] { return g_seconds; });
        EntTargetServices t;
        t.screenToWorldRay = [](float, float, float length, Vec3 start, Vec3 end) {
            g_pick.lengths.push_back(length);
            Entity* p = playerPtr();
            copyVec3(start, p->mat[3]);
            copyVec3(end, p->mat[3]);
            end[0] += length;
        };
        t.findOnLine = [](const Vec3 start, Vec3 end, bool* hit) -> const void* {
            *hit = false;
            if (g_pick.hitDist < 0 || g_pick.hitDist > end[0] - start[0]) return nullptr;
            end[0] = start[0] + g_pick.hitDist;
            *hit = true;
            return g_pick.object;
        };
        t.objectDef = [](const void* object) -> const void* { return object; };
        t.objectMat = [](const void*, float out[4][3]) {
            identityMat4(out);
            out[3][0] = playerPtr()->mat[3][0] + g_pick.hitDist;
        };
        entSvcSetTarget(t);
        OptionServices options;
        options.get = [](int id) { return id == kOptionClickToMove ? 1 : 0; };
        savedOptions_ = svcOptions();
        svcSetOptions(options);
        WorldClickHooks hooks;
        hooks.kioskHome = [](const char* name) { g_calls.push_back(std::string("kiosk ") + name); };
        hooks.dragging = [](TrayDrag* out) {
            *out = g_drag;
            return g_dragging;
        };
        hooks.dragEnd = [] {
            g_dragging = false;
            g_calls.push_back("end");
        };
        hooks.slotHolds = [](const TrayDrag*) { return g_slotHolds; };
        hooks.putBack = [](const TrayDrag* d) { g_calls.push_back("back " + std::to_string(d->type)); };
        hooks.gift = [](const TrayDrag* d, int id) {
            g_calls.push_back("gift " + std::to_string(d->type) + " to " + std::to_string(id));
        };
        hooks.baseItem = [](int id, BaseItem* out) {
            if (id != g_bin.id) return false;
            *out = g_bin;
            return true;
        };
        hooks.binStore = [](const TrayDrag* d, const BaseItem* bin, int amount) {
            g_calls.push_back("store " + std::to_string(d->type) + " in " + std::to_string(bin->id) + " x" +
                              std::to_string(amount));
        };
        hooks.objectIdentifier = [](const void*) { return 9; };
        worldClickSetHooks(hooks);
        commNewInputPacket();
        start_ = commInputPacket()->stream.bitLength;
        g_canLook = 0;
        TIMESTEP = 1;
    }
    void TearDown() override {
        dialogClearQueue(-1);
        worldClickSetHooks({});
        worldClickResetForTests();
        entSvcResetTarget();
        svcSetOptions(savedOptions_);
        commFreeInputPacket();
        g_canLook = 0;
        g_gameVars.placeentity = 0;
        cursorState().targetMode = 0;
        followResetForTests();
        controlled_.reset();
        ArtFixture::TearDown();
    }
    // A frame of the cursor step, with a left press or not.
    void frame(bool press) {
        std::vector<MouseEvent> events;
        if (press) events.push_back(widgettest::leftEvent(500, 400, 1));
        widgettest::mouseFrame(500, 400, events);
        handleCursor();
    }
    std::string sent() {
        Packet* p = commInputPacket();
        const std::string all = vtrtest::bitString(p, p->stream.bitLength);
        return all.substr(start_);
    }
    Entity* other(int kind, float x) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->mat[3][0] = x;
        e->serverId = 300;
        return e;
    }

    Entity* player_ = nullptr;
    std::optional<uitest::ControlledPlayer> controlled_;
    OptionServices savedOptions_;
    uint32_t start_ = 0;
};

using vtrtest::fieldBits;

// A string as the packet writes it: its bytes and the zero, 8 bits each.
std::string stringBits(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += fieldBits(c, 8);
    return out + fieldBits(0, 8);
}
std::string floatBits(float f) { return fieldBits(std::bit_cast<uint32_t>(f), 32); }

TEST_F(WorldClicks, CanLookTakesTheMouseAway) {
    Object plaque({{"Plaque", "Veraviri"}});
    g_pick.object = &plaque.def;
    g_pick.hitDist = 14;
    g_canLook = 1;
    frame(true);
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(g_pick.lengths.empty()) << "no pick at all";
    menu(MENU_LOGIN);
    frame(true);
    EXPECT_EQ(g_canLook, 0) << "switched off outside the game view";
}

// From 16 units a plaque is out of reach; from 14 it is read. Command 41 packed from width 1 is
// seven 1-bits (groups of 1, 2 and 4 bits full) and 41 - 19 = 22 in eight bits.
TEST_F(WorldClicks, APlaqueIsReadOnlyWithinFifteenUnits) {
    Object plaque({{"Plaque", "Veraviri"}});
    g_pick.object = &plaque.def;
    g_pick.hitDist = 16;
    frame(true);
    EXPECT_EQ(sent(), "");
    g_pick.hitDist = 14;
    frame(true);
    EXPECT_EQ(sent(), "1111111" "01101000" + stringBits("Veraviri") + floatBits(14) + floatBits(0) + floatBits(0));
    EXPECT_EQ(g_pick.lengths.back(), kWorldPickDistance);
}

TEST_F(WorldClicks, PickLengthsFollowTheMode) {
    frame(false);
    cursorState().targetMode = 1;
    cursorState().targetRange = 80;
    frame(false);
    cursorState().targetMode = 0;
    g_gameVars.placeentity = 1;
    MapLinkServices map = commMapServices();
    const MapLinkServices saved = map;
    map.currentTarget = [](int* id) {
        *id = 7;
        return true;
    };
    commSetMapServices(map);
    frame(false);
    commSetMapServices(saved);
    ASSERT_GE(g_pick.lengths.size(), 3u);
    EXPECT_EQ(g_pick.lengths[0], 300);
    EXPECT_EQ(g_pick.lengths[1], 610);
    EXPECT_EQ(g_pick.lengths.back(), 10000);
}

// A non-player character within 15 is touched: command 5 packed from width 1 fills the groups of
// 1 and 2 bits ("111") and leaves 5 - 4 = 1 in four bits; its server id 300 packed from width 12
// fits the first group. A door farther than 15 neither opens nor shows the open hand.
TEST_F(WorldClicks, TouchesAndDoorsNeedFifteenUnits) {
    Entity* npc = other(kEntKindNpc, 10);
    widgettest::mouseFrame(0, 0, {widgettest::leftEvent(0, 0, 1)});
    cursorOnEntity(npc, player_);
    EXPECT_EQ(sent(), "111" + fieldBits(1, 4) + fieldBits(300, 12));
    commNewInputPacket();
    start_ = 0;
    npc->mat[3][0] = 15.5f;
    cursorOnEntity(npc, player_);
    EXPECT_EQ(sent(), "") << "out of reach";

    Entity* door = other(kEntKindDoor, 16);
    cursorResetForTests();
    cursorOnEntity(door, player_);
    EXPECT_EQ(sent(), "");
    const AtlasTex* shown = cursorState().image;
    EXPECT_TRUE(!shown || std::string(shown->name) != kCursorHandOpen) << "no open hand";
}

// The kind touched within its own reach: the radius of its world library piece plus 15, not
// the fixed 15 units (nor its collision radius).
TEST_F(WorldClicks, AKindTouchedWithinItsOwnReachUsesItsLibraryPiecesRadius) {
    const EntWorldServices saved = entSvcWorld();
    EntWorldServices world = saved;
    static float radius = 0;
    world.libraryPieceRadius = [](const Entity*) { return radius; };
    entSvcSetWorld(world);
    struct Case {
        float radius, distance;
        bool touched;
    } cases[] = {{5, 19.5f, true}, {5, 20.5f, false}, {0, 14.5f, true}, {0, 15.5f, false}};
    for (const Case& c : cases) {
        radius = c.radius;
        Entity* thing = other(kEntKindByTypeName, c.distance);
        commNewInputPacket();
        start_ = 0;
        cursorResetForTests();
        widgettest::mouseFrame(0, 0, {widgettest::leftEvent(0, 0, 1)});
        cursorOnEntity(thing, player_);
        const AtlasTex* shown = cursorState().image;
        EXPECT_EQ(!sent().empty(), c.touched) << c.radius << " at " << c.distance;
        EXPECT_EQ(shown && std::string(shown->name) == kCursorHandOpen, c.touched) << c.radius << " at " << c.distance;
        entFree(thing);
    }
    entSvcSetWorld(saved);
}

TEST_F(WorldClicks, DoubleClicksWithinHalfASecondWalkToTheObject) {
    struct Case {
        double gap;
        bool walks;
    } cases[] = {{0.4, true}, {0.6, false}};
    for (const Case& c : cases) {
        followResetForTests();
        worldClickResetForTests();
        worldClickSetClock([] { return g_seconds; });
        Object kiosk({{"Kiosk", "Veraviri"}});
        g_pick.object = &kiosk.def;
        g_pick.hitDist = 400;  // beyond the world pick: found by click-to-move's longer pick
        g_seconds = 10;
        frame(true);
        EXPECT_FALSE(followState().following);
        g_seconds = 10 + c.gap;
        frame(true);
        EXPECT_EQ(followState().following, c.walks) << c.gap;
        if (c.walks) {
            EXPECT_FLOAT_EQ(followState().point[0], 400);
        }
    }
}

// A double-clicked plaque out of reach is walked to and read on arrival.
TEST_F(WorldClicks, AWalkToADoubleClickedObjectClicksItOnArrival) {
    Object plaque({{"Plaque", "Veraviri"}});
    g_pick.object = &plaque.def;
    g_pick.hitDist = 400;
    frame(true);
    g_seconds = 0.2;
    frame(true);
    ASSERT_TRUE(followState().following);
    EXPECT_EQ(sent(), "");
    player_->mat[3][0] = 390;
    const Vec3 at = {400, 0, 0};
    worldObjectArrived(followState().action, at);
    EXPECT_EQ(sent(), "1111111" "01101000" + stringBits("Veraviri") + floatBits(400) + floatBits(0) + floatBits(0));
}

TEST_F(WorldClicks, AFarClickWalksToJustInsideTheClickToMoveDistance) {
    g_pick.hitDist = 200;
    frame(true);
    ASSERT_TRUE(followState().following);
    EXPECT_FLOAT_EQ(followState().point[0], 149);
    followResetForTests();
    g_pick.hitDist = 100;
    frame(true);
    EXPECT_FLOAT_EQ(followState().point[0], 100) << "within reach: the spot itself";
    followResetForTests();
    g_pick.hitDist = -1;  // nothing hit: the ray meets the sphere of 149 round the player
    frame(true);
    EXPECT_NEAR(followState().point[0], 149, 1e-3);
}

// A location-targeted power: a hit within range is placed there (mode 1), one beyond it on the
// sphere of range - 1 round the player (mode 5), laid flat; the tray's step gets the matrix.
TEST_F(WorldClicks, TargetPlacementClampsToTheRange) {
    static std::vector<float> placed;
    placed.clear();
    WorldClickHooks hooks = worldClickHooks();
    hooks.placementStep = [](const Mat4 m) {
        placed.push_back(m[3][0]);
        placed.push_back(m[1][2]);
    };
    worldClickSetHooks(hooks);
    cursorState().targetRange = 80;
    struct Case {
        float hit;
        int mode;
        float x;
    } cases[] = {{50, 1, 50}, {200, 5, 79}, {-1, 5, 79}};
    for (const Case& c : cases) {
        placed.clear();
        cursorState().targetMode = 2;
        g_pick.hitDist = c.hit;
        frame(false);
        EXPECT_EQ(cursorState().targetMode, c.mode) << c.hit;
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_NEAR(placed[0], c.x, 1e-3) << c.hit;
        EXPECT_NEAR(std::fabs(placed[1]), 1, 1e-5) << "laid flat";
    }
}

// The kiosk's name is handed to the kiosk command as one argument: no command line is built.
TEST_F(WorldClicks, AKioskNameIsOneArgument) {
    Object kiosk({{"Kiosk", "Veraviri$$quit"}});
    objectInteract(player_, &kiosk.def, player_->mat[3], 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"kiosk Veraviri$$quit"}));
}

TEST_F(WorldClicks, PropertiesDecideWhatThePickSkipsAndWhatIsUsable) {
    struct Case {
        const char* name;
        const char* value;
        bool ignored, usable;
    } cases[] = {
        {"MinimapTextureName", "map", true, false}, {"Plaque", "P", false, true},  {"Interact", "", false, false},
        {"VisitLocation", "Somewhere", true, false}, {"Door", "ReturnDoor", false, true}, {"Door", "Other", false, false},
        {"Portal", "", false, true},                 {"personal_storage", "", false, true},
    };
    for (const Case& c : cases) {
        Object o({{c.name, c.value}});
        EXPECT_EQ(objectIgnoredByPick(&o.def), c.ignored) << c.name << " " << c.value;
        EXPECT_EQ(objectIsUsable(&o.def, player_), c.usable) << c.name << " " << c.value;
    }
}

TEST_F(WorldClicks, SegmentSphereExitTakesTheFarRoot) {
    const Vec3 a = {0, 0, 0}, b = {10, 0, 0}, c = {0, 0, 0};
    Vec3 out;
    EXPECT_TRUE(segmentSphereExit(a, b, c, 4, out));
    EXPECT_FLOAT_EQ(out[0], 4);
    const Vec3 far = {0, 50, 0};
    EXPECT_FALSE(segmentSphereExit(a, b, far, 4, out));
    EXPECT_FLOAT_EQ(out[1], 50) << "a miss answers the centre";
}

// A drop is armed by one frame and acts on the next: over empty ground a power goes back to its
// slot; a salvage stack goes whole into a salvage bin, and onto an inspiration bin nothing is
// stored but the drag still ends.
TEST_F(WorldClicks, DropsArmThenActOnGroundAndBins) {
    g_drag = {kTrayPower, {0, 1, 2}, 1, 0, nullptr};
    g_dragging = true;
    frame(false);
    EXPECT_TRUE(g_calls.empty()) << "armed only";
    frame(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"back 1", "end"}));

    Object bin({{"Interact", "Veraviri bin"}});
    g_pick.object = &bin.def;
    g_pick.hitDist = 10;
    struct Case {
        int function;
        std::vector<std::string> calls;
    } cases[] = {{kBinSalvage, {"store 11 in 9 x250", "end"}}, {kBinInspiration, {"end"}}};
    for (const Case& c : cases) {
        g_calls.clear();
        commNewInputPacket();
        g_bin = {9, c.function, 0, false};
        g_drag = {kTraySalvage, {0, 0, 0}, 250, 0, nullptr};
        g_dragging = true;
        frame(false);
        frame(false);
        EXPECT_EQ(g_calls, c.calls) << c.function;
    }
    // An identifier without a base item keeps the drop armed (the bin has another id).
    g_calls.clear();
    g_bin.id = 0;
    g_dragging = true;
    frame(false);
    frame(false);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(dragDropArmed());
}

// A combined enhancement dropped on a player asks first and goes only on Yes; while the question
// is open a second one is refused rather than given unasked.
TEST_F(WorldClicks, ACombinedEnhancementGoesOnlyOnYes) {
    Entity* friendPlayer = other(kEntKindPlayer, 5);
    widgettest::mouseFrame(0, 0);
    cursorOnEntity(friendPlayer, player_);
    WorldPick none{};
    g_drag = {kTrayEnhancement, {0, 0, 0}, 1, 2, nullptr};
    g_dragging = true;
    dragDrop(none, player_);
    dragDrop(none, player_);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"end"}));
    EXPECT_TRUE(dialogInQueue(kReallyTradeCombined, nullptr) || dragDropAsking());
    ASSERT_TRUE(dragDropAsking());

    g_calls.clear();
    g_dragging = true;
    dragDrop(none, player_);
    dragDrop(none, player_);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"end"})) << "refused while asking";

    g_calls.clear();
    dialogAnswerYesNo(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gift 5 to 300"}));
    EXPECT_FALSE(dragDropAsking());

    g_calls.clear();
    g_drag.combineCount = 0;
    g_dragging = true;
    cursorOnEntity(friendPlayer, player_);
    dragDrop(none, player_);
    dragDrop(none, player_);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gift 5 to 300", "end"}));
}

}  // namespace
