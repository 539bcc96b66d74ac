// The costume record's parse tables, life cycle, setters, comparisons, differences, NPC colour
// overrides, byte-coded scales and body types.
#include "costume/costume.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Used by the name rows of these tables; OriginalNPCName below leaves out the pool flag and
// SourceFile has a type of its own.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
// The rows point at a uint32_t but cover its first three bytes, which are red, green and blue on a
// little-endian machine. Reading text therefore leaves the alpha byte as it was, which is 0 in a
// freshly zeroed record.
constexpr uint32_t kRgb = TOK_U8 | FIXED_ARRAY;  // three colour bytes; alpha stays outside
constexpr uint32_t kCurrentFile = TOK_CURRENTFILE_X | INDIRECT;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Byte offset of one element inside an array field, so that a single element can have its own
// named row; colorAt(2) lies 8 bytes past the start of color.
constexpr size_t colorAt(int i) { return offsetof(CostumePart, color) + sizeof(uint32_t) * size_t(i); }
constexpr size_t scaleAt(int i) { return offsetof(Costume, scales) + sizeof(float) * size_t(i); }

}  // namespace

// One list serves both the plain and the block table, so a field added here reaches both. Fx and
// FxName fill the same field, the second row being marked as a redundant name. The words array has
// no row, so anything driven by these tables passes it by.
#define COSTUME_PART_ROWS \
    {"Name", kPool | STRUCTPARAM, offsetof(CostumePart, name), 0, nullptr, 0}, \
    {"Color1", kRgb, colorAt(0), 3, nullptr, 0}, \
    {"Color2", kRgb, colorAt(1), 3, nullptr, 0}, \
    {"Color3", kRgb, colorAt(2), 3, nullptr, 0}, \
    {"Color4", kRgb, colorAt(3), 3, nullptr, 0}, \
    {"Texture1", kPool, offsetof(CostumePart, texture1), 0, nullptr, 0}, \
    {"Texture2", kPool, offsetof(CostumePart, texture2), 0, nullptr, 0}, \
    {"Geometry", kPool, offsetof(CostumePart, geometry), 0, nullptr, 0}, \
    {"Fx", kPool, offsetof(CostumePart, fx), 0, nullptr, 0}, \
    {"FxName", kPool | REDUNDANTNAME, offsetof(CostumePart, fx), 0, nullptr, 0}, \
    {"DisplayName", kPool, offsetof(CostumePart, displayName), 0, nullptr, 0}, \
    {"RegionName", kPool, offsetof(CostumePart, regionName), 0, nullptr, 0}, \
    {"BodySetName", kPool, offsetof(CostumePart, bodySetName), 0, nullptr, 0}, \
    {"CostumeNum", TOK_INT, offsetof(CostumePart, costumeNum), 0, nullptr, 0}, \
    {"SourceFile", kCurrentFile, offsetof(CostumePart, sourceFile), 0, nullptr, 0}

