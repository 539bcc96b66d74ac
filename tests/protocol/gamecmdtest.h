// The game-command handlers as a fresh process has them, with doubles for every subsystem they
// reach: the doubles record each call as a line ("windowOpen 6") and answer from a scripted
// player, options, entities, powers and sounds. Commands are written with the test-only
// writer, run through the game-command loop, and what the client sends is compared bit for
// bit with what the writer makes of the expected client commands.
#pragma once

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/staticdefine.h"
#include "gamecmdwriter.h"
#include "maplinktest.h"
#include "protocol/contactcmds.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/missionserver.h"
#include "protocol/playercmds.h"
#include "protocol/playersettings.h"
#include "protocol/socialcmds.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gctest {

using maptest::rec;

// An owning copy of a FloaterDesc: the text becomes a string, so a test can read it after the
// handler that made it has returned.
struct Floater {
    int entity;
    std::string text;
    uint32_t colour;
    int colours[3];
    float size, scale, duration;
    bool combat;
};

// Both what the doubles answer from and what they record. SetUp replaces it with a default Game,
// so nothing scripted or recorded carries over to the next test.
struct Game {
    std::vector<std::string> calls;
    // readBlock fills this, and TearDown releases its contents with groupsFree before the next
    // SetUp overwrites the struct.
    PlayerGroups groups{};
    bool hasGroups = true;
    int dbId = 0;
    int offerFlag = 0;
    int side = 0;
    bool villain = false;
    std::map<int, int> options;
    std::set<int> entities;
    int controlled = 0;
    std::map<int, std::string> namesByDbId;
    int level = -1;
    // The levels at which canBuyPower and canAssignBoost answer yes; while they are empty both
    // answer no.
    std::set<int> powerLevels, boostLevels;
    // Power id -> its texts; modIndex -> a template's (attacker, victim) texts.
    std::map<uint32_t, PowerCombatTexts> powers;
    // Used when powerCombatTexts is asked with a mod index of 0 or more; the pair holds the power
    // id and that index.
    std::map<std::pair<uint32_t, int>, PowerCombatTexts> templates;
    // Not owned: the text a test sets here must live as long as the handlers can ask for it.
    const char* editText = nullptr;
    bool costumeReadable = true;
    int soundFlags = 0;
    bool soundDisabled = false;
    uint32_t rentPeriod = 0;
    bool registrationMenu = false, costumeMenu = false;
    FloaterScales scales{1, 1, 1};
    std::vector<Floater> floaters;
    // The two answers of the last moral choice, kept so that a test can call one as a click would.
    void (*moralLeft)() = nullptr;
    void (*moralRight)() = nullptr;
    std::vector<std::string> contactResponses;
    // The options table: option i + 1 has bit count optionBits[i] (-1 a float option).
    bool hasOptionTable = true;
    std::vector<UserOption> userOptions;
    int dividers[8] = {};
    // Its size is also the number of windows that windowStateCount reports, and windowColour
    // indexes it without a range test, so a test has to size it before a handler goes through the
    // windows.
    std::vector<uint32_t> windowColours;
    std::map<int, int> windowModes;  // by window; missing: closed
    bool shapeshifted = false, bodyTypeChoice = false, respecTooLow = false;
    std::set<std::string> salvage;   // known salvage names
    // The id being edited; the default -1 equals no small id, so no such costume counts as open.
    int villainEdited = -1;
    FriendList friends;
    bool hasFriends = true;
    bool infoReadable = true;
    int featureVersion = -1;  // -1: no player record
    int pendingDownload = 0, playingArc = 0;
    int arcWriteResult = kArcSaveWritten;
    bool hasArchitect = true;
    ArchitectInventory architect{};
};

// A table of 113 options, one bit wide each but for a few wider and two float ones.
inline std::vector<UserOption> defaultUserOptions() {
    // Entries are pushed in id order from 1, so the option with id n stands at index n - 1;
    // userOption and setOption in the doubles index by that rule.
    std::vector<UserOption> table;
    for (int id = 1; id <= kUserOptionCount; ++id) {
        int bits = 1;
        // A negative bit count marks a float option, which optionsCommand writes as a float
        // instead of a bit field.
        if (id == 1 || id == 2) bits = -1;
        if (id == 35) bits = 2;
        if (id == 89 || id == 90) bits = 7;
        table.push_back(UserOption{id, "", 0, 0, bits});
    }
    return table;
}

