// Start-up wiring of the pictures the frame makes of characters: the picture browser's previews
// are captured by the frame's image capture, formatted text's "npc:" portraits are headshots of
// the NPC's first costume, and the portraits read the side, suspend the interface's clip
// rectangle and queue the image renderer's backdrop and caption through the interface and the
// protocol.
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/subsystems.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/npcdef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "graphics/imagecapture.h"
#include "graphics/portraits.h"
#include "program/imageserver.h"
#include "protocol/gamecmdservices.h"
#include "renderer/rdrtarget.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "widgets/uiclipper.h"
#include "widgets/uipicturebrowser.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Asks for the NPC's costume number 0. The definition handed back through def is not used; the
// returned costume alone goes on to makeModel.
const Costume* npcCostume(int npcIndex) {
    const NPCDef* def = nullptr;
    return npcGetDef(npcIndex, 0, &def);
}

// A client entity wearing the costume at the origin, its animations bound; null when the
// costume gives it no body.
Entity* costumeEntity(const Costume* costume) {
    if (!costume) return nullptr;
    Entity* e = entCreate();
    if (!e) return nullptr;
    // costume_Apply is given only the entity, so the costume has to be set on it first.
    entSetCostumeShared(e, const_cast<Costume*>(costume));
    costume_Apply(e);
    // No sequencer after the apply means the costume gave no body. The entity made above is freed
    // here, since the caller gets null and could not free it.
    if (!e->seq) {
        entFree(e);
        return nullptr;
    }
    // The graphics root gets the same identity matrix as the entity, so the two agree at once; a
    // sequencer without a root is allowed.
    identityMat4(e->mat);
    if (e->seq->gfxRoot) std::memcpy(e->seq->gfxRoot->mat, e->mat, sizeof(Mat4));
    // Through the entity's table, which also hands the costume's bone looks to the sequencer.
    if (e->seq->info && entSvcSeq().attachAnimations) entSvcSeq().attachAnimations(e->seq);
    seqUpdateHealthFx(e, e->seq);
    return e;
}

// A given source wins and npcIndex is then ignored; the index picks the costume only when source
// is null. The source must point at a Costume, as the cast cannot check it.
Entity* makeModel(const void* source, int npcIndex) {
    return costumeEntity(source ? static_cast<const Costume*>(source) : npcCostume(npcIndex));
}

// FNV-1a over the bytes, continuing from the value already in h, so the result depends on the
// order of the calls as well as on their data.
void mix(uint64_t* h, const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) *h = (*h ^ b[i]) * 1099511628211ull;
}
// The closing zero byte keeps neighbouring strings apart: "ab" then "c" hashes differently from
// "a" then "bc". A null string hashes like an empty one.
void mixText(uint64_t* h, const char* s) {
    const char zero = 0;
    if (s) mix(h, s, std::strlen(s));
    mix(h, &zero, 1);
}

// What the costume shows, hashed: a costume freed and another made at its address differ.
uint64_t costumeKey(const Costume* c) {
    // The 64-bit FNV-1a start value. The costume itself must not be null, as its fields are read
    // without a check.
    uint64_t h = 14695981039346656037ull;
    mixText(&h, c->entTypeFile);
    mixText(&h, c->filePrefix);
    mix(&h, &c->bodyType, sizeof c->bodyType);
    mix(&h, c->scales, sizeof c->scales);
    mix(&h, c->packedFaceScales, sizeof c->packedFaceScales);
    mix(&h, &c->skinColor, sizeof c->skinColor);
    mix(&h, &c->numParts, sizeof c->numParts);
    // The smaller of the stated count and the real array length bounds the loop: numParts 30 with
    // 26 entries visits 26. A missing array visits none.
    const int parts = c->parts ? std::min<int>(c->numParts, eaSize(&c->parts)) : 0;
    for (int i = 0; i < parts; ++i) {
        const CostumePart* part = c->parts[i];
        if (!part) continue;
        mixText(&h, part->name);
        mixText(&h, part->geometry);
        mixText(&h, part->texture1);
        mixText(&h, part->texture2);
        mixText(&h, part->fx);
        mix(&h, part->color, sizeof part->color);
    }
    return h;
}

