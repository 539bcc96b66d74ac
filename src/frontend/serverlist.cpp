// The server list, the join of a server, the queue text and the visitor transfer.
#include "frontend/serverlist.h"

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/initclient.h"
#include "font/smf.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "graphics/gfxframe.h"
#include "net/sock.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/clientcomm.h"
#include "protocol/contactcmds.h"
#include "protocol/dbclient.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ScrollBar screenBar() {
    ScrollBar bar{};
    bar.windowId = -1;  // a screen bar in white
    return bar;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xA0A0A0FFu, kDotOff = 0xFFFFFF22u;
constexpr uint32_t kDotLight = 0xB4FF00FFu, kDotMedium = 0xFFFF00FFu, kDotHeavy = 0xFF0000FFu;
constexpr uint32_t kFrameIdle = 0x7D95ACFFu, kFrameOver = 0x5E7D9BFFu, kFramePressed = 0x2797D8FFu;
constexpr uint32_t kLabelPressed = 0x00FF00FFu, kBackColour = 0x9C2206FFu;
constexpr float kListX = 660, kListW = 328;

// What the list's order was last worked out from: the entries in their sorted order with the
// fields the order reads. The list is sorted again only when one of them changed.
struct SortedEntry {
    const AuthServerEntry* entry;
    int up, users, userLimit;
    std::string name;
    bool operator==(const SortedEntry&) const = default;
};

struct ServerList {
    std::string displayName;
    std::vector<SortedEntry> sorted;
    std::string currentName;  // the name key of the server joined
    int chosen = -1;
    ScrollBar bar = screenBar();
    SMFBlock* title = nullptr;
};
ServerList g;

bool developer() { return g_gameVars.quillan != 0; }


std::vector<SortedEntry> sortKeys(AuthServerEntry* const* servers, int count) {
    std::vector<SortedEntry> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const AuthServerEntry* s = servers[i];
        keys.push_back({s, s->up, s->users, s->userLimit, s->name});
    }
    return keys;
}

void sortIfChanged(AuthServerEntry** servers, int count) {
    if (sortKeys(servers, count) == g.sorted) return;
    serverListSort(servers, count);
    g.sorted = sortKeys(servers, count);
}

void copyText(std::string* to, const char* from, size_t max) { *to = std::string(from ? from : "").substr(0, max); }

void setCurrentServerName(const char* name) { copyText(&g.currentName, name, kCurrentServerNameMax); }

double connectTimeout() { return g_controlState.settings.notimeout ? 0.0 : kServerConnectSeconds; }

const char* rowLabel(const AuthServerEntry* s) { return localizedPrintf(s->name[0] ? s->name : "UNNAMED"); }

void drawRow(AuthServerEntry* server, int index, int y) {
    const int state = serverRowState(server);
    const bool open = serverRowOpen(state);
    const bool grey = state == kRowDown || state == kRowFull || state == kRowFullDeveloper;
    static const char* const kTips[] = {"ServerDown", "Full", "LightLoad", "MediumLoad", "HeavyLoad", "Full"};
    if (index < kLoginTooltipCount) {
        const float area[4] = {kListX, float(y), kListX + kListW, float(y + 30)};
        setToolTipEx(loginServerTooltip(index), area, kTips[state], nullptr, MENU_LOGIN, 0, 0, 0);
    }
    CBox box = {680, float(y), 968, float(y + 30)};
    uint32_t frame = kFrameIdle, label = grey ? kGrey : kWhite;
    if (open && mouseCollision(&box)) {
        frame = kFrameOver;
        if (mouseIsDown(kMouseButtonLeft) && !g_gameVars.mouseLook) {
            frame = kFramePressed;
            label = kLabelPressed;
        }
    }
    drawFlatFrame(frame, frame, 1, 4, 680, float(y), 15, 288, 30, 1);
    uiTextPrint(kUiFontDefault, 760, float(y + 20), 20, 1, 1, 0, label, label, rowLabel(server));
    const int lit = state == kRowLight ? 1 : state == kRowMedium ? 2 : state == kRowHeavy ? 3 : 0;
    const uint32_t on = state == kRowLight ? kDotLight : state == kRowMedium ? kDotMedium : kDotHeavy;
    const float xs[3] = {735, 720, 705};
    for (int d = 0; d < 3; ++d) {
        const uint32_t colour = grey ? kGrey : d < lit ? on : kDotOff;
        displaySpriteClipped(uiArt("MissionPicker_icon_round.tga"), xs[d], float(y + 9), 21, 0.4f, 0.4f, colour);
    }
    const bool clicked = open && (mouseClickHit(&box, kMouseButtonLeft) || (g_editNpc && index == 0));
    if (!clicked) return;
    loginPlaySound("N_Select");
    // The join closes the account link, which frees the list and this row with it.
    const std::string nameKey = server->name;
    char error[kServerErrorSize];
    const int result = loginConnectShard(index, error, sizeof error);
    loginSetState(result);
    loginAfterConnect(result, index, error, sizeof error, nameKey.c_str());
}

}  // namespace

