// Fuzzes the chat service's messages that chat and social keep: friends ("Login", "Friend",
// "UnFriend", "Name", "FriendReq"), ignores ("SysMsg" Ignoring, IgnoringUpdate, Unignore), search
// results ("ChanInfo") and handle answers ("WhoGlobal", "WhoGlobalHidden"). One message a line,
// its words separated by tabs. Whatever arrives, every kept text stays within its limit, a status
// is one of three, a result line has a name of at most 20 characters and a description of at
// most 126, and no console line the messages send splits into a second command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/cmdgame.h"
#include "app/services.h"
#include "chatfuzz.h"
#include "fuzzutil.h"
#include "protocol/chatclient.h"
#include "protocol/mapservices.h"
#include "social/chansearch.h"
#include "social/gfriends.h"
#include "social/playernotes.h"
#include "social/socialinstall.h"

namespace {

std::vector<std::string> g_lines;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::chatLinkStart(&g_lines);
    socialInstallFriendsAndNotes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    g_lines.clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> words;
        for (size_t w = start; w <= end;) {
            size_t tab = text.find('\t', w);
            if (tab == std::string::npos || tab > end) tab = end;
            words.push_back(std::string(text.c_str() + w, tab - w).c_str());
            w = tab + 1;
        }
        std::vector<char*> p;
        for (std::string& w : words) p.push_back(w.data());
        if (!p.empty()) chatReceiveMessage(p.data(), int(p.size()));
        start = end + 1;
    }
    for (int i = 0; i < gfriendCount(); ++i) {
        const GlobalFriend* f = gfriendAt(i);
        fuzz::check(f->status >= kGlobalOffline && f->status <= kGlobalPlaying);
        for (const std::string* s : {&f->handle, &f->name, &f->shard, &f->map, &f->archetype, &f->origin})
            fuzz::check(s->size() <= size_t(kGlobalFriendTextMax));
    }
    for (int i = 0; i < gignoreCount(); ++i) fuzz::check(gignoreAt(i)->handle.size() <= size_t(kGlobalFriendTextMax));
    for (const ChannelLine* l : channelSearchResults()) {
        fuzz::check(!l->name.empty() && l->name.size() <= size_t(kChannelLineNameMax));
        fuzz::check(l->description.size() <= size_t(kChannelLineDescMax));
    }
    for (const std::string& l : g_lines) fuzz::check(!fuzz::splitsCommand(l));
    fuzz::check(playerNotesPendingCount() <= kPlayerNotePendingMax);
    return 0;
}
