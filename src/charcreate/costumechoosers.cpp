// The costume screen's choosers: mirrors of the costume menu in the selectors' records, kept by
// the model's record they stand for, and the hooks through which the selectors ask the model.
#include "charcreate/costumechoosers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "charcreate/costumemodel.h"
#include "charcreate/costumesets.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumemenu.h"
#include "widgets/uiselectors.h"

namespace {

// eaSize takes the address of a list. Taking the list by value gives it a local copy to point at,
// so callers can pass a member of a const record.
template <typename T>
int countOf(T** list) {
    return eaSize(&list);
}

// Compares without regard to case and skips null entries; an empty list gives false.
bool hasWord(const char** words, const char* word) {
    for (int i = 0; i < eaSize(&words); ++i)
        if (words[i] && strcasecmp(words[i], word) == 0) return true;
    return false;
}

// Selector-side copy of one geometry set. Two lists are kept because the same rows are named by
// texture in one chooser and by geometry in the other, with a separate part record for each.
struct GeoMirror {
    CostumeGeoSet* geo = nullptr;
    SelectorGeoSet byTexture, byGeometry;  // the geometry chooser shows the runs' GeoName
    SelectorPart texturePart, geometryPart;
    SelectorShape faces;  // the face chooser's list
    // The choice and mask on which mirror and model last agreed. writeBack detects a selector's
    // change by comparing with these.
    int syncedChoice = 0, syncedMask = -1;
};

// The definition's bone set list points into `sets`, so that vector must not be resized without
// rebuilding the list.
struct RegionMirror {
    CostumeRegion* region = nullptr;
    SelectorRegionDef def;
    std::vector<SelectorBoneSet> sets;
    SelectorRegion selector;
    int syncedBoneSet = 0;
};

// Rebuilt on each call of costumeSetChooserRow. `usable` maps a row to its index in the origin's
// full list of costume sets.
struct OriginMirror {
    SelectorCostumeMenu menu;
    std::vector<SelectorCostumeSet> sets;
    std::vector<int> usable;
};

// The mirrors are held through unique_ptr, so their addresses stay fixed as the maps grow. The
// back maps and the selectors depend on that, since they refer to mirrors by address.
std::unordered_map<const CostumeGeoSet*, std::unique_ptr<GeoMirror>> g_geos;
std::unordered_map<const SelectorGeoSet*, GeoMirror*> g_geoBack;
std::unordered_map<const CostumeRegion*, std::unique_ptr<RegionMirror>> g_regions;
std::unordered_map<const SelectorRegionDef*, RegionMirror*> g_regionBack;
OriginMirror g_origin;

void fillChoices(SelectorGeoSet* out, const CostumeGeoSet* geo, bool geometryNames) {
    out->bodyPartName = geo->bodyPartName;
    out->info.resize(size_t(countOf(geo->info)));
    // Row i stands for the model's entry i. Nothing is filtered or sorted here, because choice
    // numbers pass between selector and model unchanged.
    for (int i = 0; i < countOf(geo->info); ++i) {
        const CostumeTexSet* t = geo->info[i];
        SelectorChoice& c = out->info[size_t(i)];
        // A row without a GeoName falls back to the geometry's own name.
        c.displayName = geometryNames ? (t->geoName ? t->geoName : t->geo) : t->displayName;
        c.geo = t->geo;
        c.texName1 = t->texName1;
        c.texName2 = t->texName2;
        c.fxName = t->fxName;
        c.isMask = t->isMask || t->hasMaskVariant;
    }
    out->masks.clear();
    for (int i = 0; i < countOf(geo->mask); ++i) out->masks.push_back(geo->mask[i]->name);
    out->faces.resize(size_t(countOf(geo->faces)));
    for (int i = 0; i < countOf(geo->faces); ++i) {
        out->faces[size_t(i)].displayName = geo->faces[i]->displayName;
        std::memcpy(out->faces[size_t(i)].scales, geo->faces[i]->scales, sizeof geo->faces[i]->scales);
    }
}

GeoMirror* mirrorOf(CostumeGeoSet* geo) {
    // Looking up an unknown set inserts an empty pointer, which the next block fills once.
    std::unique_ptr<GeoMirror>& m = g_geos[geo];
    if (!m) {
        m = std::make_unique<GeoMirror>();
        m->geo = geo;
        // Both lists lead back to the same mirror, so modelGeo works whichever chooser asks.
        g_geoBack[&m->byTexture] = m.get();
        g_geoBack[&m->byGeometry] = m.get();
    }
    // Rebuilt from the model on every use: the rows point into the menu's own strings.
    fillChoices(&m->byTexture, geo, false);
    fillChoices(&m->byGeometry, geo, true);
    // Overwrites both parts with the model's selection. A change made by a selector must therefore
    // go through writeBack before the next call for this set.
    for (SelectorPart* p : {&m->texturePart, &m->geometryPart}) {
        p->choice = geo->currentInfo;
        p->mask = geo->currentMask;
        // -1 stands for a set without a bone set or region.
        p->boneSetRegion = geo->boneSet && geo->boneSet->region ? geo->boneSet->region->index : -1;
    }
    m->faces.faces = &m->byTexture;
    m->faces.preset = geo->currentInfo;
    m->texturePart.geo = &m->byTexture;
    m->geometryPart.geo = &m->byGeometry;
    // Recorded together with the copies above, so a fresh mirror counts as untouched.
    m->syncedChoice = geo->currentInfo;
    m->syncedMask = geo->currentMask;
    return m.get();
}

RegionMirror* regionMirrorOf(CostumeRegion* region) {
    std::unique_ptr<RegionMirror>& m = g_regions[region];
    if (!m) {
        m = std::make_unique<RegionMirror>();
        m->region = region;
        g_regionBack[&m->def] = m.get();
    }
    m->def.name = region->name;
    // Sized before the loop takes addresses of its elements; growing it inside the loop would
    // leave earlier pointers dangling.
    m->sets.resize(size_t(countOf(region->boneSets)));
    m->def.boneSets.clear();
    for (int i = 0; i < countOf(region->boneSets); ++i) {
        SelectorBoneSet& s = m->sets[size_t(i)];
        s.name = region->boneSets[i]->name;
        s.displayName = region->boneSets[i]->displayName;
        m->def.boneSets.push_back(&s);
    }
    m->selector.region = &m->def;
    m->selector.boneSet = region->currentBoneSet;
    m->syncedBoneSet = region->currentBoneSet;
    return m.get();
}

CostumeGeoSet* modelGeo(const SelectorGeoSet* geo) {
    // Uses find, so asking about an unknown list adds nothing to the map and yields null.
    auto it = g_geoBack.find(geo);
    return it == g_geoBack.end() ? nullptr : it->second->geo;
}

CostumeBoneSet* modelBoneSet(const SelectorRegionDef* def, int i) {
    auto it = g_regionBack.find(def);
    if (it == g_regionBack.end()) return nullptr;
    CostumeRegion* region = it->second->region;
    // An index outside the region's list gives null, which the hooks handle.
    return i >= 0 && i < countOf(region->boneSets) ? region->boneSets[i] : nullptr;
}

// What a selector changed in a mirror goes into the editor's selection; untouched mirrors keep
// what the model has since chosen (a random costume, a costume set).
void writeBack() {
    for (auto& [geo, m] : g_geos) {
        // The first part that differs wins and is copied to the other. If 2 was synced and the
        // geometry part now says 5, the model, both parts and the synced value all become 5.
        for (const SelectorPart* p : {&m->texturePart, &m->geometryPart}) {
            if (p->choice == m->syncedChoice && p->mask == m->syncedMask) continue;
            m->geo->currentInfo = p->choice;
            m->geo->currentMask = p->mask;
            m->syncedChoice = p->choice;
            m->syncedMask = p->mask;
            m->texturePart.choice = m->geometryPart.choice = p->choice;
            m->texturePart.mask = m->geometryPart.mask = p->mask;
            break;
        }
    }
    for (auto& [region, m] : g_regions) {
        if (m->selector.boneSet == m->syncedBoneSet) continue;
        m->region->currentBoneSet = m->selector.boneSet;
        m->syncedBoneSet = m->selector.boneSet;
    }
}

void refreshParts() {
    // The selection has to reach the model before the parts are refreshed, or the refresh would
    // run on the old choice.
    writeBack();
    costumeMenuRefreshParts(false);
}

// A hovered row previews its choice; a picked one is written there before the refresh.
void setPartSlot(const SelectorGeoSet* geo, const char* geometry, const char* texture1, const char* texture2) {
    CostumeGeoSet* model = modelGeo(geo);
    Costume* c = costumeEditCostume();
    if (!model || !c || !model->bodyPartName) return;
    const int k = bodyPartIndexFromName(model->bodyPartName);
    // Covers both a name that gives no body part and a costume with fewer parts than the index
    // needs.
    if (k < 0 || k >= countOf(c->parts)) return;
    // A null or empty name becomes "none", so a slot the choice does not use is overwritten
    // instead of keeping its former value.
    auto named = [](const char* s) { return s && s[0] ? s : "none"; };
    costume_SetPartGeometry(named(geometry), c, k);
    costume_SetPartTex1(named(texture1), c, k);
    costume_SetPartTex2(named(texture2), c, k);
    // Applied once, after geometry and both textures are set, so no half-changed part is applied.
    if (Entity* e = costumeEditEntity()) costume_Apply(e);
}

bool clothConflict(const SelectorPart* part) {
    CostumeGeoSet* geo = part ? modelGeo(part->geo) : nullptr;
    if (!geo || !geo->boneSet) return false;
    // A choice outside the list leaves no texture set to look at, and then the geometry set's own
    // flags decide.
    const CostumeTexSet* t = part->choice >= 0 && part->choice < countOf(geo->info) ? geo->info[part->choice] : nullptr;
    // The cloth flag counts from either place: on the whole geometry set or on the chosen texture
    // set.
    const bool cloth = hasWord(geo->flags, "cloth") || (t && hasWord(t->flags, "cloth"));
    return cloth && costumeClothConflict(geo->boneSet->name, geo->boneSet->region);
}

}  // namespace

