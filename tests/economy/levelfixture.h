// What the level-up tests share: an invented class of four categories (a primary with a
// specialisation set, a secondary with an automatic power, pools one of which is sealed, epics
// one of which is refused), the "inherent" rest power, level schedules and an experience table,
// and the own player holding that character, over the creation chrome's art book and sounds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../charcreate/creationfixture.h"
#include "character/chareval.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/schedules.h"
#include "charcreate/powerlist.h"
#include "core/earray.h"
#include "economy/levelpower.h"
#include "economy/levelspec.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "core/language/msgformat.h"
#include "support/character/charkit.h"
#include "support/packetcopy.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uiscrollbar.h"
#include "economy/infowin.h"

namespace leveltest {

// Three definition texts are parsed into the power dictionary, and LevelPlayer builds a character
// on top: dictionary first, then schedules, entity, the class whose categories point into that
// dictionary, and last the owned sets. Tests call at() to set level and experience, buy() to own
// powers and sent() to read what a screen wrote. Much of the state is global (dictionary,
// schedules, experience table, services), so make() saves it and unmake() must follow to put it
// back. LevelFixture runs that pair around a test. The set names here must match those in the next
// text.
constexpr char kCategories[] = R"(
PowerCategory Vera_Blast
{
	PowerSets Vera_Blast.Spark Vera_Blast.Glint
}
PowerCategory Vera_Ward
{
	PowerSets Vera_Ward.Shell
}
PowerCategory Vera_Pool
{
	PowerSets Vera_Pool.Flight Vera_Pool.Leap Vera_Pool.Sealed
}
PowerCategory Vera_Epic
{
	PowerSets Vera_Epic.Storm Vera_Epic.Tempest
}
PowerCategory inherent
{
	PowerSets inherent.inherent
}
)";
// Available runs parallel to Powers and holds level indices: Spark's 0 0 10 opens Spark_Storm at
// 10, and Leap's 6 40 opens Hop at 6 and Bound at 40. SetBuyRequires 0 is a condition that is
// false at every level, which refuses Sealed and Storm; of the two, only Sealed carries a text to
// explain it.
constexpr char kSets[] = R"(
PowerSet Vera_Blast.Spark
{
	Name Spark
	DisplayName SparkName
	Powers Vera_Blast.Spark.Spark_Bolt Vera_Blast.Spark.Spark_Arc Vera_Blast.Spark.Spark_Storm
	Available 0 0 10
	ShowInManage 1
}
PowerSet Vera_Blast.Glint
{
	Name Glint
	Powers Vera_Blast.Glint.Glint_Ray
	SpecializeAt 20
}
PowerSet Vera_Ward.Shell
{
	Name Shell
	DisplayName ShellName
	Powers Vera_Ward.Shell.Shell_Skin Vera_Ward.Shell.Shell_Wall
	Available 0 0
	ShowInManage 1
}
PowerSet Vera_Pool.Flight
{
	Name Flight
	DisplayName FlightName
	Powers Vera_Pool.Flight.Hover Vera_Pool.Flight.Glide Vera_Pool.Flight.Soar
	Available 0 0 6
}
PowerSet Vera_Pool.Leap
{
	Name Leap
	DisplayName LeapName
	Powers Vera_Pool.Leap.Hop Vera_Pool.Leap.Bound
	Available 6 40
}
PowerSet Vera_Pool.Sealed
{
	Name Sealed
	DisplayName SealedName
	Powers Vera_Pool.Sealed.Seal
	SetBuyRequires 0
	SetBuyRequiresFailedText SealedPoolText
}
PowerSet Vera_Epic.Storm
{
	Name Storm
	Powers Vera_Epic.Storm.Gale
	SetBuyRequires 0
}
PowerSet Vera_Epic.Tempest
{
	Name Tempest
	DisplayName TempestName
	Powers Vera_Epic.Tempest.Squall
}
PowerSet inherent.inherent
{
	Name inherent
	Powers inherent.inherent.Rest
}
)";
// Type decides what happens after a purchase: Shell_Skin is kAuto and must get no tray slot, while
// the kToggle Shell_Wall must. MaxBoosts 6 on Spark_Bolt is the limit the slot tests count
// against, so one slot plus five placed is full.
constexpr char kPowers[] = R"(
Power Vera_Blast.Spark.Spark_Bolt
{
	Name Spark_Bolt
	DisplayName SparkBoltName
	Type kClick
	MaxBoosts 6
	ShowInManage 1
}
Power Vera_Blast.Spark.Spark_Arc
{
	Name Spark_Arc
	DisplayName SparkArcName
	Type kClick
	MaxBoosts 6
	ShowInManage 1
}
Power Vera_Blast.Spark.Spark_Storm
{
	Name Spark_Storm
	Type kClick
}
Power Vera_Blast.Glint.Glint_Ray
{
	Name Glint_Ray
	Type kClick
}
Power Vera_Ward.Shell.Shell_Skin
{
	Name Shell_Skin
	DisplayName ShellSkinName
	Type kAuto
}
Power Vera_Ward.Shell.Shell_Wall
{
	Name Shell_Wall
	DisplayName ShellWallName
	Type kToggle
}
Power Vera_Pool.Flight.Hover
{
	Name Hover
	Type kToggle
}
Power Vera_Pool.Flight.Glide
{
	Name Glide
	Type kToggle
}
Power Vera_Pool.Flight.Soar
{
	Name Soar
	Type kToggle
}
Power Vera_Pool.Leap.Hop
{
	Name Hop
	Type kClick
}
Power Vera_Pool.Leap.Bound
{
	Name Bound
	Type kClick
}
Power Vera_Pool.Sealed.Seal
{
	Name Seal
	Type kClick
}
Power Vera_Epic.Storm.Gale
{
	Name Gale
	Type kClick
}
Power Vera_Epic.Tempest.Squall
{
	Name Squall
	Type kClick
}
Power inherent.inherent.Rest
{
	Name Rest
	Type kClick
}
)";

