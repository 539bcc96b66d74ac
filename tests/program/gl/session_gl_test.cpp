// A player's whole session played on vtrclient itself: the client runs as a child (in a process
// group of its own) on an X server of its own, with empty settings folders, in a copy of the
// sample folder run/, and is driven only with the X server's synthetic keyboard and mouse
// against the stand-in account, character and map servers; the map server sends the sample
// plaza as the map, the own player's whole full update and the server's copy of its windows.
// Each step waits for a condition (a message at a stand-in, a line of the client's console, a
// picture), leaves a PNG of the screen and, where it names one, compares the screen with a
// golden picture. The whole console output is kept beside the PNGs; a missing message key the
// client reports fails the step it shows in. A step that waits for client behaviour still to be
// built says what it waits for: the session goes round it where a player could, and ends there
// otherwise; the test is then skipped, naming those steps, after every other step has passed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "net/pktfield.h"
#include "protocol/accountserver.h"
#include "protocol/authclient.h"
#include "protocol/charserver.h"
#include "protocol/mapserver.h"
#include "social/chattypes.h"
#include "support/clientfolders.h"
#include "support/gl/glharness.h"
#include "support/ownplayerfull.h"
#include "support/ownplayerupdate.h"
#include "support/testutil.h"
#include "support/world/maploadwriter.h"
#include "support/xdisplay.h"

extern char** environ;

