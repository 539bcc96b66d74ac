// The classic body step. The sliders, configurations and their conversion to the costume are
// the body scale model's (bodyconfig); the body-change keeping and restoring is the body
// screen's body-edit mode.
#include "charcreate/genderscreen.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>

#include "app/input.h"
#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "charcreate/tailor.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entnetfx.h"
#include "entity/entservices.h"
#include "renderer/texlib.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uicombobox.h"
#include "widgets/uifx.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"

namespace {

// Runs the classic body step: genderMenu is the menu's handler, drawing the screen call by call
// and taking clicks and slider moves as it draws. The first call of a visit goes through
// firstFrame, which dresses the preview; genderOnLeave clears g.started so that the next visit
// does so again. typeRow and buildPanel hand clicks to genderChooseType and genderChooseBuild,
// while slider moves go into creation().bodySliders and on to the body scale model. The chosen
// body lives in creation().bodyType; g holds the visit's own flags and the running effect. Back
// and Next both pass through genderOnLeave before another menu starts.
constexpr const char* kEntTypes[kGenderTypeCount] = {"fem", "male", "huge", "bm", "bf", "enemy", "enemy2", "enemy3"};
// Layout units: toScreen turns them into screen positions, and sizes are multiplied by screenScale
// where they are used. The build frame runs from y 300 to 550. With the Arms row shown, the seven
// shape rows start at 390 and the last is at 540, so one more row would fall outside the frame.
constexpr float kTypeFrameY = 100, kBuildFrameY = 300, kFrameX = 50, kFrameWidth = 550;
constexpr float kSliderWidth = 200, kSliderStep = 25, kSliderLeft = 380;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

GenderScreenState g;
GenderCritterHooks g_critter;

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// The smaller of the two axis factors, so a widget keeps its proportions and fits both ways:
// factors of 1.5 and 1.2 give 1.2.
float screenScale() {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    return std::min(sx, sy);
}

// The preview entity; the edited one while no preview has a sequencer.
Entity* preview() {
    const EntMovementServices& m = entSvcMovement();
    Entity* cam = VTR_CALL_HOOK(m, camEnt);
    return cam && cam->seq ? cam : costumeEditEntity();
}

// An effect of 0 means none is running. It is cleared even when the delete hook is not installed,
// so a second call does nothing.
void stopBodyChangeFx() {
    if (g.effect && VTR_HOOK_INSTALLED(entSvcFx(), fxDelete)) entSvcFx().fxDelete(g.effect, true);
    g.effect = 0;
}

}  // namespace

void genderStopBodyChangeFx() { stopBodyChangeFx(); }

