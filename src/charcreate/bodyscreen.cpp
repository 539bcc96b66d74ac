// The body step. The sliders are the creation state's; the configurations, the conversion to
// the costume and the animation are the body scale model's.
#include "charcreate/bodyscreen.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>

#include "anim/seqinst.h"
#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "entity/entclient.h"
#include "entity/entappear.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uimouse.h"

namespace {

// The body type of the creation state (0 female, 1 male, 2 huge) indexes this table and
// kPreviewTypes, so both must keep that order. bodyChooseType hands these names to
// costume_ChangeBodyType; newPreviewSequencer takes the others.
constexpr const char* kEntTypes[3] = {"fem", "male", "huge"};
constexpr const char* kPreviewTypes[3] = {"fem_body", "male_body", "huge_body"};
// The costume's own body types of the three choices.
constexpr int kCostumeTypes[3] = {1, 0, 4};
// faceSlider uses this as its upper bound, and each feature stands for three consecutive floats in
// the costume's face scales.
constexpr int kFaceFeatures = 7;
constexpr const char* kFaceNames[kFaceFeatures] = {"Head", "Brow", "Cheek", "Chin", "Cranium", "Jaw", "Nose"};

// The build name travels in the help field; the fade is left at zero by the value initialisation,
// so a tab starts unlit.
SelectionEntry entry(int id, const char* name, const char* build, const char* p0, const char* p1, const char* p2) {
    SelectionEntry e{};
    e.id = id;
    e.name = name;
    e.help = build;
    e.pictures[0] = p0;
    e.pictures[1] = p1;
    e.pictures[2] = p2;
    return e;
}

// An entry's id must equal its index: bodyChooseConfig indexes the array with it and passes the
// same number on as the build, and bodyTypeRow places the tab by it.
SelectionEntry g_configs[kBodyConfigEntries] = {
    entry(0, "SlimString", "slim", "icon_body_slim_0", "icon_body_slim_1", "icon_body_slim_2"),
    entry(1, "AverageString", "average", "icon_body_average_0", "icon_body_average_1", "icon_body_average_2"),
    entry(2, "AthleticString", "athletic", "icon_body_athletic_0", "icon_body_athletic_1", "icon_body_athletic_2"),
    entry(3, "HeavyString", "heavy", "icon_body_heavy_0", "icon_body_heavy_1", "icon_body_heavy_2"),
};

// State that outlives a frame. The glows are indexed by body type and run from 0 to 1.
struct BodyScreen {
    float glow[3] = {};
    // The character's original costume, owned here from bodyEditStart until bodyEditBack returns
    // it to the slot. Null means no original is being held, which is what makes bodyMenu start a
    // session.
    Costume* kept = nullptr;
    int keptBodyType = 1;
    bool animationOnce = false;
};
BodyScreen g;

// Translates the costume's numbering into the creator's: 1 gives female, 4 gives huge, and
// anything else, a null costume included, gives male.
int bodyTypeOfCostume(const Costume* c) {
    if (!c) return kBodyMale;
    return c->bodyType == 1 ? kBodyFemale : c->bodyType == 4 ? kBodyHuge : kBodyMale;
}

// Returns the address of the slot rather than the costume, so that putIntoSlot can replace the
// pointer in place. Null when there is no player record or the current index lies outside the
// slots.
Costume** slotOf(Entity* player) {
    if (!player || !player->pl) return nullptr;
    const int slot = player->pl->curCostume;
    return slot >= 0 && slot < kEntCostumeSlots ? &player->pl->costumes[slot] : nullptr;
}

Entity* camEntity() { return VTR_CALL_HOOK(entSvcMovement(), camEnt); }

// The preview shows the edited costume: it shares that record, so it follows every swap.
Entity* preview() {
    Entity* cam = camEntity();
    Costume* edited = costumeEditCostume();
    // The comparison avoids sharing the same record again on each call. Without an edited costume
    // the camera entity keeps what it wears.
    if (cam && edited && cam->costume != edited) entSetCostumeShared(cam, edited);
    return cam;
}

// The slot (and the player, when it wore the slot's costume) takes `c`; the old one is freed
// unless it is the kept costume, once nothing shows it any more.
void putIntoSlot(Entity* player, Costume* c) {
    Costume** slot = slotOf(player);
    if (!slot) return;
    Costume* old = *slot;
    *slot = c;
    // The player must be moved off the old costume before it is destroyed below. A player wearing
    // some other costume is left alone.
    if (player->costume == old || !player->costume) entSetCostumeShared(player, c);
    // Takes the player's costume, not `c`, so this has to follow the line that may just have
    // changed it.
    if (Entity* cam = camEntity(); cam && cam->costume == old) entSetCostumeShared(cam, player->costume);
    // bodyEditStart stores the old costume in g.kept before calling, which spares it here.
    // bodyEditBack clears g.kept first, so there the working copy is the one freed.
    if (old && old != c && old != g.kept) costume_Destroy(old);
}

void emptyPreviewCostume() {
    // The preview wears the edited costume: its parts go, its scales and colours stay.
    Entity* e = preview();
    if (e && e->costume) costume_Init(e->costume);
}

void newPreviewSequencer(int bodyType) {
    if (Entity* e = preview()) entSetSeqByName(e, kPreviewTypes[std::clamp(bodyType, 0, 2)]);
}

// Converts in place, from reference units to screen pixels. Converting the same pair twice would
// scale it twice, so callers that need the original value keep a copy.
void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// Draws one gender button centred on x, y and returns true on a click. It changes neither the body
// type nor the glow; bodyMenu does both with the result.
bool genderTab(int type, float x, float y, const char* picture, const char* chosen, const char* tip) {
    static SelectionEntry tabs[3] = {};
    SelectionEntry& e = tabs[type];
    e.help = tip;
    const bool selected = creation().bodyType == type;
    const float glow = g.glow[type];
    toScreen(&x, &y);
    float scale = 1 + 0.2f * glow;
    AtlasTex* frame = uiArt("genderselecttab_frame_0");
    // Drawn in screen pixels at the sprites' scale; the box is tested under the position mode.
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // The box grows with the glow: a frame 100 wide at glow 1 and sx 1 has scale 1.2, so it
    // reaches from x - 60 to x + 60.
    const float w = artWidth(frame) * scale * sx, h = artHeight(frame) * scale * sy;
    CBox box;
    cornerBoxFromScreen(&box, x - w / 2, y - h / 2, w, h);
    const bool hovered = mouseCollision(&box);
    // Shrinks the sprites after the box is built, so the clickable area stays the same while the
    // button is held.
    if (hovered && mouseIsDown(kMouseButtonLeft)) scale *= 0.95f;
    const uint32_t* palette = selected ? creatorSelectedPalette : creatorIdlePalette;
    // Without the mouse over it the opacity follows the glow: 100 at 0, 152 at 0.5, 204 at 1.
    // Hovering sets a fixed 201 instead.
    const int alpha = hovered ? 201 : int(100 + 104 * glow);
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "genderselecttab_base_%d", i);
        displaySpriteAnchored(colourWithAlpha(palette[i], alpha), uiArt(name), x, y, 5000, scale, scale, kAnchorCentre,
                              kAnchorCentre);
    }
    displaySpriteAnchored(kCreatorFrameColour, frame, x, y, 5001, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteAnchored(0xFFFFFFFFu, uiArt(picture), x, y, 5002, scale, scale, kAnchorCentre, kAnchorCentre);
    if (selected) displaySpriteAnchored(0xFFFFFFFFu, uiArt(chosen), x, y, 5003, scale, scale, kAnchorCentre, kAnchorCentre);
    if (hovered) setCreationToolTip(&box, tip);
    return hovered && mouseClickHit(&box, kMouseButtonLeft);
}

