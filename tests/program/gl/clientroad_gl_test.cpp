// The road into the game played on the client itself: vtrclient runs as a child on an X server
// of its own, told the account server's address with "-auth", and is driven with the X server's
// synthetic keyboard and mouse: the Ultra-mode prompt, typing the login, the agreement, the
// server row, the queue at 3 and then 0, the character list, Play, and the map server's
// connection with the character server's cookie, and the map's first full update with the own
// player, on which the client starts the game and tells the map server the character arrived.
// The account server listens on the standard port at a loopback address of this run's own; the
// character server is a forked child and the map server is pumped here while the client runs.
// The run folder holds the game data the own player's update names and the stand-in fonts.
// Each step leaves a PNG of the screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "character/classes.h"
#include "character/origins.h"
#include "protocol/accountserver.h"
#include "protocol/authclient.h"
#include "protocol/charserver.h"
#include "protocol/mapserver.h"
#include "support/clientfolders.h"
#include "support/ownplayerupdate.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/textparser/databin.h"
#include "support/xdisplay.h"

namespace {

using namespace authtest;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kGrantCookie = 0x5EED1234;
constexpr uint32_t kGrantAccount = 777;
constexpr uint32_t kMapCookie = 0x0000CAFE;
constexpr auto kGiveUp = std::chrono::seconds(200);
// A step whose condition never comes (a box the client shows in the way, say) ends the run long
// before ctest's limit: the report names the step and keeps the client's output.
constexpr auto kStepGiveUp = std::chrono::seconds(90);

// The client's window: 800 x 600 at (100, 100) on the virtual screen; the screens are laid out
// in units of a 1024 x 768 screen.
constexpr double kWindowX = 100, kWindowY = 100, kScale = 800.0 / 1024.0;
constexpr size_t kScreenWidth = 1280;  // of the virtual screen

std::string screenX(double x) { return std::to_string(int(kWindowX + x * kScale + 0.5)); }
std::string screenY(double y) { return std::to_string(int(kWindowY + y * kScale + 0.5)); }

bool click(double x, double y) {
    return vtrtest::xdotool({"mousemove", screenX(x), screenY(y), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                             "mouseup", "1"});
}

// A loopback address of this process's own (127.x.y.1), so that the standard port is free on it
// whatever else runs on the machine.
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

// The script: each step waits for its condition, then acts once.
struct Step {
    const char* name;
    std::function<bool()> ready;
    std::function<void()> act;
};

TEST(ClientRoad, TheClientLogsInChoosesAServerWaitsInTheQueueAndPlays) {
    if (!std::getenv("VTR_TEST_DISPLAY")) GTEST_SKIP() << "no OpenGL display wanted";
    const std::string import = vtrtest::findProgram("import");
    if (import.empty()) GTEST_SKIP() << "no screen capture (ImageMagick's import)";
    VTR_SKIP_WITHOUT_XDOTOOL();
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);

    namespace fs = std::filesystem;
    vtrtest::TempDir game;
    // What the character server's child has done, one line each, and the word the script gives
    // it to end the queue once its screen was seen.
    const std::string charHeard = game.file("charserver.txt");
    const std::string queueSeen = game.file("queue-seen");

