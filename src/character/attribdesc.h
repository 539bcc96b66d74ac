// Attribute descriptions: what the combat attributes window and the combat monitor can show,
// the values and their sources the server sends, and the labels of attribute codes.
#pragma once

#include "entity/entplayerfull.h"
#include <cstdint>

struct BasePower;
struct Entity;
struct Packet;
struct ParseTableRow;
struct AttribModTemplate;

// Which attribute set of the character a description's value comes from.
enum AttribDescType : int {
    kAttribDescType_Cur = 0,
    kAttribDescType_Str = 1,
    kAttribDescType_Res = 2,
    kAttribDescType_Max = 3,
    kAttribDescType_Mod = 4,
    kAttribDescType_Special = 6,
};

inline constexpr int kAttribDescKeyStride = 460;  // the attribute record's size in bytes
inline constexpr int kAttribNameCount = 92;
inline constexpr int kAttribNameSlots = 115;
inline constexpr int kAttribDescChangedSlots = 11;

struct AttribContribution {
    const BasePower* ppowSource;
    const char* pchSourceName;  // string cache; kinds 2 and 3 only
    float fMag;                 // summed on merge
    float fMagSecondary;
    int32_t iSourceId;  // kinds 2 and 3 only
    int32_t iKind;      // 2 bits
};

struct AttribDescription {
    const char* pchName;
    const char* pchDisplayName;  // message key
    const char* pchToolTip;      // message key
    int32_t eType;               // AttribDescType
    int32_t eStyle;              // how the window formats the value
    int32_t iKey;                // a special description's offset
    int32_t iOffset;             // byte offset in an attribute set
    float fVal;                  // received
    int32_t iState;              // received, 2 bits
    AttribContribution** ppContributers;  // received
    uint8_t bShowBase;
};

struct AttribCategory {
    const char* pchName;
    AttribDescription** ppAttrib;
};

struct AttribCategoryList {
    AttribCategory** ppCategories;
};

extern const ParseTableRow ParseAttribDescription[];
extern const ParseTableRow ParseAttribCategory[];
extern const ParseTableRow ParseAttribCategoryList[];

// The loaded list ("defs/attrib_descriptions.def").
extern AttribCategoryList g_AttribCategoryList;

// Type x 460 + Offset; -1 (no key, not indexed) when no int holds it.
int attribdesc_Key(const AttribDescription* desc);
// Offsets from the names (case ignored), else a special description's Key.
void attribdesc_FillOffsets(AttribCategoryList* list);
// Once only: key -> description, the later one in the file kept on a clash.
void attribdesc_BuildIndex(const AttribCategoryList* list);
void attribdesc_InitNames();
AttribDescription* attribdesc_FindByKey(int key);
// The key of the description showing a modifier's attribute and aspect, or -1.
int attribdesc_KeyForAttribMod(const AttribModTemplate* mod);
// Empties every contribution list and drops the index (for a reload and for tests).
void attribdesc_Clear(AttribCategoryList* list);

// The label of an attribute code; "Unknown" for codes without one.
const char* attribName(int code);
// "Attr" + the label, in one of 5 rotating buffers.
const char* attribNameKey(int code);

// The attribute-description block of the entity update.
void receiveAttribDescription(Entity* e, Packet* packet);
// The entity the last full list described, or null.
Entity* attribdesc_DescribedEntity();

// The combat monitor list to the server (entity/entplayerfull.h reads it).
void attribdesc_Send(const CombatMonitorStat* stats, Packet* packet);

// "defs/attrib_descriptions.def" through "attrib_descriptions.bin" (offsets filled when the text
// is read), then the key index and the names. False when the load failed.
bool load_AttribDescriptions();
