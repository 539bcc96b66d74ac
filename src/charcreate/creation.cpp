// The creator's step tables and navigation: which step may be entered, what entering and leaving
// a step runs, the tabs across the top, Next and Back, and the critter editor's step bar.
#include "charcreate/creation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/input.h"
#include "app/mainloop.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/spritehelpers.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

int creationNavMode = kNavNew;
int creationLastTabMode = kNavNew;
uint32_t creationTabFlash = 0;
float creationTabPhase = 0;

namespace {

constexpr float kPhaseWrap = 6.28318f;

CreationState g_state;
CreationActionFn g_resets[kResetStepCount] = {};
CreationActionFn g_nameCheckReset = nullptr;
struct SavedModes {
    bool set = false;
    int scale = 0, position = 0;
};
SavedModes g_modes;

int always(int) { return 1; }

int originAndClass(int) { return creation().origin && creation().archetype; }
int primaryChosen(int) { return creation().primarySet != nullptr; }
int secondaryChosen(int) { return creation().secondarySet != nullptr; }
int powerChosen(int) { return creation().firstPower != nullptr; }

int powersMayEnter(int showReasons) {
    const CreationState& s = creation();
    if (showReasons && !s.origin) redirectAdd(kRedirectOrigin, MENU_ORIGIN, "MustChooseOrigin", &originAndClass);
    if (showReasons && !s.archetype) redirectAdd(kRedirectClass, MENU_ARCHETYPE, "MustChooseClass", &originAndClass);
    return s.origin && s.archetype;
}

int powerCustMayEnter(int showReasons) {
    const CreationState& s = creation();
    if (showReasons && !s.primarySet) redirectAdd(kRedirectPrimary, MENU_POWER, "MustChoosePrimary", &primaryChosen);
    if (showReasons && !s.secondarySet)
        redirectAdd(kRedirectSecondary, MENU_POWER, "MustChooseSecondary", &secondaryChosen);
    if (showReasons && !s.firstPower) redirectAdd(kRedirectPower, MENU_POWER, "MustChoosePower", &powerChosen);
    return s.primarySet && s.secondarySet && s.firstPower;
}

int bodyEditMayEnter(int) { return creation().tailorActive || creation().bodyEditMode; }

// What owns these checks (the customisation pages) installs them; until then nothing to show.
int nothingToCustomise(int) { return 0; }

void gameState4() { setGameState(4); }

CreationStep row(int menu, const char* icon, const char* current, const char* label, CreationCanEnterFn canEnter,
                 CreationActionFn onLeave = nullptr) {
    return {menu, icon, current, nullptr, label, canEnter, nullptr, onLeave, nullptr, nullptr, nullptr, 0};
}

CreationStep g_new[kCreationStepsNew] = {
    row(MENU_ORIGIN, "icon_orgin_1", "icon_orgin_2", "OriginString", &always),
    row(MENU_PLAYSTYLE, "icon_playsty_1", "icon_playsty_2", "PlayStyleString", &always),
    row(MENU_ARCHETYPE, "icon_archetype_1", "icon_archetype_2", "ArchetypeString", &always),
    row(MENU_POWER, "icon_power_2", "icon_power_3", "PowersString", &powersMayEnter),
    row(MENU_BODY, "icon_body_1", "icon_body_2", "BodyString", &always, &gameState4),
    row(MENU_COSTUME, "icon_costume_1", "icon_costume_2", "CostumeString", &always),
    row(MENU_POWER_CUST, "icon_custom_1", "icon_custom_2", "CustomString", &powerCustMayEnter),
    row(MENU_REGISTER, "icon_regist_1", "icon_regist_2", "Register", &always, &gameState4),
};

CreationStep g_edit[kCreationStepsEdit] = {
    row(MENU_BODY, "icon_body_1", "icon_body_2", "BodyString", &bodyEditMayEnter, &gameState4),
    row(MENU_TAILOR, "icon_costume_1", "icon_costume_2", "TailorString", &always),
    row(MENU_POWER_CUST, "icon_custom_1", "icon_custom_2", "PrimSecString", &always),
    row(MENU_POWER_CUST_POWERPOOL, "icon_custom_1", "icon_custom_2", "PowerPoolsString", &nothingToCustomise),
    row(MENU_POWER_CUST_INCARNATE, "icon_custom_1", "icon_custom_2", "IncarnateString", &nothingToCustomise),
};

// The defaults, for the tests' reset.
const CreationStep kNewDefaults[kCreationStepsNew] = {g_new[0], g_new[1], g_new[2], g_new[3],
                                                      g_new[4], g_new[5], g_new[6], g_new[7]};
const CreationStep kEditDefaults[kCreationStepsEdit] = {g_edit[0], g_edit[1], g_edit[2], g_edit[3], g_edit[4]};

CreationStep* table(int* count) { return creationSteps(creationNavMode, count); }

CreationStep* stepRow(int index) {
    int count = 0;
    CreationStep* rows = table(&count);
    return rows && index >= 0 && index < count ? &rows[index] : nullptr;
}

void run(CreationActionFn fn) {
    if (fn) fn();
}

void leaveCurrent() {
    if (CreationStep* current = stepRow(creationStepIndex(menuCurrent()))) run(current->onLeave);
}

// One tab a row, left to right.
bool drawStepTabs() {
    int count = 0;
    CreationStep* rows = table(&count);
    bool switched = false;
    for (int i = 0; i < count; ++i) {
        CreationStep& r = rows[i];
        const int ok = r.canEnter ? r.canEnter(0) : 1;
        bool blocked = false;
        if (creationNavMode == kNavNew) blocked = r.menu != MENU_ORIGIN && !creation().origin;
        else blocked = !ok;
        StepTabLook look;
        look.current = menuIsCurrent(r.menu);
        look.disabled = blocked;
        look.flashing = (creationTabFlash >> r.menu) & 1u;
        look.redirectTarget = menuIsCurrent(MENU_REDIRECT) && creation().redirectTarget == r.menu;
        look.phase = creationTabPhase;
        const int result = drawCreationStepTab(&r, 82 + 124.0f * float(i), look);
        if (result == kCreatorClicked && !blocked && !switched) {
            leaveCurrent();
            creationGoToStep(r.menu);
            creatorPlaySound("N_Select");
            switched = true;
        }
    }
    return switched;
}

}  // namespace