namespace {

// The old effect is stopped before the checks, so g.effect tracks one effect at most, and stays 0
// when the preview has no sequencer to attach to.
void startBodyChangeFx() {
    stopBodyChangeFx();
    Entity* e = preview();
    if (!e || !e->seq || !VTR_HOOK_INSTALLED(entSvcFx(), create)) return;
    EntFxParams params{};
    params.inputCount = 1;
    params.inputs[0].seq = e->seq;
    g.effect = entSvcFx().create(&params, kBodyChangeFx);
}

void clearParts() {
    if (Costume* c = costumeEditCostume()) costume_Init(c);
}

void changeBody(const char* type) {
    if (Entity* e = costumeEditEntity()) costume_ChangeBodyType(e, type);
}

// A configuration applies only to the three player bodies.
void applyConfigForBuild() {
    // Choosing the current build again gives a newly chosen body that build's shape. It reads
    // creation().bodyType, so the new type must be stored before the call.
    if (creation().bodyType <= kBodyHuge) bodyConfigChooseBuild(bodyConfigBuild());
}

// Colours are packed as red, green, blue, alpha from the high byte down: 0xFF2222FF is an opaque
// red.
uint32_t frameColour() {
    const int skin = menuMessagesGetUiSkin();
    return skin == 1 ? 0xFF2222FFu : skin == 2 ? 0x4E4E4EFFu : 0x2A77FFFFu;
}

uint32_t labelColour() {
    const int skin = menuMessagesGetUiSkin();
    return skin == 1 ? 0xAAAAAAFFu : skin == 2 ? kWhite : 0xAAAAFFFFu;
}

// Does nothing without a handed costume. Otherwise it runs last in firstFrame, so the critter's
// look replaces the cleared costume and the configuration set up before it.
void takeOverCritterCostume() {
    const Costume* handed = VTR_CALL_HOOK(g_critter, takeOverCostume);
    Costume* edited = costumeEditCostume();
    if (!handed || !edited) return;
    // The appearance fields only: the edited costume keeps its own parts.
    CostumePart** parts = edited->parts;
    const int count = edited->numParts;
    *edited = *handed;
    // The assignment above copied the other costume's part pointer and count too. Without putting
    // these back, both costumes would share one part array and the edited one would lose its own.
    edited->parts = parts;
    edited->numParts = count;
    bodyConfigChooseBuild(kBodyBuildAthletic);
    bodySlidersFollowCostume();
    bodySliderStop();
}

// Sets up the preview once per visit: an emptied costume on the preview body, then the shape, then
// a critter's costume if one was handed over.
void firstFrame() {
    g.started = true;
    setGameState(2);
    texForegroundBegin();
    if (Costume* c = costumeEditCostume()) {
        c->scales[kCostumeScale] = 0;
        c->scales[kCostumeScale + 1] = 0;
    }
    clearParts();
    changeBody(genderPreviewBody(creation().bodyType));
    // genderOnLeave sets buildChosen, so a return to this step skips the effect and does not lay
    // the configuration over the shape the player left with.
    if (!g.buildChosen) {
        startBodyChangeFx();
        applyConfigForBuild();
    }
    takeOverCritterCostume();
}

void typeRow() {
    float x = kFrameX, y = kTypeFrameY;
    toScreen(&x, &y);
    const float s = screenScale();
    drawBlueFrame(kBlueFrame12, x, y, 4, kFrameWidth * s, 120 * s, frameColour(), 0x00000088u);
    drawCheckBarLarge(x + kFrameWidth * s / 2, y, 5, s, kFrameWidth, "Type", true, false, frameColour(), kUiFontDefault, true);
    const struct {
        int index;
        const char* label;
    } players[] = {{kBodyFemale, "Female"}, {kBodyMale, "Male"}, {kBodyHuge, "Huge"}};
    for (int i = 0; i < 3; ++i) {
        float bx = 90 + 180.0f * float(i), by = kTypeFrameY + 45;
        toScreen(&bx, &by);
        // The bar is drawn by the left side of the condition, so that must come first.
        // genderChooseType is reached on a click alone, and its false for the current type
        // suppresses the flash.
        if (drawCheckBar(bx, by, 5000, s, 130, players[i].label, creation().bodyType == players[i].index, true, false,
                         false, false, nullptr) == kCreatorClicked &&
            genderChooseType(players[i].index)) {
            electricFlash_Add(bx + 65 * s, by, 5001, s, 0, 30, 0, 0, nullptr);
        }
    }
    if (!g_editNpc) return;
    const struct {
        int index;
        const char* label;
    } npcs[] = {{kGenderFemaleNpc, "Female NPC"}, {kGenderMaleNpc, "Male NPC"}, {kGenderEnemy, "Enemy"},
                {kGenderEnemy2, "Enemy2"},        {kGenderEnemy3, "Enemy3"}};
    // Five bars of 100 units at a pitch of 105: they start at 60 and the last one ends at 580,
    // inside the frame's right edge at 600.
    for (int i = 0; i < 5; ++i) {
        float bx = 60 + 105.0f * float(i), by = kTypeFrameY + 85;
        toScreen(&bx, &by);
        if (drawCheckBar(bx, by, 5000, s, 100, npcs[i].label, creation().bodyType == npcs[i].index, true, false, false,
                         true, nullptr) == kCreatorClicked)
            genderChooseType(npcs[i].index);
    }
}

// Draws one labelled slider and returns its value; storing a change is left to the caller. The
// label is placed by its right edge at x 270, so labels of different lengths line up, and the
// slider is centred at 480 to span 380 to 580.
float sliderRow(const char* label, float value, float y, intptr_t id) {
    const float s = screenScale();
    float lx = kSliderLeft - 110, ly = y, sx = kSliderLeft + kSliderWidth / 2, sy = y;
    toScreen(&lx, &ly);
    toScreen(&sx, &sy);
    const uint32_t colour = labelColour();
    uiTextPrint(kUiFontDefault, lx - uiTextWidth(kUiFontDefault, s, label), ly, 5001, s, s, kUiPrintCentreY,
                colour, colour, label);
    return doSlider(sx, sy, 5001, kSliderWidth * s, s, s, value, -1, 1, id, kWhite, 0, 0, nullptr);
}

// Widgets are drawn and read in the same pass. A slider's stored value is compared with the
// returned one, and bodySliderWrite runs just for those that differ.
void buildPanel() {
    float x = kFrameX, y = kBuildFrameY;
    toScreen(&x, &y);
    const float s = screenScale();
    drawBlueFrame(kBlueFrame12, x, y, 4, kFrameWidth * s, 250 * s, frameColour(), 0x00000088u);
    drawCheckBarLarge(x + kFrameWidth * s / 2, y, 5, s, kFrameWidth, "Build", true, false, frameColour(), kUiFontDefault, true);
    float* sliders = creation().bodySliders;
    // Height between "Short" and "Tall".
    {
        // The height slider is 300 wide and centred at 280, so it spans 130 to 430: 60 units are
        // left for "Short" from x 70, and "Tall" starts 10 past the end. The slider's address in
        // bodySliders serves as its id, which keeps it distinct from the shape sliders.
        float hx = 70, hy = kBuildFrameY + 45, tx = 70 + 60 + 300 + 10, cx = 70 + 60 + 150;
        float ty = hy, cy = hy;
        toScreen(&hx, &hy);
        toScreen(&tx, &ty);
        toScreen(&cx, &cy);
        uiTextPrint(kUiFontDefault, hx, hy, 5001, s, s, kUiPrintCentreY, labelColour(), labelColour(), "Short");
        uiTextPrint(kUiFontDefault, tx, ty, 5001, s, s, kUiPrintCentreY, labelColour(), labelColour(), "Tall");
        const float v = doSlider(cx, cy, 5001, 300 * s, s, s, sliders[kSliderHeight], -1, 1,
                                 intptr_t(&sliders[kSliderHeight]), kWhite, 0, 0, nullptr);
        if (v != sliders[kSliderHeight]) {
            sliders[kSliderHeight] = v;
            bodySliderWrite(kSliderHeight);
        }
        if (g_editNpc) {
            char value[32];
            std::snprintf(value, sizeof value, "%.2f", double(sliders[kSliderHeight]));
            uiTextPrint(kUiFontDefault, tx + 40 * s, ty, 5001, s, s, kUiPrintCentreY, kWhite, kWhite, value);
        }
    }
    for (int b = 0; b < kBodyBuildCount; ++b) {
        float bx = 70, by = kBuildFrameY + 90 + 45.0f * float(b);
        toScreen(&bx, &by);
        // bodyConfigBuild() still names a build after a change of body type, so buildChosen is
        // needed as well: no bar is lit until the player picks one again.
        if (drawCheckBar(bx, by, 5000, s, 130, kBodyBuildNames[b], bodyConfigBuild() == b && g.buildChosen, true,
                         false, false, false, nullptr) == kCreatorClicked) {
            electricFlash_Add(bx + 65 * s, by, 5001, s, 0, 30, 0, 0, nullptr);
            genderChooseBuild(b);
        }
    }
    struct Row {
        const char* label;
        int slider;
        bool npcOnly;
    };
    const Row rows[] = {{"Physique", kSliderPhysique, false}, {"Shoulders", kSliderShoulders, false},
                        {"Arms", kSliderArms, true},          {"Chest", kSliderChest, false},
                        {"Waist", kSliderWaist, false},       {"Hips", kSliderHips, false},
                        {"Legs", kSliderLegs, false}};
    float rowY = kBuildFrameY + 90;
    for (const Row& r : rows) {
        // A skipped row does not advance rowY, so the rows below close up: Waist sits at 465
        // without Arms and at 490 with it.
        if (r.npcOnly && !g_editNpc) continue;
        const float v = sliderRow(r.label, sliders[r.slider], rowY, intptr_t(&sliders[r.slider]));
        if (v != sliders[r.slider]) {
            sliders[r.slider] = v;
            bodySliderWrite(r.slider);
        }
        if (g_editNpc && r.slider == kSliderPhysique) {
            char value[32];
            std::snprintf(value, sizeof value, "%.2f", double(sliders[kSliderPhysique]));
            float px = 740, py = rowY;
            toScreen(&px, &py);
            uiTextPrint(kUiFontDefault, px, py, 5001, s, s, kUiPrintCentreY, kWhite, kWhite, value);
        }
        rowY += kSliderStep;
    }
    // Comes after all the sliders have been read, so the scales are worked out from this frame's
    // values.
    bodySlidersApplyScales();
}

void developerButtons() {
    const struct {
        const char* label;
        float y;
    } buttons[] = {{"Load All", 580}, {"Save All", 620}, {"Reset Current", 660}};
    // The branches below go by position in the table, so the order of the buttons and of the
    // branches must change together.
    for (int i = 0; i < 3; ++i) {
        float bx = 220, by = buttons[i].y;
        toScreen(&bx, &by);
        const float s = screenScale();
        if (drawStdButton(bx, by, 5000, 90 * s, 30 * s, 0x2A77FFFFu, buttons[i].label, s, 0) != kStdButtonClicked)
            continue;
        if (i == 0) defaultBodyCfgLoad();
        else if (i == 1) bodyConfigSave(bodyConfigSelected());
        else bodySlidersResetCurrent();
    }
}

// The gender step's row in the critter editor's step bar takes this screen's leave action.
void critterStepBar() {
    CreationNavBar* bar = VTR_CALL_HOOK(costumeCritterHooks(), stepBar);
    if (!bar) return;
    int step = -1;
    for (int i = 0; i < int(bar->steps.size()); ++i)
        if (bar->steps[size_t(i)].menu == MENU_GENDER) step = i;
    // An action already set on the row is kept, which also makes the repeated calls from frame to
    // frame harmless. With no gender row step stays -1, and the bar is drawn with that.
    if (step >= 0 && !bar->steps[size_t(step)].onLeave) bar->steps[size_t(step)].onLeave = &genderOnLeave;
    drawCreationNavBar(bar, step, step);
}

}  // namespace

