// The map link as a fresh process has it, with doubles for what it reaches above it: they
// record the dialogs, returns to the login screen, loading texts, chat lines and console lines
// the link produces, and stand in for the entity reader and the player.
#pragma once

#include "app/cmdcontrol.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/keybind.h"
#include "app/services.h"
#include "app/startup.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapservices.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "system/log.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace maptest {

// One check box of a recorded dialog. The caption is a copy, but flag still points at the variable
// the link gave, so a test can tick the box through it.
struct DialogCheck {
    std::string caption;
    int* flag;
    int optionId;
    void (*onChange)();
};

// A copy of a MapDialog as the link queued it. Texts are copied so that they outlast the call; the
// callbacks stay plain pointers, and a test presses a button by calling one.
struct Dialog {
    int kind = 0;
    std::string text;
    std::string button;
    void (*onYes)() = nullptr;
    int flags = 0;
    std::string secondButton;
    void (*onNo)() = nullptr;
    void (*onTimeout)() = nullptr;
    float timer = 0;
    float width = 0;
    std::vector<DialogCheck> checks;

    // What the queue runs when the timer passes 0.
    void timeOut() const {
        // A dialog without a timeout handler counts as answered no; with neither handler nothing
        // runs.
        if (onTimeout) onTimeout();
        else if (onNo) onNo();
    }
};

// Works in both directions: the doubles append what the link did, while fields such as
// gameStarted, quitTarget, playerName and chatAccepts are answers a test sets for the doubles to
// give.
struct Recorded {
    int quitToLogin = 0;
    std::vector<std::string> loginMessages;
    std::vector<Dialog> dialogs;
    std::vector<std::string> loadTexts;
    std::vector<std::string> chat;     // "type:text"
    std::vector<std::string> console;
    std::vector<std::string> logs;     // categorized log lines
    std::vector<std::string> calls;    // other services, by name
    int entityBlocks = 0;
    bool gameStarted = false;
    int quitTarget = -1;
    // Handed out as it is, so the string a test sets must outlive the link's use of it.
    const char* playerName = nullptr;
    int serverPositionId = 0;
    bool serverPositionPending = false;
    int target = 0;
    bool targetIsEntity = false;
    bool chatConnected = false;
    bool chatAccepts = true;
    std::vector<std::string> chatTokens;
};

// The doubles capture nothing and reach their record through here. As the function is inline, all
// sources of the test program share the one object.
inline Recorded& rec() {
    static Recorded r;
    return r;
}

// The tables the program installs once per process, as a test found them, put back when it is
// done: the resets below forget them, and a later test of the same process relies on them.
#define MAPTEST_SERVICE_TABLES(X)                                                                     \
    X(RenderQueue) X(Textures) X(Graphics) X(Ui) X(Widgets) X(Options) X(Sound) X(Animation) X(Costumes) \
    X(Hud) X(Fonts) X(Chat) X(Entities) X(Movement) X(World) X(Characters) X(Economy) X(CharCreate)   \
    X(Fx) X(Frontend) X(Missions) X(Bases) X(DevTools) X(Shell) X(Connections) X(Demo)

// Takes its copies through the member initializers when constructed, so it must exist before the
// first reset; the destructor installs them again.
class KeptTables {
public:
    KeptTables() = default;
    ~KeptTables() {
// For Ui this becomes svcSetUi(Ui_);
#define MAPTEST_RESTORE(name) svcSet##name(name##_);
        MAPTEST_SERVICE_TABLES(MAPTEST_RESTORE)
#undef MAPTEST_RESTORE
        commSetMapServices(map_);
    }
    KeptTables(const KeptTables&) = delete;
    KeptTables& operator=(const KeptTables&) = delete;

private:
// For Ui this declares Ui_, initialized from svcUi(). Stripping the reference makes the member a
// value; a reference would follow the table through the reset and have nothing left to restore.
#define MAPTEST_KEEP(name) std::remove_cvref_t<decltype(svc##name())> name##_ = svc##name();
    MAPTEST_SERVICE_TABLES(MAPTEST_KEEP)
#undef MAPTEST_KEEP
    MapLinkServices map_ = commMapServices();
};

// True when at least one line contains the piece, not only when a line equals it; an empty list
// gives false.
inline bool saw(const std::vector<std::string>& lines, const std::string& piece) {
    for (const std::string& s : lines)
        if (s.find(piece) != std::string::npos) return true;
    return false;
}

class MapLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The packet trace and the link's log lines go to a folder of the test's own.
        logInit(logDir_.path().c_str());
        // Resets come before the installs, which they would otherwise undo. The doubles go in
        // after commInstallServices() so that theirs are the map and chat services left in place.
        resetAll();
        cmdControlInstall();
        cmdGameInit();
        commInstallServices();
        installDoubles();
        conSetLinePrinter([](const char* line) { rec().console.emplace_back(line); });
        // Category 3 with the text "lost" is kept as "3 lost".
        logSetCallback([](int category, const char* text) {
            rec().logs.push_back(std::to_string(category) + " " + text);
        });
    }
    // Pending log lines are flushed while the callback and the folder still exist. The callbacks
    // are then removed before the reset, so that nothing it prints lands in the fresh record.
    void TearDown() override {
        logFlush();
        logSetCallback(nullptr);
        conSetLinePrinter(nullptr);
        resetAll();
    }

    // Clears the record too, so a derived fixture sets its answers in rec() after
    // MapLinkTest::SetUp(), not before.
    static void resetAll() {
        rec() = Recorded{};
        commResetForTests();
        commReceiveResetForTests();
        commResetMapServices();
        cmdControlResetForTests();
        svcResetAll();
        keybindResetForTests();
        cmdGameResetForTests();
        conResetForTests();
        cmdServerIndexClear();
        cmdServerNamesClear();
        startupResetSwitches();
    }

    static void installDoubles() {
        MapLinkServices s;
        // The test server's entity block is one packed count.
        s.receiveEntities = [](Packet* p, bool) {
            // The count is dropped, but it must be read: the cursor has to stand behind it for
            // whatever follows in the packet.
            pktGetBitsPack(p, 1);
            ++rec().entityBlocks;
            return true;
        };
        s.gameStarted = [] { return rec().gameStarted; };
        s.playerQuitTarget = [] { return rec().quitTarget; };
        s.playerName = [] { return rec().playerName; };
        s.serverPositionId = [] { return rec().serverPositionId; };
        s.serverPositionPending = [] { return rec().serverPositionPending; };
        // The id is written even when the target is no entity; the return value tells the two
        // cases apart.
        s.currentTarget = [](int* id) {
            *id = rec().target;
            return rec().targetIsEntity;
        };
        s.loadUpdate = [](const char* text) { rec().loadTexts.emplace_back(text); };
        s.quitToLogin = [] { ++rec().quitToLogin; };
        s.loginMessage = [](const char* text) { rec().loginMessages.emplace_back(text); };
        s.dialogQueue = [](const MapDialog* d) {
            Dialog r{};
            r.kind = d->kind;
            // Null texts become empty ones, since a std::string must not be built from a null
            // pointer.
            r.text = d->text ? d->text : "";
            r.button = d->button ? d->button : "";
            r.onYes = d->onYes;
            r.flags = d->flags;
            r.secondButton = d->secondButton ? d->secondButton : "";
            r.onNo = d->onNo;
            r.onTimeout = d->onTimeout;
            r.timer = d->timerSeconds;
            r.width = d->width;
            // The count is capped at the size limit for checks, so a dialog claiming more never
            // leads past it.
            for (int i = 0; i < d->checkCount && i < kMapDialogChecksMax; ++i)
                r.checks.push_back(DialogCheck{d->checks[i].caption ? d->checks[i].caption : "", d->checks[i].flag,
                                               d->checks[i].optionId, d->checks[i].onChange});
            rec().dialogs.push_back(r);
        };
        s.doorExit = [] { rec().calls.emplace_back("doorExit"); };
        s.setControlSuspended = [](bool on) { rec().calls.push_back(std::string("suspend ") + (on ? "1" : "0")); };
        // Entity 7 gives "control 7 input" when takes is set, else "control 7".
        s.controlEntity = [](int id, Packet*, bool takes) {
            rec().calls.push_back("control " + std::to_string(id) + (takes ? " input" : ""));
        };
        s.controlOwnEntity = [] { rec().calls.emplace_back("controlOwn"); };
        s.chatConnected = [] { return rec().chatConnected; };
        // Tokens are recorded even when chatAccepts makes the answer a refusal.
        s.chatReceive = [](char** tokens, int count) {
            for (int i = 0; i < count; ++i) rec().chatTokens.emplace_back(tokens[i]);
            return rec().chatAccepts;
        };
        s.windowCloseAll = [] { rec().calls.emplace_back("windowCloseAll"); };
        commSetMapServices(s);
        // Type 4 with the text "hi" is kept as "4:hi". The other chat services stay unset.
        svcSetChat({.systemMessage = [](const char* text, int type) {
            rec().chat.push_back(std::to_string(type) + ":" + text);
        }});
    }

    // Members are built before SetUp() runs, so this holds the tables from before the first
    // resetAll(), and it restores them after TearDown() has reset everything again.
    KeptTables kept_;  // first: it goes after everything else
    vtrtest::ScopedSettingsFolder settings_;
    vtrtest::TempDir logDir_;
};

}  // namespace maptest