CreationState& creation() { return g_state; }

CreationStep* creationSteps(int mode, int* count) {
    if (mode == kNavNew) {
        if (count) *count = kCreationStepsNew;
        return g_new;
    }
    if (mode == kNavEdit) {
        if (count) *count = kCreationStepsEdit;
        return g_edit;
    }
    if (count) *count = 0;
    return nullptr;
}

void creationSetStepActions(int mode, int menu, CreationCanEnterFn canEnter, CreationActionFn onEnter,
                            CreationActionFn onLeave) {
    int count = 0;
    CreationStep* rows = creationSteps(mode, &count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].menu != menu) continue;
        if (canEnter) rows[i].canEnter = canEnter;
        if (onEnter) rows[i].onEnter = onEnter;
        if (onLeave) rows[i].onLeave = onLeave;
    }
}

void creationSetResetStep(CreationResetStep step, CreationActionFn reset) {
    if (step >= 0 && step < kResetStepCount) g_resets[step] = reset;
}

void creationSetNameCheckReset(CreationActionFn reset) { g_nameCheckReset = reset; }

void creationResetPowers() {
    CreationState& s = creation();
    s.primarySet = s.secondarySet = s.firstPower = nullptr;
    run(g_resets[kResetPowers]);
}

void creationNavReset() {
    run(g_nameCheckReset);
    creationNavMode = kNavNew;
    creationTabFlash = 0;
    creationToolTipFree();
}

void creationReset() {
    CreationState& s = creation();
    creationNavReset();
    s.roreduzaro = 0;
    s.origin = nullptr;
    run(g_resets[kResetOrigin]);
    s.playstyle = nullptr;
    s.archetype = nullptr;
    s.appliedClass = nullptr;
    run(g_resets[kResetArchetype]);
    creationResetPowers();
    s.bodyConfig = nullptr;
    std::fill(std::begin(s.bodySliders), std::end(s.bodySliders), 0.0f);
    run(g_resets[kResetBody]);
    s.bodySliders[0] = 0;  // height starts at 0 whatever the defaults say
    run(g_resets[kResetCostume]);
    run(g_resets[kResetPowerCust]);
    s.enteringGame[0] = s.enteringGame[1] = false;
    run(g_resets[kResetRegistration]);
    run(g_resets[kResetPreview]);
}