GenderScreenState& genderScreen() { return g; }
void genderSetCritterHooks(const GenderCritterHooks& hooks) { g_critter = hooks; }
const GenderCritterHooks& genderCritterHooks() { return g_critter; }

// The table's order must follow the index constants in the header: 4, the female NPC, gives "bf".
// An index outside the table, such as -1 or 8, gives "male".
const char* genderEntityType(int index) { return index >= 0 && index < kGenderTypeCount ? kEntTypes[index] : "male"; }

// Differs from genderEntityType for the NPC types: index 5 gives "huge" here but "enemy" there.
// The male NPC, the third enemy and unknown indexes all fall through to "male".
const char* genderPreviewBody(int index) {
    if (index == kBodyFemale || index == kGenderFemaleNpc) return "fem";
    if (index == kBodyHuge || index == kGenderEnemy || index == kGenderEnemy2) return "huge";
    return "male";
}

bool genderBodyChangeSession() { return creation().bodyEditMode != kBodyEditOff; }

// Clearing started makes the next genderMenu call run firstFrame on the costume that bodyEditStart
// has prepared.
void genderBodyChangeStart() {
    bodyEditStart();
    g.started = false;
}

// Ends the foreground texture loading that firstFrame began, so the two must stay paired.
// bodyEditMode is left alone, and the callers still use it afterwards to decide where to go.
void genderOnLeave() {
    texForegroundEnd();
    g.started = false;
    g.buildChosen = true;
    setGameState(4);
    uiFx_ClearAll();
    stopBodyChangeFx();
}

