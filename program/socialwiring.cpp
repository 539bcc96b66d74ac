// The program's wiring of chat and social: the characters' data for the text links, titles and chat,
// the text-link step of the character loader and the costume code's name and bad-word checks.
#include "program/socialwiring.h"
#include "ownitems.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "app/subsystems.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/classes.h"
#include "character/loaddef.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/tokenize.h"
#include "costume/pccservices.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smfutil.h"
#include "frontend/optionswindow.h"
#include "frontend/useroptions.h"
#include "frontend/slotcache.h"
#include "hud/buffs.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "hud/plates.h"
#include "hud/statuswindow.h"
#include "hud/traywindow.h"
#include "hud/trays.h"
#include "hud/zonemap.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/friendmenu.h"
#include "social/playernotes.h"
#include "social/sgcoalition.h"
#include "social/sgwindow.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chatwindow.h"
#include "social/friendwindow.h"
#include "entity/entplayerfull.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/textlink.h"
#include "sound/sound.h"
#include "social/titles.h"

namespace {

constexpr int kTeamBuffWindow = 1;  // the buff settings of team and league members

// A friend of the player's character, which the social windows may target.
bool targetableFriend(Entity* e) {
    // False unless both the player and the other entity have a character, since the relation is
    // worked out between characters.
    const Entity* me = entPlayerPtr();
    return me && me->pchar && e && e->pchar && character_TargetIsFriend(me->pchar, e->pchar);
}

// A case-sensitive substring test, not a whole-word one: "Tank" is found inside "Class_Tanker".
// Null entries in the list are skipped.
bool listMentions(const char* const* list, const char* word) {
    for (int i = 0; i < eaSize(&list); ++i)
        if (list[i] && strstri(list[i], word)) return true;
    return false;
}

bool powerNames(const BasePower* p, SocialPowerNames* out) {
    // On false nothing has been written to out; on true it has been reset first, so no name of an
    // earlier power remains.
    if (!p || !out) return false;
    *out = SocialPowerNames{};
    out->displayName = p->pchDisplayName;
    out->name = p->pchName;
    out->enhancement = p->eType == kPowerType_Boost;
    const BasePowerSet* set = p->psetParent;
    const PowerCategory* category = set ? set->pcatParent : nullptr;
    // The set and category names are filled in together or not at all. A power without a set, or
    // whose set has no category, still succeeds, with inSet left at its default.
    if (set && category) {
        out->inSet = true;
        out->setDisplayName = set->pchDisplayName;
        out->setName = set->pchName;
        out->categoryDisplayName = category->pchDisplayName;
        out->categoryName = category->pchName;
    }
    return true;
}

// The two class tables are counted as one run of indices, which classAt splits again; both must
// use the same tables in the same order.
int classCount() { return eaSize(&g_CharacterClasses.ppClasses) + eaSize(&g_VillainClasses.ppClasses); }

const CharacterClass* classAt(int i) {
    // The first table's size is where the second begins: with 14 entries in the first, index 13 is
    // its last and index 14 is entry 0 of the second.
    const int heroes = eaSize(&g_CharacterClasses.ppClasses);
    if (i < 0 || i >= classCount()) return nullptr;
    return i < heroes ? g_CharacterClasses.ppClasses[i] : g_VillainClasses.ppClasses[i - heroes];
}

void classPowers(const CharacterClass* cls, SocialPowerVisitFn visit) {
    if (!cls || !visit) return;
    // Walks category, then set, then power, passing over empty categories and sets. Nothing
    // removes duplicates, so a power listed in two sets is visited twice.
    for (const PowerCategory* category : cls->pcat) {
        if (!category) continue;
        for (int s = 0; s < eaSize(&category->ppPowerSets); ++s) {
            const BasePowerSet* set = category->ppPowerSets[s];
            for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) visit(set->ppPowers[p], cls);
        }
    }
}

// Lets the hooks below take an entity that is null or has no character: both come out as a null
// character, which they test once.
const Character* characterOf(const Entity* e) { return e ? e->pchar : nullptr; }

// The private, team and league notification sounds: interface sounds, heard at full volume.
void chatSound(const char* name) {
    const float origin[3] = {0, 0, 0};
    sndPlaySpatial(origin, name, 100001, 0, 100.0f, 100000.0f, 1.0f, 1.0f, 5, nullptr, 0.0f);
}

