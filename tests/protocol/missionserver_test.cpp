// The mission server's answers: search pages, arc headers and comments, downloads saved,
// written or refused, the kiosk, completed arcs, souvenirs and the architect inventory.
#include "protocol/missionserver.h"

#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;
using maptest::rec;

namespace {

// Feeds encoded server commands through runOk and compares the ordered log in game().calls with an
// exact list, so a missing, extra or reordered call fails as surely as a wrong value. The log, the
// console and settings such as pendingDownload, arcWriteResult and playingArc last for a whole
// test, so later steps clear or reset what they depend on. Blocks that must be refused go through
// run instead, and there the log has to stay empty.
class MissionServer : public GameCmdTest {};

// An arc header block: two flags, five values, the text and its comments (kind 1 has an author).
Fields header(const std::string& text, std::vector<std::pair<uint32_t, std::string>> comments = {}) {
    // The count is taken from the vector, so it matches the entries that follow. An author is
    // pushed for kind 1 alone; a stray or missing string here would shift each later field of the
    // command.
    Fields f{bits(1, 1), bits(1, 0), au(1), au(2), au(3), au(4), au(5), str(text), au(uint32_t(comments.size()))};
    for (const auto& c : comments) {
        f.push_back(au(c.first));
        if (c.first == 1) f.push_back(str("Quillan"));
        f.push_back(str(c.second));
    }
    return f;
}

TEST_F(MissionServer, SearchPages) {
    // Category 3, the context and two numbers come first, then arc id 44, whose header must follow
    // it directly.
    Fields page{au(3), str("ctx"), au(10), au(20), au(44)};
    const Fields h = header("Harbour Heist", {{1, "Great"}, {2, "Flagged"}});
    page.insert(page.end(), h.begin(), h.end());
    // Where an arc id could stand, 0xffffffff brings a text line instead and 0 ends the list. The
    // 0xfffffffe entry with its empty text is read too but leaves no call.
    page.insert(page.end(), {au(0xffffffffu), str("More below"), au(0xfffffffeu), str(""), au(0)});
    runOk({{SERVER_MISSIONSERVER_SEARCHPAGE, page}});
    // Comments are logged before the arc they belong to, and a comment sent without an author
    // shows "(none)". The 10 after "arc 44 3" is the two header flags, 1 and 0, side by side, not
    // the page's own 10: ArcInfo expects it as well and sends no such number.
    EXPECT_EQ(game().calls, (std::vector<std::string>{
                                "searchBegin 3 ctx 10 20", "commentsClearAll", "comment 44 1 1 Quillan|Great",
                                "comment 44 1 2 (none)|Flagged", "arc 44 3 10 1 2 3 4 5 Harbour Heist",
                                "searchText 3 More below", "searchEnd 3"}));

    // An empty list still begins and ends; category -1 begins nothing and takes no text lines.
    game().calls.clear();
    // 0xffffffff appears in two roles: first as the category, logged as -1, then as the mark of a
    // text line. That text must still be consumed, or the closing 0 would not be read as the end.
    runOk({{SERVER_MISSIONSERVER_SEARCHPAGE, {au(0xffffffffu), str(""), au(0), au(0), au(0xffffffffu), str("x"), au(0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"commentsClearAll", "searchEnd -1"}));
}

TEST_F(MissionServer, ArcInfo) {
    Fields info{au(44), bits(1, 1)};
    const Fields h = header("Harbour Heist");
    info.insert(info.end(), h.begin(), h.end());
    // The bit after the id tells whether a header follows. Without one the arc is reported
    // unavailable, except for id 0, which only has its comments cleared. An arc that comes this
    // way is logged with category -1, as it belongs to no search page.
    runOk({{SERVER_MISSIONSERVER_ARCINFO, info}, {SERVER_MISSIONSERVER_ARCINFO, {au(45), bits(1, 0)}},
           {SERVER_MISSIONSERVER_ARCINFO, {au(0), bits(1, 0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"commentsClear 44", "arc 44 -1 10 1 2 3 4 5 Harbour Heist",
                                                      "commentsClear 45", "unavailable 45", "commentsClear 0"}));
}

TEST_F(MissionServer, DownloadsAreKeptAndOnlyThePendingOneIsWritten) {
    const std::string arc = "StoryArc { Name \"Harbour\" }";
    // No download has been asked for yet, so the arc is saved locally and no file is written.
    runOk({{SERVER_MISSIONSERVER_ARCDATA, {au(44), bits(1, 1), zipped(arc)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"saveLocally 44 " + arc}));

    game().calls.clear();
    // With the id pending, the same reply does both: the local save first, then the file. Writing
    // it sets the pending id back to 0.
    game().pendingDownload = 44;
    runOk({{SERVER_MISSIONSERVER_ARCDATA, {au(44), bits(1, 1), zipped(arc)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"saveLocally 44 " + arc, "arcWrite arcs/arc44.storyarc built " + arc}));
    EXPECT_EQ(game().pendingDownload, 0);
    EXPECT_EQ(rec().console.back(), "Success");

    const struct {
        int result;
        const char* line;
    } outcomes[] = {{kArcSaveWriteFailed, "Error writing file"}, {kArcSaveDamaged, "Damaged arc, could not decode"}};
    for (const auto& o : outcomes) {
        // Set again on each pass because a handled download clears it; without a pending id
        // arcWrite would not run and its result would never reach the console.
        game().pendingDownload = 44;
        game().arcWriteResult = o.result;
        runOk({{SERVER_MISSIONSERVER_ARCDATA, {au(44), bits(1, 1), zipped(arc)}}});
        EXPECT_EQ(rec().console.back(), o.line);
    }

    game().calls.clear();
    // The bit is 0, so no data block follows the id.
    runOk({{SERVER_MISSIONSERVER_ARCDATA, {au(46), bits(1, 0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"unavailable 46"}));

    // For review: parsed with the story-arc table into its own file.
    game().calls.clear();
    // The loop above left the damaged result in place. This command has no availability bit, and
    // it writes its file although 47 was never made pending; nothing is saved locally.
    game().arcWriteResult = kArcSaveWritten;
    runOk({{SERVER_MISSIONSERVER_ARCDATA_OTHERUSER, {au(47), zipped(arc)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"arcWrite arcs/csrarc47.storyarc parsed " + arc}));
}

// A block that claims more than its bytes can give, or does not inflate, is refused: nothing is
// saved or written, and the damage is said.
TEST_F(MissionServer, DamagedBlocksAreRefused) {
    // The id is pending so that a block wrongly let through would show up as a save and as a
    // write.
    game().pendingDownload = 44;
    // The second number is the size the block claims: 20 for bytes that are no zlib stream, and
    // 0x7fffffff (2147483647) for a payload of one byte.
    const struct {
        const char* what;
        Field block;
    } cases[] = {
        {"not zlib", byteBlock("not a zlib stream", 20)},
        {"a huge claimed size", byteBlock("x", 0x7fffffff)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game().calls.clear();
        run({{SERVER_MISSIONSERVER_ARCDATA, {au(44), bits(1, 1), c.block}}});
        EXPECT_TRUE(game().calls.empty());
        EXPECT_EQ(rec().console.back(), "Damaged arc, could not decode");
    }
}

TEST_F(MissionServer, KioskCompletionSouvenirsAndInventory) {
    // Completion counts only for the arc being played: 43 leaves no call and 44 gives the single
    // arcCompleted. The two kiosk commands likewise give one architectOpen.
    game().playingArc = 44;
    runOk({{SERVER_ARCHITECTKIOSK_SETOPEN, {bits(1, 0)}},
           {SERVER_ARCHITECTKIOSK_SETOPEN, {bits(1, 1)}},
           {SERVER_ARCHITECT_COMPLETE, {au(43)}},
           {SERVER_ARCHITECT_COMPLETE, {au(44)}},
           {SERVER_ARCHITECT_SOUVENIR, {au(3), str("Medal"), str("For the bay")}},
           {SERVER_ARCHITECT_INVENTORY,
            {au(1), au(2), au(3), au(4), au(5), au(6), au(7), au(8), au(2), str("key_a"), str("key_b")}}});
    // Each key is unlocked before interfaceChanged, and invalidArcs comes last with the sixth and
    // seventh values.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"architectOpen", "arcCompleted", "windowOpen 102",
                                                      "souvenir 3 Medal|For the bay", "unlock key_a", "unlock key_b",
                                                      "interfaceChanged", "invalidArcs 6 7"}));
    // The first eight values sent equal their positions, so a field read from the wrong place
    // shows at once: the second value must arrive as ticketsToClaim 2. The ninth is the number of
    // keys that follow.
    const ArchitectInventory& inv = game().architect;
    EXPECT_EQ(inv.ticketsToClaim, 2);
    EXPECT_EQ(inv.publishSlots, 3);
    EXPECT_EQ(inv.published, 4);
    EXPECT_EQ(inv.h, 8);
    EXPECT_EQ(inv.keys, (std::vector<std::string>{"key_a", "key_b"}));

    // Without a player the keys are read and nothing is kept.
    game().calls.clear();
    // The key "k" gets no unlock call, yet the two closing notifications still go out.
    game().hasArchitect = false;
    runOk({{SERVER_ARCHITECT_INVENTORY, {au(0), au(0), au(0), au(0), au(0), au(0), au(0), au(0), au(1), str("k")}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"interfaceChanged", "invalidArcs 0 0"}));
}

}  // namespace
