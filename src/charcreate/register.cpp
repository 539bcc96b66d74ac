// The registration step. The texts live in two edit blocks while the step is shown and go to the
// entity's fixed fields on the way out, cut on whole characters; a description loaded from the
// server is escaped before its line breaks become tags, so its words stay words.
#include "charcreate/register.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/powers.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "costume/costumeapply.h"
#include "costume/costumevalidate.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "font/smfedit.h"
#include "font/smfutil.h"
#include "protocol/groups.h"
#include "protocol/playersettings.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

namespace {

// Shows the registration step, checks what is still missing and starts the game. registerOnEnter
// gathers the missing steps as bits in g, and registerMenu then draws the summary, the text boxes
// and the buttons each frame. For a new character the play button leads through handleGameEntry
// and its dialogs to registerChooseStart, whose confirmation calls enterGame; an existing one
// leaves through registerPlayFromEdit. The texts live in blocks owned by g and reach the entity
// through registerStoreTexts, which must run before the blocks are destroyed.
constexpr const char* kTemporaryPowers = "Temporary_Powers";
constexpr int kPowerListBytes = 2047;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

RegisterState g;
RegisterHooks g_hooks;

struct StartRow {
    int stage;
};
// Indexed by the start choice: the data stage that has to be reached before that start is allowed.
constexpr StartRow kStarts[kCreationChoices] = {{2}, {3}, {3}, {4}, {4}, {4}};

// The search goes on behind the inserted text, so a replacement that contains the searched string
// is not replaced again. The searched string must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A missing block reads as empty text. The pointer belongs to the block and lasts until its text
// changes.
const char* blockText(const SMFBlock* b) { return b ? b->text.c_str() : ""; }

// The caller owns the block; here that is g, and destroyBlocks releases it.
SMFBlock* editBlock(int maxChars, const char* group) {
    SMFBlock* b = smfblock_Create();
    b->interactMode = 3;
    b->formatMode = 1;
    b->inputMode = 1;
    b->scrollMode = 2;
    b->plainCopyMode = 2;
    b->maxLength = maxChars;
    b->groupName = group;
    // Typed by the player or loaded from the server: no "cmd:" link of it may run.
    b->trustedCommands = false;
    smf_SetEditSounds(b);
    return b;
}

void setBlockText(SMFBlock* b, const std::string& text) {
    if (!b) return;
    b->text = text;
    b->textChanged = true;
}

// Null when any link from the entity to its class is absent, so callers test a single pointer.
const CharacterClass* classOf(const Entity* e) { return e && e->pchar ? e->pchar->characterClass : nullptr; }

bool classNames(const Entity* e, const char* word) {
    const CharacterClass* c = classOf(e);
    return c && class_MatchesName(c, word);
}

void okDialog(const char* text) {
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, text, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
              0, nullptr);
}

// The stage refusal of a start choice, or nothing when its data is there.
bool stageRefuses(int needed, bool tutorialText) {
    int stage = 0;
    if (!stageInfoPending(&stage, nullptr)) return false;
    if (stage < 1 || stage >= needed) return false;
    if (tutorialText && stage == 1) okDialog(localizedPrintf("LWCDataNotReadyTutorial"));
    else okDialog(localizedPrintf("LWCDataNotReadyMap", needed));
    return true;
}

void releaseFocus() { uiGiveUpFocus(__FILE__, "register", __LINE__); }

void chooseTutorial(void*) { registerChooseStart(kStartTutorial); }
void chooseHero(void*) { registerChooseStart(kStartHero); }
void chooseVillain(void*) { registerChooseStart(kStartVillain); }
void chooseRoreduzaroTutorial(void*) { registerChooseStart(kStartRoreduzaroTutorial); }
void chooseLoyalist(void*) { registerChooseStart(kStartLoyalist); }
void chooseResistance(void*) { registerChooseStart(kStartResistance); }
void confirmEntry(void*) { enterGame(); }

