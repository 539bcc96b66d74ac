// The friend entries of the player menus.
#include "social/friendmenu.h"

#include <string>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/chatclient.h"
#include "protocol/socialcmds.h"
#include "social/chatroute.h"
#include "social/chattypes.h"
#include "social/gfriends.h"
#include "social/socialhooks.h"
#include "widgets/uicontextmenu.h"

namespace {

void noTarget() { addSystemChatMsg(localizedPrintf("NoTargetError"), kChatError, 0); }

// Quoting keeps a name with a space in it whole: the name Red Fox follows the verb as a single
// argument, not as two.
void run(const char* verb, const std::string& arg) {
    cmdParseDefault((std::string(verb) + " " + chatQuotedArg(arg.c_str())).c_str());
}

// False while either handle is unknown, so before the own handle arrives no target is taken for
// the player.
bool ownHandle(const char* handle) {
    const char* own = chatOwnHandle();
    return own && handle && nocase::equal(own, handle);
}

bool ownName(const char* name) {
    const Entity* me = entPlayerPtr();
    return me && name && nocase::equal(me->name, name);
}

int shown(bool on) { return on ? CM_AVAILABLE : CM_HIDDEN; }

}  // namespace

bool chatLoggedIn() {
    const ChatClientState* s = chatClientState();
    return s && s->connected;
}

const char* chatOwnHandle() {
    const ChatClientState* s = chatClientState();
    // An empty handle comes back as null, which leaves callers a single test. The pointer leads
    // into the chat state's string, so use it at once and don't store it.
    return s && !s->handle.empty() ? s->handle.c_str() : nullptr;
}

bool friendIsLocal(int dbId) {
    const Entity* me = entPlayerPtr();
    // Id 0 stands for no id and is refused before the search, so a target without an id can't
    // match an entry.
    if (!dbId || !me || !me->friends) return false;
    for (const FriendEntry& f : me->friends->list.entries)
        if (f.dbId == dbId) return true;
    return false;
}

bool gfriendKnown(const char* text, bool isHandle) {
    if (!text || !*text) return false;
    // The handle lookup compares handles alone; the name lookup also needs the friend's shard to
    // equal the chat client's.
    return isHandle ? gfriendFindByHandle(text) != nullptr : gfriendFindOnShard(text) != nullptr;
}

int friendMenuCanAdd(void*) {
    const SocialTargetView t = socialTargetView();
    // A target without an id counts as no friend, so the entry stays visible; if there is no name
    // either, friendMenuAdd reports it.
    return shown(!(t.id && friendIsLocal(t.id)));
}

void friendMenuAdd(void*) {
    const SocialTargetView t = socialTargetView();
    if (!t.name) return noTarget();
    run("friend", t.name);
}

int friendMenuCanRemove(void*) {
    const SocialTargetView t = socialTargetView();
    return shown(t.id && friendIsLocal(t.id));
}

void friendMenuRemove(void*) {
    const SocialTargetView t = socialTargetView();
    if (!t.name) return noTarget();
    run("unfriend", t.name);
}

int gfriendMenuCanAdd(void*) {
    if (!chatLoggedIn()) return CM_HIDDEN;
    const SocialTargetView t = socialTargetView();
    // A handle that fails here doesn't hide the entry yet: the character name gets its own test
    // below.
    if (t.handle && !gfriendKnown(t.handle, true) && !ownHandle(t.handle)) return CM_AVAILABLE;
    return shown(t.name && !gfriendKnown(t.name, false) && !ownName(t.name));
}

void gfriendMenuAdd(void*) {
    const SocialTargetView t = socialTargetView();
    // The name goes first when both are known. A bare word is read as a character name, and the
    // "@" marks a handle.
    if (t.name) return run("gfriend", t.name);
    if (t.handle) return run("gfriend", std::string("@") + t.handle);
    noTarget();
}

int gfriendMenuCanRemove(void*) {
    if (!chatLoggedIn()) return CM_HIDDEN;
    const SocialTargetView t = socialTargetView();
    if (t.handle && gfriendKnown(t.handle, true) && !ownHandle(t.handle)) return CM_AVAILABLE;
    return shown(t.name && gfriendKnown(t.name, false) && !ownName(t.name));
}

void gfriendMenuRemove(void*) {
    const SocialTargetView t = socialTargetView();
    // Nothing is sent from here; the dialog sends "gunfriend" once the player confirms.
    if (t.name) return gfriendRemoveConfirm(t.name, false);
    if (t.handle) return gfriendRemoveConfirm(t.handle, true);
    noTarget();
}

int gignoreMenuCanRemove(void*) {
    if (!chatLoggedIn()) return CM_HIDDEN;
    const SocialTargetView t = socialTargetView();
    // Both lookups return an index, where 0 is a valid hit and -1 a miss, hence the comparison
    // with >= 0.
    return shown((t.handle && gignoreFind(t.handle) >= 0) || (t.name && gignoreFindById(t.id) >= 0));
}

void gignoreMenuRemove(void*) {
    const SocialTargetView t = socialTargetView();
    if (t.name) return run("gunignore", t.name);
    if (t.handle) return run("gunignore", std::string("@") + t.handle);
    noTarget();
}
