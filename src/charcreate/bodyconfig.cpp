// The body scale model. The configuration file keeps eight slider values a configuration; the
// other 22 travel with a loaded configuration and the animation only.
#include "charcreate/bodyconfig.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "anim/enttype.h"
#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/mainloop.h"
#include "charcreate/creatorwidgets.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "system/strprintf.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "charcreate/costumemodel.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/foldercache.h"
#include "file/fileutil.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/parserwrite.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uidialog.h"

namespace {

// Converts body slider positions to a costume's scale values and back, glides the sliders towards
// a chosen configuration, and poses the preview entity from a loaded animation list.
// bodyConfigApply sets the targets and speeds, bodySliderStep moves creation().bodySliders towards
// them frame by frame, and bodySliderWrite carries one slider on into the edited costume and the
// sequencers. bodySlidersFollowCostume goes the other way, from costume to sliders. The lists,
// targets, flags and combo boxes are globals shared by these functions, and until a list is loaded
// its lookups find nothing.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kPoolList = TOK_FIXEDSTRING | INDIRECT | POOL_STRING | EARRAY;
constexpr const char* kSliderLoop = "N_Slider_loop";

BodyConfigList g_configs;
MenuAnimationList g_animations;
// bodyConfigApply fills entry 0 (height) too, but stepping, snapping and stopping all start at
// index 1, so the height slider takes no part in the animation.
float g_target[kCreationBodySliders];
// Distance per tick, fixed when a configuration is applied, so each slider moves at a constant
// rate instead of slowing near its target.
float g_speed[kCreationBodySliders];
bool g_animating = false;
// True while the loop sound started by bodySliderStep is running; it keeps the sound from being
// restarted every frame and from being silenced when it was not started here.
bool g_loopPlaying = false;
int g_selected = 0;
int g_build = kBodyBuildAthletic;
std::vector<const char*> g_configNames;
std::vector<const char*> g_animationNames;
ComboBox g_configCombo;
ComboBox g_animationCombo;
BodyCritterHooks g_critter;

float* current() { return creation().bodySliders; }

bool villainEdited() { return VTR_CALL_HOOK(g_critter, villainCostumeEdited); }

// Answers null for an index outside the three body types, which bodyConfigFind turns into "not
// found".
const char* bodyTypeWord(int index) {
    return index == kBodyFemale ? "Female" : index == kBodyHuge ? "Huge" : index == kBodyMale ? "Male" : nullptr;
}

// "Scale" is the first slot of a costume, "BoneScale" the second; the proportions follow in the
// costume's own order, which is not the sliders'.
struct PartSlot {
    int slider;
    int scale;
};
// The parts whose scale mixes the physique slider with their own. Height, physique, legs and arms
// have their own formulas and must stay out of this table.
constexpr PartSlot kBlendedParts[] = {{kSliderHead, kCostumeHeadScale},
                                      {kSliderShoulders, kCostumeShoulderScale},
                                      {kSliderChest, kCostumeChestScale},
                                      {kSliderWaist, kCostumeWaistScale},
                                      {kSliderHips, kCostumeHipScale}};

// Hips are the default case, so a new row in kBlendedParts needs its own case here or it silently
// gets the hip weight.
float weightOf(const BodyWeights& w, int slider) {
    switch (slider) {
        case kSliderHead: return w.head;
        case kSliderShoulders: return w.shoulder;
        case kSliderChest: return w.chest;
        case kSliderWaist: return w.waist;
        default: return w.hip;
    }
}

// The factor's sign is dropped so that the scale keeps the slider's sign even when legMin is
// stored as a negative number: slider -0.5 with legMin -0.8 gives -0.4.
float legScale(float slider, const BodyWeights& w) {
    return slider * std::fabs(slider > 0 ? w.legMax : w.legMin);
}

float legSlider(float scale, const BodyWeights& w, float keep) {
    const float factor = std::fabs(scale > 0 ? w.legMax : w.legMin);
    return factor > 0 ? scale / factor : keep;
}

Entity* previewEntity() { return VTR_CALL_HOOK(entSvcMovement(), camEnt); }

// The sequencers the sliders drive: the preview's and the edited entity's (once each).
template <class Fn>
void forSequencers(Fn fn) {
    Entity* preview = previewEntity();
    Entity* edited = costumeEditEntity();
    if (preview && preview->seq) fn(preview, preview->seq);
    if (edited && edited != preview && edited->seq) fn(edited, edited->seq);
}

void rebuildConfigList() {
    g_configNames.clear();
    for (int i = 0; i < eaSize(&g_configs.configs); ++i) {
        const char* name = g_configs.configs[i]->displayName;
        g_configNames.push_back(name ? name : "");
    }
    const int n = int(g_configNames.size());
    // A reload may shorten the list, so the selection is pulled back to the last entry, or to 0
    // when the list is empty.
    if (g_selected >= n) g_selected = std::max(0, n - 1);
    // The drop-down height grows with the list, 18 for each name plus 18: three names give 72.
    comboboxInit(&g_configCombo, 25, 560, 5000, 150, 23, 18.0f * float(n) + 18, &g_configNames, 0);
    g_configCombo.current = g_selected;
}

void rebuildAnimationCombo() {
    g_animationNames.clear();
    for (int i = 0; i < eaSize(&g_animations.animations); ++i) {
        const char* name = g_animations.animations[i]->name;
        g_animationNames.push_back(name ? name : "");
    }
    // The pick is saved before the box is set up again and restored afterwards. If it was 7 and
    // only five animations remain it becomes 4; the inner max keeps the upper bound at 0 for an
    // empty list, since std::clamp needs low <= high.
    const int kept = g_animationCombo.current;
    comboboxInit(&g_animationCombo, 570, 75, 5000, 110, 23, 18.0f * float(g_animationNames.size()) + 1,
                 &g_animationNames, 0);
    g_animationCombo.current = std::clamp(kept, 0, std::max(0, int(g_animationNames.size()) - 1));
}

void okText(const char* text) {
    dialogStd(DIALOG_OK, 0, 0, text, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, nullptr, 0, 0, 0,
              nullptr);
}

}  // namespace

