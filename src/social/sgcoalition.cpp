// The coalition menu.
#include "social/sgcoalition.h"

#include <cstdint>
#include <string>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "social/chatroute.h"
#include "social/socialhooks.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace {

// Builds a single context menu, kept between openings, out of callbacks that look up the player's
// supergroup when called rather than storing its state. A row's action goes to the matching
// coalition function, which tests the slot and the player's permission again and then sends a
// console command through cmdParsef. Nothing here writes to the supergroup, so a check mark moves
// only once the supergroup's own data has changed. Breaking an alliance takes a detour through a
// yes/no dialog, with the ally's name held in g_breaking until the answer.
ContextMenu* g_menu = nullptr;
std::string g_breaking;  // the ally whose alliance the open dialog would break
// The slot numbers the submenu callbacks carry.
intptr_t g_slots[kSupergroupAllies];

Supergroup* ownSg() {
    Entity* me = entPlayerPtr();
    return me && me->supergroupId && me->supergroup ? me->supergroup : nullptr;
}

// Null without a supergroup, for a slot outside the array (such as -1) and for an entry whose id
// is 0. The pointer leads into the live supergroup, so callers look it up afresh instead of
// keeping it.
const SupergroupAlly* ally(int slot) {
    const Supergroup* sg = ownSg();
    if (!sg || slot < 0 || slot >= kSupergroupAllies || !sg->allies[slot].id) return nullptr;
    return &sg->allies[slot];
}

int slotOf(void* data) { return int(*static_cast<intptr_t*>(data)); }

int checkState(bool available, bool checked) {
    if (available) return checked ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
    return checked ? CM_UNAVAILABLE_CHECKED : CM_UNAVAILABLE;
}

// Without the permission the row stays visible but greyed, and still shows whether the mute is on.
int muteOwnState(void*) {
    const Supergroup* sg = ownSg();
    return checkState(coalitionEditable(), sg && sg->allianceMinTalkRank > 0);
}

int anyAlly(void*) {
    for (int i = 0; i < kSupergroupAllies; ++i)
        if (ally(i)) return CM_AVAILABLE;
    return CM_HIDDEN;
}

int allyShown(void* data) { return ally(slotOf(data)) ? CM_AVAILABLE : CM_HIDDEN; }

const char* allyName(void* data) {
    const SupergroupAlly* a = ally(slotOf(data));
    return a ? a->name : "<unavailable>";
}

// Ranks of 1 and up count as muted, the exact opposite of the toggle's "<= 0" test, so the check
// mark and the next click agree.
int muteOthersState(void* data) {
    const SupergroupAlly* a = ally(slotOf(data));
    return checkState(coalitionEditable() && a, a && a->minTalkRank >= 1);
}

int noSendState(void* data) {
    const SupergroupAlly* a = ally(slotOf(data));
    return checkState(coalitionEditable() && a, a && a->noSend);
}

int editableShown(void*) { return coalitionEditable() ? CM_AVAILABLE : CM_HIDDEN; }

void muteOthers(void* data) { coalitionToggleMuteOthers(slotOf(data)); }
void noSend(void* data) { coalitionToggleNoSend(slotOf(data)); }
void breakAlliance(void* data) { coalitionBreakAlliance(slotOf(data)); }

// The name is cleared once sent, so a second call sends nothing.
void breakYes(void*) {
    if (g_breaking.empty()) return;
    cmdParsef("%s %s", "coalition_cancel", chatQuotedArg(g_breaking.c_str()).c_str());
    g_breaking.clear();
}

int stillOpen() { return 1; }

}  // namespace

// Testing ownSg() first also guarantees a player entity for the permission call.
bool coalitionEditable() { return ownSg() && sgroup_HasPermission(entPlayerPtr(), kSgPermAlliance); }