void modelSize(Entity* e, float* height, float* width, float centre[3], int* kind) {
    *height = *width = 0;
    // The outputs are cleared before the type is looked up, so a model without an entity,
    // sequencer or type reports zeros, not leftovers.
    centre[0] = centre[1] = centre[2] = 0;
    *kind = 0;
    // Sizes come from the type's capsule: capsuleSize {2, 6, 3} gives height 6, width 3 (the
    // larger of the first and third) and centre {0, 3, 0}.
    const EntType* t = e && e->seq ? e->seq->type : nullptr;
    if (!t) return;
    *height = t->capsuleSize[1];
    *width = std::max(t->capsuleSize[0], t->capsuleSize[2]);
    centre[1] = *height / 2;
    *kind = t->selection;
}

AtlasTex* still(PictureBrowserPreview* p, AtlasTex* into, const char* name) {
    std::vector<uint8_t> pixels;
    int w = p->captureWidth, h = p->captureHeight, l = 0, r = 0, t = 0, b = 0;
    // The width and height go in as the size wanted and are read again after the call, as are the
    // four edges of the box.
    getMMSeqImage(&pixels, p->entity->seq, p->camera, p->target, 0, p->turn, static_cast<float>(p->captureParam), &w, &h,
                  &l, &r, &t, &b, true);
    // Read straight after the capture, because it describes the last one made; the edges are
    // divided by this size.
    int cw = 0, ch = 0;
    imageCaptureLastSize(&cw, &ch);
    // Rejects an empty picture and keeps the divisions below from dividing by zero; captureBox
    // then keeps its former values.
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return nullptr;
    // The box is stored as fractions of the capture: a left edge of 64 in a capture 256 wide gives
    // 0.25.
    p->captureBox[0] = float(l) / cw;
    p->captureBox[1] = float(t) / ch;
    p->captureBox[2] = float(r) / cw;
    p->captureBox[3] = float(b) / ch;
    // An existing texture is refilled in place, so its holders keep a valid pointer; a new one is
    // made under the name only when there is none.
    if (into) {
        atlasUpdateGenTexture(into, pixels.data(), w, h);
        return into;
    }
    return atlasGenTexture(pixels.data(), w, h, kAtlasGenRgba, name, nullptr);
}

// The live preview renders into the preview's own buffer, which its motion texture shows.
AtlasTex* motion(PictureBrowserPreview* p, AtlasTex* into) {
    // The first call has no texture yet, so a still makes it. That still also fills captureBox,
    // which the live path below reads but never sets.
    if (!into || !imageCaptureOffscreen()) return still(p, into, "mmShot_motion");
    // The request, with its buffer, stays with the preview between calls; it is made on first use
    // and released by deleteTarget.
    auto* r = static_cast<SeqImageRequest*>(p->renderTarget);
    if (!r) {
        r = new SeqImageRequest{};
        p->renderTarget = r;
    }
    r->entity = p->entity;
    r->motion = into;
    std::memcpy(r->offset, p->camera, sizeof r->offset);
    std::memcpy(r->target, p->target, sizeof r->target);
    r->width = p->captureWidth;
    r->height = p->captureHeight;
    r->heightOffset = 0;
    r->yaw = p->turn;
    r->fov = static_cast<float>(p->captureParam);
    updateMMSeqImage(r);
    const AtlasPbufferView view{r->buffer.width, r->buffer.height,
                                static_cast<int32_t>(r->buffer.colorTextures[r->buffer.currentCopy])};
    // captureBox counts down from the top and the texture up from the bottom, so the vertical
    // edges swap: top 0.2 and bottom 0.9 become upper 0.8 and lower 0.1.
    const float lowerLeft[2] = {p->captureBox[0], 1 - p->captureBox[3]};
    const float upperRight[2] = {p->captureBox[2], 1 - p->captureBox[1]};
    atlasUpdateTexturePbuffer(into, &view, lowerLeft, upperRight);
    return into;
}