inline Game& game() {
    // A local static in an inline function is one object for the whole test program. SetUp assigns
    // to it in place, so a reference to it stays valid from test to test.
    static Game g;
    return g;
}

inline void note(const std::string& line) { game().calls.push_back(line); }

inline bool called(const std::string& line) {
    // Matches whole lines, so windowOpen 3 does not match windowOpen 37, and says nothing about
    // order or repeats; compare game().calls itself where those matter.
    for (const std::string& c : game().calls)
        if (c == line) return true;
    return false;
}

// CLIENTINP_OPTIONS of the current table.
inline gcw::Command optionsCommand() {
    // Reads the table as it is now, so build the command after the test has set its values. The
    // fields follow the table with no ids between them: in the default table id 35 takes 2 bits
    // and id 89 takes 7.
    gcw::Fields fields;
    for (const UserOption& o : game().userOptions)
        fields.push_back(o.bitCount < 0 ? gcw::f32(o.floatValue) : gcw::bits(o.bitCount, uint32_t(o.value)));
    return {CLIENTINP_OPTIONS, fields};
}

// Fills a new service table and hands it over in one call near the end, so members not assigned
// here keep the defaults of GameCmdServices. The service lambdas capture nothing and reach the
// script through game(), which is why a test can change an answer after SetUp. Tests compare the
// noted lines as text, so changing a line's wording or the order of its values breaks the tests
// that expect it.
inline void installGameDoubles() {
    GameCmdServices s;
    s.chatMessage = [](const char* text, int type, float value, int source, const float* pair) {
        // The source is noted before the value although it comes after it in the call. Floats go
        // through std::to_string, which prints six decimals, so 1 appears as 1.000000.
        note("chat " + std::to_string(type) + " " + std::to_string(source) + " " + std::to_string(value) + " " +
             std::to_string(pair[0]) + " " + std::to_string(pair[1]) + " " + text);
    };
    s.plaquePopup = [](const char* t) { note(std::string("plaque ") + t); };
    s.titleSelectOpen = [](int a, int b) { note("title " + std::to_string(a) + " " + std::to_string(b)); };
    s.leagueWindowRefresh = [] { note("leagueRefresh"); };
    s.leagueWindowFree = [] { note("leagueFree"); };
    s.supergroupModeSwitch = [] { note("sgMode"); };
    s.sgRegistrationReset = [] { note("sgRegistrationReset"); };
    s.friendWindowSelectTab = [](const char* t) { note(std::string("friendTab ") + t); };
    s.friendListsRebuild = [] { note("friendLists"); };
    s.windowOpen = [](int w) { note("windowOpen " + std::to_string(w)); };
    s.startMenu = [](int m) { note("startMenu " + std::to_string(m)); };
    s.sgRegistrationMenu = [] { return game().registrationMenu; };
    s.sgCostumeMenu = [] { return game().costumeMenu; };
    s.contactCostumeWindowShrink = [](bool send) { note(std::string("costumeShrink ") + (send ? "1" : "0")); };
    s.dialogRemoveByButtons = [](void (*first)(), void (*second)()) {
        auto& d = rec().dialogs;
        // A dialog goes when both of its callbacks are the given functions; one matching button is
        // not enough. The call is noted even if nothing was removed.
        std::erase_if(d, [&](const maptest::Dialog& x) { return x.onYes == first && x.onNo == second; });
        note("dialogRemove");
    };
    s.dialogClearQueue = [](int c) { note("dialogClear " + std::to_string(c)); };
    s.moralChoice = [](const char* l, const char* r, const char* i1, const char* i2, void (*onL)(), void (*onR)()) {
        game().moralLeft = onL;
        game().moralRight = onR;
        note(std::string("moral ") + l + "|" + r + "|" + i1 + "|" + i2);
    };
    s.dialogEditText = [] { return game().editText; };
    s.badLocalCharacter = [] { note("badLocalCharacter"); };
    s.priorityAlert = [](const char* t, uint32_t c) { note(std::string("alert ") + t + " " + std::to_string(c)); };
    s.attentionText = [](const char* t, uint32_t c, int style) {
        char colour[16];
        // Eight hex digits with leading zeros, so 0xff00 reads 0000ff00; priorityAlert notes its
        // colour in decimal.
        std::snprintf(colour, sizeof colour, "%08x", c);
        note(std::string("attention ") + t + " " + colour + " " + std::to_string(style));
    };
    s.levelUpDisplayAtLeast = [](int st) { note("levelUpDisplay " + std::to_string(st)); };
    s.supportArticle = [](int id) { note("support " + std::to_string(id)); };
    s.setOption = [](int id, int v) {
        // The value goes to two places: the map that the option service reads at the end of this
        // function, and the table that userOption and optionsCommand read. An id outside the table
        // reaches the map alone.
        game().options[id] = v;
        if (id >= 1 && id <= int(game().userOptions.size())) game().userOptions[size_t(id - 1)].value = v;
        note("setOption " + std::to_string(id) + " " + std::to_string(v));
    };
    s.userOption = [](int id) -> UserOption* {
        auto& t = game().userOptions;
        // Ids run from 1 to the table's size; others, or a switched-off table, give null.
        // Otherwise the result points at the live entry, so a handler's write shows up in
        // optionsCommand.
        if (!game().hasOptionTable || id < 1 || id > int(t.size())) return nullptr;
        return &t[size_t(id - 1)];
    };
    s.dividersSet = [](const int p[8]) {
        // An array parameter is really a pointer, so the size is taken from the member array of 8
        // ints and not from p.
        std::memcpy(game().dividers, p, sizeof game().dividers);
        note("dividers");
    };
    s.dividersGet = [](int p[8]) { std::memcpy(p, game().dividers, sizeof game().dividers); };
    s.windowStateCount = [] { return int(game().windowColours.size()); };
    s.windowColour = [](int w) { return game().windowColours[size_t(w)]; };
    s.windowSetColour = [](int w, uint32_t c) { game().windowColours[size_t(w)] = c; };
    // The window's fields are a single packed number here, so an expected command needs one
    // pack(1, w) for the window.
    s.windowSendFields = [](Packet* p, int w) { pktSendBitsPack(p, 1, uint32_t(w)); };
    s.windowMode = [](int w) {
        auto it = game().windowModes.find(w);
        return it == game().windowModes.end() ? kWindowModeClosed : it->second;
    };
    s.windowStartShrinking = [](int w) {
        // The window stays in this mode until a test or windowSetMode changes it, as nothing here
        // finishes the shrinking.
        game().windowModes[w] = kWindowModeShrinking;
        note("windowShrink " + std::to_string(w));
    };
    s.windowSend = [](int w) { note("windowSend " + std::to_string(w)); };
    s.tradeInit = [](int partner) { note("tradeInit " + std::to_string(partner)); };
    s.tradeCancelled = [] { note("tradeCancelled"); };
    s.tradeClose = [] { note("tradeClose"); };
    s.combineResult = [](int side, int ok) { note("combine " + std::to_string(side) + " " + std::to_string(ok)); };
    s.storeOpen = [](int e, int n, const char* const* names) {
        std::string line = "store " + std::to_string(e) + " " + std::to_string(n);
        for (int i = 0; i < n; ++i) line += std::string(" ") + names[i];
        note(line);
    };
    s.salvageUseStatus = [](const char* n, int st, const char* m) {
        note(std::string("salvageStatus ") + n + " " + std::to_string(st) + " " + m);
    };
    s.salvageFind = [](const char* n) -> const void* {
        auto it = game().salvage.find(n);
        // The pointer leads to the name inside the set, whose elements keep their address while
        // they stay in it. salvageOpenConfirm casts it back to std::string, so the two doubles
        // must agree on the type.
        return it == game().salvage.end() ? nullptr : &*it;
    };
    s.salvageOpenConfirm = [](const void* sv) {
        note(std::string("salvageConfirm ") + (sv ? static_cast<const std::string*>(sv)->c_str() : "(none)"));
    };
    s.salvageOpenSelect = [](const char* n) { note(std::string("salvageSelect ") + n); };
    s.salvageOpenAddResult = [](const char* item, const char* kind, int amount) {
        note(std::string("salvageResult ") + item + " " + (kind ? kind : "(none)") + " " + std::to_string(amount));
    };
    s.itemKinds = []() -> const StaticDefine* {
        // Static, because the caller gets a pointer that has to outlive the call. The end row
        // closes the table; a kind without a row, such as 9, has no name to find.
        static const StaticDefine kinds[] = {staticDefineIntRows(), staticDefineInt("Salvage", 1),
                                             staticDefineInt("Recipe", 2), staticDefineEnd()};
        return kinds;
    };
    s.respecTooLow = [] { return game().respecTooLow; };
    s.trayAdd = [](const TrayObject* o) {
        note("trayAdd " + std::to_string(o->kind) + " " + std::to_string(o->powerSet) + " " + std::to_string(o->power) +
             " " + std::to_string(o->scale));
    };
    s.rewardTokenSet = [](const char* n, int v, bool second) {
        note(std::string("token ") + n + " " + std::to_string(v) + " " + (second ? "1" : "0"));
    };
    s.playerShapeshifted = [] { return game().shapeshifted; };
    s.tailorSetFullMode = [] { note("tailorFull"); };
    s.canChooseBodyType = [] { return game().bodyTypeChoice; };
    s.villainCostumeEditing = [](uint32_t i) { return game().villainEdited == int(i); };
    s.villainCostumeEdit = [](uint32_t i) { note("villainEdit " + std::to_string(i)); };
    s.friendWindowRefresh = [] { note("friendRefresh"); };
    s.emailListChanged = [] { note("emailChanged"); };
    s.emailAddHeader = [](uint32_t id, uint32_t time, const char* sender, const char* subject, uint32_t value, int flag) {
        note("emailHeader " + std::to_string(id) + " " + std::to_string(time) + " " + sender + "|" + subject + " " +
             std::to_string(value) + " " + std::to_string(flag));
    };
    s.emailSetMessage = [](uint32_t id, const char* body, const char* to) {
        note("emailMessage " + std::to_string(id) + " " + body + "|" + to);
    };
    s.emailSendResult = [] { note("emailSent"); };
    s.lfgClear = [] { note("lfgClear"); };
    s.lfgSetTotal = [](int total, bool more) { note("lfgTotal " + std::to_string(total) + (more ? " more" : "")); };
    s.lfgAddResult = [](const LfgResult* r) {
        note(std::string("lfg ") + r->name + " " + std::to_string(r->lfgStatus) + " " + std::to_string(r->teamSize) +
             " " + std::to_string(r->leagueSize) + " " + std::to_string(r->classIndex) + " " +
             std::to_string(r->originIndex) + " " + std::to_string(r->level) + " " + std::to_string(r->valueJ) + " " +
             std::to_string(r->valueP) + " " + r->comment + "|" + r->mapName);
    };
    s.windowSetMode = [](int w, int m) {
        game().windowModes[w] = m;
        note("windowMode " + std::to_string(w) + " " + std::to_string(m));
    };
    s.kioskBrowserSetText = [](const char* t) { note(std::string("browser ") + t); };
    s.playerFriends = []() -> FriendList* { return game().hasFriends ? &game().friends : nullptr; };
    s.entitySetPetState = [](int e, int st) { note("petState " + std::to_string(e) + " " + std::to_string(st)); };
    s.setBaseInteractTarget = [](int t) { note("baseTarget " + std::to_string(t)); };
    s.className = [](int i) -> const char* {
        static const char* const names[] = {"Blaster", "Tanker"};
        // Names exist for indexes 0 and 1; anything else gives null, which lets a test send an
        // unknown class. originName follows the same rule.
        return i >= 0 && i < 2 ? names[i] : nullptr;
    };
    s.originName = [](int i) -> const char* {
        static const char* const names[] = {"Science", "Magic"};
        return i >= 0 && i < 2 ? names[i] : nullptr;
    };
    s.combatStatsSet = [](const int* a, const int* v) {
        std::string line = "combatStats";
        for (int i = 0; i < 10; ++i) line += " " + std::to_string(a[i]) + ":" + std::to_string(v[i]);
        note(line);
    };
    s.storeClose = [] { note("storeClose"); };
    // The window's own blocks: one pack(1) each in these doubles.
    s.infoReceivePlayer = [](Packet* p) {
        // Returns before reading, so the block is left in the packet and the handler sees the
        // failure with the cursor still in front of it.
        if (!game().infoReadable) return false;
        note("infoPlayer " + std::to_string(pktGetBitsPack(p, 1)));
        return true;
    };
    s.infoReceiveSalvageDrops = [](Packet* p) {
        note("infoSalvage " + std::to_string(pktGetBitsPack(p, 1)));
        return true;
    };
    s.infoNotFound = [] { note("infoNotFound"); };
    s.infoSetStatsText = [](int flag, const char* label, const char* text) {
        note("infoText " + std::to_string(flag) + " " + label + "|" + text);
    };
    s.contactTaskforceTimeLimits = [](int a, int b, int c) {
        note("tfLimits " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    };
    s.contactFlashbackDetails = [](const char* a, const char* b, const char* c) {
        note(std::string("flashbackDetails ") + a + "|" + b + "|" + c);
    };
    s.baseEditSetMode = [](int m) { note("baseMode " + std::to_string(m)); };
    s.namePromptDone = [] { note("namePromptDone"); };
    s.newFeatureVersion = [](int* v) {
        // The output is left untouched when there is no version to give.
        if (game().featureVersion < 0) return false;
        *v = game().featureVersion;
        return true;
    };
    s.characterApplyLevelUp = [] { note("levelUp"); };
    s.missionSearchBegin = [](int c, const char* ctx, int a, int b) {
        note("searchBegin " + std::to_string(c) + " " + ctx + " " + std::to_string(a) + " " + std::to_string(b));
    };
    s.missionCommentsClearAll = [] { note("commentsClearAll"); };
    s.missionCommentsClear = [](int id) { note("commentsClear " + std::to_string(id)); };
    s.missionCommentAdd = [](int id, int flagA, int kind, const char* author, const char* text) {
        note("comment " + std::to_string(id) + " " + std::to_string(flagA) + " " + std::to_string(kind) + " " +
             (author ? author : "(none)") + "|" + text);
    };
    s.missionSearchSetArc = [](const MissionArcHeader* h) {
        // The two flags are joined without a space: flagA 1 and flagB 0 read 10. The values follow
        // in their own order and the text comes last.
        std::string line = "arc " + std::to_string(h->arcId) + " " + std::to_string(h->category) + " " +
                           std::to_string(h->flagA) + std::to_string(h->flagB);
        for (int v : h->values) line += " " + std::to_string(v);
        note(line + " " + h->text);
    };
    s.missionSearchAddText = [](int c, const char* t) { note("searchText " + std::to_string(c) + " " + t); };
    s.missionSearchEnd = [](int c) { note("searchEnd " + std::to_string(c)); };
    s.missionArcUnavailable = [](int id) { note("unavailable " + std::to_string(id)); };
    s.missionSaveArcLocally = [](int id, const char* t) { note("saveLocally " + std::to_string(id) + " " + t); };
    s.missionPendingDownload = [] { return game().pendingDownload; };
    s.missionClearPendingDownload = [] { game().pendingDownload = 0; };
    s.playerArcFolder = []() -> const char* { return "arcs"; };
    s.playerArcWrite = [](const char* text, const char* path, bool parse) {
        // The words parsed and built tell the two values of parse apart. The result is whatever
        // arcWriteResult holds, so a failed write can be scripted without touching a disk.
        note(std::string("arcWrite ") + path + (parse ? " parsed " : " built ") + text);
        return game().arcWriteResult;
    };
    s.architectOpenWindow = [] { note("architectOpen"); };
    s.missionPlayingArc = [] { return game().playingArc; };
    s.missionArcSetCompleted = [] { note("arcCompleted"); };
    s.souvenirSet = [](int id, const char* title, const char* text) {
        note("souvenir " + std::to_string(id) + " " + title + "|" + text);
    };
    s.playerArchitectInventory = []() -> ArchitectInventory* {
        return game().hasArchitect ? &game().architect : nullptr;
    };
    s.playerArcUnlockKey = [](const char* k) { note(std::string("unlock ") + k); };
    s.missionSearchInvalidArcs = [](int f, int g) { note("invalidArcs " + std::to_string(f) + " " + std::to_string(g)); };
    s.interfaceChanged = [] { note("interfaceChanged"); };
    s.chatChannelLine = [](const char* c, const char* t) { note(std::string("channelLine ") + c + " " + t); };
    s.chatChannelSystemLine = [](const char* c, const char* t, int type) {
        note(std::string("channelSystem ") + c + " " + t + " " + std::to_string(type));
    };
    s.chatChannelMessage = [](const char* c, const char* s2, const char* t) {
        note(std::string("channelMessage ") + c + " " + s2 + " " + t);
    };
    s.channelSearchRefresh = [] {};
    s.chatSettingsResend = [] { note("chatSettings"); };
    s.chatSetDefaultChannel = [](const char* c) { note(std::string("defaultChannel ") + c); };
    s.chatTabsUpdate = [] { note("chatTabsUpdate"); };
    s.chatTabsRemoveChannel = [](const char* c) { note(std::string("chatTabsRemove ") + c); };
    s.chatHandleChangedDialog = [] { note("handleChanged"); };
    s.petWindowUpdate = [](int pet, int stance, int action) {
        note("petWindow " + std::to_string(pet) + " " + std::to_string(stance) + " " + std::to_string(action));
    };
    s.playerGroups = []() -> const PlayerGroups* { return game().hasGroups ? &game().groups : nullptr; };
    s.playerLfgClear = [] {
        // Without groups the call has no effect, matching the null that playerGroups then returns.
        if (game().hasGroups) game().groups.lfgStatus = 0;
    };
    s.playerDbId = [] { return game().dbId; };
    s.playerOfferFlag = [] { return game().offerFlag; };
    s.playerSide = [] { return game().side; };
    s.playerIsVillain = [] { return game().villain; };
    s.entityExists = [](int i) { return game().entities.count(i) > 0; };
    s.isControlled = [](int i) { return game().controlled == i; };
    s.entityNameByDbId = [](int id) -> const char* {
        auto it = game().namesByDbId.find(id);
        return it == game().namesByDbId.end() ? nullptr : it->second.c_str();
    };
    s.floatNumber = [](const FloatNumber* n) {
        std::string line = "floatNumber " + std::to_string(n->source) + " " + std::to_string(n->target) + " " +
                           std::to_string(n->amount) + " " + n->text + " " + std::to_string(n->flag);
        if (n->hasPosition)
            for (float v : n->position) line += " " + std::to_string(v);
        note(line);
    };
    s.addFloater = [](const FloaterDesc* f) {
        // Goes to game().floaters and not to the calls, so floaters do not show in a comparison of
        // the call list.
        game().floaters.push_back(Floater{f->entity, f->text, f->colour, {f->colours[0], f->colours[1], f->colours[2]},
                                          f->size, f->scale, f->duration, f->combat});
    };
    s.floaterScales = [](FloaterScales* out) { *out = game().scales; };
    s.faceEntity = [](int e) { note("faceEntity " + std::to_string(e)); };
    s.faceLocation = [](const float* p) {
        note("faceLocation " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]));
    };
    s.clientStateChanged = [](int st, int f) { note("clientState " + std::to_string(st) + " " + std::to_string(f)); };
    s.characterLevel = [] { return game().level; };
    s.canBuyPower = [](int l) { return game().powerLevels.count(l) > 0; };
    s.canAssignBoost = [](int l) { return game().boostLevels.count(l) > 0; };
    s.preparePowerSelection = [] { note("preparePowers"); };
    s.selectBuild = [](int b, int l) { note("selectBuild " + std::to_string(b) + " " + std::to_string(l)); };
    s.powerCombatTexts = [](uint32_t id, int mod, PowerCombatTexts* out) {
        // The power's own texts are copied first. A negative mod stops there; otherwise the
        // template under the pair of id and mod replaces the two hit texts and leaves the other
        // members from the power. With no such template the answer is false although out already
        // holds the power's texts.
        auto p = game().powers.find(id);
        if (p == game().powers.end()) return false;
        *out = p->second;
        if (mod < 0) return true;
        auto t = game().templates.find({id, mod});
        if (t == game().templates.end()) return false;
        out->attackerHit = t->second.attackerHit;
        out->victimHit = t->second.victimHit;
        return true;
    };
    // The stand-in costume is one packed field.
    s.receiveSgCostume = [](Packet* p, bool registration) {
        if (!game().costumeReadable) return false;
        const uint32_t v = pktGetBitsPack(p, 1);
        note(std::string("costume ") + (registration ? "registration " : "supergroup ") + std::to_string(v));
        return true;
    };
    s.restorePlayerCostume = [] { note("restoreCostume"); };
    s.soundDisabled = [] { return game().soundDisabled; };
    s.play = [](const char* n, int owner, float v) {
        note(std::string("play ") + n + " " + std::to_string(owner) + " " + std::to_string(v));
    };
    s.fadeOwner = [](int owner, float f) { note("fade " + std::to_string(owner) + " " + std::to_string(f)); };
    s.playSpatial = [](const char* n, int owner, const int* p) {
        std::string line = std::string("spatial ") + n + " " + std::to_string(owner);
        for (int i = 0; i < 5; ++i) line += " " + std::to_string(p[i]);
        note(line);
    };
    s.soundFlags = [](const char*) { return game().soundFlags; };
    s.waypointsResend = [] { note("waypointsResend"); };
    s.waypointMove = [](int id, const float* p) {
        note("waypoint " + std::to_string(id) + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
             std::to_string(p[2]));
    };
    s.staticMapFog = [](const uint32_t* words, int nbits) {
        std::string line = "fog " + std::to_string(nbits);
        // The bit count is rounded up to whole words: 32 bits print one word, 33 print two and 0
        // print none.
        for (int i = 0; i < (nbits + 31) / 32; ++i) line += " " + std::to_string(words[i]);
        note(line);
    };
    s.visitedMapApply = [](const VisitedMap*) { note("mapApply"); };
    s.visitedMapSave = [](const VisitedMap*) { note("mapSave"); };
    s.missionDisplayRefresh = [] { note("missionRefresh"); };
    s.badgeDisplayRefresh = [] { note("badgeRefresh"); };
    s.tooltipFree = [](void*) { note("tooltipFree"); };
    s.contactDialogOpen = [](const ContactDialog*) { note("contactOpen"); };
    s.contactDialogClose = [] { note("contactClose"); };
    s.contactFinderOpen = [](const ContactFinder* f) {
        note("contactFinder " + std::to_string(f->npc) + " " + f->texts[0] + "|" + f->texts[1] + "|" + f->texts[2] +
             "|" + f->texts[3] + " " + std::to_string(f->unknownContact) + " " + std::to_string(f->b) + " " +
             std::to_string(f->c));
    };
    s.arenaRequestKioskList = [] { note("arenaKiosk"); };
    s.baseRentPeriod = [] { return game().rentPeriod; };
    s.popHelpTrigger = [](const char* t) { note(std::string("popHelp ") + t); };
    s.popHelpActivate = [](uint32_t n) { note("popHelpN " + std::to_string(n)); };
    commSetGameCmdServices(s);
    // Reads the same map that setOption writes, and an option not set there reads 0.
    svcSetOptions({.get = [](int id) {
        auto it = game().options.find(id);
        return it == game().options.end() ? 0 : it->second;
    }});
}

