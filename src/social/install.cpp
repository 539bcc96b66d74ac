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

namespace {

void socialInstall() {
    ChatServices chat = svcChat();
    chat.initWindows = &chatInit;
    chat.profanityLoad = &profanityLoad;
    chat.titlesLoad = &titlesLoad;
    svcSetChat(chat);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.textLinkOpenInfo = &textLinkOpenInfo;
    commSetPlayerCmdServices(commands);
}

}  // namespace

extern "C" const bool vtrSubsystemSocial = (appRegisterSubsystem("social", 24, &socialInstall), true);
