// The current target, the target commands, selection by name and assist.
#include "hud/targeting.h"
#include "core/standin.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "app/cmdcontrol.h"
#include "app/services.h"
#include "character/character.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entref.h"
#include "entity/entservices.h"
#include "hud/hudhooks.h"

namespace {

// The one selection all commands work on. A target may be held as an entity, as a database id with
// a name, or as a chat handle. lastTargetedPet is separate and survives a change or clearing of
// the target.
TargetSelection g_sel;
float g_confusionChance = kTargetConfusionDefault;

// dest must have room for kTargetNameSize bytes. Longer names are cut off and still terminated,
// and null becomes an empty name.
void copyName(char* dest, const char* src) {
    std::snprintf(dest, kTargetNameSize, "%s", src ? src : "");
}

void chatLine(const char* key, const char* param) {
    VTR_CALL_HOOK(svcChat(), systemMessage, localizedPrintf(key, param), kChatTypeCommandError);
}

bool ownCommandablePet(Entity* e) {
    return e && e->petFlag && VTR_CALL_HOOK(entSvcHud(), isPlayerPet, e);
}

// Any other entity leaves the noted pet alone, so the last one stays known after the player
// targets something else.
void notePet(Entity* e) {
    if (ownCommandablePet(e)) g_sel.lastTargetedPet = erGetRef(e);
}

// A search result that is no valid id becomes null here, which the callers treat as no match.
Entity* byServerId(int id) { return entServerIdValid(id) ? entFromIdValid(id) : nullptr; }

// Cycling goes on from the current target; otherwise, or with no entity targeted, the search
// starts from 0.
int startId(bool cycle) { return cycle && g_sel.target ? g_sel.target->serverId : 0; }

// A word names a key when it equals the key's translation or the key without its ending.
bool paramMatches(const char* word, const char* key) {
    if (strcasecmp(word, localizedPrintf(key)) == 0) return true;
    static constexpr char kEnding[] = "CommandParameter";
    // Every key passed in must end in "CommandParameter", as this length is unsigned and would
    // wrap for a shorter one. "enemyCommandParameter" leaves 5, so the untranslated word "enemy"
    // works too.
    const size_t n = std::strlen(key) - (sizeof kEnding - 1);
    // Comparing the length first keeps an abbreviation such as "en" from matching.
    return std::strlen(word) == n && strncasecmp(word, key, n) == 0;
}

}  // namespace

TargetSelection& targetSelection() { return g_sel; }
void targetResetForTests() {
    g_sel = TargetSelection{};
    g_confusionChance = kTargetConfusionDefault;
}

// Null changes nothing and gives 0. Otherwise the id, name and handle are emptied, so they cannot
// describe somebody else than the new entity.
int targetSetEntity(Entity* e) {
    if (!e) return 0;
    g_sel.target = e;
    g_sel.targetDbId = 0;
    g_sel.targetDbName[0] = g_sel.targetHandle[0] = '\0';
    notePet(e);
    return 1;
}

int targetSetById(const char* name, int dbId) {
    if (!dbId || !name) return 0;
    g_sel.target = nullptr;
    g_sel.targetHandle[0] = '\0';
    g_sel.targetDbId = dbId;
    copyName(g_sel.targetDbName, name);
    return 1;
}

// Sets the handle beside whatever is already selected; nothing else is cleared.
void targetSetHandle(const char* handle) { copyName(g_sel.targetHandle, handle); }

int targetSetByName(const char* handle, int dbId) {
    const HudHooks& h = hudHooks();
    if (!handle || !VTR_HOOK_INSTALLED(h, chatLoggedIn) || !h.chatLoggedIn()) return 0;
    // Has to come before the two assignments, since it empties the same fields. The database name
    // stays empty, so targetGetName gives null for such a target.
    targetClear();
    copyName(g_sel.targetHandle, handle);
    g_sel.targetDbId = dbId;
    return 1;
}

bool targetIsSet() { return g_sel.target || g_sel.targetDbId != 0 || g_sel.targetHandle[0]; }

int targetClear() {
    g_sel.target = nullptr;
    g_sel.targetDbId = 0;
    g_sel.targetDbName[0] = g_sel.targetHandle[0] = '\0';
    return 0;
}

// A present entity takes precedence over the stored id.
int targetGetDbId() { return g_sel.target ? g_sel.target->dbId : g_sel.targetDbId; }

const char* targetGetName() {
    if (g_sel.target) return g_sel.target->name;
    return g_sel.targetDbId && g_sel.targetDbName[0] ? g_sel.targetDbName : nullptr;
}

