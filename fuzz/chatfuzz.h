// Shared by the chat fuzz programs: the own player, chat set up with window 0's tab "All"
// selected, and a joined channel "Plaza" attached to it.
#pragma once

#include <string>
#include <vector>

#include "app/cmdgame.h"
#include "app/services.h"
#include "protocol/chatclient.h"
#include "protocol/mapservices.h"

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

// Chat as chatStart makes it, the game commands and the chat client, with both links up and
// every console line the client sends collected in *lines.
inline void chatLinkStart(std::vector<std::string>* lines) {
    static std::vector<std::string>* sent = nullptr;
    sent = lines;
    ChatChannel* plaza = nullptr;
    chatStart(&plaza);
    cmdGameInit();
    chatClientInit();
    MapLinkServices m = commMapServices();
    m.chatConnected = [] { return true; };
    commSetMapServices(m);
    ConnectionServices c = svcConnections();
    c.mapLinkConnected = [] { return true; };
    c.sendCmdString = [](const char* line) { sent->emplace_back(line); };
    svcSetConnections(c);
}

}  // namespace fuzz
