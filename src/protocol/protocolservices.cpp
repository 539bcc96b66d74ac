// The shell's members of the protocol's links and of the stored settings.
#include "protocol/protocolservices.h"

#include "app/cmdgamevars.h"
#include "app/serverdebug.h"
#include "app/services.h"
#include "core/earray.h"
#include "protocol/authclient.h"
#include "protocol/chatclient.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "protocol/gamesettings.h"
#include "protocol/loginfields.h"
#include "protocol/mapservices.h"
#include "protocol/resumeinfo.h"
#include "protocol/scenecmds.h"

namespace {

constexpr float kDemoFloaterSeconds = 3.0f;

// A null entity gives 0, and the floater hook below drops the text for an id of 0.
int demoEntityId(Entity* e) { return e ? svcDemo().serverId(e) : 0; }

// While g_gameVars.quillan is unset nothing is written, so an existing resume file stays as it
// was.
void writeResume() {
    if (g_gameVars.quillan) resumeInfoSave();
}

// The logout message needs the link, so it is sent before the disconnect; without a socket both
// steps are skipped.
void logoutAccount() {
    if (!authLink()->socket) return;
    authSendLogout();
    authDisconnect();
}

// The slot is checked against the list's present size, so an empty list gives null for any slot
// number. The name belongs to the list.
const char* characterSlotName(int slot) {
    const DbCharacterList& list = dbState()->list;
    if (slot < 0 || slot >= eaSize(&list.slots)) return nullptr;
    return list.slots[slot]->name;
}

}  // namespace

void protocolInstallServices() {
    commInstallServices();
    // A copy is fetched, changed and set back whole. It is taken after commInstallServices so that
    // connection members set there are carried along too.
    ConnectionServices net = svcConnections();
    net.writeResume = &writeResume;
    net.saveSettings = [] { gameSettingsSave(); };
    net.logoutAccount = &logoutAccount;
    net.logoutCharServer = &dbLogout;
    net.resumeInfoLoad = [] { resumeInfoLoad(); };
    net.dbLinkTick = &dbLinkTick;
    net.charServerAddress = &dbServerAddress;
    net.characterSlotName = &characterSlotName;
    net.dbDisconnect = &dbDisconnect;
    net.gameSettingsLoad = &gameSettingsLoad;
    net.newInputPacket = &commNewInputPacket;
    net.chatClientInit = &chatClientInit;
    // Adding the negated depth cancels what earlier loads left (a depth of 2 gets -2 added), and
    // only then is the link state reset.
    net.prepareMapLink = [] {
        commAddLoadingDepth(-commLoadingDepth());
        commResetLinkState();
    };
    svcSetConnections(net);

    MapLinkServices map{};
    map.serverDebugCmd = &commReceiveDebugCmd;
    commSetMapServices(map);

    FrontendServices frontend = svcFrontend();
    frontend.savedPassword = [] { return loginFields()->password; };
    svcSetFrontend(frontend);

    // The map server's cut-scenes and floating texts, as the shell and demo playback ask.
    EntityServices ents = svcEntities();
    ents.cutsceneRunning = [] { return cutsceneState()->active; };
    svcSetEntities(ents);
    DemoServices demo = svcDemo();
    // With colour 0, floaterShow's combat and found kinds fall back to their own default colours.
    demo.floaterShow = [](Entity* e, int kind, const char* text) {
        // A demo keeps no duration or colour: the plain ones stand in.
        if (const int id = demoEntityId(e)) floaterShow(id, text, kDemoFloaterSeconds, 0, kind);
    };
    svcSetDemo(demo);
}
