// The power information panel (see powerinfopanel.h).
#include "hud/powerinfopanel.h"

#include <cmath>
#include <string>

#include "app/cmddebug.h"
#include "character/character.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "graphics/atlas.h"
#include "movement/player.h"
#include "font/smf.h"
#include "hud/hudhooks.h"
#include "hud/powerinfo.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uislider.h"

namespace {

constexpr int kCmdMarkOpen = 452;
constexpr int kCmdMarkClosed = 453;
constexpr int kCmdSetClass = 507;
// Half the slider's level range: a slider from -1 to 1 covers levels 0 to 49, because (1 + 1) x
// 24.5 = 49.
constexpr float kLevelSteps = 24.5f;
constexpr uint32_t kCaptionColour = 0x777777FFu;

// Starting dirty makes the first call with a power build its text; the slider at -1 stands for
// level 0.
PowerInfoPanelState g_panel{nullptr, -1.0f, 0, true, nullptr, 0, 0, nullptr, 0};
// The three blocks are made on first use and then reused. The normal and creator layouts share the
// title and text blocks; only the creator uses the subtitle block.
SMFBlock* g_textBlock;
SMFBlock* g_titleBlock;
SMFBlock* g_subtitleBlock;
ScrollBar g_scroll;
ScrollBar g_creatorScroll;
ContextMenu* g_classMenu;

const CharacterClass* playerClass() {
    Entity* e = playerPtr();
    return e && e->pchar ? e->pchar->characterClass : nullptr;
}

// Compares with the class the panel uses now, so the tick follows powerInfoSetClassDef without the
// menu being rebuilt.
int classTicked(void* data) {
    return data == g_panel.infoClass ? CM_AVAILABLE_CHECKED : CM_AVAILABLE;
}
void classChosen(void* data) { powerInfoSetClassDef(static_cast<const CharacterClass*>(data)); }
const char* className(void* data) {
    const auto* c = static_cast<const CharacterClass*>(data);
    return c && c->pchDisplayName ? c->pchDisplayName : "";
}

// The menu is built once and keeps raw pointers into the class table, so the classes must stay
// where they are after the first opening. Empty table slots get no entry.
void openClassMenu() {
    if (!g_classMenu) {
        g_classMenu = contextMenu_Create(nullptr);
        for (int i = 0; i < eaSize(&g_CharacterClasses.ppClasses); ++i) {
            CharacterClass* c = g_CharacterClasses.ppClasses[i];
            if (c) contextMenu_addCheckVariableText(g_classMenu, classTicked, c, classChosen, c, className, c);
        }
    }
    if (contextMenu_isOpen()) contextMenu_close();
    contextMenu_displayAtMouse(g_classMenu);
}

// Returns 1 when the link was recognised and run, otherwise 0. Both forms need a number:
// "cmd:markPowOpen 3" becomes command 452 with value 3, while the same text without a number is
// refused.
int linkHandler(const char* href) {
    // The text's own section links name console commands; nothing else runs from here.
    if (!href) return 0;
    int n = 0;
    if (std::sscanf(href, "cmd:markPowOpen %d", &n) == 1) {
        powerInfoCommand(kCmdMarkOpen, n);
        return 1;
    }
    if (std::sscanf(href, "cmd:markPowClosed %d", &n) == 1) {
        powerInfoCommand(kCmdMarkClosed, n);
        return 1;
    }
    return 0;
}

// The rebuild test does not compare showPvp with an earlier value, so this callback is what makes
// a click on the check box reach the text.
void pvpChanged(int) { g_panel.dirty = true; }

// The rebuild decision and the build itself; answers the level used.
int rebuildIfNeeded(const BasePower* power, const Power* instance, int mode, bool compact, float width,
                    ScrollBar* scroll) {
    PowerInfoPanelState& st = g_panel;
    // Without a chosen class the panel adopts the player's. While there is no player this stays
    // null and is tried again on the next call.
    if (!st.infoClass) st.infoClass = playerClass();
    const int level = powerInfoPanelLevel(st.levelSlider);
    if (power == st.lastPower) {
        // For the same power, only a new level or a changed set of open sections marks the text
        // stale here; class and PvP changes set dirty themselves.
        if (level != st.lastLevel || powerInfoSectionOpenMask() != st.lastOpenMask) st.dirty = true;
    } else {
        // A different power starts with its sections closed and its text scrolled to the top, so
        // nothing carries over from the one shown before.
        powerInfoSetSectionOpenMask(0);
        st.dirty = true;
        if (scroll) scroll->offset = 0;
    }
    if (st.dirty) {
        // Cleared before the build, so a request raised while building is kept for the next call.
        st.dirty = false;
        float strengths[kAttribCount] = {};
        const float* s = nullptr;
        const auto fill = VTR_HOOK_MEMBER(hudHooks(), powerEnhancementStrengths);
        // The strengths are handed on only if there is a power instance and the hook reports
        // success; otherwise the pointer stays null and the build gets no enhancement figures.
        if (instance && fill && fill(instance, strengths)) s = strengths;
        PowerInfoRequest r;
        r.power = power;
        r.strengths = s;
        r.infoClass = st.infoClass;
        r.level = level;
        // The creator mode changes only the layout and the caption path; for the numbers it is the
        // same as the unenhanced mode.
        r.mode = mode == kPowerInfoMode_Creator ? kPowerInfoMode_Unenhanced : mode;
        r.pvp = st.showPvp != 0;
        r.compact = compact;
        powerInfoBuild(&st.text, r, width);
        ++st.builds;
    }
    st.lastPower = power;
    st.lastLevel = level;
    // Read again after the build, so a section opened or closed later in the frame differs from
    // this mask and causes a rebuild on the next call.
    st.lastOpenMask = powerInfoSectionOpenMask();
    return level;
}

// The localized name and class are copied into strings before the next localizedPrintf call, so
// the result does not depend on that function keeping earlier returns intact. Levels are 0-based
// inside the panel and shown from 1: level 49 is printed as 50.
std::string titleText(const char* key, const BasePower* power, int level) {
    const char* name = power->pchDisplayName ? localizedPrintf(power->pchDisplayName) : "";
    const std::string display = name ? name : "";
    const char* cls = g_panel.infoClass && g_panel.infoClass->pchDisplayName
                          ? localizedPrintf(g_panel.infoClass->pchDisplayName)
                          : "";
    const std::string clsText = cls ? cls : "";
    const char* t = localizedPrintf(key, display.c_str(), level + 1, clsText.c_str());
    return t ? t : "";
}

const char* captionKey(int mode) {
    if (mode == kPowerInfoMode_Enhanced) return "ShowingEnhanced";
    if (mode == kPowerInfoMode_Unenhanced || mode == kPowerInfoMode_Creator) return "ShowingUnenhanced";
    return "ShowingBoth";
}

// Inside a window the panel scales with the window's animation (its chrome scale).
float windowScale(int windowId) {
    // Window id 0 means the panel is not inside a window and is drawn at scale 1.
    const WindowState* w = windowId ? windowState(windowId) : nullptr;
    return w ? windowChromeScale(w) : 1.0f;
}

void sprite(AtlasTex* t, float x, float y, float z, float xs, float ys, uint32_t colour) {
    display_sprite_ex(t, nullptr, x, y, z, xs, ys, colour, colour, colour, colour, 0, 0, 1, 1, 0, 0, nullptr, 1, 0, 0);
}

}  // namespace

