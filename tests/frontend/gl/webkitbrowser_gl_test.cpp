// The browser over WebKitGTK on the virtual display, against a loopback HTTPS server: the page's
// pixels reach the buffer the "web_browser" texture is filled from (written as a PNG beside the
// test), typed characters reach the page (its script sends them back to the server),
// a page behind HTTP authentication is opened with the answer the map server relays, and a
// killed web process ends the load and the next page starts a new one. The engine runs in a
// fresh process.
#include "frontend/webbrowser.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/window.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "file/conprint.h"
#include "frontend/weblinks.h"
#include "platform/web/webengine.h"
#include "net/packet.h"
#include "protocol/authclient.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmds.h"
#include "protocol/mapcmds.h"
#include "support/child.h"
#include "support/gl/glharness.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

extern "C" const bool vtrSubsystemFrontend;

namespace {

constexpr char kChallenge[] = "nonce-veraviri-7";
constexpr char kAnswer[] = "signed-answer-41";

const char kPage[] =
    "<html><body style='margin:0;background:#3366cc'>"
    "<input id=t autofocus style='position:absolute;left:300px;top:250px;width:200px' "
    "oninput=\"if (this.value.length == 3) location.href = '/typed?v=' + this.value\"></body></html>";
const char kSecure[] = "<html><body style='margin:0;background:#22aa44'>inside</body></html>";
// A trusted page holding a frame of another host behind the same sign-in: that host's challenge
// is its own, not the page's.
const char kFramed[] = "<html><body style='margin:0;background:#3366cc'><iframe src='%s/secure/framed'></iframe>"
                       "</body></html>";
std::string g_framedBody;

std::string g_typed;
std::vector<std::string> g_lines;

void serve(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer) {
    if (g_str_has_prefix(path, "/typed") && query)
        if (const char* v = static_cast<const char*>(g_hash_table_lookup(query, "v"))) g_typed = v;
    const bool secure = g_str_has_prefix(path, "/secure");
    const char* body = g_str_has_prefix(path, "/framed") ? g_framedBody.c_str() : secure ? kSecure : kPage;
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, body, std::strlen(body));
    soup_server_message_set_status(msg, 200, nullptr);
}

gboolean checkPassword(SoupAuthDomain*, SoupServerMessage*, const char* user, const char* password, gpointer) {
    return g_strcmp0(user, "veraviri") == 0 && g_strcmp0(password, kAnswer) == 0;
}

std::string run(const char* command) {
    std::string out;
    if (FILE* p = popen(command, "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Frames until done answers true or the time runs out.
template <class Done>
bool frames(Done done, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        mouseSetFrameForTests(nullptr, 0, 2000, 2000);  // off the page
        webBrowserHandleInput();
        webBrowserDraw();
        if (done()) return true;
        usleep(5000);
    }
    return false;
}

const uint8_t* pixelAt(int x, int y) {
    const WebBrowserState& s = webBrowserState();
    if (!s.pixels || x >= s.pixelWidth || y >= s.pixelHeight) return nullptr;
    return s.pixels + (size_t(y) * size_t(s.pixelWidth) + size_t(x)) * 4;
}

bool near(const uint8_t* p, int r, int g, int b) {
    return p && std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
}

// The client commands written since the last call: (id, first value, texts).
struct Sent {
    uint32_t id, value;
    std::string account, challenge;
};
std::vector<Sent> takeSent() {
    std::vector<Sent> out;
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength) {
        Sent s{pktGetBitsPack(p, 1), pktGetBitsAuto(p), {}, {}};
        if (s.id == CLIENTINP_GET_WYVREL_AUTH_KEY) {
            s.account = pktGetString(p);
            s.challenge = pktGetString(p);
        } else if (s.id != CLIENTINP_NEW_FEATURE_OPEN) {
            break;
        }
        out.push_back(s);
    }
    pktFree(p);
    commNewInputPacket();
    return out;
}

// The web processes this process started (by name, among its descendants), killed with SIGKILL.
int killWebProcesses() {
    auto parentOf = [](int pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const size_t close = stat.rfind(')');
        int ppid = 0;
        if (close != std::string::npos) std::sscanf(stat.c_str() + close + 2, "%*c %d", &ppid);
        return ppid;
    };
    int killed = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        if (readFile("/proc/" + name + "/comm").rfind("WebKitWebProces", 0) != 0) continue;
        for (int p = parentOf(pid); p > 1; p = parentOf(p))
            if (p == getpid()) {
                kill(pid, SIGKILL);
                ++killed;
                break;
            }
    }
    return killed;
}

