// What start-up and the message boxes reach in the subsystems above the shell, and in the
// shell's own parts still to come: the installed tables.
#include "app/appservices.h"

namespace {

RenderThreadServices g_renderThread{};
AnimationServices g_animation{};
CostumeServices g_costumes{};
HudServices g_hud{};
ConnectionServices g_connections{};
ShellPartServices g_shellParts{};

}  // namespace

void appSetRenderThreadServices(const RenderThreadServices& table) { g_renderThread = table; }
void appSetAnimationServices(const AnimationServices& table) { g_animation = table; }
void appSetCostumeServices(const CostumeServices& table) { g_costumes = table; }
void appSetHudServices(const HudServices& table) { g_hud = table; }
void appSetConnectionServices(const ConnectionServices& table) { g_connections = table; }
void appSetShellPartServices(const ShellPartServices& table) { g_shellParts = table; }

void appResetServices() {
    g_renderThread = {};
    g_animation = {};
    g_costumes = {};
    g_hud = {};
    g_connections = {};
    g_shellParts = {};
}

const RenderThreadServices& appRenderThread() { return g_renderThread; }
const AnimationServices& appAnimation() { return g_animation; }
const CostumeServices& appCostumes() { return g_costumes; }
const HudServices& appHud() { return g_hud; }
const ConnectionServices& appConnections() { return g_connections; }
const ShellPartServices& appShellParts() { return g_shellParts; }
