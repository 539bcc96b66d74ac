// The preview camera. The sideways shift of a view point is kept in units of the visible
// half-width, so the avatar stays at the same place on screen whatever the window's shape.
#include "charcreate/previewcamera.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/mainloop.h"
#include "app/window.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "core/language/menumessages.h"
#include "costume/costumemenu.h"
#include "core/earray.h"
#include "anim/seqinst.h"
#include "entity/entity.h"
#include "graphics/gfxview.h"
#include "graphics/portraits.h"
#include "entity/entservices.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

// Places the preview camera, turns the figure and draws the buttons that drive both, around one
// shared state, g_cam. The fixed views of costumeCameraForMenu and costumeCameraShowcase take
// effect at once. View points from costumeDefaultView or costumeZoomView are made for
// costumeCameraMove, which moves one step per call and so has to run each frame until it arrives.
// Both ways end in setOffset. The angle of the figure is not held here: it is changed and read
// back through the entity layer's movement table.
constexpr float kUniformAspect = 1.3333334f;

PreviewCameraState g_cam;

// Width over height of the view. Under uniform scale the shape is fixed at 4:3, and a window
// without height falls back to the same value, which avoids a division by zero.
float aspect() {
    if (menuUsesUniformScale()) return kUniformAspect;
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    return h > 0 ? float(w) / float(h) : kUniformAspect;
}

Entity* preview() { return VTR_CALL_HOOK(entSvcMovement(), camEnt); }

// The preview's turn goes through the entity layer's movement table (the controlled-entity code).
void turnPreview(float degrees) {
    VTR_CALL_HOOK(entSvcMovement(), camEntTurn, degrees);
}
float previewYaw() { return VTR_CALL_HOOK(entSvcMovement(), camEntYaw); }

// The costume effects of the previewed sequencers when last seen.
std::vector<std::pair<const SeqInst*, std::vector<int>>> g_seenFx;

// A costume effect the preview has just put on is shown settled, as it looks once worn for a
// while, rather than starting from nothing in front of the player. The figure shown and the
// entity edited are the same entity or share what they wear.
void settleNewCostumeFx(Entity* shown, Entity* edited) {
    std::vector<std::pair<const SeqInst*, std::vector<int>>> seen;
    for (Entity* e : {shown, edited}) {
        SeqInst* seq = e ? e->seq : nullptr;
        // The shown and the edited entity may share one sequencer. It is handled once, or it would
        // be recorded twice.
        if (!seq || std::any_of(seen.begin(), seen.end(), [seq](const auto& k) { return k.first == seq; })) continue;
        std::vector<int> now;
        for (int i = 0; i < eaSize(&seq->costumeFx); ++i)
            if (seq->costumeFx[i]) now.push_back(seq->costumeFx[i]);
        const auto before = std::find_if(g_seenFx.begin(), g_seenFx.end(), [seq](const auto& k) { return k.first == seq; });
        // A sequencer not seen in the last call has no earlier list, so whatever effects it wears
        // count as new. The test for end() has to come first because the find reads through the
        // iterator.
        const bool added = std::any_of(now.begin(), now.end(), [&](int h) {
            return before == g_seenFx.end() || std::find(before->second.begin(), before->second.end(), h) == before->second.end();
        });
        if (added) seqSettleFx(seq);
        seen.emplace_back(seq, std::move(now));
    }
    // Replacing the whole list forgets sequencers no longer previewed and effects taken off, so an
    // effect put on again later is settled again. The stored pointers serve as keys and are not
    // followed.
    g_seenFx = std::move(seen);
}

// The one place that changes the offset, so the copy in g_cam and the one given to the showcase
// camera stay equal.
void setOffset(float x, float height, float distance) {
    g_cam.offset[0] = x;
    g_cam.offset[1] = height;
    g_cam.offset[2] = distance;
    const Vec3 offset = {x, height, distance};
    setShowcaseCameraOffset(offset);
}

void resetTurn(bool fullSize) {
    turnPreview(0);
    if (fullSize)
        if (Entity* e = preview()) costume_SetEntScale(e, 0);
}