const char* targetGetHandle() { return g_sel.targetHandle[0] ? g_sel.targetHandle : nullptr; }

// Differs from targetSetEntity in two ways: null is accepted and drops the entity, and a stored
// id, name or handle is left in place.
void targetReplaceEntity(Entity* e) {
    g_sel.target = e;
    notePet(e);
}

void targetEntityFreed(Entity* e) {
    // Forgets the entity when it is the one being freed, so that no dangling pointer remains in
    // the selection.
    if (!e || g_sel.target != e) return;
    g_sel.target = nullptr;
    g_sel.targetDbId = 0;
    g_sel.targetHandle[0] = '\0';
}

void targetCommandSelect(bool cycle, bool reverse, int foe, int alive, int base, int pet, int team, const char* name) {
    if (VTR_CALL_HOOK(svcEntities(), cutsceneRunning)) return;
    const int id = targetSelectNext(startId(cycle), reverse, foe, alive, base, pet, team, name);
    // When nothing matches, the entity target is replaced by null, so a failed search also
    // deselects.
    targetReplaceEntity(byServerId(id));
}

void targetCommandParseArgs(bool cycle, bool reverse, const char* text) {
    // The tokenizer gets a writable copy, and the words, including the name passed on below, point
    // into it. It must live until the search is done.
    std::string line = text ? text : "";
    char* words[kTargetCustomWordsMax + 1] = {};
    // One word more than allowed tells that the line had too many.
    int count = tokenizeLine(line.data(), words, kTargetCustomWordsMax + 1, nullptr);
    if (count > kTargetCustomWordsMax) {
        chatLine("TooManyArguments", "");
        count = kTargetCustomWordsMax;
    }
    struct Key {
        const char* key;
        int* counter;
        int step;
    };
    // Opposite words cancel out: "enemy friend" leaves foe at 0, which is no filter.
    int foe = 0, alive = 0, base = 0, pet = 0, team = 0;
    const Key keys[] = {
        {"enemyCommandParameter", &foe, 1},      {"friendCommandParameter", &foe, -1},
        {"defeatedCommandParameter", &alive, -1}, {"aliveCommandParameter", &alive, 1},
        {"mypetCommandParameter", &pet, -1},      {"notmypetCommandParameter", &pet, 1},
        {"baseCommandParameter", &base, -1},      {"notbaseCommandParameter", &base, 1},
        {"teammateCommandParameter", &team, -1},  {"notteammateCommandParameter", &team, 1},
    };
    const char* name = nullptr;
    for (int i = 0; i < count; ++i) {
        bool matched = false;
        for (const Key& k : keys) {
            if (!paramMatches(words[i], k.key)) continue;
            *k.counter += k.step;
            matched = true;
            break;
        }
        // A word that is no keyword is taken as the name; with several, the last one counts.
        if (!matched) name = words[i];
    }
    // Reduces repeated words to a plain direction: "enemy enemy" counts to 2 and is passed as 1.
    const auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    targetCommandSelect(cycle, reverse, sign(foe), sign(alive), sign(base), sign(pet), sign(team), name);
}

void targetByName(const char* text) {
    const char* name = text ? text : "";
    const int id = targetSelectNext(startId(true), false, 0, 0, 0, 0, 0, name);
    Entity* e = byServerId(id);
    // The result is checked again before it is accepted. Here the name must contain the text with
    // matching case, and a miss keeps the current target.
    if (e && e != entPlayerPtr() && strstri(e->name, name)) {
        targetReplaceEntity(e);
        return;
    }
    chatLine("NoTargetMatch", name);
}

void targetAssist(const char* name) {
    if (g_serverTimeValues.pvpmap) return;
    Entity* ally = nullptr;
    Entity* player = entPlayerPtr();
    if (!name) {
        ally = g_sel.target;
        if (!ally || !ally->pchar) return;
    } else {
        // Looks for a living friend: -1 and 1 are the values the words "friend" and "alive"
        // produce in targetCommandParseArgs.
        ally = byServerId(targetSelectNext(0, false, -1, 1, 0, 0, 0, name));
        if (!ally || ally == player) {
            chatLine("NoAlliedTargetMatch", name);
            return;
        }
        if (!ally->pchar) return;
    }
    Entity* theirs = erGetEnt(ally->pchar->targetRef);
    // If the ally has no target that can be found, or is targeting the player, the selection stays
    // as it was.
    if (theirs && theirs != player) targetReplaceEntity(theirs);
}

float targetConfusionChance() { return g_confusionChance; }
void targetSetConfusionChance(float chance) { g_confusionChance = chance; }
