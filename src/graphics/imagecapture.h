// Image capture: one animated subject drawn alone by the frame's own renderer, read back, given
// an alpha channel for its glowing parts and cropped to what it covers; the picture browser's
// live preview drawn into its own off-screen buffer; and the per-map step of the map-picture
// commands. Main thread only.
#pragma once

#include "renderthread/rtpbuffer.h"
#include "system/mathutil.h"

#include <cstdint>
#include <vector>

struct AtlasTex;
struct Entity;
struct GfxNode;
struct SeqInst;

// Pixels are RGBA, 4 bytes each, rows one after another as the frame-buffer read gives them.
inline constexpr int kImageAlphaSolid = 75;  // the extents scans look for alpha above this
inline constexpr int kImageCaptureMargin = 15;
inline constexpr int kImageCaptureSmallBox = 30;
inline constexpr float kImageCaptureMaxAspect = 1.5f;

// The four alpha-extent scans. Not found: 0, except the last column (-1).
int imageAlphaFirstRow(const uint8_t* pixels, int width, int height);
int imageAlphaLastRow(const uint8_t* pixels, int width, int height);
int imageAlphaFirstColumn(const uint8_t* pixels, int width, int height);
int imageAlphaLastColumn(const uint8_t* pixels, int width, int height);

// Alpha from brightness: dark pixels below the threshold become clear, the brightest gets top.
void imageAlphaFromLuminance(uint8_t* pixels, int width, int height, int offset, int top, int threshold);
// Translucent capture pixels (alpha below 250) blended towards the copy by their own alpha.
void imageBlendAlpha(uint8_t* capture, const uint8_t* copy, int width, int height);
// Fades the alpha towards the edges of a box (columns left .. right-1, rows top .. bottom-1).
void imageFadeEdges(uint8_t* pixels, int width, int height, int left, int right, int top, int bottom);
// Copies the centred overlap of two images of different sizes; the offsets apply to the larger
// one in each direction.
void imageCopyRect(int dstWidth, int srcWidth, const uint8_t* src, int srcHeight, uint8_t* dst, int dstHeight,
                   int xOffset, int yOffset);

// The size a capture renders at: twice the request when the screen holds that, else the request.
void imageCaptureSize(int requestWidth, int requestHeight, int screenWidth, int screenHeight, int* width,
                      int* height);

struct ImageCaptureBox {
    int left, right, top, bottom;
};

// The framing of a read-back capture of width x height (its copy is overwritten): the alpha
// from brightness, the box (given, or found from the subject's pixels when autoFrame), the
// margins and the aspect trim. Returns the box before the trim in `chosen` and the picture's
// box in `trimmed`; the picture's size is the trimmed box's.
void imageCaptureFrame(uint8_t* capture, uint8_t* copy, int width, int height, int requestWidth,
                       int requestHeight, bool autoFrame, const ImageCaptureBox& given, ImageCaptureBox* chosen,
                       ImageCaptureBox* trimmed);

// A still capture of the subject. Offset and target are read and given back (the offset's z
// divided by s^0.95 for an off-screen capture with supersampling s). Width and height: in the
// requested size, out the picture's; the box: in the crop used without autoFrame, out the one
// chosen before the trim. The picture goes into `pixels` (at least 64 bytes).
void getMMSeqImage(std::vector<uint8_t>* pixels, SeqInst* seq, Vec3 offset, Vec3 target, float heightOffset,
                   float yaw, float fov, int* width, int* height, int* left, int* right, int* top, int* bottom,
                   bool autoFrame);

// What every picture of a subject shares: whether it carries effects (so they settle longer),
// the controlled player's root (hidden in pictures), and the wait for its geometry and textures.
bool imageCaptureCarriesFx(const SeqInst* seq);
GfxNode* imageCapturePlayerRoot();
void imageCaptureWaitForLoads();

// The camera of a picture: at target + offset, turned by yaw about the vertical, looking at the
// subject; locked for the frame.
void imageCapturePlaceCamera(const Vec3 offset, const Vec3 target, float yaw);
// W x H pixels of the picture just drawn: from the shared capture buffer when captures render
// off screen, else from the window at (x0, y0); the window is the render target again after.
void imageCaptureReadBack(float x0, float y0, int W, int H, uint8_t* pixels);
// A gamma set while a picture was drawn is applied now.
void imageCaptureApplyPendingGamma();

// The size the last still capture rendered at (its box is in these pixels).
void imageCaptureLastSize(int* width, int* height);

// The picture browser's live-preview request.
struct SeqImageRequest {
    Entity* entity;
    AtlasTex* motion;
    int left, right, top, bottom;
    Vec3 offset;
    Vec3 target;
    int width, height;
    float heightOffset;
    float yaw;
    float fov;
    PBuffer buffer;  // its own
};

// Renders the live preview into the request's own buffer; nothing without a request, entity,
// sequencer or motion texture.
void updateMMSeqImage(SeqImageRequest* request);
// Makes sure the buffer holds width x height (times its supersampling) with 8 and 2 samples.
void imageCaptureEnsureBuffer(int width, PBuffer* buffer, int height);

// The map-picture step: a map's minimap data built under its file name (loaded first when a
// directory is given). Names with more than one dot are skipped.
void imageCaptureMapTextureFile(const char* fileName, const char* directory);
void imageCaptureLoadMap(const char* path);
// The world's map walk hands a path: its folder and name.
void imageCaptureMapImage(const char* path);
// "makemaptextures": the current map.
void imageCaptureCurrentMapTextures();

// The subject drawn fully opaque: the entity's fade and its drawing record's alpha at 255.
void imageCaptureOpaque(SeqInst* seq);

// The fixed light pictures are made under (sun_light: dim diffuse and ambient, from (1, 1, 1)).
void setCaptureLight();

// Whether captures render into an off-screen buffer (the card offers targets).
bool imageCaptureOffscreen();
// The interface's clip rectangle around a picture, through the hooks.
bool imageCaptureSuspendClip();
void imageCaptureResumeClip();

// Steps the tests replace: the frame that draws the subject and the read-back.
struct ImageCaptureHooks {
    void (*drawFrame)() = nullptr;  // gfxUpdateFrame(0, 2) when null
    // Fills width x height RGBA pixels of the current target; null: the frame buffer's read.
    void (*readPixels)(float x, float y, int width, int height, uint8_t* out) = nullptr;
    // The map walk's loader and minimap builder; null: the world's.
    void (*loadMap)(const char* path) = nullptr;
    void (*buildMinimap)(const char* name) = nullptr;
    // The interface's clip rectangle: suspended (true when one was active) and resumed.
    bool (*suspendClip)() = nullptr;
    void (*resumeClip)() = nullptr;
};
void imageCaptureSetHooks(const ImageCaptureHooks& hooks);
const ImageCaptureHooks& imageCaptureHooks();