// Level indices at which the schedules grant one more.
inline void pushAll(int** list, std::initializer_list<int> values) {
    // Values are appended, so the list has to start out empty to hold just these.
    for (int v : values) eaiPush(list, v);
}

// The player and its data; the unit tests' fixture and the screens' pictures both use it.
class LevelPlayer {
public:
    // Saving comes first, because later steps overwrite these globals. The category pointers need
    // the loaded dictionary, and own() needs the created character, so neither can move up.
    void make() {
        savedDict_ = g_PowerDictionary;
        savedSchedules_ = g_Schedules;
        savedExperience_ = g_ExperienceTables;
        // The saved copies share their list pointers with the globals, so both globals are reset
        // to empty ones before anything is pushed; otherwise the pushes would reach the saved
        // lists.
        g_Schedules = LevelSchedulesFile{};
        g_ExperienceTables = ExperienceTableFile{};
        charkit::loadPowerTexts(kCategories, kSets, kPowers);
        if (!chareval_GetContext()) chareval_Init();
        charkit::installLinks();
        LevelSchedules& s = g_Schedules.powers;
        // A repeated value grants several at the same level: up to index 1 there are three powers,
        // from 0, 0 and 1.
        pushAll(&s.piPower, {0, 0, 1, 3, 5, 7, 9});
        // Up to index 1 nothing is granted, up to 2 two slots, and up to 4 five (2, 2, 4, 4, 4).
        // The slot tests rely on these counts.
        pushAll(&s.piAssignableBoost, {2, 2, 4, 4, 4, 6, 8, 8, 8});
        // The first pool opens at 5, so the pool button is absent at 4 and shown at 5.
        pushAll(&s.piPoolPowerSet, {5, 13});
        pushAll(&s.piEpicPowerSet, {6});
        // One level a hundred points.
        for (int i = 0; i < kExperienceLevels; ++i) eaiPush(&g_ExperienceTables.powers.piRequired, i * 100);
        packetStartup(0);
        // A fresh input packet keeps an earlier test's commands out of what sent() reads.
        commNewInputPacket();
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        cls.pchName = "Class_Veraviri";
        const char* names[4] = {"Vera_Blast", "Vera_Ward", "Vera_Pool", "Vera_Epic"};
        // The index is the column: 0 primary, 1 secondary, 2 pool, 3 epic.
        for (int i = 0; i < 4; ++i) cls.pcat[i] = category(names[i]);
        c = me->pchar;
        // The character is given the address of cls, a member, so this object has to outlive it.
        character_Create(c, me, nullptr, &cls);
        c->entity = me;
        // No power is bought in either set here; tests that need some call buy().
        primary = own("Vera_Blast.Spark");
        secondary = own("Vera_Ward.Shell");
        GameCmdServices game = commGameCmdServices();
        // Kept before the handler is replaced, so unmake() can install the original services
        // again.
        savedGame_ = game;
        // The character's own level-up, as its subsystem installs it.
        game.characterApplyLevelUp = [] {
            // The handler captures nothing and finds the character through the own player, which
            // must therefore be set whenever it is called.
            Character* ch = entPlayerPtr()->pchar;
            ch->level += 1;
            ch->buildLevels[ch->currentBuild] = ch->level;
            // Runs after the level is raised, so the grant sees the new one: from 1 it works at 2.
            character_GrantAutoIssuePowers(ch);
        };
        commSetGameCmdServices(game);
        // The screens' choices and slot records point at sets and powers, so none may carry over
        // from another character.
        powerListResetForTests();
        levelPowerResetForTests();
        levelSpecResetForTests();
        dialogClearQueue(0);
        uiFx_ClearAll();
        // Art handles kept by the drawing modules belong to the art book of one test.
        infoDrawResetForTests();
        scrollBarResetArtForTests();
        menuSetGame();
    }
    // Screen state goes before the character it points to, and the character before the power
    // definitions it uses.
    void unmake() {
        infoDrawResetForTests();
        scrollBarResetArtForTests();
        dialogClearQueue(0);
        uiFx_ClearAll();
        fadingText_ClearAll();
        levelSpecResetForTests();
        levelPowerResetForTests();
        powerListResetForTests();
        commSetGameCmdServices(savedGame_);
        character_Destroy(c);
        entSetOwnPlayer(nullptr);
        entResetForTests();
        commNewInputPacket();
        // Has to come before the dictionary is restored below, so that it frees the definitions
        // loaded by make() and not the saved ones.
        charkit::freePowers();
        // The pushed lists are freed while the globals still hold them; after the restore their
        // pointers would be lost.
        eaiDestroy(&g_Schedules.powers.piPower);
        eaiDestroy(&g_Schedules.powers.piAssignableBoost);
        eaiDestroy(&g_Schedules.powers.piPoolPowerSet);
        eaiDestroy(&g_Schedules.powers.piEpicPowerSet);
        eaiDestroy(&g_ExperienceTables.powers.piRequired);
        g_Schedules = savedSchedules_;
        g_ExperienceTables = savedExperience_;
        g_PowerDictionary = savedDict_;
    }

