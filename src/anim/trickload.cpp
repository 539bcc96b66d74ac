// The parse tables of the trick files and the loader over the data-set loader.
#include "anim/trickload.h"

#include "anim/gfxtree.h"
#include "anim/lodinfo.h"
#include "anim/lodtable.h"
#include "anim/seqstate.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/launcher.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/staticdefine.h"
#include "entity/entappear.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "world/maploader.h"

#include <cstdint>

namespace {

// Ties the keywords of the trick files to record fields through parse tables and runs the shared
// parser over them, for the whole set or for one changed file. The root table nests the two record
// tables, which in turn nest the texture-scroll, LOD and fallback tables. Both load paths need
// trickLoadFixup: the full load calls it directly, the reload hands it to the parser as a
// callback. It fills unnamed fields from a default record, then moves single lighting values into
// their vectors. trickInstall registers the loader and the entry points through which the shell
// starts a load or reload.
constexpr intptr_t kNotGivenDefault = INT32_MIN;  // kTrickValueNotGiven as a whole-number default
// The marker is compared with != on floats, so it must survive the conversion exactly. Minus two
// to the 31st does, being a power of two; most whole numbers of that size would be rounded.
static_assert(float(kNotGivenDefault) == kTrickValueNotGiven);

// The quoted words are what the text files spell, so renaming one stops files that use it from
// parsing as before. Parse rows hold only a pointer to this array and no length, so the end entry
// has to stay last.
constexpr StaticDefine kTrickFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Additive", int(kTrickAdditive)),
    staticDefineInt("Subtractive", int(kTrickSubtractive)),
    staticDefineInt("FrontFace", int(kTrickFrontFace)),
    staticDefineInt("CameraFace", int(kTrickCameraFace)),
    staticDefineInt("AlphaCutout", int(kTrickAlphaCutout)),
    staticDefineInt("DoubleSided", int(kTrickDoubleSided)),
    staticDefineInt("NoZTest", int(kTrickNoZTest)),
    staticDefineInt("ReflectTex1", int(kTrickReflectTex1)),
    staticDefineInt("FancyWaterOffOnly", int(kTrickFancyWaterOffOnly)),
    staticDefineInt("NightLight", int(kTrickNightLight)),
    staticDefineInt("NoZWrite", int(kTrickNoZWrite)),
    staticDefineInt("LightmapsOffOnly", int(kTrickLightmapsOffOnly)),
    staticDefineInt("NoDraw", int(kTrickNoDraw)),
    staticDefineInt("NoColl", int(kTrickNoColl)),
    staticDefineInt("NoFog", int(kTrickNoFog)),
    staticDefineInt("EditorVisible", int(kTrickEditorVisible)),
    staticDefineInt("BaseEditVisible", int(kTrickBaseEditVisible)),
    staticDefineInt("LightFace", int(kTrickLightFace)),
    staticDefineInt("ReflectTex0", int(kTrickReflectTex0)),
    staticDefineInt("SimpleAlphaSort", int(kTrickSimpleAlphaSort)),
    staticDefineInt("SelectOnly", int(kTrickSelectOnly)),
    staticDefineInt("NoCameraCollide", int(kTrickNoCameraCollide)),
    staticDefineInt("NotSelectable", int(kTrickNotSelectable)),
    staticDefineEnd(),
};

// Both record tables use this list for their ObjFlags row, so a word added here is accepted in
// Trick and in Texture blocks alike, and both record types must be able to hold its bit.
constexpr StaticDefine kObjFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("ForceAlphaSort", int(kObjForceAlphaSort)),
    staticDefineInt("FancyWater", int(kObjFancyWater)),
    staticDefineInt("FullBright", int(kObjFullBright)),
    staticDefineInt("SunFlare", int(kObjSunFlare)),
    staticDefineInt("NoLightAngle", int(kObjNoLightAngle)),
    staticDefineInt("TreeDraw", int(kObjTreeDraw)),
    staticDefineInt("ForceOpaque", int(kObjForceOpaque)),
    staticDefineInt("WorldFx", int(kObjWorldFx)),
    staticDefineInt("StaticFx", int(kObjStaticFx)),
    staticDefineInt("DontCastShadowMap", int(kObjDontCastShadowMap)),
    staticDefineInt("DontReceiveShadowMap", int(kObjDontReceiveShadowMap)),
    staticDefineEnd(),
};