// The outcome of a run of commands: whether the loop reached the closing 0, and whether that
// was exactly the end of what was written.
struct RunResult {
    bool done;
    // True only together with done; false when the handlers read fewer or more bits than were
    // written.
    bool exact;
};

class GameCmdTest : public maptest::MapLinkTest {
protected:
    // The base goes first, since the rest builds on it. The script is renewed before the handlers
    // are reset and installed, and the doubles follow the install so that theirs is the table in
    // force. The new input packet comes last, so sentBits holds nothing from the setup.
    void SetUp() override {
        MapLinkTest::SetUp();
        game() = Game{};
        game().userOptions = defaultUserOptions();
        gameCmdsResetForTests();
        gameCmdsInstall();
        installGameDoubles();
        commNewInputPacket();
    }
    void TearDown() override {
        groupsFree(&game().groups);
        gameCmdsResetForTests();
        // The store is taken out of use before it is destroyed, so no lookup can reach freed
        // messages.
        localizedSetMainStore(nullptr);
        if (store_) destroyMessageStore(store_);
        store_ = nullptr;
        MapLinkTest::TearDown();
    }

    // The commands as one packet of that id through the loop.
    static RunResult run(const std::vector<gcw::Command>& commands, uint32_t packetId = 1) {
        // The commands are written to one packet and read from the copy that receivedCopy makes of
        // it. The id goes on the copy, as that is the packet the loop is given.
        Packet* sent = pktCreate(__FILE__, __LINE__);
        gcw::write(sent, commands);
        Packet* p = vtrtest::receivedCopy(sent);
        p->id = packetId;
        pktFree(sent);
        RunResult r{};
        r.done = commReceiveCommands(p, -1);
        // A handler that skips a field leaves the cursor short of bitLength, and this comparison
        // catches it even when the loop ended normally. It has to be made before the packet is
        // freed.
        r.exact = r.done && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
        pktFree(p);
        return r;
    }
    static void runOk(const std::vector<gcw::Command>& commands, uint32_t packetId = 1) {
        // A failed ASSERT returns from this function and not from the calling test, so the test
        // records the failure and goes on with its own checks.
        const RunResult r = run(commands, packetId);
        ASSERT_TRUE(r.done);
        ASSERT_TRUE(r.exact);
    }
    // A block of the player's update through a reader.
    static bool readBlock(const gcw::Fields& fields, void (*reader)(Packet*, PlayerGroups*)) {
        // Calls the reader directly and not through the command loop, so bare fields are put in
        // the packet. What was read stays in game().groups for the test to look at.
        Packet* sent = pktCreate(__FILE__, __LINE__);
        gcw::put(sent, fields);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        reader(p, &game().groups);
        const bool exact = !p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength;
        pktFree(p);
        return exact;
    }

