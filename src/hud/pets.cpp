// The pet list and the pet commands.
#include "hud/pets.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "app/services.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/petsbuilds.h"
#include "character/powerdefs.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "entity/entseq.h"
#include "entity/enttext.h"
#include "entity/teamup.h"
#include "entity/tray.h"
#include "frontend/useroptions.h"
#include "hud/activate.h"
#include "hud/buffs.h"
#include "hud/cmdline.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "ui/uiwindows.h"
#include "widgets/uiworldclick.h"

namespace {

// Owns the pets in display order. Other code holds raw PetEntry pointers, and because each entry
// has its own allocation those survive the sort and vector growth. Only petListRemove and
// petListClear end an entry's life.
std::vector<std::unique_ptr<PetEntry>> g_pets;
// Entries point into these groups through PetEntry::group. A group is therefore kept after its
// last pet is removed, and the whole set goes only in petListClear, together with the entries.
std::vector<std::unique_ptr<PetGroup>> g_groups;
// Set when membership or a name changes; petListUpdateNames returns at once while it is false. A
// change that affects order or labels has to set it, or the old names stay.
bool g_dirty = false;

// Pairs a command value with the message key of its word. rowMatches also uses the key itself as a
// fallback word, so the "CommandParameter" ending matters.
struct CommandRow {
    int value;
    const char* wordKey;
};
constexpr CommandRow kStances[] = {
    {1, "PassiveCommandParameter"}, {2, "DefensiveCommandParameter"}, {3, "AggressiveCommandParameter"}};
constexpr CommandRow kActions[] = {
    {kPetActionAttack, "AttackCommandParameter"}, {kPetActionGoto, "GotoCommandParameter"},
    {kPetActionFollow, "FollowCommandParameter"}, {kPetActionStay, "StayCommandParameter"},
    {kPetActionSpecial, "SpecialCommandParameter"}, {kPetActionDismiss, "DismissCommandParameter"}};
// Bits 0 to 3 and bit 6, that is 1 + 2 + 4 + 8 + 64 = 79. Bits 4 and 5 do not block pet commands.
constexpr int kBadStatusBits = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6);

// Does nothing when no chat hook is installed. The key is localized here, so callers pass message
// keys, and the optional param fills the message's placeholder.
void fail(const char* key, const char* param = nullptr) {
    if (VTR_HOOK_INSTALLED(svcChat(), systemMessage))
        svcChat().systemMessage(param ? localizedPrintf(key, param) : localizedPrintf(key), kChatTypeCommandError);
}

// Truncates to fit and terminates for a non-zero size; a null source gives an empty string.
void copyText(char* dest, size_t size, const char* src) { std::snprintf(dest, size, "%s", src ? src : ""); }

// Entries keep an entity reference instead of a pointer, so it is looked up at each use. A null
// result means the entity is gone while its entry may still be listed.
Entity* entityOf(const PetEntry* p) { return p ? erGetEnt(p->entity) : nullptr; }
const BasePower* creatingPower(const Entity* e) { return e && e->pchar ? e->pchar->creatingPower : nullptr; }
bool alive(const Entity* e) { return e && e->pchar && e->pchar->attrCur.fHitPoints > 0; }
// Being dismissable and being commandable hang on different flags, so a pet can be one without the
// other. takesCommand asks for both when the action is a dismissal.
bool dismissable(const Entity* e) { return e && (e->entFlags & kEntFlagPet2); }
bool commandableFlag(const Entity* e) { return e && ((e->entFlags & kEntFlagPet1) || e->petFlag); }

// The hook's three outputs are required by its signature but not used; only its return value
// counts here.
bool inArena() {
    bool rule = false;
    int period = 0;
    uint32_t start = 0;
    return VTR_CALL_HOOK(hudHooks(), arenaEvent, &rule, &period, &start);
}

// Reports the failure itself, so a caller that gets true just returns and adds no second message.
bool badStatus() {
    const Entity* player = entPlayerPtr();
    if (player && (player->statusValue & kBadStatusBits)) {
        fail("PetCommandFailBadStatus");
        return true;
    }
    return false;
}

// A substring test on the numbered label: "Imp" finds both "Imp 1" and "Imp 2", while "Imp 2"
// singles out the second.
bool matchesName(const PetEntry* p, const char* text) { return text && strstri(p->displayName, text); }
// group->name is a message key, so it is localized before the comparison; the player's text is
// matched against the displayed power name.
bool matchesPower(const PetEntry* p, const char* text) {
    return text && p->group && strstri(localizedPrintf(p->group->name), text);
}