void twoButtons(const char* key, const char* first, DialogCallback a, const char* second, DialogCallback b) {
    dialogStd(DIALOG_TWO_BUTTONS, kDialogDefaultWidth, 0, localizedPrintf(key), first, a, second, b, 0, nullptr,
              nullptr, 0, 0, 0, nullptr);
}

void askHeroOrVillain(void*) {
    // Checked before the question is put, so the player isn't offered two choices that would both
    // be refused. registerChooseStart checks again for the one picked.
    if (stageRefuses(3, false)) return;
    twoButtons("HeroOrVillainString", "HeroAlignment", &chooseHero, "VillainAlignment", &chooseVillain);
}

void askLoyalistOrResistance(void*) {
    if (stageRefuses(4, false)) return;
    twoButtons("LoyalistOrResistance", "LoyalistStr", &chooseLoyalist, "ResistanceStr", &chooseResistance);
}

// The pet commands of a new Mastermind in slots 6 to 8 of the first tray of its build.
void placePetCommands(Entity* e) {
    if (!e || !e->pchar || !VTR_HOOK_INSTALLED(g_hooks, isMastermind) || !g_hooks.isMastermind() || !VTR_HOOK_INSTALLED(g_hooks, petCommand)) return;
    const int build = e->pchar->currentBuild;
    Tray* tray = tray_Of(e);
    if (!tray || !tray->internals || build < 0 || build > 7) return;
    // The slot index counts from 0 with 90 slots to a build: build 0 starts at 5, build 1 at 95. A
    // slot that tray_GetSlot can't supply is skipped.
    for (int i = 0; i < kRegisterPetCommands; ++i)
        if (TrayObj* slot = tray_GetSlot(&tray->internals->slot, build * 90 + 5 + i)) g_hooks.petCommand(i, slot);
}

std::string withThousands(int value) {
    std::string digits = std::to_string(std::abs(value));
    // Works from the right, so positions further left stay valid: 1234567 becomes 1234,567 and
    // then 1,234,567. The sign is put back afterwards, so no comma can end up next to it.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return value < 0 ? "-" + digits : digits;
}

void summaryValue(int row, const char* text) {
    float x = 512 - 166, y = 150 + 26.0f * float(row) + 19;
    scaleToScreen(&x, &y, true);
    uiTextPrint(kUiFontDefault, x, y, 5000, 1, 1, 0, kWhite, kWhite, text);
}

// The row numbers passed to summaryValue are positions in kLabels, so the labels and the values
// must be kept in the same order. The ninth row, influence, is for an existing character.
void drawSummary(Entity* e, bool existing) {
    static const char* const kLabels[] = {"RegisterOrigin",  "RegisterArchetype", "RegisterHitpoints",
                                          "RegisterEndurance", "RegisterLevel",   "RegisterXPTotal",
                                          "RegisterXPNeeded", "RegisterSuperGroupAffiliation", "InfluenceString"};
    const int rows = existing ? 9 : 8;
    for (int i = 0; i < rows; ++i) {
        float x = 512 - 466, y = 150 + 26.0f * float(i);
        scaleToScreen(&x, &y, true);
        drawInfoBar(x, y, kLabels[i]);
    }
    const Character* c = e ? e->pchar : nullptr;
    const CreationState& s = creation();
    const CharacterOrigin* origin = c ? c->origin : nullptr;
    // A new character shows the origin picked in the creator and falls back to the entity's own;
    // an existing one uses the entity's alone.
    if (!existing && s.origin) summaryValue(0, localizedPrintf(s.origin->name));
    else summaryValue(0, origin ? localizedPrintf(origin->pchDisplayName) : localizedPrintf("RegisterNoneSelected"));
    const CharacterClass* cls = classOf(e);
    // The entity of a new character may have a class before the player has picked an archetype, so
    // the class is shown only once that choice is made.
    const bool usable = existing || s.archetype;
    summaryValue(1, cls && usable ? localizedPrintf(cls->pchDisplayName) : localizedPrintf("RegisterNoneSelected"));
    if (cls && c) {
        // Until the server has sent the character's own values, the class's starting ones.
        const CharacterAttributes* start = eaSize(&cls->ppattrBase) > 0 ? cls->ppattrBase[0] : nullptr;
        const float hp = c->attrMax.fHitPoints != 0 || !start ? c->attrMax.fHitPoints : start->fHitPoints;
        const float end = c->attrMax.fEndurance != 0 || !start ? c->attrMax.fEndurance : start->fEndurance;
        summaryValue(2, withThousands(int(hp)).c_str());
        summaryValue(3, withThousands(int(end)).c_str());
    }
    char text[128];
    // The level is stored from 0 and shown from 1.
    std::snprintf(text, sizeof text, "%d", (c ? c->level : 0) + 1);
    summaryValue(4, text);
    const std::string xp = withThousands(c ? c->experience : 0);
    // Debt is added in brackets behind the total: 12000 experience with 300 debt reads "12,000
    // (300 ...)", ending in the localized word.
    if (c && c->experienceDebt >= 1)
        std::snprintf(text, sizeof text, "%s (%s %s)", xp.c_str(), withThousands(c->experienceDebt).c_str(),
                      localizedPrintf("DebtString"));
    else
        std::snprintf(text, sizeof text, "%s", xp.c_str());
    summaryValue(5, text);
    summaryValue(6, withThousands(c ? character_ExperienceToNextLevel(c) : 0).c_str());
    const Supergroup* sg = e ? e->supergroup : nullptr;
    summaryValue(7, sg && sg->name[0] ? sg->name : localizedPrintf("NoneString"));
    if (existing && c) summaryValue(8, withThousands(c->influence).c_str());
}