AtlasTex* capture(PictureBrowserPreview* p, AtlasTex* into, const char* name) {
    // still and motion both use the sequencer without testing it, so this check has to come first.
    if (!p || !p->entity || !p->entity->seq) return nullptr;
    if (name && !std::strcmp(name, "mmShot_motion")) return motion(p, into);
    return still(p, into, name);
}

void deleteTarget(void* target) {
    auto* r = static_cast<SeqImageRequest*>(target);
    if (!r) return;
    // The buffer is deleted while the request that holds it still exists. Null is normal for a
    // preview that never rendered live.
    pbufferDelete(&r->buffer);
    delete r;
}

// The image renderer's caption: the default font at scale 1, shrunk to the picture's width
// less 2 when wider, white and centred at its foot. Captions come from data files: printed raw.
void imageCaption(const char* text, float x, float y, float width, float height) {
    fontSet(&defaultFont);
    fontColor(0xFFFFFFFFu, 0xFFFFFFFFu);
    float scale = 1;
    float w = static_cast<float>(textWidthNoTranslate(text, &defaultFont, 1, 1));
    if (w > width) {
        // Text 200 wide in a picture 100 wide is fitted to 98. It is measured again because the
        // centring below needs the shrunk width.
        scale = textScaleToFit(&defaultFont, width - 2, text);
        w = static_cast<float>(textWidthNoTranslate(text, &defaultFont, scale, scale));
    }
    printTextRaw(x + (width - w) / 2, y + height - 5, 100, scale, scale, 0, text);
}

AtlasTex* smfPortrait(const char* source) {
    if (!source || std::strncmp(source, "npc:", 4) != 0) return nullptr;
    int index = -1;
    const NPCDef* def = npcFindByName(source + 4, &index);
    // A first costume is required even when the NPC has a fixed one, which is then preferred.
    if (!def || !def->costumes || !def->costumes[0]) return nullptr;
    const Costume* costume = def->fixedCostume ? def->fixedCostume : def->costumes[0];
    return seqGetHeadshotImage(costume, 0);
}

void portraitWiringInstall() {
    imageServerInstall();
    // Each table is read, changed and set back, so members filled in elsewhere survive.
    PictureCaptureSeam seam = pictureBrowserCaptureSeam();
    seam.makeModel = &makeModel;
    seam.freeModel = &entFree;
    seam.modelSize = &modelSize;
    seam.capture = &capture;
    seam.deleteTarget = &deleteTarget;
    pictureBrowserSetCaptureSeam(seam);

    SmfImageHooks smf = smfImageHooks();
    smf.portrait = &smfPortrait;
    smfSetImageHooks(smf);

    ImageCaptureHooks capture = imageCaptureHooks();
    capture.suspendClip = [] {
        // The result tells the caller whether clipping was on and has been switched off, and so
        // whether there is anything to resume.
        if (!scissorIsOn()) return false;
        setScissor(0, __FILE__, __LINE__);
        return true;
    };
    capture.resumeClip = [] { setScissor(1, __FILE__, __LINE__); };
    imageCaptureSetHooks(capture);

    PortraitHooks portraits = portraitHooks();
    portraits.playerIsVillain = [] {
        const GameCmdServices& game = commGameCmdServices();
        return game.playerIsVillain && game.playerIsVillain();
    };
    portraits.freeBrowserModels = &pictureBrowser_FreeAllModels;
    portraits.makeEntity = &costumeEntity;
    portraits.freeEntity = &entFree;
    portraits.costumeKey = &costumeKey;
    portraits.drawImageBackground = [](AtlasTex* texture, float x, float y, float xScale, float yScale, uint32_t rgba) {
        displaySpriteClipped(texture, x, y, 0, xScale, yScale, rgba);
    };
    portraits.drawImageCaption = &imageCaption;
    portraitSetHooks(portraits);
}

}  // namespace

// The comma expression registers the installer while this constant is initialised, before any
// explicit call, and then yields true.
extern "C" const bool vtrSubsystemPortraitWiring = (appRegisterSubsystem("portrait wiring", 16, &portraitWiringInstall), true);