Entity* currentPet() { return erGetEnt(targetSelection().lastTargetedPet); }

void sendCommand(int serverId, int stance, int action, const float* location) {
    uiNet_sendPetcommand(uint32_t(serverId), stance, action, location);
}

// The entry takes the command; a dismissed pet stops being the target and the current pet.
void apply(PetEntry* p, int stance, int action) {
    // -1 means "not given" and leaves the entry's value alone, so a stance-only command keeps the
    // current action and the reverse.
    if (stance != -1) p->stance = stance;
    if (action != -1) p->action = action;
    if (action != kPetActionDismiss) return;
    // The entry stays listed after a dismissal. The mark makes uniform's first pass ignore it
    // until petListAdd reuses the entry or petListRemove drops it.
    p->dismissed = 1;
    Entity* e = entityOf(p);
    if (e && targetSelection().target == e) targetReplaceEntity(nullptr);
    if (e && currentPet() == e) targetSelection().lastTargetedPet = 0;
}

bool takesCommand(Entity* e, int action) {
    return entIsCommandablePet(e) && (action != kPetActionDismiss || dismissable(e));
}

// Accepts part of the localized word or part of the key without its ending.
// "PassiveCommandParameter" is cut to "Passive", so "pass" works whatever the language.
bool rowMatches(const char* word, const char* key) {
    if (strstri(localizedPrintf(key), word)) return true;
    static constexpr char kEnding[] = "CommandParameter";
    char bare[64];
    copyText(bare, sizeof bare, key);
    if (char* end = std::strstr(bare, kEnding)) *end = 0;
    return strstri(bare, word) != nullptr;
}

// A goto needs a point in the world, so the command is parked in a tray object until one is
// picked. The fields are borrowed: slotNum holds the target kind, ipow the action, iset the stance
// and command the name or power text. The petCommandAtLocation hook set in petsInstall unpacks
// them in the same way, so both must change together.
void startGoto(int kind, const char* text, int stance) {
    TrayObj obj{};
    obj.type = kTrayItemType_PetCommand;
    obj.scale = 1.0f;
    obj.slotNum = kind;
    obj.ipow = kPetActionGoto;
    obj.iset = stance;
    copyText(obj.command, sizeof obj.command, text);
    trayLocationPickStart(&obj);
    trayLocationPickRange();
}

// Without the hook the result is 0 for a name of 1 to kPetRenameMax bytes and 1 for a null, empty
// or longer one.
int nameValidate(const char* name) {
    if (VTR_HOOK_INSTALLED(hudHooks(), nameValidate)) return hudHooks().nameValidate(name, false, kPetRenameMax);
    return name && *name && std::strlen(name) <= size_t(kPetRenameMax) ? 0 : 1;
}

bool renameOne(Entity* e, const char* name) {
    // Results 0, 3 and 4 are accepted. The name must also pass the command test, because names are
    // later put inside quoted macro text.
    const int result = nameValidate(name);
    if ((result != 0 && result != 3 && result != 4) || !petNameSafeForCommand(name)) {
        fail("InvalidName");
        return false;
    }
    uiNet_sendPetrename(name, uint32_t(e->serverId));
    // The local entity takes the name without waiting for a reply. The dirty flag then lets the
    // next petListUpdateNames rebuild the labels and their numbers.
    entTextSet(&e->petName, name);
    g_dirty = true;
    return true;
}

// A group without a power stands for the whole list, so every entry counts as its member.
// petCommandPrepareGoto treats such a group as "all" too.
bool groupMember(const PetEntry* p, const PetGroup* g) { return !g->power || p->group == g; }

// Tells whether a group's members share one value, and corrects the group's own copy when they
// agree on another. With the group at 2 and members at 3 and 3, the first pass fails, the second
// finds 3, stores it in the group and returns true. Members at 2 and 3 return false and leave the
// group as it was. Get must return a reference, since the result is assigned through it.
template <class Get>
bool uniform(PetGroup* g, Get get) {
    if (!g) return false;
    // Stays true when no member qualifies, so a group with nothing to compare counts as uniform
    // and keeps its value.
    bool agree = true;
    for (const auto& p : g_pets) {
        Entity* e = entityOf(p.get());
        if (!groupMember(p.get(), g) || !e || p->dismissed || !entIsCommandablePet(e)) continue;
        if (get(*p) != get(*g)) agree = false;
    }
    if (agree) return true;
    int shared = -1;
    for (const auto& p : g_pets) {
        if (!groupMember(p.get(), g) || !entityOf(p.get())) continue;
        if (shared == -1) shared = get(*p);
        else if (get(*p) != shared) return false;
    }
    if (shared == -1) return false;
    get(*g) = shared;
    return true;
}

}  // namespace