// Besides reading and writing text, this table drives copyPart and the destruction of surplus
// parts, so a new row changes copying as well as the file form.
const ParseTableRow ParseCostumePart[] = {
    COSTUME_PART_ROWS,
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The block form of definition files: "{" ... "}" (the plain form's "End" closes it too).
const ParseTableRow ParseCostumePartBlock[] = {
    COSTUME_PART_ROWS,
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The costume's fields before its part list, at a base offset (the diff record embeds them).
#define COSTUME_HEADER_ROWS(base)                                                                \
    {"EntTypeFile", kPool, (base) + offsetof(Costume, entTypeFile), 0, nullptr, 0},              \
    {"CostumeFilePrefix", kPool, (base) + offsetof(Costume, filePrefix), 0, nullptr, 0},         \
    {"BodyType", TOK_INT, (base) + offsetof(Costume, bodyType), 0, nullptr, 0},                  \
    {"Scale", TOK_F32, (base) + scaleAt(kCostumeScale), 0, nullptr, 0},                          \
    {"BoneScale", TOK_F32, (base) + scaleAt(kCostumeBoneScale), 0, nullptr, 0},                  \
    {"HeadScale", TOK_F32, (base) + scaleAt(kCostumeHeadScale), 0, nullptr, 0},                  \
    {"ShoulderScale", TOK_F32, (base) + scaleAt(kCostumeShoulderScale), 0, nullptr, 0},          \
    {"ChestScale", TOK_F32, (base) + scaleAt(kCostumeChestScale), 0, nullptr, 0},                \
    {"WaistScale", TOK_F32, (base) + scaleAt(kCostumeWaistScale), 0, nullptr, 0},                \
    {"HipScale", TOK_F32, (base) + scaleAt(kCostumeHipScale), 0, nullptr, 0},                    \
    {"LegScale", TOK_F32, (base) + scaleAt(kCostumeLegScale), 0, nullptr, 0},                    \
    {"ArmScale", TOK_F32, (base) + scaleAt(kCostumeArmScale), 0, nullptr, 0},                    \
    {"HeadScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 0), 3, nullptr, 0}, \
    {"BrowScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 3), 3, nullptr, 0}, \
    {"CheekScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 6), 3, nullptr, 0}, \
    {"ChinScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 9), 3, nullptr, 0}, \
    {"CraniumScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 12), 3, nullptr, \
     0},                                                                                         \
    {"JawScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 15), 3, nullptr, 0}, \
    {"NoseScales", TOK_F32 | FIXED_ARRAY, (base) + scaleAt(kCostumeFaceScales + 18), 3, nullptr, 0}, \
    {"SkinColor", kRgb, (base) + offsetof(Costume, skinColor), 3, nullptr, 0},                   \
    {"NumParts", TOK_INT, (base) + offsetof(Costume, numParts), 0, nullptr, 0}