PowerInfoPanelState& powerInfoPanelState() { return g_panel; }

// lround rounds halves away from zero: a slider at 0 gives 24.5 and so level 25.
int powerInfoPanelLevel(float slider) { return int(std::lround((slider + 1.0f) * kLevelSteps)); }

// The inverse of powerInfoPanelLevel: level 49 gives 49 / 24.5 - 1 = 1. The level is not clamped
// here, so callers should pass 0 to 49.
void powerInfoSetLevel(int level) {
    g_panel.levelSlider = float(level) * (1.0f / kLevelSteps) - 1.0f;
    g_panel.dirty = true;
}

// Choosing the current class again costs no rebuild. Passing null makes the next draw fall back to
// the player's class.
void powerInfoSetClassDef(const CharacterClass* cls) {
    if (cls != g_panel.infoClass) g_panel.dirty = true;
    g_panel.infoClass = cls;
}

// Shared entry point for the console commands and the text's own links. The value is the section
// number for the two mark commands and is ignored by the class menu; unknown ids do nothing.
void powerInfoCommand(int id, int value) {
    switch (id) {
    case kCmdMarkOpen: powerInfoMarkSection(value, true); break;
    case kCmdMarkClosed: powerInfoMarkSection(value, false); break;
    case kCmdSetClass: openClassMenu(); break;
    default: break;
    }
}