int scenario(const std::string& folder) {
    const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
    run(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
         " -keyout " + key + " -out " + cert + " 2>/dev/null").c_str());
    GError* error = nullptr;
    GTlsCertificate* tls = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
    if (!tls) {
        say("FAIL certificate: %s", error ? error->message : "?");
        return 1;
    }
    SoupServer* server = soup_server_new("tls-certificate", tls, nullptr);
    SoupAuthDomain* domain = soup_auth_domain_basic_new("realm", kChallenge, nullptr);
    soup_auth_domain_add_path(domain, "/secure");
    soup_auth_domain_basic_set_auth_callback(domain, &checkPassword, nullptr, nullptr);
    soup_server_add_auth_domain(server, domain);
    soup_server_add_handler(server, nullptr, &serve, nullptr, nullptr);
    if (!soup_server_listen_local(server, 0, SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                  &error)) {
        say("FAIL listen: %s", error ? error->message : "?");
        return 1;
    }
    GSList* uris = soup_server_get_uris(server);
    const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    const std::string base = "https://127.0.0.1:" + std::to_string(port);

    appInstallProgram();
    gameCmdsInstall();
    windowSetForcedSize(1024, 768);
    commNewInputPacket();
    authSetLastAccountForTests(4242, "veraviri");
    WebConfig config;
    config.trustedHosts = "127.0.0.1";
    webSetConfig(config);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);

    webBrowserOpen(600, 800, 0, 0, 600, 800);
    if (!webBrowserState().open) {
        say("SKIP %s", webEngineWebKitFailure());
        return 0;
    }
    webEngineWebKitAllowCertificate(readFile(cert).c_str(), "127.0.0.1");
    webBrowserPlace(0, 0, 10);
    webBrowserGoto((base + "/").c_str());
    const bool shown = frames([] { return webBrowserState().progress == 100 && near(pixelAt(50, 50), 0x33, 0x66, 0xCC); });
    const uint8_t* p = pixelAt(50, 50);
    say("page %s secure=%d %d %d %d", shown ? "shown" : "missing", int(webBrowserState().secure), p ? p[0] : -1,
        p ? p[1] : -1, p ? p[2] : -1);
    if (const WebBrowserState& s = webBrowserState(); s.pixels) {
        std::vector<uint8_t> rgba(s.pixels, s.pixels + size_t(s.pixelWidth) * size_t(s.pixelHeight) * 4);
        // The harness's pictures are bottom row first.
        std::vector<uint8_t> flipped(rgba.size());
        const size_t row = size_t(s.pixelWidth) * 4;
        for (int y = 0; y < s.pixelHeight; ++y)
            std::memcpy(&flipped[size_t(y) * row], &rgba[size_t(s.pixelHeight - 1 - y) * row], row);
        const bool written = vtrtest::pngWrite("webkit_page.png", flipped, s.pixelWidth, s.pixelHeight, "webkit");
        say("png %s", written ? "written" : "not written");
    }
    takeSent();

    // The page sends what was typed back to the server once it holds three characters.
    for (char c : std::string("abc")) {
        inpClear();
        inpAddText(c, kInpTextChar, 0);
        webBrowserHandleInput();  // one frame's records
        inpClear();
        frames([] { return false; }, 0.2);
    }
    frames([] { return !g_typed.empty(); }, 10);
    say("typed %s", g_typed.c_str());

    webBrowserGoto((base + "/secure").c_str());
    std::string challenge, account;
    frames([&] {
        for (const Sent& s : takeSent())
            if (s.id == CLIENTINP_GET_WYVREL_AUTH_KEY) {
                challenge = s.challenge;
                account = s.account;
                say("request %u", s.value);
            }
        return !challenge.empty();
    });
    say("challenge %s %s", account.c_str(), challenge.c_str());
    // The map server's answer, as command 170 arrives.
    Packet* answer = pktCreate(__FILE__, __LINE__);
    pktSendBitsAuto(answer, 0);
    pktSendString(answer, kAnswer);
    bsChangeMode(&answer->stream, kBsModeRead);
    commGameCmdHandler(SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY)(answer, SERVER_ACCOUNTSERVER_WYVREL_AUTH_KEY);
    pktFree(answer);
    const bool inside = frames([] { return near(pixelAt(400, 300), 0x22, 0xAA, 0x44); });
    say("secure page %s", inside ? "shown" : "missing");

    // A frame of another host asks for the sign-in inside the trusted page: it is refused and
    // nothing goes to the server.
    g_startupAccessLevel = 1;
    conSetLinePrinter([](const char* line) { g_lines.push_back(line); });
    const std::string other = "https://localhost:" + std::to_string(port);
    webEngineWebKitAllowCertificate(readFile(cert).c_str(), "localhost");
    char framed[512];
    std::snprintf(framed, sizeof framed, kFramed, other.c_str());
    g_framedBody = framed;
    const int before = webAuthNextRequestId();
    webBrowserGoto((base + "/framed").c_str());
    const std::string refusal = " onVantaAuth: *failure* Authorization refused for '" + other + "'";
    const bool refused = frames([&] {
        for (const std::string& line : g_lines)
            if (line.find(refusal) != std::string::npos) return true;
        return false;
    }, 15);
    int relayed = webAuthNextRequestId() - before;
    for (const Sent& s : takeSent()) relayed += s.id == CLIENTINP_GET_WYVREL_AUTH_KEY;
    say("framed refused %d relayed %d", int(refused), relayed);

    // The web process killed: the client keeps running, the load ends, and the next page
    // starts a new process.
    const int killed = killWebProcesses();
    const bool ended = frames([] {
        for (const std::string& line : g_lines)
            if (line.find("loadFinished: *canceled* ") != std::string::npos) return true;
        return false;
    }, 10);
    say("killed %d ended %d", killed, int(ended));
    webBrowserGoto((base + "/").c_str());
    const bool again = frames([] { return near(pixelAt(50, 50), 0x33, 0x66, 0xCC); });
    const uint8_t* q = pixelAt(50, 50);
    say("page again %s %d %d %d", again ? "shown" : "missing", q ? q[0] : -1, q ? q[1] : -1, q ? q[2] : -1);
    webBrowserShutdown();
    return 0;
}

