// Pop-up context menus: rows that ask their callbacks each frame whether they are shown, available
// or checked and what they say, sub-menus to the right, and a key profile of the menu's own while
// it is open ("&" letters choose rows, any other key closes).
#pragma once

#include <cstdint>

#include <string>
#include <vector>

struct AtlasTex;
struct KeyBindProfile;
struct ContextMenu;

enum ContextMenuRowKind { CME_CODE = 0, CME_TITLE = 1, CME_VARIABLE_TITLE = 2, CME_DIVIDER = 3, CME_CHECK = 4 };
enum ContextMenuRowState {
    CM_HIDDEN = 0, CM_UNAVAILABLE = 1, CM_UNAVAILABLE_CHECKED = 2, CM_AVAILABLE = 3, CM_AVAILABLE_CHECKED = 4,
};

using CMVisibleFn = int (*)(void* data);
using CMCodeFn = void (*)(void* data);
using CMTextFn = const char* (*)(void* data);
using CMTranslateFn = int (*)(void* data);  // non-zero: the text is a message key
using CMStillOpenFn = int (*)();

inline constexpr float kContextMenuRowHeight = 20;
inline constexpr float kContextMenuDividerHeight = 10;

struct ContextMenuElement {
    void* visibleData;
    CMVisibleFn visible;
    void* codeData;
    CMCodeFn code;
    void* textData;
    CMTextFn textCallback;
    void* translateData;
    CMTranslateFn translateCallback;
    int literalText;
    int type;
    AtlasTex* icon;
    std::string text;
    bool hasText;
    ContextMenu* subMenu;
    int key;  // the character after the last "&", 0 for none
};

struct ContextMenu {
    CMStillOpenFn stillOpen;
    int isOpenSubmenu;
    int graceFrames;
    int hasCustomColors;
    uint32_t borderColor, fillColor;
    int unscaled;
    float x, y, width, height;
    void* data;
    KeyBindProfile* keyProfile;
    std::vector<ContextMenuElement*> elements;
    float box[4];  // left, top, right, bottom
};

int contextMenu_alwaysAvailable(void* data);
int contextMenu_alwaysUnavailable(void* data);
int contextMenu_alwaysHidden(void* data);

ContextMenu* contextMenu_Create(CMStillOpenFn stillOpen);
ContextMenuElement* contextMenu_addElement(ContextMenu* menu, int type, CMVisibleFn visible, void* visibleData,
                                           CMCodeFn code, void* codeData, CMTextFn textCallback, void* textData,
                                           const char* textKey, ContextMenu* subMenu, CMTranslateFn translate,
                                           AtlasTex* icon);
void contextMenu_addCode(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code, void* codeData,
                         const char* textKey, ContextMenu* subMenu);
void contextMenu_addCodeIcon(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                             void* codeData, const char* textKey, AtlasTex* icon);
void contextMenu_addCodeVariableText(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                                     void* codeData, CMTextFn textCallback, void* textData, ContextMenu* subMenu);
void contextMenu_addCheck(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code, void* codeData,
                          const char* textKey);
void contextMenu_addCheckIcon(ContextMenu* menu, CMVisibleFn visible, CMCodeFn code, const char* textKey,
                              AtlasTex* icon);
void contextMenu_addCheckVariableText(ContextMenu* menu, CMVisibleFn visible, void* visibleData, CMCodeFn code,
                                      void* codeData, CMTextFn textCallback, void* textData);
void contextMenu_addTitle(ContextMenu* menu, const char* textKey);
void contextMenu_addTitleCallback(ContextMenu* menu, CMTextFn textCallback);
void contextMenu_addVariableTitle(ContextMenu* menu, CMTextFn textCallback);
void contextMenu_addVariableTitleVisible(ContextMenu* menu, CMVisibleFn visible, CMTextFn textCallback);
void contextMenu_addVariableTitleEx(ContextMenu* menu, CMTextFn textCallback, CMTranslateFn translate);
void contextMenu_addDivider(ContextMenu* menu);
void contextMenu_addDividerVisible(ContextMenu* menu, CMVisibleFn visible);
void contextMenu_setColors(ContextMenu* menu, uint32_t border, uint32_t fill);
void contextMenu_clearColors(ContextMenu* menu);
void contextMenu_setLiteralTexts(ContextMenu* menu);

void contextMenu_setAlign(void* data, ContextMenu* menu, float x, float y, int alignX, int alignY);
void contextMenu_displayAtMouse(ContextMenu* menu);
void contextMenu_displayAtMouseEx(ContextMenu* menu, void* data);
void contextMenu_display(void* data, ContextMenu* menu, float x, float y);
void contextMenu_open(ContextMenu* menu, float x, float y, int alignX, int alignY);
void contextMenu_close();
void contextMenu_closeChildren(ContextMenu* menu);
bool contextMenu_isOpen();
ContextMenu* contextMenu_openMenu();  // the root of the open tree, or null
void contextMenu_activateSlot(int index);
void contextMenu_update();

// Builds no menu: what menu files and the shell reach through their hook tables.
void contextMenuInstall();
// Closes whatever is open, ignoring the grace frames (tests).
void contextMenuResetForTests();