// Only the GroupFlags row of a Trick block refers to these names; a Texture block has no keyword
// for them.
constexpr StaticDefine kGroupFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("VisOutside", int(kGroupVisOutside)),
    staticDefineInt("VisBlocker", int(kGroupVisBlocker)),
    staticDefineInt("VisAngleBlocker", int(kGroupVisAngleBlocker)),
    staticDefineInt("VisTray", int(kGroupVisTray)),
    staticDefineInt("VisWindow", int(kGroupVisWindow)),
    staticDefineInt("VisDoorFrame", int(kGroupVisDoorFrame)),
    staticDefineInt("RegionMarker", int(kGroupRegionMarker)),
    staticDefineInt("VolumeTrigger", int(kGroupVolumeTrigger)),
    staticDefineInt("WaterVolume", int(kGroupWaterVolume)),
    staticDefineInt("LavaVolume", int(kGroupLavaVolume)),
    staticDefineInt("DoorVolume", int(kGroupDoorVolume)),
    staticDefineInt("ParentFade", int(kGroupParentFade)),
    staticDefineInt("KeyLight", int(kGroupKeyLight)),
    staticDefineInt("SewerWaterVolume", int(kGroupSewerWaterVolume)),
    staticDefineInt("RedWaterVolume", int(kGroupRedWaterVolume)),
    staticDefineInt("MaterialVolume", int(kGroupMaterialVolume)),
    staticDefineInt("StackableFloor", int(kGroupStackableFloor)),
    staticDefineInt("StackableWall", int(kGroupStackableWall)),
    staticDefineInt("StackableCeiling", int(kGroupStackableCeiling)),
    staticDefineInt("VisOutsideOnly", int(kGroupVisOutsideOnly)),
    staticDefineInt("SoundOccluder", int(kGroupSoundOccluder)),
    staticDefineEnd(),
};

// These words stand in the last position of a StAnim line, after the two numbers and the
// animation's name, and are matched without a keyword of their own.
constexpr StaticDefine kStAnimFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("FRAMESNAP", int(kStAnimFrameSnap)),
    staticDefineInt("PINGPONG", int(kStAnimPingPong)),
    staticDefineInt("LOCAL_TIMER", int(kStAnimLocalTimer)),
    staticDefineInt("GLOBAL_TIMER", int(kStAnimGlobalTimer)),
    staticDefineEnd(),
};

// The bits are written as plain numbers here, so they must be kept equal to the ones tested
// wherever lodFlags is read. They are separate bits: both words together give 0x82.
constexpr StaticDefine kLodFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("ErrorTriCount", 2),
    staticDefineInt("UseFallbackMaterial", 0x80),
    staticDefineEnd(),
};

// Read through TOK_INT rows, not TOK_FLAGS, so a word picks one value and does not combine with
// others. The texture table and the fallback table share the list, which keeps the two blendType
// fields on the same numbering.
constexpr StaticDefine kBlendTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Multiply", kBlendMultiply),
    staticDefineInt("ColorBlendDual", kBlendColorBlendDual),
    staticDefineInt("AddGlow", kBlendAddGlow),
    staticDefineInt("AlphaDetail", kBlendAlphaDetail),
    staticDefineInt("SunFlare", kBlendSunFlare),
    staticDefineEnd(),
};

// Reached only through TRICK_LAYER_ROWS, which gives each layer it is used for its own ScrollType
// keyword. As with the blend types, one word selects one value.
constexpr StaticDefine kScrollTypeNames[] = {
    staticDefineIntRows(),
    staticDefineInt("Normal", kScrollNormal),
    staticDefineInt("PingPong", kScrollPingPong),
    staticDefineInt("Oval", kScrollOval),
    staticDefineEnd(),
};