// ---- Pet tests

bool entityIsMastermind() {
    const Entity* player = entPlayerPtr();
    const CharacterClass* cls = player && player->pchar ? player->pchar->characterClass : nullptr;
    return cls && cls->pchName && strcasecmp(cls->pchName, "Class_Mastermind") == 0;
}

// Owner and creator must both be the local player, and the allegiance must still match, so a pet
// that has changed sides fails the test and takes no commands.
bool entIsPlayerPet(Entity* e) {
    Entity* player = entPlayerPtr();
    if (!e || !e->pchar || !player || !player->pchar) return false;
    const EntSeqData* seq = entSeqData(e->seq);
    if (!seq || !seq->type || seq->type->notSelectable) return false;
    if (erGetEnt(e->erOwner) != player || erGetEnt(e->erCreator) != player) return false;
    return e->pchar->allegiance == player->pchar->allegiance && entity_IsPet(e);
}

bool entIsCommandablePet(Entity* e) { return entIsPlayerPet(e) && commandableFlag(e); }

// Unlike entIsPlayerPet this does not involve the local player: the creator may be any player. The
// team and league tests build on it and then narrow down the creator.
bool entIsOwnedPetSelectable(Entity* e) {
    if (!e || !e->pchar) return false;
    Entity* owner = erGetEnt(e->erOwner);
    Entity* creator = erGetEnt(e->erCreator);
    if (!owner || !creator || entKind(creator) != kEntKindPlayer || !owner->pchar) return false;
    return e->pchar->allegiance == owner->pchar->allegiance && entity_IsPet(e) && entIsSelectable(e);
}

bool entIsTeamPet(Entity* e) {
    if (!entIsOwnedPetSelectable(e)) return false;
    Entity* creator = erGetEnt(e->erCreator);
    Entity* player = entPlayerPtr();
    // The player's own pets count even without a team, because the creator is compared before
    // membership is asked. A null player yields false.
    return creator == player || (player && team_IsMember(player, creator->dbId));
}

bool entIsLeaguePet(Entity* e) {
    if (!entIsOwnedPetSelectable(e)) return false;
    Entity* creator = erGetEnt(e->erCreator);
    Entity* player = entPlayerPtr();
    return creator == player || (player && league_IsMember(player, creator->dbId));
}

PetEntry* petEntryFind(const Entity* e) {
    if (!e) return nullptr;
    for (const auto& p : g_pets)
        if (entityOf(p.get()) == e) return p.get();
    return nullptr;
}

bool petListContains(const Entity* e) { return petEntryFind(e) != nullptr; }

// ---- The list

int petListCount() { return int(g_pets.size()); }
PetEntry* petListEntry(int index) {
    return index >= 0 && index < petListCount() ? g_pets[size_t(index)].get() : nullptr;
}

// Finds the group by power pointer or creates it, so it does not return null. Pets without a power
// share a single group, whose name is chosen once, when it is created, from whether the player is
// then in the arena.
PetGroup* petGroupFor(const BasePower* power) {
    for (const auto& g : g_groups)
        if (g->power == power) return g.get();
    auto g = std::make_unique<PetGroup>();
    g->power = power;
    copyText(g->name, sizeof g->name,
             power && power->pchDisplayName ? power->pchDisplayName : inArena() ? "ARENA" : "ZoneEventPet");
    g_groups.push_back(std::move(g));
    return g_groups.back().get();
}

