// The world editor's edit messages to the map server: the frame (packed 10 and the message
// name), item references, definition identities and definition data, and one sender per
// message. The server's answers end the editor's wait (editServerReplied).
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct GroupDef;
struct Packet;

inline constexpr int kEditPacketCommand = 10;
inline constexpr int kEditRefMaxDepth = 100;
inline constexpr int kEditDefFixedBytes = 284;   // the def's fixed part in its 32-bit layout

// Where finished messages go: the map-server link unless replaced (tests record them). The
// sink owns the packet.
using EditMsgSink = void (*)(Packet* packet);
void editSetMessageSink(EditMsgSink sink);   // null: the map-server link

// The group-under target (the default parent), the active layer with its root id and the
// layer's default group (Part of the selection operations); none until those set them.
struct EditGroupTargets {
    DefTracker* groupUnder = nullptr;
    bool groupUnderIsLayerDefault = false;
    DefTracker* layerDefault = nullptr;
    DefTracker* activeLayer = nullptr;
    int activeLayerRootId = 0;
};
EditGroupTargets& editGroupTargets();
// Forgets the active layer, its default group, and the default parent when that was the layer.
void editClearActiveLayer();

// The clipboard's cut of the selection that "detach" fills; unset: the selection itself, no
// placement definition.
struct EditClipboardHooks {
    bool (*cutSelection)(GroupDef** placementDef) = nullptr;   // false: no preview, nothing sent
    void (*recentMapAdd)(const char* path) = nullptr;          // the recent-maps list
    bool (*panelTable)() = nullptr;                           // the property panel has a table
    void (*panelApply)(GroupDef* def) = nullptr;              // its table into the def
};
EditClipboardHooks& editClipboardHooks();

// The fixed part of a def as the map server's 32-bit record lays it out: every field at its
// 32-bit offset, little-endian, pointers 0.
void editWriteDefFixed(const GroupDef* def, uint8_t out[kEditDefFixedBytes]);

Packet* editMsgBegin(const char* name);
bool editMsgSend(Packet* packet);  // false when no link could take it
// Root id then the reference: depth (-1 none), child indexes top down, then the names.
void editSendTrackerRef(Packet* packet, const DefTracker* tracker);
void editSendRootAndRef(Packet* packet, const DefTracker* tracker);
void editSendDefIdentity(Packet* packet, const GroupDef* def);
// Replacement names, when given, stand for the def's file and name.
void editSendDefData(Packet* packet, const GroupDef* def, const char* fileName, const char* name);

// A refusal shown to the user (through the sink when one is set: tests read them).
void editAlert(const char* text);
void editSetAlertSink(void (*sink)(const char* text));

void editSendUngroup();
void editSendGroup(bool attach);
void editSendDetach();
// The paste: cut tells whether the clipboard was cut; placementDef is the pasted library piece
// (or none), transform the paste transform.
void editPaste(bool cut, GroupDef* placementDef, const Mat4 transform);
void editSendDelete();
void editSendUpdateTracker(DefTracker* tracker, const GroupDef* def);
void editSendUpdateTrackers(DefTracker* const* trackers, int count);
void editSendUpdateDef(const GroupDef* def, const char* fileName, const char* name);
void editSendSaveSel(const char* fileName);
bool editSendSave(const char* fileName);  // false when the message could not go out
void editSendAutosave(const char* fileName);
void editSendSaveLibs();
void editSendNew();
void editSendSceneFile(const char* path);
void editSendLoadScreen(const char* path);
void editDefLoad(const char* defName);
void editSendTraySwap(const char* trayName);
void editSendUndo();
void editSendRedo();
void editSendSimple(const char* name);

// The autosave beside a saved map: its folder, the current map's base name with ".txt" made
// ".autosave.txt" (or that added). Empty when there is no map name.
void editAutosavePath(const char* savedPath, const char* currentMap, char* out, int size);
