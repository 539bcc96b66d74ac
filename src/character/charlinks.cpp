// The installed links of the character rules and the small walks through them.
#include "character/charlinks.h"
#include "core/standin.h"

#include "core/nocase.h"

namespace {

// Keeps one copy of each link table and answers questions about entities, badges and the
// controlled player through them. Installing assigns a whole table, so members left null in a
// later install drop what an earlier one had set. The walks test their argument and the hook
// first, and fall back to null, false, -1 or a zeroed record, so callers need no checks of their
// own.
CharEntityLinks g_entity;
CharRuleLinks g_rules;
CharServices g_services;

}  // namespace

void charSetEntityLinks(const CharEntityLinks& links) {
    g_entity = links;
}

void charSetRuleLinks(const CharRuleLinks& links) {
    g_rules = links;
}

void charSetServices(const CharServices& services) {
    g_services = services;
}

const CharEntityLinks& charEntityLinks() {
    return g_entity;
}

const CharRuleLinks& charRuleLinks() {
    return g_rules;
}

const CharServices& charServices() {
    return g_services;
}

Character* charEntCharacter(Entity* e) {
    return e && VTR_HOOK_INSTALLED(g_entity, character) ? g_entity.character(e) : nullptr;
}

bool charEntIsPlayer(const Entity* e) {
    return e && VTR_CALL_HOOK(g_entity, isPlayer, e);
}

namespace {

// Reference 0 resolves to null without reaching the hook.
Entity* resolve(CharEntityRef ref) {
    return ref && VTR_HOOK_INSTALLED(g_entity, fromRef) ? g_entity.fromRef(ref) : nullptr;
}

}  // namespace

Entity* charEntCreator(const Entity* e) {
    return e && VTR_HOOK_INSTALLED(g_entity, creatorRef) ? resolve(g_entity.creatorRef(e)) : nullptr;
}

Entity* charEntOwner(const Entity* e) {
    return e && VTR_HOOK_INSTALLED(g_entity, ownerRef) ? resolve(g_entity.ownerRef(e)) : nullptr;
}

bool charEntHasOwner(const Entity* e) {
    return e && VTR_HOOK_INSTALLED(g_entity, ownerRef) && g_entity.ownerRef(e) != 0;
}

bool charIsControlledPlayer(const Character* c) {
    // The null test matters for the comparison below: a controlled player without a character
    // would otherwise compare equal to a null c.
    if (!c || !VTR_HOOK_INSTALLED(g_entity, controlledPlayer)) return false;
    Entity* player = g_entity.controlledPlayer();
    return player && charEntCharacter(player) == c;
}

CharEntityFacts charEntFacts(const Entity* e) {
    CharEntityFacts facts{};
    facts.supergroupRank = -1;
    if (e && VTR_HOOK_INSTALLED(g_entity, entityFacts) && !g_entity.entityFacts(e, &facts)) {
        // Rebuilt after a failed call, so fields the hook wrote before it gave up do not show. The
        // rank goes back to -1 because zeroing would leave it at 0.
        facts = CharEntityFacts{};
        facts.supergroupRank = -1;
    }
    return facts;
}

// The output must not be null; it is cleared before the call and again on failure.
bool charPlayerFacts(const Entity* e, CharPlayerFacts* out) {
    *out = CharPlayerFacts{};
    if (e && VTR_CALL_HOOK(g_entity, playerFacts, e, out)) return true;
    *out = CharPlayerFacts{};
    return false;
}

int charBadgeIndex(const char* name) {
    if (!name || !VTR_HOOK_INSTALLED(g_services, badgeDefCount) || !VTR_HOOK_INSTALLED(g_services, badgeDef)) return -1;
    // Walks positions, but the answer is the definition's own index, which need not equal the
    // position. The first matching name wins.
    for (int i = 0, n = g_services.badgeDefCount(); i < n; ++i) {
        CharBadgeDef def{};
        if (g_services.badgeDef(i, &def) && def.name && nocase::equal(def.name, name))
            return def.index;
    }
    return -1;
}

bool charBadgeState(const CharPlayerFacts& player, int index, uint32_t* out) {
    if (index < 0 || index >= player.badgeStateCount || !player.badgeStates) return false;
    *out = player.badgeStates[index];
    return true;
}