// A dragged recipe: the record it carries, else the one of its id.
const DetailRecipe* draggedRecipe(const TrayObj& obj) {
    // A carried record is taken as it is, without consulting the dictionary, and its type is
    // trusted to be a recipe.
    if (obj.itemData) return static_cast<const DetailRecipe*>(obj.itemData);
    const int id = obj.invIndex;
    // Ids index the dictionary directly. Id 0 counts as no recipe, so the valid range is 1 to the
    // array's size less 1.
    if (id <= 0 || id >= eaSize(&g_RecipeDict.ppById)) return nullptr;
    return reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[id]);
}

// An object carried onto a chat window: its link for the input line, and the drag ends (a
// power from a tray goes back into the slot it came from): a power, an inspiration, an
// enhancement at its level, a salvage item or a recipe.
bool dropObjectLink(char* out, int size) {
    TrayDragState& drag = trayDrag();
    Entity* e = entPlayerPtr();
    // False here means there is nothing to take; out is left untouched.
    if (!drag.dragging || !e || !e->pchar) return false;
    // This refers to the live drag state and is no copy, so the link has to be built, and the type
    // tested, before the drag is ended below.
    const TrayObj& obj = drag.obj;
    const Character* c = e->pchar;
    std::string link;
    switch (obj.type) {
    case kTrayItemType_Power:
        // For a power, iset and ipow are the power set and the power within it. The inspiration
        // case reads the same two fields as column and row of the grid.
        if (const Power* p = trayCharPower(e->pchar, obj.iset, obj.ipow); p && p->pDefinition)
            link = textLinkPowerText(p->pDefinition, 0);
        break;
    case kTrayItemType_Inspiration:
        link = textLinkPowerText(ownInspirationAt(c, obj.iset, obj.ipow), 0);
        break;
    case kTrayItemType_Enhancement:
        // The enhancement's own level goes into the link; powers and inspirations pass 0.
        if (const Boost* b = ownBoostAt(c, obj.itemIndex)) link = textLinkPowerText(b->ppowBase, b->iLevel);
        break;
    case kTrayItemType_Salvage:
        // The index may be stale or the slot empty, so both are tested; the link then stays empty
        // and the drop is refused below.
        if (obj.invIndex >= 0 && obj.invIndex < eaSize(&c->salvageInv) && c->salvageInv[obj.invIndex])
            link = textLinkSalvageText(static_cast<const Salvage*>(c->salvageInv[obj.invIndex]->item));
        break;
    case kTrayItemType_Recipe:
        link = textLinkRecipeText(draggedRecipe(obj));
        break;
    default:
        // Any other kind of object is refused and its drag goes on, so something else may still
        // accept it.
        return false;
    }
    // An object that gave no link is refused in the same way, before out or the drag is changed.
    if (link.empty()) return false;
    // A link longer than the buffer is cut to size less 1 characters and still ends in a zero.
    std::snprintf(out, size_t(size), "%s", link.c_str());
    // A power goes back to its tray slot, as clearing the drag alone would not return it; the
    // other kinds are only let go.
    if (obj.type == kTrayItemType_Power) trayDragPutBack();
    else trayObjClearDrag();
    return true;
}