// Names of the powers shown in the inventory, separated by commas. Sets of the temporary category
// are left out, while a set without a category is kept. The result is cut to kPowerListBytes
// without splitting a character.
std::string powerList(const Entity* e) {
    std::string out;
    const Character* c = e ? e->pchar : nullptr;
    if (!c) return out;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        const BasePowerSet* def = set ? set->pDefinition : nullptr;
        if (!def || (def->pcatParent && def->pcatParent->pchName &&
                     std::strcmp(def->pcatParent->pchName, kTemporaryPowers) == 0))
            continue;
        for (int k = 0; k < eaSize(&set->ppPowerList); ++k) {
            const Power* p = set->ppPowerList[k];
            if (!p || !p->pDefinition || !power_ShowInInventory(c, p)) continue;
            if (!out.empty()) out += ", ";
            out += localizedPrintf(p->pDefinition->pchDisplayName);
        }
    }
    char cut[kPowerListBytes + 1];
    utf8CopyWhole(cut, sizeof cut, out.c_str());
    return cut;
}

// A frame with its title and counter and the edit box inside; the placeholder until edited.
void textFrame(SMFBlock* block, float y, float height, float boxHeight, const char* title, const char* counter,
               bool* edited, const char* placeholder) {
    float x = 512 - 275, fy = y;
    scaleToScreen(&x, &fy, true);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    drawDescriptionFrame(x, fy, 5, 550 * sx, height * sy, 0, 0, 1, 0.5f, 0);
    uiTextPrint(kUiFontTitle12, x + 15 * sx, fy + 22 * sy, 5001, 1, 1, 0, kWhite, kWhite, localizedPrintf(title));
    if (counter) uiTextPrint(kUiFontDefault, x + 470 * sx, fy + 22 * sy, 5001, 1, 1, 0, kWhite, kWhite, counter);
    if (!block) return;
    const float bx = x + 18.75f * sx, by = fy + 33 * sy;
    CBox box;
    cornerBoxFromScreen(&box, bx, by, 512.5f * sx, boxHeight * sy);
    // The first click into an untouched box marks it edited and empties it. This comes before the
    // drawing below, so the placeholder is gone in the same frame.
    if (edited && !*edited && mouseCollision(&box) && mouseClickHit(&box, kMouseButtonLeft)) {
        *edited = true;
        setBlockText(block, "");
    }
    smf_Display(block, bx, by, 5001, 512.5f * sx, boxHeight * sy, false, false, &smfDefaultAttribs, nullptr);
    if (edited && !*edited && placeholder) {
        AtlasTex* arrow = uiArt("icon_typingarrow");
        displaySpriteClippedUnscaled(kWhite, arrow, bx, by, 5001, sx, sy);
        uiTextPrint(kUiFontDefault, bx + artWidth(arrow) * sx, by + 14 * sy, 5001, 1, 1, 0, 0xCFCFFFFFu, 0xCFCFFFFFu,
                    localizedPrintf(placeholder));
    }
}

