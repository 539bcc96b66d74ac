// Start-up wiring of the mail and new-features windows to the layers beside them: the own
// player's level, influence and account; the mailed item's checks (room for a claimed item, the
// tradeability of an attached one) and icons from the character's inventories, the auction
// catalogue and the HUD's drag; the front end's fetch and page; and what the return to the
// login screen empties.
#include <strings.h>

#include "app/subsystems.h"
#include "ownitems.h"
#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/uienhancement.h"
#include "entity/tray.h"
#include "hud/traywindow.h"
#include "social/emailcompose.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "frontend/quit.h"
#include "frontend/weblinks.h"
#include "protocol/authclient.h"
#include "social/email.h"
#include "social/newfeatures.h"
#include "social/smfpopup.h"

namespace {

constexpr int kWebLinkNewFeaturesPage = 11;

// Looks the player up afresh on each call, so no pointer is kept between calls. The result is null
// when the service has no playerPtr function, when there is no player, or when the entity carries
// no character, and callers have to allow for that.
const Character* ownCharacter() {
    const EntMovementServices& movement = entSvcMovement();
    const Entity* player = movement.playerPtr ? movement.playerPtr() : nullptr;
    return player ? player->pchar : nullptr;
}

const BasePower* inspirationAt(const Character* c, int column, int row) { return ownInspirationAt(c, column, row); }
Boost* boostAt(const Character* c, int slot) { return ownBoostAt(c, slot); }

// The index is a position in the character's salvage inventory, not an id. A null character, an
// index out of range and an empty position all give null.
const Salvage* salvageAt(const Character* c, int index) {
    if (!c || index < 0 || index >= eaSize(&c->salvageInv) || !c->salvageInv[index]) return nullptr;
    return static_cast<const Salvage*>(c->salvageInv[index]->item);
}

// Valid ids start at 1, so 0 counts as no recipe. An id inside the range can still give null when
// its entry in the table is empty.
const DetailRecipe* recipeById(int id) {
    if (id <= 0 || id >= eaSize(&g_RecipeDict.ppById)) return nullptr;
    return reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[id]);
}

// Full means that no cell of the character's own columns by rows is empty: with 3 columns and 4
// rows, 11 filled cells still give false. A grid with no columns or no rows counts as full,
// because the loops find no empty cell. The caller must pass a character, as c is read without a
// test.
bool inspirationGridFull(const Character* c) {
    for (int col = 0; col < c->inspirationCols; ++col)
        for (int row = 0; row < c->inspirationRows; ++row)
            if (!inspirationAt(c, col, row)) return false;
    return true;
}

// A claimed item fits when the catalogue knows it and its inventory has room for one more.
bool canReceiveItem(const char* itemName) {
    const Character* c = ownCharacter();
    if (!c || !itemName || !*itemName) return false;
    // The catalogue has to be set up before an item can be looked up by name; drawCatalogItem
    // keeps the same order.
    auctionInitCatalog();
    const AuctionCatalogItem* item = auctionItemById(itemName);
    if (!item) return false;
    switch (item->kind) {
        case kAuctionKindInspiration: return !inspirationGridFull(c);
        case kAuctionKindEnhancement: return !character_BoostInventoryFull(c);
        case kAuctionKindSalvage:
            // The item's kind decides what definition points to, so this cast holds only under the
            // matching case; the recipe case below follows the same rule.
            return character_CanAddSalvage(c, static_cast<const Salvage*>(item->definition), 1);
        case kAuctionKindRecipe:
            return character_CanAddRecipe(c, static_cast<const DetailRecipe*>(item->definition), 1);
        // A kind without a case of its own is accepted with no test for room.
        default: return true;
    }
}

