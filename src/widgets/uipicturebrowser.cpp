// The picture browser: records from their pool, the table by id, captures through the frame's
// seam, the one animating browser and the framed drawing with its arrows and label.
#include "widgets/uipicturebrowser.h"
#include "core/standin.h"

#include "app/cmddebug.h"
#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "entity/entclientsvc.h"
#include "font/smf.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kFrame = 0x3D6151FF;
constexpr uint32_t kArrowHover = 0xFFFFFFAA;
constexpr uint32_t kLabelHover = 0x55FF55FF;

MemoryPool* g_pool = nullptr;
// Looks browsers up by id without owning them: pictureBrowser_Init adds an entry and
// pictureBrowser_Free removes it.
std::unordered_map<int, PictureBrowser*>* g_table = nullptr;
int g_nextId = 0;
// At most one browser animates, and -1 means none. A browser that loses this id finds out in its
// own next currentPicture.
int g_animatingId = -1;
int g_motionSwitch = 0;  // 0 motion images on, 2 off
// Shared by all browsers. It makes a held button toggle the animation once, and is cleared when a
// drawn browser sees the button up.
bool g_clickLatch = false;
// Counts records from pictureBrowser_Create to pictureBrowser_Free, whether or not they were
// initialised.
int g_live = 0;
PictureCaptureSeam g_seam;

std::unordered_map<int, PictureBrowser*>& table() {
    if (!g_table) {
        g_table = new std::unordered_map<int, PictureBrowser*>();
        g_table->reserve(100);
    }
    return *g_table;
}

// The white texture is what capture returns when it has no picture, so it must not be taken for
// one.
bool isStill(const AtlasTex* tex) { return tex && tex != uiArtWhite(); }

// Clearing the pointer makes a second call do nothing, which lets models be dropped early by
// pictureBrowser_FreeAllModels and again on destroy.
void freeModel(PictureBrowserPreview* p) {
    if (p && p->entity) {
        VTR_CALL_HOOK(g_seam, freeModel, p->entity);
        p->entity = nullptr;
    }
}

// The drawn size of a picture of that size at the browser's scale.
float pictureScale(const PictureBrowser* b, float w, float h) {
    if (w <= 0 || h <= 0) return 0;
    // The tighter side decides and pictures are never enlarged. At scale 1 a 512 by 512 picture in
    // a 256 by 384 limit gets min(0.5, 0.75) = 0.5, while a 100 by 100 one would get 2.56 and is
    // held at 1.
    return std::min(1.0f, b->scale * std::min(b->maxWidth / w, b->maxHeight / h));
}

// Photographs the model in up to two shots. The first uses a distance guessed from the model's
// size; when framed, captureBox is then read to recentre and correct the distance for a second
// shot. Without a model, a capture hook or a result it returns the white texture, which takeStill
// ignores.
AtlasTex* capture(PictureBrowser* b, bool framed) {
    PictureBrowserPreview* p = b->preview;
    p->captureWidth = p->captureHeight = 256;
    if (!p->entity || !VTR_HOOK_INSTALLED(g_seam, capture)) return uiArtWhite();
    float height = 0, width = 0, centre[3] = {};
    int kind = 0;
    VTR_CALL_HOOK(g_seam, modelSize, p->entity, &height, &width, centre, &kind);
    p->target[0] = centre[0];
    p->target[1] = kind == 3 ? 0 : centre[1];
    p->target[2] = centre[2];
    p->camera[0] = 0;
    p->camera[1] = framed ? 2 * p->placementHeight : 0;
    // This comes to five times the larger dimension: height 6 and width 2 give a distance of 30.
    p->camera[2] = 10.0f / 3.0f * std::max(1.5f * height, 1.5f * width);
    // Draws over the browser's existing still where there is one, so repeated captures do not ask
    // for a new texture each time.
    AtlasTex* into = isStill(b->still) ? b->still : nullptr;
    AtlasTex* shot = g_seam.capture(p, into, "mmShot_still");
    if (framed && shot) {
        const float fillX = p->captureBox[2] - p->captureBox[0];
        const float fillY = p->captureBox[3] - p->captureBox[1];
        // Centre the model vertically, then correct the distance.
        p->target[1] += ((p->captureBox[1] + p->captureBox[3]) / 2 - 0.5f) * height;
        // With fills of 0.8 and 1.0 and a kind other than 3 the factor is 1.1, so a distance of 30
        // becomes 33.
        p->camera[2] *= pictureBrowserDistanceFactor(fillX, fillY, kind);
        shot = g_seam.capture(p, shot, "mmShot_still");
    }
    if (!shot) return uiArtWhite();
    // The motion texture is made once per preview and then kept; currentPicture redraws into it
    // while animating.
    if (!p->motion) p->motion = g_seam.capture(p, nullptr, "mmShot_motion");
    // The doubled size applies to the motion captures that currentPicture makes later. The next
    // call here starts from 256 again, so it does not grow.
    p->captureWidth *= 2;
    p->captureHeight *= 2;
    return shot;
}