const char* loginServerDisplayName() { return g.displayName.c_str(); }
void loginSetServerDisplayName(const char* name) { copyText(&g.displayName, name, kServerDisplayNameMax); }
int loginChosenServer() { return g.chosen; }
const char* loginCurrentServerName() { return g.currentName.c_str(); }
void loginSetCurrentServerName(const char* name) { setCurrentServerName(name); }

int serverListCompare(const AuthServerEntry* a, const AuthServerEntry* b) {
    if (!a->up != !b->up) return a->up ? -1 : 1;
    if (a->up && a->userLimit && b->userLimit) {
        const float ra = float(a->users) / float(a->userLimit), rb = float(b->users) / float(b->userLimit);
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    const std::string na = localizedPrintf(a->name);
    return nocase::compare(na.c_str(), localizedPrintf(b->name));
}

void serverListSort(AuthServerEntry** servers, int count) {
    for (int i = 0; i < count; ++i)
        if (!servers[i]->userLimit) servers[i]->userLimit = kServerUserLimitDefault;
    std::stable_sort(servers, servers + count,
                     [](const AuthServerEntry* a, const AuthServerEntry* b) { return serverListCompare(a, b) < 0; });
}

int serverRowState(const AuthServerEntry* s) {
    if (!s->up) return kRowDown;
    const bool atLimit = s->userLimit > 0 && s->users >= s->userLimit;
    if (atLimit) return developer() ? kRowFullDeveloper : kRowFull;
    if (s->users < kServerLightLoad) return kRowLight;
    if (s->users < kServerHeavyLoad) return kRowMedium;
    return kRowHeavy;
}

bool serverRowOpen(int state) { return state != kRowDown && state != kRowFull; }

bool serverRowShown(const AuthServerEntry* s) {
    const bool training = g_trainingRoom != 0;
    if (s->kind == kAuthServerKindNormal) return !training;
    if (s->kind == kAuthServerKindTraining) return training;
    return true;
}

int serverListScrollRange(int count) { return std::max(0, count - kServerRowsVisible) * kServerRowPitch; }

std::vector<ServerRowPlace> serverListPlaces(float scroll) {
    std::vector<ServerRowPlace> out;
    AuthLink* link = authLink();
    const int count = eaSize(&link->servers);
    int y = int(float(kServerListTop) - scroll + 0.5f);
    const int last = link->lastServerId;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 && !last) continue;
        for (int i = 0; i < count; ++i) {
            if ((link->servers[i]->id == last) != (pass == 0) || !serverRowShown(link->servers[i])) continue;
            out.push_back({i, y});
            y += kServerRowPitch;
        }
    }
    return out;
}

void serverListScreen() {
    if (loginState() != kLoginServerList || loginFieldsFade(kFadeServerList) < 1) return;
    if (!g.title) {
        g.title = smfblock_Create();
        g.title->maxLength = 1023;
        g.title->text = localizedPrintf("ChooseServer");
        g.title->textChanged = true;
    }
    smf_Display(g.title, kListX, 228, 20, kListW, 30, false, false, &smfDefaultAttribs, nullptr);
    AuthLink* link = authLink();
    const int count = eaSize(&link->servers);
    sortIfChanged(link->servers, count);
    const UIBox clip = {kListX, float(kServerListTop), kListW, float(kServerListHeight)};
    doScrollBar(&g.bar, kServerListHeight, count * kServerRowPitch, 963, 276, 100, nullptr, &clip, 1, 1);
    g.bar.offset = std::clamp(g.bar.offset, 0, serverListScrollRange(count));
    clipperPush(&clip);
    for (const ServerRowPlace& row : serverListPlaces(float(g.bar.offset))) {
        // A join resets the list; what was drawn of it this frame is enough.
        if (loginState() != kLoginServerList || row.index >= eaSize(&link->servers)) break;
        drawRow(link->servers[row.index], row.index, row.y);
    }
    clipperPop();
    if (loginArrowTab("BackToLogInString", 824, 728, 20, 170, 0.7f, kBackColour, kLoginTabNormal) ==
        kLoginTabClicked) {
        loginPlaySound("N_Deselect");
        authDisconnect();
        loginSetState(kLoginAccount);
        loginScreenReset();
    }
}

