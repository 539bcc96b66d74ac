// The interface's hook tables toward its neighbours.
#include "ui/uihooks.h"

namespace {

UiFrontendHooks s_frontend;
UiHudHooks s_hud;
UiSoundHooks s_sound;
UiChatHooks s_chat;
UiEconomyHooks s_economy;
UiCharCreateHooks s_charCreate;
UiMissionHooks s_mission;
UiBaseHooks s_base;
UiDevHooks s_dev;
UiLowerState s_lower;

}  // namespace

void uiSetFrontendHooks(const UiFrontendHooks& hooks) { s_frontend = hooks; }
void uiSetHudHooks(const UiHudHooks& hooks) { s_hud = hooks; }
void uiSetSoundHooks(const UiSoundHooks& hooks) { s_sound = hooks; }
void uiSetChatHooks(const UiChatHooks& hooks) { s_chat = hooks; }
void uiSetEconomyHooks(const UiEconomyHooks& hooks) { s_economy = hooks; }
void uiSetCharCreateHooks(const UiCharCreateHooks& hooks) { s_charCreate = hooks; }
void uiSetMissionHooks(const UiMissionHooks& hooks) { s_mission = hooks; }
void uiSetBaseHooks(const UiBaseHooks& hooks) { s_base = hooks; }
void uiSetDevHooks(const UiDevHooks& hooks) { s_dev = hooks; }
void uiSetLowerState(const UiLowerState& state) { s_lower = state; }

const UiFrontendHooks& uiFrontendHooks() { return s_frontend; }
const UiHudHooks& uiHudHooks() { return s_hud; }
const UiSoundHooks& uiSoundHooks() { return s_sound; }
const UiChatHooks& uiChatHooks() { return s_chat; }
const UiEconomyHooks& uiEconomyHooks() { return s_economy; }
const UiCharCreateHooks& uiCharCreateHooks() { return s_charCreate; }
const UiMissionHooks& uiMissionHooks() { return s_mission; }
const UiBaseHooks& uiBaseHooks() { return s_base; }
const UiDevHooks& uiDevHooks() { return s_dev; }
const UiLowerState& uiLowerState() { return s_lower; }
