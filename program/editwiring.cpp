// Start-up wiring of the world editor to the subsystems beside it: quitting to the login screen
// leaves edit mode without moving the player, the view and the effects ask whether it is on (and
// the player's controls whether one of its panels took the keyboard), and objects made from
// library pieces look up their NPC definitions and the sound prompt its sound's file; base-edit
// requests raise the editor's wait, and the client save of a base being edited writes its ".base";
// the mission-map generator finds its data files below the developer data root.
#include "app/subsystems.h"
#include "bases/base.h"
#include "bases/baseedit.h"
#include "character/itemdict.h"
#include "costume/npcdef.h"
#include "devtools/editcmd.h"
#include "devtools/editfiles.h"
#include "devtools/editprompt.h"
#include "devtools/editstate.h"
#include "devtools/mapgen.h"
#include "devtools/tkpanel.h"
#include "frontend/quit.h"
#include "fx/fxengine.h"
#include "movement/view.h"
#include "sound/sndfiles.h"

namespace {

void editWiringInstall() {
    QuitResetHooks q = quitResetHooks();
    q.editorLeave = [] { editConfirmNoLocalServer(0, 0); };
    quitSetResetHooks(q);

    ViewHooks view = playerViewHooks();
    view.worldEditorActive = &editIsEditing;
    view.editorHasKeyboard = [] { return editorUIFocusWindow() >= 0; };
    playerSetViewHooks(view);

    FxEngineHooks fx = fxEngineHooks();
    fx.worldEditorOn = &editIsEditing;
    fxEngineSetHooks(fx);

    // A base-edit request waits for the server's next world update like an edit message.
    baseEditWaitHook = [] {
        EditState& s = editState();
        if (!s.waitingForServer) s.waitStartMs = editNowMs();
        s.waitingForServer = true;
    };

    // The client save of a base being edited writes its ".base".
    EditBaseSaveHooks& base = editBaseSaveHooks();
    base.baseEditing = &baseEditModeOn;
    base.baseSave = [](const char* path) { return baseSaveFile(&g_base, path); };

    mapGenEnvironment().dataRoot = &dbidmaps_DeveloperRoot;
    // The sound-name prompt opens its dialog at the sound's file.
    editPromptHooks().soundFile = [](const char* name) -> const char* {
        const SoundFile* f = sndFindSoundFile(name);
        return f ? f->path : nullptr;
    };

    editCmdHooks().npcFile = [](const char* name) -> const char* {
        const NPCDef* npc = npcFindByName(name, nullptr);
        return npc ? npc->fileName : nullptr;
    };
}

}  // namespace

extern "C" const bool vtrSubsystemEditWiring = (appRegisterSubsystem("edit wiring", 30, &editWiringInstall), true);
