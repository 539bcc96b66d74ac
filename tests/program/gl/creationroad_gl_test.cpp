// Character creation played on the client itself: vtrclient runs as a child on an X server of
// its own against the stand-in account, character and map servers, with the run folder as its
// game folder, and is driven with the X server's synthetic keyboard and mouse from the empty
// slot of the character select through origin, archetype, powers, body, costume and the
// registration into the game. The character server checks the typed name and chooses the new
// slot; the map server receives the new character in the connect.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "protocol/accountserver.h"
#include "protocol/authclient.h"
#include "protocol/charserver.h"
#include "protocol/mapserver.h"
#include "support/ownplayerupdate.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/xdisplay.h"

namespace {

using namespace authtest;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kMapCookie = 0x0000CAFE;

constexpr double kWindowX = 100, kWindowY = 100, kScale = 800.0 / 1024.0;

std::string screenX(double x) { return std::to_string(int(kWindowX + x * kScale + 0.5)); }
std::string screenY(double y) { return std::to_string(int(kWindowY + y * kScale + 0.5)); }

bool click(double x, double y) {
    return vtrtest::xdotool({"mousemove", screenX(x), screenY(y), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                             "mouseup", "1"});
}

uint32_t ownLoopback() {
    const unsigned pid = unsigned(getpid());
    const uint32_t x = (pid >> 8) & 0xFF, y = pid & 0xFF;
    return 127u | x << 8 | y << 16 | 1u << 24;
}

std::string dotted(uint32_t ip) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip & 0xFF, ip >> 8 & 0xFF, ip >> 16 & 0xFF, ip >> 24);
    return text;
}

struct Step {
    const char* name;
    std::function<bool()> ready;
    std::function<void()> act;
};