void petListAdd(int serverId) {
    // A full list takes no new pet; only pending name changes are worked off.
    if (petListCount() >= kPetListMax) return petListUpdateNames();
    Entity* e = entServerIdValid(serverId) ? entFromIdValid(serverId) : nullptr;
    for (const auto& p : g_pets) {
        if (p->serverId != serverId) continue;
        // A known server id never makes a second entry. Only a changed name is taken over, and the
        // label follows at the next petListUpdateNames.
        if (e && e->petName && std::strcmp(e->petName, p->baseName) != 0) {
            copyText(p->baseName, sizeof p->baseName, e->petName);
            g_dirty = true;
        }
        return;
    }
    if (!e) return;
    const BasePower* power = creatingPower(e);
    PetEntry* entry = nullptr;
    for (const auto& p : g_pets) {
        Entity* old = entityOf(p.get());
        // A pet of the same power that is dead or gone gives its entry to the newcomer, so a
        // resummoned pet takes the old place instead of adding a row.
        if (p->group && p->group->power == power && !alive(old)) {
            entry = p.get();
            break;
        }
    }
    const int mode = windowGetMode(kWdwPetWindow);
    // The window opens only when it is closed or closing, for a mastermind with the option on or
    // for any pet that carries a command flag.
    if ((mode == kWdwClosed || mode == kWdwShrinking) &&
        ((optionGet(kOptionIdShowPets) && entityIsMastermind()) || commandableFlag(e)))
        windowSetMode(kWdwPetWindow, kWdwGrowing);
    std::unique_ptr<PetEntry> made;
    if (!entry) {
        made = std::make_unique<PetEntry>();
        entry = made.get();
    }
    entry->serverId = serverId;
    entry->entity = erGetRef(e);
    entry->group = petGroupFor(power);
    // The starting stance is 2, the Defensive row of kStances. A reused entry is reset as well, so
    // nothing of the former pet's orders remains.
    entry->stance = 2;
    entry->action = 2;
    entry->dismissed = 0;
    copyText(entry->baseName, sizeof entry->baseName, e->petName);
    // A reused entry with a non-zero slot keeps it: if slot 1 of 0, 1, 2 dies, its successor is
    // slot 1 again. Slot 0 also means "not assigned", so such an entry searches for the lowest
    // free slot; it leaves itself out and can get 0 back.
    if (entry->groupSlot == 0) {
        for (int slot = 0; slot < kPetListMax; ++slot) {
            const bool used = std::any_of(g_pets.begin(), g_pets.end(), [&](const auto& p) {
                return p.get() != entry && p->group == entry->group && p->groupSlot == slot;
            });
            if (!used) {
                entry->groupSlot = slot;
                break;
            }
        }
    }
    // Pushed only after the slot search and after the group is set, because the sort in
    // petListUpdateNames reads both.
    if (made) g_pets.push_back(std::move(made));
    g_dirty = true;
    petListUpdateNames();
}

void petListRemove(int serverId) {
    const auto gone = std::remove_if(g_pets.begin(), g_pets.end(), [&](const auto& p) { return p->serverId == serverId; });
    if (gone == g_pets.end()) return;
    g_pets.erase(gone, g_pets.end());
    g_dirty = true;
}

void petListClear() {
    g_pets.clear();
    g_groups.clear();
    g_dirty = false;
}

// Writes both values as they come; unlike apply, -1 has no special meaning here. An unknown id is
// ignored.
void petListSetStanceAction(int serverId, int stance, int action) {
    for (const auto& p : g_pets)
        if (p->serverId == serverId) {
            p->stance = stance;
            p->action = action;
            return;
        }
}

void petListSetDirty() { g_dirty = true; }

