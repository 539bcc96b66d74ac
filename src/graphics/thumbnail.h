// Group thumbnails: 256 x 256 pictures of world defs for the base editor, the info window and
// "groupshot". A still thumbnail is rendered once per name; a live one again in every frame it
// is asked for, turning slowly. Pictures are drawn far from the world, each name at its own
// spot, under the fixed capture light. Main thread only.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

struct AtlasTex;
struct DefTracker;
struct GroupDef;

inline constexpr int kThumbnailSize = 256;
inline constexpr float kThumbnailPitch = 0.4f;
inline constexpr float kThumbnailYaw = 0.4f;
inline constexpr float kThumbnailSpin = 0.0125f;  // radians a time unit of the spin clock
inline constexpr float kThumbnailFov = 35;
inline constexpr float kThumbnailBase = 20000;
inline constexpr float kThumbnailSpot = 1000;     // between spots and between defs of one picture
inline constexpr char kThumbnailMissing[] = "ember";

// The picture of a name list (def names separated by ';', ',' or tab). created (may be null)
// is set to 1 when this call rendered.
AtlasTex* groupThumbnailGet(const char* name, bool live, bool fromBelow, int* created);
AtlasTex* groupThumbnailCreate(const char* names, AtlasTex* handle, bool live, bool fromBelow);
// The largest radius of the def's visible pieces and the bounds they grow.
float groupThumbnailRadius(const GroupDef* def, const Mat4 mat, Vec3 min, Vec3 max);
// The tracker kept for a def that carries effects at that spot; null for any other def.
DefTracker* groupThumbnailTracker(GroupDef* def, const Mat4 mat);
// Frees the trackers not used at or after the frame (all of them for 0).
void groupThumbnailTrackersFree(int frame);

// One render as the picture maker hands it to the renderer: the defs, where they stand, and
// the camera. Tests put their own; null: the frame's own renderer.
struct ThumbnailShot {
    GroupDef* const* defs;
    int count;
    Vec3 position;        // where the picture is built
    Vec3 cameraOffset;    // along the camera's own axes
    float yaw, pitch;
    bool live;
    AtlasTex* handle;
};
using ThumbnailRenderer = void (*)(const ThumbnailShot* shot);
void groupThumbnailSetRenderer(ThumbnailRenderer renderer);
// The caches and trackers emptied (tests).
void groupThumbnailReset();