void powerInfoBuildText(float x, float y, float z, float width, float height, const BasePower* power,
                        const Power* instance, int windowId, int mode, bool compact) {
    if (!power) return;
    const bool creator = mode == kPowerInfoMode_Creator;
    ScrollBar* scroll = creator ? &g_creatorScroll : &g_scroll;
    // This must come before the text is drawn, as it refreshes g_panel.text. The slider is drawn
    // afterwards, so a new slider position takes effect on the next call.
    const int level = rebuildIfNeeded(power, instance, mode, compact, width, scroll);
    const float k = windowScale(windowId);
    if (!g_titleBlock) g_titleBlock = smfblock_Create();
    if (!g_textBlock) g_textBlock = smfblock_Create();
    float h = 0.0f;
    // Only the first title's height goes into h, which places everything below it. The second
    // title sits beside it, 200 to the right and 4 higher.
    if (creator) {
        if (!g_subtitleBlock) g_subtitleBlock = smfblock_Create();
        h = float(smf_ParseAndFormat(titleText("PowerInfoTitleHybrid1", power, level).c_str(), g_titleBlock, x, y, z,
                                     width, 100, false, false, false, nullptr, nullptr));
        smf_Display(g_titleBlock, x, y, z, width, 100, false, false, nullptr, nullptr);
        smf_ParseAndFormat(titleText("PowerInfoTitleHybrid2", power, level).c_str(), g_subtitleBlock, x + 200,
                           y - 4, z, width - 200, 100, false, false, false, nullptr, nullptr);
        smf_Display(g_subtitleBlock, x + 200, y - 4, z, width - 200, 100, false, false, nullptr, nullptr);
    } else {
        h = float(smf_ParseAndFormat(titleText("PowerInfoTitle", power, level).c_str(), g_titleBlock, x, y, z, width,
                                     100, false, false, false, nullptr, nullptr));
        smf_Display(g_titleBlock, x, y, z, width, 100, false, false, nullptr, nullptr);
    }
    fontColor(kCaptionColour, kCaptionColour);
    printTextEx(x + width * 0.5f, y + h + 45 * k, z, k, k, kPrintCenterX, captionKey(mode));
    if (!compact) {
        CheckboxParams box{};
        box.x = x + 5 * k;
        box.y = y + h + 15 * k;
        box.z = z;
        box.scale = k;
        box.label = "ShowPvP";
        box.state = &g_panel.showPvp;
        box.changed = pvpChanged;
        box.enabled = 1;
        drawCheckbox(windowId, &box);
        // doSlider gets the slider's centre, hence the half width. With width 460 and scale 1 the
        // slider is 260 wide and centred at x + 280, leaving the left 150 to the check box.
        g_panel.levelSlider = doSlider(x + 150 * k + (width - 200 * k) * 0.5f, y + h + 15 * k, z, width - 200 * k, k,
                                       k, g_panel.levelSlider, -1, 1, intptr_t(&g_panel), 0xFFFFFFFFu, 0, 0, nullptr);
    } else {
        g_panel.levelSlider = doSlider(x + 5 * k + (width - 10 * k) * 0.5f, y + 15 * k + h, z, width - 10 * k, k, k,
                                       g_panel.levelSlider, -1, 1, intptr_t(&g_panel), 0xFFFFFFFFu, 0, 0, nullptr);
    }
    // A white texture stretched to the panel's width and one unit high draws the dividing line.
    // The size test guards the divisions.
    if (AtlasTex* white = uiArtWhite(); white && white->width > 0 && white->height > 0)
        sprite(white, x + 5 * k, y + 50 * k + h, z, (width - 10 * k) / white->width, 1.0f / white->height,
               0xFFFFFFFFu);
    const float top = y + h + 52 * k;
    const float areaHeight = height - (50 * k + h);
    UIBox clip{x, top, width, areaHeight};
    clipperPush(&clip);
    const char* text = g_panel.text ? g_panel.text : "";
    // The scroll offset is subtracted from the top, so an offset of 30 lifts the text by 30. The
    // returned height gives the scroll bar its range.
    const int textHeight = smf_ParseAndFormat(text, g_textBlock, x, top - float(scroll->offset), z, width, 0, true,
                                              false, false, nullptr, linkHandler);
    smf_Display(g_textBlock, x, top - float(scroll->offset), z, width, 0, false, false, nullptr, linkHandler);
    clipperPop();
    // Drawn after the text's clip is popped, since the bar stands at the right edge of that box.
    // An offset changed here moves the text on the next call.
    doScrollBar(scroll, int(areaHeight), textHeight, x + width, top, z + 2, nullptr, &clip, k, k);
}

