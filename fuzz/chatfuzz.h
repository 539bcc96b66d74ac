// Shared by the chat fuzz programs: the own player, chat set up with window 0's tab "All"
// selected, and a joined channel "Plaza" attached to it.
#pragma once

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "social/chatmodel.h"

namespace fuzz {

inline ChatFilter* chatStart(ChatChannel** plaza) {
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    entSetOwnPlayer(e);
    chatInit();
    ChatFilter* all = chatFilterCreate("All");
    chatWindowAddFilter(chatWindowByIndex(0), all, false);
    chatFilterSelect(all);
    *plaza = chatChannelCreate("Plaza", false);
    chatChannelMarkJoined(*plaza);
    chatFilterAttachChannel(all, *plaza);
    return all;
}

}  // namespace fuzz
