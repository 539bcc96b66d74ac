// The ".base" file and the binary image: every keyword read back, the writer stable, names and
// extensions, ids after a load, a failed save reported with the old file kept, a save killed
// midway leaving the old file or the new one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "basekit.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "character/salvage.h"
#include "core/estring.h"
#include "textparser/parserbin.h"

namespace {

using basekit::addDoor;
using basekit::addItem;
using basekit::addRoom;

// A path that can't be opened gives an empty string, so a lost file shows up as a failed
// comparison. Binary mode keeps the bytes as they lie on disk, which the byte counts and
// comparisons rely on.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file layer's form of a disk path (one leading slash is a game path).
std::string disk(const std::string& path) { return "/" + path; }

using basekit::textOf;

// Each test gets its own base_ and salvage_. The definitions are loaded before a test fills base_,
// because twoRooms looks its plot, rooms and items up by name, and they are dropped only after
// base_ is cleared.
class BaseFile : public basekit::DefsFolder {
protected:
    void SetUp() override {
        DefsFolder::SetUp();
        start();
        vtrtest::ErrorCapture quiet;
        baseLoadDefs(true);
        parserBinSetBaseLayoutTable(ParseBase);
        salvage_.pchName = "Tech01_Gear";
        // The global list holds the address of a fixture member, so TearDown must take it out
        // before the fixture goes away. Being listed is what lets a loaded base point back at this
        // very object.
        eaPush(&g_SalvageDefs.ppSalvage, &salvage_);
    }
    void TearDown() override {
        // The base goes first, while the definitions and the salvage its records point to still
        // exist.
        baseClear(&base_);
        eaFindAndRemove(&g_SalvageDefs.ppSalvage, &salvage_);
        // The list is global: it is destroyed only once nothing else is left in it.
        if (!eaSize(&g_SalvageDefs.ppSalvage)) eaDestroy(&g_SalvageDefs.ppSalvage);
        DefsFolder::TearDown();
    }

    // Two rooms holding every kind of record the file has.
    Base* twoRooms() {
        // Fills the fixture's own base_ and returns its address, so TearDown clears it and a test
        // must not. A second call in the same test would add two more rooms to the same base.
        Base* b = &base_;
        b->roomBlockSize = 32;
        b->supergroupId = 7001;
        b->userId = 12;
        b->energyProduced = 40;
        b->energyConsumed = 35;
        b->controlProduced = 9;
        b->controlConsumed = 8;
        b->plot = plotFind("Plot_Tech01_12x12");
        b->plotPos[0] = -64;
        b->plotPos[2] = 32;
        b->plotWidth = 12;
        b->plotHeight = 12;
        eaPush(&b->baselog, strdup("Veraviri placed a desk"));
        // The inner quotes make the writer and the reader agree on how a quote inside a quoted
        // value is stored.
        eaPush(&b->baselog, strdup("Tomak moved \"the\" lamp"));
        BaseRoom* a = addRoom(b, 1, 3, 3, 0, 0);
        a->info = roomTemplateFind("Studio_3x3");
        std::snprintf(a->name, sizeof a->name, "Studio_3x3");
        a->modTime = 3;
        // Block 4 is the middle one of the 3x3 room (1 + 1 * 3). Its floor is raised to 4 and its
        // ceiling lowered to 40.
        a->blocks[4]->height[0] = 4;
        a->blocks[4]->height[1] = 40;
        // The room is three blocks wide, so x = 3 lies one past its last column. The hall starts
        // at 3 * 32 = 96, and its own door at x = -1 looks back at this one.
        addDoor(a, 3, 1, 0, 48);
        DecorSwap* swap = roomGetDecorSwap(a, kPiece_Wall_32);
        std::snprintf(swap->geo, sizeof swap->geo, "tech01");
        std::snprintf(swap->tex, sizeof swap->tex, "Tech01_Blue");
        swap->tints[0] = 0x112233;
        // A negative tint must come back with its sign.
        swap->tints[1] = -5;
        RoomDetail* desk = addItem(a, detailFind("Desk_Tech01"), 16, 0, 8.5f);
        // A quarter turn fills the matrix with sines and cosines that need not survive as text to
        // the last bit, hence the tolerance when it is read back. The 8.5 above is exact in a
        // float and is compared as such.
        yawMat3(desk->mat, 1.5707964f);
        std::snprintf(desk->creator, sizeof desk->creator, "Veraviri Tal");
        desk->creationTime = 86400;
        desk->tints[0] = 255;
        desk->tints[1] = 65280;
        detailSetSwap("Desk_Red", desk, "Desk_Top");
        desk->auxAttachedId = 5;
        desk->powered = 1;
        desk->usingBattery = 2;
        desk->controlled = 3;
        desk->parentRoom = 1;
        // Bits in both halves of the word, so a value cut to 16 bits would read back as 3.
        desk->permissions = 0x30003;
        // Zeroed memory leaves the unset fields and the tail of the name at zero. The record is
        // the desk's from the push on; the salvage it names stays the fixture's.
        auto* held = static_cast<StoredSalvage*>(std::calloc(1, sizeof(StoredSalvage)));
        held->salvage = &salvage_;
        held->amount = 4;
        std::snprintf(held->nameEntFrom, sizeof held->nameEntFrom, "Tomak");
        eaPush(&desk->storedSalvage, held);
        addItem(a, detailFind("Lamp_Tech01"), 48, 48, 48);
        addItem(a, detailFind("Crate_Tech01"), 80, 0, 80);
        BaseRoom* hall = addRoom(b, 2, 2, 3, 96, 0);
        std::snprintf(hall->name, sizeof hall->name, "Lab_2x3");
        hall->info = roomTemplateFind("Lab_2x3");
        addDoor(hall, -1, 1, 0, 48);
        // Closing a block shows in its heights: the floor of block 5, the last of this 2x3 room,
        // reads back as 49.
        roomBlockSetClosed(hall, 5);
        hall->lights[1]->color = 0x405060;
        addItem(hall, detailFind("Pillar_Tech01"), 40, 0, 40);
        addItem(hall, detailFind("Console_Tech01"), 20, 0, 70);
        addItem(hall, detailFind("Beacon_Tech01"), 0, 16, 50);
        return b;
    }

