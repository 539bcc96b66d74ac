// Portraits: pictures of a costume worn by a temporary entity posed and lit alone. Headshots go
// through a ring of 16 take-picture slots (two portrait viewports each, rendered by the frame's
// viewport pass into a texture); thumbnails and full-body shots are captured at once. Finished
// pictures are atlas textures kept in caches per caller. Main thread only.
#pragma once

#include "renderthread/rtpbuffer.h"
#include "system/mathutil.h"

#include <cstdint>
#include <unordered_map>

struct AtlasTex;
struct Costume;
struct Entity;
struct SeqInst;

inline constexpr int kPortraitSlots = 16;
inline constexpr int kPortraitSlotReclaimFrames = 60;  // a slot whose views never ran is taken back
inline constexpr int kPortraitMinWindowWidth = 128;   // not wider: the white texture
inline constexpr int kPortraitMinWindowHeight = 256;
inline constexpr int kPortraitBoneHead = 4;
inline constexpr int kPortraitBoneHips = 0;
inline constexpr int kSelectionBones = 1;

// Cache keys are 64 bits: a caller's own key, or one made from the costume's contents, so a
// costume freed and another made at its address never share a picture.
using PortraitKey = uint64_t;
PortraitKey portraitCostumeKey(const Costume* costume);
PortraitKey portraitCallerKey(uint32_t key);

struct PortraitCache {
    std::unordered_map<PortraitKey, AtlasTex*>* table = nullptr;  // made on first use
};

struct PortraitFraming {
    int bone;
    Vec3 offset;
    float fov;
    int width, height;
    int samplesWanted, samplesRequired;
    const char* background;
};
const PortraitFraming& portraitFraming(bool fullBody, bool villain);

// The portrait of a costume (mode 1: the take-picture slots when the entity can; 0: captured at
// once). Null without costume, counter or cache; white for a small window or no picture.
AtlasTex* seqGetHeadshot(const Costume* costume, bool freeAfter, int mode, int* counter, PortraitCache* cache,
                         PortraitKey key);
AtlasTex* seqGetHeadshotImage(const Costume* costume, uint32_t key);
AtlasTex* seqGetMMThumb(const Costume* costume);
void seqRequestHeadshot(const Costume* costume, uint32_t key);
void seqProcessRequestedHeadshots();
int seqRequestedHeadshotCount();
AtlasTex* seqFindHeadshot(uint32_t key);
void seqRefreshHeadshot(uint32_t key, const Costume* costume);
void seqClearHeadshotCache();  // the current side's
void seqClearMMThumbCache();
AtlasTex* seqGetBodyshot(const Costume* costume, const char* name);
// The synchronous capture of a sequencer into the holder's texture ("mmShot").
AtlasTex* seqGetMMShot(AtlasTex** holder, SeqInst* seq, Vec3 target, Vec3 offset, bool autoFrame, bool wide);
// Starts a slot's picture; the texture fills once its views have rendered. Null without a
// sequencer or a free slot.
AtlasTex* takePicture(Entity* entity, bool fullBody, bool villain, bool freeWhenDone);
void seqSettleFx(SeqInst* seq);
// The image renderer: the sequencer posed, lit and drawn alone (twice, effects settled between)
// and width x height RGBA pixels read back, fully opaque, rows as the frame buffer gives them; the
// caller frees them. Aims at the bone (-1: the root) from the offset; without the bone, or for a
// full-body type, frames the extents and writes the grown offset back. The background texture
// covers the picture one pixel beyond each edge in backgroundColor (0xRRGGBB); a caption is
// printed across its foot. Null without a sequencer or a size.
uint8_t* seqRenderImage(SeqInst* seq, Vec3 offset, int width, int height, int bone, AtlasTex* background,
                        uint32_t backgroundColor, const char* caption);

// The shared off-screen capture buffer of the synchronous pictures and image capture.
void seqSetupCaptureBuffer(int width, int height, int samplesWanted, int samplesRequired);
PBuffer* seqCaptureBuffer();

// Set while a portrait or capture pass is set up.
bool seqIsRendering();
void seqSetRendering(bool on);

// Counters and the caches of each kind, for the console and tests.
struct PortraitCounters {
    int heroShots, villainShots, bodyShots, thumbnails;
};
PortraitCounters& portraitCounters();
PortraitCache& portraitHeadshotCache(bool villain);
int portraitBusySlots();

// What the program installs (the costumes lie above the frame): the side, the temporary
// entity's making and freeing, the costume's key.
struct PortraitHooks {
    bool (*playerIsVillain)() = nullptr;
    Entity* (*makeEntity)(const Costume* costume) = nullptr;  // a client entity wearing it
    // A key of the costume's contents: the same costume gives the same key.
    uint64_t (*costumeKey)(const Costume* costume) = nullptr;
    void (*freeEntity)(Entity* entity) = nullptr;
    void (*freeBrowserModels)() = nullptr;  // the picture browsers' preview entities
    // The image renderer's backdrop sprite (screen pixels, depth 0, one colour on every corner)
    // and its caption (white, fitted to the picture's width, centred at its foot, depth 100).
    void (*drawImageBackground)(AtlasTex* texture, float x, float y, float xScale, float yScale, uint32_t rgba) =
        nullptr;
    void (*drawImageCaption)(const char* text, float x, float y, float width, float height) = nullptr;
};
void portraitSetHooks(const PortraitHooks& hooks);
const PortraitHooks& portraitHooks();
// Caches, slots and queue emptied (the installed hooks stay).
void portraitsResetForTests();

// The shell's, the console's and the world's members these pictures fill.
void portraitInstall();
