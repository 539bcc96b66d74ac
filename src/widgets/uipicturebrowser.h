// The picture browser: a framed live preview of a character that formatted text shows through
// "picturebrowser:<id>" images. A still capture normally; animated after a click (one browser
// animates at a time); side arrows step through a list of NPCs.
#pragma once

#include <cstdint>
#include <vector>

struct AtlasTex;
struct Entity;

struct PictureBrowserPreview {
    Entity* entity = nullptr;
    AtlasTex* motion = nullptr;  // "mmShot_motion"
    float captureBox[4] = {};    // the capture's box of the model: left, top, right, bottom (0..1)
    float target[3] = {};
    float camera[3] = {};        // x, height, distance
    const void* source = nullptr;  // the costume source shown
    int npcIndex = -1;
    int captureWidth = 256, captureHeight = 256;
    float placementHeight = -100;
    float turn = 0;
    int captureParam = 15;
    float background[3] = {0.239f, 0.380f, 0.318f};
    void* renderTarget = nullptr;  // the off-screen framebuffer object
};

struct PictureBrowser {
    int changed;
    int animating;
    int id;
    float x, y, z;
    float scale;
    float drawnWidth, drawnHeight;
    float maxWidth, maxHeight;
    AtlasTex* still;  // at most one
    PictureBrowserPreview* preview;
    const std::vector<int>* npcList;  // borrowed
    int npcIndex;
};

// What the frame's image capture and the entity code provide (installed by the frame's capture;
// tests give a double). Every member may be null: no model, no capture.
struct PictureCaptureSeam {
    // A new preview entity for a costume source, or for an NPC definition (source null); null
    // when none can be made.
    Entity* (*makeModel)(const void* source, int npcIndex) = nullptr;
    void (*freeModel)(Entity* entity) = nullptr;
    // The model's framing: its height and width measure, and its placement kind (3: placed by
    // skeleton nodes).
    void (*modelSize)(Entity* entity, float* height, float* width, float centre[3], int* placementKind) = nullptr;
    // Renders the preview into its target and returns the texture of the pixels (still: the
    // given texture updated, or made when null), filling the preview's capture box; null when the
    // entity has no graphics.
    AtlasTex* (*capture)(PictureBrowserPreview* preview, AtlasTex* into, const char* name) = nullptr;
    void (*deleteTarget)(void* target) = nullptr;
    // The story-arc editor's chosen animation: the move it plays, or false for none.
    bool (*playAnimation)(Entity* entity) = nullptr;
};
void pictureBrowserSetCaptureSeam(const PictureCaptureSeam& seam);
const PictureCaptureSeam& pictureBrowserCaptureSeam();

PictureBrowser* pictureBrowser_Create();
void pictureBrowser_Init(PictureBrowser* browser, float maxWidth, float maxHeight);
void pictureBrowser_Destroy(PictureBrowser* browser);
void pictureBrowser_Free(PictureBrowser* browser);
void pictureBrowser_FreeAllModels();
PictureBrowser* pictureBrowserFind(int id);
void pictureBrowser_SetNpcList(PictureBrowser* browser, int* index, const std::vector<int>* list);
void pictureBrowser_SetModel(PictureBrowser* browser, const void* source);
void pictureBrowser_PlayAnimation(PictureBrowser* browser);
bool pictureBrowser_IsAnimating(const PictureBrowser* browser);
float pictureBrowser_Draw(PictureBrowser* browser);

// The "set_mm_motion" argument: 1 motion images on, 0 off.
void pictureBrowserSetMotion(int on);
int pictureBrowserMotionSwitch();
// The distance factor after a framed capture, from the fill ratios of the capture box.
float pictureBrowserDistanceFactor(float fillX, float fillY, int placementKind);

// The formatted-text image hooks and the entity reset's hook.
void pictureBrowserInstall();
int pictureBrowserLiveCount();
void pictureBrowserResetForTests();