// Unlike genderTab, this steps its own fade and acts on its own click. The size comes from the
// fade before this frame's step.
void configTab(SelectionEntry* e, float x, float y) {
    const bool chosen = creation().bodyConfig == e;
    toScreen(&x, &y);
    AtlasTex* frame = uiArt("bodycirculartab_frame_0");
    float scale = 1 + 0.2f * e->fade;
    // Drawn in screen pixels at the sprites' scale; the box is tested under the position mode.
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    const float w = artWidth(frame) * scale * sx, h = artHeight(frame) * scale * sy;
    CBox box;
    cornerBoxFromScreen(&box, x - w / 2, y - h / 2, w, h);
    const bool hovered = mouseCollision(&box);
    const float before = e->fade;
    // The clamps make the fade land on exactly 0 or 1, which the equality tests on the next line
    // rely on.
    e->fade = hovered || chosen ? std::min(1.0f, e->fade + 0.5f * TIMESTEP) : std::max(0.0f, e->fade - 0.5f * TIMESTEP);
    // Sounds when the fade leaves either end, not while it moves between them. With a TIMESTEP of
    // 1, going 0, 0.5, 1 sounds on the first step, and falling from 1 to 0.5 sounds again.
    if ((before == 0 && e->fade > 0) || (before == 1 && e->fade < 1)) creatorPlaySound("N_MouseExit");
    if (hovered && mouseIsDown(kMouseButtonLeft)) scale *= 0.98f;
    const uint32_t* palette = chosen ? creatorSelectedPalette : creatorIdlePalette;
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bodycirculartab_base_%d", i);
        displaySpriteAnchored(palette[i], uiArt(name), x, y, 5000, scale, scale, kAnchorCentre, kAnchorCentre);
    }
    displaySpriteAnchored(kCreatorFrameColour, frame, x, y, 5001, scale, scale, kAnchorCentre, kAnchorCentre);
    displaySpriteAnchored(0xFFFFFFFFu, uiArt(e->pictures[0]), x, y, 5002, scale, scale, kAnchorCentre, kAnchorCentre);
    if (chosen)
        displaySpriteAnchored(0xFFFFFFFFu, uiArt(e->pictures[1]), x, y, 5003, scale, scale, kAnchorCentre, kAnchorCentre);
    if (hovered) setCreationToolTip(&box, e->name);
    // Comes last, so the click takes effect in the drawing of the tabs after this one and in the
    // next frame.
    if (hovered && mouseClickHit(&box, kMouseButtonLeft)) bodyChooseConfig(e->id);
}

