// Properties of the selected groups: adding, changing and removing them on every selected
// definition (sent with "updatetrackers", the local copy put back until the server answers),
// the "Properties" menu of the lines all selected groups share, and the three-page "Add
// Property" window. The layer property "SharedFrom" is never added or changed by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Menu;
struct MenuClick;
struct MenuEntry;

inline constexpr int kEditCommonLinesMax = 64;
inline constexpr int kEditCommonLineSize = 256;
inline constexpr int kEditPropertyColumn = 60;
inline constexpr int kEditPropertyLineShown = 91;
inline constexpr int kEditPropertyTextSize = 256;
inline constexpr const char* kEditSharedFromRefusal =
    "You can not add a SharedFrom property directly. Use Import instead.";
inline constexpr const char* kEditDoorProperties[] = {"SpawnLocation", "LairType", "GotoSpawn", "OpenDoor",
                                                      "LockedDoor",    "KeyDoor",  "SGBase",    "RadiusOverride"};

using EditPropertyPairs = std::vector<std::pair<std::string, std::string>>;

// A value as it may be stored: double quotes and line breaks taken out.
std::string editPropertyCleanValue(const std::string& value);
void editPropertiesApply(const EditPropertyPairs& pairs);
void editPropertiesRemove(const std::vector<std::string>& names);
void editSendSelection();

// The "Properties" menu.
void editPropertiesMenuUpdate();
void editPropertiesRefresh();   // a property or the selection changed
const std::vector<std::string>& editCommonLines();
Menu* editPropertiesMenu();
void editPropertyItemClicked(MenuEntry* entry, const MenuClick* click);
// Distinct "SpawnLocation" values of the map, in the order found.
std::vector<std::string> editSpawnLocations();

// The "Add Property" window.
struct EditAddProperty {
    int window = 0;                 // 0 when closed
    int page = 0;                   // 0 All Properties, 1 Doors, 2 Destroyable Objects
    int defIndex = 0;               // the chosen property definition
    int doorIndex = 0;
    int spawnIndex = 0;
    char name[kEditPropertyTextSize] = "";
    char value[kEditPropertyTextSize] = "";
    float slider = 0;
    int destroyMode = 0;            // 0 Not Destroyable, 1 Parent, 2 Child
    float health = 0, minHealth = 0, maxHealth = 0;
    int repairing = 0;
    std::vector<std::string> spawns;
    bool rebuild = false;           // a choice changed what the window holds
};
EditAddProperty& editAddProperty();
void editAddPropertyOpen();
// What "Ok" and "Add Another" do; then "Ok" closes.
void editAddPropertyApply();
void editAddPropertyClose();
// The slider rules of the "Child" page: a raised minimum raises the maximum, a lowered maximum
// lowers the minimum.
void editAddPropertyMinChanged(int);
void editAddPropertyMaxChanged(int);
// The editor frame's step 15: "addProp".
void editPropertyPanelStep();

void editPropsResetForTests();
