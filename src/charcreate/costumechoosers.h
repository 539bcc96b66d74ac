// The costume screen's choosers over the widgets' scroll selectors. The selectors work on their
// own records; each geo set, region and origin set shown gets a mirror of those records, kept
// while the costume menu lives, and the selectors' editor hooks answer from the costume model
// and carry a pick back into the editor's selection.
#pragma once

struct CostumeGeoSet;
struct CostumeOriginSet;
struct CostumeRegion;
struct SelectorPart;
struct SelectorRegion;

// The selectors' costume hooks: hidden choices, masks and bone sets, the cloth rules, the part
// refresh, the undo snapshot and the part slot a hovered or picked row sets.
void costumeChoosersInstall();

// One chooser row of the screen; (x, y) is the bar's centre in screen units. The kind is the
// selectors' (SS_PART_GEOMETRY, SS_PART_TEXTURE, SS_PART_VARIANT, SS_PART_MASK). True when the
// choice changed this frame.
bool costumeGeoSetChooser(CostumeGeoSet* geo, int kind, float x, float y, float scale, float width);
// The face chooser: a picked or stepped face puts its scale triples on the costume.
bool costumeFaceChooser(CostumeGeoSet* geo, float x, float y, float scale, float width);
bool costumeBoneSetChooser(CostumeRegion* region, float x, float y, float scale, float width);
bool costumeSetChooserRow(const CostumeOriginSet* origin, float x, float y, float scale, float width);

// The mirrors, made on first use and brought up to the model's selection.
SelectorPart* costumeChooserPart(CostumeGeoSet* geo, int kind);
SelectorRegion* costumeChooserRegion(CostumeRegion* region);
// The costume menu's geo set behind a selector's mirror; none for another record.
CostumeGeoSet* costumeChooserModelGeo(const struct SelectorGeoSet* geo);

// The mirrors forgotten (a new costume menu, tests).
void costumeChoosersForget();