void drawPowerInfoPanel(const BasePower* power, float x, float y, float z, float width, float height,
                        const Power* instance, int mode) {
    // Every path below must reach the matching clipperPop, or the clip stack stays unbalanced for
    // whatever is drawn next.
    clipperPush(nullptr);
    if (const auto frame = VTR_HOOK_MEMBER(hudHooks(), powerPanelFrame)) frame(x, y, z, width, height);
    if (power) {
        powerInfoBuildText(x + 10, y + 10, z + 10, width - 20, height - 15, power, instance, 0, mode, false);
    } else {
        fontColor(0xFFFFFFFFu, 0xFFFFFFFFu);
        printTextEx(x + width * 0.5f, y + height * 0.5f, z + 5, 1.3f, 1.3f, kPrintCenterX | kPrintCenterY,
                    "MouseoverPowerForInfo");
    }
    clipperPop();
}

void drawPowerInfoPanelCreator(float x, float y, const BasePower* power) {
    clipperPush(nullptr);
    const auto fadeOf = VTR_HOOK_MEMBER(hudHooks(), creatorFade);
    // Without a fade hook the panel counts as fully faded in, so its contents appear at once.
    const float fade = fadeOf ? fadeOf() : 1.0f;
    if (const auto frame = VTR_HOOK_MEMBER(hudHooks(), descriptionFrame)) frame(x, y, 10, 500, 524, fade * 0.95f);
    // The frame is drawn during the fade, but the text and the hint wait until it is complete.
    if (fade >= 1.0f) {
        if (power) {
            powerInfoBuildText(x + 10, y + 10, 20, 480, 500, power, nullptr, 0, kPowerInfoMode_Creator, false);
        } else {
            fontColor(0xFFFFFFFFu, 0xFFFFFFFFu);
            printTextEx(x + 250, y + 262.5f, 15, 1.3f, 1.3f, kPrintCenterX | kPrintCenterY, "MouseoverPowerForInfo");
        }
    }
    clipperPop();
}

void powerInfoPanelInstall() {
    // Starts from the services already installed and replaces one entry, so the others survive the
    // write back.
    DevCmdServices dev = devCmdServices();
    dev.powerInfo = &powerInfoCommand;
    devCmdSetServices(dev);
}

void powerInfoPanelResetForTests() {
    // The text must be freed before the state is overwritten, because the new state holds a null
    // pointer and the old one would be lost. The class menu and text blocks are kept.
    estrDestroy(&g_panel.text);
    g_panel = PowerInfoPanelState{nullptr, -1.0f, 0, true, nullptr, 0, 0, nullptr, 0};
    powerInfoSetSectionOpenMask(0);
    g_scroll = ScrollBar{};
    g_creatorScroll = ScrollBar{};
}