    maptest::MapServer mapServer;
    mapServer.otherProcess = true;
    // The entities with the own player, of the run folder's class and origin.
    mapServer.fullUpdateBody = [](Packet* p) { ownplayer::fullUpdate(p, "Ravoni_Blaster", "Vorali"); };
    const int mapPort = mapServer.port();
    dbtest::CharServer charServer(
        [mapPort, charHeard, queueSeen](dbtest::Session& s) {
            auto mark = [&](const std::string& line) { std::ofstream(charHeard, std::ios::app) << line << "\n"; };
            if (!s.takeConnect()) return;
            s.sendQueue(3, 9);
            mark("queue 3");
            // The place in the queue holds until the player has seen it.
            for (int i = 0; i < 900 && !std::filesystem::exists(queueSeen); ++i) s.serve(100);
            s.sendQueue(0, 9);
            mark("list");
            s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""},
                        dbtest::SlotDesc{.name = "Ilsa Morrow"}});
            int command = -1;
            while (Packet* p = s.next(&command, 60000)) {
                if (command == DBCLIENT_REQ_SLOT_COSTUME) {
                    s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
                } else if (command == DBCLIENT_REQ_SLOT_DETAILS) {
                    s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
                } else if (command == DBCLIENT_CHOOSE_PLAYER) {
                    const uint32_t index = pktGetBitsPack(p, 1);
                    pktGetBitsPack(p, 1);
                    s.note("choose %u %s", index, pktGetString(p));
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
    std::vector<std::string> accountSaw;
    std::atomic<int> accountSteps{0};  // what of accountSaw the script may read while it runs
    account.run([charPort, &accountSaw, &accountSteps](AccountServer& s) {
        s.protocolVersion(0x13572468, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        accountSaw.push_back("login");
        ++accountSteps;
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        if (!s.request(&req)) return;
        accountSaw.push_back("list");
        ++accountSteps;
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(1).u8(3);
        w.u8(3).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
        // The player reads the agreement and picks the row: the grant is asked for later.
        bool asked = false;
        for (int i = 0; i < 60 && !asked; ++i) asked = s.request(&req);
        if (!asked) return;
        accountSaw.push_back("play");
        ++accountSteps;
        s.reply(Writer().u8(AC_PLAY_OK).u32(kGrantCookie).u32(kGrantAccount).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });

    const fs::path source = fs::path(VTR_SOURCE_DIR) / "run";
    for (const char* part : {"data", "piggs"})
        fs::copy(source / part, fs::path(game.path()) / part, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directory_symlink(fs::path(VTR_SOURCE_DIR) / "data" / "shaders", fs::path(game.path()) / "data" / "shaders");
    {
        const vtrtest::ScopedCwd cwd(game.path());
        ownplayer::writeGameData(game);
    }
    // The bins are what the client reads of these; their sources would stand beside "defs".
    fs::remove_all(fs::path(game.path()) / "data" / "Defs");
    // The powers, classes and origins a character is made of.
    fs::copy(fs::path(VTR_TEST_DATA_DIR) / "character" / "defs", fs::path(game.path()) / "data" / "defs",
             fs::copy_options::recursive);
    // Of the classes, the one the player is of (the others there try the loader's errors), as
    // the bin the client reads.
    fs::create_directories(game.file("data/originsrc"));
    game.write("data/classsrc/classes.def",
               "Class\n{\n\tName Ravoni_Blaster\n\tDisplayName \"CLS_Ravoni\"\n\tAllowedOrigins SkillType00\n"
               "\tPrimaryCategory Arcane_Blast\n\tSecondaryCategory Arcane_Guard\n"
               "\tAttribBase\n\t{\n\t\tHitPoints 90\n\t\tEndurance 100\n\t}\n}\n");
    fs::rename(fs::path(game.path()) / "data" / "defs" / "origins.def", game.file("data/originsrc/origins.def"));
    fs::remove(fs::path(game.path()) / "data" / "defs" / "classes.def");
    {
        const vtrtest::ScopedCwd cwd(game.path());
        ASSERT_TRUE(vtrtest::writeDataBin<CharacterClasses>(ParseCharacterClasses, "classsrc", ".def",
                                                            game.file("data/bin/classes.bin")));
        ASSERT_TRUE(vtrtest::writeDataBin<CharacterOrigins>(ParseCharacterOrigins, "originsrc", ".def",
                                                            game.file("data/bin/origins.bin")));
    }
    for (const char* source : {"classsrc", "originsrc"}) fs::remove_all(fs::path(game.path()) / "data" / source);
    // The free faces under the game's font names (the road itself needs none).
    // Without them every screen draws its boxes and no text at all.
    const vtrtest::ProcessResult fonts = vtrtest::runProcess(
        {"bash", (fs::path(VTR_SOURCE_DIR) / "scripts" / "install-fonts.sh").string(), "--game", game.path()});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.out << fonts.err;
    const fs::path shots = fs::path(VTR_SHOT_DIR);
    fs::create_directories(shots);

    std::vector<std::string> taken;
    auto shot = [&](const char* name) {
        const std::string file = (shots / (std::string("client_road_") + name + ".png")).string();
        vtrtest::runProcess({import, "-window", "root", file});
        taken.push_back(file);
    };
    auto connected = [&] { return !mapServer.of(CLIENT_CONNECT).empty(); };
    // The game started: the client's input tells the map server the character arrived.
    auto arrived = [&] {
        for (const maptest::InputMessage& m : mapServer.inputs)
            for (const maptest::ClientCommand& c : m.commands)
                if (c.id == CLIENTINP_RECEIVED_CHARACTER) return true;
        return false;
    };
    // The window shows its first frame (a loaded machine starts the client slowly).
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
    std::string loginScreen;  // RGBA, kScreenWidth pixels a row
    const vtrtest::ProcessResult* running = nullptr;  // the client's output so far
    auto printed = [&](const char* text) { return running && running->out.find(text) != std::string::npos; };
    // One capture serves the readings of a moment (a step's condition reads several places).
    std::string lastScreen;
    Clock::time_point lastScreenAt{};
    // Pixels of a box of the reference screen that pass a test of their red, green and blue.
    auto count = [&](double x0, double y0, double x1, double y1, const std::function<bool(int, int, int)>& test) {
        if (Clock::now() - lastScreenAt > std::chrono::milliseconds(250)) {
            lastScreen = screen();
            lastScreenAt = Clock::now();
        }
        int n = 0;
        for (int y = std::stoi(screenY(y0)); y <= std::stoi(screenY(y1)); ++y)
            for (int x = std::stoi(screenX(x0)); x <= std::stoi(screenX(x1)); ++x) {
                const size_t i = (size_t(y) * kScreenWidth + size_t(x)) * 4;
                if (i + 2 >= lastScreen.size()) continue;
                auto c = [&](size_t k) { return int(static_cast<unsigned char>(lastScreen[i + k])); };
                n += test(c(0), c(1), c(2));
            }
        return n;
    };
    auto charServerHeard = [&](const std::string& line) {
        std::istringstream in(vtrtest::readFile(charHeard));
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // The login screen: the white "Account name" label above the first field.
    auto loginLabel = [&] { return count(640, 255, 780, 278, white) > 40; };
    // The graphics question a first start asks over the login screen: its blue frame reaches
    // below the middle of the window. The player cancels it.
    auto graphicsQuestion = [&] {
        return count(485, 430, 500, 440, [](int r, int g, int b) { return r < 70 && g > 100 && g < 150 && b > 220; }) > 4;
    };
    Clock::time_point loginSince{};
    auto loginSettled = [&] {
        if (!printed("Done loading.") || !loginLabel()) {
            loginSince = {};
            return false;
        }
        if (graphicsQuestion()) {
            click(512, 421);
            loginSince = {};
            return false;
        }
        // No question came for a while: the screen is the player's.
        if (loginSince == Clock::time_point{}) loginSince = Clock::now();
        return Clock::now() - loginSince > std::chrono::seconds(3);
    };
    // The agreement's green Accept button; the server list's row; the queue's white line; the
    // character list's rows.
    auto agreement = [&] { return count(930, 706, 972, 718, [](int r, int g, int b) { return g > 100 && r < 140 && b < 70; }) > 40; };
    auto serverRow = [&] {
        return count(800, 274, 860, 288, [](int r, int g, int b) { return r > 90 && r < 170 && g > 110 && b > 140 && b < 220; }) > 60;
    };
    auto queueLine = [&] { return charServerHeard("queue 3") && !serverRow() && count(150, 310, 850, 345, white) > 200; };
    auto slotRows = [&] {
        return charServerHeard("list") &&
               count(120, 88, 240, 96, [](int r, int g, int b) { return b > 70 && b < 140 && r < 80 && g > 40; }) > 60;
    };
    // The game's first frame after the scene that was entered.
    std::string enteringScreen;
    auto gameDrawn = [&] { return arrived() && printed("starting game") && !enteringScreen.empty() && screen() != enteringScreen; };
    Clock::time_point stepStart;
    const std::vector<Step> steps = {
        // Start-up to the login screen, whose first showing asks about Ultra mode: Cancel.
        {"start", drawn, [] {}},
        {"login", loginSettled, [&] {
             shot("login");
             loginScreen = screen();
             click(700, 310);
             vtrtest::xdotool({"type", "--delay", "80", "veraviri"});
             click(700, 423);
             vtrtest::xdotool({"type", "--delay", "80", "Roreduzaro9"});
             vtrtest::xdotool({"key", "Return"});
         }},
        {"agreement", [&] { return accountSteps == 2 && agreement(); }, [&] {
             shot("agreement");
             click(951, 713);
         }},
        {"servers", serverRow, [&] {
             shot("servers");
             click(820, 266 + 15);
         }},
        {"queue", queueLine, [&] {
             shot("queue");
             std::ofstream(queueSeen) << "seen\n";
         }},
        {"charselect", [&] { return accountSteps == 3 && slotRows(); }, [&] {
             shot("charselect");
             click(970, 741);
         }},
        {"entering", connected, [&] {
             shot("entering");
             enteringScreen = screen();
         }},
        {"game", gameDrawn, [&] { shot("game"); }},
    };
    // Settings, data and caches of the run's own, never the user's.
    vtrtest::trapUserFolders();
    const vtrtest::ClientFolders folders;
    size_t at = 0;
    stepStart = Clock::now();
    const Clock::time_point start = Clock::now();
    const vtrtest::ProcessResult client = vtrtest::runProcess(
        {VTR_CLIENT_PROGRAM, "-project", "VtR", "-auth", dotted(accountIp)}, game.path(),
        folders.env({"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"}),
        [&](const vtrtest::ProcessResult& sofar) -> int {
            running = &sofar;
            mapServer.pump();
            if (Clock::now() - start > kGiveUp || Clock::now() - stepStart > kStepGiveUp) return SIGKILL;
            if (at >= steps.size()) return SIGKILL;
            lastScreenAt = {};  // each look at the conditions reads the screen afresh
            if (!steps[at].ready()) return 0;
            steps[at].act();
            ++at;
            stepStart = Clock::now();
            return 0;
        });
    account.join();
    EXPECT_FALSE(vtrtest::clientFoldersTrapTouched()) << "the client wrote to the test program's own folders";
    const std::vector<std::string> notes = charServer.finish();
    const std::string out = client.out.substr(client.out.size() > 4000 ? client.out.size() - 4000 : 0) + "\n" +
                            client.err.substr(client.err.size() > 4000 ? client.err.size() - 4000 : 0) +
                            "\nexit " + std::to_string(client.exitCode);
    // The client's whole output beside the PNGs, for a run that stopped on the way.
    for (const auto& [name, text] : {std::pair{"out", &client.out}, std::pair{"err", &client.err}})
        std::ofstream(shots / (std::string("client_road_") + name + ".txt"), std::ios::binary) << *text;
    std::string heard;
    for (const maptest::Received& r : mapServer.received) heard += " " + std::to_string(r.command);
    EXPECT_EQ(at, steps.size()) << "map server heard" << heard << "\nstopped before step "
                                << (at < steps.size() ? steps[at].name : "") << "\n" << out;
    EXPECT_EQ(accountSaw, (std::vector<std::string>{"login", "list", "play"}));
    const std::string connectLine = dbtest::noteStartingWith(notes, "connect ");
    EXPECT_NE(connectLine.find("account=777 "), std::string::npos) << connectLine;
    EXPECT_NE(connectLine.find("cookie=5eed1234 "), std::string::npos) << connectLine;
    // The virtual display has no window manager, so no full screen: the client says what its
    // window is.
    EXPECT_NE(connectLine.find("ScreenX,800, ScreenY,600, RefreshRate,0, Fullscreen,0, "), std::string::npos)
        << connectLine;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "choose 1 Ilsa Morrow"), notes.end());
    const std::vector<maptest::Received> hello = mapServer.of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values.at(0), kMapCookie);
    EXPECT_EQ(mapServer.of(CLIENT_REQ_ALLENTS).size(), 1u);
    EXPECT_EQ(mapServer.of(CLIENT_READY).size(), 1u) << "the scene's end after the full update";
    EXPECT_TRUE(arrived()) << "no game start\n" << out;
    EXPECT_NE(client.out.find("starting game"), std::string::npos) << out;
    // The login screen's text is drawn: its white "Account name" label, above the first box, on
    // the screen's dark ground.
    int labelPixels = 0;
    for (int y = std::stoi(screenY(255)); y < std::stoi(screenY(278)); ++y)
        for (int x = std::stoi(screenX(640)); x < std::stoi(screenX(780)); ++x) {
            const size_t at = (size_t(y) * kScreenWidth + size_t(x)) * 4;
            if (at + 2 >= loginScreen.size()) continue;
            const auto level = [&](size_t i) { return static_cast<unsigned char>(loginScreen[at + i]); };
            if (level(0) > 200 && level(1) > 200 && level(2) > 200) ++labelPixels;
        }
    EXPECT_GT(labelPixels, 40) << "no text in the \"Account name\" label: " << shots / "client_road_login.png";
    // Every step drew something of its own.
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_NE(vtrtest::readFile(taken[i - 1]), vtrtest::readFile(taken[i])) << taken[i];
}

}  // namespace