    Base base_{};
    Salvage salvage_{};
};

TEST_F(BaseFile, WriteReadWriteIsByteIdenticalWithEveryKeyword) {
    Base* b = twoRooms();
    const std::string first = textOf(b);
    // A keyword with a value stands between a tab and a space, so "PlotPos" can't pass for "Plot".
    // One that opens or ends a block stands right before the line end, which the writer makes
    // "\r\n".
    for (const char* keyword : {"Base", "Version", "RoomBlockSize", "SupergroupId", "UserId", "EnergyProduced",
                                "EnergyConsumed", "ControlProduced", "ControlConsumed", "Room", "PlotPos", "Plot",
                                "PlotWidth", "PlotHeight", "baselog", "Id", "Pos", "Width", "Height", "BlockSize",
                                "ModTime", "Info", "Detail", "DecorSwap", "Name", "Light", "Door", "Block", "Pyr",
                                "Creator", "CreationTime", "Tint1", "Tint2", "DetailSwap", "AuxID", "Powered",
                                "UsingBattery", "Controlled", "ParentID", "StoredSalvage", "Permissions", "Geo", "Tex",
                                "Type", "Color", "BlockX", "BlockZ", "Floor", "Ceiling", "Salvage", "Amount",
                                "NameEntFrom", "End"})
        EXPECT_TRUE(first.find(std::string("\t") + keyword + " ") != std::string::npos ||
                    first.find(std::string(keyword) + "\r\n") != std::string::npos)
            << keyword;
    EXPECT_EQ(first.rfind("Base", 0), 0u);

    Base back{};
    vtrtest::ErrorCapture errors;
    ASSERT_TRUE(baseFromText(&back, first.c_str()));
    EXPECT_EQ(errors.count(), 0u);
    // Equal text covers what the writer puts out; the checks below add what text can't show, such
    // as names resolved to the same definition objects.
    EXPECT_EQ(textOf(&back), first);
    ASSERT_EQ(eaSize(&back.rooms), 2);
    EXPECT_EQ(back.plot, plotFind("Plot_Tech01_12x12"));
    EXPECT_EQ(back.rooms[1]->info, roomTemplateFind("Lab_2x3"));
    const RoomDetail* desk = back.rooms[0]->details[0];
    EXPECT_EQ(desk->info, detailFind("Desk_Tech01"));
    EXPECT_NEAR(desk->mat[0][2], b->rooms[0]->details[0]->mat[0][2], 1e-5);
    EXPECT_EQ(desk->mat[3][2], 8.5f);
    EXPECT_STREQ(desk->creator, "Veraviri Tal");
    EXPECT_EQ(desk->storedSalvage[0]->salvage, &salvage_);
    EXPECT_EQ(desk->permissions, 0x30003);
    EXPECT_STREQ(back.baselog[1], "Tomak moved \"the\" lamp");
    EXPECT_EQ(back.rooms[1]->blocks[5]->height[0], 49);
    baseClear(&back);
}

TEST_F(BaseFile, ObsoleteStorageLogsAreReadAndDropped) {
    // The Permissions line after the log shows that reading goes on inside the same item once the
    // log is dropped.
    const char* text = "Base\n\tVersion 1\n\tRoom\n\t\tId 1\n\t\tDetail\n\t\t\tId 4\n\t\t\tstoragelog \"old line\"\n"
                       "\t\t\tPermissions 3\n\t\tEnd\n\tEnd\nEnd\n";
    Base back{};
    vtrtest::ErrorCapture errors;
    ASSERT_TRUE(baseFromText(&back, text));
    ASSERT_EQ(eaSize(&back.rooms), 1);
    ASSERT_EQ(eaSize(&back.rooms[0]->details), 1);
    EXPECT_EQ(back.rooms[0]->details[0]->permissions, 3);
    EXPECT_EQ(errors.count(), 0u);
    baseClear(&back);
}

TEST_F(BaseFile, SavesTakeTheBaseExtension) {
    const std::string root = dir.path();
    // No extension, another extension, the right one already, and a dot in a folder's name, which
    // must not be taken for an extension.
    const std::pair<std::string, std::string> cases[] = {
        {root + "/bases/veraviri", root + "/bases/veraviri.base"},
        {root + "/bases/veraviri.txt", root + "/bases/veraviri.base"},
        {root + "/bases/veraviri.base", root + "/bases/veraviri.base"},
        {root + "/bases.v2/veraviri", root + "/bases.v2/veraviri.base"},
    };
    std::filesystem::create_directories(root + "/bases");
    std::filesystem::create_directories(root + "/bases.v2");
    Base* b = twoRooms();
    const std::string expected = textOf(b);
    for (const auto& [path, file] : cases) {
        EXPECT_EQ(baseFilePath(path.c_str()), file);
        // The first three cases share one file, so a file left by the case before could hide a
        // save that wrote nothing.
        std::filesystem::remove(file);
        EXPECT_EQ(baseSaveFile(b, disk(path).c_str()), int(expected.size())) << path;
        EXPECT_EQ(slurp(file), expected) << path;
    }
    // A path far longer than 260 characters is written whole.
    std::string deep = root;
    while (deep.size() < 400) deep += "/Veraviri_folder_of_bases";
    // The path ends up at 400 characters or more, while each added folder name has 24, well within
    // what a file system takes for one name.
    std::filesystem::create_directories(deep);
    EXPECT_EQ(baseSaveFile(b, disk(deep + "/deep").c_str()), int(expected.size()));
    EXPECT_EQ(slurp(deep + "/deep.base"), expected);
}

TEST_F(BaseFile, LoadingHandsOutFreshIdsAndOneMore) {
    Base* b = twoRooms();
    // Both rooms get items 90, 91 and 92, so the saved ids clash between rooms.
    for (BaseRoom* room : {b->rooms[0], b->rooms[1]})
        for (int i = 0; i < eaSize(&room->details); ++i) room->details[i]->id = 90 + i;
    const std::string path = dir.path() + "/two.base";
    ASSERT_GT(baseSaveFile(b, disk(path).c_str()), 0);
    Base loaded{};
    ASSERT_TRUE(baseLoadFile(&loaded, disk(path).c_str()));
    // Rooms are numbered first, then items room by room: rooms 1 and 2, the first room's items 3
    // to 5, the hall's 6 to 8. lastId then stands at 9.
    EXPECT_EQ(loaded.rooms[0]->id, 1);
    EXPECT_EQ(loaded.rooms[1]->id, 2);
    EXPECT_EQ(loaded.rooms[1]->details[2]->id, 8);
    EXPECT_EQ(loaded.lastId, 9);
    EXPECT_FALSE(baseLoadFile(&loaded, disk(dir.path() + "/missing.base").c_str()));
    EXPECT_EQ(eaSize(&loaded.rooms), 2);   // a missing file changes nothing
    baseClear(&loaded);
}

TEST_F(BaseFile, AFailedSaveIsReportedAndKeepsTheOldFile) {
    Base* b = twoRooms();
    const std::string folder = dir.path() + "/locked";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/veraviri.base";
    ASSERT_GT(baseSaveFile(b, disk(path).c_str()), 0);
    const std::string old = slurp(path);
    b->supergroupId = 7002;
    EXPECT_GT(baseSaveFile(b, disk(path).c_str()), 0);
    EXPECT_EQ(slurp(path + ".bak"), old);   // the backup is the file before this save
    const std::string saved = slurp(path);
    // Root may write to a folder whatever its permissions say, so the save wouldn't fail there.
    if (geteuid() != 0) {
        // Without the write permission no file can be created, renamed or removed in the folder,
        // though those in it can still be read.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // A new id makes the text differ, so a save that got through after all would not match the
        // saved copy.
        b->supergroupId = 7003;
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(baseSaveFile(b, disk(path).c_str()), -1);
        EXPECT_TRUE(errors.saw("Couldn't save base file"));
        // Given back so that the folder's contents can be deleted when the test is over.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(slurp(path), saved);
    }
    vtrtest::ErrorCapture errors;
    EXPECT_EQ(baseSaveFile(b, disk(dir.path() + "/no/such/folder/x").c_str()), -1);
    EXPECT_TRUE(errors.saw("Couldn't save base file"));
}

// A save killed at any moment leaves the old file or the new one, never a part of one.
TEST_F(BaseFile, ASaveKilledMidwayLeavesAWholeFile) {
    Base* b = twoRooms();
    // The long log makes each save take longer, so a kill is likelier to land inside one.
    for (int i = 0; i < 2000; ++i) eaPush(&b->baselog, strdup("Veraviri moved a crate across the hall"));
    const std::string path = dir.path() + "/killed.base";
    // Both versions are saved once undisturbed, to have the exact bytes that the survivor of a
    // kill is compared with.
    ASSERT_GT(baseSaveFile(b, disk(path).c_str()), 0);
    const std::string first = slurp(path);
    b->supergroupId = 9999;
    ASSERT_GT(baseSaveFile(b, disk(path).c_str()), 0);
    const std::string second = slurp(path);
    ASSERT_NE(first, second);
    for (int delayMs : {2, 7, 19}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves the two versions in turn, 7001 on even passes and 9999 on odd ones,
            // until it is killed. It must never leave this loop, or it would run the rest of the
            // tests as a second process. Its changes to b stay in its own memory.
            for (int i = 0;; ++i) {
                b->supergroupId = i % 2 ? 9999 : 7001;
                baseSaveFile(b, disk(path).c_str());
            }
        }
        usleep(useconds_t(delayMs) * 1000);
        // SIGKILL can't be caught, so the child gets no chance to finish or tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting ends the child for certain before the file is read, and leaves no zombie behind.
        waitpid(child, &status, 0);
        const std::string left = slurp(path);
        EXPECT_TRUE(left == first || left == second) << left.size();
    }
}