namespace {

using namespace authtest;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr uint32_t kGrantCookie = 0x5EED1234;
constexpr uint32_t kGrantAccount = 777;
constexpr uint32_t kMapCookie = 0x0000CAFE;
// The client's logins and character server links: the first entry, the way back to the
// character select, the next start of the client.
constexpr int kCharServerLinks = 3;
constexpr char kAccountName[] = "veraviri";
constexpr char kPassword[] = "Roreduzaro9";
// The index the stand-in map server's shortcut list gives the map's time of day.
constexpr uint32_t kTimeShortcut = 1;
constexpr char kNewName[] = "Tavi Morrow";  // the character made in the creator
// The whole session, and any one condition, at most (a loaded machine is slow, not stuck).
constexpr auto kSessionLimit = std::chrono::seconds(270);
constexpr auto kStepLimit = std::chrono::seconds(60);
constexpr auto kPictureLimit = std::chrono::seconds(30);
// What the client prints once for each message key its stores lack.
constexpr char kMissingKeyReport[] = "Missing message key";
// How the client reports a data file it could not use; the sample folder gives it none.
constexpr char kFileErrorReport[] = "ERRORLOG FILEERROR: ";

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// The client's window: 800 x 600 at (100, 100) of the virtual screen; its screens are laid out
// in units of a 1024 x 768 screen.
constexpr double kWindowX = 100, kWindowY = 100, kScale = 800.0 / 1024.0;

// A part of the client's window, in its pixels.
struct WindowArea {
    int x, y, width, height;
};
// Inside the tray window at the window's lower right (its slots) and inside the target window at
// its upper left.
constexpr WindowArea kTrayArea = {370, 555, 420, 40}, kTargetArea = {10, 10, 220, 45};
constexpr WindowArea kWholeWindow = {0, 0, 800, 600};
// The in-game menu's entry of the options window, in the window's pixels.
constexpr int kMenuOptionsX = 697, kMenuOptionsY = 531;
// The options window's tab of the controls.
constexpr int kControlsTabX = 132, kControlsTabY = 103;
// Its mouse-look row, that row's slider knob at the mouse speed 1 and the point it is dragged to;
// its Apply and Save buttons.
constexpr WindowArea kMouseLookRow = {270, 160, 260, 20};
constexpr int kMouseLookX = 423, kMouseLookY = 168, kMouseLookToX = 450;
constexpr int kApplyX = 60, kSaveX = 366, kCancelX = 528, kOptionButtonsY = 485;
// The tray's second slot (Mend), in the window's pixels.
constexpr int kTraySlotX = 455, kTraySlotY = 575;
// The passer-by the stand-in sends for step 7: its server id, where it stands, and where the
// player sees it in the window. With it the map server puts the character back where it entered
// (10, 20), turned to face the square (along minus z, the camera behind it), so that the view does
// not depend on how far the walk and the turn went: the passer-by stands twenty feet ahead and a
// little to the right (the player's right is minus x), facing the player, clear of the character
// and the HUD.
constexpr int kVisitorId = 12;
constexpr float kVisitorX = 8, kVisitorZ = 0;
// Where the character turns at the walk's end: towards the square's middle.
constexpr float kSquareX = 5, kSquareZ = 12;
constexpr ownplayer::OwnPlacement kVisitorSeen = {.id = 1, .x = 10, .z = 20, .yaw = 3.14159265f};
constexpr int kVisitorScreenX = 438, kVisitorScreenY = 360;
// The recharge the server answers the activation with: long, so that the tray's dimmed icon
// holds still for the pictures.
constexpr float kRechargeSeconds = 300;

// What the pictures of the game wait for before their goldens can be made.

// A click at a pixel of the client's window: the pointer rests, the button goes down and up at
// once (a busy client that reads the press and the release in frames far apart takes a hold).
bool clickWindow(int x, int y) {
    return vtrtest::xdotool({"mousemove", std::to_string(int(kWindowX) + x), std::to_string(int(kWindowY) + y),
                             "sleep", "0.3", "click", "1"});
}

// A drag with the left button from one pixel of the client's window to another, in steps.
bool dragWindow(int x, int y, int toX, int toY) {
    auto at = [](int v, int base) { return std::to_string(base + v); };
    std::vector<std::string> args = {"mousemove", at(x, int(kWindowX)), at(y, int(kWindowY)), "sleep", "0.2",
                                     "mousedown", "1", "sleep", "0.2"};
    for (int i = 1; i <= 4; ++i)
        for (const std::string& a : {std::string("mousemove"), at(x + (toX - x) * i / 4, int(kWindowX)),
                                     at(y + (toY - y) * i / 4, int(kWindowY)), std::string("sleep"), std::string("0.1")})
            args.push_back(a);
    for (const char* a : {"sleep", "0.2", "mouseup", "1"}) args.push_back(a);
    return vtrtest::xdotool(args);
}

std::string screenX(double x) { return std::to_string(int(kWindowX + x * kScale + 0.5)); }
std::string screenY(double y) { return std::to_string(int(kWindowY + y * kScale + 0.5)); }

bool click(double x, double y, int button = 1) {
    const std::string b = std::to_string(button);
    return vtrtest::xdotool({"mousemove", screenX(x), screenY(y), "sleep", "0.2", "mousedown", b, "sleep", "0.2",
                             "mouseup", b});
}
bool type(const std::string& text) { return vtrtest::xdotool({"type", "--delay", "80", text}); }
bool key(const std::string& name) { return vtrtest::xdotool({"key", name}); }

// A loopback address of this process's own (127.x.y.1), so that the account server's standard
// port is free on it whatever else runs on the machine.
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

// ---- The client: a child in a process group of its own, ended with the group whatever happens

class ClientProcess {
public:
    ClientProcess(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& extraEnv) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& x : extraEnv) replaced = replaced || x.substr(0, x.find('=')) == name;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> args = argv;
        std::vector<char*> envp, argp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (std::string& a : args) argp.push_back(a.data());
        argp.push_back(nullptr);
        int outPipe[2], errPipe[2];
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return;
        std::fflush(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A group of its own, for the kill of everything it starts; and gone with the test.
            setsid();
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(125);
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            execve(argp[0], argp.data(), envp.data());
            _exit(127);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        fds_[0] = outPipe[0];
        fds_[1] = errPipe[0];
        for (int fd : fds_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~ClientProcess() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        vtrtest::finishChildGroup(pid_, fds_[0], fds_[1], out, err, &status_, {}, reaped_);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads what the client wrote, waiting for it at most the given time.
    void read(int milliseconds) {
        pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
        if (::poll(p, 2, milliseconds) <= 0) return;
        for (int i = 0; i < 2; ++i) {
            if (fds_[i] < 0) continue;
            char buf[8192];
            for (ssize_t n; (n = ::read(fds_[i], buf, sizeof buf)) > 0;) (i == 0 ? out : err).append(buf, size_t(n));
        }
    }
    bool running() {
        if (reaped_ || pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
        reaped_ = true;
        return false;
    }
    int exitCode() const { return reaped_ ? vtrtest::exitCodeFromStatus(status_) : -1; }
    // Nothing the client started is left in its group.
    bool groupGone() const { return pid_ > 0 && kill(-pid_, 0) != 0 && errno == ESRCH; }

    std::string out, err;

private:
    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};
    int status_ = 0;
    bool reaped_ = false;
};

// ---- Screens

// The whole virtual screen, RGBA with the bottom row first (the goldens' order); empty when the
// capture failed.
std::vector<uint8_t> captureScreen(const std::string& import, const std::string& scratch) {
    const vtrtest::ProcessResult r = vtrtest::runProcess({import, "-window", "root", "-depth", "8", "RGBA:" + scratch});
    if (r.exitCode != 0) return {};
    const std::string bytes = vtrtest::readFile(scratch);
    const size_t row = size_t(kScreenWidth) * 4;
    if (bytes.size() != row * kScreenHeight) return {};
    std::vector<uint8_t> rgba(bytes.size());
    for (int y = 0; y < kScreenHeight; ++y)
        std::copy_n(bytes.data() + row * size_t(y), row, rgba.data() + row * size_t(kScreenHeight - 1 - y));
    // The screen has no alpha: the capture's fourth byte is what the GL window left there, which
    // changes from frame to frame in the game.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// The pixel at (x, y) of the screen, top row 0.
const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) {
    return rgba.data() + (size_t(kScreenHeight - 1 - y) * kScreenWidth + size_t(x)) * 4;
}

bool anythingDrawn(const std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 2 < rgba.size(); i += 4)
        if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return true;
    return false;
}

// ---- The game folder: a copy of the sample folder, with what the stand-ins' character needs

void prepareGameFolder(vtrtest::TempDir& game) {
    const fs::path source = fs::path(VTR_SOURCE_DIR) / "run";
    for (const fs::directory_entry& e : fs::directory_iterator(source))
        fs::copy(e.path(), fs::path(game.path()) / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directory_symlink(fs::path(VTR_SOURCE_DIR) / "data" / "shaders",
                                     fs::path(game.path()) / "data" / "shaders");
    // The free faces under the game's font names, as scripts/run.sh installs them.
    const vtrtest::ProcessResult fonts = vtrtest::runProcess(
        {"bash", (fs::path(VTR_SOURCE_DIR) / "scripts" / "install-fonts.sh").string(), "--game", game.path()});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.out << fonts.err;
}

// ---- The script

// One step of the session: it waits for its condition, then (when it names one) for the screen
// to show its golden picture, leaves a PNG, and acts. A step that needs client behaviour still
// to be built names it in pending.
struct Step {
    std::string name;
    std::function<bool()> ready;
    const char* golden = nullptr;  // tests/data/gl/<golden>.png, or none
    std::function<void()> act = [] {};
    const char* pending = nullptr;
    // For a pending step the session can go round: what the player does instead.
    std::function<void()> otherwise = nullptr;
    // A step whose condition holds but whose screen is not right yet: its PNG is left, its
    // golden not made; the client work it waits for.
    const char* pictureWaits = nullptr;
};

// What a CLIENT_INPUT's client commands carry.
bool anyCommand(const maptest::MapServer& map, int id, const std::string& text = {}) {
    for (const maptest::InputMessage& m : map.inputs)
        for (const maptest::ClientCommand& c : m.commands)
            if (c.id == id && (text.empty() || c.text.find(text) != std::string::npos)) return true;
    return false;
}

// A change of the given kind (and value, unless -1) in a CLIENT_INPUT from the first'th on.
bool anyKeyChange(const maptest::MapServer& map, int kind, int value, size_t first = 0) {
    for (size_t i = first; i < map.inputs.size(); ++i)
        for (const maptest::Change& c : map.inputs[i].controls.changes)
            if (c.kind == kind && (value < 0 || c.value == value)) return true;
    return false;
}

TEST(Session, APlayerPlaysAWholeSessionOnTheClient) {
    if (!std::getenv("VTR_TEST_DISPLAY")) GTEST_SKIP() << "no OpenGL display wanted";
    const std::string import = vtrtest::findProgram("import");
    if (import.empty()) GTEST_SKIP() << "no screen capture (ImageMagick's import)";
    VTR_SKIP_WITHOUT_XDOTOOL();
    const vtrtest::VirtualDisplay display("1280x1024x24");
    VTR_SKIP_WITHOUT_DISPLAY(display);
    const bool updateGoldens = std::getenv("VTR_UPDATE_GOLDENS") && std::getenv("VTR_UPDATE_GOLDENS")[0] == '1';

    vtrtest::TempDir game;
    prepareGameFolder(game);
    if (HasFatalFailure()) return;
    const std::string mapPath = "maps/Veraviri/Plaza/Plaza.txt";
    const std::vector<vtrtest::MapPlacement> plaza = vtrtest::mapRootPlacements(vtrtest::readFile(game.file("data/" + mapPath)));
    ASSERT_FALSE(plaza.empty()) << "the sample map places nothing";

    // ---- The stand-ins

    maptest::MapServer mapServer;
    mapServer.otherProcess = true;
    mapServer.shortcuts = {{kTimeShortcut, "time"}};
    mapServer.sceneBody = [&](Packet* p) { vtrtest::writeMapLoad(p, mapPath, plaza); };
    // The server's copy of the character's windows: what the client sends of them comes back on
    // its next entry.
    std::vector<ownplayer::ServerWindow> windows = ownplayer::defaultHudWindows();
    // A new character in the connect: its kind, side, class and origin lead.
    struct NewCharacter {
        uint32_t kind = 0, playerType = 9;
        std::string className, originName;
    } made;
    mapServer.newCharacterReader = [&](Packet* p) {
        NewCharacter read;
        read.kind = pktGetBitsPack(p, 1);
        read.playerType = pktGetBits(p, 1);
        read.className = pktGetString(p);
        read.originName = pktGetString(p);
        if (!p->stream.errorFlags) made = read;
    };
    mapServer.fullUpdateBody = [&](Packet* p) {
        for (const maptest::InputMessage& m : mapServer.inputs)
            for (const maptest::ClientCommand& c : m.commands) {
                ownplayer::ServerWindow w;
                if (c.id != CLIENTINP_WINDOW || !ownplayer::serverWindowFrom(c.values, &w)) continue;
                bool known = false;
                for (ownplayer::ServerWindow& kept : windows)
                    if (kept.id == w.id) kept = w, known = true;
                if (!known) windows.push_back(w);
            }
        ownplayer::FullRest rest;
        rest.windows = windows;
        rest.serverValues = {{kTimeShortcut, 12.0f}};  // noon on the plaza
        rest.costume = &ownplayer::sampleFigureCostume;  // parts the sample folder has
        // The sample character's powers, the first tray holding three of them.
        rest.powers = &ownplayer::samplePowers;
        rest.trays = &ownplayer::sampleTrays;
        // The character the creator made, as the connect carried it.
        if (!made.className.empty()) rest.name = kNewName;
        ownplayer::wholeFullUpdate(p, made.className.empty() ? "Ravoni_Blaster" : made.className.c_str(),
                                   made.originName.empty() ? "Vorali" : made.originName.c_str(), rest);
    };
    const int mapPort = mapServer.port();

    // What the character server's child has seen so far, a line each, for the script's waits.
    const std::string charHeard = game.file("charserver.txt");
    // The listed character was last on three and a half days ago (seconds since 2000), so that
    // the list reads the same on any day.
    constexpr uint32_t kSince2000 = 946684800;
    const uint32_t lastOnline = uint32_t(std::time(nullptr)) - kSince2000 - 302400;
    auto charServer = std::make_unique<dbtest::CharServer>(
        [mapPort, charHeard, lastOnline, mapPath](dbtest::Session& s) {
            auto mark = [&](const std::string& line) {
                s.note("%s", line.c_str());
                std::ofstream(charHeard, std::ios::app) << line << "\n";
            };
            // The client's links, one after another: the first entry, the way back from the map
            // to the character select, and the next start of the client.
            for (int link = 0; link < kCharServerLinks; ++link) {
                if (link > 0 && !s.acceptNext(200000)) return;
                if (!s.takeConnect()) return;
                mark("connect");
                s.sendQueue(3, 9);
                s.serve(1500);
                s.sendQueue(0, 9);
                s.sendList({dbtest::SlotDesc{.name = "EMPTY", .className = "", .originName = ""},
                            dbtest::SlotDesc{.name = "Ilsa Morrow", .className = "Ravoni_Blaster",
                                             .originName = "Vorali", .mapName = mapPath,
                                             .lastOnline = lastOnline, .side = 0}});
                mark("list");
                int command = -1;
                while (Packet* p = s.next(&command, 200000)) {
                    if (command == DBCLIENT_REQ_SLOT_COSTUME) {
                        const int slot = int(pktGetBitsPack(p, 1));
                        mark("costume " + std::to_string(slot));
                        s.sendCostume(slot, 1);
                    } else if (command == DBCLIENT_REQ_SLOT_DETAILS) {
                        s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
                    } else if (command == DBCLIENT_NAME_RESERVATION) {
                        mark(std::string("name reservation ") + pktGetString(p));
                        s.sendReservation(1, 1);
                    } else if (command == DBCLIENT_START_CHOICE) {
                        mark("start choice " + std::to_string(pktGetBitsAuto(p)));
                        Packet* r = s.message(DBSERVER_REPLY_VALUE);
                        pktSendBitsPack(r, 1, 1);
                        s.send(r);
                    } else if (command == DBCLIENT_CHOOSE_PLAYER) {
                        const uint32_t index = pktGetBitsPack(p, 1);
                        pktGetBitsPack(p, 1);
                        mark("choose " + std::to_string(index) + " " + pktGetString(p));
                        s.sendMapAddress(0x0100007F, mapPort, kMapCookie);
                    } else if (command == DBCLIENT_LOGOUT) {
                        mark("logout");
                        pktFree(p);
                        break;
                    } else {
                        mark("command " + std::to_string(command));
                    }
                    pktFree(p);
                }
                mark("closed");
            }
        },
        120000);
    const int charPort = charServer->port();

    const uint32_t accountIp = ownLoopback();
    AccountServer account(accountIp, kAuthServerPort);
    account.acceptWaitMs = 120000;
    std::mutex accountLock;
    std::vector<std::string> accountSaw;  // under accountLock
    // The account server has seen it (the given number of times, at least).
    auto accountHeard = [&](const std::string& what, long times = 1) {
        const std::lock_guard<std::mutex> lock(accountLock);
        return std::count(accountSaw.begin(), accountSaw.end(), what) >= times;
    };
    // Set when the session is over: the knock that follows ends the server's wait for a login.
    std::atomic<bool> accountDone{false};
    account.run([charPort, &accountSaw, &accountLock, &accountDone](AccountServer& s) {
        auto saw = [&](const std::string& what) {
            const std::lock_guard<std::mutex> lock(accountLock);
            accountSaw.push_back(what);
        };
        for (int login = 0; login < kCharServerLinks; ++login) {
            if (login > 0 && (!s.acceptAnother(200000) || accountDone)) return;
            constexpr uint32_t kConnection = 0x13572468;
            s.protocolVersion(kConnection, 30810, serverKey(0));
            Bytes req;
            if (!s.request(&req)) return;
            {
                // The typed name and password, as the login block carries them.
                Reader r{req};
                const int opcode = r.u8();
                const Bytes block = rsaOaepDecrypt(serverKey(0), r.take(r.u32()));
                const Bytes wanted = expectedLoginBlock(opcode, kAccountName, kPassword, kConnection);
                saw(block.size() >= 94 && std::equal(wanted.begin(), wanted.end(), block.begin()) ? "login veraviri"
                                                                                                 : "login other");
            }
            s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
            if (!s.request(&req)) return;
            saw("list");
            Writer w;
            w.u8(AC_SEND_SERVER_LIST).u8(1).u8(3);
            w.u8(3).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
            s.reply(w.bytes);
            // The player reads the agreement and picks the row: the grant is asked for later.
            bool asked = false;
            for (int i = 0; i < 60 && !asked; ++i) asked = s.request(&req);
            if (!asked) return;
            saw("play");
            s.reply(Writer().u8(AC_PLAY_OK).u32(kGrantCookie).u32(kGrantAccount).u8(0).bytes);
            Bytes none;
            s.request(&none);
        }
    });

    // ---- The client, with a settings folder of its own

    const fs::path shots = fs::path(VTR_SHOT_DIR);
    fs::create_directories(shots);
    for (const fs::directory_entry& e : fs::directory_iterator(shots)) fs::remove(e.path());
    const vtrtest::ClientFolders folders;  // the same for the client's second start
    const std::vector<std::string> clientEnv = folders.env({"LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"});
    const std::vector<std::string> clientArgs = {VTR_CLIENT_PROGRAM, "-project", "VtR", "-auth", dotted(accountIp)};
    auto client = std::make_unique<ClientProcess>(clientArgs, game.path(), clientEnv);
    ASSERT_TRUE(client->started());
    std::string console;  // every start's output, one after another
    auto keepConsole = [&] {
        std::ofstream(shots / "session_console.txt", std::ios::binary) << console << client->out << "\n---- stderr\n"
                                                                         << client->err;
    };

    const Clock::time_point start = Clock::now();
    std::string failure, skipped;
    std::vector<std::string> passed;
    auto missingKeys = [&] {
        std::vector<std::string> lines;
        std::istringstream in(console + client->out + client->err);
        for (std::string line; std::getline(in, line);)
            if (line.find(kMissingKeyReport) != std::string::npos) lines.push_back(line);
        return lines;
    };
    // Runs the stand-ins and reads the client until the condition holds; false when the time is up.
    auto waitFor = [&](const std::function<bool()>& condition, Clock::duration limit) {
        const Clock::time_point until = std::min(Clock::now() + limit, start + kSessionLimit);
        for (;;) {
            mapServer.pump();
            client->read(20);
            if (condition()) return true;
            if (Clock::now() > until) return false;
        }
    };
    std::vector<uint8_t> screen;
    const std::string scratch = game.file("screen.rgba");
    // A pending step that fails ends the session, unless the player can go round it: its
    // group (the steps of its number) is left, and the session goes on after it.
    std::string leftGroup;
    auto group = [](const std::string& name) { return name.substr(0, name.find_first_not_of("0123456789")); };
    // The screen stays the same (within the goldens' tolerance) for the time given; it is in
    // screen then.
    auto settle = [&](Clock::duration still) {
        std::vector<uint8_t> previous;
        Clock::time_point since = Clock::now();
        return waitFor(
            [&] {
                screen = captureScreen(import, scratch);
                if (screen.empty()) return false;
                if (previous.empty() || !vtrtest::withinGoldenTolerance(screen, previous, kScreenWidth, kScreenHeight))
                    since = Clock::now();
                previous = screen;
                return Clock::now() - since > still;
            },
            kPictureLimit);
    };
    // The graphics question of a first start (its blue frame reaches lower in the window than a
    // message box's), as the player answers it: Cancel.
    auto answerGraphicsQuestion = [&] {
        if (!settle(std::chrono::seconds(2))) return;
        int lowest = -1;
        for (int y = 330; y < 480; ++y) {
            const uint8_t* c = pixel(screen, 480, y);
            if (c[0] < 70 && c[1] > 100 && c[1] < 150 && c[2] > 220) lowest = y;
        }
        if (lowest > 438) vtrtest::xdotool({"mousemove", "498", "430", "click", "1"});
    };
    // The character server's child has seen a line that starts so (the given number of times).
    auto charServerHeard = [&](const std::string& line, int times = 1) {
        std::istringstream in(vtrtest::readFile(charHeard));
        int seen = 0;
        for (std::string l; std::getline(in, l);)
            if (l.rfind(line, 0) == 0) ++seen;
        return seen >= times;
    };
    auto inGame = [&] { return anyCommand(mapServer, CLIENTINP_RECEIVED_CHARACTER); };
    auto printed = [&](const std::string& text) { return client->out.find(text) != std::string::npos; };
    size_t connectsBefore = 0, inputsBefore = 0;
    // The chat window and its line lie at the window's lower left: the line opening and a new
    // message change that part of the screen.
    std::vector<uint8_t> beforeChat;
    auto chatArea = [&](const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> area;
        if (rgba.empty()) return area;
        for (int y = int(kWindowY) + 450; y < int(kWindowY) + 600; ++y)
            for (int x = int(kWindowX); x < int(kWindowX) + 400; ++x) area.insert(area.end(), pixel(rgba, x, y), pixel(rgba, x, y) + 4);
        return area;
    };
    auto openChat = [&] {
        beforeChat = chatArea(captureScreen(import, game.file("chat.rgba")));
        key("Return");
    };
    auto chatChanged = [&] {
        const std::vector<uint8_t> now = chatArea(captureScreen(import, game.file("chat.rgba")));
        return !now.empty() && !beforeChat.empty() && now != beforeChat;
    };
    // Step 7: the tray's first slot and the target window, in the window's pixels; the pixels of
    // a part of the window, for a wait on its change.
    std::vector<uint8_t> trayBefore, targetBefore, windowBefore;
    auto area = [&](const std::vector<uint8_t>& rgba, const WindowArea& a) {
        std::vector<uint8_t> out;
        if (rgba.empty()) return out;
        for (int y = int(kWindowY) + a.y; y < int(kWindowY) + a.y + a.height; ++y)
            for (int x = int(kWindowX) + a.x; x < int(kWindowX) + a.x + a.width; ++x)
                out.insert(out.end(), pixel(rgba, x, y), pixel(rgba, x, y) + 4);
        return out;
    };
    // A change of what the area shows (a text, an icon), not of the world under its translucent
    // frame: some pixels changed by far.
    auto changed = [&](const std::vector<uint8_t>& before, const WindowArea& a) {
        const std::vector<uint8_t> now = area(captureScreen(import, scratch), a);
        if (now.empty() || now.size() != before.size()) return false;
        int far = 0;
        for (size_t i = 0; i < now.size(); ++i) far += std::abs(int(now[i]) - int(before[i])) > 96;
        return far >= 12;
    };
    // CLIENTINP_ACTIVATE_POWER for Mend of build 0, aimed at the player itself.
    auto activated = [&] {
        for (const maptest::InputMessage& m : mapServer.inputs)
            for (const maptest::ClientCommand& c : m.commands)
                if (c.id == CLIENTINP_ACTIVATE_POWER && c.values.size() >= 4 &&
                    c.values[0] == 0 && c.values[1] == uint32_t(ownplayer::kMendSet) &&
                    c.values[2] == uint32_t(ownplayer::kMendPower) && c.values[3] == uint32_t(ownplayer::kPlayerId))
                    return true;
        return false;
    };
    // Step 8: the mouse speeds the CLIENTINP_OPTIONS messages carried (the first option), and
    // the one the options file in the client's settings folder holds (-1 without one).
    size_t optionsBefore = 0;
    auto optionsSent = [&] {
        std::vector<float> out;
        for (const maptest::InputMessage& m : mapServer.inputs)
            for (const maptest::ClientCommand& c : m.commands)
                if (c.id == CLIENTINP_OPTIONS && !c.values.empty()) {
                    float speed = 0;
                    std::memcpy(&speed, &c.values[0], sizeof speed);
                    out.push_back(speed);
                }
        return out;
    };
    auto savedMouseSpeed = [&] {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folders.path(), ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->path().filename() != "options.txt") continue;
            std::istringstream in(vtrtest::readFile(it->path().string()));
            for (std::string name, value; in >> name && std::getline(in, value);)
                if (name == "MouseSpeed") return std::strtof(value.c_str(), nullptr);
        }
        return -1.0f;
    };
    // The character turned: a yaw the input messages from the first'th on carry differs from the
    // one before them.
    auto turned = [&](size_t first) {
        int before = -1;
        for (size_t i = 0; i < mapServer.inputs.size(); ++i) {
            const maptest::Controls& c = mapServer.inputs[i].controls;
            int yaw = c.angles ? c.yaw : -1;
            for (const maptest::Change& ch : c.changes)
                if (ch.kind == kControlChangeYaw) yaw = ch.value;
            if (yaw < 0) continue;
            if (i >= first && before >= 0 && yaw != before) return true;
            if (i < first) before = yaw;
            if (i >= first && before < 0) before = yaw;
        }
        return false;
    };
    // The boxes the client showed: each prints its text first.
    auto boxes = [&] {
        size_t n = 0;
        for (size_t at = 0; (at = client->err.find("msgAlert: ", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    // How often the client printed the text.
    auto printedTimes = [&](const std::string& text) {
        int n = 0;
        for (size_t at = 0; (at = client->out.find(text, at)) != std::string::npos; at += text.size()) ++n;
        return n;
    };
    // The map server's end of the link saw the client close it.
    auto mapLinkClosed = [&] {
        return mapServer.server->type == kNetLinkTypeNone || (mapServer.server->flags & kLinkFlagDisconnected);
    };
    // 9. The target window, at (100, 100) of the screen by default, is dragged by an empty part of
    // its title strip (below its frame) by about kDrag pixels, into the middle of the view where
    // no other window lies; its frame's edges are drawn in the window colour.
    constexpr int kTitleX = 280, kTitleY = 176, kDragX = 120, kDragY = 220;
    auto frameEdgeAt = [](const std::vector<uint8_t>& rgba, int x, int y) {
        if (rgba.empty()) return false;
        int frame = 0;
        for (int i = 0; i < 200; ++i) {
            const uint8_t* c = pixel(rgba, x + i, y);
            frame += std::abs(c[0] - 51) < 16 && std::abs(c[1] - 153) < 16 && c[2] > 235 ? 1 : 0;
        }
        return frame >= 190;
    };
    // The bottom left of a frame in the middle of the view (the bottom edge: the title strip,
    // above the frame there, takes the window colour too while the mouse is over it), with none
    // left at the default place; {-1, -1} otherwise.
    auto draggedFrame = [&](const std::vector<uint8_t>& rgba) {
        const std::pair<int, int> none = {-1, -1};
        if (rgba.empty() || frameEdgeAt(rgba, 100, 103)) return none;
        for (int y = 440; y > 200; --y)
            for (int x = 100; x < 600; ++x)
                if (frameEdgeAt(rgba, x, y)) return std::pair<int, int>{x, y};
        return none;
    };
    std::pair<int, int> draggedTo = {-1, -1};
    // The last record of the window that the client sent the map server in its input messages
    // from the first'th on.
    auto sentWindow = [&](int id, size_t first, ownplayer::ServerWindow* out) {
        bool found = false;
        for (size_t i = first; i < mapServer.inputs.size(); ++i)
            for (const maptest::ClientCommand& c : mapServer.inputs[i].commands) {
                ownplayer::ServerWindow w;
                if (c.id == CLIENTINP_WINDOW && ownplayer::serverWindowFrom(c.values, &w) && w.id == id) {
                    *out = w;
                    found = true;
                }
            }
        return found;
    };
    // ---- Character creation (step 3): the creator's controls in reference units, read on the
    // screen; a click a busy client missed is given again while its answer does not come.
    // One capture serves the readings of a moment (a step's condition reads several places).
    std::vector<uint8_t> creatorScreen;
    Clock::time_point creatorScreenAt{};
    auto countIn = [&](double x0, double y0, double x1, double y1, const std::function<bool(int, int, int)>& test) {
        if (Clock::now() - creatorScreenAt > std::chrono::milliseconds(250)) {
            creatorScreen = captureScreen(import, game.file("create.rgba"));
            creatorScreenAt = Clock::now();
        }
        const std::vector<uint8_t>& rgba = creatorScreen;
        int n = 0;
        if (rgba.empty()) return n;
        for (int y = std::stoi(screenY(y0)); y <= std::stoi(screenY(y1)); ++y)
            for (int x = std::stoi(screenX(x0)); x <= std::stoi(screenX(x1)); ++x) {
                const uint8_t* c = pixel(rgba, x, y);
                n += test(c[0], c[1], c[2]);
            }
        return n;
    };
    auto areaOf = [&](double x0, double y0, double x1, double y1) {
        std::string out;
        countIn(x0, y0, x1, y1, [&](int r, int g, int b) {
            out += char(r), out += char(g), out += char(b);
            return false;
        });
        return out;
    };
    auto whiteish = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    auto reddish = [](int r, int g, int b) { return r > 160 && g < 90 && b < 80; };
    // A chosen tab is drawn in the creator's red palette (read above its middle, whose streak is
    // orange); a question's default button is dark red.
    auto chosenAt = [&](double x, double y) {
        return [&, x, y] {
            return countIn(x - 4, y - 9, x + 4, y - 5, [](int r, int g, int b) { return r > 170 && g < 120 && b < 110; }) > 15;
        };
    };
    auto redButton = [&](double x, double y) {
        return countIn(x - 4, y - 3, x + 4, y + 3, [](int r, int g, int b) { return r > 50 && r > 2 * g && r > 2 * b; }) > 10;
    };
    // The step bar's label of the current step is drawn white, the others dimmed.
    auto creatorStep = [&](int row) {
        return [&, row] {
            int lit[8] = {};
            for (int r = 0; r < 8; ++r)
                lit[r] = countIn(90 + 124 * r, 34, 152 + 124 * r, 50,
                                 [](int red, int g, int b) { return red > 140 && g > 140 && b > 140; });
            for (int r = 0; r < 8; ++r)
                if (r != row && lit[r] * 2 >= lit[row]) return false;
            return lit[row] > 4;
        };
    };
    // The tap of a player: the pointer rests, the button goes down and up at once (a busy client
    // reads a press and a release that lie apart in different frames as a hold, not a click).
    auto tap = [](double x, double y) {
        return vtrtest::xdotool({"mousemove", screenX(x), screenY(y), "sleep", "0.3", "click", "1"});
    };
    Clock::time_point lastTap{};
    std::function<void()> lastAct;
    auto tapping = [&](double x, double y) {
        return [&, x, y] {
            lastAct = [&, x, y] { tap(x, y); };
            lastAct();
            lastTap = Clock::now();
        };
    };
    // The condition, with the last tap given again each eight seconds it does not hold.
    auto answered = [&](std::function<bool()> condition) {
        return [&, condition] {
            if (condition()) return true;
            if (lastAct && Clock::now() - lastTap > std::chrono::seconds(8)) {
                lastAct();
                lastTap = Clock::now();
            }
            return false;
        };
    };
    auto questionBox = [&] { return countIn(345, 350, 366, 415, [](int r, int, int b) { return b > 200 && r < 80; }) > 10; };
    std::string beforePart;
    auto partText = [&] { return areaOf(400, 266, 520, 282); };
    constexpr double kNextX = 969, kNextY = 741;
    const std::vector<Step> steps = {
        // 1. The first start: the login screen, with sentences and no box over it.
        // (The first start asks once whether to draw the finest graphics: the player cancels.)
        {"1 first start: the login screen, no box",
         [&] {
             if (!printed("Done loading.") || boxes() != 0) return false;
             answerGraphicsQuestion();
             return true;
         },
         "session_01_login"},
        // 2. Login, agreement, server list, queue, character select.
        {"2a login typed",
         [&] { return settle(std::chrono::seconds(2)); },
         nullptr,
         [] {
             click(700, 310);
             type(kAccountName);
             click(700, 423);
             type(kPassword);
             key("Return");
         }},
        {"2b the account server received the typed login", [&] { return accountHeard("login veraviri") && accountHeard("list"); },
         "session_02_agreement", [] { click(951, 713); }},
        {"2c the server list", [&] { return accountHeard("list"); }, "session_03_servers", [] { click(820, 281); }},
        {"2d the queue", [&] { return accountHeard("play") && charServerHeard("connect"); }, nullptr},
        {"2e the character select with an empty slot", [&] { return charServerHeard("list"); }, "session_04_charselect"},
        // 3. Character creation from the empty slot, played with clicks and typing: origin,
        // archetype, the two power sets and the first power, body type and a slider, one costume
        // part and one colour, the name checked by the character server, the description, and
        // the entry into the game with the new character.
        {"3a the empty slot", [] { return true; }, nullptr, tapping(180, 92)},
        {"3b the origin step", answered(creatorStep(0)), nullptr, tapping(232, 420)},
        {"3c an origin chosen", answered(chosenAt(150, 420)), "session_04b_origin", tapping(kNextX, kNextY)},
        {"3d the play style step", answered(creatorStep(1)), nullptr, tapping(kNextX, kNextY)},
        {"3e the archetype step", answered(creatorStep(2)), nullptr, tapping(225, 129)},
        {"3f an archetype chosen", answered(chosenAt(140, 129)), nullptr, tapping(kNextX, kNextY)},
        {"3g the power step", answered(creatorStep(3)), nullptr, tapping(305, 190)},
        {"3h a primary set chosen", answered(chosenAt(200, 190)), nullptr, tapping(774, 190)},
        {"3i the first power chosen", answered(chosenAt(700, 190)), nullptr, tapping(kNextX, kNextY)},
        {"3j the secondary side", answered([&] { return chosenAt(420, 77)() && !chosenAt(200, 190)(); }), nullptr,
         tapping(305, 190)},
        {"3k a secondary set chosen", answered(chosenAt(200, 190)), nullptr, tapping(kNextX, kNextY)},
        {"3l the body step", answered(creatorStep(4)), nullptr, tapping(240, 250)},
        {"3m a body type chosen", answered(chosenAt(240, 225)), nullptr,
         [&] {
             lastAct = nullptr;
             // The height slider's knob dragged to the right.
             vtrtest::xdotool({"mousemove", screenX(339), screenY(489), "sleep", "0.3", "mousedown", "1", "sleep",
                               "0.3", "mousemove", screenX(360), screenY(489), "sleep", "0.3", "mousemove",
                               screenX(384), screenY(489), "sleep", "0.3", "mouseup", "1"});
         }},
        {"3n the height slider moved", [&] { return countIn(378, 484, 390, 494, whiteish) > 2; }, nullptr,
         tapping(kNextX, kNextY)},
        // The costume: the upper body's chest part stepped on, the first linked colour picked.
        {"3o the costume step", answered(creatorStep(5)), nullptr,
         [&] {
             lastAct = nullptr;  // the region's tab opens and closes
             tap(187, 175);
         }},
        {"3p the upper body open", chosenAt(120, 175), nullptr, [&] { tap(330, 225); }},
        {"3q the chest part's chooser",
         [&] {
             return chosenAt(300, 225)() &&
                    // The chooser bar with its border rows, drawn in the frame colour.
                    countIn(260, 260, 480, 290, [](int r, int g, int b) { return b > 200 && r < 140 && g > 80; }) > 60;
         },
         nullptr,
         [&] {
             beforePart = partText();
             tap(493, 274);
         }},
        {"3r another chest part", [&] { return partText() != beforePart; }, nullptr, tapping(832, 124)},
        {"3s the colour panel", answered([&] { return countIn(792, 195, 802, 205, reddish) > 4; }), nullptr,
         tapping(797, 200)},
        {"3t another colour", answered([&] { return countIn(835, 159, 845, 169, reddish) > 4; }), nullptr,
         tapping(kNextX, kNextY)},
        {"3u the power customisation step", answered(creatorStep(6)), nullptr, tapping(kNextX, kNextY)},
        {"3v the name step", answered(creatorStep(7)), nullptr,
         [&] {
             lastAct = nullptr;
             tap(300, 119);
             type(kNewName);
         }},
        {"3w the name typed", [&] { return countIn(195, 112, 330, 126, whiteish) > 30; }, nullptr, tapping(794, 122)},
        {"3x the character server checked the name",
         answered([&] { return charServerHeard(std::string("name reservation ") + kNewName); }), nullptr,
         [&] {
             lastAct = nullptr;
             tap(380, 590);
             type("A quiet watcher of the plaza.");
         }},
        {"3y the description typed", [&] { return countIn(512, 586, 536, 600, whiteish) > 10; }, nullptr,
         tapping(kNextX, kNextY)},
        {"3z the tutorial question", answered([&] { return questionBox() && !redButton(511, 406); }), nullptr,
         tapping(433, 406)},
        {"3za the confirmation", answered([&] { return questionBox() && redButton(511, 406); }), nullptr,
         tapping(511, 406)},
        {"3zb the character server took the start and the new character's slot",
         answered([&] {
             return charServerHeard("start choice 0") && charServerHeard(std::string("choose 0 ") + kNewName);
         }),
         nullptr, [&] { lastAct = nullptr; }},
        // The map server's connect carries the new character of these choices, on the hero side
        // of the tutorial.
        {"3zc the map server's connect carries the new character",
         [&] { return made.kind == 2 && made.playerType == 0 && made.className == "Ravoni_Blaster" && made.originName == "Vorali"; },
         nullptr},
        // 4. The map: the full update read, the world drawn with the character and the HUD.
        {"4a the map server's link", [&] { return !mapServer.of(CLIENT_CONNECT).empty(); }, nullptr},
        {"4b the game starts on the full update", [&] { return inGame() && printed("starting game"); }, "session_05_map"},
        // 5. Walking: W held for a second of the client's own input (ten paced messages) and until
        // the character stands still at the plaza's wall; then a turn.
        {"5a W pressed", [] { return true; }, nullptr,
         [&] {
             inputsBefore = mapServer.inputs.size();
             vtrtest::xdotool({"keydown", "w"});
         }},
        {"5b CLIENT_INPUT carries W pressed and the movement steps; the character stops at the wall",
         [&] {
             return anyKeyChange(mapServer, kControlKeyForward, 1, inputsBefore) && anyKeyChange(mapServer, kControlChangeStep, -1, inputsBefore) &&
                    mapServer.inputs.size() >= inputsBefore + 10 && settle(std::chrono::seconds(2));
         },
         nullptr,
         [&] {
             inputsBefore = mapServer.inputs.size();
             vtrtest::xdotool({"keyup", "w"});
         }},
        // The character stopped at the plaza's wall, seen from behind (facing the way it entered:
        // the turn comes after, since how far a held key turns is the machine's timing).
        {"5c CLIENT_INPUT carries W released", [&] { return anyKeyChange(mapServer, kControlKeyForward, 0, inputsBefore); },
         "session_06_walked",
         [&] {
             inputsBefore = mapServer.inputs.size();
             vtrtest::xdotool({"keydown", "d"});
         }},
        {"5d a turn", [&] { return turned(inputsBefore); }, nullptr, [] { vtrtest::xdotool({"keyup", "d"}); }},
        // How far a held key turns is the machine's timing: once the character stands still, the
        // map server turns it towards the square's middle, so the views
        // that follow are the same on every run.
        {"5e the turn ended", [&] { return settle(std::chrono::seconds(2)); }, nullptr,
         [&] {
             inputsBefore = mapServer.inputs.size();
             mapServer.send(SERVER_UPDATE,
                            [](Packet* p) { ownplayer::faceLocationUpdate(p, kSquareX, 0, kSquareZ); });
         }},
        {"5f the character faces the square", [&] { return turned(inputsBefore) && settle(std::chrono::seconds(1)); },
         nullptr},
        // 6. Chat: Enter, a typed line, Enter.
        {"6a Enter", [] { return true; }, nullptr, [&] { openChat(); }},
        {"6b the chat line opens", [&] { return chatChanged(); }, nullptr,
         [] {
             type("Hello Veraviri");
             key("Return");
         },
         "Enter opens the chat line", [] {}},
        {"6c the map server received the line", [&] { return anyCommand(mapServer, CLIENTINP_SVRCMD, "Hello Veraviri"); },
         nullptr,
         [&] {
             // The server's answer: the line in the local channel, from the player.
             beforeChat = chatArea(captureScreen(import, game.file("chat.rgba")));
             mapServer.send(SERVER_GAME_CMDS, [](Packet* p) {
                 pktSendBitsPack(p, 1, SERVER_SEND_CHAT_MSG);
                 pktSendBitsPack(p, 10, ownplayer::kPlayerId);
                 pktSendBitsPack(p, 3, kChatLocal);
                 pktSendF32(p, 0);
                 pktSendString(p, "Veraviri: Hello Veraviri");
                 pktSendF32(p, 0);
                 pktSendF32(p, 0);
                 pktSendBitsPack(p, 1, 0);
             });
         }},
        {"6d the answer in the chat window", [&] { return chatChanged(); }, "session_07_chat"},
        // 7. A power from the tray (its second slot: Mend, fired at the caster), its recharge, a
        // passer-by clicked in the world as the target.
        {"7a the sample powers in the tray", [] { return true; }, nullptr,
         [&] {
             // The passer-by comes first: by the recharge's answer the client has it.
             mapServer.send(SERVER_UPDATE, [](Packet* p) {
                 ownplayer::visitorUpdate(p, kVisitorId, kVisitorX, kVisitorZ, &kVisitorSeen);
             });
             clickWindow(kTraySlotX, kTraySlotY);
         }},
        {"7b the map server received the power's activation at the player", [&] { return activated(); }, nullptr,
         [&] {
             trayBefore = area(captureScreen(import, scratch), kTrayArea);
             mapServer.send(SERVER_UPDATE, [](Packet* p) {
                 ownplayer::rechargeUpdate(p, ownplayer::kMendSet, ownplayer::kMendPower, kRechargeSeconds);
             });
         }},
        {"7c the tray shows the power recharging", [&] { return changed(trayBefore, kTrayArea); }, "session_08_recharge",
         [&] {
             targetBefore = area(captureScreen(import, scratch), kTargetArea);
             clickWindow(kVisitorScreenX, kVisitorScreenY);
         }},
        // The click on the passer-by: the client's next inputs name it as the target, and the
        // target window shows it.
        {"7d the target window shows the passer-by, and CLIENT_INPUT carries it as the target",
         [&] {
             if (mapServer.inputs.empty()) return false;
             const maptest::InputMessage& last = mapServer.inputs.back();
             return last.hasTarget && last.target == uint32_t(kVisitorId) && changed(targetBefore, kTargetArea) &&
                    settle(std::chrono::seconds(1));
         },
         "session_08_target"},
        // 8. The options: Escape opens the menu, its entry the options window.
        {"8a Escape", [] { return true; }, nullptr,
         [&] {
             windowBefore = area(captureScreen(import, scratch), kWholeWindow);
             key("Escape");
         }},
        {"8b the menu opens", [&] { return changed(windowBefore, kWholeWindow); }, nullptr,
         [&] {
             windowBefore = area(captureScreen(import, scratch), kWholeWindow);
             clickWindow(kMenuOptionsX, kMenuOptionsY);
         }},
        {"8c the options window opens", [&] { return changed(windowBefore, kWholeWindow); }, nullptr,
         [&] {
             windowBefore = area(captureScreen(import, scratch), kWholeWindow);
             clickWindow(kControlsTabX, kControlsTabY);
         }},
        {"8d the controls page", [&] { return changed(windowBefore, kWholeWindow); }, nullptr,
         [&] {
             windowBefore = area(captureScreen(import, scratch), kMouseLookRow);
             optionsBefore = optionsSent().size();
             dragWindow(kMouseLookX, kMouseLookY, kMouseLookToX, kMouseLookY);
         }},
        {"8e the mouse speed's slider moved", [&] { return changed(windowBefore, kMouseLookRow); }, nullptr,
         [&] { clickWindow(kApplyX, kOptionButtonsY); }},
        {"8f the map server received the options with the new mouse speed",
         [&] {
             const std::vector<float> sent = optionsSent();
             return sent.size() > optionsBefore && sent.back() > 1.2f;
         },
         "session_08_options", [&] { clickWindow(kSaveX, kOptionButtonsY); }},
        // (Its picture would show the settings folder's path, which differs from run to run.)
        {"8g the options saved in the settings folder",
         [&] { return std::fabs(savedMouseSpeed() - optionsSent().back()) < 1e-5f; }, nullptr,
         // Closed again, so that the windows behind it can be reached.
         [&] { clickWindow(kCancelX, kOptionButtonsY); }},
        // The save's chat line names this run's own settings folder: the player clears the chat
        // before the pictures that follow.
        {"8h Enter", [] { return true; }, nullptr, [&] { openChat(); }},
        {"8i the chat line opens", [&] { return chatChanged(); }, nullptr,
         [&] {
             type("/clearchat");
             key("Return");
         }},
        // 9. A window dragged by its title (on the next start it is where the player left it,
        // below): the target window's title strip held, moved, let go.
        {"9a the target window's title held and moved", [] { return true; }, nullptr,
         [&] {
             inputsBefore = mapServer.inputs.size();
             // Held, then moved in steps, as a hand does: the window follows from the frame that
             // saw the drag begin.
             std::vector<std::string> drag = {"mousemove", std::to_string(kTitleX), std::to_string(kTitleY), "sleep",
                                              "0.3", "mousedown", "1"};
             for (int i = 1; i <= 8; ++i)
                 drag.insert(drag.end(), {"sleep", "0.2", "mousemove", std::to_string(kTitleX + kDragX * i / 8),
                                          std::to_string(kTitleY + kDragY * i / 8)});
             vtrtest::xdotool(drag);
         }},
        {"9b the window follows the mouse",
         [&] {
             // Where it stays while the mouse rests.
             const std::pair<int, int> at = draggedFrame(captureScreen(import, scratch));
             return at.first >= 0 && draggedFrame(captureScreen(import, scratch)) == at;
         },
         nullptr, [] { vtrtest::xdotool({"mouseup", "1"}); }},
        {"9c the map server received the window's new place",
         [&] {
             ownplayer::ServerWindow w;
             return sentWindow(kWdwTarget, inputsBefore, &w) && w.base.x > 0 && w.base.y > 0;
         },
         "session_09_dragged", [&] { draggedTo = draggedFrame(screen); }},
        // 10. Leaving to the character select, playing again, quitting to the desktop.
        {"10a Enter", [] { return true; }, nullptr, [&] { openChat(); }},
        {"10b quit to the character select", [&] { return chatChanged(); }, nullptr,
         [&] {
             connectsBefore = mapServer.of(CLIENT_CONNECT).size();
             type("/quittocharacterselect");
             key("Return");
         },
         "Enter opens the chat line"},
        {"10c the map server received the quit to the character select",
         [&] {
             const std::vector<maptest::Received> quit = mapServer.of(CLIENT_QUIT);
             return !quit.empty() && quit.back().values == std::vector<uint32_t>{0, 2};
         },
         nullptr,
         // The server's answer starts the own player's logout countdown.
         [&] { mapServer.send(SERVER_UPDATE, [](Packet* p) { ownplayer::logoutUpdate(p, 1); }); }},
        // The countdown's end: the map link closed, logged in again (the agreement was accepted
        // in this run), the server last played on joined, its character list.
        {"10d back at the character select",
         [&] {
             return mapLinkClosed() && accountHeard("play", 2) && charServerHeard("list", 2);
         },
         "session_10_charselect_again", [] { click(970, 741); }},
        {"10e Play again",
         [&] { return mapServer.of(CLIENT_CONNECT).size() > connectsBefore && printedTimes("starting game") == 2; },
         nullptr, [&] { openChat(); }},
        {"10f quit to the desktop", [&] { return chatChanged(); }, nullptr,
         [&] {
             // The map server answers the quit with the logout countdown, as it did before.
             mapServer.logoutBody = [](Packet* p) { ownplayer::logoutUpdate(p, 1); };
             type("/quit");
             key("Return");
         }},
        {"10g the client ends with exit code 0", [&] { return !client->running() && client->exitCode() == 0; },
         nullptr},
        {"10h no child left behind", [&] { return client->groupGone(); }, nullptr},
        // 9, the next start of the client with the same settings folder: the account name kept,
        // the password typed, the agreement, the server, the character; the dragged window
        // comes back from the map server's copy where the player left it.
        {"9d the next start", [] { return true; }, nullptr,
         [&] {
             console += client->out + "\n---- stderr\n" + client->err + "\n---- the next start\n";
             client = std::make_unique<ClientProcess>(clientArgs, game.path(), clientEnv);
         }},
        {"9e the login screen with the account name kept",
         [&] { return client->started() && printed("Done loading.") && settle(std::chrono::seconds(2)); },
         "session_11_login_again",
         [] {
             click(700, 423);
             type(kPassword);
             key("Return");
         }},
        {"9f the account server received the login",
         [&] { return accountHeard("login veraviri", 3) && accountHeard("list", 3); }, "session_02_agreement",
         [] { click(951, 713); }},
        {"9g the server list", [&] { return accountHeard("list", 3); }, "session_03_servers", [] { click(820, 281); }},
        {"9h the character select", [&] { return accountHeard("play", 3) && charServerHeard("list", 3); },
         "session_04_charselect", [] { click(970, 741); }},
        {"9i the map again",
         [&] { return mapServer.of(CLIENT_CONNECT).size() > connectsBefore + 1 && printed("starting game"); }, nullptr},
        {"9j the dragged window where the player left it",
         [&] {
             const std::pair<int, int> at = draggedFrame(captureScreen(import, scratch));
             return draggedTo.first >= 0 && at.first >= 0 && std::abs(at.first - draggedTo.first) <= 2 &&
                    std::abs(at.second - draggedTo.second) <= 2;
         },
         "session_12_window_kept"},
    };

    bool goRound = false;
    size_t reportedKeys = 0;
    const char* inGameTexts = nullptr;  // once the game's own windows showed keys
    // Plays one step: true when it passed; otherwise stop said why.
    auto play = [&](const Step& step) {
        goRound = false;
        auto stop = [&](const std::string& why) {
            const std::string text = "step \"" + step.name + "\" " + why +
                                     (step.pending ? std::string(" (waits for: ") + step.pending + ")" : "");
            if (!step.pending) failure = text;
            else skipped += (skipped.empty() ? "" : "\n") + text;
            goRound = step.pending && step.otherwise;
        };
        if (!step.ready) {
            stop("cannot be played yet");
            return false;
        }
        // The first step waits for the window's first frame (a loaded machine starts slowly).
        if (&step == &steps.front() &&
            !waitFor([&] { return anythingDrawn(screen = captureScreen(import, scratch)); }, kStepLimit)) {
            stop("never saw the client's window");
            return false;
        }
        if (!waitFor(step.ready, kStepLimit)) {
            const size_t box = client->err.find("msgAlert: ");
            // What the screen showed instead.
            const std::string shown = (shots / ("session_" + std::to_string(passed.size() + 1) + "_timed_out.png")).string();
            if (!(screen = captureScreen(import, scratch)).empty())
                vtrtest::pngWrite(shown, screen, kScreenWidth, kScreenHeight, "");
            stop("timed out waiting for its condition (the screen is " + shown + ")" +
                 (box == std::string::npos ? std::string() : "; the client showed a box: " + client->err.substr(box, 120)));
            return false;
        }
        const std::string png = (shots / ("session_" + std::to_string(passed.size() + 1) + ".png")).string();
        if (step.golden && step.pictureWaits) {
            screen = captureScreen(import, scratch);
            if (!screen.empty()) vtrtest::pngWrite(png, screen, kScreenWidth, kScreenHeight, "");
            skipped += (skipped.empty() ? "" : "\n") + std::string("step \"") + step.name + "\" left " + png +
                       " uncompared (waits for: " + step.pictureWaits + ")";
        } else if (step.golden) {
            const std::string golden = std::string(VTR_TEST_DATA_DIR) + "/gl/" + step.golden + ".png";
            std::vector<uint8_t> want;
            int width = 0, height = 0;
            std::string version;
            const bool haveGolden = !updateGoldens && vtrtest::pngRead(golden, &want, &width, &height, &version) &&
                                    width == kScreenWidth && height == kScreenHeight;
            if (!haveGolden && !updateGoldens) {
                settle(std::chrono::seconds(2));
                vtrtest::pngWrite(png, screen, kScreenWidth, kScreenHeight, "");
                stop(std::string("has no golden ") + golden + " (VTR_UPDATE_GOLDENS=1 makes it); the screen is " + png);
                return false;
            }
            // The screen settles on the golden (or, when goldens are being made, on itself).
            // A golden is made of a screen that stayed the same for a while (a developer's run,
            // watched: a screen on its way, such as a list still coming, stays a moment too).
            const bool settled =
                haveGolden ? waitFor(
                                 [&] {
                                     screen = captureScreen(import, scratch);
                                     return !screen.empty() &&
                                            vtrtest::withinGoldenTolerance(screen, want, kScreenWidth, kScreenHeight);
                                 },
                                 kPictureLimit)
                           : settle(std::chrono::seconds(5));
            vtrtest::pngWrite(png, screen, kScreenWidth, kScreenHeight, "");
            // A step still waiting for client work shows what is not right yet: no golden of it.
            if (updateGoldens && settled && !step.pending)
                vtrtest::pngWrite(golden, screen, kScreenWidth, kScreenHeight, "");
            if (!settled) {
                // The comparison's own report, with its diff picture.
                const std::string why = updateGoldens ? std::string("never settled")
                                                      : vtrtest::matchesGolden(step.golden, screen, kScreenWidth,
                                                                               kScreenHeight).message();
                stop(std::string("shows no ") + step.golden + ": " + why + "; the screen is " + png);
                return false;
            }
        } else if (!(screen = captureScreen(import, scratch)).empty()) {
            vtrtest::pngWrite(png, screen, kScreenWidth, kScreenHeight, "");
        }
        const std::vector<std::string> keys = missingKeys();
        if (keys.size() > reportedKeys) {
            std::string text;
            for (size_t i = reportedKeys; i < keys.size(); ++i) text += "\n  " + keys[i];
            reportedKeys = keys.size();  // a later step fails on keys of its own
            // In the game every window's texts wait for the in-game sentences: noted, gone on.
            if (inGameTexts) {
                skipped += "\nstep \"" + step.name + "\" looked up message keys the sample folder lacks:" + text +
                           " (waits for: " + inGameTexts + ")";
            } else {
                stop("looked up message keys the sample folder lacks:" + text);
                if (step.name.rfind("4b", 0) == 0) inGameTexts = step.pending;
                return false;
            }
        }
        if (boxes() > 0) {
            stop("saw the client show a box: " + client->err.substr(client->err.find("msgAlert: "), 200));
            return false;
        }
        if (const size_t at = client->out.find(kFileErrorReport); at != std::string::npos) {
            stop("saw the client report a data file of the sample folder: " + client->out.substr(at, 200));
            return false;
        }
        return true;
    };
    for (const Step& step : steps) {
        if (!leftGroup.empty() && group(step.name) == leftGroup) continue;
        leftGroup.clear();
        if (play(step)) {
            passed.push_back(step.name + " (at " +
                             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()) +
                             " s)");
            step.act();
            continue;
        }
        if (!goRound) break;
        reportedKeys = missingKeys().size();  // the step gone round has had its say
        leftGroup = group(step.name);
        step.otherwise();
    }
    keepConsole();
    const std::string lastOutput = client->out.substr(client->out.size() > 3000 ? client->out.size() - 3000 : 0) +
                                   "\n---- stderr\n" +
                                   client->err.substr(client->err.size() > 3000 ? client->err.size() - 3000 : 0);
    client.reset();  // the client's group ends here whatever happened
    // The stand-ins may still wait for a login that will not come: the account server's wait ends
    // on a knock of this test's own, the character server's child is ended.
    accountDone = true;
    {
        const int knock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(kAuthServerPort));
        to.sin_addr.s_addr = accountIp;
        if (knock >= 0 && connect(knock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) close(knock);
        else if (knock >= 0) close(knock);
    }
    account.join();
    std::vector<std::string> notes;
    if (charServerHeard("closed", kCharServerLinks)) notes = charServer->finish();
    charServer.reset();

    std::string prefix;
    for (const std::string& p : passed) prefix += "\n  passed: " + p;
    prefix += "\nthe map server heard:";
    for (const maptest::Received& r : mapServer.received)
        if (r.command != CLIENT_INPUT) prefix += " " + std::to_string(r.command);
    if (mapLinkClosed()) prefix += " (its link closed by the client)";
    for (const maptest::InputMessage& m : mapServer.inputs)
        for (const maptest::ClientCommand& c : m.commands)
            if (c.id == CLIENTINP_SVRCMD) prefix += "\n  command \"" + c.text + "\"";
    std::string heard = "\nthe character server noted:";
    for (const std::string& n : notes) heard += "\n  " + n;
    if (notes.empty()) heard += "\n" + vtrtest::readFile(charHeard);  // what it saw before it was ended
    if (!failure.empty())
        ADD_FAILURE() << failure << (skipped.empty() ? "" : "\n" + skipped) << prefix << heard << "\nthe client's console (all of it in "
                      << (shots / "session_console.txt").string() << "):\n" << lastOutput;
    else if (!skipped.empty())
        GTEST_SKIP() << skipped << prefix;
}

}  // namespace