void bodyTypeRow() {
    float x = 15, y = 420;
    toScreen(&x, &y);
    displaySpriteAnchored(0x073D6C33u, uiArt("bodytypeframe_top_-1"), x, y, 4, 1, 1, kAnchorStart, kAnchorStart);
    displaySpriteAnchored(0x55353D7Fu, uiArt("bodytypebase_top_0"), x, y, 4, 1, 1, kAnchorStart, kAnchorStart);
    const uint32_t frames[3] = {0x073D6CFFu, 0x93B1CBFFu, 0x046ECAFFu};
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "bodytypeframe_top_%d", i);
        displaySpriteAnchored(frames[i], uiArt(name), x, y, 4.5f, 1, 1, kAnchorStart, kAnchorStart);
    }
    AtlasTex* top = uiArt("bodytypebase_top_0");
    AtlasTex* mid = uiArt("bodytypebase_mid_0");
    // Stretches the middle piece to 100 units of height: art 20 high gets a factor of 5. The lower
    // limit of 1 prevents a division by zero.
    const float stretch = 100 / std::max(1.0f, artHeight(mid));
    // The two colour pairs differ in their last byte alone, so the strip keeps its hue and fades
    // out to alpha 0.
    displaySpriteCorners(mid, x, y + artHeight(top), 4, 1, stretch, 0x55353D7Fu, 0x55353D7Fu, 0x55353D00u, 0x55353D00u,
                         kAnchorStart, kAnchorStart);
    displaySpriteCorners(uiArt("bodytypeframe_mid_0"), x, y + artHeight(top), 4.5f, 1, stretch, 0x073D6CFFu,
                         0x073D6CFFu, 0x073D6C00u, 0x073D6C00u, kAnchorStart, kAnchorStart);
    // Tab centres are 105 apart in reference units, from 78.5 for id 0 to 393.5 for id 3. They are
    // passed unconverted because configTab converts them itself.
    for (SelectionEntry& e : g_configs) configTab(&e, 15 + 63.5f + 105 * float(e.id), 445);
}

void heightLines() {
    bodyHeightRuler();
    float fx = 815, fy = 640;
    toScreen(&fx, &fy);
    displaySpriteAnchored(0x006ECA7Fu, uiArt("floorpattern_0"), fx, fy, 5, 1, 1, kAnchorCentre, kAnchorCentre);
}

