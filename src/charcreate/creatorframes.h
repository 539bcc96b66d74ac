// The new creator's panels and bars: the pop-up panels' frame, the description frame behind
// lists and texts, the power screen's panel, a faded band, a clipped text box, the round-knob
// scroll bar, horizontal slider nodes and the labelled information, rating and triple bars.
// Positions are screen pixels unless a widget says reference units; sizes are reference units
// scaled by the creator's screen scale pair.
#pragma once
#include <cstdint>

struct CBox;
struct SMFBlock;

inline constexpr uint32_t kCreatorPanelBase = 0x55353D00u;
// Description frame flags.
inline constexpr int kDescClosed = 1, kDescOpenBottom = 2, kDescNoLeftCorners = 4, kDescHoverBright = 8;
inline constexpr int kRatingUnknown = 63;

// The drag in progress: the vertical knob (input elsewhere blocked meanwhile) or one node.
struct CreatorDragState {
    bool knob;
    float knobGrab;
    int node;  // -1 none
    float nodeGrab;
    float lastKnob, lastNode;
};
CreatorDragState& creatorDrag();

void drawGlobalFrame(float x, float y, float z, float width, float height);
void drawDescriptionFrame(float x, float y, float z, float width, float height, int flags, float fadeShare,
                          float alpha, float baseAlphaFactor, int anchor);
void drawPowerTabFrame(float x, float y);
void drawFadedBand(float x, float y, float z, float width, float height, float solidWidth, uint32_t colour);
void drawCreatorTextBox(SMFBlock* block, float x, float y, float textScale, float width, float height, const char* key,
                        int layoutOption, int textAlpha);
// Position -1..1, 1 at the top; the new position.
float drawScrollKnobBar(float x, float y, float z, float length, float position);
void drawSliderBarNodes(const CBox* area, float x, float y, float z, float length, float range, float* offset);
float drawSliderNode(float leftX, float y, float z, float scale, float trackLength, float* value, int node);
void drawInfoSliderBar(int shape, float x, float y, float z, float scale, float width, float valueWidth,
                       const char* key);
void drawInfoBar(float x, float y, const char* key);
// The text a rating slider shows for a number: "?" for 63, none for a negative one.
const char* ratingSliderText(int shown, char* buffer, int size);
float drawRatingSlider(float x, float y, float z, float scale, float width, float valueWidth, float value,
                       const char* key, int node, int shown);
void drawTripleSlider(float x, float y, float scale, float values[3], const char* key, int firstNode);

void creatorFramesResetForTests();