// Each row's offset is its slider index, so "Chest" fills values[kSliderChest] and "Leg"
// values[kSliderLegs]. Reordering the kSlider constants would change what existing files mean.
// Arms (index 8) and everything after it have no row and are neither read nor written.
const ParseTableRow ParseBodyConfigScales[] = {
    {"Global", TOK_F32, offsetof(BodyConfigScales, values) + 0 * sizeof(float), 0, nullptr, 0},
    {"Bone", TOK_F32, offsetof(BodyConfigScales, values) + 1 * sizeof(float), 0, nullptr, 0},
    {"Head", TOK_F32, offsetof(BodyConfigScales, values) + 2 * sizeof(float), 0, nullptr, 0},
    {"Chest", TOK_F32, offsetof(BodyConfigScales, values) + 3 * sizeof(float), 0, nullptr, 0},
    {"Shoulder", TOK_F32, offsetof(BodyConfigScales, values) + 4 * sizeof(float), 0, nullptr, 0},
    {"Waist", TOK_F32, offsetof(BodyConfigScales, values) + 5 * sizeof(float), 0, nullptr, 0},
    {"Hip", TOK_F32, offsetof(BodyConfigScales, values) + 6 * sizeof(float), 0, nullptr, 0},
    {"Leg", TOK_F32, offsetof(BodyConfigScales, values) + 7 * sizeof(float), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseBodyConfig[] = {
    {"DisplayName", kPool, offsetof(BodyConfig, displayName), 0, nullptr, 0},
    {"Build", kPool, offsetof(BodyConfig, build), 0, nullptr, 0},
    {"BodyType", kPool, offsetof(BodyConfig, bodyType), 0, nullptr, 0},
    {"Scales", TOK_EMBEDDEDSTRUCT, offsetof(BodyConfig, scales), sizeof(BodyConfigScales), ParseBodyConfigScales, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseBodyConfigList[] = {
    {"BodyConfig", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(BodyConfigList, configs), sizeof(BodyConfig),
     ParseBodyConfig, 0},
    {},
};

const ParseTableRow ParseMenuAnimation[] = {
    {"Name", kPool, offsetof(MenuAnimation, name), 0, nullptr, 0},
    {"StateBit", kPoolList, offsetof(MenuAnimation, stateBits), 0, nullptr, 0},
    {"FlashBit", kPoolList, offsetof(MenuAnimation, flashBits), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(MenuAnimation, fileName), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseMenuAnimationList[] = {
    {"Animation", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MenuAnimationList, animations),
     sizeof(MenuAnimation), ParseMenuAnimation, 0},
    {},
};

BodyConfigList& bodyConfigs() { return g_configs; }
MenuAnimationList& menuAnimations() { return g_animations; }

// ---- Configurations

void defaultBodyCfgLoad() {
    // Empties the list from an earlier load first, so that a reload starts from nothing.
    StructClearAndZero(ParseBodyConfigList, &g_configs, sizeof g_configs);
    if (!ParserLoadFiles(nullptr, kBodyConfigFile, kBodyConfigBin, 0, ParseBodyConfigList, &g_configs, nullptr,
                         nullptr, nullptr)) {
        okText("Could not find config file");
        return;
    }
    // Store index -1 leaves the freshly read configurations untouched; the sliders only begin to
    // move towards the selected one.
    bodyConfigApply(-1, g_selected);
    rebuildConfigList();
}

bool bodyConfigSave(int index) {
    // Passing the same index twice makes bodyConfigApply store the current values and stop there,
    // so saving starts no animation. An index outside the list stores nothing, yet the file is
    // still written.
    bodyConfigApply(index, index);
    if (ParserWriteTextFile(kBodyConfigFile, ParseBodyConfigList, &g_configs)) return true;
    char text[512];
    std::snprintf(text, sizeof text, "Error writing to file %s. Have you checked it out?", kBodyConfigFile);
    okText(text);
    return false;
}

// Compares without regard to case and skips configurations that lack a build or a body type. When
// several match, the first in file order wins.
int bodyConfigFind(const char* build, int bodyTypeIndex) {
    const char* type = bodyTypeWord(bodyTypeIndex);
    if (!build || !type) return -1;
    for (int i = 0; i < eaSize(&g_configs.configs); ++i) {
        const BodyConfig* c = g_configs.configs[i];
        if (c->build && c->bodyType && nocase::equal(c->build, build) && nocase::equal(c->bodyType, type)) return i;
    }
    return -1;
}

// Storing comes first so that the current values are kept before a new target is set. Either index
// may be out of range; that half is then skipped.
void bodyConfigApply(int store, int apply) {
    const int n = eaSize(&g_configs.configs);
    if (store >= 0 && store < n) std::copy_n(current(), kCreationBodySliders, g_configs.configs[store]->scales.values);
    if (store == apply || apply < 0 || apply >= n) return;
    const BodyConfig* c = g_configs.configs[apply];
    std::copy_n(c->scales.values, kCreationBodySliders, g_target);
    g_animating = true;
    // Each speed is a twentieth of the distance, so all sliders arrive together: from 0 to 1 the
    // speed is 0.05 a tick, from 0.5 to 1 it is 0.025, and both take 20 ticks.
    for (int i = 1; i < kCreationBodySliders; ++i) g_speed[i] = std::fabs(g_target[i] - current()[i]) * kSliderSpeedShare;
    if (!c->bodyType) return;
    // A reference into the creation state, so the assignment in the loop changes the body type the
    // other screens read.
    int& type = creation().bodyType;
    struct Follow {
        const char* word;
        int index;
        const char* entType;
    };
    for (const Follow& f : {Follow{"Female", kBodyFemale, "fem"}, Follow{"Huge", kBodyHuge, "huge"},
                            Follow{"Male", kBodyMale, "male"}})
        if (nocase::equal(c->bodyType, f.word) && type != f.index) {
            type = f.index;
            // The entity is rebuilt only when the index really changed; reapplying a configuration
            // of the same body type leaves it alone.
            if (Entity* e = costumeEditEntity()) costume_ChangeBodyType(e, f.entType);
        }
}

void bodyConfigChooseBuild(int build) {
    if (build < 0 || build >= kBodyBuildCount) return;
    // Kept before the lookup, so the chosen build is remembered even when no configuration exists
    // for the current body type.
    g_build = build;
    const int found = bodyConfigFind(kBodyBuildNames[build], creation().bodyType);
    if (found >= 0) bodyConfigApply(-1, found);
}

int bodyConfigBuild() { return g_build; }
int bodyConfigSelected() { return g_selected; }
// Only the lower bound is enforced here. An index past the end is ignored by bodyConfigApply and
// pulled back by the next rebuildConfigList.
void bodyConfigSetSelected(int index) { g_selected = std::max(0, index); }
ComboBox* bodyConfigCombo() { return &g_configCombo; }

// ---- Sliders

float* bodySliderTargets() { return g_target; }
float* bodySliderSpeeds() { return g_speed; }
bool bodySlidersAnimating() { return g_animating; }

void bodySliderStep() {
    if (!g_animating) return;
    bool moved = false;
    float* value = current();
    for (int i = 1; i < kCreationBodySliders; ++i) {
        // Scaled by the frame's length, so the duration does not depend on the frame rate.
        const float step = TIMESTEP * g_speed[i];
        // The max and min stop a long step at the target; without them a slider could overshoot
        // and swing back and forth. The kSliderArrived margin keeps tiny float differences from
        // holding the animation open.
        if (value[i] > g_target[i] + kSliderArrived) {
            value[i] = std::max(g_target[i], value[i] - step);
            moved = true;
        } else if (value[i] < g_target[i] - kSliderArrived) {
            value[i] = std::min(g_target[i], value[i] + step);
            moved = true;
        }
    }
    // The step that reaches the target still counts as movement, so the animation and its sound
    // end on the following call, which finds nothing left to move.
    if (moved) {
        if (!g_loopPlaying) creatorPlayOn(kSliderLoop, kCreationSoundLoopOwner);
        g_loopPlaying = true;
        return;
    }
    g_animating = false;
    if (g_loopPlaying) creatorSilenceChannel(kCreationSoundLoopOwner);
    g_loopPlaying = false;
}

// Leaves the animating flag set; the next bodySliderStep finds every slider at its target and ends
// the animation and the sound.
void bodySliderSnap() { std::copy(g_target + 1, g_target + kCreationBodySliders, current() + 1); }

void bodySliderStop() { std::copy(current() + 1, current() + kCreationBodySliders, g_target + 1); }

// Clears the height as well, and leaves targets and speeds alone, so an animation still running
// moves on from 0.
void bodySlidersResetCurrent() { std::fill_n(current(), kCreationBodySliders, 0.0f); }

// Without a sequencer or an entity type the defaults of 1 stand, which makes each part the even
// mix of physique and its own slider.
BodyWeights bodyWeightsOf(const SeqInst* seq) {
    BodyWeights w;
    const EntType* t = seq ? seq->type : nullptr;
    if (!t) return w;
    w.head = t->headScaleRange;
    w.shoulder = t->shoulderScaleRange;
    w.chest = t->chestScaleRange;
    w.waist = t->waistScaleRange;
    w.hip = t->hipScaleRange;
    w.legMin = t->legScaleMin;
    w.legMax = t->legScaleMax;
    return w;
}

// The weight shifts the result from physique (0) to the part's slider (2). At weight 1 it is their
// average: physique 0.2 and slider 0.6 give 0.6 - 1 + 0.8 = 0.4.
float bodyBlend(float physique, float slider, float weight) {
    const float clamped = std::clamp(weight, 0.0f, 2.0f);
    const float scale = 0.5f * (2 - clamped) * (physique + 1) - 1 + 0.5f * weight * (slider + 1);
    return std::clamp(scale, -1.0f, 1.0f);
}

// Solves bodyBlend for the slider: scale 0.4, physique 0.2 and weight 1 give (1.4 - 0.6) / 0.5 - 1
// = 0.6. At weight 0 the scale does not depend on the slider and the division would be by zero,
// hence `keep`. The result is not clamped, and a scale that bodyBlend cut off at -1 or 1 does not
// lead back to the original slider.
float bodyUnblend(float physique, float scale, float weight, float keep) {
    const float clamped = std::clamp(weight, 0.0f, 2.0f);
    if (clamped <= 0) return keep;
    return (scale + 1 - (2 - clamped) * (physique + 1) * 0.5f) / (clamped * 0.5f) - 1;
}

// Growing and shrinking use different factors for each body type: for a female, 0.5 gives 18 and
// -0.5 gives -13.5; for a male or huge body, 12.5 and -16.5.
float bodyHeightScale(float slider, int bodyTypeIndex) {
    if (villainEdited()) return slider * 100;
    float factor = 25;
    if (bodyTypeIndex == kBodyFemale) factor = slider > 0 ? 36 : 27;
    else if (bodyTypeIndex == kBodyMale || bodyTypeIndex == kBodyHuge) factor = slider > 0 ? 25 : 33;
    return slider * factor;
}

// Uses the reciprocals of bodyHeightScale's body type factors, chosen by the sign of the scale,
// which is the slider's sign: a female scale of 18 gives 0.5. Change the factors in both functions
// together.
float bodyHeightSlider(float scale, int bodyTypeIndex) {
    float factor = 0.04f;
    if (bodyTypeIndex == kBodyFemale) factor = scale > 0 ? 1.0f / 36 : 1.0f / 27;
    else if (bodyTypeIndex == kBodyMale || bodyTypeIndex == kBodyHuge) factor = scale > 0 ? 0.04f : 1.0f / 33;
    return scale * factor;
}

void bodySlidersToCostume(Costume* c, const float s[kCreationBodySliders], int bodyTypeIndex, const BodyWeights& w) {
    if (!c) return;
    c->scales[kCostumeScale] = bodyHeightScale(s[kSliderHeight], bodyTypeIndex);
    c->scales[kCostumeBoneScale] = s[kSliderPhysique];
    for (const PartSlot& p : kBlendedParts)
        c->scales[p.scale] = bodyBlend(s[kSliderPhysique], s[p.slider], weightOf(w, p.slider));
    c->scales[kCostumeLegScale] = legScale(s[kSliderLegs], w);
    // Arms stretch far more than they shrink: 0.4 becomes 2, while -0.5 becomes -0.45.
    // bodySlidersFromCostume holds the reciprocals 0.2 and 1.1111111.
    c->scales[kCostumeArmScale] = s[kSliderArms] * (s[kSliderArms] >= 0 ? 5 : 0.9f);
}

void bodySlidersFromCostume(const Costume* c, float s[kCreationBodySliders], int bodyTypeIndex, const BodyWeights& w) {
    if (!c) return;
    s[kSliderHeight] = bodyHeightSlider(c->scales[kCostumeScale], bodyTypeIndex);
    // Physique has to be read before the loop, because bodyUnblend subtracts its share from every
    // part's scale.
    s[kSliderPhysique] = c->scales[kCostumeBoneScale];
    for (const PartSlot& p : kBlendedParts)
        s[p.slider] = bodyUnblend(s[kSliderPhysique], c->scales[p.scale], weightOf(w, p.slider), s[p.slider]);
    s[kSliderLegs] = legSlider(c->scales[kCostumeLegScale], w, s[kSliderLegs]);
    const float arm = c->scales[kCostumeArmScale];
    s[kSliderArms] = arm * (arm >= 0 ? 0.2f : 1.1111111f);
    Entity* player = entPlayerPtr();
    if (!player || !player->pl) return;
    const int slot = player->pl->curCostume;
    // The slot number is checked before it indexes the costume array; an out-of-range slot counts
    // as no costume.
    Costume* worn = slot >= 0 && slot < kEntCostumeSlots ? player->pl->costumes[slot] : nullptr;
    // The face scales have no slider here, so they are copied straight across. Nothing is copied
    // when the worn costume is the source itself, where the ranges would coincide.
    if (worn && worn != c)
        std::copy(c->scales + kCostumeFaceScales, c->scales + kCostumeScaleCount, worn->scales + kCostumeFaceScales);
}

void bodySlidersFollowCostume() {
    const Entity* preview = previewEntity();
    const Entity* edited = costumeEditEntity();
    // The preview's sequencer is preferred, then the edited entity's; with neither, bodyWeightsOf
    // falls back to its defaults. bodySliderWrite chooses the same way, so both directions use the
    // same weights.
    const SeqInst* seq = preview && preview->seq ? preview->seq : edited ? edited->seq : nullptr;
    bodySlidersFromCostume(costumeEditCostume(), current(), creation().bodyType, bodyWeightsOf(seq));
}

void bodySliderWrite(int index) {
    Costume* c = costumeEditCostume();
    if (!c) return;
    const float* s = current();
    const Entity* preview = previewEntity();
    const BodyWeights w = bodyWeightsOf(preview && preview->seq ? preview->seq
                                        : costumeEditEntity()         ? costumeEditEntity()->seq
                                                                      : nullptr);
    // All scales are worked out on a local copy and only the one belonging to `index` is copied
    // back. A changed physique therefore reaches a blended part's scale in the costume only when
    // that part's own index is written.
    Costume shaped = *c;
    bodySlidersToCostume(&shaped, s, creation().bodyType, w);
    switch (index) {
        case kSliderHeight:
            c->scales[kCostumeScale] = shaped.scales[kCostumeScale];
            // Height belongs to the entity, so it goes through costume_SetEntScale; the other
            // cases act on the sequencer.
            forSequencers([&](Entity* e, SeqInst*) { costume_SetEntScale(e, c->scales[kCostumeScale]); });
            return;
        case kSliderPhysique:
            c->scales[kCostumeBoneScale] = shaped.scales[kCostumeBoneScale];
            forSequencers([&](Entity*, SeqInst* seq) { seqSetBoneScale(seq, c->scales[kCostumeBoneScale]); });
            return;
        case kSliderLegs:
            c->scales[kCostumeLegScale] = shaped.scales[kCostumeLegScale];
            forSequencers([&](Entity*, SeqInst* seq) { seq->legScale = c->scales[kCostumeLegScale]; });
            return;
        case kSliderArms:
            c->scales[kCostumeArmScale] = shaped.scales[kCostumeArmScale];
            forSequencers([&](Entity*, SeqInst* seq) { seq->armScale = c->scales[kCostumeArmScale]; });
            return;
        default:
            break;
    }
    for (const PartSlot& p : kBlendedParts) {
        if (p.slider != index) continue;
        c->scales[p.scale] = shaped.scales[p.scale];
        // Only shoulders and hips have a sequencer field set here. For head, chest and waist just
        // the costume changes, and bodySlidersApplyScales is what hands the costume's proportions
        // to the sequencers.
        if (p.slider == kSliderShoulders)
            forSequencers([&](Entity*, SeqInst* seq) { seq->shoulderScale = c->scales[p.scale]; });
        if (p.slider == kSliderHips) forSequencers([&](Entity*, SeqInst* seq) { seq->hipScale = c->scales[p.scale]; });
    }
}

void bodySlidersApplyScales() {
    const Costume* c = costumeEditCostume();
    if (!c) return;
    const SeqCostumeScales shape = costume_SeqScales(c);
    forSequencers([&](Entity*, SeqInst* seq) { seqApplyCostumeScales(seq, &shape); });
}

// ---- Menu animations

void menuAnimationsLoad() {
    StructClearAndZero(ParseMenuAnimationList, &g_animations, sizeof g_animations);
    ParserLoadFiles(nullptr, kMenuAnimationFile, kMenuAnimationBin, 0, ParseMenuAnimationList, &g_animations, nullptr,
                    nullptr, nullptr);
    rebuildAnimationCombo();
    // The file is watched only while shared memory is not in use.
    if (sharedMemoryGetMode() != kSharedMemoryOn)
        FolderCacheSetCallback(kFolderCacheReasonUpdated, kMenuAnimationFile, &menuAnimationsChanged);
}

void menuAnimationsChanged(const char* path, int) {
    if (!path || nocase::endsWith(path, ".bak")) return;
    // Waits until the writer has let go of the file, so a half-saved one is not parsed. The old
    // list is cleared only after that.
    fileWaitForExclusiveAccess(path);
    consolePrintf("ERRORLOG FILERELOAD: %s\n", path);
    StructClearAndZero(ParseMenuAnimationList, &g_animations, sizeof g_animations);
    if (ParserReloadFile(path, ParseMenuAnimationList, &g_animations, sizeof g_animations, nullptr))
        rebuildAnimationCombo();
}

ComboBox* menuAnimationCombo() { return &g_animationCombo; }

void menuPreviewPose(Entity* e, bool* once) {
    if (!g_editNpc || eaSize(&g_animations.animations) == 0) {
        previewStandingPose(e);
        return;
    }
    // comboboxDisplay can change the selection, so comparing before and after detects a new pick.
    // That sets `once`, and previewPose then adds the flash bits for this frame only.
    const int before = g_animationCombo.current;
    // A type of zero marks a box that was never set up, which is not drawn.
    if (g_animationCombo.type) comboboxDisplay(&g_animationCombo);
    if (g_animationCombo.current != before) *once = true;
    previewPose(e, g_animationCombo.current, once);
}

void previewSetBits(Entity* e, const char* const* names) {
    if (!e || !e->seq) return;
    // Every bit is cleared first, otherwise the previous pose's bits would mix with the new ones.
    // previewPose relies on this order and adds its flash bits afterwards.
    std::fill(std::begin(e->seq->state), std::end(e->seq->state), 0u);
    for (int i = 0; i < eaSize(&names); ++i) seqSetState(e->seq->state, seqGetStateNumberFromName(names[i]));
}

void previewPose(Entity* e, int index, bool* once) {
    // A bad index returns before anything is cleared, so the entity keeps its last pose and `once`
    // stays set for a later call.
    if (!e || !e->seq || index < 0 || index >= eaSize(&g_animations.animations)) return;
    const MenuAnimation* a = g_animations.animations[index];
    previewSetBits(e, a->stateBits);
    if (once && *once) {
        for (int i = 0; i < eaSize(&a->flashBits); ++i)
            seqSetState(e->seq->state, seqGetStateNumberFromName(a->flashBits[i]));
        *once = false;
    }
}

void previewStandingPose(Entity* e) {
    if (!e || !e->seq) return;
    std::fill(std::begin(e->seq->state), std::end(e->seq->state), 0u);
    seqSetState(e->seq->state, kStateProfile);
    seqSetState(e->seq->state, kStateHigh);
}

void bodySetCritterHooks(const BodyCritterHooks& hooks) { g_critter = hooks; }
const BodyCritterHooks& bodyCritterHooks() { return g_critter; }

// Returns the globals above to their starting values, hooks included. The sliders in creation()
// are not touched; bodySlidersResetCurrent clears those.
void bodyConfigResetForTests() {
    StructClearAndZero(ParseBodyConfigList, &g_configs, sizeof g_configs);
    StructClearAndZero(ParseMenuAnimationList, &g_animations, sizeof g_animations);
    std::fill(std::begin(g_target), std::end(g_target), 0.0f);
    std::fill(std::begin(g_speed), std::end(g_speed), 0.0f);
    g_animating = g_loopPlaying = false;
    g_selected = 0;
    g_build = kBodyBuildAthletic;
    g_configNames.clear();
    g_animationNames.clear();
    comboboxClear(&g_configCombo);
    comboboxClear(&g_animationCombo);
    g_critter = BodyCritterHooks{};
}