// A failed capture changes neither the picture nor the drawn size, so the browser keeps showing
// what it had.
void takeStill(PictureBrowser* b, AtlasTex* shot) {
    if (!isStill(shot)) return;
    b->still = shot;
    const float w = artWidth(shot), h = artHeight(shot);
    const float s = pictureScale(b, w, h);
    b->drawnWidth = w * s + 20;
    b->drawnHeight = h * s + 35;
}

// A new model for the source (or the NPC at the browser's index); the previous picture stays
// when none can be made.
void rebuild(PictureBrowser* b, const void* source, int npcIndex, bool force) {
    PictureBrowserPreview* p = b->preview;
    // Callers may ask for the same model every frame; it is rebuilt only when the source or NPC
    // differs, the model was freed, or force is set.
    if (!force && p->entity && p->source == source && p->npcIndex == npcIndex) return;
    // Must come before p->entity is overwritten below, or the old model could no longer be
    // released.
    freeModel(p);
    p->source = source;
    p->npcIndex = npcIndex;
    p->turn = 0;
    p->entity = VTR_CALL_HOOK(g_seam, makeModel, source, npcIndex);
    b->changed = p->entity ? 1 : 0;
    if (!p->entity) return;
    // capture reads this for the camera height when framed, so it has to be set first.
    p->placementHeight = -100;
    takeStill(b, capture(b, true));
}

// The shared id is cleared only if it is still this browser's, because another browser may already
// have taken it. The new still then replaces the motion picture.
void stopAnimating(PictureBrowser* b) {
    b->animating = 0;
    if (g_animatingId == b->id) g_animatingId = -1;
    takeStill(b, capture(b, true));
}

void startAnimating(PictureBrowser* b) {
    g_animatingId = b->id;
    b->animating = 1;
}

// The picture to show now: the motion texture, updated, while animating.
AtlasTex* currentPicture(PictureBrowser* b) {
    // Stops when motion is switched off, or when another browser has taken the shared id while
    // motion is on.
    if (b->animating && (g_motionSwitch == 2 || (g_animatingId != b->id && g_motionSwitch == 0))) stopAnimating(b);
    if (pictureBrowser_IsAnimating(b)) {
        PictureBrowserPreview* p = b->preview;
        p->camera[1] = 2 * p->placementHeight;
        if (VTR_HOOK_INSTALLED(g_seam, capture) && p->motion) g_seam.capture(p, p->motion, "mmShot_motion");
        // Without a motion texture the still is shown even though the browser counts as animating.
        if (p->motion) return p->motion;
    }
    return b->still;
}

bool heldOn(const CBox* box) { return mouseIsDown(kMouseButtonLeft) && mouseCollision(box); }

}  // namespace

void pictureBrowserSetCaptureSeam(const PictureCaptureSeam& seam) { g_seam = seam; }
const PictureCaptureSeam& pictureBrowserCaptureSeam() { return g_seam; }

float pictureBrowserDistanceFactor(float fillX, float fillY, int placementKind) {
    const float larger = std::max(fillX, fillY);
    // Checked first, so a model that nearly fills or overflows both ways backs off by a fixed 2.5
    // whatever its kind. Otherwise the larger side decides: 0.8 gives 1.0 for kind 3 and 0.88 for
    // the rest.
    if (fillX >= 1.95f && fillY >= 1.95f) return 2.5f;
    if (placementKind == 3 && larger < 1.25f) return 1.25f * larger;
    return 1.1f * larger;
}

// Hands out a zeroed record that is not yet in the table; pictureBrowser_Init must follow before
// it can be found or drawn.
PictureBrowser* pictureBrowser_Create() {
    if (!g_pool) {
        g_pool = createMemoryPool("PictureBrowser", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(PictureBrowser), 64);
    }
    auto* b = static_cast<PictureBrowser*>(mpAlloc(g_pool));
    std::memset(b, 0, sizeof *b);
    ++g_live;
    return b;
}