int loginConnectShard(int index, char* error, int size) {
    if (size > 0) error[0] = 0;
    AuthLink* link = authLink();
    if (index < 0 || index >= eaSize(&link->servers)) return kLoginAccount;
    const AuthServerEntry server = *link->servers[index];
    const bool viaAccount = g_gameVars.auth[0] != 0;
    auto fail = [&](const char* text) {
        std::snprintf(error, size_t(size), "%s", text ? text : "");
        if (viaAccount) authDisconnect();
        return int(kLoginAccount);
    };
    if (viaAccount) {
        if (!authSendAboutToPlay(server.id) || !authWaitForReply(AC_PLAY_OK)) return fail(authFailMessageKey());
    }
    const uint32_t account = authLink()->playAccountId, cookie = authLink()->playCookie;
    const int versionFlag = g_gameVars.noversioncheck || g_localMapServer;
    const int result = dbConnect(ipToString(server.address), int(server.port), account, cookie, versionFlag,
                                 float(connectTimeout()), g_controlState.settings.notimeout);
    if (result == kDbConnectFailed || result == kDbConnectError) {
        const std::string text = dbLostConnMessage();
        authSendLogout();
        return fail(text.c_str());
    }
    setCurrentServerName(server.name);
    int next = kLoginAccount;
    if (result == kDbConnectList) {
        loginSetPendingState(kLoginCharacterSelect);
        next = kLoginNda;
    } else if (result == kDbConnectQueued) {
        loginSetPendingState(kLoginQueue);
        next = kLoginNda;
    }
    if (viaAccount) authDisconnect();
    return next;
}

void loginAfterConnect(int result, int index, char* error, int size, const char* nameKey) {
    if (result == kLoginAccount) {
        if (size > 0 && !error[0]) std::snprintf(error, size_t(size), "%s", localizedPrintf("NoResponseFromServer"));
        loginOkDialog(error);
        loginScreenReset();
        return;
    }
    g.chosen = index;
    loginSetServerDisplayName(localizedPrintf(nameKey ? nameKey : ""));
    DbCharacterList& list = dbState()->list;
    if (list.selectedSlot > list.characterCount) list.selectedSlot = 0;
}

void loginQueueText() {
    const DbLinkState* db = dbState();
    const char* text = db->queuePosition >= 1
                           ? localizedPrintf("QueuePosition", g.displayName.c_str(), db->queuePosition, db->queueLength)
                           : localizedPrintf("RetrievingCharacterList", g.displayName.c_str());
    uiTextPrint(kUiFontDefault, 500, 340, 20, 2, 2, 1, kWhite, kWhite, text);
}

bool loginVisitorTransferPending() { return visitorTransferData(nullptr); }

void loginVisitorTransfer() {
    VisitorTransfer t{};
    if (!visitorTransferData(&t)) return;
    auto finish = [] {
        loginSetScreenReady(false);
        visitorTransferClear();
    };
    if (g_localMapServer) {
        finish();
        return;
    }
    const int result = dbConnect(ipToString(uint32_t(t.c)), t.d & 0xFFFF, uint32_t(t.b), uint32_t(t.cookie),
                                 g_gameVars.noversioncheck, float(connectTimeout()),
                                 g_controlState.settings.notimeout);
    if (result == kDbConnectFailed || result == kDbConnectError) {
        (void)dbLostConnMessage();
        loginSetState(kLoginAccount);
        finish();
        return;
    }
    std::string name = t.name;
    name = name.substr(0, name.find(':'));
    setCurrentServerName(name.c_str());
    visitorTransferClear();
    charSelectEnterMap(true);
}

void serverListResetForTests() {
    if (g.title) smfblock_Destroy(g.title);
    g = ServerList{};
}