// The power's trade flag; one bound to its account goes only between equal names.
bool boostPowerTradeable(const BasePower* p, const char* own, const char* recipient) {
    // A missing power is not tradeable. The names are compared without regard to case and a null
    // name counts as empty, so "Ann" matches "ANN" and two empty names match each other.
    // attachInfo relies on this: passing "" twice leaves the trade flag as the only test, and it
    // reports the account binding separately.
    if (!p || !p->bBoostTradeable) return false;
    return !p->bBoostAccountBound || strcasecmp(own ? own : "", recipient ? recipient : "") == 0;
}

// For an inspiration the index packs the grid cell as column * 10 + row, so 23 means column 2, row
// 3; this works only while rows stay below 10. For an enhancement the index is the slot itself.
bool tradeableTo(int type, int index, const char* own, const char* recipient) {
    const Character* c = ownCharacter();
    if (type == kAttachInspiration) return boostPowerTradeable(inspirationAt(c, index / 10, index % 10), own, recipient);
    if (type == kAttachEnhancement) {
        const Boost* b = boostAt(c, index);
        return b && boostPowerTradeable(b->ppowBase, own, recipient);
    }
    // Salvage and recipes pass here whatever their flags say; their no-trade flags are read in
    // attachInfo.
    return true;
}

// Inspirations are found by iset (column) and ipow (row), the other types by index, which for a
// recipe is its id. The out record is written only when the result is true, so a caller must not
// read it after false.
bool attachInfo(int type, int iset, int ipow, int index, EmailAttachInfo* out) {
    const Character* c = ownCharacter();
    switch (type) {
        case kAttachInspiration: {
            const BasePower* p = inspirationAt(c, iset, ipow);
            if (!p) return false;
            *out = {true, boostPowerTradeable(p, "", ""), p->bBoostAccountBound != 0, 0, p->pchDisplayName};
            return true;
        }
        // The only case that reports a combine count; the other types put 0 in that field.
        case kAttachEnhancement: {
            const Boost* b = boostAt(c, index);
            if (!b || !b->ppowBase) return false;
            const BasePower* p = b->ppowBase;
            *out = {true, boostPowerTradeable(p, "", ""), p->bBoostAccountBound != 0, b->iNumCombines,
                    p->pchDisplayName};
            return true;
        }
        case kAttachSalvage: {
            const Salvage* s = salvageAt(c, index);
            if (!s) return false;
            *out = {true, (s->flags & kSalvageFlag_NoTrade) == 0, false, 0, s->pchDisplayName};
            return true;
        }
        case kAttachRecipe: {
            const DetailRecipe* r = recipeById(index);
            if (!r) return false;
            *out = {true, (r->flags & kRecipeFlag_NoTrade) == 0, false, 0, r->pchDisplayName};
            return true;
        }
        default: return false;
    }
}

// Only inspirations and salvage have an icon here. Enhancements and recipes give null, and
// drawAttachment draws those two through their own routines.
AtlasTex* attachmentIcon(int type, int iset, int ipow, int index) {
    const Character* c = ownCharacter();
    if (type == kAttachInspiration) {
        const BasePower* p = inspirationAt(c, iset, ipow);
        return p && p->pchIconName ? uiArt(p->pchIconName) : nullptr;
    }
    if (type == kAttachSalvage) {
        const Salvage* s = salvageAt(c, index);
        return s && s->pchIcon ? uiArt(s->pchIcon) : nullptr;
    }
    return nullptr;
}

