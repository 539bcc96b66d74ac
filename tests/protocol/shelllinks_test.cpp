// The pop-up help and the key-mapping page send through the map link, and the server's pop-up
// help commands reach them.
#include "protocol/shelllinks.h"

#include <gtest/gtest.h>

#include "app/keymap.h"
#include "app/pophelp.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playersettings.h"

namespace {

// Installs the shell links, checks that the pop-up help and keymap hooks point at the sending
// functions, then lets the server's reset command clear a player's help state. These two arrays
// are that state; they sit at file scope because the player hook is a lambda without captures.
// Service tables and handlers are global, so the test resets them before and after.
uint32_t g_states[kPopHelpStateWords];
uint32_t g_queue[kPopHelpQueueSize];

TEST(ShellLinks, PopHelpAndKeymapSendThroughTheLinkAndTheResetReachesThePlayer) {
    popHelpResetForTests();
    keymapResetForTests();
    commResetGameCmdServices();
    protocolInstallShellLinks();
    EXPECT_EQ(popHelpServices().sendState, &commSendPopHelpState);
    EXPECT_EQ(popHelpServices().sendLatest, &commSendPopHelpLatest);
    EXPECT_EQ(keymapServices().sendKeyProfile, &uiNet_sendKeyprofile);
    EXPECT_EQ(keymapServices().sendKeyBindClear, &uiNet_sendKeybindClear);
    ASSERT_NE(commGameCmdServices().popHelpTrigger, nullptr);

    // Works on a copy of the installed table and replaces only the player hook, so the send hooks
    // stay linked.
    PopHelpServices pop = popHelpServices();
    pop.player = [](PopHelpPlayer* out) {
        out->states = g_states;
        out->queue = g_queue;
        return true;
    };
    popHelpSetServices(pop);
    // Set to non-zero values, so the zeros below can only come from the reset.
    g_states[3] = 0x1234;
    g_queue[0] = 9;
    GameCmdHandler reset = commGameCmdHandler(SERVER_SEND_POP_HELP_RESET);
    ASSERT_NE(reset, nullptr);
    // The packet argument is null: this command carries nothing for the handler to read.
    reset(nullptr, SERVER_SEND_POP_HELP_RESET);
    EXPECT_EQ(g_states[3], 0u);
    EXPECT_EQ(g_queue[0], 0u);
    popHelpResetForTests();
    keymapResetForTests();
    commResetGameCmdServices();
    commSetGameCmdHandler(SERVER_SEND_POP_HELP_RESET, nullptr);
}

}  // namespace
