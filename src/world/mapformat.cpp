// The map file grammar as parse tables.
#include "world/mapformat.h"

#include <cstddef>

#include "core/staticdefine.h"
#include "file/parsetable.h"
#include "textparser/parserbin.h"

namespace {

// Describes the map file grammar as data: each row ties a keyword, or a position on the keyword's
// line, to a field offset in a record. Tables nest through their sub-table pointers, from the file
// to its defs and roots, and from a def to its children and attributes, so inner tables must be
// defined before the ones that name them. An empty row ends each table. The checksum is taken from
// the file table at the top of this tree.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStrings = TOK_FIXEDSTRING | INDIRECT | EARRAY;
// An EArray of pointers to records. Rows of this kind carry the record's size and the sub-table
// that reads it.
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
// For fixed arrays the number after the offset is the element count, so it must match the field's
// declared length.
constexpr uint32_t kInts = TOK_INT | FIXED_ARRAY;
constexpr uint32_t kF32s = TOK_F32 | FIXED_ARRAY;
// A record whose values all stand on its keyword's line.
constexpr ParseTableRow kLineEnd = {"\n", TOK_END, 0, 0, nullptr, 0};

// Separate bits, so words combine: "FadeNode" with "NoColl" gives 2 + 16 = 18.
constexpr StaticDefine kDefFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("Ungroupable", kMapFlagUngroupable),
    staticDefineInt("FadeNode", kMapFlagFadeNode),
    staticDefineInt("FadeNode2", kMapFlagFadeNode2),
    staticDefineInt("NoFogClip", kMapFlagNoFogClip),
    staticDefineInt("NoColl", kMapFlagNoColl),
    staticDefineInt("NoOcclusion", kMapFlagNoOcclusion),
    staticDefineEnd(),
};
// Used by "Group" children; "Ref" roots have no "Flags" row.
constexpr StaticDefine kChildFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("DisablePlanarReflections", kMapChildDisablePlanarReflections),
    staticDefineEnd(),
};

