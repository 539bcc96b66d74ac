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
#include <sstream>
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
constexpr size_t kScreenWidth = 1280;  // of the virtual screen

std::string screenX(double x) { return std::to_string(int(kWindowX + x * kScale + 0.5)); }
std::string screenY(double y) { return std::to_string(int(kWindowY + y * kScale + 0.5)); }

// The pointer rests on the control, then the button goes down and up at once: a release more
// than a quarter second after the press is no click, and a busy client reads a press and a
// release that lie apart in two different frames.
bool click(double x, double y) {
    return vtrtest::xdotool({"mousemove", screenX(x), screenY(y), "sleep", "0.3", "click", "1"});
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
    bool again = false;  // the act may be repeated while the next step's condition does not come
};

// VTR_CREATE_EXPLORE=<folder> stops the script at the character select, for driving the client
// by hand on the display the folder's file "display" names, until a file "stop" appears there.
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
    // The new character's head as the connect carries it: its kind, side, class, origin and
    // the first powers of its primary and secondary sets.
    struct NewCharacter {
        uint32_t kind = 0, playerType = 9;
        std::string className, originName;
        uint32_t firstPowers[2] = {};
    } made;
    bool madeRead = false;
    mapServer.newCharacterReader = [&](Packet* p) {
        made.kind = pktGetBitsPack(p, 1);
        made.playerType = pktGetBits(p, 1);
        made.className = pktGetString(p);
        made.originName = pktGetString(p);
        for (uint32_t& crc : made.firstPowers) {
            crc = pktGetBitsAuto(p);
            pktGetBitsAuto(p);
        }
        madeRead = !p->stream.errorFlags;
    };
    const int mapPort = mapServer.port();
    namespace fs = std::filesystem;
    vtrtest::TempDir game;
    // What the character server's child has seen so far, a line each, for the steps' waits.
    const std::string charHeard = game.file("charserver.txt");
    dbtest::CharServer charServer(
        [mapPort, explore, charHeard](dbtest::Session& s) {
            auto mark = [&](const std::string& line) { std::ofstream(charHeard, std::ios::app) << line << "\n"; };
            if (!s.takeConnect()) return;
            s.sendQueue(0, 9);
            s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""}});
            mark("list");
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
                    s.answerReservation(p);
                    mark("reservation");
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
        ++accountSteps;
        s.reply(Writer().u8(AC_PLAY_OK).u32(0x5EED1234).u32(777).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });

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
        const std::string& bytes = lastScreen;
        int n = 0;
        for (int y = std::stoi(screenY(y0)); y <= std::stoi(screenY(y1)); ++y)
            for (int x = std::stoi(screenX(x0)); x <= std::stoi(screenX(x1)); ++x) {
                const size_t i = (size_t(y) * kScreenWidth + size_t(x)) * 4;
                if (i + 2 >= bytes.size()) continue;
                auto c = [&](size_t k) { return int(static_cast<unsigned char>(bytes[i + k])); };
                n += test(c(0), c(1), c(2));
            }
        return n;
    };
    // A chosen tab is drawn in the creator's red palette (read above its middle, whose streak is
    // orange); a question's default button is dark red.
    auto chosen = [&](double x, double y) {
        return [&, x, y] {
            return count(x - 4, y - 9, x + 4, y - 5, [](int r, int g, int b) { return r > 170 && g < 120 && b < 110; }) > 15;
        };
    };
    auto redButton = [&](double x, double y) {
        return [&, x, y] {
            return count(x - 4, y - 3, x + 4, y + 3, [](int r, int g, int b) { return r > 50 && r > 2 * g && r > 2 * b; }) > 10;
        };
    };
    // The step bar's label of the current step is drawn white; the others are dimmed.
    auto onStep = [&](int row) {
        return [&, row] {
            // The label's pixels brighter than the dimmed ones, right of the tab's icon, beside every other tab's.
            auto lit = [&](int r) {
                const double x = 82 + 124 * r;
                return count(x + 8, 34, x + 70, 50, [](int red, int g, int b) { return red > 140 && g > 140 && b > 140; });
            };
            const int mine = lit(row);
            for (int r = 0; r < 8; ++r)
                if (r != row && lit(r) * 2 >= mine) return false;
            return mine > 4;
        };
    };
    auto both = [](std::function<bool()> a, std::function<bool()> b) { return [a, b] { return a() && b(); }; };
    auto no = [](std::function<bool()> a) { return [a] { return !a(); }; };
    // A question box of the registration over the summary: its bright blue frame.
    std::function<bool()> dialog = [&] {
        return count(345, 350, 366, 415, [](int r, int, int b) { return b > 200 && r < 80; }) > 10;
    };
    // Reference points of the screens' controls (their tabs' middles).
    const double nextX = 969, nextY = 741;
    auto next = [&] { click(nextX, nextY); };
    Clock::time_point stepStart;
    auto stopFile = [explore] { return explore && fs::exists(fs::path(explore) / "stop"); };
    auto charServerHeard = [&](const std::string& line) {
        std::istringstream in(vtrtest::readFile(charHeard));
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // The login screen: the white "Account name" label above the first field.
    auto loginLabel = [&] { return count(640, 255, 780, 278, white) > 40; };
    // The graphics question a first start may ask over the login screen: its blue frame reaches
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
            click(510, 421);
            loginSince = {};
            return false;
        }
        // No question came for a while: the screen is the player's.
        if (loginSince == Clock::time_point{}) loginSince = Clock::now();
        return Clock::now() - loginSince > std::chrono::seconds(3);
    };
    // The agreement's green Accept button; the server list's row; the character list's rows.
    auto agreement = [&] { return count(930, 706, 972, 718, [](int r, int g, int b) { return g > 100 && r < 140 && b < 70; }) > 40; };
    auto serverRow = [&] {
        return count(800, 274, 860, 288, [](int r, int g, int b) { return r > 90 && r < 170 && g > 110 && b > 140 && b < 220; }) > 60;
    };
    auto slotRows = [&] {
        return charServerHeard("list") &&
               count(120, 88, 240, 96, [](int r, int g, int b) { return b > 70 && b < 140 && r < 80 && g > 40; }) > 60;
    };
    // What a part of the screen shows now, for a change after a click.
    std::string before;
    auto area = [&](double x0, double y0, double x1, double y1) {
        std::string out;
        count(x0, y0, x1, y1, [&](int r, int g, int b) {
            out += char(r), out += char(g), out += char(b);
            return false;
        });
        return out;
    };
    // The costume part chooser's text under the opened Chest row.
    auto chooserText = [&] { return area(400, 266, 520, 282); };
    const std::string typedName = "Tavi Morrow";
    std::vector<Step> steps = {
        {"start", drawn, [] {}},
        {"login", loginSettled, [&] {
             shot("login");
             click(700, 310);
             vtrtest::xdotool({"type", "--delay", "80", "veraviri"});
             click(700, 423);
             vtrtest::xdotool({"type", "--delay", "80", "Roreduzaro9"});
             vtrtest::xdotool({"key", "Return"});
         }},
        {"agreement", [&] { return accountSteps == 2 && agreement(); }, [&] { click(951, 713); }},
        {"servers", serverRow, [&] { click(820, 281); }},
        // The empty slot's row of the character list.
        {"charselect", [&] { return accountSteps == 3 && slotRows(); }, [&] {
             shot("charselect");
             click(180, 92);
         }},
        {"origin", onStep(0), [&] { click(232, 420); }},
        {"origin chosen", chosen(150, 420), [&] {
             shot("origin");
             next();
         }},
        {"playstyle", onStep(1), [&] { next(); }},
        {"archetype", onStep(2), [&] { click(225, 129); }},
        {"archetype chosen", chosen(140, 129), [&] {
             shot("archetype");
             next();
         }},
        {"powers", onStep(3), [&] { click(305, 190); }},
        {"primary chosen", chosen(200, 190), [&] { click(774, 190); }},
        {"first power chosen", chosen(700, 190), [&] {
             shot("primary");
             next();
         }},
        {"secondary side", both(chosen(420, 77), no(chosen(200, 190))), [&] { click(305, 190); }},
        {"secondary chosen", chosen(200, 190), [&] {
             shot("secondary");
             next();
         }},
        {"body", onStep(4), [&] { click(240, 250); }},
        {"body type chosen", chosen(240, 225), [&] {
             // The height slider's knob dragged to the right.
             vtrtest::xdotool({"mousemove", screenX(339), screenY(489), "sleep", "0.3", "mousedown", "1", "sleep",
                               "0.3", "mousemove", screenX(360), screenY(489), "sleep", "0.3", "mousemove",
                               screenX(384), screenY(489), "sleep", "0.3", "mouseup", "1"});
         }},
        {"slider moved", [&] { return count(378, 484, 390, 494, white) > 2; }, [&] {
             shot("body");
             next();
         }},
        // The costume: the upper body's chest part stepped to its next choice, then the first
        // colour of the linked colours picked from the palette.
        {"costume", onStep(5), [&] { click(187, 175); }},
        {"upper body open", chosen(120, 175), [&] { click(330, 225); }},
        {"chest open", [&] {
             return chosen(300, 225)() &&
                    // The chooser bar with its border rows, drawn in the frame colour.
                    count(260, 260, 480, 290, [](int r, int g, int b) { return b > 200 && r < 140 && g > 80; }) > 60;
         }, [&] {
             before = chooserText();
             click(493, 274);
         }},
        {"part changed", [&] { return chooserText() != before; }, [&] { click(832, 124); }},
        {"colour panel", [&] { return count(792, 195, 802, 205, [](int r, int g, int b) { return r > 160 && g < 90 && b < 80; }) > 4; },
         [&] { click(797, 200); }},
        {"colour changed", [&] { return count(835, 159, 845, 169, [](int r, int g, int b) { return r > 160 && g < 90 && b < 80; }) > 4; },
         [&] {
             shot("costume");
             next();
         }},
        {"power customisation", onStep(6), [&] { next(); }},
        {"registration", onStep(7), [&] {
             click(300, 119);
             vtrtest::xdotool({"type", "--delay", "80", typedName});
         }},
        // The typed name, then the name check beside the field: the character server answers.
        {"name typed", [&] { return count(195, 112, 330, 126, white) > 30; }, [&] { click(794, 122); }},
        {"name checked", [&] { return charServerHeard("reservation"); }, [&] {
             click(380, 590);
             vtrtest::xdotool({"type", "--delay", "60", "A quiet watcher of the plaza."});
         }},
        {"description typed", [&] {
             // Its end lies past the end of the placeholder text it replaced.
             return count(512, 586, 536, 600, white) > 10;
         }, [&] {
             shot("registration");
             next();
         }},
        // The start: the tutorial, then the confirmation.
        {"tutorial question", both(dialog, no(redButton(511, 406))), [&] { click(433, 406); }},
        {"confirmation", both(dialog, redButton(511, 406)), [&] { click(511, 406); }},
        {"entering", [&] { return !mapServer.of(CLIENT_CONNECT).empty(); }, [&] { shot("entering"); }},
        // The game started: the client's input tells the map server the character arrived.
        {"in the game", [&] {
             for (const maptest::InputMessage& m : mapServer.inputs)
                 for (const maptest::ClientCommand& c : m.commands)
                     if (c.id == CLIENTINP_RECEIVED_CHARACTER) return true;
             return false;
         }, [&] { shot("game"); }},
    };
    // A click a busy client missed is given again while its answer does not come (never a toggle).
    for (Step& step : steps)
        for (const char* name : {"agreement", "servers", "charselect", "origin", "origin chosen", "playstyle", "archetype",
                                 "archetype chosen", "powers", "primary chosen", "first power chosen", "secondary side",
                                 "secondary chosen", "body", "slider moved", "power customisation", "colour panel",
                                 "colour changed", "description typed", "tutorial question", "confirmation"})
            if (std::string(step.name) == name) step.again = true;
    if (explore) {
        std::ofstream(fs::path(explore) / "display") << display.name() << "\n" << game.path() << "\n";
        steps.insert(steps.begin() + 4, {"explore", stopFile, [] {}});
    }
    size_t at = 0;
    Clock::time_point lastLook;
    stepStart = Clock::now();
    const Clock::time_point start = Clock::now();
    const auto giveUp = explore ? std::chrono::seconds(3000) : std::chrono::seconds(280);
    const vtrtest::ProcessResult client = vtrtest::runProcess(
        {VTR_CLIENT_PROGRAM, "-project", "VtR", "-auth", dotted(accountIp)}, game.path(),
        {"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe", "HOME=" + game.file("home"),
         "XDG_CONFIG_HOME=" + game.file("home/.config")},
        [&](const vtrtest::ProcessResult& sofar) -> int {
            running = &sofar;
            mapServer.pump();
            if (Clock::now() - start > giveUp) {
                shot(std::string("stopped_before_") + steps[at].name);  // what the player saw
                return SIGKILL;
            }
            if (at >= steps.size()) return SIGKILL;
            // The screen is read at most twice a second: each reading costs the client frames.
            if (Clock::now() - lastLook < std::chrono::milliseconds(500)) return 0;
            lastLook = Clock::now();
            if (!steps[at].ready()) {
                // A click a busy client missed is given again while its answer does not come.
                if (at > 0 && steps[at - 1].again && std::string(steps[at].name) != "explore" && Clock::now() - stepStart > std::chrono::seconds(8)) {
                    steps[at - 1].act();
                    stepStart = Clock::now();
                }
                return 0;
            }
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
    const std::string tail = client.out.substr(client.out.size() > 3000 ? client.out.size() - 3000 : 0);
    // Every screen of the road drew sentences: the client reports each key its stores lack.
    for (size_t i = 0; (i = client.out.find("Missing message key", i)) != std::string::npos; ++i)
        ADD_FAILURE() << client.out.substr(i, client.out.find('\n', i) - i);
    EXPECT_EQ(at, steps.size()) << "stopped before step " << (at < steps.size() ? steps[at].name : "") << "\n"
                                << tail << "\nshots in " << shots;
    // The character server checked the typed name, took the start and chose the new slot by it.
    for (const char* line : {"reserve Tavi Morrow 0", "start choice 0", "choose 0 Tavi Morrow 0"})
        EXPECT_NE(std::find(notes.begin(), notes.end(), line), notes.end()) << line << "\n" << all;
    // The map server's connect carried the new character of the choices.
    const std::vector<maptest::Received> hello = mapServer.of(CLIENT_CONNECT);
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].values.at(0), kMapCookie);
    EXPECT_EQ(hello[0].values.at(2), 1u) << "a new character follows";
    EXPECT_TRUE(madeRead);
    EXPECT_EQ(made.kind, 2u);
    EXPECT_EQ(made.playerType, 0u) << "the tutorial is on the hero side";
    EXPECT_EQ(made.className, "Ravoni_Blaster");
    EXPECT_EQ(made.originName, "Vorali");
    EXPECT_NE(made.firstPowers[0], 0u) << "the primary set's first power";
    EXPECT_NE(made.firstPowers[1], 0u) << "the secondary set's first power";
    EXPECT_NE(made.firstPowers[0], made.firstPowers[1]);
}

}  // namespace