// Exact comparison is enough here: costumeCameraMove copies view points unchanged, and its last
// step copies the target instead of computing it.
bool sameView(const float a[3], const float b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Column of kPreviewZoomViews. The huge body type is 4 but its column is 2, so the type can't
// serve as the index; other types, and no costume at all, take column 0.
int zoomColumn() {
    const Costume* c = costumeEditCostume();
    const int type = c ? c->bodyType : 0;
    return type == kCostumeBodyFemale ? 1 : type == kCostumeBodyHuge ? 2 : 0;
}

// A default view of three zeros means the geometry set brings no views of its own. costumeZoomView
// relies on this test too, so a set's zoom view counts only when its default view is filled in.
bool hasOwnView(const CostumeGeoSet* geo) {
    return geo && !(geo->defaultView[0] == 0 && geo->defaultView[1] == 0 && geo->defaultView[2] == 0);
}

SelectionEntry button(const char* icon, const char* help) {
    SelectionEntry e{};
    e.pictures[0] = icon;
    e.help = help;
    return e;
}

// Reference units to the screen pixels the creator's widgets take.
void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// A disabled button is still drawn, in grey, but its result is dropped, so callers need no check
// of their own before acting on a click.
int roundButton(SelectionEntry* e, float x, float y, int flags, bool enabled) {
    toScreen(&x, &y);
    const int result = drawCircularButton(e, x, y, 5000, 1, enabled ? 0xFFFFFFFFu : 0x7F7F7FFFu, flags, nullptr);
    return enabled ? result : kCreatorNothing;
}

}  // namespace

PreviewCameraState& previewCamera() { return g_cam; }

void costumeCameraShowcase(bool spin) {
    // The sideways shift grows with the aspect, so the figure keeps its place across the width: at
    // 4:3 it is 1.3333 x 2.25 = 3.0.
    setOffset(aspect() * 2.25f, 2.8f, 15);
    if (spin) turnPreview(kPreviewSpinPerTick * TIMESTEP);
    setGameState(kGameStateShowcase);
}

// Sets the fixed view of a menu. A number outside 0 to 19 keeps the previous offset and just
// switches to the showcase state. The branches that call resetTurn(true) also put the figure back
// to scale 0, while 18 and 19 leave its scale alone.
void costumeCameraForMenu(int menu) {
    const float a = aspect();
    if (menu >= 0 && menu <= 7) {
        setOffset(a * 3.2f, 3.5f, 20);
    } else if (menu == 8 || menu == 10) {
        setOffset(3.5f, 2.6f, 13.5f);
        resetTurn(true);
    } else if (menu == 9) {
        // A negative shift puts the camera on the other side: at 4:3 this gives about -4.586.
        setOffset(a * -3.3814313f - 0.07720421f, 2.8f, 24.25f);
        resetTurn(true);
    } else if (menu == 11) {
        setOffset(a * 1.3f, 3, 14);
    } else if (menu >= 12 && menu <= 14) {
        costumeCameraShowcase(true);
        return;
    } else if (menu == 15 || menu == 17) {
        setOffset(0, 2.6f, 13.5f);
        resetTurn(true);
    } else if (menu == 16) {
        setOffset(0, 2.8f, 13.5f);
        resetTurn(true);
    } else if (menu == 18) {
        setOffset(0, 2.6f, 13);
        resetTurn(false);
    } else if (menu == 19) {
        setOffset(0, 2.6f, 100);
        resetTurn(false);
    }
    setGameState(kGameStateShowcase);
}

void costumeDefaultView(bool centred, float out[3]) {
    const CostumeGeoSet* geo = costumeMenuGetCurrentPart(kCostumeModeScreen);
    const float* view = hasOwnView(geo) ? geo->defaultView : kPreviewDefaultView;
    for (int i = 0; i < 3; ++i) out[i] = view[i];
    if (centred) out[0] = 0;
}

void costumeZoomView(int row, float out[3]) {
    const CostumeGeoSet* geo = costumeMenuGetCurrentPart(kCostumeModeScreen);
    // Row 0 is the table's off-centre set; any other row takes the second one, whose sideways
    // values are 0.
    const float* view = hasOwnView(geo) ? geo->zoomView : kPreviewZoomViews[row == 0 ? 0 : 1][zoomColumn()];
    for (int i = 0; i < 3; ++i) out[i] = view[i];
}