void pictureBrowser_Init(PictureBrowser* b, float maxWidth, float maxHeight) {
    // Wipes the record without releasing anything, so a browser that already owns a preview must
    // be destroyed first.
    std::memset(b, 0, sizeof *b);
    b->id = g_nextId++;
    b->maxWidth = b->drawnWidth = maxWidth;
    b->maxHeight = b->drawnHeight = maxHeight;
    b->scale = 1;
    b->changed = 1;
    b->preview = new PictureBrowserPreview();
    b->npcIndex = 0;
    table()[b->id] = b;
}

// Releases the preview and its model but leaves the record and its table entry;
// pictureBrowser_Free deals with those. The still is only let go of, not deleted.
void pictureBrowser_Destroy(PictureBrowser* b) {
    if (!b) return;
    b->still = nullptr;
    if (PictureBrowserPreview* p = b->preview) {
        if (p->renderTarget && VTR_HOOK_INSTALLED(g_seam, deleteTarget)) g_seam.deleteTarget(p->renderTarget);
        freeModel(p);
        delete p;
        b->preview = nullptr;
    }
    if (g_animatingId == b->id) g_animatingId = -1;
}

void pictureBrowser_Free(PictureBrowser* b) {
    if (!b) return;
    // Needs b->id, so it runs before the record is wiped. The pointer is compared too: a record
    // that was created but never initialised has id 0, which may belong to another browser.
    auto it = table().find(b->id);
    if (it != table().end() && it->second == b) table().erase(it);
    pictureBrowser_Destroy(b);
    std::memset(b, 0, sizeof *b);
    mpFree(g_pool, b);
    --g_live;
}

// Browsers and their stills remain. With the entity gone, the next rebuild makes a new model even
// for an unchanged source.
void pictureBrowser_FreeAllModels() {
    if (!g_table) return;
    for (auto& [id, b] : *g_table) freeModel(b->preview);
}

PictureBrowser* pictureBrowserFind(int id) {
    if (!g_table) return nullptr;
    auto it = g_table->find(id);
    // Written as a negated test, so a size that is not a number is refused along with zero and
    // negative ones.
    if (it == g_table->end() || !(it->second->maxWidth > 0 && it->second->maxHeight > 0)) return nullptr;
    return it->second;
}

void pictureBrowser_SetNpcList(PictureBrowser* b, int* index, const std::vector<int>* list) {
    // When the same list is passed again, the browser's own index wins and is written back, so a
    // choice made with the arrows survives repeated calls. Lists are compared by address, so edits
    // inside one are not noticed.
    if (list && list == b->npcList && b->preview && b->preview->entity) {
        if (index) *index = b->npcIndex;
        return;
    }
    // Only the pointer is kept and pictureBrowser_Draw reads through it, so the list must live as
    // long as the browser uses it.
    b->npcList = list;
    b->npcIndex = index ? *index : 0;
    // A null list or an index outside it leaves the current model and picture in place.
    if (list && b->npcIndex >= 0 && b->npcIndex < int(list->size()))
        rebuild(b, nullptr, (*list)[size_t(b->npcIndex)], false);
}

void pictureBrowser_SetModel(PictureBrowser* b, const void* source) {
    // Dropping the list also removes the side arrows, which need more than one NPC.
    b->npcList = nullptr;
    b->npcIndex = 0;
    rebuild(b, source, -1, false);
}

void pictureBrowser_PlayAnimation(PictureBrowser* b) {
    PictureBrowserPreview* p = b->preview;
    if (!p || !p->entity || !VTR_HOOK_INSTALLED(g_seam, playAnimation)) return;
    if (!g_seam.playAnimation(p->entity)) return;
    startAnimating(b);
    // Forced, because the source and NPC are unchanged and rebuild would otherwise return at once.
    rebuild(b, p->source, p->npcIndex, true);
}

// The browser's own flag is not enough: it stays 1 after another browser takes the shared id,
// until currentPicture catches up.
bool pictureBrowser_IsAnimating(const PictureBrowser* b) {
    return b->animating == 1 && b->preview && g_animatingId == b->id && g_motionSwitch != 2;
}