// Names one gap at a time, in the order archetype, power, costume. It expects at least one bit to
// be set, since costume is the answer when the other two are absent.
const char* missingTooltip() {
    if (g.registerMissing & (1u << MENU_ARCHETYPE)) return "ArchetypeIncomplete";
    if (g.registerMissing & (1u << MENU_POWER)) return "PowerIncomplete";
    return "CostumeIncomplete";
}

void playButton(Entity* e) {
    const bool roreduzaro = creation().roreduzaro != 0;
    const char* tip = g.registerMissing ? missingTooltip()
                                        : roreduzaro ? "Roreduzaro_PlayGameString" : "Neutral_PlayGameString";
    const bool disabled = g.registerMissing != 0 || registerEnteringGame();
    // The result is tested against disabled as well, so a click can't start the entry while
    // something is missing or an entry is under way. The name is checked before any dialog opens.
    if (drawNextBackButtons(1, disabled, tip) && !disabled) {
        const char* name = nameFieldName();
        if (registerCheckName(name)) {
            releaseFocus();
            handleGameEntry(name, e);
        }
    }
    if (!g.registerMissing) {
        g.errorTabSounded = false;
        return;
    }
    float x0 = 923.5f, y0 = 680, x1 = 1027, y1 = 818;
    scaleToScreen(&x0, &y0, true);
    scaleToScreen(&x1, &y1, true);
    CBox box;
    cornerBoxFromScreen(&box, x0, y0, x1 - x0, y1 - y0);
    if (mouseCollision(&box)) {
        // While the mouse rests on the blocked button, the tabs of the missing steps flash. The
        // sound plays once per visit, because errorTabSounded is cleared when the mouse leaves or
        // nothing is missing any more.
        creationTabFlash = g.registerMissing;
        if (!g.errorTabSounded) creatorPlaySound("N_ErrorTab");
        g.errorTabSounded = true;
    } else {
        g.errorTabSounded = false;
    }
}

void preview(Entity* e) {
    setGameState(2);
    if (e) costume_Apply(e);
}

// The turning stops once the player has used the rotate buttons on this step.
bool g_spin = true;

// Clears the pointers too, so a second call finds nothing to destroy. It leaves textsInitialised
// alone: a caller that wants the blocks rebuilt has to reset that flag.
void destroyBlocks() {
    for (SMFBlock** b : {&g.descriptionBlock, &g.battleCryBlock, &g.summaryBlock}) {
        if (*b) smfblock_Destroy(*b);
        *b = nullptr;
    }
}

}  // namespace

RegisterState& registerState() { return g; }
void registerSetHooks(const RegisterHooks& hooks) { g_hooks = hooks; }
const RegisterHooks& registerHooks() { return g_hooks; }
// The requested and entering flags live in the creation state, not in g, so registerReset does not
// touch them.
bool& registerEntryRequested() { return creation().enteringGame[0]; }
bool& registerEnteringGame() { return creation().enteringGame[1]; }

// An unknown choice needs stage 0, which stageRefuses never refuses.
int registerStageNeeded(int start) { return start >= 0 && start < kCreationChoices ? kStarts[start].stage : 0; }

void trimSpaces(char* text) {
    if (!text) return;
    const char* blanks = " \t\r\n";
    size_t start = std::strspn(text, blanks);
    size_t end = std::strlen(text);
    while (end > start && std::strchr(blanks, text[end - 1])) --end;
    // The ranges may overlap, which memmove allows. For two blanks, "ab" and one blank, start is 2
    // and end is 4, so two bytes move to the front. Text of blanks alone ends up empty, as start
    // then equals end.
    std::memmove(text, text + start, end - start);
    text[end - start] = 0;
}