void costumeChoosersInstall() {
    // Starts from the hooks already installed, so those not assigned below keep their present
    // values.
    SelectorEditorHooks h = selectorEditorHooks();
    h.choiceHidden = [](const SelectorGeoSet* geo, int choice) {
        CostumeGeoSet* model = modelGeo(geo);
        // A list without a model record hides nothing, whereas an unknown bone set counts as
        // hidden further down.
        return model && texChoiceIsHidden(model, choice, false);
    };
    h.maskHidden = [](const SelectorGeoSet* geo, int mask) {
        CostumeGeoSet* model = modelGeo(geo);
        return model && maskIsHidden(model, mask);
    };
    // The arrows pass over what the region's own cloth set rules out; the list offers it.
    h.boneSetHidden = [](const SelectorRegionDef* def, int boneSet, bool listing) {
        CostumeBoneSet* b = modelBoneSet(def, boneSet);
        return !b || costumeChoiceIsHidden(b, listing);
    };
    h.clothConflict = &clothConflict;
    h.boneSetClothBlocked = [](const SelectorRegionDef* def, int boneSet) {
        CostumeBoneSet* b = modelBoneSet(def, boneSet);
        return b && hasWord(b->flags, "cloth") && costumeClothConflict(b->name, b->region);
    };
    h.refreshParts = &refreshParts;
    h.pushSnapshot = &costumeUndoPush;
    h.setPartSlot = &setPartSlot;
    selectorSetEditorHooks(h);
}