// Returns the lower edge of the drawn browser, -1 for one that is null or has no size, and 0 when
// there is no picture yet. Mouse input is handled while drawing, so a control tested earlier takes
// the mouse from later ones.
float pictureBrowser_Draw(PictureBrowser* b) {
    if (!b || !(b->maxWidth > 0 && b->maxHeight > 0)) return -1;
    // Comes first because it may stop the animation, which decides whether the spin buttons appear
    // below.
    AtlasTex* pic = currentPicture(b);
    if (!pic) return 0;
    const float k = b->scale;
    const float pw = artWidth(pic), ph = artHeight(pic);
    const float s = pictureScale(b, pw, ph);
    b->drawnWidth = (pw + 20) * s;
    b->drawnHeight = (ph + 35) * s;
    const float px = b->x + 10 * k, py = b->y + 10 * k;
    const float picW = pw * s, picH = ph * s;
    const bool animating = pictureBrowser_IsAnimating(b);

    bool onSpin = false;
    if (animating) {
        const char* art[2][3] = {
            {"costume_button_spin_L_tintable.tga", "costume_button_spin_over_L_tintable.tga",
             "costume_button_spin_activate_L_grey.tga"},
            {"costume_button_spin_R_tintable.tga", "costume_button_spin_over_R_tintable.tga",
             "costume_button_spin_activate_R_grey.tga"}};
        for (int side = 0; side < 2; ++side) {
            const float w = picW / 5;
            AtlasTex* normal = uiArt(art[side][0]);
            const float sc = artWidth(normal) > 0 ? w / artWidth(normal) : 1;
            const float h = artHeight(normal) * sc;
            CBox box;
            // Each button is a fifth of the picture wide and sits on its lower edge: the left one
            // spans 20% to 40% of the width, the right one 60% to 80%.
            BuildCBox(&box, px + picW * (side == 0 ? 0.2f : 0.6f), py + picH - h, w, h);
            int look = 0;
            if (mouseCollision(&box)) {
                // Remembered so that a press on a spin button does not also toggle the animation
                // of the picture beneath it.
                onSpin = true;
                look = 1;
                if (heldOn(&box)) {
                    look = 2;
                    // Turns for as long as the button is held, scaled by TIMESTEP so the rate
                    // follows elapsed time and not the number of frames.
                    b->preview->turn += TIMESTEP * 0.1f * (side == 0 ? -1 : 1);
                    if (b->still) b->changed = 1;
                }
            }
            displaySpriteClipped(uiArt(art[side][look]), box.lx, box.ly, b->z + 3, sc, sc, kWhite);
        }
    }

    b->changed = 0;
    UIBox clip{b->x, b->y, b->drawnWidth, b->drawnHeight + 15 * k};
    // From here to clipperPop the mouse tests are limited to this box as well as the drawing,
    // since mouseCollision asks for the current clip. A return added in between would leave the
    // clip pushed.
    clipperPush(&clip);
    displaySpriteClipped(pic, px, py, b->z + 2, s, s, kWhite);

    CBox picBox;
    BuildCBox(&picBox, px, py, picW, picH);
    const int npcs = b->npcList ? int(b->npcList->size()) : 0;
    bool frameDrawn = false;
    // The side arrows first: where one overlaps the picture it takes the mouse, and the
    // picture below does not react.
    if (npcs > 1) {
        AtlasTex* leftArt = uiArt("chat_separator_arrow_left.tga");
        AtlasTex* rightArt = uiArt("chat_separator_arrow_right.tga");
        const float aw = (artWidth(leftArt) + 4) * k;
        uint32_t tint[2] = {kFrame, kFrame};
        for (int side = 0; side < 2; ++side) {
            AtlasTex* a = side == 0 ? leftArt : rightArt;
            CBox box;
            BuildCBox(&box, side == 0 ? b->x : b->x + b->drawnWidth - aw, b->y, aw, b->drawnHeight);
            const bool over = mouseCollision(&box);
            // Must be asked before uiMouseCaptured is set below, because mouseDownHit refuses once
            // the mouse is captured.
            const bool pressed = over && mouseDownHit(&box, kMouseButtonLeft);
            if (over) {
                tint[side] = mouseIsDown(kMouseButtonLeft) ? kWhite : kArrowHover;
                uiMouseCaptured = 1;
            }
            if (pressed) {
                tint[side] = kWhite;
                const int next = b->npcIndex + (side == 0 ? -1 : 1);
                // The list does not wrap: with 3 NPCs, index 2 ignores the right arrow and index 0
                // the left one.
                if ((side == 0 && b->npcIndex > 0) || (side == 1 && b->npcIndex < npcs - 1)) {
                    b->npcIndex = next;
                    // The picture of this frame is already drawn, so the new NPC shows from the
                    // next draw.
                    rebuild(b, nullptr, (*b->npcList)[size_t(next)], false);
                }
            }
            const float fitW = std::max(0.0f, aw - 4 * k), fitH = std::max(0.0f, b->drawnHeight - 4 * k);
            const float iw = artWidth(a), ih = artHeight(a);
            // Fits the arrow into its column keeping its proportions; art without a size gets
            // scale 0 instead of a division by zero.
            const float fs = iw > 0 && ih > 0 ? std::min(fitW / iw, fitH / ih) : 0;
            displaySpriteClipped(a, box.lx + (aw - iw * fs) / 2, box.ly + (b->drawnHeight - ih * fs) / 2, b->z + 12, fs,
                                 fs, tint[side]);
        }
        drawFlatFrameColumns(10, b->x, b->y, b->z, b->drawnWidth, b->drawnHeight, k, tint[0], kFrame, tint[1]);
        frameDrawn = true;
    }
    // Answers no if an arrow has just captured the mouse, which keeps the label and the toggle
    // quiet there.
    const bool hovered = mouseCollision(&picBox);
    if (!frameDrawn && (hovered || animating)) {
        drawFlatFrame(0, kFrame, 3, 10, b->x, b->y, b->z, b->drawnWidth, b->drawnHeight, k);
        frameDrawn = true;
    }

    uint32_t label = kWhite;
    if (hovered && !onSpin) label = kLabelHover;
    // Tests the held state, not a press event, so g_clickLatch is what limits it to one toggle.
    const bool pressOnPicture = hovered && !onSpin && mouseIsDown(kMouseButtonLeft);
    if (pressOnPicture) {
        if (!g_clickLatch) {
            g_clickLatch = true;
            if (pictureBrowser_IsAnimating(b)) {
                stopAnimating(b);
            } else {
                startAnimating(b);
            }
            if (!frameDrawn) drawFlatFrame(0, kFrame, 3, 10, b->x, b->y, b->z, b->drawnWidth, b->drawnHeight, k);
        }
    } else if (!mouseIsDown(kMouseButtonLeft)) {
        g_clickLatch = false;
    }
    // Asked again here, since the press above may have switched the state within this frame.
    const char* text = localizedPrintf(pictureBrowser_IsAnimating(b) ? "AnimStop" : "AnimStart");
    uiTextPrint(kUiFontDefault, b->x + b->drawnWidth / 2, b->y + b->drawnHeight - 10 * k, b->z + 3, k, k,
                kUiPrintCentreX, label, label, text);
    clipperPop();
    return b->y + b->drawnHeight;
}

