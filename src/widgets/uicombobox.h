// The drop-down choice control: a framed box showing the current choice (or a fixed title) with
// an arrow, and a list that slides open under (or over) it. Immediate mode: the owner keeps one
// ComboBox, initialises it once, and calls comboboxDisplay every frame from its draw function.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AtlasTex;
struct ScrollBar;

inline constexpr int kComboStrings = 1;   // single choice from borrowed strings
inline constexpr int kComboTitled = 2;    // titled multiple choice over elements
inline constexpr int kComboElements = 3;  // single choice over elements

// ComboElement flags.
inline constexpr int kComboHidden = 1 << 0;
inline constexpr int kComboRawText = 1 << 1;
inline constexpr int kComboRawHeader = 1 << 2;

inline constexpr float kComboRowHeight = 15;
inline constexpr float kComboOpenRate = 0.3f;  // of the list per frame-time unit
inline constexpr uint32_t kComboGrey = 0xA0A0A0FF;

struct ComboElement {
    int selected = 0;
    int flags = 0;
    int id = 0;
    uint32_t textColour = 0;
    uint32_t iconColour = 0xFFFFFFFF;
    AtlasTex* icon = nullptr;
    std::string text;
    std::string headerText;
    void* userData = nullptr;  // borrowed
};

struct ComboBox {
    int open = 0;
    int current = 0;
    int type = 0;  // 0: not initialised, nothing drawn
    int windowId = 0;
    int opensUpward = 0;
    int picked = 0;
    int hasAllEntry = 0;
    int locked = 0;
    int greyed = 0;
    int changed = 0;
    int colourScheme = 0;
    uint32_t borderColour = 0;
    uint32_t backgroundColour = 0;
    uint32_t hoverColour = 0;
    float x = 0, y = 0, z = 0;
    float scale = 0;
    float width = 0;
    float listWidth = 0;
    float height = 0;
    float maxListHeight = 0;
    float openFraction = 0;
    std::string title;
    const std::vector<const char*>* strings = nullptr;  // borrowed (type 1)
    std::vector<std::unique_ptr<ComboElement>> elements;
    std::unique_ptr<ScrollBar> scrollBar;
};

using ComboElementList = std::vector<std::unique_ptr<ComboElement>>;

void comboboxInit(ComboBox* cb, float x, float y, float z, float width, float height, float maxListHeight,
                  const std::vector<const char*>* strings, int windowId);
void comboboxInitMulti(ComboBox* cb, float x, float y, float z, float width, float height, float maxListHeight,
                       int windowId);
void comboboxInitTitle(ComboBox* cb, const char* title, float x, float y, float z, float width, float listWidth,
                       float maxListHeight, int windowId, int opensUpward, int hasAllEntry);
// The index of the new element; -1 on a box of type 0.
int comboboxAddElement(ComboBox* cb, int selected, AtlasTex* icon, const char* text, const char* headerText, int id,
                       uint32_t textColour, uint32_t iconColour);
int comboboxAddElementSimple(ComboBox* cb, int selected, AtlasTex* icon, const char* text, int id);
void comboElementListAdd(ComboElementList* list, AtlasTex* icon, const char* text, const char* headerText, int id,
                         void* userData);
void comboboxRemoveAllElements(ComboBox* cb);
void comboboxClear(ComboBox* cb);
void comboboxSetPosition(ComboBox* cb, float x, float y, float z);

// The chosen string when a type 1 row was chosen during this call, else null.
const char* comboboxDisplay(ComboBox* cb);
// The two older looks of the front-end prompts; both answer current.
int comboboxDisplayScaled(ComboBox* cb, const char* emptyText, int noOpen, float xScale, float yScale);
int comboboxDisplayScreen(ComboBox* cb);

bool comboboxIsSelected(const ComboBox* cb, int id);
int comboboxGetSelectedId(const ComboBox* cb);
void comboboxSelectById(ComboBox* cb, int id);
void comboboxSetElementVisible(ComboBox* cb, int id, int visible);
void comboboxSetElementRaw(ComboBox* cb, int id);
int comboboxFindElement(const ComboBox* cb, int id);
void comboboxSetCurrentById(ComboBox* cb, int id);
// Bit (id & 31) for every selected element: ids 32 apart share a bit. comboboxGetSelectedIds
// answers every selected id whole.
uint32_t comboboxGetSelectedMask(const ComboBox* cb);
void comboboxSetSelectedMask(ComboBox* cb, uint32_t mask);
std::vector<int> comboboxGetSelectedIds(const ComboBox* cb);

// Whether the zone map's options combo box (the HUD's, through the owner hooks) has this id.
bool mapOptionsComboHasId(int id);