// Brings the camera to a view point, at once with jump, otherwise by one step per call. The move
// is worked out when the view point changes and then kept, so the speed stays even instead of
// falling as the camera gets near.
void costumeCameraMove(const float view[3], bool jump) {
    if (jump) {
        for (int i = 0; i < 3; ++i) g_cam.current[i] = view[i];
    } else {
        // A new view point starts a straight move from wherever the camera stands now.
        if (!sameView(view, g_cam.target))
            for (int i = 0; i < 3; ++i) g_cam.move[i] = view[i] - g_cam.current[i];
        if (!sameView(g_cam.current, view)) {
            const float before = distance3(g_cam.current, view);
            for (int i = 0; i < 3; ++i) g_cam.current[i] += g_cam.move[i] * TIMESTEP / kPreviewMoveTicks;
            // A step that brings the camera no nearer has reached or passed the goal, so it is set
            // exactly. From distance 13.5 to 6 the move is -7.5; at two ticks a frame each step is
            // -1, and going from 6.5 to 5.5 gains nothing, so the camera lands on 6.
            if (distance3(g_cam.current, view) >= before)
                for (int i = 0; i < 3; ++i) g_cam.current[i] = view[i];
        }
    }
    // Has to follow the comparison above, which needs the view point of the previous call to
    // notice a change.
    for (int i = 0; i < 3; ++i) g_cam.target[i] = view[i];
    // The half-width visible at this distance is the tangent times the distance, and the kept
    // shift is a share of it. With a tangent of 0.5, distance 13.5 and shift 0.7015 the offset is
    // about 4.74. The conversion happens on the way out, so current stays in shares.
    setOffset(gfxCullValues().tanHalfH * g_cam.current[2] * g_cam.current[0], g_cam.current[1], g_cam.current[2]);
    setGameState(kGameStateShowcase);
    settleNewCostumeFx(preview(), costumeEditEntity());
}

bool costumeFigureShown() {
    return g_frame.gameState == kGameStateShowcase && g_frame.showcaseState == kShowcaseActive;
}

void costumeAvatarSize() {
    Entity* e = preview();
    const Costume* c = costumeEditCostume();
    // No costume counts as not female and gets -10 as well.
    if (e) costume_SetEntScale(e, c && c->bodyType == kCostumeBodyFemale ? 0.0f : -10.0f);
}

bool avatarRotateButtons(float x, float y, bool zoomButton, bool noExtraButtons) {
    static SelectionEntry left = button("icon_arrow", "rotateAvatarButton");
    static SelectionEntry right = button("icon_arrow", "rotateAvatarButton");
    const bool leftHeld = roundButton(&left, x - 130, y, kCircleBase | kCircleMirror, true) == kCreatorHeld;
    const bool rightHeld = roundButton(&right, x + 130, y, kCircleBase, true) == kCreatorHeld;
    // With both buttons held the two turns cancel out, yet the function still reports a button as
    // held.
    if (leftHeld) turnPreview(-kPreviewTurnPerTick * TIMESTEP);
    if (rightHeld) turnPreview(kPreviewTurnPerTick * TIMESTEP);
    const bool held = leftHeld || rightHeld;
    if (held) {
        creatorSilenceChannel(kInterfaceSoundChannel);
        // The loop is started on the first held frame alone; rotating still has last frame's value
        // here, so it must be updated after this block.
        if (!g_cam.rotating) creatorPlayOn("N_Rotate_Loop", kRotateSoundChannel);
    } else if (g_cam.rotating) {
        creatorSilenceChannel(kRotateSoundChannel);
    }
    g_cam.rotating = held;
    if (zoomButton && !noExtraButtons) {
        static SelectionEntry zoom = button("icon_costume_zoomin", "ZoomButton");
        zoom.pictures[0] = g_cam.zoomedIn ? "icon_costume_zoomout" : "icon_costume_zoomin";
        if (roundButton(&zoom, x, y, kCircleBase, true) == kCreatorClicked) {
            // The sound is picked before the flag flips: a click while zoomed in plays the
            // zoom-out sound.
            creatorPlayOn(g_cam.zoomedIn ? "N_ZoomOut" : "N_ZoomIn", kInterfaceSoundChannel);
            g_cam.zoomedIn = !g_cam.zoomedIn;
        }
        static SelectionEntry brighten = button("icon_costume_sun_0", "brightenBackgroundButton");
        static SelectionEntry dim = button("icon_costume_moon_0", "dimBackgroundButton");
        // Enabled up to 3, so the last click reaches the limit of 4; dimming mirrors this down to
        // -4.
        if (roundButton(&brighten, x + 60, y, kCircleBase, g_cam.bgBrightness <= 3) == kCreatorClicked) {
            creatorPlaySound("N_SelectSmall");
            ++g_cam.bgBrightness;
        }
        if (roundButton(&dim, x - 60, y, kCircleBase, g_cam.bgBrightness >= -3) == kCreatorClicked) {
            creatorPlaySound("N_SelectSmall");
            --g_cam.bgBrightness;
        }
        // previewCamera() gives other code write access to the level, so it is clamped here and
        // not just by the disabled buttons.
        if (g_cam.bgBrightness > kBackgroundBrightnessLimit) g_cam.bgBrightness = kBackgroundBrightnessLimit;
        if (g_cam.bgBrightness < -kBackgroundBrightnessLimit) g_cam.bgBrightness = -kBackgroundBrightnessLimit;
        drawBackgroundBrightness();
    }
    return held;
}