void previewAnimation() { menuPreviewPose(preview(), &g.animationOnce); }

void developerToggles() {
    // References into the costume editor's state, so a click below flips the flag there directly.
    // bodyStepReset clears both.
    bool& soldier = costumeEditor().veraviriSoldier;
    bool& widow = costumeEditor().veraviriWidow;
    float x = 200, y1 = 735, y2 = 750;
    // Each row needs its own x, because the first toScreen call overwrites the one it is given.
    float xx = x;
    toScreen(&x, &y1);
    toScreen(&xx, &y2);
    if (drawCheckBar(x, y1, 5000, 12.0f / 15, 200, "Fake Veraviri Soldier", soldier, true, false, false, true, nullptr) ==
        kCreatorClicked)
        soldier = !soldier;
    if (drawCheckBar(xx, y2, 5000, 12.0f / 15, 200, "Fake Veraviri Widow", widow, true, false, false, true, nullptr) ==
        kCreatorClicked)
        widow = !widow;
}

}  // namespace

void bodyHeightRuler() {
    AtlasTex* left = uiArt("bodytype_heightline_end_L.tga");
    AtlasTex* mid = uiArt("bodytype_heightline_mid.tga");
    AtlasTex* right = uiArt("bodytype_heightline_end_R.tga");
    for (int k = 0; k <= 8; ++k) {
        // Line k sits at 620 - 66k, so the lowest is at y 620 and the highest, k = 8, at y 92.
        float x0 = 667, x1 = 957, y = 620 - 66.0f * float(k);
        float lx = 667, rx = 947, ly = y;
        toScreen(&x0, &y);
        // ly still holds the unconverted height here, while y has just been turned into pixels;
        // copying y would scale it a second time.
        float yy = ly;
        toScreen(&x1, &yy);
        toScreen(&lx, &ly);
        float rly = 620 - 66.0f * float(k);
        toScreen(&rx, &rly);
        displaySpriteAnchored(0xFFFFFFFFu, left, x0, y, 21, 1, 1, kAnchorStart, kAnchorCentre);
        // What is left between the two end pieces, in pixels. It drops to 0 when the ends already
        // fill the line, so the middle piece gets no negative width.
        const float span = std::max(0.0f, x1 - x0 - artWidth(left) - artWidth(right));
        // With a span of 270 and a middle piece 27 wide, the piece is stretched 10 times.
        displaySpriteAnchored(0xFFFFFFFFu, mid, x0 + artWidth(left), y, 21, span / std::max(1.0f, artWidth(mid)), 1,
                              kAnchorStart, kAnchorCentre);
        displaySpriteAnchored(0xFFFFFFFFu, right, x1, y, 21, 1, 1, kAnchorEnd, kAnchorCentre);
        char label[16];
        std::snprintf(label, sizeof label, "%i'", k);
        uiTextPrint(kUiFontSans12, lx, ly, 22, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, label);
        uiTextPrint(kUiFontSans12, rx, rly, 22, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, label);
    }
}

void bodyStepReset() {
    CreationState& s = creation();
    // No tab is lit after a reset although the athletic build is applied, because configTab lights
    // a tab by comparing its address with this pointer.
    s.bodyConfig = nullptr;
    bodyConfigChooseBuild(kBodyBuildAthletic);
    bodySliderSnap();
    costumeEditor().veraviriSoldier = costumeEditor().veraviriWidow = false;
}

// Besides being the step's enter action, this is called by bodyEditStart. The creation state's
// body type must be set beforehand, since the preview's sequencer is chosen from it.
void bodyOnEnter() {
    costumeCameraForMenu(MENU_BODY);
    emptyPreviewCostume();
    Entity* e = preview();
    // The costume effects are removed from the present sequencer before the call below sets
    // another one by name.
    if (e && e->seq) seqDelCostumeFx(e->seq, 0);
    newPreviewSequencer(creation().bodyType);
}