bool genderChooseType(int index) {
    CreationState& s = creation();
    // Refusing the current type matters because the next step clears the costume's parts: a second
    // click on a lit bar must not strip the figure.
    if (index < 0 || index >= kGenderTypeCount || index == s.bodyType) return false;
    clearParts();
    // NPC types have no build configuration, so this branch changes the body, applies the costume
    // at once and leaves buildChosen, the undo history and the effect as they were.
    if (index > kBodyHuge) {
        changeBody(kEntTypes[index]);
        s.bodyType = index;
        if (Entity* e = costumeEditEntity()) costume_Apply(e);
        return true;
    }
    electricFlash_ClearAll();
    creatorPlaySound("powerselect2");
    costumeUndoClear();
    changeBody(kEntTypes[index]);
    startBodyChangeFx();
    g.buildChosen = false;
    // Must precede applyConfigForBuild, which tests the stored type. Coming from an NPC type, the
    // old index would make it skip the configuration.
    s.bodyType = index;
    applyConfigForBuild();
    return true;
}

void genderChooseBuild(int build) {
    if (build < 0 || build >= kBodyBuildCount) return;
    startBodyChangeFx();
    creatorPlaySound("powerselect2");
    // Lights the chosen bar in buildPanel and stops firstFrame from applying the configuration
    // anew.
    g.buildChosen = true;
    bodyConfigChooseBuild(build);
}