int drawCreationScreenBase(int mode) {
    if (!g_modes.set) g_modes = {true, getSpriteScaleMode(), getSpritePositionMode()};
    setSpriteScaleModes(kScaleModeXFromY, kPosModePixelPos);
    displaySpriteClippedColour(0xFFFFFFFFu, uiArt("background.tga"), 0, 0, 2, 1, 1);
    creationNavMode = mode;
    if (mode != kNavNone) creationLastTabMode = mode;
    creationTabPhase = std::fmod(creationTabPhase - 0.01f * TIMESTEP, kPhaseWrap);
    if (creationTabPhase < 0) creationTabPhase += kPhaseWrap;
    const bool switched = mode != kNavNone && drawStepTabs();
    creationTabFlash = 0;
    if (switched || mode != kNavNew) return switched ? 1 : 0;
    setGameState(4);
    redirectKeep();
    nameCheckTick();
    const int menu = menuCurrent();
    if (menu == MENU_REGISTER) drawNameField(1);
    else if (menu != MENU_LOADCOSTUME && menu != MENU_SAVECOSTUME && menu != MENU_LOAD_POWER_CUST) drawNameField(0);
    float sx = 512 - 177, sy = 710;
    scaleToScreen(&sx, &sy, true);
    drawStageInfo(sx, sy, 5, 1);
    return 0;
}

void creationFrameTidy() {
    creationToolTipExpire();
    if (!g_modes.set) return;
    setSpriteScaleModes(g_modes.scale, g_modes.position);
    g_modes = SavedModes{};
}

int creationStepIndex(int menu) {
    int count = 0;
    CreationStep* rows = table(&count);
    for (int i = 0; i < count; ++i)
        if (rows[i].menu == menu) return i;
    return -1;
}

void creationGoToStep(int menu) {
    CreationStep* r = stepRow(creationStepIndex(menu));
    if (!r) return;
    // Only a refusal lists its reasons anew, so a step entered from the redirect screen keeps
    // the reasons that point at its controls.
    if (!r->canEnter || r->canEnter(0)) {
        run(r->onEnter);
        start_menu(menu);
        return;
    }
    redirectClear();
    r->canEnter(1);
    if (creationNavMode == kNavNew) {
        creation().redirectTarget = menu;
        start_menu(MENU_REDIRECT);
        creatorPlaySound("N_Error");
    }
}

void creationNextStep() {
    const int index = creationStepIndex(menuCurrent());
    CreationStep* current = stepRow(index);
    if (!current) return;
    run(current->onLeave);
    if (CreationStep* next = stepRow(index + 1)) creationGoToStep(next->menu);
}

int creationIsLastStep() {
    int count = 0;
    CreationStep* rows = table(&count);
    const int index = creationStepIndex(menuCurrent());
    if (!rows || index < 0) return 1;
    for (int i = index + 1; i < count; ++i)
        if (!rows[i].canEnter || rows[i].canEnter(0)) return 0;
    return 1;
}

int drawNextBackButtons(int kind, int disabled, const char* tooltip) {
    static SelectionEntry back{}, next{};
    const bool isBack = kind % 2 == 0;
    SelectionEntry& entry = isBack ? back : next;
    entry.name = isBack ? "BackString" : "NextString";
    entry.help = tooltip;
    if (!isBack && creationNavMode == kNavNew && menuIsCurrent(MENU_ORIGIN) && !creation().origin) disabled = 1;
    float x = isBack ? 55.0f : 969.0f, y = 741;
    scaleToScreen(&x, &y, true);
    const int flags = (isBack ? kArrowLeft : kArrowRight) | (disabled ? kArrowDisabled : 0);
    bool pressed = drawArrowTab(&entry, x, y, 5000, 150, 0.55f, 0, flags) == kCreatorClicked;
    int count = 0;
    table(&count);
    const int index = creationStepIndex(menuCurrent());
    if (!pressed && !isBack && kind != 5 && !disabled && inpEnterPressed() && !(index >= 0 && index == count - 1))
        pressed = true;
    if (!pressed) return 0;
    if ((kind == 0 || kind == 1) && creationNavMode != kNavNone && index >= 0) {
        const int dir = isBack ? -1 : 1;
        int target = index + dir;
        if (creationNavMode == kNavEdit)
            while (CreationStep* r = stepRow(target)) {
                if (!r->canEnter || r->canEnter(0)) break;
                target += dir;
            }
        run(stepRow(index)->onLeave);
        if (CreationStep* r = stepRow(target)) creationGoToStep(r->menu);
    }
    creatorPlaySound(isBack ? "N_Deselect" : "N_SelectTab");
    return 1;
}

// ---- The critter editor's step bar

namespace {

char skinLetter(int skin) { return skin == 1 ? 'V' : skin == 2 ? 'P' : 'H'; }

AtlasTex* navArt(int skin, const char* state, const char* piece, bool disabled) {
    char name[96];
    if (disabled) std::snprintf(name, sizeof name, "CCNAV_NonSelected_%s", piece);
    else std::snprintf(name, sizeof name, "CCNAV_%c_%s_%s", skinLetter(skin), state, piece);
    return uiArt(name);
}

const char* navLabel(const CreationNavStep& step, int skin) {
    const char* key = step.labels[skin == 1 || skin == 2 ? skin : 0];
    if (!key) key = step.labels[0];
    return key ? localizedPrintf(key) : "";
}

}  // namespace