void socialWiringInstall() {
    // The tables read through a getter are copies: a change counts only once the copy is handed
    // back, and members not named here keep what they held.
    ChatWindowHooks windows = chatWindowHooks();
    windows.takeDroppedLink = &dropObjectLink;
    windows.dragging = [] { return trayDrag().dragging; };
    chatSetWindowHooks(windows);

    // The character table is built by the function at the end of the file; the supergroup and
    // economy tables are set by the installer called next.
    socialSetCharacterHooks(socialWiringCharacterHooks());
    sgWiringInstall();

    ChatRouteHooks route = chatRouteHooks();
    route.playSound = &chatSound;
    route.visionPhasesMatch = &entVisionPhasesMatch;
    chatSetRouteHooks(route);

    ChatSettingsHooks settings = chatSettingsHooks();
    settings.isMastermind = [] {
        const Entity* e = entPlayerPtr();
        // The player may have no entity, character or class, as before a character is loaded; each
        // of these answers false. The class name is compared without regard to case.
        const CharacterClass* c = e && e->pchar ? e->pchar->characterClass : nullptr;
        return c && c->pchName && strcasecmp(c->pchName, "Class_Mastermind") == 0;
    };
    settings.optionSet = [](const char* name, int value) {
        // A name that matches no option is ignored without a report.
        if (UserOption* row = optionFindByName(name)) optionSetValue(row, value, true);
    };
    chatSetSettingsHooks(settings);

    OptionsWindowHooks options = optionsWindowHooks();
    // The sample is the HUD's own chat bubble, so that it looks as the bubbles in the world do.
    options.drawBubbleSample = [](const char* key, float x, float y, float z, float scale, uint32_t text,
                                  uint32_t back) { drawChatBubbleSample(key, x, y, z, scale, text, back); };
    optionsWindowSetHooks(options);

    LoadDefHooks load = loaddef_Hooks();
    // The link tables are set up as a step of the character loader, not here, so installing this
    // hook does not itself load them.
    load.textLinksLoad = &textLinkInit;
    loaddef_SetHooks(load);

    // The entity menus' tells open the chat input on the line; their friend, note and channel
    // rows ask chat's lists.
    EntMenuHooks menus = entMenuHooks();
    menus.chatStartTell = [](const char* format, const char* name) {
        // The input is focused before the tell is started, so the line is written into an input
        // that is already open.
        chatInputFocus(true);
        chatStartTellToName(format, name);
    };
    // The league window's focus group answers the menus' focus entries.
    menus.leagueFocusHas = &leagueFocusHas;
    menus.leagueFocusSet = &leagueFocusSet;

    HudHooks hud = hudHooks();
    // The tab arrives as a message key and is translated first, since the friend window is asked
    // for it by its shown text.
    hud.friendsTabOpen = [](const char* tab) { friendWindowShowTab(localizedPrintf(tab)); };
    // The pet window's rows are the team window's member frames.
    hud.memberBar = [](float x, float y, float z, float width, float, float scale, float health, float absorb,
                       float endurance, uint32_t colour, const char* name, bool selected, const char* icon, int number,
                       bool oldStyle) {
        // The frame starts zeroed, so fields not assigned below hold zero or null. The hook's
        // unnamed number after the width has no counterpart here and is dropped.
        GroupMemberFrame f{};
        f.x = x;
        f.y = y;
        f.z = z;
        f.width = width;
        f.scale = scale;
        f.health = health;
        f.absorb = absorb;
        f.endurance = endurance;
        f.borderColour = colour;
        // A missing name becomes an empty string, so the drawing code gets a string in every case.
        f.name = name ? name : "";
        f.selected = selected;
        f.classIcon = icon;
        f.memberIndex = number;
        f.oldStyle = oldStyle;
        groupMemberFrameDraw(f);
    };
    // The HUD's table is set while the menus' copy is still being filled; the menus see none of
    // their new members until entMenuSetHooks further down.
    hudSetHooks(hud);

    menus.chatLoggedIn = &chatLoggedIn;
    menus.ownChatHandle = &chatOwnHandle;
    menus.isGlobalFriend = &gfriendKnown;
    // The two note calls take their flag at opposite ends, after the name here and before it in
    // the next line; both pass false.
    menus.playerNoteHas = [](const char* name) { return playerNoteExistsFor(name, false); };
    menus.playerNoteOpen = [](const char* name) { playerNoteOpen(false, name); };
    menus.chatChannelInvitable = [](int i) -> const char* {
        const std::vector<ChatChannel*>& joined = chatJoinedChannels();
        // The index runs over the joined channels, not just the invitable ones. With three joined
        // and the second closed to invitations, 1 gives null and 2 still gives the third, so null
        // does not mark the end of the list.
        if (i < 0 || i >= int(joined.size()) || !chatChannelCanInvite(joined[size_t(i)])) return nullptr;
        // The text belongs to the channel and is not copied; it lasts only while the channel is
        // joined and its name unchanged.
        return joined[size_t(i)]->name.c_str();
    };
    // The friend, supergroup, coalition and note rows are the social lists' own pairs.
    menus.friendCanAdd = &friendMenuCanAdd;
    menus.friendAdd = &friendMenuAdd;
    menus.friendCanRemove = &friendMenuCanRemove;
    menus.friendRemove = &friendMenuRemove;
    menus.sgCanInvite = &sgCanInviteTarget;
    menus.sgInvite = &sgInviteTarget;
    menus.sgIsJunior = &sgTargetIsJunior;
    menus.sgCanKick = &sgCanKickTarget;
    menus.sgKick = &sgKickTarget;
    menus.sgCanPromote = &sgCanPromoteTarget;
    menus.sgPromote = &sgPromoteTarget;
    menus.sgCanDemote = &sgCanDemoteTarget;
    menus.sgDemote = &sgDemoteTarget;
    menus.coalitionCanInvite = &coalitionCanInviteTarget;
    menus.coalitionInvite = &coalitionInviteTarget;
    menus.noteText = &playerNoteTargetMenuText;
    menus.noteAction = &playerNoteTargetMenuAction;
    menus.channelInviteSubmenu = &channelInviteSubmenu;
    entMenuSetHooks(menus);

    // The team window's details flag is the map server's: the player's full update sets it.
    EntPlayerFullServices full = entPlayerFullServices();
    // The server's flag is a number; any value but 0 counts as on.
    full.teamUiFlag = [](int on) { groupDetailsFromServer(on != 0); };
    entPlayerFullSetServices(full);

    // The table is read afresh, so this second change keeps the friends tab and member bar set
    // above.
    hud = hudHooks();
    hud.chatLoggedIn = &chatLoggedIn;
    hudSetHooks(hud);

    PlateHooks plates = plateHooks();
    plates.playerRating = &playerNoteRatingOfLocal;
    plateSetHooks(plates);

    // The social windows target through the HUD's selection and open its menus.
    SocialTargetHooks target;
    target.get = [](SocialTarget* out) {
        // The selection can be known by entity, by id and name or by chat handle; all are copied
        // as they stand, so the social code decides which to use.
        const TargetSelection& s = targetSelection();
        out->entity = s.target;
        out->givenId = s.targetDbId;
        out->givenName = s.targetDbName;
        out->handle = s.targetHandle;
    };
    target.setEntity = [](Entity* e) { targetSetEntity(e); };
    target.setById = [](const char* name, int dbId) { targetSetById(name, dbId); };
    target.setHandle = &targetSetHandle;
    // Selecting by handle goes through the HUD's by-name call, with the handle in the place of the
    // name.
    target.setByHandle = [](const char* handle, int id) { targetSetByName(handle, id); };
    target.clear = [] { targetClear(); };
    target.openEntityMenu = &entContextMenuOpen;
    target.openPlayerMenu = &targetContextMenuOpen;
    target.targetableFriend = &targetableFriend;
    target.menuRowState = &entMenuRowVisible;
    target.menuRowRun = &entMenuRowRun;
    // This table, like the HUD and account ones below, starts from its defaults instead of being
    // read back, so setting it replaces whatever was installed before.
    socialSetTargetHooks(target);

    // The member frames' health colour, buff row and gifts dropped on them; the search window's
    // zones.
    SocialHudHooks hudPieces;
    hudPieces.healthColour = &healthBarColor;
    hudPieces.drawBuffs = [](Entity* e, float x, float y, float z, float width, float scale) {
        // The first argument picks the buff display settings of team and league members.
        drawBuffRow(kTeamBuffWindow, e, x, y, z, width, scale, 0, nullptr);
    };
    // The pointer leads into the live drag state and is no copy: read what is needed from it
    // before calling dragEnd. It is null when nothing is being dragged.
    hudPieces.draggedTrayObj = []() -> const TrayObj* { return trayDrag().dragging ? &trayDrag().obj : nullptr; };
    hudPieces.dragEnd = &trayObjClearDrag;
    hudPieces.fillZoneCombo = &zoneListFillCombo;
    socialSetHudHooks(hudPieces);

    SocialAccountHooks account;
    account.folder = &exeDirFilePath;
    socialSetAccountHooks(account);

    PccServices pcc = pccServices();
    pcc.nameValidate = &nameValidate;  // critter and villain group names
    pcc.profanityFirstBadWord = &profanityFirstBadWord;
    pccSetServices(pcc);
}

}  // namespace