void pictureBrowserSetMotion(int on) {
    g_motionSwitch = on ? 0 : 2;
}
int pictureBrowserMotionSwitch() { return g_motionSwitch; }

void pictureBrowserInstall() {
    // Each set of hooks is read, changed in its own members only and written back, so members
    // installed by others stay.
    SmfImageHooks smf = smfImageHooks();
    smf.pictureBrowserSize = [](int id, float textScale, int* width, int* height) {
        PictureBrowser* b = pictureBrowserFind(id);
        if (!b) return false;
        // The size reported below was worked out earlier, so a new text scale reaches it only
        // after the browser has been drawn or captured again.
        b->scale = textScale;
        *width = int(b->drawnWidth);
        *height = int(b->drawnHeight);
        return true;
    };
    smf.pictureBrowserDraw = [](int id, float x, float y, float z) {
        PictureBrowser* b = pictureBrowserFind(id);
        if (!b) return;
        b->x = x;
        b->y = y;
        b->z = z;
        pictureBrowser_Draw(b);
    };
    smfSetImageHooks(smf);
    EntScreenServices screens = entSvcScreens();
    screens.pictureBrowserFreeEntities = &pictureBrowser_FreeAllModels;
    entSvcSetScreens(screens);
    DevCmdServices dev = devCmdServices();
    dev.pictureMotion = &pictureBrowserSetMotion;
    devCmdSetServices(dev);
}

int pictureBrowserLiveCount() { return g_live; }

void pictureBrowserResetForTests() {
    if (g_table) {
        // Collected first because pictureBrowser_Free erases from the table, which would break a
        // loop running over it.
        std::vector<PictureBrowser*> all;
        for (auto& [id, b] : *g_table) all.push_back(b);
        for (PictureBrowser* b : all) pictureBrowser_Free(b);
    }
    g_animatingId = -1;
    g_motionSwitch = 0;
    g_clickLatch = false;
    g_seam = {};
}
