// The tables through which chat and social reach the subsystems it may not include.
#include "social/socialhooks.h"
#include "core/standin.h"

#include "entity/entclient.h"
#include "entity/entity.h"

namespace {
// Keeps one table of function pointers for each outside subsystem, and answers questions about the
// current target from one of them. A setter copies the whole table, so the caller's need not live
// on, and members left null replace any installed before. The getters return references to these
// same objects, so a reference already held sees later changes.
SocialCharacterHooks g_characters;
SocialRecipeHooks g_recipes;
SocialInfoHooks g_info;
SocialTargetHooks g_target;
SocialAccountHooks g_account;
SocialHudHooks g_hud;
SocialSupergroupHooks g_supergroups;
}  // namespace

void socialSetCharacterHooks(const SocialCharacterHooks& hooks) { g_characters = hooks; }
const SocialCharacterHooks& socialCharacterHooks() { return g_characters; }
void socialSetRecipeHooks(const SocialRecipeHooks& hooks) { g_recipes = hooks; }
const SocialRecipeHooks& socialRecipeHooks() { return g_recipes; }
void socialSetInfoHooks(const SocialInfoHooks& hooks) { g_info = hooks; }
const SocialInfoHooks& socialInfoHooks() { return g_info; }
void socialSetAccountHooks(const SocialAccountHooks& hooks) { g_account = hooks; }
const SocialAccountHooks& socialAccountHooks() { return g_account; }
void socialSetSupergroupHooks(const SocialSupergroupHooks& hooks) { g_supergroups = hooks; }
const SocialSupergroupHooks& socialSupergroupHooks() { return g_supergroups; }
void socialSetTargetHooks(const SocialTargetHooks& hooks) { g_target = hooks; }
const SocialTargetHooks& socialTargetHooks() { return g_target; }
void socialSetHudHooks(const SocialHudHooks& hooks) { g_hud = hooks; }
const SocialHudHooks& socialHudHooks() { return g_hud; }

// An entity wins over a given id and name. Without one, id 42 with an empty name gives id 42 and a
// null name, and id 0 drops the name. The handle is passed on in both cases.
SocialTargetView socialTargetView() {
    SocialTarget t;
    VTR_CALL_HOOK(g_target, get, &t);
    SocialTargetView v;
    v.entity = t.entity;
    if (t.entity) {
        v.name = t.entity->name[0] ? t.entity->name : nullptr;
        v.id = t.entity->dbId;
    } else {
        v.id = t.givenId;
        v.name = t.givenId && t.givenName && *t.givenName ? t.givenName : nullptr;
    }
    v.handle = t.handle && *t.handle ? t.handle : nullptr;
    return v;
}

bool socialTargetableFriend(Entity* e) {
    // Null and the player are ruled out before the hook is asked.
    if (!e || e == entPlayerPtr()) return false;
    return VTR_CALL_HOOK(g_target, targetableFriend, e);
}