int textCharCount(const char* text) { return text ? smfEditCharCount(text) : 0; }

// Builds the text blocks afresh. An entity with a server id and strings gets its stored texts;
// otherwise the boxes start empty and the block for the power summary is made. registerMenu calls
// this while textsInitialised is unset.
void registerInitTexts() {
    destroyBlocks();
    g.descriptionBlock = editBlock(kRegisterDescriptionBytes, "registerDescription");
    g.battleCryBlock = editBlock(kRegisterBattleCryBytes, "registerBattleCry");
    Entity* e = entPlayerPtr();
    if (e && e->dbId > 0 && e->strings) {
        // The server's copy of the player's words: escaped, so that its markup shows as text.
        std::string description = smfEscapeForDisplay(e->strings->description);
        // Must follow the escaping, or the inserted tags would be escaped themselves and show up
        // as text.
        description = replaceAll(description, "\n", "<br>");
        description = replaceAll(description, "\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
        setBlockText(g.descriptionBlock, description);
        setBlockText(g.battleCryBlock, smfEscapeForDisplay(e->strings->battleCry));
        // Loaded texts count as edited. Without this the first click would empty them and
        // registerStoreTexts would save them as blank.
        g.descriptionEdited = g.battleCryEdited = true;
    } else {
        g.summaryBlock = smfblock_Create();
        g.summaryBlock->trustedCommands = false;
    }
    g.textsInitialised = true;
}

// Copies the block texts into the entity's fixed fields, and the name too when asked. A box that
// is empty or was never edited clears its field, so an old text can't linger.
void registerStoreTexts(Entity* e, bool withName) {
    if (!e) return;
    if (withName) {
        if (const char* name = nameFieldName()) utf8CopyWhole(e->name, kRegisterNameBytes + 1, name);
    }
    if (!e->strings) return;
    const std::string cry = blockText(g.battleCryBlock);
    if (!cry.empty() && g.battleCryEdited) {
        // Tags go before entities are decoded, so a "<br>" the player wrote as words, held escaped
        // in the block, isn't taken for a line break. The battle cry is a single line, so its
        // breaks are dropped, while the description turns them into newlines.
        std::string plain = smfDecodeEntities(replaceAll(cry, "<br>", ""));
        plain.erase(std::remove(plain.begin(), plain.end(), '\n'), plain.end());
        utf8CopyWhole(e->strings->battleCry, kRegisterBattleCryBytes + 1, plain.c_str());
    } else {
        e->strings->battleCry[0] = 0;
    }
    const std::string description = blockText(g.descriptionBlock);
    if (!description.empty() && g.descriptionEdited) {
        const std::string plain = smfDecodeEntities(replaceAll(description, "<br>", "\n"));
        // The size includes the terminator, hence the + 1.
        utf8CopyWhole(e->strings->description, kRegisterDescriptionBytes + 1, plain.c_str());
    } else {
        e->strings->description[0] = 0;
    }
}

// Returns 1 for a usable name; otherwise it tells the player and returns 0. Length is counted in
// bytes, so accented letters take more than one. Without a nameCheck hook, the test for an empty
// or overlong name is all there is.
int registerCheckName(const char* name) {
    // The name field holds 20 bytes: a longer name would be cut to another name.
    if (!name || !*name || std::strlen(name) > size_t(kRegisterNameBytes) ||
        (VTR_HOOK_INSTALLED(g_hooks, nameCheck) && g_hooks.nameCheck(name, true, kRegisterNameBytes) != 0)) {
        okDialog(localizedPrintf("InvalidName"));
        return 0;
    }
    return 1;
}

// Records the start and opens the dialog whose button calls enterGame. It returns false, with
// nothing recorded, for an unknown or refused choice; true means the dialog is open, not that the
// game has started.
bool registerChooseStart(int start) {
    if (start < 0 || start >= kCreationChoices) return false;
    if (stageRefuses(registerStageNeeded(start), start == kStartTutorial)) return false;
    initClientSetCreationType(start);
    dialogStd(DIALOG_ONE_BUTTON, kDialogDefaultWidth, 0, localizedPrintf("ExitCharacterCreation"), "OkString",
              &confirmEntry, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    return true;
}

void handleGameEntry(const char*, Entity* e) {
    releaseFocus();
    windowCloseAll();
    // This branch comes first and returns either way, so the class rules below don't apply to it.
    // Pending stages 1 to 3 are refused before the tutorial question.
    if (creation().roreduzaro) {
        int stage = 0;
        if (stageInfoPending(&stage, nullptr) && stage >= 1 && stage <= 3) {
            okDialog(localizedPrintf("LWCDataNotReadyMap", 4));
            return;
        }
        twoButtons("EnterTutorial", "YesString", &chooseRoreduzaroTutorial, "NoString", &askLoyalistOrResistance);
        return;
    }
    // These classes have a fixed start and skip both the tutorial question and the choice of side.
    // registerChooseStart still checks the data stage.
    if (classNames(e, "Ruzirare")) {
        registerChooseStart(kStartHero);
        return;
    }
    if (classNames(e, "VeraviriSoldier") || classNames(e, "VeraviriWidow")) {
        registerChooseStart(kStartVillain);
        return;
    }
    twoButtons("EnterTutorial", "YesString", &chooseTutorial, "NoString", &askHeroOrVillain);
}

// Runs when the player confirms the last dialog. The texts are stored and the pet commands placed
// before the game menu is started. Without an entity those steps are skipped, but the entry still
// goes ahead.
void enterGame() {
    registerEntryRequested() = true;
    releaseFocus();
    costumeUndoClear();
    Entity* e = entPlayerPtr();
    if (e) {
        trimSpaces(e->name);
        if (e->strings) trimSpaces(e->strings->battleCry);
        registerStoreTexts(e, true);
        // Only a character without a server id is new; an existing one keeps the tray as it is.
        if (e->dbId <= 0) placePetCommands(e);
    }
    ++g.attempts;
    // Set before start_menu, so that a failure reported during that call can clear it again.
    registerEnteringGame() = true;
    start_menu(MENU_GAME);
    // A connection that failed has said so through registerEntryFailed; one that worked leaves
    // the loading screen up until the game menu takes over.
    if (menuRequested() != MENU_GAME && menuCurrent() != MENU_GAME) registerEnteringGame() = false;
}

// Entering ends with any failure and the step is drawn again. The request flag goes only when the
// name was refused, so after another failure registerCreatorLaunched still returns true.
void registerEntryFailed(bool nameRefused) {
    registerEnteringGame() = false;
    if (nameRefused) registerEntryRequested() = false;
}

bool registerCreatorLaunched() { return registerEntryRequested() || registerEnteringGame(); }

// Leaves the step for a character that already exists. The name is not stored. The texts go into
// the entity first, as the message to the server is built from those fields, and only then are the
// blocks destroyed.
void registerPlayFromEdit() {
    Entity* e = entPlayerPtr();
    registerStoreTexts(e, false);
    if (e && e->strings) uiNet_sendPlayerdesc(e->strings->description, e->strings->battleCry);
    start_menu(MENU_GAME);
    creationNavReset();
    destroyBlocks();
    // Makes the next visit build the blocks again from the entity's texts.
    g.textsInitialised = false;
}

void registerOnEnter() {
    g_spin = true;
    Entity* e = entPlayerPtr();
    CreationState& s = creation();
    // Written even when no origin is chosen: the pointer is then cleared, so one from an earlier
    // choice doesn't stay.
    if (e && e->pchar) e->pchar->origin = s.origin ? static_cast<const CharacterOrigin*>(s.origin->definition) : nullptr;
    // Worked out on entry and not again while the step is shown. The bit number is the menu's own,
    // so the same mask can be handed to creationTabFlash.
    g.registerMissing = 0;
    if (!s.archetype || !classOf(e)) g.registerMissing |= 1u << MENU_ARCHETYPE;
    // A missing archetype sets this bit as well as its own; missingTooltip then names the
    // archetype first.
    if (!s.archetype || !s.origin || !s.primarySet || !s.secondarySet || !s.firstPower)
        g.registerMissing |= 1u << MENU_POWER;
    CostumeEditorState& editor = costumeEditor();
    // A player who skipped the costume step still needs a costume, so one is set up here the first
    // time, ahead of the validation below.
    if (!editor.costumeEntered) {
        costumeReset(true);
        editor.costumeEntered = true;
        costumeMenuSelectForBody(false);
        preview(e);
    }
    if (e && e->pl) {
        const int slot = e->pl->curCostume;
        Costume* c = slot >= 0 && slot < kEntCostumeSlots ? e->pl->costumes[slot] : nullptr;
        if (c && costume_Validate(e, c, 0, nullptr, nullptr, 0) != 0) g.registerMissing |= 1u << MENU_COSTUME;
    }
}

// One frame of the step. An existing character gets the name field and a button back to the game;
// a new one gets the navigation, the power summary and the play button. While the game is being
// entered nothing is drawn.
void registerMenu() {
    if (registerEnteringGame()) return;
    if (!g.textsInitialised) registerInitTexts();
    Entity* e = entPlayerPtr();
    const bool existing = e && e->dbId > 0;
    if (existing) {
        drawCreationScreenBase(kNavNone);
        drawNameField(2);
    } else if (drawCreationScreenBase(kNavNew)) {
        return;
    }
    drawSummary(e, existing);
    float y = 370;
    if (!existing) {
        // Filled again each frame, so it follows the character's current powers. Being escaped,
        // the names can't act as markup.
        setBlockText(g.summaryBlock, smfEscapeForDisplay(powerList(e)));
        textFrame(g.summaryBlock, y, 80, 37, "RegisterPowers", nullptr, nullptr, nullptr);
        // The later boxes move down by one frame: the battle cry sits at 460 and the description
        // at 550 for a new character, against 370 and 460 for an existing one.
        y += 90;
    }
    char counter[32];
    std::snprintf(counter, sizeof counter, "(%d/32)", textCharCount(blockText(g.battleCryBlock)));
    textFrame(g.battleCryBlock, y, 80, 37, "RegisterBattleCryTitle", counter, &g.battleCryEdited,
              "RegisterBattleCryText");
    y += 90;
    std::snprintf(counter, sizeof counter, "(%d/%d)", textCharCount(blockText(g.descriptionBlock)),
                  kRegisterDescriptionBytes);
    textFrame(g.descriptionBlock, y, 170, 127, "RegisterCharacterDescrTitle", counter, &g.descriptionEdited,
              "RegisterCharacterDescrText");
    float lx = 790, ly = 620;
    scaleToScreen(&lx, &ly, true);
    const char* logo = creation().roreduzaro ? "flooricon_dizavozirnlogo" : "flooricon_hero_villainlogo";
    displaySpriteAnchored(0xFFFFFF60u, uiArt(logo), lx, ly, 5, 1, 1, kAnchorCentre, kAnchorCentre);
    // Using a rotate button ends the automatic spin until registerOnEnter turns it on again.
    if (avatarRotateButtons(790, 670, false, true)) g_spin = false;
    if (existing) {
        if (drawNextBackButtons(3, 0, "PlayGameString")) registerPlayFromEdit();
    } else {
        drawNextBackButtons(0, registerEnteringGame(), nullptr);
        playButton(e);
    }
    preview(e);
    costumeCameraShowcase(g_spin);
}

// Clears the step for a new creation but carries the attempt count over. The blocks are destroyed
// first, because the fresh state would lose their pointers.
void registerReset() {
    destroyBlocks();
    const int attempts = g.attempts;
    g = RegisterState{};
    g.attempts = attempts;
}

// Hooks the step into the creator: the frame handler, the entry action for a new character and the
// part of the creation reset that clears g.
void registerInstall() {
    menuSetHandler(MENU_REGISTER, &registerMenu);
    creationSetStepActions(kNavNew, MENU_REGISTER, nullptr, &registerOnEnter, nullptr);
    creationSetResetStep(kResetRegistration, &registerReset);
}

void registerResetForTests() {
    destroyBlocks();
    g = RegisterState{};
}