void bodyOnLeave() {
    CreationState& s = creation();
    if (s.bodyEditMode) {
        Entity* player = entPlayerPtr();
        // With the body type unchanged, the slot gets the original costume again, including the
        // parts that entering the step removed from the edited one. With another type, the costume
        // now being edited is used.
        if (s.bodyType == g.keptBodyType && g.kept) {
            // A clone, so the kept costume stays intact for a later bodyEditBack.
            putIntoSlot(player, costume_Clone(g.kept));
            s.bodyEditMode = kBodyEditOn;
        } else if (const Costume* worn = costumeEditCostume()) {
            // The clone is made before putIntoSlot runs, so it stays valid even if the worn
            // costume is the one that gets freed.
            putIntoSlot(player, costume_Clone(worn));
            s.bodyEditMode = kBodyEditBodyChanged;
        }
    }
    setGameState(4);
    costumeMenuSelectForBody(false);
}

void bodyChooseType(int type) {
    if (type < 0 || type > 2) return;
    // Read before anything changes. A button that is still lit or fading has a glow above 0, and
    // choosing it again makes no sound.
    const bool silent = g.glow[type] != 0;
    // A click on the type already chosen is not filtered out, so it too clears the undo history
    // and empties the costume.
    costumeUndoClear();
    emptyPreviewCostume();
    CreationState& s = creation();
    s.bodyType = type;
    if (Entity* e = costumeEditEntity()) costume_ChangeBodyType(e, kEntTypes[type]);
    newPreviewSequencer(type);
    s.bodyConfig = nullptr;
    bodyConfigChooseBuild(kBodyBuildAthletic);
    if (!silent) creatorPlaySound("N_GenderZoom");
}

void bodyChooseConfig(int id) {
    if (id < 0 || id >= kBodyConfigEntries) return;
    // Points into a static array, so the pointer stays valid as long as the program runs.
    creation().bodyConfig = &g_configs[id];
    bodyConfigChooseBuild(id);
    creatorPlaySound("N_Select");
}

void bodyEditStart() {
    Entity* player = entPlayerPtr();
    Costume** slot = slotOf(player);
    if (!slot || !*slot) return;
    CreationState& s = creation();
    // Has to precede bodyOnEnter, which picks the preview's sequencer from this value.
    s.bodyType = bodyTypeOfCostume(*slot);
    // A costume kept from an earlier session is freed here unless the slot still holds it.
    if (g.kept && g.kept != *slot) costume_Destroy(g.kept);
    // Must be set before putIntoSlot, which would otherwise destroy the original when the clone
    // replaces it.
    g.kept = *slot;
    putIntoSlot(player, costume_Clone(g.kept));
    // bodyOnLeave compares against this to tell whether the body type was changed during the
    // session.
    g.keptBodyType = s.bodyType;
    s.tailorActive = true;
    bodyOnEnter();
    s.bodyEditMode = kBodyEditOn;
    bodySlidersFollowCostume();
    bodyConfigChooseBuild(kBodyBuildAthletic);
}

void bodyEditBack() {
    if (!g.kept) return;
    Costume* kept = g.kept;
    // Ownership goes back to the slot, so the pointer is cleared first; putIntoSlot then frees the
    // working copy. A second call finds null and does nothing.
    g.kept = nullptr;
    putIntoSlot(entPlayerPtr(), kept);
    creation().tailorActive = false;
}

void bodySliders(float x, float y, float z, float scale, float width, float) {
    float* s = creation().bodySliders;
    struct Row {
        const char* label;
        int id, entry;
    };
    // The table's order is the order on screen, while the ids are independent of it: Arms comes
    // last but has id 4.
    const Row rows[] = {{"Height", 1, kSliderHeight},   {"Physique", 2, kSliderPhysique}, {"Shoulders", 3, kSliderShoulders},
                        {"Chest", 5, kSliderChest},     {"Waist", 6, kSliderWaist},       {"Hips", 7, kSliderHips},
                        {"Legs", 8, kSliderLegs},       {"Arms", 4, kSliderArms}};
    float rowY = y;
    for (const Row& r : rows) {
        // Skipped rows do not advance rowY, so no gap appears. From y 490 at scale 1, Physique
        // stands at 515 on the body step and at 490 elsewhere.
        if (r.entry == kSliderHeight && !menuIsCurrent(MENU_BODY)) continue;
        if (r.entry == kSliderArms && !g_editNpc) continue;
        float px = x, py = rowY;
        toScreen(&px, &py);
        const float value = drawRatingSlider(px, py, z, scale, width, width / 2, s[r.entry], r.label, r.id, -1);
        // The write for a single entry happens just when the slider returned another value; the
        // scales are applied after the loop on every call.
        if (value != s[r.entry]) {
            s[r.entry] = value;
            bodySliderWrite(r.entry);
        }
        rowY += 25 * scale;
    }
    bodySlidersApplyScales();
}