    // What the client has put into its input packet, and what the writer makes of the
    // expected client commands, as bit strings.
    static std::string sentBits() {
        // Covers all that was put in since the last commNewInputPacket, so call clearSent between
        // steps to compare just the newest commands.
        Packet* input = commInputPacket();
        return vtrtest::bitString(input, input->stream.bitLength);
    }
    static std::string bitsOf(const std::vector<gcw::Command>& commands) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        gcw::write(p, commands, false);
        // Turned into bits the same way as in sentBits, so the two strings can be compared
        // directly.
        std::string out = vtrtest::bitString(p, p->stream.bitLength);
        pktFree(p);
        return out;
    }
    static void clearSent() { commNewInputPacket(); }

    static const maptest::Dialog& lastDialog() {
        // Returned when no dialog is recorded, so a failed expectation still gives the test a
        // valid object to read. Otherwise the reference leads into rec().dialogs and must be used
        // before that list changes.
        static const maptest::Dialog none{};
        EXPECT_FALSE(rec().dialogs.empty());
        return rec().dialogs.empty() ? none : rec().dialogs.back();
    }

    // Messages of the main store: "Key", "text" lines and their parameter types.
    void useMessages(const std::string& messages, const std::string& types) {
        // Meant for one call per test, since TearDown destroys the one store that store_ holds.
        // The texts and types are loaded before the store becomes the main one; an empty types
        // string skips the types, which suits texts without parameters.
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_, messages.c_str());
        if (!types.empty()) msReadTypesFromMemory(store_, types.c_str());
        localizedSetMainStore(store_);
    }

private:
    MessageStore* store_ = nullptr;
    // The command tables the program installed, put back after the resets of SetUp and TearDown.
    struct KeptCommandTables {
        // As part of a fixture member these are read when the fixture object is built, before
        // SetUp, and the destructor runs after TearDown. So the tables are saved before the resets
        // and doubles replace them, and set back after the last reset.
        GameCmdServices game = commGameCmdServices();
        PlayerCmdServices player = commPlayerCmdServices();
        ~KeptCommandTables() {
            commSetGameCmdServices(game);
            commSetPlayerCmdServices(player);
        }
    } keptCommands_;
};

}  // namespace gctest