TEST_F(BaseFile, TheBinaryImageReadsBackTheSameBase) {
    Base* b = twoRooms();
    char* image = nullptr;
    ASSERT_TRUE(baseToBinary(b, &image));
    const int length = estrLength(&image);
    ASSERT_GT(length, 0);
    Base back{};
    ASSERT_TRUE(baseFromBinary(&back, length, image));
    EXPECT_EQ(textOf(&back), textOf(b));
    // The stored image is read again in place.
    back.image = image;
    // From here back owns the image, so it is not destroyed separately.
    back.imageLength = length;
    back.receivedAt = 77;
    // Rereading must undo this change, back to the 3 that twoRooms set, yet keep receivedAt, which
    // belongs to the base in memory.
    back.rooms[0]->modTime = 1234;
    ASSERT_TRUE(baseFromStoredImage(&back));
    EXPECT_EQ(back.rooms[0]->modTime, 3);
    EXPECT_EQ(back.receivedAt, 77u);
    EXPECT_FALSE(baseFromBinary(&back, 0, image));
    baseClear(&back);   // frees the image too
}

}  // namespace

namespace {

// The fuzz programs' seeds, made by the writers: with VTR_BASE_SEED_DIR set they are written to
// its "base_file" and "base_defs" folders (the first byte picks the form and the file).
TEST_F(BaseFile, SeedsAreTheWritersOwn) {
    std::vector<std::pair<std::string, std::string>> files;
    Base* b = twoRooms();
    // The zero byte is built by count, as a "\0" literal would give an empty string.
    files.emplace_back("base_file/two_rooms.txt", std::string(1, '\0') + textOf(b));
    char* image = nullptr;
    ASSERT_TRUE(baseToBinary(b, &image));
    // The length is passed because a binary image may hold zero bytes, where a plain C string
    // would end.
    files.emplace_back("base_file/two_rooms.bin", std::string(1, '\1') + std::string(image, size_t(estrLength(&image))));
    estrDestroy(&image);
    const char* defs[] = {basekit::kDetails, basekit::kCategories, basekit::kRoomCategories,
                          basekit::kTemplates, basekit::kPlots, basekit::kUpkeep};
    const char* names[] = {"details", "cats", "category", "template", "plot", "upkeep"};
    // The index is also the seed's first byte, so defs and names must keep the same order: byte 4
    // goes with "plot".
    for (int i = 0; i < 6; ++i)
        files.emplace_back(std::string("base_defs/") + names[i] + ".txt", std::string(1, char(i)) + defs[i]);
    // Every seed reads back whole.
    Base back{};
    // Skips the form byte; being zero, it would otherwise end the text at once.
    EXPECT_TRUE(baseFromText(&back, files[0].second.c_str() + 1));
    baseClear(&back);
    const char* folder = std::getenv("VTR_BASE_SEED_DIR");
    // Without the variable the test still checks the text seed but writes nothing.
    if (!folder) return;
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories(std::filesystem::path(std::string(folder) + "/" + name).parent_path());
        // The temporary stream is flushed and closed at the end of the statement.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
    }
}

}  // namespace