// Sorts first and numbers afterwards, so the numbers follow the displayed order. Indexes into the
// list may point to other pets after this call.
void petListUpdateNames() {
    if (!g_dirty) return;
    g_dirty = false;
    std::stable_sort(g_pets.begin(), g_pets.end(), [](const auto& a, const auto& b) {
        const bool goneA = !entityOf(a.get()), goneB = !entityOf(b.get());
        // Entries whose entity is gone come first, then pets with a power, by power name and slot,
        // and last those without one. The final comparison by server id keeps equal labels in a
        // fixed order.
        if (goneA != goneB) return goneA;
        const BasePower* pa = a->group ? a->group->power : nullptr;
        const BasePower* pb = b->group ? b->group->power : nullptr;
        if (!pa != !pb) return pa != nullptr;
        if (pa) {
            const int byName = std::strcmp(pa->pchName ? pa->pchName : "", pb->pchName ? pb->pchName : "");
            if (byName) return byName < 0;
            return a->groupSlot < b->groupSlot;
        }
        const int byName = std::strcmp(a->displayName, b->displayName);
        if (byName) return byName < 0;
        return a->serverId < b->serverId;
    });
    std::vector<bool> numbered(g_pets.size(), false);
    for (size_t i = 0; i < g_pets.size(); ++i) {
        PetEntry* p = g_pets[i].get();
        Entity* e = entityOf(p);
        if (numbered[i] || !e) continue;
        // A dead or unnamed pet shows its entity name and takes no part in the numbering.
        if (!e->petName || !alive(e)) {
            copyText(p->displayName, sizeof p->displayName, e->name);
            copyText(p->baseName, sizeof p->baseName, e->name);
            continue;
        }
        // Three living pets named "Imp" become "Imp 1", "Imp 2" and "Imp 3": the inner loop labels
        // the later ones from 2 up and marks them as done, and this first one gets its 1 only if n
        // grew. A single "Imp" stays without a number.
        int n = 1;
        for (size_t k = i + 1; k < g_pets.size(); ++k) {
            Entity* other = entityOf(g_pets[k].get());
            if (numbered[k] || !alive(other) || !other->petName || std::strcmp(other->petName, e->petName) != 0) continue;
            numbered[k] = true;
            std::snprintf(g_pets[k]->displayName, kPetNameSize, "%s %i", e->petName, ++n);
            copyText(g_pets[k]->baseName, kPetNameSize, e->petName);
        }
        if (n > 1) std::snprintf(p->displayName, kPetNameSize, "%s %i", e->petName, 1);
        else copyText(p->displayName, sizeof p->displayName, e->petName);
        copyText(p->baseName, sizeof p->baseName, e->petName);
    }
}

bool petGroupUniformAction(PetGroup* group) {
    return uniform(group, [](auto& x) -> int& { return x.action; });
}
bool petGroupUniformStance(PetGroup* group) {
    return uniform(group, [](auto& x) -> int& { return x.stance; });
}

// ---- Commands

const char* petCommandParse(const char* words, int* stance, int* action) {
    *stance = -1;
    *action = -1;
    // A new command cancels a location pick still waiting, even if its words then turn out to be
    // invalid.
    trayPendingClear();
    char buf[256];
    // strtok writes into its input, so it works on a copy. Null words become an empty string and
    // end in PetCommandNoMatchFound.
    copyText(buf, sizeof buf, words);
    const char* parts[3] = {};
    int count = 0;
    for (char* tok = std::strtok(buf, " \t"); tok; tok = std::strtok(nullptr, " \t")) {
        // At most two words, one stance and one action in either order; a third is refused before
        // anything is matched.
        if (count == 2) return "PetCommandFailTooManyArgs";
        parts[count++] = tok;
    }
    bool any = false;
    for (int w = 0; w < count; ++w) {
        for (const CommandRow& row : kStances) {
            if (!rowMatches(parts[w], row.wordKey)) continue;
            // A word that fits two rows is refused like two words would be: "ss" is in both
            // "Passive" and "Aggressive". The outputs may already be partly set when an error is
            // returned.
            if (*stance != -1) return "PetCommandFailMultiStance";
            *stance = row.value;
            any = true;
        }
        for (const CommandRow& row : kActions) {
            if (!rowMatches(parts[w], row.wordKey)) continue;
            if (*action != -1) return "PetCommandFailMultiAction";
            *action = row.value;
            any = true;
        }
    }
    return any ? nullptr : "PetCommandNoMatchFound";
}

void petCommand(int kind, const char* text, const char* words) {
    if (g_pets.empty()) return fail("PetCommandFailNoPets");
    int stance = -1, action = -1;
    if (const char* error = petCommandParse(words, &stance, &action)) return fail(error);
    // Nothing is sent yet for a goto. The stance travels with the pick and both go out together
    // from petCommandDispatch once a location is chosen.
    if (action == kPetActionGoto) return startGoto(kind, text, stance);
    petCommandDispatch(action, nullptr, text, kind, stance);
}

