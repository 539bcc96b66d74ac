// What the economy windows need of the subsystems above them: the second share's enhancement
// icon frame, the bases' recipe rules (lookups and the craft check), the recipe window's state
// and the HUD's drag start. Each member does nothing and answers the neutral value given with it
// until its owner installs it.
#pragma once

#include <cstdint>

struct AtlasTex;
struct BasePower;
struct ContextMenu;
struct Character;
struct CharacterClass;
struct DetailRecipe;
struct GenericInvItem;
struct TrayObj;

struct EconomyHooks {
    // Draws an enhancement icon on its origin or category frame with its level; the frame
    // texture drawn on. Neutral: nothing drawn, none.
    AtlasTex* (*drawEnhancement)(const BasePower* definition, int level, int combines, float x, float y,
                                 float z, float iconScale, float levelScale, uint32_t tint,
                                 bool cornerAligned, bool recipe) = nullptr;
    // The recipe of that name (case ignored) and of an id. Neutral: none.
    const DetailRecipe* (*recipeFind)(const char* name) = nullptr;
    const DetailRecipe* (*recipeFindById)(int id) = nullptr;
    // The craft check for the character: fills held (one slot or none per salvage component,
    // room for the recipe's component count) and answers whether crafting may go ahead.
    // Neutral: false with nothing held.
    bool (*canCraft)(const Character* c, const DetailRecipe* recipe, const GenericInvItem** held,
                     bool report, bool coupon, int level) = nullptr;
    // The recipe window: the discount coupon in use, and the player away from a crafting station.
    bool (*couponInUse)() = nullptr;
    bool (*awayFromStation)() = nullptr;
    // The player's interface skin (0 hero, 1 villain, 2 the third side).
    int (*uiSkin)() = nullptr;
    // The player's supergroup: a reward token's count, the prestige and a rank permission.
    int (*supergroupTokenCount)(const char* token) = nullptr;
    int (*supergroupPrestige)() = nullptr;
    bool (*supergroupPermission)(const char* permission) = nullptr;
    // The HUD: starts dragging a tray object of that kind with its data and picture: a recipe's
    // data is its DetailRecipe, any other kind's a TrayObj to copy.
    void (*trayObjStartDrag)(int kind, const void* data, AtlasTex* icon, AtlasTex* hover, float scale) = nullptr;
    // The HUD: the player's event-queue state (0 neither queued nor inside a queued event), the
    // tray object being dragged (none), and the end of that drag.
    int (*eventQueueState)() = nullptr;
    const TrayObj* (*trayDragged)() = nullptr;
    void (*trayDragEnd)() = nullptr;
    // The give entries (to the current target, to a team-mate) added to a tray object's
    // context menu. Neutral: none added.
    void (*menuAddGive)(ContextMenu* menu) = nullptr;
    // The front end: a user option set, saved and sent to the server. Neutral: nothing.
    void (*optionSet)(int id, int value) = nullptr;
    // The bases: the placed detail the player works at is a workshop or empowerment station
    // (neutral: false), and a new EArray, which the caller frees, of the recipes usable at the
    // named workshop for the player and that detail (neutral: none).
    bool (*atWorkshopDetail)() = nullptr;
    const DetailRecipe** (*workshopRecipes)(const char* workshop) = nullptr;
    // The HUD: a power tray object put into the power tray, and taken out. Neutral: nothing.
    void (*powerToTray)(const TrayObj* obj) = nullptr;
    void (*powerFromTray)(const TrayObj* obj) = nullptr;
    // Interface art by name. Neutral: none.
    AtlasTex* (*atlasTexture)(const char* name) = nullptr;
    // The HUD's statistics writer: the rows one enhanced attribute (byte offset) changes in the
    // power, appended to the text; whether it wrote any. Neutral: false, nothing written.
    bool (*powerStatsRows)(const BasePower* power, float value, float combine, float replace, char** text,
                           bool noDifference, int attribOffset) = nullptr;
    // The HUD's villain rules: the entity definition names a known villain with a power that is
    // not automatic. Neutral: false.
    bool (*summonsActiveVillain)(const char* entityDef) = nullptr;
    // The HUD's power information panel: drawn for a definition (the hint without one) in a box,
    // and told the level index and class it shows numbers for. Neutral: nothing.
    void (*powerInfoPanel)(const BasePower* power, float x, float y, float z, float width, float height) = nullptr;
    void (*powerInfoSetPanel)(int level, const CharacterClass* cls) = nullptr;
    // The HUD's power trays: a power tray object put into the first empty slot of the shown
    // trays, and into a tray's last slot when one of the first four has it empty (else their
    // first empty slot). Neutral: nothing.
    void (*trayAddFirstEmpty)(const TrayObj* obj) = nullptr;
    void (*trayAddPreferLast)(const TrayObj* obj) = nullptr;
    // The HUD: an inspiration is being used, so the power queued on the server (unless it is
    // that inspiration) is cancelled. Neutral: nothing.
    void (*cancelQueuedPower)(const BasePower* inspiration) = nullptr;
    // The bases: whether the storage bin (its detail id) takes one of this inspiration
    // (neutral: false), and one inspiration moved between the grid place (column, row) and the
    // bin: amount 1 puts it in, -1 takes the one at the bin's position out into that place (-1, -1
    // for the first free one). A dragged stored inspiration (kind 13) carries its bin in invIndex
    // and its position in the bin in itemIndex. Neutral: nothing.
    bool (*storageCanAddInsp)(int bin, const BasePower* inspiration) = nullptr;
    void (*storageTransferInsp)(int bin, int position, const BasePower* inspiration, int column, int row,
                                int amount) = nullptr;
};
void economySetHooks(const EconomyHooks& hooks);
const EconomyHooks& economyHooks();
// Interface art by name: the installed lookup, else the atlas; none for no name.
AtlasTex* economyArt(const char* name);
