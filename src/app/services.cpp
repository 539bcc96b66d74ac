// The stand-ins of the shell's services and the installed tables.
#include "app/services.h"

#include "app/renderqueue.h"
#include "app/winmsg.h"
#include "core/estring.h"

#include <cstdint>

namespace {

void none() {}
bool no() {
    return false;
}
int zero() {
    return 0;
}

// Skips 0, as the interface's own counter does.
int nextRunningId() {
    static uint32_t id = 0;
    ++id;
    if (id == 0) ++id;
    return int(id);
}

// Without a render thread nothing is on it: a record shows where it stands.
void showPosted(int type, void* record) { winMsgShowPosted(type, static_cast<RenderMessage*>(record)); }

const RenderQueueServices kRenderQueue = {
    &no, [](int, const void*, int) {}, &none, &none, &none, &no, &none, &showPosted,
};
const TextureServices kTextures = {
    [](const char*) -> void* { return nullptr; },
    [](void*, TextureRawPixels*) { return false; },
    [](void*) {},
    &none,
    &none,
};
const GraphicsServices kGraphics = {
    &none,
    &none,
    [](const ScreenSettings*) {},
    &no,
    &none,
    [](const char*) -> const AtlasPicture* { return nullptr; },
    [](const char*, int, int, uint32_t, float, float) {},
    [](const char*) { return 0; },
    [](const char*) {},
    [](int, int, int, int, uint32_t) {},
};
const UiServices kUi = {[](int, int, int, int) {}, &no, &no};
const WidgetServices kWidgets = {
    [](const PlatEvent*) { return false; },
    &none,
    &no,
    &no,
    &no,
    &none,
    &no,
    &nextRunningId,
    [](const void*, bool) { return true; },
    [](const void*) {},
    [](const void*) { return false; },
    [](const char*, int, int) {},
};
const OptionServices kOptions = {[](int id) { return id == kOptionEnableJoystick ? 1 : 0; }};
const SoundServices kSound = {&none};
const AnimationServices kAnimation = {&none};
const CostumeServices kCostumes = {[](const char*) { return 0; }};
const HudServices kHud = {&none, [](float) { return 0.0f; }};
const EntityServices kEntities = {
    &no, &no, &zero, []() -> KeyBindStore* { return nullptr; },
    [](PlayerLightsInfo*) { return false; },
};
const FontServices kFonts = {
    [](char** out, const char* text) { estrAppendCString(out, text); },
    &none,
    [](int) {},
    [](int) {},
};
const ChatServices kChat = {[](const char*, int) {}};
const ShellServices kShell = {
    [](int, bool, uint32_t, int, int) {},
    [](int) { return false; },
    &no,
    [](const char*, int, int) { return 1; },
    [] { return -1; },
    [] { return 0.0f; },
    [] { return 0; },
    &no,
    &none,
    &no,
    &none,
    &none,
    &none,
    &none,
    &no,
    [](int) {},
    &no,
    &no,
    [] { return 0.0f; },
    [](const char*) { return 0; },
    &none,
};
const ConnectionServices kConnections = {
    &none,
    &none,
    &none,
    &none,
    &none,
    &none,
    [](MapLinkCrashInfo*) { return false; },
    &none,
    &no,
    [](const char*) {},
    [](int) {},
    [](const char*, int, int, int, const char*) {},
    &none,
    [] { return ""; },
};

RenderQueueServices g_renderQueue = kRenderQueue;
TextureServices g_textures = kTextures;
GraphicsServices g_graphics = kGraphics;
UiServices g_ui = kUi;
WidgetServices g_widgets = kWidgets;
OptionServices g_options = kOptions;
SoundServices g_sound = kSound;
AnimationServices g_animation = kAnimation;
CostumeServices g_costumes = kCostumes;
HudServices g_hud = kHud;
EntityServices g_entities = kEntities;
ShellServices g_shell = kShell;
ConnectionServices g_connections = kConnections;
FontServices g_fonts = kFonts;
ChatServices g_chat = kChat;

// Copies the table, each null member replaced by the stand-in's.
template <class Table, class... Members>
void install(Table& slot, const Table& table, const Table& defaults, Members Table::*... members) {
    slot = table;
    ((slot.*members = slot.*members ? slot.*members : defaults.*members), ...);
}

}  // namespace

