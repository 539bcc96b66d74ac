// What the chat benchmarks share: an own player and the chat model with 20 tabs spread over the
// five windows.
#pragma once

#include <string>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "social/chatmodel.h"
#include "social/chattypes.h"

namespace chatbench {

constexpr int kTabs = 20;

// Each tab shows the given chat types.
inline std::vector<ChatFilter*> twentyTabs(std::initializer_list<int> types) {
    Entity* e = entCreate();
    entInitPlayerVars(kEntKindPlayer, e);
    entSetOwnPlayer(e);
    chatInit();
    std::vector<ChatFilter*> tabs;
    for (int i = 0; i < kTabs; ++i) {
        ChatFilter* t = chatFilterCreate(("Tab" + std::to_string(i)).c_str());
        for (int type : types) chatTypeMaskSet(t->typeMask, type, true);
        chatWindowAddFilter(chatWindowByIndex(i % kChatWindowCount), t, false);
        tabs.push_back(t);
    }
    return tabs;
}

}  // namespace chatbench