// STRUCTPARAM makes the value positional, so the order of LINE rows is the order of words on the
// line; swapping two rows changes how existing files read. The last argument is the length for
// arrays and the default for plain numbers.
#define LINE(type, field, kind, count) \
    { #field, (kind) | STRUCTPARAM, offsetof(type, field), count, nullptr, 0 }

const ParseTableRow ParseMapProperty[] = {
    LINE(MapPropertyText, name, kString, 0),
    LINE(MapPropertyText, value, kString, 0),
    LINE(MapPropertyText, type, TOK_INT, 0),
    kLineEnd,
    {},
};
// Two colours in one run: "TintColor 255 0 0 0 0 255" puts 255 0 0 in rgb[0..2] and 0 0 255 in
// rgb[3..5].
const ParseTableRow ParseMapColors[] = {LINE(MapColorsText, rgb, kInts, 6), kLineEnd, {}};
const ParseTableRow ParseMapColor[] = {LINE(MapColorText, rgb, kInts, 3), kLineEnd, {}};
// "Omni 255 200 150 40 Negative" reads as colour 255 200 150, radius 40 and the word "Negative".
const ParseTableRow ParseMapOmni[] = {
    LINE(MapOmniText, rgb, kInts, 3),
    LINE(MapOmniText, radius, TOK_F32, 0),
    LINE(MapOmniText, word, kString, 0),
    kLineEnd,
    {},
};
// Later values can be left off: "Cubemap 512" keeps a capture size of 1024 and a time of 12. The
// default column holds integers, hence the cast; a fractional default time would lose its
// fraction.
const ParseTableRow ParseMapCubemap[] = {
    LINE(MapCubemapText, size, TOK_INT, kMapCubemapSize),
    LINE(MapCubemapText, captureSize, TOK_INT, kMapCubemapCaptureSize),
    LINE(MapCubemapText, blur, TOK_F32, 0),
    LINE(MapCubemapText, time, TOK_F32, int(kMapCubemapTime)),
    kLineEnd,
    {},
};
const ParseTableRow ParseMapVolume[] = {LINE(MapVolumeText, size, kF32s, 3), kLineEnd, {}};
const ParseTableRow ParseMapSound[] = {
    LINE(MapSoundText, name, kString, 0),
    LINE(MapSoundText, volume, TOK_F32, 0),
    LINE(MapSoundText, radius, TOK_F32, 0),
    LINE(MapSoundText, ramp, TOK_F32, 0),
    LINE(MapSoundText, word, kString, 0),
    kLineEnd,
    {},
};
const ParseTableRow ParseMapReplaceTex[] = {
    LINE(MapReplaceTexText, slot, TOK_INT, 0),
    LINE(MapReplaceTexText, name, kString, 0),
    kLineEnd,
    {},
};
const ParseTableRow ParseMapTexSwap[] = {
    LINE(MapTexSwapText, source, kString, 0),
    LINE(MapTexSwapText, dest, kString, 0),
    LINE(MapTexSwapText, composite, TOK_INT, 0),
    kLineEnd,
    {},
};
const ParseTableRow ParseMapBeacon[] = {
    LINE(MapBeaconText, name, kString, 0),
    LINE(MapBeaconText, radius, TOK_F32, 0),
    kLineEnd,
    {},
};
// Ten numbers by position: "Fog 500 100 800 10 20 30 40 50 60 1" is radius 500, near 100, far 800,
// the two colours 10 20 30 and 40 50 60, then speed 1.
const ParseTableRow ParseMapFog[] = {
    LINE(MapFogText, radius, TOK_F32, 0),
    LINE(MapFogText, nearDist, TOK_F32, 0),
    LINE(MapFogText, farDist, TOK_F32, 0),
    LINE(MapFogText, rgb1, kInts, 3),
    LINE(MapFogText, rgb2, kInts, 3),
    LINE(MapFogText, speed, TOK_F32, 0),
    kLineEnd,
    {},
};
// Unlike the one-line records, this is a block of keywords closed by its own "End", so its values
// are found by name and not by position.
const ParseTableRow ParseMapLod[] = {
    {"Far", TOK_F32, offsetof(MapLodText, farDist), 0, nullptr, 0},
    {"FarFade", TOK_F32, offsetof(MapLodText, farFade), 0, nullptr, 0},
    {"Scale", TOK_F32, offsetof(MapLodText, scale), 0, nullptr, 0},
    {"Near", TOK_F32, offsetof(MapLodText, nearDist), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#undef LINE

// The record type gives the element size while the field gives the offset. The compiler does not
// check that type, field and table belong together, so a mismatch would make the parser write
// through wrong offsets or sizes.
#define LIST(key, type, field, table) \
    { key, kList, offsetof(MapDefText, field), sizeof(type), table, 0 }

}  // namespace

// Defined outside the unnamed namespace because the header declares it for other code. "PYR" and
// "Rot" fill separate fields, so whoever reads the record decides between them.
const ParseTableRow ParseMapPlace[] = {
    {"Name", kString | STRUCTPARAM, offsetof(MapPlaceText, name), 0, nullptr, 0},
    {"Pos", kF32s, offsetof(MapPlaceText, pos), 3, nullptr, 0},
    {"PYR", kF32s, offsetof(MapPlaceText, pyr), 3, nullptr, 0},
    {"Rot", kF32s, offsetof(MapPlaceText, rot), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(MapPlaceText, flags), 0, kChildFlags, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Fills the same MapPlaceText as a child, but without "Flags": a root's flags field is not set
// from the file.
const ParseTableRow ParseMapRef[] = {
    {"Name", kString | STRUCTPARAM, offsetof(MapPlaceText, name), 0, nullptr, 0},
    {"Pos", kF32s, offsetof(MapPlaceText, pos), 3, nullptr, 0},
    {"PYR", kF32s, offsetof(MapPlaceText, pyr), 3, nullptr, 0},
    {"Rot", kF32s, offsetof(MapPlaceText, rot), 3, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// A list keyword can be repeated, each use adding a record, while a plain row such as "Obj" has
// one field to fill. "End" and "DefEnd" both close the def; the "End" of a nested "Group" or "Lod"
// closes just that inner block.
const ParseTableRow ParseMapDef[] = {
    {"Name", kString | STRUCTPARAM, offsetof(MapDefText, name), 0, nullptr, 0},
    {"Obj", kString, offsetof(MapDefText, obj), 0, nullptr, 0},
    {"Group", kList, offsetof(MapDefText, groups), sizeof(MapPlaceText), ParseMapPlace, 0},
    LIST("Property", MapPropertyText, properties, ParseMapProperty),
    LIST("TintColor", MapColorsText, tints, ParseMapColors),
    LIST("Ambient", MapColorText, ambients, ParseMapColor),
    LIST("Omni", MapOmniText, omnis, ParseMapOmni),
    LIST("Cubemap", MapCubemapText, cubemaps, ParseMapCubemap),
    LIST("Volume", MapVolumeText, volumes, ParseMapVolume),
    LIST("Sound", MapSoundText, sounds, ParseMapSound),
    LIST("ReplaceTex", MapReplaceTexText, replaceTexes, ParseMapReplaceTex),
    LIST("TexSwap", MapTexSwapText, texSwaps, ParseMapTexSwap),
    LIST("Beacon", MapBeaconText, beacons, ParseMapBeacon),
    LIST("Fog", MapFogText, fogs, ParseMapFog),
    LIST("Lod", MapLodText, lods, ParseMapLod),
    {"Type", kString, offsetof(MapDefText, type), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(MapDefText, flags), 0, kDefFlags, 0},
    {"Alpha", TOK_F32, offsetof(MapDefText, alpha), 0, nullptr, 0},
    {"SoundScript", kString, offsetof(MapDefText, soundScript), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {"DefEnd", TOK_END, 0, 0, nullptr, 0},
    {},
};

#undef LIST

// There is no closing keyword at this level, so the records run to the end of the text. "Def" and
// "RootMod" must keep the same offset, size and sub-table, because they append to one list.
const ParseTableRow ParseMapFile[] = {
    {"Version", TOK_INT, offsetof(MapFileText, version), 0, nullptr, 0},
    {"Scenefile", kString, offsetof(MapFileText, sceneFile), 0, nullptr, 0},
    {"Loadscreen", kString, offsetof(MapFileText, loadScreen), 0, nullptr, 0},
    {"Def", kList, offsetof(MapFileText, defs), sizeof(MapDefText), ParseMapDef, 0},
    // The same list: a library root def's changes, kept in file order among the defs.
    {"RootMod", kList | REDUNDANTNAME, offsetof(MapFileText, defs), sizeof(MapDefText), ParseMapDef,
     0},
    {"Import", kStrings, offsetof(MapFileText, imports), 0, nullptr, 0},
    {"Ref", kList, offsetof(MapFileText, refs), sizeof(MapPlaceText), ParseMapRef, 0},
    {},
};

namespace {

// This record and the next serve here as layouts for the offsets in the tables below.
struct MapDependency {
    char* fileName;
    int32_t timestamp;
};
struct MapDependencies {
    int32_t version;
    int32_t parseCrc;
    MapDependency** dependencies;
};

// Dependency records stand in braces, unlike the "End" blocks of map files.
const ParseTableRow ParseMapDependency[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Filename", kString, offsetof(MapDependency, fileName), 0, nullptr, 0},
    {"Timestamp", TOK_INT, offsetof(MapDependency, timestamp), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseMapDependencies[] = {
    {"Version", TOK_INT, offsetof(MapDependencies, version), 0, nullptr, 0},
    {"ParseCRC", TOK_INT, offsetof(MapDependencies, parseCrc), 0, nullptr, 0},
    {"Dependency", kList, offsetof(MapDependencies, dependencies), sizeof(MapDependency),
     ParseMapDependency, 0},
    {},
};

// Changes to ParseMapDependencies do not affect this value, since the file table does not lead to
// it.
uint32_t mapFormatChecksum() {
    return ParserTableChecksum(nullptr, ParseMapFile);
}