// Refreshes the mirror before returning it. Any kind other than the geometry one gets the texture
// part. The pointer holds until costumeChoosersForget.
SelectorPart* costumeChooserPart(CostumeGeoSet* geo, int kind) {
    if (!geo) return nullptr;
    GeoMirror* m = mirrorOf(geo);
    return kind == SS_PART_GEOMETRY ? &m->geometryPart : &m->texturePart;
}

CostumeGeoSet* costumeChooserModelGeo(const SelectorGeoSet* geo) { return modelGeo(geo); }

SelectorRegion* costumeChooserRegion(CostumeRegion* region) {
    return region ? &regionMirrorOf(region)->selector : nullptr;
}

bool costumeGeoSetChooser(CostumeGeoSet* geo, int kind, float x, float y, float scale, float width) {
    SelectorPart* part = costumeChooserPart(geo, kind);
    if (!part) return false;
    const bool changed = partBarAt(part, kind, x, y, scale, width, false);
    // The change sits in the mirror alone until this call; left there, the next refresh of the
    // mirror would discard it.
    if (changed) refreshParts();
    return changed;
}

bool costumeFaceChooser(CostumeGeoSet* geo, float x, float y, float scale, float width) {
    if (!geo || countOf(geo->faces) == 0) return false;
    GeoMirror* m = mirrorOf(geo);
    const int before = geo->currentInfo;
    const SelectorOwnerFrame f =
        selectorOwnerFrame(&m->faces, SS_SHAPE_PRESET, "FaceString", x, y, 5000, scale, width, false, false);
    const int n = countOf(geo->faces);
    // Written to the model directly. Both parts in the mirror still equal their synced values, so
    // a later writeBack leaves this choice alone.
    if (f.chose && f.value >= 0 && f.value < n) geo->currentInfo = f.value;
    // Wraps at both ends. With 5 faces, going back from 0 gives (-1 % 5 + 5) % 5 = 4, and going on
    // from 4 gives 0; adding n is needed because % keeps the minus sign.
    if (f.bar == kBarPrevious || f.bar == kBarNext)
        geo->currentInfo = ((geo->currentInfo + (f.bar == kBarNext ? 1 : -1)) % n + n) % n;
    // Without a change the costume's face scales are not rewritten, so values set by the face
    // sliders survive a redraw.
    if (geo->currentInfo == before) return false;
    geo->currentInfo = std::clamp(geo->currentInfo, 0, n - 1);
    // Copies the chosen face's numbers over the costume's face scales, replacing what the sliders
    // had set.
    if (Costume* c = costumeEditCostume())
        std::memcpy(c->scales + kCostumeFaceScales, geo->faces[geo->currentInfo]->scales, sizeof geo->faces[0]->scales);
    if (Entity* e = costumeEditEntity()) costume_Apply(e);
    return true;
}