    static const PowerCategory* category(const char* name) { return charkit::category(name); }
    static const BasePowerSet* set(const char* full) { return charkit::set(full); }
    static const BasePower* power(const char* full) { return charkit::power(full); }
    PowerSet* own(const char* full) { return character_AddPowerSet(set(full), c); }
    Power* buy(PowerSet* ps, const char* full) { return character_BuyPower(ps, c, power(full)); }
    // The character at a level index with the experience of another.
    void at(int level, int experienceLevel) {
        // Set directly, without the level-up handler, so no automatic power is granted on the way.
        c->level = level;
        c->buildLevels[c->currentBuild] = level;
        // Matches the table's hundred points a level: at(9, 10) gives level index 9 with 1000
        // points, exactly what index 10 requires.
        c->experience = experienceLevel * 100;
    }
    // The caller owns the copy and must release it with pktFree. The input packet itself is not
    // consumed and goes on filling until commNewInputPacket.
    static Packet* sent() { return vtrtest::receivedCopy(commInputPacket()); }
    static bool nothingSent() {
        Packet* p = sent();
        const bool empty = pktEnd(p);
        pktFree(p);
        return empty;
    }
    // The queue is searched by displayed text, so the key is localized first.
    static bool dialogShown(const char* key) { return dialogInQueue(localizedPrintf(key), nullptr); }

    Entity* me = nullptr;
    Character* c = nullptr;
    CharacterClass cls{};
    PowerSet* primary = nullptr;
    PowerSet* secondary = nullptr;
    PowerDictionary savedDict_{};
    LevelSchedulesFile savedSchedules_{};
    ExperienceTableFile savedExperience_{};
    GameCmdServices savedGame_{};
};

class LevelFixture : public creationtest::CreationFixture, public LevelPlayer {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        art("checkbar_frame_lg_L_bulb.tga", 20, 20);
        for (const char* a : {"next_button_L.tga", "next_button_R.tga", "next_locked_button_L.tga",
                              "next_locked_button_R.tga"})
            art(a, 40, 40);
        for (const char* a : {"next_fade_tail_L.tga", "next_fade_tail_R.tga", "next_locked_fade_tail_L.tga",
                              "next_locked_fade_tail_R.tga"})
            art(a, 20, 20);
        // Comes after the base set-up and the art, and is undone before the base's tear-down.
        make();
    }
    void TearDown() override {
        unmake();
        CreationFixture::TearDown();
    }
};

}  // namespace leveltest