void drawBackgroundBrightness() {
    const int level = g_cam.bgBrightness;
    // The colour is RGBA with alpha in the lowest byte. Level -2 gives 0x00000064, black at alpha
    // 100; level 3 gives 0xFFFFFF96, white at 150. Level 0 is fully transparent, and the limit of
    // 4 gives 200, which still fits the byte.
    const uint32_t colour = level < 0 ? uint32_t(50 * -level) : 0xFFFFFF00u | uint32_t(50 * level);
    float w = 1024, h = 768;
    scaleToScreen(&w, &h, false);
    // The sprite is stretched by screen size over art size; the floor of 1 keeps art without a
    // size from dividing by zero.
    AtlasTex* white = uiArtWhite();
    displaySpriteClippedColour(colour, white, 0, 0, 3, w / std::max(1.0f, artWidth(white)),
                               h / std::max(1.0f, artHeight(white)));
}

// Turns the figure one step the shorter way round and returns true while more steps are needed, so
// the caller feeds the result back as active on the next frame.
bool costumeTurnToFront(bool active) {
    if (!active) return false;
    auto gap = [] {
        const int a = int(previewYaw());
        // C++ keeps the sign in a remainder, hence the second one after adding 360. A yaw of 350
        // gives -340, then 20; a yaw of 100 gives -90, then 270, which turns the other way.
        return ((kPreviewFacing - a) % 360 + 360) % 360;
    };
    const int before = gap();
    turnPreview((before <= 180 ? kPreviewTurnPerTick : -kPreviewTurnPerTick) * TIMESTEP);
    const int after = gap();
    // Passing the front makes the gap wrap to the other half of the circle: from 3, a turn of 5
    // leads to 358. The figure may therefore stop up to one step beyond the facing angle.
    const bool crossed = before <= 180 ? after >= 180 : after < 180;
    return !crossed;
}

void classicSpinButtons(float xScale, float yScale) {
    const bool hero = menuMessagesGetUiSkin() == 0;
    struct Side {
        float dx, turn;
        const char *plain, *over, *activate;
    };
    const Side sides[2] = {
        {-120, -kPreviewTurnPerTick, hero ? "costume_button_spin_L.tga" : "costume_button_spin_L_tintable.tga",
         hero ? "costume_button_spin_over_L.tga" : "costume_button_spin_over_L_tintable.tga",
         hero ? "costume_button_spin_activate_L.tga" : "costume_button_spin_activate_L_grey.tga"},
        {120, kPreviewTurnPerTick, hero ? "costume_button_spin_R.tga" : "costume_button_spin_R_tintable.tga",
         hero ? "costume_button_spin_over_R.tga" : "costume_button_spin_over_R_tintable.tga",
         hero ? "costume_button_spin_activate_R.tga" : "costume_button_spin_activate_R_grey.tga"},
    };
    for (const Side& s : sides) {
        AtlasTex* plain = uiArt(s.plain);
        const float w = artWidth(plain) * xScale, h = artHeight(plain) * yScale;
        const float x = (815 + s.dx) * xScale - w / 2, y = 645 * yScale - h / 2;
        // The hit box comes from the plain picture, so swapping in the hover or pressed art can't
        // change whether the mouse is inside.
        const CBox box = {x, y, x + w, y + h};
        AtlasTex* shown = plain;
        if (mouseCollision(&box)) {
            shown = uiArt(s.over);
            if (mouseIsDown(kMouseButtonLeft) && !g_canLook) {
                shown = uiArt(s.activate);
                turnPreview(s.turn * TIMESTEP);
            }
        }
        displaySpriteClippedColour(0xFFFFFFFFu, shown, x, y, 5000, xScale, yScale);
    }
}

void previewCameraResetForTests() {
    g_cam = PreviewCameraState{};
    g_seenFx.clear();
}
