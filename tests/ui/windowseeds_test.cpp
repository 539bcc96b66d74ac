// The seed corpora of the window layout and window record fuzz programs, made with the writers
// the window tests use: each layout seed applies, each record seed reads whole. With
// VTR_UI_SEED_DIR set the seeds are also written to its "wdw_layout" and "window_receive" folders.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/bitstream.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "uifixture.h"

namespace {

// Builds named byte strings as fuzz seeds and runs them through the readers they are meant for.
// The fixture starts each test from reset windows in a 1280 by 1024 game view, so the layout text
// and the records come from a known state. Each test fills a list, checks it with expectations
// that do not stop the test, and hands the list to one shared writer.
struct Seed {
    std::string name;
    std::string bytes;
};

// Without the variable this returns before touching the disk, so an ordinary run leaves no files
// behind.
void writeSeeds(const char* folder, const std::vector<Seed>& seeds) {
    const char* dir = std::getenv("VTR_UI_SEED_DIR");
    if (!dir) return;
    const std::filesystem::path out = std::filesystem::path(dir) / folder;
    std::filesystem::create_directories(out);
    // Binary mode keeps the record bytes and the "\r\n" inside a layout seed free of newline
    // translation. The seed's name is the file name, so names must differ within one list.
    for (const Seed& s : seeds) std::ofstream(out / s.name, std::ios::binary) << s.bytes;
}

class WindowSeeds : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        windowsResetForTests();
        setWindow(1280, 1024);
        menu(MENU_GAME);
        windowInitAll(true);
    }
    void TearDown() override {
        windowsResetForTests();
        UiFixture::TearDown();
    }
};

TEST_F(WindowSeeds, LayoutSeedsApply) {
    // These changes come before windowsLayoutText() runs, so the "written" seed carries a negative
    // position and a fractional scale.
    windowState(kWdwMap)->base.x = 40;
    windowState(kWdwTray1)->base.x = -80;
    windowState(kWdwChat)->base.scale = 0.8f;
    const std::vector<Seed> seeds = {
        {"written", windowsLayoutText()},
        {"no_revision", "tray 1280 900 440 60 1.000000 3399ffff 88 0 2\n"},
        {"revision1", "Revision 1\ninspiration 1280 824 88 52 1.000000 3399ffff 88 0 2\n"},
        {"nan_scale", "Revision 2\nmap 40 50 384 384 nan 3399ffff 88 0 2\nchat 0 1024 100 100 inf 0 0 0 4\n"},
        {"second_table", "Revision 2\ntrade 40 50 630 480 1.0 3399ffff 88 0 2\n"},
        {"mixed_lines", "Revision 2\n\nnot a record\r\nmap -80 50 384 384 1.0 3399ffff 88 1 3\n"},
    };
    for (const Seed& s : seeds) EXPECT_TRUE(windowsLayoutApply(s.bytes.data(), s.bytes.size())) << s.name;
    writeSeeds("wdw_layout", seeds);
}

TEST_F(WindowSeeds, RecordSeedsReadWhole) {
    std::vector<Seed> seeds;
    const int ids[] = {kWdwMap, kWdwChat, kWdwStatus, kWdwTray1};
    windowState(kWdwTray1)->base.x = -80;
    windowState(kWdwMap)->base.mode = kWdwOpen;
    Packet* all = pktCreate(__FILE__, __LINE__);
    for (int id : ids) {
        Packet* one = pktCreate(__FILE__, __LINE__);
        wdwbase_SendFields(one, windowState(id), id);
        wdwbase_SendFields(all, windowState(id), id);
        Packet* in = vtrtest::receivedCopy(one);
        // The window id stands ahead of the fields and has to be taken off first; wdwbase_Receive
        // reads from just after it.
        pktGetBitsPack(in, 1);
        WdwBase b{};
        wdwbase_Receive(in, &b, nullptr);
        // A cursor at the writer's bit length shows that the reader took exactly the bits that
        // were written, no fewer and no more.
        EXPECT_EQ(bsGetCursorBitPosition(&in->stream), one->stream.bitLength) << id;
        // The length is rounded up to whole bytes, so a record of 17 bits is stored as (17 + 7) /
        // 8 = 3 bytes. The string copies them before the packet is freed.
        seeds.push_back({"record_" + std::to_string(id),
                         std::string(reinterpret_cast<const char*>(one->stream.data), (one->stream.bitLength + 7) / 8)});
        pktFree(in);
        pktFree(one);
    }
    seeds.push_back({"records", std::string(reinterpret_cast<const char*>(all->stream.data), (all->stream.bitLength + 7) / 8)});
    pktFree(all);
    writeSeeds("window_receive", seeds);
}

}  // namespace