bool costumeBoneSetChooser(CostumeRegion* region, float x, float y, float scale, float width) {
    SelectorRegion* r = costumeChooserRegion(region);
    if (!r) return false;
    const bool changed = boneSetBarAt(r, x, y, scale, width);
    if (changed) refreshParts();
    return changed;
}

bool costumeSetChooserRow(const CostumeOriginSet* origin, float x, float y, float scale, float width) {
    OriginMirror& m = g_origin;
    m.usable = costumeUsableSets(origin);
    // Sized before the loop stores pointers to its elements in the menu.
    m.sets.resize(m.usable.size());
    m.menu.sets.clear();
    // Stays -1 when the current costume set is not among the usable ones.
    m.menu.set = -1;
    const int before = costumeEditor().curCostumeSet;
    for (size_t i = 0; i < m.usable.size(); ++i) {
        const CostumeSet* set = origin->costumeSets[m.usable[i]];
        m.sets[i] = SelectorCostumeSet{set->name, set->displayName, set->npcName};
        m.menu.sets.push_back(&m.sets[i]);
        if (m.usable[i] == before) m.menu.set = int(i);
    }
    const SelectorOwnerFrame f = selectorOwnerFrame(&m.menu, SS_COSTUME_SET, costumeSetChooserText(origin), x, y, 5000,
                                                    scale, width, m.usable.empty(), false);
    // Translates the row back into the origin's numbering: with usable sets 0, 3 and 5, choosing
    // row 1 applies set 3.
    if (f.chose && f.value >= 0 && f.value < int(m.usable.size())) costumeSetApply(origin, m.usable[size_t(f.value)]);
    if (f.bar == kBarPrevious || f.bar == kBarNext) costumeSetStep(origin, f.bar == kBarNext);
    // Judged by the editor's current set, so picking the set already in use returns false.
    return costumeEditor().curCostumeSet != before;
}

void costumeChoosersForget() {
    // Closed before the mirrors are destroyed, since the selectors work on records inside them.
    scrollSelectorsCloseAll();
    g_geos.clear();
    // The back maps hold raw pointers into the mirrors and must be emptied along with them.
    g_geoBack.clear();
    g_regions.clear();
    g_regionBack.clear();
    g_origin = OriginMirror{};
}