// Some words also occur in the lists above with another constant behind them: NoColl is kTexNoColl
// here but kTrickNoColl in a Trick block's TrickFlags. The list named in the parse row decides
// which one a file gets.
constexpr StaticDefine kTexFlagNames[] = {
    staticDefineIntRows(),
    staticDefineInt("None", int(kTexNone)),
    staticDefineInt("Truecolor", int(kTexTruecolor)),
    staticDefineInt("NoRandomAddGlow", int(kTexNoRandomAddGlow)),
    staticDefineInt("FullBright", int(kTexFullBright)),
    staticDefineInt("ClampS", int(kTexClampS)),
    staticDefineInt("ClampT", int(kTexClampT)),
    staticDefineInt("AlwaysAddGlow", int(kTexAlwaysAddGlow)),
    staticDefineInt("MirrorS", int(kTexMirrorS)),
    staticDefineInt("MirrorT", int(kTexMirrorT)),
    staticDefineInt("Replaceable", int(kTexReplaceable)),
    staticDefineInt("IsBumpMap", int(kTexIsBumpMap)),
    staticDefineInt("RepeatS", int(kTexRepeatS)),
    staticDefineInt("RepeatT", int(kTexRepeatT)),
    staticDefineInt("Cubemap", int(kTexCubemap)),
    staticDefineInt("NoMip", int(kTexNoMip)),
    staticDefineInt("Jpeg", int(kTexJpeg)),
    staticDefineInt("NoDither", int(kTexNoDither)),
    staticDefineInt("NoColl", int(kTexNoColl)),
    staticDefineInt("SurfaceSlick", int(kTexSurfaceSlick)),
    staticDefineInt("SurfaceIcy", int(kTexSurfaceIcy)),
    staticDefineInt("SurfaceBouncy", int(kTexSurfaceBouncy)),
    staticDefineInt("Border", int(kTexBorder)),
    staticDefineInt("OldTint", int(kTexOldTint)),
    staticDefineInt("PointSample", int(kTexPointSample)),
    staticDefineInt("FallbackForceOpaque", int(kTexFallbackForceOpaque)),
    staticDefineEnd(),
};

// For fields that hold a pointer to their text, not the characters themselves; INDIRECT tells the
// parser so. A field that stores its characters in place needs a different type word.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
// With FIXED_ARRAY the fourth column of a row is the element count, so there is no room left for a
// default. That is why vectors whose default is not zero depend on trickLoadFixup.
constexpr uint32_t kFloats = TOK_F32 | FIXED_ARRAY;
// The same form for bytes, used for colours with a count of 3. A count larger than the field's
// array would let the parser write into the neighbouring field.
constexpr uint32_t kBytes = TOK_U8 | FIXED_ARRAY;

