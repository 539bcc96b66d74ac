// A chat fixture: an own player entity with player data, the five windows, a small message store,
// the map link's console lines recorded, and the client input packet read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "social/chatcmds.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "widgets/uitabcontrol.h"

namespace chattest {

// The recording lambdas capture nothing, so they reach the list through this function. The list is
// a static that outlives each test, which is why SetUp clears it.
inline std::vector<std::string>& serverLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Builds the chat state anew for each test and takes it down again. A derived fixture runs this
// SetUp before its own and this TearDown after its own, because its steps need the player, the
// message store and the chat model in place.
class ChatFixture : public ::testing::Test {
protected:
    MessageStore* store = nullptr;
    ConnectionServices savedConnections{};
    Entity* self = nullptr;

    void SetUp() override {
        serverLines().clear();
        entResetForTests();
        playerResetForTests();
        self = entCreate();
        entInitPlayerVars(kEntKindPlayer, self);
        entSetOwnPlayer(self);
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store,
                         "\"AutoReplyString\", \"tell {Name}, Away: {Text}\"\r\n"
                         "\"DefaultGlobalChat\", \"General\"\r\n\"DefaultHelpChat\", \"Help\"\r\n"
                         "\"DefaultChatChat\", \"Chat\"\r\n"
                         "\"ChangeChatHandleAgainDialog\", \"{Handle} is taken\"\r\n");
        // Gives each placeholder of the messages above its argument type. A placeholder added to
        // one of those texts needs an entry here as well.
        msReadTypesFromMemory(store, "\"AutoReplyString\" {Name, %s}{Text, %s}\n"
                                     "\"ChangeChatHandleAgainDialog\" {Handle, %s}\n");
        localizedSetMainStore(store);
        savedConnections = svcConnections();
        // Starts from a copy, so the services that are not replaced keep their values and TearDown
        // can put back the saved set whole.
        ConnectionServices c = savedConnections;
        c.mapLinkConnected = [] { return true; };
        c.sendCmdString = [](const char* line) { serverLines().push_back(line); };
        svcSetConnections(c);
        chatInit();
        for (int i = 0; i < kChatWindowCount; ++i) setMode(i, kWdwOpen);
        commNewInputPacket();
    }
    void TearDown() override {
        chatTabOptionsClose(false);
        // The loop that follows ends only because destroying a channel takes it off the reserved
        // list.
        chatReset();
        while (!chatReservedChannels().empty()) chatChannelDestroy(chatReservedChannels().back());
        for (int i = 0; i < kChatWindowCount; ++i) setMode(i, kWdwModeNone);
        svcSetConnections(savedConnections);
        // The main store is unset before the store is destroyed, so localization never holds a
        // pointer to freed memory.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        commNewInputPacket();
        chatSetRouteHooks(ChatRouteHooks{});
        chatRouteSetClockForTests(nullptr, nullptr);
        chatSetSettingsHooks(ChatSettingsHooks{});
        entSetOwnPlayer(nullptr);
        playerResetForTests();
        entResetForTests();
    }
    // Writes the mode straight into the window's state, so a test gets an open window at once.
    static void setMode(int index, int mode) { windowState(chatWindowIdFromIndex(index))->base.mode = mode; }
    // The type mask is filled before the tab joins its window. The tab does not become the active
    // one; a test that needs that calls chatFilterSelect.
    static ChatFilter* tabIn(int window, const char* name, std::initializer_list<int> types = {}, bool bottom = false) {
        ChatFilter* t = chatFilterCreate(name);
        for (int type : types) chatTypeMaskSet(t->typeMask, type, true);
        chatWindowAddFilter(chatWindowByIndex(window), t, bottom);
        return t;
    }
    // Marks the channel as joined locally, with no exchange with a chat server.
    static ChatChannel* joined(const char* name) {
        ChatChannel* c = chatChannelCreate(name, false);
        chatChannelMarkJoined(c);
        return c;
    }
    // The empty check comes first because back() on an empty vector is undefined.
    static std::string lastLine(const ChatFilter* tab) { return tab->lines.empty() ? "" : tab->lines.back().text; }
    static bool anyLineHas(const ChatFilter* tab, const std::string& part) {
        for (const ChatLine& l : tab->lines)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The tab options entry of a system channel by key, or of a user channel.
    static ChatTabOptionEntry* systemEntry(const char* key) {
        // The kind is tested before the row is read, so the row of a user channel's entry is not
        // touched.
        for (ChatTabOptionEntry* e : chatTabOptionsEntries())
            if (e->kind == kChatTabOptionSystem && std::string(e->row->key) == key) return e;
        return nullptr;
    }
    // Matches by address and not by name, so the caller must pass the live channel object.
    static ChatTabOptionEntry* channelEntry(const ChatChannel* c) {
        for (ChatTabOptionEntry* e : chatTabOptionsEntries())
            if (e->channel == c) return e;
        return nullptr;
    }
    // The client input packet in read mode (the caller frees it).
    static Packet* sent() { return vtrtest::receivedCopy(commInputPacket()); }
};

}  // namespace chattest