void svcSetRenderQueue(const RenderQueueServices& t) {
    using T = RenderQueueServices;
    install(g_renderQueue, t, kRenderQueue, &T::exists, &T::send, &T::flush, &T::wake,
            &T::processMessages, &T::onRenderThread, &T::start, &T::postToMainThread);
}
void svcSetTextures(const TextureServices& t) {
    using T = TextureServices;
    install(g_textures, t, kTextures, &T::find, &T::loadRaw, &T::release, &T::freeAll,
            &T::resetShadowMaps);
}
void svcSetGraphics(const GraphicsServices& t) {
    using T = GraphicsServices;
    install(g_graphics, t, kGraphics, &T::resized, &T::saveDefaultSettings, &T::storeScreenSettings,
            &T::offscreenRenderActive, &T::clearConsoleWheel, &T::atlasPicture, &T::debugTextAdd,
            &T::debugTextWidth, &T::warningLine, &T::drawSquare);
}
void svcSetUi(const UiServices& t) {
    using T = UiServices;
    install(g_ui, t, kUi, &T::windowsResized, &T::windowDragging, &T::gameViewActive);
}
void svcSetWidgets(const WidgetServices& t) {
    using T = WidgetServices;
    install(g_widgets, t, kWidgets, &T::imeEvent, &T::freeCursorCaches, &T::mouseInputBlocked,
            &T::focusHeld, &T::focusTakesAllKeys, &T::mouseReset, &T::contextMenuOpen, &T::nextId,
            &T::takeFocus, &T::releaseFocus, &T::holdsFocus, &T::setCursor);
}
void svcSetOptions(const OptionServices& t) {
    install(g_options, t, kOptions, &OptionServices::get);
}
void svcSetSound(const SoundServices& t) {
    install(g_sound, t, kSound, &SoundServices::freeAll);
}
void svcSetAnimation(const AnimationServices& t) {
    install(g_animation, t, kAnimation, &AnimationServices::loadStateBits);
}
void svcSetCostumes(const CostumeServices& t) {
    install(g_costumes, t, kCostumes, &CostumeServices::buildDiff);
}
void svcSetHud(const HudServices& t) {
    install(g_hud, t, kHud, &HudServices::loadMapDefs, &HudServices::lowHealthHeartbeat);
}
void svcSetEntities(const EntityServices& t) {
    using T = EntityServices;
    install(g_entities, t, kEntities, &T::playerExists, &T::cutsceneRunning, &T::playerAccessLevel,
            &T::playerKeyBinds, &T::playerLights);
}
void svcSetShell(const ShellServices& t) {
    using T = ShellServices;
    install(g_shell, t, kShell, &T::bindKey, &T::boundToGameReturn, &T::keyCaptureRunning,
            &T::runCommand, &T::frameNumber, &T::lastFrameSeconds, &T::maxFps, &T::editorRunning,
            &T::stopDemo, &T::steamActive, &T::steamShutdown, &T::releaseLights, &T::startLights,
            &T::startLauncherPipe, &T::imageServerRunning, &T::mainLoop, &T::demoPlaying,
            &T::gameLoading, &T::timestep, &T::keymapSlot, &T::keymapClearChanges);
}
void svcSetConnections(const ConnectionServices& t) {
    using T = ConnectionServices;
    install(g_connections, t, kConnections, &T::quitRequest, &T::writeResume, &T::saveSettings,
            &T::disconnectMap, &T::logoutAccount, &T::logoutCharServer, &T::mapLinkCrashInfo,
            &T::resumeInfoLoad, &T::mapLinkUp, &T::sendCmdString, &T::sendThird, &T::sendKeyBind,
            &T::sendKeyBindReset, &T::charServerAddress);
}
void svcSetFonts(const FontServices& t) {
    using T = FontServices;
    install(g_fonts, t, kFonts, &T::encodeSpaces, &T::clearSizeCache, &T::setTestMode,
            &T::setDebugBoxes);
}
void svcSetChat(const ChatServices& t) {
    install(g_chat, t, kChat, &ChatServices::systemMessage);
}

void svcResetAll() {
    g_renderQueue = kRenderQueue;
    g_textures = kTextures;
    g_graphics = kGraphics;
    g_ui = kUi;
    g_widgets = kWidgets;
    g_options = kOptions;
    g_sound = kSound;
    g_animation = kAnimation;
    g_costumes = kCostumes;
    g_hud = kHud;
    g_entities = kEntities;
    g_shell = kShell;
    g_connections = kConnections;
    g_fonts = kFonts;
    g_chat = kChat;
}

const RenderQueueServices& svcRenderQueue() {
    return g_renderQueue;
}
const TextureServices& svcTextures() {
    return g_textures;
}
const GraphicsServices& svcGraphics() {
    return g_graphics;
}
const UiServices& svcUi() {
    return g_ui;
}
const WidgetServices& svcWidgets() {
    return g_widgets;
}
const OptionServices& svcOptions() {
    return g_options;
}
const SoundServices& svcSound() {
    return g_sound;
}
const AnimationServices& svcAnimation() {
    return g_animation;
}
const CostumeServices& svcCostumes() {
    return g_costumes;
}
const HudServices& svcHud() {
    return g_hud;
}
const EntityServices& svcEntities() {
    return g_entities;
}
const ShellServices& svcShell() {
    return g_shell;
}
const ConnectionServices& svcConnections() {
    return g_connections;
}
const FontServices& svcFonts() {
    return g_fonts;
}
const ChatServices& svcChat() {
    return g_chat;
}