void petCommandDispatch(int action, const float* location, const char* text, int kind, int stance) {
    if (kind == kPetTargetCurrent) {
        Entity* pet = currentPet();
        if (!pet) return fail("PetCommandFailNoTarget");
        if (badStatus()) return;
        // The server id is taken before apply, which may clear the target and the current pet on a
        // dismissal.
        const int serverId = pet->serverId;
        for (const auto& p : g_pets)
            if (p->serverId == serverId && takesCommand(entityOf(p.get()), action)) apply(p.get(), stance, action);
        return sendCommand(serverId, stance, action, location);
    }
    if (badStatus()) return;
    bool any = false;
    for (int i = petListCount() - 1; i >= 0; --i) {
        PetEntry* p = g_pets[size_t(i)].get();
        Entity* e = entityOf(p);
        if (!e) continue;
        bool handled = false;
        if (kind == kPetTargetAll)
            handled = action == kPetActionDismiss ? dismissable(e) : entIsCommandablePet(e);
        else
            handled = (kind == kPetTargetName ? matchesName(p, text) : matchesPower(p, text)) && takesCommand(e, action);
        if (!handled) continue;
        any = true;
        const int serverId = p->serverId;
        apply(p, stance, action);
        sendCommand(serverId, stance, action, location);
    }
    // Only name and power searches report that nothing matched; a command to all stays silent.
    if (!any && kind == kPetTargetName) fail("PetCommandFailNoNameMatch", text ? text : "");
    if (!any && kind == kPetTargetPower) fail("PetCommandFailNoPowerMatch", text ? text : "");
}

// Not a silent query: it also shows the failure message when the player's status blocks commands.
bool petCommandStatusOk() { return !badStatus(); }

void petGiveInspiration(const char* petName, const TrayObj* inspiration) {
    const auto give = VTR_HOOK_MEMBER(hudHooks(), giftGive);
    if (!inspiration || !give) return;
    if (!petName) {
        Entity* target = targetSelection().target;
        if (entIsCommandablePet(target)) give(target->serverId, inspiration);
        return;
    }
    for (const auto& p : g_pets) {
        Entity* e = entityOf(p.get());
        if (e && matchesName(p.get(), petName) && entIsCommandablePet(e)) give(e->serverId, inspiration);
    }
}

void petCommandPrepareGoto(PetEntry* pet, PetGroup* group) {
    if (pet) {
        // The pick finishes later through kPetTargetCurrent, which looks the pet up in
        // lastTargetedPet, so that has to be set before the pick starts.
        if (Entity* e = entityOf(pet)) targetSelection().lastTargetedPet = erGetRef(e);
        return startGoto(kPetTargetCurrent, nullptr, -1);
    }
    if (group && group->power) {
        char name[32];
        // The localized name is stored because matchesPower compares localized text. A name cut to
        // 31 bytes is still found, since a substring is enough.
        copyText(name, sizeof name, localizedPrintf(group->name));
        return startGoto(kPetTargetPower, name, -1);
    }
    startGoto(kPetTargetAll, nullptr, -1);
}

void petSay(int kind, const char* text, const char* nameOrPower) {
    // Speaking is open to everyone in the arena and to masterminds elsewhere; petRename is refused
    // in the arena even to masterminds.
    if (!inArena() && !entityIsMastermind()) return fail("PetCommandFailNotMastermind");
    if (g_pets.empty()) return fail("PetCommandFailNoPets");
    if (kind == kPetTargetCurrent) {
        Entity* pet = currentPet();
        if (!pet) return fail("PetCommandFailNoTarget");
        return uiNet_sendPetsay(text, uint32_t(pet->serverId));
    }
    bool any = false;
    for (int i = petListCount() - 1; i >= 0; --i) {
        PetEntry* p = g_pets[size_t(i)].get();
        Entity* e = entityOf(p);
        if (!alive(e) || !entIsCommandablePet(e)) continue;
        if (kind == kPetTargetName && !matchesName(p, nameOrPower)) continue;
        if (kind == kPetTargetPower && !matchesPower(p, nameOrPower)) continue;
        any = true;
        uiNet_sendPetsay(text, uint32_t(p->serverId));
    }
    if (!any) fail("PetCommandFailNoMatch");
}

void petRename(int kind, const char* newName, const char* petName) {
    if (inArena() || !entityIsMastermind()) return fail("PetCommandFailNotMastermind");
    if (g_pets.empty()) return fail("PetCommandFailNoPets");
    if (kind == kPetTargetCurrent) {
        Entity* pet = currentPet();
        if (!entIsCommandablePet(pet) || !creatingPower(pet)) return fail("PetCommandFailNoTarget");
        renameOne(pet, newName);
        return;
    }
    std::vector<Entity*> targets;
    for (const auto& p : g_pets) {
        Entity* e = entityOf(p.get());
        // Here the whole label must match, ignoring case. With "Imp 1" and "Imp 2" in the list,
        // "Imp" renames neither.
        if (alive(e) && petName && strcasecmp(p->displayName, petName) == 0 && entIsCommandablePet(e) &&
            creatingPower(e))
            targets.push_back(e);
    }
    if (targets.empty()) return fail("PetCommandFailNoMatch");
    for (Entity* e : targets)
        if (!renameOne(e, newName)) return;
}

