// Start-up wiring of what the interface needs outside its layers: of player movement the
// server's shell-disabled bit, the sync and prediction notices, the override and alternate
// entities and the player state machine the frame step runs; following for the world clicks and
// their click on arrival; the interface's sounds; and chat's balloons and captions.
#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "app/subsystems.h"
#include "movement/control.h"
#include "movement/floaters.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "social/chatroute.h"
#include "sound/sound.h"
#include "ui/uihooks.h"
#include "widgets/uiballoon.h"
#include "widgets/uiworldclick.h"

namespace {

void uiMovementInstall() {
    UiLowerState lower = uiLowerState();
    lower.shellDisabled = [] { return (movementState().block.flags & kBlockShellDisabled) != 0; };
    lower.notSyncing = [] { return g_controlState.settings.nosync != 0; };
    lower.notPredicting = [] { return g_controlState.settings.predict == 0; };
    lower.overrideEntity = &playerGetOverrideEnt;
    lower.overrideTakesInput = [] {
        Entity* e = playerGetOverrideEnt();
        return e && playerGetEntForInput() == e;
    };
    lower.alternateSelected = [] { return playerGetAltMode() > 0; };
    lower.playerStateStep = [] { playerStateUpdate(TIMESTEP); };
    lower.followPoint = [](const float point[3], int action) { playerSetFollow(point, nullptr, action, true, action); };
    lower.followEntity = [](Entity* e) { playerSetFollow(nullptr, e, 0, true, 0); };
    lower.stopFollow = &playerStopFollow;
    uiSetLowerState(lower);

    // A walk to a double-clicked object clicks it on arrival.
    FollowHooks follow = followHooks();
    follow.worldObjectAction = &worldObjectArrived;
    followSetHooks(follow);

    // Flat sounds at full volume. The keep-alive form is asked for every frame (menu music), so
    // it must not restart what plays; the other starts its sound afresh (clicks, beeps).
    UiSoundHooks sound = uiSoundHooks();
    sound.playSpatial = [](const char* name, int owner) { sndPlayNoRestart(name, owner); };
    sound.play = [](const char* name, int owner) { sndPlay(name, owner); };
    sound.silence = [](int owner) { sndStop(owner, 0); };
    uiSetSoundHooks(sound);
}

// Chat routing hands over a speaker's line with its chat type, and the screen caption (type 45,
// placed at its point).
constexpr int kCaptionChatType = 45;

void uiChatInstall() {
    balloonSetFloaterSink([](int entityId, const char* text, const uint32_t colours[3], float scale, float duration,
                             int kind, const float* point) {
        entAddFloater(entityId, text, colours, scale, duration, 0, kind, point);
    });
    ChatRouteHooks route = chatRouteHooks();
    route.showBubble = [](int serverId, const char* text, int type, float seconds) {
        chatBalloonAdd(text, type, seconds, serverId, nullptr);
    };
    route.showCaption = [](const char* text, float seconds, int serverId, const float* point) {
        chatBalloonAdd(text, kCaptionChatType, seconds, serverId, point);
    };
    chatSetRouteHooks(route);
}

}  // namespace

extern "C" const bool vtrSubsystemUiChat = (appRegisterSubsystem("interface chat", 24, &uiChatInstall), true);
extern "C" const bool vtrSubsystemUiMovement = (appRegisterSubsystem("interface movement", 19, &uiMovementInstall), true);