void genderBack() {
    // Three ways out: a tailor visit is ended as a whole, another body change gives the costume
    // back and returns to the game, and plain creation goes back to a critter menu when a critter
    // is being made.
    if (genderBodyChangeSession()) {
        genderOnLeave();
        // Back from the body step ends the tailor visit as a whole.
        if (tailorSessionActive()) {
            tailorSessionEnd(false);
            return;
        }
        // The slot gets back the costume it had when the change began.
        bodyEditBack();
        creation().bodyEditMode = kBodyEditOff;
        start_menu(MENU_GAME);
        return;
    }
    genderOnLeave();
    creatorPlaySound("back");
    if (costumeCritterValue() != 0)
        start_menu(VTR_CALL_HOOK(g_critter, fifthKind) ? kCritterRankMenu : kCritterPowersMenu);
}

void genderNext() {
    creatorPlaySound("next");
    genderOnLeave();
    // A body change continues at the tailor; otherwise the costume screen is prepared first and
    // then opened.
    if (genderBodyChangeSession()) {
        costumeMenuSelectForBody(false);
        start_menu(MENU_TAILOR);
        return;
    }
    costumeScreenEnter();
    start_menu(MENU_COSTUME);
}

void genderMenu() {
    // A negative critter value brings the step bar, while genderBack tests for any value but zero.
    // A positive one therefore gets the critter's Back menus without the bar.
    const bool critterBar = costumeCritterValue() < 0;
    drawCreationScreenBase(kNavNone);
    // A body change with no kept costume has not begun yet. This call just starts it, and drawing
    // waits for the next one, when the costume is in place.
    if (genderBodyChangeSession() && !bodyKeptCostume()) {
        genderBodyChangeStart();
        return;
    }
    menuPreviewPose(preview(), &g.animationOnce);
    if (!g.started) firstFrame();
    if (eaSize(&bodyConfigs().configs) == 0) defaultBodyCfgLoad();
    bodySliderStep();
    bodyHeightRuler();
    typeRow();
    buildPanel();
    if (g_editNpc) developerButtons();
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    classicSpinButtons(sx, sy);
    costumeCameraForMenu(MENU_GENDER);
    const int pressed = drawClassicBackNext(true);
    // Back and Next return at once, since the visit's state has been torn down by then and the
    // step bar must not be drawn for a screen already left.
    if (pressed == kClassicBack) {
        genderBack();
        return;
    }
    if (pressed == kClassicNext) {
        genderNext();
        return;
    }
    if (critterBar) critterStepBar();
}

void genderScreenInstall() { menuSetHandler(MENU_GENDER, &genderMenu); }

void genderScreenResetForTests() {
    g = GenderScreenState{};
    g_critter = GenderCritterHooks{};
}
