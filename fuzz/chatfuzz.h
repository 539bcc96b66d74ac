// Shared by the chat fuzz programs: the own player, chat set up with window 0's tab "All"
// selected, and a joined channel "Plaza" attached to it.
#pragma once

#include <string>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "social/chatmodel.h"

namespace fuzz {

// The command parser's split: a "$$" with an even number of double quotes before it.
inline bool splitsCommand(const std::string& line) {
    for (size_t at = line.find("$$"); at != std::string::npos; at = line.find("$$", at + 1)) {
        size_t quotes = 0;
        for (size_t i = 0; i < at; ++i) quotes += line[i] == '"';
        if (quotes % 2 == 0) return true;
    }
    return false;
}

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