// Texture-scroll animations stand on one line: two numbers, the animation, its flags.
const ParseTableRow kStAnimTable[] = {
    {"SpeedScale", TOK_F32 | STRUCTPARAM, offsetof(StAnim, speedScale), 0, nullptr, 0},
    {"StScale", TOK_F32 | STRUCTPARAM, offsetof(StAnim, stScale), 0, nullptr, 0},
    {"Name", kText | STRUCTPARAM, offsetof(StAnim, name), 0, nullptr, 0},
    {"Flags", TOK_FLAGS | STRUCTPARAM, offsetof(StAnim, flags), 0, kStAnimFlagNames, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

// Stands outside the unnamed namespace because the header declares it extern; inside, it would be
// a different, private table. It describes an AutoLOD record by itself, with offsets from that
// record's start, so it can serve both as a nested block and as a table of its own. The End row
// closes a block in the file, the empty row closes the table.
const ParseTableRow kAutoLodTable[] = {
    {"AllowedError", TOK_F32, offsetof(AutoLOD, allowedError), 0, nullptr, 0},
    {"LodNear", TOK_F32, offsetof(AutoLOD, lodNear), 0, nullptr, 0},
    {"LodFar", TOK_F32, offsetof(AutoLOD, lodFar), 0, nullptr, 0},
    {"LodNearFade", TOK_F32, offsetof(AutoLOD, lodNearFade), 0, nullptr, 0},
    {"LodFarFade", TOK_F32, offsetof(AutoLOD, lodFarFade), 0, nullptr, 0},
    {"LodFlags", TOK_FLAGS, offsetof(AutoLOD, lodFlags), 0, kLodFlagNames, 0},
    {"ModelName", kText, offsetof(AutoLOD, modelName), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

namespace {

// The name row comes first: a reload matches records by their first text field.
const ParseTableRow kTrickInfoTable[] = {
    {"Name", kText | STRUCTPARAM, offsetof(TrickInfo, name), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(TrickInfo, fileName), 0, nullptr, 0},
    {"LineNum", TOK_LINENUM, offsetof(TrickInfo, lineNum), 0, nullptr, 0},
    {"LodFar", TOK_F32, offsetof(TrickInfo, lodFar), 0, nullptr, 0},
    {"LodFarFade", TOK_F32, offsetof(TrickInfo, lodFarFade), 0, nullptr, 0},
    {"LodNear", TOK_F32, offsetof(TrickInfo, lodNear), 0, nullptr, 0},
    {"LodNearFade", TOK_F32, offsetof(TrickInfo, lodNearFade), 0, nullptr, 0},
    {"TrickFlags", TOK_FLAGS, offsetof(TrickInfo, node.flags1), 0, kTrickFlagNames, 0},
    {"ObjFlags", TOK_FLAGS, offsetof(TrickInfo, objFlags), 0, kObjFlagNames, 0},
    {"GroupFlags", TOK_FLAGS, offsetof(TrickInfo, groupFlags), 0, kGroupFlagNames, 0},
    {"Sway", kFloats, offsetof(TrickInfo, sway), 2, nullptr, 0},
    {"SwayRandomize", kFloats, offsetof(TrickInfo, swayRandomize), 2, nullptr, 0},
    {"Rotate", TOK_F32 | REDUNDANTNAME, offsetof(TrickInfo, sway), 0, nullptr, 0},
    {"RotateRandomize", TOK_F32 | REDUNDANTNAME, offsetof(TrickInfo, swayRandomize), 0, nullptr, 0},
    {"SwayPitch", kFloats, offsetof(TrickInfo, swayPitch), 2, nullptr, 0},
    {"SwayRoll", kFloats, offsetof(TrickInfo, swayRoll), 2, nullptr, 0},
    {"AlphaRef", TOK_F32, offsetof(TrickInfo, alphaRef), 0, nullptr, 0},
    {"SortBias", TOK_F32, offsetof(TrickInfo, sortBias), 0, nullptr, 0},
    {"WaterReflectionSkew", TOK_F32, offsetof(TrickInfo, waterReflectionSkew), 30, nullptr, 0},
    {"WaterReflectionStrength", TOK_F32, offsetof(TrickInfo, waterReflectionStrength), 60, nullptr, 0},
    {"ScrollST0", kFloats, offsetof(TrickInfo, scrollST0), 2, nullptr, 0},
    {"ScrollST1", kFloats, offsetof(TrickInfo, scrollST1), 2, nullptr, 0},
    {"ShadowDist", TOK_F32, offsetof(TrickInfo, shadowDist), 0, nullptr, 0},
    {"NightGlow", kFloats, offsetof(TrickInfo, nightGlow), 2, nullptr, 0},
    {"TintColor0", kBytes, offsetof(TrickInfo, node.tintColor0), 3, nullptr, 0},
    {"TintColor1", kBytes, offsetof(TrickInfo, node.tintColor1), 3, nullptr, 0},
    {"ObjTexBias", TOK_F32, offsetof(TrickInfo, objTexBias), 0, nullptr, 0},
    {"CameraFaceTightenUp", TOK_F32, offsetof(TrickInfo, cameraFaceTightenUp), 0, nullptr, 0},
    {"StAnim", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(TrickInfo, stAnims), sizeof(StAnim), kStAnimTable, 0},
    {"AutoLOD", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(TrickInfo, autoLods), sizeof(AutoLOD), kAutoLodTable,
     0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Rows shared by the two record types that carry lighting values; Type must have all the fields
// under these names. A single value is parsed into its own field with the marker as default, so
// that a given 0 can be told from a missing keyword. The Used row takes no keyword from the file:
// it locates the record of which fields were named, and its fourth column is the offset of that
// record's size. The macro ends without a comma, so the place of use supplies it.
#define TRICK_LIGHTING_ROWS(Type)                                                                              \
    {"AmbientScale", TOK_F32, offsetof(Type, ambientScaleOne), kNotGivenDefault, nullptr, 0},                  \
        {"DiffuseScale", TOK_F32, offsetof(Type, diffuseScaleOne), kNotGivenDefault, nullptr, 0},              \
        {"AmbientMin", TOK_F32, offsetof(Type, ambientMinOne), kNotGivenDefault, nullptr, 0},                  \
        {"DiffuseScaleVec", kFloats, offsetof(Type, diffuseScaleVec), 3, nullptr, 0},                          \
        {"AmbientScaleVec", kFloats, offsetof(Type, ambientScaleVec), 3, nullptr, 0},                          \
        {"AmbientMinVec", kFloats, offsetof(Type, ambientMinVec), 3, nullptr, 0},                              \
        {"Used", TOK_USEDFIELD_X | INDIRECT, offsetof(Type, usedFields), offsetof(Type, usedFieldsSize), nullptr, 0}

// Describes the block nested in a texture trick, with offsets counted from TexTrickFallback and
// not from its owner. Hence trickLoadFixup passes it together with &t->fallback. ScaleST0 and
// ScaleST1 go to the fields of the same name here, without the crossing of slots found in the
// texture table.
const ParseTableRow kFallbackTable[] = {
    {"ScaleST0", kFloats, offsetof(TexTrickFallback, scaleST0), 2, nullptr, 0},
    {"ScaleST1", kFloats, offsetof(TexTrickFallback, scaleST1), 2, nullptr, 0},
    {"Base", kText, offsetof(TexTrickFallback, base), 0, nullptr, 0},
    {"Blend", kText, offsetof(TexTrickFallback, blend), 0, nullptr, 0},
    {"BumpMap", kText, offsetof(TexTrickFallback, bumpMap), 0, nullptr, 0},
    {"BlendType", TOK_INT, offsetof(TexTrickFallback, blendType), 0, kBlendTypeNames, 0},
    {"UseFallback", TOK_U8, offsetof(TexTrickFallback, useFallback), 0, nullptr, 0},
    TRICK_LIGHTING_ROWS(TexTrickFallback),
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Builds five keywords from one name by joining adjacent string literals, so Name must be a
// literal and not a variable. "Mask", for instance, gives Mask, MaskScale, MaskScroll,
// MaskScrollType and MaskSwappable, all landing in layers[kTexSlotMask]. The slot is used inside
// offsetof in a constant table and should be a constant too.
#define TRICK_LAYER_ROWS(Name, slot)                                                                             \
    {Name, kText, offsetof(TextureTrick, layers[slot].name), 0, nullptr, 0},                                     \
        {Name "Scale", kFloats, offsetof(TextureTrick, layers[slot].scale), 2, nullptr, 0},                      \
        {Name "Scroll", kFloats, offsetof(TextureTrick, layers[slot].scroll), 2, nullptr, 0},                    \
        {Name "ScrollType", TOK_INT, offsetof(TextureTrick, layers[slot].scrollType), 0, kScrollTypeNames, 0},   \
        {Name "Swappable", TOK_U8, offsetof(TextureTrick, layers[slot].swappable), 0, nullptr, 0}

// Read the fourth column together with the type: 128 on MaxAddGlow is a default value, 2 on
// ScaleST0 is an array length, and on Fallback it is the size of the nested record. BumpMap and
// BumpMap1 fill the same name field, with REDUNDANTNAME on the former as the second spelling, so
// moving one means moving both. Fallback lacks INDIRECT because the record lies inside the texture
// trick, which is why the fixup can take its address without a null test.
const ParseTableRow kTextureTrickTable[] = {
    {"Name", kText | STRUCTPARAM, offsetof(TextureTrick, name), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(TextureTrick, fileName), 0, nullptr, 0},
    {"InternalName", kText, offsetof(TextureTrick, internalName), 0, nullptr, 0},
    {"Gloss", TOK_F32, offsetof(TextureTrick, gloss), 1, nullptr, 0},
    {"Surface", kText, offsetof(TextureTrick, surface), 0, nullptr, 0},
    {"Fade", kFloats, offsetof(TextureTrick, fade), 2, nullptr, 0},
    // Slots 0 and 1 (the trick's own texture and Blend) take ScaleST1 and ScaleST0.
    {"ScaleST0", kFloats, offsetof(TextureTrick, layers[kTexSlotBlend].scale), 2, nullptr, 0},
    {"ScaleST1", kFloats, offsetof(TextureTrick, layers[kTexSlotSelf].scale), 2, nullptr, 0},
    {"Blend", kText, offsetof(TextureTrick, layers[kTexSlotBlend].name), 0, nullptr, 0},
    {"BumpMap", kText | REDUNDANTNAME, offsetof(TextureTrick, layers[kTexSlotBumpMap1].name), 0, nullptr, 0},
    {"BlendType", TOK_INT, offsetof(TextureTrick, blendType), 0, kBlendTypeNames, 0},
    {"Flags", TOK_FLAGS, offsetof(TextureTrick, flags), 0, kTexFlagNames, 0},
    {"ObjFlags", TOK_FLAGS, offsetof(TextureTrick, objFlags), 0, kObjFlagNames, 0},
    {"DF_ObjName", kText, offsetof(TextureTrick, dfObjName), 0, nullptr, 0},
    TRICK_LAYER_ROWS("Base1", kTexSlotBase1),
    TRICK_LAYER_ROWS("Multiply1", kTexSlotMultiply1),
    TRICK_LAYER_ROWS("DualColor1", kTexSlotDualColor1),
    TRICK_LAYER_ROWS("AddGlow1", kTexSlotAddGlow1),
    TRICK_LAYER_ROWS("BumpMap1", kTexSlotBumpMap1),
    TRICK_LAYER_ROWS("Mask", kTexSlotMask),
    TRICK_LAYER_ROWS("Base2", kTexSlotBase2),
    TRICK_LAYER_ROWS("Multiply2", kTexSlotMultiply2),
    TRICK_LAYER_ROWS("DualColor2", kTexSlotDualColor2),
    TRICK_LAYER_ROWS("BumpMap2", kTexSlotBumpMap2),
    TRICK_LAYER_ROWS("CubeMap", kTexSlotCubeMap),
    {"Color3", kBytes, offsetof(TextureTrick, color3), 3, nullptr, 0},
    {"Color4", kBytes, offsetof(TextureTrick, color4), 3, nullptr, 0},
    {"SpecularColor", kBytes, offsetof(TextureTrick, specularColor), 3, nullptr, 0},
    {"SpecularColor1", kBytes, offsetof(TextureTrick, specularColor1), 3, nullptr, 0},
    {"SpecularColor2", kBytes, offsetof(TextureTrick, specularColor2), 3, nullptr, 0},
    {"SpecularExponent", TOK_F32, offsetof(TextureTrick, specularExponent), 0, nullptr, 0},
    {"SpecularExponent1", TOK_F32, offsetof(TextureTrick, specularExponent1), 8, nullptr, 0},
    {"SpecularExponent2", TOK_F32, offsetof(TextureTrick, specularExponent2), 0, nullptr, 0},
    {"Reflectivity", TOK_F32, offsetof(TextureTrick, reflectivity), -1, nullptr, 0},
    {"ReflectivityBase", TOK_F32, offsetof(TextureTrick, reflectivityBase), -1, nullptr, 0},
    {"ReflectivityScale", TOK_F32, offsetof(TextureTrick, reflectivityScale), -1, nullptr, 0},
    {"ReflectivityPower", TOK_F32, offsetof(TextureTrick, reflectivityPower), -1, nullptr, 0},
    {"AlphaMask", TOK_F32, offsetof(TextureTrick, alphaMask), 0, nullptr, 0},
    {"MaskWeight", TOK_F32, offsetof(TextureTrick, maskWeight), 1, nullptr, 0},
    {"Multiply1Reflect", TOK_F32, offsetof(TextureTrick, multiply1Reflect), 0, nullptr, 0},
    {"Multiply2Reflect", TOK_F32, offsetof(TextureTrick, multiply2Reflect), 0, nullptr, 0},
    {"BaseAddGlow", TOK_U8, offsetof(TextureTrick, baseAddGlow), 0, nullptr, 0},
    {"MinAddGlow", TOK_U8, offsetof(TextureTrick, minAddGlow), 0, nullptr, 0},
    {"MaxAddGlow", TOK_U8, offsetof(TextureTrick, maxAddGlow), 128, nullptr, 0},
    {"AddGlowMat2", TOK_F32, offsetof(TextureTrick, addGlowMat2), 0, nullptr, 0},
    {"AddGlowTint", kBytes, offsetof(TextureTrick, addGlowTint), 3, nullptr, 0},
    {"ReflectionTint", kBytes, offsetof(TextureTrick, reflectionTint), 3, nullptr, 0},
    {"ReflectionDesaturate", TOK_F32, offsetof(TextureTrick, reflectionDesaturate), 0, nullptr, 0},
    {"AlphaWater", TOK_F32, offsetof(TextureTrick, alphaWater), 0, nullptr, 0},
    TRICK_LIGHTING_ROWS(TextureTrick),
    {"Fallback", TOK_EMBEDDEDSTRUCT, offsetof(TextureTrick, fallback), sizeof(TexTrickFallback), kFallbackTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

#undef TRICK_LAYER_ROWS
#undef TRICK_LIGHTING_ROWS

// Works on any record with the lighting fields of TRICK_LIGHTING_ROWS, here the texture trick and
// its fallback. Defaults must already be in the vectors, since this writes over them. Where a file
// gives both forms, the single value replaces the vector's first element.
template <class Record>
void takeSingleValues(Record* r) {
    // The test is against the marker, not against zero: "AmbientScale 0" is a given value and is
    // stored, while a missing keyword leaves the vector as it was.
    if (r->ambientScaleOne != kTrickValueNotGiven) r->ambientScaleVec[0] = r->ambientScaleOne;
    if (r->diffuseScaleOne != kTrickValueNotGiven) r->diffuseScaleVec[0] = r->diffuseScaleOne;
    if (r->ambientMinOne != kTrickValueNotGiven) r->ambientMinVec[0] = r->ambientMinOne;
}

// Adapts the fixup to the parser's callback form. The cast holds only because the reload parses
// with kTrickListsTable, whose root record is a TrickLists. The result is constant, as the fixup
// has no failure to report.
bool fixupCallback(const ParseTableRow*, void* root) {
    trickLoadFixup(static_cast<TrickLists*>(root));
    return true;
}

// Full load first, reload second. The object has static storage, so a pointer to it stays valid
// for the whole run.
const TrickLoader kDataLoader = {&trickLoadAllFromData, &trickReloadFromData};

}  // namespace

// Both members are arrays of pointers to records, hence INDIRECT with EARRAY, and sizeof gives the
// size of one record, not of a pointer. Unlike the nested tables this one has no End row, because
// the root is not opened by a keyword. It is extern through the header, so it stays outside the
// unnamed namespace.
const ParseTableRow kTrickListsTable[] = {
    {"Texture", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(TrickLists, texTricks), sizeof(TextureTrick),
     kTextureTrickTable, 0},
    {"Trick", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(TrickLists, tricks), sizeof(TrickInfo), kTrickInfoTable,
     0},
    {},
};

// Touches the texture tricks only; Trick records have all they need from their table's own
// defaults. The lists pointer must not be null, but an empty texture list just skips the loop.
void trickLoadFixup(TrickLists* lists) {
    // One default record serves the whole loop, which only reads from it. It is owned here and
    // released at the end, so an early return added in between would leak it.
    TextureTrick* defaults = textureTrickCreate();
    for (int i = 0; i < eaSize(&lists->texTricks); ++i) {
        TextureTrick* t = lists->texTricks[i];
        // Has to run before takeSingleValues. With only "AmbientMin 0.2" in the file,
        // ambientMinVec itself was not named and receives its default here, then 0.2 goes into its
        // first element. In the opposite order the default would overwrite the 0.2.
        StructApplyDefaultsFrom(kTextureTrickTable, t, defaults);
        // The fallback keeps its own record of named fields, through the Used row of its table, so
        // it gets a separate pass with that table and the matching part of the default record.
        StructApplyDefaultsFrom(kFallbackTable, &t->fallback, &defaults->fallback);
        takeSingleValues(t);
        takeSingleValues(&t->fallback);
        // Color3 switches the third colour on; the post-load rules keep it on only when it is
        // not black, which is the same as naming it with a colour.
        t->color3On = 1;
    }
    textureTrickDestroy(defaults);
}

// Returns the parser's result unchanged. The fixup also runs after a failure, when the lists are
// empty and it finds nothing to do.
bool trickLoadAllFromData(TrickLists* lists) {
    bool ok = ParserLoadFiles(kTrickFolder, kTrickFileEnding, kTrickBinFile, 0, kTrickListsTable, lists, nullptr,
                              nullptr, nullptr);
    // No fixup callback is passed to the parser above, so this call is what completes the records.
    // Without it, fields that no file named would keep the parser's defaults, zero scales in the
    // vectors included.
    trickLoadFixup(lists);
    return ok;
}

// Does not call the fixup itself: it travels into the parser as a callback, and the result is the
// parser's own.
bool trickReloadFromData(const char* path, TrickLists* lists) {
    // The size is that of the TrickLists root, not of the pointer, and must belong to the same
    // type that the table describes.
    return ParserReloadFile(path, kTrickListsTable, lists, sizeof *lists, &fixupCallback);
}

// Hands out the static object that trickInstall also registers, so the caller must not free it.
const TrickLoader* trickDataLoader() { return &kDataLoader; }

// Only registers functions and loads nothing itself; reading starts when the shell calls the
// trickLoad entry set below.
void trickInstall() {
    trickSetLoader(&kDataLoader);
    // What the tricks reach in this target and in the shell; the renderer's members stay empty
    // until it exists.
    static TrickServices services{};
    services.stagedDataMissing = &lwcIsStagedDataMissing;
    services.stateBitFromName = &seqGetStateNumberFromName;
    // The tree roots are looked up at each call, not at installation, so the refresh works on
    // whatever roots the trees have at that moment. The lambda captures nothing, which lets it
    // convert to a plain function pointer.
    services.refreshGfxTreeTricks = [] {
        gfxTreeRefreshTricks(gfxTreeCharacters()->root);
        gfxTreeRefreshTricks(gfxTreeSky()->root);
    };
    services.dropDerivedLodInfos = &lodtableDropDerived;
    // Wrapped in a lambda because the service is called without arguments while groupResetAll
    // needs its flags. Both are joined so that one pass covers trick flags and geometry.
    services.resetWorld = [] { groupResetAll(kGroupResetTrickFlags | kGroupResetGeometry); };
    // The entities' skeletons take their appearance (and with it their tricks) again.
    services.refreshEntityTricks = &entResetAllGraphics;
    // The table is a static local, so its address remains good after this function returns.
    // Members not assigned above are null from the empty braces.
    trickSetServices(&services);
    // "reloadtricks".
    DevCmdServices dev = devCmdServices();
    // Changes one member in a copy of the current table and then puts the whole copy back.
    // Starting from an empty table would wipe the commands installed by others.
    dev.reloadTricks = &trickReloadAll;
    devCmdSetServices(dev);
    AnimationServices anim = svcAnimation();
    // The same copy, change and set back as for the commands, which keeps the other animation
    // services in place.
    anim.loadTricks = &trickLoad;
    anim.stagedTricksLoad = &trickOnLWCAdvanceStage;
    svcSetAnimation(anim);
}