void drawAttachment(int type, int iset, int ipow, int index, float x, float y, float z, float scale) {
    const Character* c = ownCharacter();
    switch (type) {
        case kAttachInspiration:
            if (AtlasTex* icon = attachmentIcon(type, iset, ipow, index))
                displaySpriteClipped(icon, x + 14 * scale, y + 2 * scale, z, scale, scale, 0xffffffffu);
            return;
        case kAttachEnhancement: {
            Boost* b = boostAt(c, index);
            // The record is built for this one draw and freed before returning, so any new exit
            // added after the null test must free it too.
            uiEnhancement* record = b ? uiEnhancementCreateFromBoost(b) : nullptr;
            if (!record) return;
            // Offset and size both follow the scale: at scale 2 the picture starts 10 to the right
            // and 10 down and is drawn at 1.5.
            uiEnhancementDraw(record, x + 5 * scale, y + 5 * scale, z, 0.75f * scale, 0.75f * scale, 0,
                              kEmailComposeWindow, true, true, 0);
            uiEnhancementFree(&record);
            return;
        }
        case kAttachSalvage:
            if (AtlasTex* icon = attachmentIcon(type, iset, ipow, index))
                displaySpriteClipped(icon, x + 2 * scale, y + 2 * scale, z, scale, scale, 0xffffffffu);
            return;
        case kAttachRecipe:
            if (const DetailRecipe* r = recipeById(index))
                drawRecipeIcon(true, r, r->level, x, y + 7 * scale, z, 0.65f * scale, kEmailComposeWindow, false);
            return;
        default: return;
    }
}

// The index goes into both itemIndex and invIndex. The window's scale is handed to the drag call,
// while the object's own scale stays 1.
void dragAttachment(int type, int iset, int ipow, int index, float scale) {
    TrayObj obj{};
    obj.type = type;
    obj.iset = iset;
    obj.ipow = ipow;
    obj.itemIndex = index;
    obj.invIndex = index;
    obj.scale = 1.0f;
    // These three are set to -1 because the zero left by the initialiser could be read as a real
    // tray or slot number.
    obj.trayKind = obj.trayNum = obj.slotNum = -1;
    trayObjStartDrag(&obj, attachmentIcon(type, iset, ipow, index), 0, scale);
}

// True means that the catalogue knows the item and its icon was asked for; on false nothing has
// been drawn.
bool drawCatalogItem(const char* itemName, float right, float y, float z, float scale) {
    if (!itemName || !*itemName) return false;
    auctionInitCatalog();
    const AuctionCatalogItem* item = auctionItemById(itemName);
    if (!item) return false;
    auctionItemIcon(item->kind, item->definition, item->level, right, y, z, scale);
    return true;
}

// The quit and email tables are fetched, changed and set back, which keeps the entries filled in
// elsewhere. The new-features table instead starts from its defaults, with two entries set here.
void mailWiringInstall() {
    QuitResetHooks quit = quitResetHooks();
    quit.emailClear = &emailClearAll;
    quit.smallTextWindowClear = &smfPopupClear;
    quitSetResetHooks(quit);

    EmailPlayerHooks player = emailPlayerHooks();
    player.levelIndex = [] {
        const Character* c = ownCharacter();
        // No character gives -1, which keeps it apart from level index 0; the influence below
        // falls back to 0 instead.
        return c ? int(c->level) : -1;
    };
    player.influence = [] {
        const Character* c = ownCharacter();
        return c ? int64_t(c->influence) : int64_t(0);
    };
    player.accountId = [] { return int(authLastAccountId()); };
    player.canReceiveItem = &canReceiveItem;
    player.tradeableTo = &tradeableTo;
    player.attachInfo = &attachInfo;
    player.drawAttachment = &drawAttachment;
    player.dragAttachment = &dragAttachment;
    player.drawCatalogItem = &drawCatalogItem;
    emailSetPlayerHooks(player);

    NewFeaturesHooks features;
    features.fetch = [](void (*received)(int, const char*)) { return webGetResetData(received); };
    features.openPage = [] { return webOpenLink(nullptr, kWebLinkNewFeaturesPage, 0, nullptr); };
    newFeaturesSetHooks(features);
}

}  // namespace

// Initialising this variable does the registering: the comma operator drops the call's result and
// leaves true. mailWiringInstall is only handed over here, not run.
extern "C" const bool vtrSubsystemMailWiring = (appRegisterSubsystem("mail wiring", 25, &mailWiringInstall), true);
