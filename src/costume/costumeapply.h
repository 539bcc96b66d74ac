// Applying a costume to an entity: the sequencer of the costume's entity type, the overall
// scale and body proportions, one geometry, two textures and two colours per bone that a body
// part drives, and the costume effects. Also the chest links ("defs/chestGeoLink.def") that cape
// attachments try, and body-type changes. Main thread only.
#pragma once

#include <string>

#include "file/parsetable.h"

struct BodyPart;
struct Costume;
struct Entity;
struct SeqCostumePartFx;
struct SeqCostumeScales;
struct SeqInst;

struct ChestGeoLink {
    const char* bonesetName;
    const char** geoStrings;  // EArray
    const char* filename;
};

struct ChestGeoLinkList {
    ChestGeoLink** links;  // the first is the default
};

extern const ParseTableRow ParseChestGeoLink[];
extern const ParseTableRow ParseChestGeoLinkList[];
extern ChestGeoLinkList g_ChestGeoLinks;

// Loads "defs/chestGeoLink.def" through its bin and, outside shared memory, watches the file.
void chestGeoLink_Load();
void chestGeoLink_Clear();

// What applying needs of the layers above. Each member is neutral until installed.
struct CostumeApplyHooks {
    // Whether a texture of that file name ("SM_Chest_Plain.tga") exists. Neutral: false.
    bool (*textureExists)(const char* name) = nullptr;
    // Whether an effect's definition is hidden by the apply flags. Neutral: false.
    bool (*fxHidden)(const char* fxName, int flags) = nullptr;
    // The sequencer's side; these start out as the entity animation table's members.
    void (*applyScales)(SeqInst* seq, const SeqCostumeScales* scales);
    int (*addFx)(SeqInst* seq, const SeqCostumePartFx* part, int slot, bool hidden, Entity* e);
    void (*deleteFx)(SeqInst* seq, int from);
    // A new sequencer of that entity type for the entity.
    SeqInst* (*newSeq)(const char* entTypeName, Entity* e);
    CostumeApplyHooks();
};
void costumeApplySetHooks(const CostumeApplyHooks& hooks);
const CostumeApplyHooks& costumeApplyHooks();

inline constexpr int kCostumeFxFlagAnimalHead = 0x400;
inline constexpr int kCostumeTexFlagA = 1;
inline constexpr int kCostumeTexFlagX = 2;

void costume_Apply(Entity* e);
// The costume's shape values as the sequencer takes them.
SeqCostumeScales costume_SeqScales(const Costume* costume);
// costume_Apply of a costume an entity update brought; received: the update's received-costume
// flag is set during the call, and the preview's mirror rule stays out of it.
void costume_ApplyReceived(Entity* e, bool received);
void costume_ChangeBodyType(Entity* e, const char* entTypeName);
void costume_SetEntScale(Entity* e, float percent);

void costume_ApplyGeometry(const char* name, Entity* e, const BodyPart* bp);

struct CostumeTextureNames {
    std::string tex1, tex2;
    bool apply = false;  // false when the body part drives no bone
};
CostumeTextureNames costume_ResolveTextures(const char* tex1, const BodyPart* bp,
                                            const Costume* costume, const char* tex2);
void costume_ApplyTextures(const char* tex1, Entity* e, const char* tex2, const BodyPart* bp);
void costume_ApplyColors(const char* tex1, const BodyPart* bp, Entity* e, unsigned skin,
                         unsigned color1, unsigned color2);
int costume_TextureFlags(const char* tex1);
std::string costume_BodyTypeTexture(const Costume* costume, const std::string& name);
bool costume_IsCapeAttachPart(const BodyPart* bp);
// The chest link strings for the costume's chest body set (an EArray; null when none loaded).
const char* const* costume_ChestGeoLinks(const Entity* e);
void costume_DeleteFx(Entity* e, int first);
