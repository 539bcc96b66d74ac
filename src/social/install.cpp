// Chat and social at start-up: the model and the word and title lists take their places in the
// shell's chat services, the text links in the chat link commands. (What the characters and the
// costume code ask of chat is wired by the program: program/socialwiring.cpp.)
#include "app/services.h"
#include "app/subsystems.h"
#include "protocol/playercmds.h"
#include "social/chatmodel.h"
#include "social/profanity.h"
#include "social/textlink.h"
#include "social/titles.h"
#include "widgets/uiownerhooks.h"

namespace {

// The channel colour window edits a joined channel's two colours.
void* channelFind(const char* name) { return chatJoinedChannelFind(name); }
const char* channelName(void* channel) { return static_cast<ChatChannel*>(channel)->name.c_str(); }
void channelColours(void* channel, uint32_t* first, uint32_t* second) {
    const auto* c = static_cast<const ChatChannel*>(channel);
    *first = c->colour;
    *second = c->colour2;
}
void channelSetColours(void* channel, uint32_t first, uint32_t second) {
    auto* c = static_cast<ChatChannel*>(channel);
    c->colour = first;
    c->colour2 = second;
}

void socialInstall() {
    ChatServices chat = svcChat();
    chat.initWindows = &chatInit;
    chat.profanityLoad = &profanityLoad;
    chat.titlesLoad = &titlesLoad;
    svcSetChat(chat);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.textLinkOpenInfo = &textLinkOpenInfo;
    commSetPlayerCmdServices(commands);

    WidgetOwnerHooks owners = widgetOwnerHooks();
    owners.chatTabFind = &channelFind;
    owners.chatTabName = &channelName;
    owners.chatTabColours = &channelColours;
    owners.chatTabSetColours = &channelSetColours;
    widgetSetOwnerHooks(owners);
}

}  // namespace

extern "C" const bool vtrSubsystemSocial = (appRegisterSubsystem("social", 24, &socialInstall), true);