void petSelect(int index) {
    // The index counts in sorted order, so pending changes are applied before it is looked up.
    petListUpdateNames();
    PetEntry* p = petListEntry(index);
    if (!p) return;
    Entity* e = entityOf(p);
    targetReplaceEntity(e);
    targetSelection().lastTargetedPet = e ? erGetRef(e) : 0;
}

void petSelectName(const char* text) {
    for (int i = 0; i < petListCount(); ++i)
        if (!text || !*text || strstri(g_pets[size_t(i)]->displayName, text)) petSelect(i);
}

// ---- Macros

bool petNameSafeForCommand(const char* name) { return cmdArgSafe(name); }

// Builds the command line for a pet button. False means out must not be used: after a failed check
// it is untouched, and after an overflow it holds a cut command.
bool petCommandMacro(int kind, const char* name, const char* word, char* out, size_t size) {
    if (!out || !size || !petNameSafeForCommand(word)) return false;
    int n = 0;
    if (kind == kPetTargetAll) {
        n = std::snprintf(out, size, "petcom_all %s", word);
    } else if (kind == kPetTargetName || kind == kPetTargetPower) {
        if (!petNameSafeForCommand(name)) return false;
        n = std::snprintf(out, size, kind == kPetTargetName ? "petcom_name \"%s\" %s" : "petcom_pow \"%s\" %s", name, word);
    } else {
        return false;
    }
    // snprintf returns the length it needed. "petcom_all Stay" has 15 characters, so a size of 15
    // fails and 16 is enough.
    return n >= 0 && size_t(n) < size;
}

bool petRenameMacro(const char* name, char* out, size_t size) {
    if (!out || !size || !petNameSafeForCommand(name)) return false;
    const int n = std::snprintf(out, size, "pet_rename \"%s\"", name);
    return n >= 0 && size_t(n) < size;
}

void petsResetForTests() { petListClear(); }

// ---- Wiring

void petsInstall() {
    // The buff menu offers to cancel effects on the player's own pets.
    buffSetPetTest(&entIsPlayerPet);

    // Each service table is copied, changed and set again, so handlers installed by other modules
    // stay in place.
    EntHudServices h = entSvcHud();
    h.isPlayerPet = &entIsPlayerPet;
    h.petWindowRefreshEntry = &petListAdd;
    entSvcSetHud(h);

    EntPlayerFullServices full = entPlayerFullServices();
    // A full player update empties the list; petListAdd, wired above, fills it again pet by pet.
    full.petListRefresh = &petListClear;
    entPlayerFullSetServices(full);

    GameCmdServices g = commGameCmdServices();
    g.petWindowUpdate = [](int pet, int stance, int action) { petListSetStanceAction(pet, stance, action); };
    g.entitySetPetState = [](int id, int state) {
        if (Entity* e = entServerIdValid(id) ? entFromIdValid(id) : nullptr) e->petDisplay = state;
    };
    commSetGameCmdServices(g);

    PlayerCmdServices s = commPlayerCmdServices();
    s.petSelect = [](int position, const char* name) { name ? petSelectName(name) : petSelect(position); };
    s.petCommand = [](int kind, const char* name, const char* words) { petCommand(kind, name, words); };
    // The service passes the name before the text, while petSay takes the text first; petRename's
    // arguments are swapped in the same way.
    s.petSay = [](int kind, const char* name, const char* text) { petSay(kind, text, name); };
    s.petRename = [](const char* pet, const char* name) {
        petRename(pet ? kPetTargetName : kPetTargetCurrent, name, pet);
    };
    commSetPlayerCmdServices(s);

    HudHooks hooks = hudHooks();
    hooks.petCommandAtLocation = [](const TrayObj* obj, const float location[3]) {
        if (!obj) return;
        // The counterpart of startGoto. An empty command string turns back into null, which stands
        // for "no name or power given".
        petCommandDispatch(obj->ipow, location, obj->command[0] ? obj->command : nullptr, obj->slotNum, obj->iset);
    };
    hudSetHooks(hooks);

    WorldClickHooks w = worldClickHooks();
    w.mastermindPet = [](Entity* pet) { return entityIsMastermind() && entIsPlayerPet(pet); };
    worldClickSetHooks(w);
}