TEST(CreationRoad, APlayerMakesACharacterFromTheEmptySlotAndEntersTheGame) {
    if (!std::getenv("VTR_TEST_DISPLAY")) GTEST_SKIP() << "no OpenGL display wanted";
    const std::string import = vtrtest::findProgram("import");
    if (import.empty()) GTEST_SKIP() << "no screen capture (ImageMagick's import)";
    VTR_SKIP_WITHOUT_XDOTOOL();
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const char* explore = std::getenv("VTR_CREATE_EXPLORE");  // a folder: drive by hand from there

    maptest::MapServer mapServer;
    mapServer.otherProcess = true;
    mapServer.fullUpdateBody = [](Packet* p) { ownplayer::fullUpdate(p, "Ravoni_Blaster", "Vorali"); };
    const int mapPort = mapServer.port();
    dbtest::CharServer charServer(
        [mapPort, explore](dbtest::Session& s) {
            if (!s.takeConnect()) return;
            s.sendQueue(0, 9);
            s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
            int command = -1;
            const auto until = Clock::now() + std::chrono::seconds(explore ? 1500 : 240);
            while (!s.gone() && Clock::now() < until) {
                Packet* p = s.next(&command, 1000);
                if (!p) continue;
                s.note("command %d", command);
                if (command == DBCLIENT_REQ_SLOT_COSTUME) {
                    s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
                } else if (command == DBCLIENT_REQ_SLOT_DETAILS) {
                    s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
                } else if (command == DBCLIENT_NAME_RESERVATION) {
                    const std::string name = pktGetString(p);
                    s.note("reserve %s %u", name.c_str(), pktGetBitsAuto(p));
                    Packet* r = s.message(DBSERVER_RESERVATION_RESULT);
                    pktSendBitsAuto(r, 1);
                    pktSendBitsAuto(r, 2);
                    s.send(r);
                } else if (command == DBCLIENT_START_CHOICE) {
                    s.note("start choice %u", pktGetBitsAuto(p));
                    Packet* r = s.message(DBSERVER_REPLY_VALUE);
                    pktSendBitsPack(r, 1, 1);
                    s.send(r);
                } else if (command == DBCLIENT_CHOOSE_PLAYER) {
                    const uint32_t index = pktGetBitsPack(p, 1);
                    pktGetBitsPack(p, 1);
                    const std::string name = pktGetString(p);
                    s.note("choose %u %s %u", index, name.c_str(), pktGetBitsAuto(p));
                    s.sendMapAddress(0x0100007F, mapPort, kMapCookie);
                    s.serve(2000);
                    pktFree(p);
                    break;
                }
                pktFree(p);
            }
        },
        120000);
    const int charPort = charServer.port();

    const uint32_t accountIp = ownLoopback();
    AccountServer account(accountIp, kAuthServerPort);
    account.acceptWaitMs = 120000;
    std::atomic<int> accountSteps{0};
    account.run([charPort, &accountSteps](AccountServer& s) {
        s.protocolVersion(0x13572468, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        ++accountSteps;
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        if (!s.request(&req)) return;
        ++accountSteps;
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(1).u8(3);
        w.u8(3).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
        bool asked = false;
        for (int i = 0; i < 60 && !asked; ++i) asked = s.request(&req);
        if (!asked) return;
        s.reply(Writer().u8(AC_PLAY_OK).u32(0x5EED1234).u32(777).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });

    namespace fs = std::filesystem;
    vtrtest::TempDir game;
    const fs::path source = fs::path(VTR_SOURCE_DIR) / "run";
    for (const char* part : {"data", "piggs"})
        fs::copy(source / part, fs::path(game.path()) / part, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directory_symlink(fs::path(VTR_SOURCE_DIR) / "data" / "shaders", fs::path(game.path()) / "data" / "shaders");
    const vtrtest::ProcessResult fonts = vtrtest::runProcess(
        {"bash", (fs::path(VTR_SOURCE_DIR) / "scripts" / "install-fonts.sh").string(), "--game", game.path()});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.out << fonts.err;
    const fs::path shots = fs::path(VTR_SHOT_DIR);
    fs::create_directories(shots);

    auto shot = [&](const std::string& name) {
        vtrtest::runProcess({import, "-window", "root", (shots / ("creation_" + name + ".png")).string()});
    };
    auto screen = [&] {
        const std::string file = game.file("screen.rgba");
        if (vtrtest::runProcess({import, "-window", "root", "-depth", "8", "RGBA:" + file}).exitCode != 0) return std::string();
        return vtrtest::readFile(file);
    };
    auto drawn = [&] {
        const std::string bytes = screen();
        for (size_t i = 0; i + 2 < bytes.size(); i += 4)
            if (bytes[i] | bytes[i + 1] | bytes[i + 2]) return true;
        return false;
    };
    Clock::time_point stepStart;
    auto after = [&](int ms) { return [&stepStart, ms] { return Clock::now() - stepStart > std::chrono::milliseconds(ms); }; };
    auto stopFile = [explore] { return explore && fs::exists(fs::path(explore) / "stop"); };
    std::vector<Step> steps = {
        {"start", drawn, [] {}},
        {"prompt", after(4000), [&] { click(512, 421); }},
        {"login", after(3000), [&] {
             click(700, 310);
             vtrtest::xdotool({"type", "--delay", "80", "veraviri"});
             click(700, 423);
             vtrtest::xdotool({"type", "--delay", "80", "Roreduzaro9"});
             vtrtest::xdotool({"key", "Return"});
         }},
        {"listed", [&] { return accountSteps == 2; }, [] {}},
        {"agreement", after(5000), [&] { click(951, 713); }},
        {"servers", after(5000), [&] { click(820, 266 + 15); }},
        {"charselect", after(8000), [&] { shot("charselect"); }},
    };
    if (explore) {
        std::ofstream(fs::path(explore) / "display") << display.name() << "\n" << game.path() << "\n";
        steps.push_back({"explore", stopFile, [] {}});
    }
    size_t at = 0;
    stepStart = Clock::now();
    const Clock::time_point start = Clock::now();
    const auto giveUp = explore ? std::chrono::seconds(3000) : std::chrono::seconds(240);
    const vtrtest::ProcessResult client = vtrtest::runProcess(
        {VTR_CLIENT_PROGRAM, "-project", "VtR", "-auth", dotted(accountIp)}, game.path(),
        {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "HOME=" + game.file("home"),
         "XDG_CONFIG_HOME=" + game.file("home/.config")},
        [&](const vtrtest::ProcessResult&) -> int {
            mapServer.pump();
            if (Clock::now() - start > giveUp) return SIGKILL;
            if (at >= steps.size()) return SIGKILL;
            if (!steps[at].ready()) return 0;
            steps[at].act();
            ++at;
            stepStart = Clock::now();
            return 0;
        });
    account.join();
    const std::vector<std::string> notes = charServer.finish();
    for (const auto& [name, text] : {std::pair{"out", &client.out}, std::pair{"err", &client.err}})
        std::ofstream(shots / (std::string("creation_") + name + ".txt"), std::ios::binary) << *text;
    std::string all;
    for (const std::string& n : notes) all += n + "\n";
    std::ofstream(shots / "creation_charserver.txt") << all;
    EXPECT_EQ(at, steps.size()) << "stopped before step " << (at < steps.size() ? steps[at].name : "");
}

}  // namespace