// costume_Destroy also clears a record through this table. Fields without a row, such as
// scalesConverted, packedFaceScales and the sgColor fields, do not travel through text.
const ParseTableRow ParseCostume[] = {
    COSTUME_HEADER_ROWS(0),
    {"CostumePart", kStructList, offsetof(Costume, parts), sizeof(CostumePart), ParseCostumePart,
     0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The nested list uses the block part table, so braces are accepted at both levels.
const ParseTableRow ParseCostumeBlock[] = {
    COSTUME_HEADER_ROWS(0),
    {"CostumePart", kStructList, offsetof(Costume, parts), sizeof(CostumePart),
     ParseCostumePartBlock, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The part is a single pointer rather than a list. costume_MakeDiff leaves it null when the new
// costume has no part at that index.
const ParseTableRow ParseDiffCostumePart[] = {
    {"PartIndex", TOK_INT, offsetof(DiffCostumePart, index), 0, nullptr, 0},
    {"CostumePart", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(DiffCostumePart, part),
     sizeof(CostumePart), ParseCostumePart, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The header rows are reused with the offset of the embedded costume added to each. The embedded
// part list has no row here; changed parts go through diffParts instead.
const ParseTableRow ParseCostumeDiff[] = {
    {"BaseCostumeNum", TOK_INT, offsetof(CostumeDiff, baseCostumeNum), 0, nullptr, 0},
    COSTUME_HEADER_ROWS(offsetof(CostumeDiff, header)),
    {"DiffCostumePart", kStructList, offsetof(CostumeDiff, diffParts), sizeof(DiffCostumePart),
     ParseDiffCostumePart, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Region is matched against part names in costume_ApplyNpcOverrides, which copies each of these
// two colours into two colour slots of the part.
const ParseTableRow ParseCustomNPCCostumePart[] = {
    {"Region", kPool, offsetof(CustomNPCCostumePart, region), 0, nullptr, 0},
    {"Color1", kRgb, offsetof(CustomNPCCostumePart, color1), 3, nullptr, 0},
    {"Color2", kRgb, offsetof(CustomNPCCostumePart, color2), 3, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCustomNPCCostume[] = {
    {"OriginalNPCName", TOK_FIXEDSTRING | INDIRECT, offsetof(CustomNPCCostume, originalNpcName), 0,
     nullptr, 0},
    {"CostumeParts", kStructList, offsetof(CustomNPCCostume, parts), sizeof(CustomNPCCostumePart),
     ParseCustomNPCCostumePart, 0},
    {"SkinColor", kRgb, offsetof(CustomNPCCostume, skinColor), 3, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

namespace {

// The row number is the body type, so the order must not change. "enemy" stands in rows 5 and 6; a
// search by name stops at row 5, and row 6 is reached by number only.
constexpr CostumeBodyType kBodyTypes[kCostumeBodyTypeCount] = {
    {"male", "SM", "Male"},       {"fem", "SF", "Female"},       {"bm", "BM", "BasicMale"},
    {"bf", "BF", "BasicFemale"},  {"huge", "SH", "Huge"},        {"enemy", "EY", "Villain"},
    {"enemy", "EY", "Villain2"},  {"enemy2", "EY", "Villain3"},  {"enemy3", "EY", nullptr},
};

// Null and empty text both become null, so code that reads these fields need not tell the two
// apart.
const char* internOrNull(const char* name) {
    return name && *name ? stringCacheAdd(name) : nullptr;
}

// The limit is the real length of the list, not numParts, so slots past the costume's own count
// can still be reached. Setters built on this do nothing for a null costume or a slot out of
// range.
CostumePart* partAt(const Costume* costume, int slot) {
    if (!costume || slot < 0 || slot >= eaSize(&costume->parts)) return nullptr;
    return costume->parts[slot];
}

// Zeroed memory means null names and zero colours, so costume_PartIsEmpty holds for a new part.
CostumePart* newPart() { return static_cast<CostumePart*>(std::calloc(1, sizeof(CostumePart))); }

// The text form holds three bytes of each colour; the alpha byte goes along too, or every copy
// would turn the colours transparent.
void copyPart(CostumePart* to, const CostumePart* from) {
    // The source comes before the destination here, the reverse of the memcpy below. The words
    // array is not carried; costume_Clone copies it separately.
    StructCopyFields(ParseCostumePart, from, to, 0, 0);
    std::memcpy(to->color, from->color, sizeof to->color);
}

// Copies the fields in front of the part list; the destination keeps its own list.
void copyHeader(Costume* to, const Costume* from) {
    CostumePart** parts = to->parts;
    // The copy is bytewise up to parts, so a field declared after parts in Costume would be
    // missed. Strings are copied as pointers and are then shared by both records. numParts and
    // scalesConverted come along too.
    std::memcpy(static_cast<void*>(to), from, offsetof(Costume, parts));
    to->parts = parts;
}

}  // namespace

const CostumeBodyType& costume_BodyTypeInfo(int bodyType) {
    // Clamping keeps the reference valid for any number: -3 gives row 0 and 12 gives row 8.
    return kBodyTypes[std::clamp(bodyType, 0, kCostumeBodyTypeCount - 1)];
}

// ---- Life cycle

Costume* costume_Create(int partCount) {
    auto* costume = static_cast<Costume*>(std::calloc(1, sizeof(Costume)));
    // The count is only recorded. The list gets kCostumePartSlots records whatever it says, so
    // slots 0 to 29 exist even in a costume that uses fewer.
    costume->numParts = partCount;
    costume->scalesConverted = 1;
    eaCreateWithCapacity(&costume->parts, kCostumePartSlots);
    for (int i = 0; i < kCostumePartSlots; ++i) eaPush(&costume->parts, newPart());
    return costume;
}

// Resets only the geometry, textures and fx of the slots in use; names and colours stay as they
// are.
void costume_Init(Costume* costume) {
    costume->scalesConverted = 1;
    const char* none = stringCacheAdd("none");
    // numParts is a plain number that a caller or a text can set, so it is limited to the records
    // that really exist.
    const int count = std::min(costume->numParts, eaSize(&costume->parts));
    for (int i = 0; i < count; ++i) {
        CostumePart* part = costume->parts[i];
        part->geometry = nullptr;
        part->texture1 = none;
        part->texture2 = none;
        part->fx = nullptr;
    }
}

Costume* costume_Clone(const Costume* costume) {
    if (!costume) return nullptr;
    Costume* copy = costume_Create(bodyPartCount());
    costume_Init(copy);
    // This must follow costume_Init, because it replaces the numParts and scalesConverted set so
    // far with those of the source.
    copyHeader(copy, costume);
    // If the source has fewer records, the remaining slots of the copy keep what costume_Create
    // and costume_Init gave them.
    const int count = std::min(eaSize(&copy->parts), eaSize(&costume->parts));
    for (int i = 0; i < count; ++i) {
        copyPart(copy->parts[i], costume->parts[i]);
        std::memcpy(copy->parts[i]->words, costume->parts[i]->words, sizeof copy->parts[i]->words);
    }
    return copy;
}

void costume_Destroy(Costume* costume) {
    if (!costume) return;
    // The contents go first, while the record that points to them still exists. costume_ReadText
    // also comes here with a record that was only partly filled.
    StructClearFields(ParseCostume, costume);
    std::free(costume);
}

Costume* costume_ReadText(const char* text) {
    // Starts from an empty record instead of costume_Create, so that the list holds only parts
    // from the text before padding. scalesConverted therefore stays 0, unlike in a created
    // costume.
    auto* costume = static_cast<Costume*>(std::calloc(1, sizeof(Costume)));
    if (!ParserReadText(text, ParseCostume, costume)) {
        costume_Destroy(costume);
        return nullptr;
    }
    // The list is brought to exactly 30 records: with 12 parts in the text, 18 empty ones are
    // added; with 33, the last three are destroyed. numParts keeps the value from the text in both
    // cases.
    int count = eaSize(&costume->parts);
    if (count > kCostumePartSlots) {
        Errorf("Costume text has %d parts; only %d are kept", count, kCostumePartSlots);
        while (eaSize(&costume->parts) > kCostumePartSlots)
            StructDestroy(ParseCostumePart, eaPop(&costume->parts));
    }
    while (eaSize(&costume->parts) < kCostumePartSlots) eaPush(&costume->parts, newPart());
    return costume;
}

char* costume_WriteText(const Costume* costume) {
    char* text = nullptr;
    estrCreate(&text);
    // Only fields with a row are written, so colour alpha, words and packed face scales are lost
    // on a round trip through text.
    ParserWriteTextString(&text, ParseCostume, costume);
    return text;
}

// ---- Setters and getters

const char* costume_NoneOrName(const char* name) {
    // Any spelling such as "None" ends up as the one interned "none", and the result stands in for
    // null and empty names as well.
    if (!name || !*name || nocase::equal(name, "none")) return stringCacheAdd("none");
    return stringCacheAdd(name);
}

namespace {

// Part strings are interned: a field that already holds the very text asked for keeps it, which
// spares the editor's refresh a cache look-up for every unchanged slot.
void setInterned(const char** field, const char* name) {
    // The test compares addresses, not text, and so relies on the field already holding an
    // interned string. Equal text at another address just takes the look-up. Null and empty names
    // go on to the assignment, which clears the field.
    if (*field != name || !name || !*name) *field = internOrNull(name);
}
void setNoneOrName(const char** field, const char* name) {
    // Differs from setInterned in the empty case: the field gets "none" instead of null.
    if (*field != name || !name || !*name) *field = costume_NoneOrName(name);
}

}  // namespace

void costume_SetPartTex1(const char* name, Costume* costume, int slot) {
    // Textures store "none" for an absent name while geometry and fx store null; costume_IsNone
    // accepts both.
    if (CostumePart* part = partAt(costume, slot)) setNoneOrName(&part->texture1, name);
}

void costume_SetPartTex2(const char* name, Costume* costume, int slot) {
    if (CostumePart* part = partAt(costume, slot)) setNoneOrName(&part->texture2, name);
}

void costume_SetPartNames(const char* displayName, int slot, Costume* costume,
                          const char* regionName, const char* bodySetName) {
    CostumePart* part = partAt(costume, slot);
    if (!part) return;
    // Each of the three is written on every call, so passing null for one clears that field rather
    // than keeping it.
    setInterned(&part->displayName, displayName);
    setInterned(&part->regionName, regionName);
    setInterned(&part->bodySetName, bodySetName);
}

void costume_SetPartGeometry(const char* name, Costume* costume, int slot) {
    if (CostumePart* part = partAt(costume, slot)) setInterned(&part->geometry, name);
}

void costume_SetPartFx(const char* name, Costume* costume, int slot) {
    if (CostumePart* part = partAt(costume, slot)) setInterned(&part->fx, name);
}

void costume_SetPartName(const char* name, Costume* costume, int slot) {
    // This name is what costume_ApplyNpcOverrides compares with a region; when it is null, that
    // function falls back to the body part list.
    if (CostumePart* part = partAt(costume, slot)) part->name = internOrNull(name);
}

void costume_SetPart(const char* geometry, const char* texture1, const char* texture2,
                     Costume* costume, int slot, uint32_t color1, uint32_t color2) {
    CostumePart* part = partAt(costume, slot);
    if (!part) return;
    // Colours 2 and 3, fx and the name fields are left alone. Call costume_CopyPrimaryColors
    // afterwards if the second colour pair is to follow the first.
    part->geometry = internOrNull(geometry);
    part->texture1 = costume_NoneOrName(texture1);
    part->texture2 = costume_NoneOrName(texture2);
    part->color[0] = color1;
    part->color[1] = color2;
}

void costume_SetPartColor(Costume* costume, int slot, int index, uint32_t color) {
    CostumePart* part = partAt(costume, slot);
    // A colour index outside 0 to 3 is ignored without a report.
    if (part && index >= 0 && index < 4) part->color[index] = color;
}

void costume_CopyPrimaryColors(int slot, Costume* costume) {
    if (CostumePart* part = partAt(costume, slot)) {
        // Colour 2 follows 0 and colour 3 follows 1, the same pairing costume_ApplyNpcOverrides
        // uses.
        part->color[2] = part->color[0];
        part->color[3] = part->color[1];
    }
}

void costume_GetColors(const Costume* costume, int slot, uint32_t* skin, uint32_t* color1,
                       uint32_t* color2) {
    const CostumePart* part = partAt(costume, slot);
    // Each output is optional. The skin colour does not depend on the slot, so it is still
    // returned when the slot is out of range; a missing part yields 0 for the other two.
    if (skin) *skin = costume ? costume->skinColor : 0;
    if (color1) *color1 = part ? part->color[0] : 0;
    if (color2) *color2 = part ? part->color[1] : 0;
}

// Unlike the part setters, the setters for the whole costume use the pointer without a test, so it
// must not be null.
void costume_SetSkinColor(Costume* costume, uint32_t color) { costume->skinColor = color; }
void costume_SetFilePrefix(Costume* costume, const char* prefix) {
    // An empty prefix is stored as null, which makes costume_FilePrefix choose by body type again.
    costume->filePrefix = internOrNull(prefix);
}
// The number is stored without a range check; costume_BodyTypeInfo clamps it when it is looked up.
void costume_SetBodyType(Costume* costume, int bodyType) { costume->bodyType = bodyType; }
void costume_SetScale(Costume* costume, float value) { costume->scales[kCostumeScale] = value; }
void costume_SetBoneScale(Costume* costume, float value) {
    costume->scales[kCostumeBoneScale] = value;
}
void costume_SetScaleValue(int index, Costume* costume, float value) {
    // Indices outside 0 to 29 are ignored. Setting a face value (9 and up) does not refresh
    // packedFaceScales; costume_PackFaceScales does that.
    if (index >= 0 && index < kCostumeScaleCount) costume->scales[index] = value;
}

bool costume_ClearPartByName(const char* bodyPartName, Costume* costume) {
    const int slot = costume_PartIndexFromName(bodyPartName);
    // The slot must lie within the costume's own count, which is stricter than partAt. The costume
    // must not be null once the name has been found.
    if (slot < 0 || slot >= costume->numParts) return false;
    CostumePart* part = partAt(costume, slot);
    if (!part) return false;
    // Geometry, textures, colours and regionName stay, so the part need not count as empty
    // afterwards.
    part->name = nullptr;
    part->displayName = nullptr;
    part->bodySetName = nullptr;
    part->fx = nullptr;
    return true;
}

void costume_SetPartFromTemplate(Costume* costume, const CostumePart* part) {
    if (!part) return;
    // The template's own name picks the slot; a template with a null or unknown name changes
    // nothing.
    const int slot = costume_PartIndexFromName(part->name);
    if (slot < 0 || slot >= costume->numParts) return;
    if (CostumePart* target = partAt(costume, slot)) copyPart(target, part);
}

int costume_PartIndexFromName(const char* name) {
    if (!name) return -1;
    // The first match wins, ignoring case. A body part without a name is compared as an empty
    // string. The result indexes the body part list and serves as the slot number in a costume.
    for (int i = 0; i < bodyPartCount(); ++i)
        if (nocase::equal(bodyPartAt(i)->name ? bodyPartAt(i)->name : "", name)) return i;
    return -1;
}

int costume_PartIndexFromNameReverse(const char* name) {
    if (!name) return -1;
    // Searches from the end, so for a name that occurs twice this gives the last index where
    // costume_PartIndexFromName gives the first.
    for (int i = bodyPartCount() - 1; i >= 0; --i)
        if (nocase::equal(bodyPartAt(i)->name ? bodyPartAt(i)->name : "", name)) return i;
    return -1;
}

Costume* entCurrentCostume(const Entity* e) {
    if (!e || !e->pl) return nullptr;
    const int slot = e->pl->curCostume;
    // The slot number is checked before it indexes the array. The result can also be null when
    // that slot holds no costume.
    return slot >= 0 && slot < kEntCostumeSlots ? e->pl->costumes[slot] : nullptr;
}

// ---- Names, comparison and differences

bool costume_IsNone(const char* name) { return !name || !*name || nocase::equal(name, "none"); }

bool costume_PartIsEmpty(const CostumePart* part) {
    // Name and colours do not count: a named, coloured part without geometry, textures or fx is
    // still empty.
    return !part || (costume_IsNone(part->geometry) && costume_IsNone(part->texture1) &&
                     costume_IsNone(part->texture2) && costume_IsNone(part->fx));
}

int costume_CompareNames(const char* a, const char* b) {
    // Null, empty and "none" are one value that sorts before real names: null against "None" gives
    // 0, and "none" against "Cape" gives -1. The two-sided test must come first, or two absent
    // names would compare as unequal.
    const bool noneA = costume_IsNone(a), noneB = costume_IsNone(b);
    if (noneA && noneB) return 0;
    if (noneA) return -1;
    if (noneB) return 1;
    return nocase::compare(a, b);
}

bool costume_PartsDiffer(const CostumePart* a, const CostumePart* b) {
    // Two missing parts are equal; one missing part differs from any existing one, even an empty
    // one.
    if (!a || !b) return a != b;
    if (costume_CompareNames(a->name, b->name) || costume_CompareNames(a->geometry, b->geometry) ||
        costume_CompareNames(a->texture1, b->texture1) ||
        costume_CompareNames(a->texture2, b->texture2) || costume_CompareNames(a->fx, b->fx))
        return true;
    // The comparison includes the alpha bytes. Display, region and body set names, costumeNum,
    // sourceFile and words play no part in the result.
    return std::memcmp(a->color, b->color, sizeof a->color) != 0;
}

void costume_DiffParts(const Costume* a, const Costume* b, int** indices) {
    // Goes through the full 30 slots, not numParts. Indices are added to what the caller's list
    // already holds, without duplicates, so start with a null or emptied list to get this
    // comparison alone.
    for (int i = 0; i < kCostumePartSlots; ++i)
        if (costume_PartsDiffer(partAt(a, i), partAt(b, i))) eaiPushUnique(indices, i);
}

// The diff must be zeroed or filled by an earlier call, since its old entries are destroyed first,
// and costume must not be null. baseCostumeNum is not set here, so the caller has to supply it.
void costume_MakeDiff(const Costume* base, const Costume* costume, CostumeDiff* diff) {
    for (int i = 0; i < eaSize(&diff->diffParts); ++i)
        StructDestroy(ParseDiffCostumePart, diff->diffParts[i]);
    // Drops the pointers to the entries just destroyed before new ones are pushed.
    eaSetSize(&diff->diffParts, 0);
    int* differ = nullptr;
    costume_DiffParts(base, costume, &differ);
    for (int i = 0; i < eaSize(&differ); ++i) {
        auto* entry = static_cast<DiffCostumePart*>(std::calloc(1, sizeof(DiffCostumePart)));
        entry->index = differ[i];
        // Without a part in the new costume the entry keeps a null part, so readers of a diff must
        // check for that.
        if (const CostumePart* part = partAt(costume, differ[i])) {
            entry->part = newPart();
            copyPart(entry->part, part);
        }
        eaPush(&diff->diffParts, entry);
    }
    eaiDestroy(&differ);
    // The header is stored whole, not as a difference: scales, skin colour and numParts are those
    // of the new costume.
    copyHeader(&diff->header, costume);
}

void costume_ApplyNpcOverrides(Costume* costume, const CustomNPCCostume* overrides) {
    if (!costume || !overrides) return;
    // Taken over without a condition, so overrides whose skin colour is 0 set it to 0.
    costume->skinColor = overrides->skinColor;
    const int slots = std::min(costume->numParts, eaSize(&costume->parts));
    // Entries are applied in order, so when two name the same region the later one decides the
    // colours.
    for (int o = 0; o < eaSize(&overrides->parts); ++o) {
        const CustomNPCCostumePart* entry = overrides->parts[o];
        if (!entry->region) continue;
        for (int i = 0; i < slots; ++i) {
            CostumePart* part = costume->parts[i];
            const char* name = part->name;
            if (!name) {
                // A nameless part is identified by its slot, since slots follow the order of the
                // body part list. The name is used for this comparison only and is not stored, so
                // the report comes again for the next override entry.
                const BodyPart* bp = bodyPartAt(i);
                name = bp ? bp->name : nullptr;
                Errorf("Part Name is missing. Is that right? Using bodyPart (%d, %s) ", i,
                       name ? name : "");
                if (!name) continue;
            }
            if (!nocase::equal(name, entry->region)) continue;
            // Both colour pairs are set alike. These are whole words, so the alpha bytes of the
            // override replace those of the part.
            part->color[0] = part->color[2] = entry->color1;
            part->color[1] = part->color[3] = entry->color2;
        }
    }
}

// ---- Scales

namespace {

uint32_t packByte(float value) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    const int d = int(clamped * 100.0f);  // toward zero
    uint32_t byte = uint32_t(std::abs(d)) & 0x7F;
    if (d < 0) byte |= 0x80;
    return byte;
}

// Reverses packByte: 0x99 gives -0.25. Seven bits can hold up to 127, so magnitudes above 100 are
// clamped to 1 or -1.
float unpackByte(uint32_t byte) {
    float value = float(byte & 0x7F);
    if (byte & 0x80) value = -value;
    return std::clamp(value * 0.01f, -1.0f, 1.0f);
}

}  // namespace

uint32_t costume_PackScale(float x, float y, float z) {
    // x takes the lowest byte and the top byte stays 0: (0.5, -0.25, 1.0) gives 0x00649932.
    return packByte(x) | packByte(y) << 8 | packByte(z) << 16;
}

void costume_UnpackScale(uint32_t word, float* x, float* y, float* z) {
    *x = unpackByte(word & 0xFF);
    *y = unpackByte((word >> 8) & 0xFF);
    *z = unpackByte((word >> 16) & 0xFF);
}

void costume_PackFaceScales(Costume* costume) {
    for (int i = 0; i < kCostumeFaceScaleSets; ++i) {
        // Set i starts at index 9 + 3 * i, so the last set, i = 6, covers indices 27 to 29, the
        // end of scales.
        const float* v = &costume->scales[kCostumeFaceScales + 3 * i];
        costume->packedFaceScales[i] = costume_PackScale(v[0], v[1], v[2]);
    }
}

void costume_UnpackFaceScales(Costume* costume) {
    for (int i = 0; i < kCostumeFaceScaleSets; ++i) {
        float* v = &costume->scales[kCostumeFaceScales + 3 * i];
        // Overwrites the 21 face values with what the words hold. Digits past the hundredths are
        // gone after packing: 0.257 comes back as about 0.25.
        costume_UnpackScale(costume->packedFaceScales[i], &v[0], &v[1], &v[2]);
    }
}

void costume_ConvertBoneScale(Costume* costume) {
    // Set even when there is nothing to convert. The flag is not tested here, so the caller must
    // avoid a second call: a negative BoneScale would be multiplied by its factor again.
    costume->scalesConverted = 1;
    // Kept in a local because the loop's first step overwrites this very element.
    const float v = costume->scales[kCostumeBoneScale];
    // At zero the region scales keep their own values; any other value replaces all seven of them.
    if (v == 0.0f) return;
    // The eight values BoneScale .. ArmScale, by body type: male, female, any other.
    struct Factors {
        float positive[8];
        float negative[8];
    };
    // The columns are Bone, Head, Shoulder, Chest, Waist, Hip, Leg and Arm. A zero factor sets
    // that scale to 0 rather than leaving it unchanged.
    static constexpr Factors kTables[3] = {
        {{0, 0, 0.35f, 0.14f, 0, 0, 0, 0}, {-0.65f, 0, 0, -0.68f, -0.59f, 0, 0, 0}},
        {{0, 0, 0.41f, 0.22f, 0, 0, 0, 0}, {-0.85f, 0, 0, -0.53f, -0.78f, 0, 0, 0}},
        {{0, 0, 0.52f, 0.37f, 0, 0, 0, 0}, {-0.72f, 0, 0, -0.75f, -0.74f, 0, 0, 0}},
    };
    const Factors& f = kTables[costume->bodyType == 0 ? 0 : costume->bodyType == 1 ? 1 : 2];
    // The negative factors are themselves negative, so the extra minus keeps the result below
    // zero. For body type 0, 0.5 gives shoulder 0.175 and chest 0.07; -0.5 gives bone -0.325,
    // chest -0.34 and waist -0.295.
    for (int i = 0; i < 8; ++i)
        costume->scales[kCostumeBoneScale + i] = v > 0 ? v * f.positive[i] : -(v * f.negative[i]);
}

// ---- Body types

int costume_BodyTypeFromName(const char* entTypeName) {
    if (!entTypeName) return 0;
    const char* cut = std::strchr(entTypeName, '_');
    // Only the text before the first underscore counts, so "fem_x" is looked up as "fem".
    const size_t length = cut ? size_t(cut - entTypeName) : std::strlen(entTypeName);
    // The comparison covers the length of the given name only. A shortened name therefore matches
    // the first row that begins with it: "hu" gives 4, while "enemy2" passes over "enemy" and
    // gives 7.
    for (int i = 0; i < kCostumeBodyTypeCount; ++i)
        if (nocase::compareN(kBodyTypes[i].entTypeName, entTypeName, length) == 0) return i;
    // An unknown name gives the same result as null, so the caller cannot tell either from a real
    // "male".
    return 0;
}

const CostumeBodyType& costume_BodyTypeRow(const char* entTypeName) {
    // No clamp is needed, as the search returns only valid row numbers.
    return kBodyTypes[costume_BodyTypeFromName(entTypeName)];
}

const char* costume_FilePrefix(const Costume* costume) {
    // An explicit prefix wins over the body type. Type 6 has no prefix of its own to fall back on,
    // so callers must expect null; other types use the table's name.
    if (costume->filePrefix) return costume->filePrefix;
    if (costume->bodyType == kCostumeBodyTypeFromEntType) return nullptr;
    return costume_BodyTypeInfo(costume->bodyType).entTypeName;
}
