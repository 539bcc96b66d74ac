// What the combo box, list view and colour picker ask of the windows above the interface that
// own their records: the zone map's options box (HUD), the friends list and the chat tabs (chat
// and social). Unset members answer null or do nothing.
#pragma once

#include <cstdint>

struct ComboBox;
struct UIListView;

struct WidgetOwnerHooks {
    ComboBox* (*mapOptionsCombo)() = nullptr;
    UIListView* (*friendsList)() = nullptr;
    // A chat tab by name (without case), its name and its two text colours (RGBA).
    void* (*chatTabFind)(const char* name) = nullptr;
    const char* (*chatTabName)(void* tab) = nullptr;
    void (*chatTabColours)(void* tab, uint32_t* first, uint32_t* second) = nullptr;
    void (*chatTabSetColours)(void* tab, uint32_t first, uint32_t second) = nullptr;
    void (*chatSettingsSend)() = nullptr;
};
void widgetSetOwnerHooks(const WidgetOwnerHooks& hooks);
const WidgetOwnerHooks& widgetOwnerHooks();