constexpr char kTest[] = "WebKitBrowser.PagesTypingChallengesAndAKilledWebProcess";

// The engine runs in a fresh process of its own: GTK starts once per process and keeps its
// memory to the end (the process ends without the leak check).
TEST(WebKitBrowser, PagesTypingChallengesAndAKilledWebProcess) {
    ASSERT_TRUE(vtrSubsystemFrontend);
    if (vtrtest::inFreshProcess()) {
        const int code = scenario(std::getenv("VTR_WEBKIT_FOLDER"));
        std::fflush(stdout);
        _exit(code);
    }
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the web engine (DISPLAY unset)";
    char folder[] = "/tmp/vtr-webkit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string where = folder;
    // A session bus of its own, as a desktop session gives the engine.
    std::vector<std::string> launcher;
    if (access("/usr/bin/dbus-run-session", X_OK) == 0) launcher = {"/usr/bin/dbus-run-session", "--"};
    const vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess(kTest, {"VTR_WEBKIT_FOLDER=" + where}, launcher);
    std::filesystem::remove_all(where);
    if (r.out.find("SKIP ") != std::string::npos) GTEST_SKIP() << r.out;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("page shown secure=1 51 102 204"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("typed abc"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("challenge veraviri nonce-veraviri-7"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("secure page shown"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("framed refused 1 relayed 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("killed 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("page again shown"), std::string::npos) << r.out;
}

}  // namespace