// Fills a new table on each call and installs nothing; the caller does that. The hooks read the
// dictionaries when they are called, so the table can be built before the data is loaded.
SocialCharacterHooks socialWiringCharacterHooks() {
    SocialCharacterHooks h;
    h.powerCount = [] { return eaSize(&g_PowerDictionary.ppPowers); };
    // The count and index hooks work as pairs: valid indices run from 0 to the count less 1, and
    // anything outside gives null.
    h.powerAt = [](int i) -> const BasePower* {
        return i >= 0 && i < eaSize(&g_PowerDictionary.ppPowers) ? g_PowerDictionary.ppPowers[i] : nullptr;
    };
    h.powerNames = &powerNames;
    h.powerRequiresMention = [](const BasePower* p, const char* word) {
        // Looks at what the power needs to be activated and what it needs to be bought; a mention
        // in either list is enough.
        return p && (listMentions(p->ppchActivateRequires, word) || listMentions(p->ppchBuyRequires, word));
    };
    h.classCount = &classCount;
    h.classAt = &classAt;
    h.classDisplayName = [](const CharacterClass* c) { return c ? c->pchDisplayName : nullptr; };
    h.classPowers = &classPowers;
    h.salvageCount = [] { return eaSize(&g_SalvageDefs.ppSalvage); };
    h.salvageAt = [](int i) -> const Salvage* {
        return i >= 0 && i < eaSize(&g_SalvageDefs.ppSalvage) ? g_SalvageDefs.ppSalvage[i] : nullptr;
    };
    h.salvageName = [](const Salvage* s) { return s ? s->pchName : nullptr; };
    h.salvageDisplayName = [](const Salvage* s) { return s ? s->pchDisplayName : nullptr; };
    h.playerClass = []() -> const CharacterClass* {
        const Character* c = characterOf(entPlayerPtr());
        return c ? c->characterClass : nullptr;
    };
    h.className = [](const CharacterClass* c) -> const char* { return c ? c->pchName : nullptr; };
    h.level = [](const Entity* e) {
        const Character* c = characterOf(e);
        // Level 0 is also the answer for an entity without a character, so it does not prove that
        // there is one.
        return c ? c->level : 0;
    };
    h.originName = [](const Entity* e) -> const char* {
        const Character* c = characterOf(e);
        // The origin is tested apart from the character, since a character can be there without
        // one.
        return c && c->origin ? c->origin->pchName : nullptr;
    };
    h.originCount = [] { return eaSize(&g_CharacterOrigins.ppOrigins); };
    h.originDisplayName = [](int i) -> const char* {
        return i >= 0 && i < eaSize(&g_CharacterOrigins.ppOrigins) ? g_CharacterOrigins.ppOrigins[i]->pchDisplayName
                                                                  : nullptr;
    };
    h.originInternalName = [](int i) -> const char* {
        return i >= 0 && i < eaSize(&g_CharacterOrigins.ppOrigins) ? g_CharacterOrigins.ppOrigins[i]->pchName : nullptr;
    };
    h.vitals = [](const Entity* e, SocialVitals* out) {
        const Character* c = characterOf(e);
        // False leaves out unwritten, so the caller must not read it. The values that follow are
        // assigned by position and have to keep the order of the SocialVitals members.
        if (!c) return false;
        *out = {c->attrCur.fHitPoints, c->attrMax.fHitPoints, c->attrCur.fAbsorb, c->attrCur.fEndurance,
                c->attrMax.fEndurance};
        return true;
    };
    h.classIcon = [](const CharacterClass* c) -> const char* { return c ? c->pchIcon : nullptr; };
    h.originIcon = [](int i) -> const char* {
        return i >= 0 && i < eaSize(&g_CharacterOrigins.ppOrigins) ? g_CharacterOrigins.ppOrigins[i]->pchIcon : nullptr;
    };
    h.entityClass = [](const Entity* e) -> const CharacterClass* {
        const Character* c = characterOf(e);
        return c ? c->characterClass : nullptr;
    };
    return h;
}

// Registration happens during static initialisation; the installer itself is only handed over by
// address here and runs when the subsystem start-up calls it.
extern "C" const bool vtrSubsystemSocialWiring = (appRegisterSubsystem("social wiring", 24, &socialWiringInstall), true);