void faceSlider(int feature, float x, float y, float z) {
    Costume* c = costumeEditCostume();
    if (!c || feature < 0 || feature >= kFaceFeatures) return;
    (void)z;
    toScreen(&x, &y);
    // The slider edits the costume's floats in place. Feature 2, Cheek, starts 6 floats into the
    // face scales and gets id 26; the step of 3 matches the three values per feature.
    drawTripleSlider(x, y, 1, c->scales + kCostumeFaceScales + 3 * feature, kFaceNames[feature], 20 + 3 * feature);
}

// One frame of the step. Clicks are handled while drawing, then the sliders are stepped and drawn,
// and the camera is set last before the height lines and navigation.
void bodyMenu() {
    CreationState& s = creation();
    const bool editing = s.tailorActive || s.bodyEditMode;
    // The session begins on the first frame that finds editing on and nothing kept, before
    // anything is drawn, so the whole frame sees the working copy.
    if (editing && !g.kept) bodyEditStart();
    // A true result ends the frame here: no buttons are drawn and no sliders move.
    if (drawCreationScreenBase(editing ? kNavEdit : kNavNew)) return;
    previewAnimation();
    const struct {
        int type;
        float x;
        const char *picture, *chosen, *tip;
    } genders[3] = {{kBodyMale, 105, "icon_body_male_0", "icon_body_male_1", "male"},
                    {kBodyFemale, 240, "icon_body_female_0", "icon_body_female_1", "female"},
                    {kBodyHuge, 375, "icon_body_huge_0", "icon_body_huge_1", "huge"}};
    for (const auto& gb : genders) {
        // Runs before this button's glow is stepped, because bodyChooseType judges from the old
        // glow whether to play its sound.
        if (genderTab(gb.type, gb.x, 250, gb.picture, gb.chosen, gb.tip)) bodyChooseType(gb.type);
        float& glow = g.glow[gb.type];
        // The chosen type brightens and the others dim by half a TIMESTEP, so at a TIMESTEP of 1 a
        // full change takes two frames.
        glow = s.bodyType == gb.type ? std::min(1.0f, glow + TIMESTEP / 2) : std::max(0.0f, glow - TIMESTEP / 2);
    }
    bodyTypeRow();
    bodySliderStep();
    bodySliders(25, 490, 5, 1, 430, 260);
    avatarRotateButtons(825, 660, false, true);
    costumeCameraForMenu(MENU_BODY);
    heightLines();
    if (g_editNpc) developerToggles();
    if (drawNextBackButtons(0, 0, nullptr) && editing) bodyEditBack();
    drawNextBackButtons(1, 0, nullptr);
}

// The screen keeps ownership; the pointer goes stale once a session ends or another begins.
const Costume* bodyKeptCostume() { return g.kept; }
const SelectionEntry* bodyConfigEntry(int id) {
    return id >= 0 && id < kBodyConfigEntries ? &g_configs[id] : nullptr;
}
float bodyGenderGlow(int type) { return type >= 0 && type < 3 ? g.glow[type] : 0; }

void bodyScreenInstall() {
    menuSetHandler(MENU_BODY, &bodyMenu);
    // New characters and edited ones share the same enter and leave actions; bodyOnLeave tells
    // them apart by bodyEditMode.
    creationSetStepActions(kNavNew, MENU_BODY, nullptr, &bodyOnEnter, &bodyOnLeave);
    creationSetStepActions(kNavEdit, MENU_BODY, nullptr, &bodyOnEnter, &bodyOnLeave);
    creationSetResetStep(kResetBody, &bodyStepReset);
}

// The kept costume belongs to the test that made it.
void bodyScreenResetForTests() {
    g = BodyScreen{};
    // The fades live in the configuration table, outside g, so they need their own reset.
    for (SelectionEntry& e : g_configs) e.fade = 0;
}
