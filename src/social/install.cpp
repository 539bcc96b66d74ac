// Chat and social at start-up: the model, the word and title lists and the text links take their
// places in the shell's chat services, the character loader's steps, the name checks of the
// costume code and the chat link commands.
#include "app/services.h"
#include "app/subsystems.h"
#include "character/loaddef.h"
#include "costume/pccservices.h"
#include "font/smfutil.h"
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

    LoadDefHooks load = loaddef_Hooks();
    load.textLinksLoad = &textLinkInit;
    loaddef_SetHooks(load);

    PccServices pcc = pccServices();
    pcc.profanityFirstBadWord = &profanityFirstBadWord;
    pccSetServices(pcc);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.textLinkOpenInfo = &textLinkOpenInfo;
    commSetPlayerCmdServices(commands);
}

}  // namespace

extern "C" const bool vtrSubsystemSocial = (appRegisterSubsystem("social", 24, &socialInstall), true);
