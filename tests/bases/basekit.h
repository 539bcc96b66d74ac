// Invented base data for the base tests: the "tech01" definition files (details of every
// surface and function kind the tests need, categories, a room category, room templates, a
// 12 x 12 plot and a 10 x 12 one, the upkeep table), a game folder that holds them, and a
// two-room base built in memory.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "anim/model.h"

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseupkeep.h"
#include "core/earray.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/worldkit.h"
#include "textparser/structops.h"
#include "world/group.h"

#include "basetext.h"

namespace basekit {

inline constexpr char kDetails[] = R"(
Detail Desk_Tech01
{
	DisplayName Base_Desk
	Category Furniture
	GroupName Desk_w
}
Detail Lamp_Tech01
{
	Category Lighting
	GroupName *Lamp_c
}
Detail Crate_Tech01
{
	Category Furniture
	DisplayTabName Storage
	GroupName Crate_Tech01
	DoNotBlock
}
Detail Pillar_Tech01
{
	Category Decor
	GroupName Tech01_pillar
}
Detail Console_Tech01
{
	Category Control
	GroupName Console_f
	AnimatedEnt
	EntityDef Vorik_Console
	Behavior Wander
	Power Base.Console.Zap
	Function Contact
	EnergyConsume 5
	Requires 1
}
Item Beacon_Tech01
{
	Category Control
	GroupName Beacon_f
	Mounted
	GroupNameMount Beacon_Mount
	Function TPBeacon
	Surface Wall
}
)";

inline constexpr char kCategories[] = R"(
DetailCategory Furniture
{
	DisplayName Cat_Furniture
	EnergyPriority 2
}
DetailCategory Lighting
{
}
DetailCategory Control
{
	ControlPriority 3
}
DetailCategory Decor
{
}
)";

inline constexpr char kRoomCategories[] = R"(
RoomCategory Work
{
	DisplayName RoomCat_Work
}
)";

inline constexpr char kTemplates[] = R"(
RoomTemplate Studio_3x3
{
	Length 3
	Width 3
	Room Work
	DetailAllowed Furniture
	{
		Limit 4
	}
}
RoomTemplate Lab_2x3
{
	Length 3
	Width 2
	Room Hall
	DetailAllowed Gadgets
	{
	}
	Requires 0
}
)";

inline constexpr char kPlots[] = R"(
Plot Plot_Tech01_12x12
{
	Length 12
	Width 12
	MaxRaidParty 8
	DetailAllowed Decor
	{
		Limit 10
	}
}
Plot Plot_Tech01_10x12
{
	Length 10
	Width 12
}
)";

inline constexpr char kUpkeep[] = R"(
RentPeriodSeconds 604800
RentRange 1000 0.1
RentRange 5000 0.3
RentDueDateResetPeriod 86400
LatePeriod 604800
{
	ShutBaseDown
}
LatePeriod 1209600
{
	ShutBaseDown
	DenyBaseEntry
}
)";

// A scratch game folder, the working directory, with the "tech01" files under data/.
class DefsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir.path());
        fileResetForTests();
        writeDefs();
    }
    void TearDown() override {
        baseDefsClear();
        fileResetForTests();
        cwd_.reset();
    }
    void writeDefs() {
        dir.write("data/defs/v_bases/tech01.details", kDetails);
        dir.write("data/defs/v_bases/tech01.cats", kCategories);
        dir.write("data/defs/v_bases/tech01.category", kRoomCategories);
        dir.write("data/defs/v_bases/tech01.template", kTemplates);
        dir.write("data/defs/v_bases/tech01.plot", kPlots);
        dir.write("data/defs/v_bases/baseupkeep.def", kUpkeep);
    }
    void start() {
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
    }

    vtrtest::TempDir dir;

private:
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
};

// A room of w x h blocks at (x, 0, z) with the base's block size.
inline BaseRoom* addRoom(Base* base, int id, int w, int h, float x, float z) {
    auto* room = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
    room->id = id;
    room->size[0] = w;
    room->size[1] = h;
    room->blockSize = base->roomBlockSize;
    room->pos[0] = x;
    room->pos[2] = z;
    roomAllocArrays(room);
    roomReset(nullptr, room);
    eaPush(&base->rooms, room);
    return room;
}

inline RoomDetail* addItem(BaseRoom* room, const Detail* def, float x, float y, float z) {
    auto* item = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
    identityMat3(item->mat);
    item->mat[3][0] = x;
    item->mat[3][1] = y;
    item->mat[3][2] = z;
    item->info = def;
    eaPush(&room->details, item);
    return item;
}

inline void addDoor(BaseRoom* room, int bx, int bz, float floor, float ceiling) {
    auto* door = static_cast<BaseDoor*>(std::calloc(1, sizeof(BaseDoor)));
    door->pos[0] = bx;
    door->pos[1] = bz;
    door->height[0] = floor;
    door->height[1] = ceiling;
    eaPush(&room->doors, door);
}

// Boxed models and the item kinds that show them: each kind's group holds a model of its box.
// The kinds' names live here, so they are let go before the records go.
struct BoxKinds {
    Detail* kind(const std::string& name, const Vec3 min, const Vec3 max, int surface) {
        GroupDef* def = vtrtest::kitDef(name, min, max);
        Model& m = models.emplace_back();
        m.name = names.emplace_back(name + "_model").c_str();
        copyVec3(m.min, min);
        copyVec3(m.max, max);
        def->model = &m;
        Detail& d = details.emplace_back();
        d.pchGroupName = const_cast<char*>(names.emplace_back(name).c_str());
        d.eSurface = surface;
        d.index = int(details.size()) - 1;   // bounds are cached by index
        return &d;
    }
    void release() {
        for (Detail& d : details) d.pchGroupName = nullptr;
    }
    ~BoxKinds() { release(); }
    std::deque<Model> models;
    std::deque<std::string> names;
    std::deque<Detail> details;
};

// Frees a base made here (not g_base, which baseClear empties).
struct ScopedBase {
    Base base{};
    ScopedBase() { base.roomBlockSize = 32; }
    ~ScopedBase() { baseClear(&base); }
};

}  // namespace basekit