int drawCreationNavBar(CreationNavBar* bar, int current, int highlighted) {
    if (!bar) return 0;
    bar->current = current;
    const int skin = menuMessagesGetUiSkin();
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    const float endH = artHeight(navArt(skin, "Default", "Arrow_L", false));
    const float s = (endH > 20 ? 20 / (endH - 20) : 1) * (ys > 0 ? xs / ys : 1);
    const float room = 1000 - 30 * s;
    std::vector<int> shown;
    float labels = 0;
    for (int i = 0; i < int(bar->steps.size()); ++i) {
        if (bar->steps[i].hidden && bar->steps[i].hidden()) continue;
        shown.push_back(i);
        labels += uiTextWidth(kUiFontSans12, 1, navLabel(bar->steps[i], skin));
    }
    if (shown.empty()) return 0;
    float space = 150, textScale = 1;
    const float total = labels + space * float(shown.size());
    if (total > room) {
        if (labels > room) {
            textScale = room / total;
            space *= textScale;
        } else {
            space = (room - labels) / float(shown.size());
        }
    }
    const uint32_t skinColour = skin == 1 ? 0xff9900ffu : skin == 2 ? 0xFFFFFFFFu : 0x4f94ffffu;
    float x = 20 - (10 * s + 3);
    int clicked = -1;
    for (int n = 0; n < int(shown.size()); ++n) {
        CreationNavStep& step = bar->steps[shown[n]];
        const char* text = navLabel(step, skin);
        const float w = uiTextWidth(kUiFontSans12, textScale, text) + space;
        const bool disabled = step.disabled && step.disabled();
        const CBox box = {x, 8, x + w, 8 + endH};
        const bool hovered = !disabled && mouseCollision(&box);
        const char* state = "Default";
        uint32_t colour = 0xFFFFFFFFu;
        if (shown[n] == highlighted) state = "Selected", colour = skinColour;
        else if (disabled) colour = 0xa0a0a0ffu;
        else if (hovered) state = "OnClick", colour = skin == 2 ? 0xFFFFFFFFu : 0xffff00ffu;
        if (step.flash > 0) {
            step.flash = std::max(0.0f, step.flash - 0.05f * TIMESTEP);
            if (std::fmod(step.flash * 10, 2.0f) >= 1) state = "OnClick";
        }
        AtlasTex* start = navArt(skin, state, n == 0 ? "Round" : "Arrow_L", disabled);
        AtlasTex* mid = navArt(skin, state, "Mid", disabled);
        AtlasTex* end = navArt(skin, state, "Arrow_R", disabled);
        const float sw = artWidth(start) * s, ew = artWidth(end) * s;
        displaySpriteClippedColour(0xFFFFFFFFu, start, x, 8, 10, s, s);
        if (w - sw - ew > 0) displaySpriteClippedColour(0xFFFFFFFFu, mid, x + sw, 8, 10, artStretchX(w - sw - ew, mid), s);
        displaySpriteClippedColour(0xFFFFFFFFu, end, x + w - ew, 8, 10, s, s);
        uiTextPrint(kUiFontSans12, x + w / 2, 8 + endH * s / 2, 11, textScale, textScale, kUiPrintCentre, colour, colour,
                    text);
        if (!disabled && shown[n] != bar->current && mouseClickHit(&box, kMouseButtonLeft)) clicked = shown[n];
        x += w;
    }
    if (clicked < 0) return 0;
    const int from = bar->current;
    if (from >= 0 && from < int(bar->steps.size()) && bar->steps[from].onLeave) bar->steps[from].onLeave();
    if (from >= 0)
        for (int i = from + 1; i < clicked; ++i)
            if (bar->steps[i].onPass) bar->steps[i].onPass();
    bar->current = clicked;
    start_menu(bar->steps[clicked].menu);
    if (bar->steps[clicked].onEnter) bar->steps[clicked].onEnter();
    return 1;
}

void creationResetForTests() {
    std::copy(std::begin(kNewDefaults), std::end(kNewDefaults), g_new);
    std::copy(std::begin(kEditDefaults), std::end(kEditDefaults), g_edit);
    std::fill(std::begin(g_resets), std::end(g_resets), nullptr);
    g_nameCheckReset = nullptr;
    creationStateResetForTests();
}

void creationStateResetForTests() {
    g_modes = SavedModes{};
    g_state = CreationState{};
    g_state.bodyType = 1;
    creationNavMode = creationLastTabMode = kNavNew;
    creationTabFlash = 0;
    creationTabPhase = 0;
}