ContextMenu* coalitionMenu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(&stillOpen);
    contextMenu_addCheck(g_menu, &muteOwnState, nullptr, &coalitionToggleMuteOwn, nullptr, "CMMuteOwn");
    contextMenu_addDividerVisible(g_menu, &anyAlly);
    for (int i = 0; i < kSupergroupAllies; ++i) {
        // The callbacks receive a pointer to this element, not the number, so it must outlive the
        // menu; the address of the loop variable would dangle.
        g_slots[i] = i;
        void* slot = &g_slots[i];
        ContextMenu* sub = contextMenu_Create(&stillOpen);
        contextMenu_addCheck(sub, &muteOthersState, slot, &muteOthers, slot, "CMMuteOthers");
        contextMenu_addCheck(sub, &noSendState, slot, &noSend, slot, "CMMuteSend");
        contextMenu_addDividerVisible(sub, &editableShown);
        contextMenu_addCode(sub, &editableShown, slot, &breakAlliance, slot, "CMBreakAlliance", nullptr);
        contextMenu_addCodeVariableText(g_menu, &allyShown, slot, nullptr, nullptr, &allyName, slot, sub);
        g_menu->elements.back()->translateCallback = [](void*) { return 0; };  // ally names are not keys
    }
    return g_menu;
}

void coalitionMenuOpen(float x, float y) {
    ContextMenu* menu = coalitionMenu();
    if (contextMenu_isOpen()) contextMenu_close();
    contextMenu_open(menu, x, y, 2, 2);
}

// With the player in supergroup 7: a target in 7 hides the entry, a target in none (0) or in one
// already allied greys it, and a target in any other supergroup enables it.
int coalitionCanInviteTarget(void*) {
    const SocialTargetView t = socialTargetView();
    const Supergroup* sg = ownSg();
    if (!t.entity || !sg || !coalitionEditable()) return CM_HIDDEN;
    const Entity* me = entPlayerPtr();
    if (t.entity->supergroupId && t.entity->supergroupId == me->supergroupId) return CM_HIDDEN;
    if (!t.entity->supergroupId) return CM_UNAVAILABLE;
    for (const SupergroupAlly& a : sg->allies)
        if (a.id && a.id == t.entity->supergroupId) return CM_UNAVAILABLE;
    return CM_AVAILABLE;
}

void coalitionInviteTarget(void*) {
    // The target or the alliances may have changed since the entry was drawn, so the same test
    // runs again; it also ensures that there is an entity to name.
    if (coalitionCanInviteTarget() != CM_AVAILABLE) return;
    cmdParsef("coalition_invite %s", chatQuotedArg(socialTargetView().entity->name).c_str());
}

void coalitionToggleMuteOwn(void*) {
    const Supergroup* sg = ownSg();
    if (!sg || !coalitionEditable()) return;
    // Switches between 0 and 2: a rank of 0 sends 2, while 1, 2 or higher sends 0.
    cmdParsef("%s %d", "coalition_sg_mintalkrank", sg->allianceMinTalkRank <= 0 ? 2 : 0);
}

void coalitionToggleMuteOthers(int slot) {
    const SupergroupAlly* a = ally(slot);
    if (!a || !coalitionEditable()) return;
    cmdParsef("%s %d %d", "coalition_mintalkrank", a->id, a->minTalkRank <= 0 ? 2 : 0);
}

void coalitionToggleNoSend(int slot) {
    const SupergroupAlly* a = ally(slot);
    if (!a || !coalitionEditable()) return;
    cmdParsef("%s %d %d", "coalition_nosend", a->id, a->noSend ? 0 : 1);
}

void coalitionBreakAlliance(int slot) {
    const SupergroupAlly* a = ally(slot);
    if (!a || !coalitionEditable()) return;
    // Copied because the dialog is answered later, when the slot may be empty or hold another
    // ally. The copy stays unescaped for the command; only the dialog's text gets the escaped
    // form.
    g_breaking = a->name;
    const std::string shown = strEscapeMarkup(g_breaking);
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyBreakAlliance", shown.c_str()), nullptr,
              &breakYes, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void coalitionResetForTests() {
    g_menu = nullptr;  // the context menus' own reset frees them
    g_breaking.clear();
}
