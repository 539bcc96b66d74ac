// The entity field words, the requires context and its vocabulary, and the combat context with
// its power parameters, over stand-in entities, invented definitions and the defines built from
// the invented attribute names.
#include "character/chareval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/combateval.h"
#include "character/rewardtoken.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "core/estring.h"
#include "textparser/eval.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::Reports;
using chartest::TestWorld;

// The top of a context's stack as "i:34", "f:33.2" or "s:hero".
std::string top(EvalContext* ctx) {
    // types and values run in parallel, so n - 1 is the top of both. The peeks leave the value on
    // the stack, and the test for an empty stack keeps n - 1 from becoming -1.
    const int n = eaSize(&ctx->types);
    if (!n) return "empty";
    switch (ctx->types[n - 1]) {
    case kEvalInt:
        return "i:" + std::to_string(evalPeekInt(ctx));
    case kEvalFloat: {
        char text[32];
        std::snprintf(text, sizeof text, "f:%g", double(evalPeekFloat(ctx)));
        return text;
    }
    case kEvalString:
        return std::string("s:") + static_cast<const char*>(ctx->values[n - 1]);
    default:
        return "?";
    }
}

// A list of words that lives as long as the holder.
struct Words {
    explicit Words(const std::vector<std::string>& words) : texts(words) {
        // Takes the pointers from the member copy, not from the parameter, which is often a
        // temporary list. texts must not change after this, or the pointers in list would go
        // stale.
        for (const std::string& w : texts) eaPush(&list, w.c_str());
    }
    ~Words() { eaDestroy(&list); }
    std::vector<std::string> texts;
    const char** list = nullptr;
};

class Vocabulary : public ::testing::Test {
protected:
    // The defines, the words and the operators are set up once for the whole suite, and its tests
    // share the same two contexts. Whatever a test leaves in a context, such as a variable, a
    // function or an error text, can still be there for the next one, so a test has to remove what
    // it adds.
    static void SetUpTestSuite() {
        chartest::buildDataDefines();
        chareval_Init();
        combateval_RegisterOperators();
    }
    static void TearDownTestSuite() { chartest::destroyDataDefines(); }

    void SetUp() override {
        cls.pchName = "Ravoni_Blaster";
        origin.pchName = "Vorali";
        hero.c.characterClass = &cls;
        hero.c.origin = &origin;
    }

    // The value one field word pushes for an entity.
    std::string field(Entity* e, const char* word) {
        EvalContext* ctx = chareval_GetContext();
        // Cleared so that the size check proves the word pushed exactly one value, whatever the
        // call before left behind.
        evalClearStacks(ctx);
        chareval_EntityField(e, ctx, word);
        EXPECT_EQ(eaSize(&ctx->types), 1) << word;
        return top(ctx);
    }
    int eval(const char* text, const Character* c) { return chareval_EvalString(text, c, nullptr); }

    LivePowers powers;
    TestWorld world;
    CharacterClass cls{};
    CharacterOrigin origin{};
    Entity* heroEnt = world.add(true);
    HeldCharacter hero{heroEnt};
};

TEST_F(Vocabulary, FieldWordsReadTheEntityItsPlayerDataAndItsCharacter) {
    Character& c = hero.c;
    chartest::TestEntity& t = world.at(heroEnt);
    // Levels are stored from 0 and pushed from 1: level 0 gives 1 and combatLevel 6 gives 7.
    // securitylevel reads the level of the current build, 11 + 1 = 12, and maxsecuritylevel the
    // highest of the builds, 30 + 1 = 31.
    c.level = 0;
    c.combatLevel = 6;
    entity_SwitchBuild(heroEnt, 2);
    c.buildLevels[2] = 11;
    c.buildLevels[5] = 30;
    c.attrCur.fHitPoints = 33.2f;
    c.attrMax.fHitPoints = 100;
    // The current absorb stays 0 while kAbsorb still pushes 11, so this word reads the maximum,
    // 10.5, and rounds it up.
    c.attrMax.fAbsorb = 10.5f;
    c.attrCur.fEndurance = 5;
    c.attrMax.fEndurance = 0;  // no maximum: 0, not a division by zero
    c.attrStrength.fHitPoints = 1.5f;
    c.attrCur.fDamageType[0] = 7;
    c.allegiance = 3;
    c.playerTypeByLocation = 1;
    t.facts.levelingPactId = 12;
    t.facts.accessLevel = 4;
    t.facts.supergroupId = 77;
    t.facts.gender = 3;
    t.facts.alignment = 3;
    t.facts.hasCostume = 1;
    // The entity and its player data hold different body types, 1 and 4, which shows the source of
    // each word: curcostume follows the entity, costume the player data.
    t.facts.costumeBodyType = 1;
    t.facts.supergroupRank = 2;
    t.refText = "ent:5:91";
    t.hasPlayer = true;
    t.playerData.playerType = 1;
    t.playerData.playerSubType = 2;
    t.playerData.dizavozirnProgress = 1;
    t.playerData.supergroupMode = 1;
    // InTaskforce pushes this state as it is, 3, not a plain 1, so a text should test it as
    // nonzero and not compare it with 1.
    t.playerData.taskForceState = 3;
    t.playerData.hasCostume = 1;
    t.playerData.costumeBodyType = 4;
    const struct {
        const char* word;
        const char* pushed;
    } cases[] = {
        {"level", "i:1"},
        {"LEVEL", "i:1"},
        {"combatlevel", "i:7"},
        {"securitylevel", "i:12"},
        {"maxsecuritylevel", "i:31"},
        {"levelingpact", "i:12"},
        {"accesslevel", "i:4"},
        {"Supergroup", "i:77"},
        {"kHitPoints", "i:34"},  // 33.2 of 100, rounded up
        {"kHitPoints%", "i:34"},
        {"kAbsorb", "i:11"},
        {"kEndurance", "i:0"},
        {"ispet", "i:0"},
        {"InTaskforce", "i:3"},
        {"origin", "s:Vorali"},
        {"entref", "s:ent:5:91"},
        {"gender", "s:female"},
        {"type", "s:villain"},
        {"typebylocation", "s:villain"},
        {"subtype", "s:rogue"},
        {"dizavozirnprogress", "s:tutorial"},
        {"alignment", "s:vigilante"},
        {"allyID", "s:villain"},
        {"group", "s:NoGroup"},
        {"enttype", "s:player"},
        {"costume", "s:huge"},  // the player data's costume in use
        {"curcostume", "s:female"},
        {"SupergroupRank", "i:2"},
        {"SupergroupMode", "i:1"},
        {"reputation", "i:0"},
        {"CanEnterHeroZone", "i:1"},  // subtype 2
        {"CanEnterVillainZone", "i:1"},
        {"CanEnterRoreduzaroZone", "i:0"},
        {"CanEnterRoreduzaroTutorial", "i:1"},
        {"rank", "s:Ravoni_Blaster"},
        {"archetype", "s:Ravoni_Blaster"},
        {"cur.kHitPoints", "f:33.2"},
        {"max.kHitPoints", "f:100"},
        {"Maximum.kHitPoints", "f:100"},
        {"str.kHitPoints", "f:1.5"},
        {"Nimbaro.kHitPoints", "f:33.2"},  // any other start reads the current set
        {"Rend", "f:7"},                   // a name whose value is no number: offset 0
    };
    for (const auto& k : cases) EXPECT_EQ(field(heroEnt, k.word), k.pushed) << k.word;
}

TEST_F(Vocabulary, WithoutAnEntityEachFieldPushesItsDefaultAndAnUnknownWordIsReported) {
    // The defaults differ by word and a few look like real answers: a missing entity has alignment
    // hero and supergroup rank -1, while its type is unknown.
    const struct {
        const char* word;
        const char* pushed;
    } cases[] = {
        {"level", "i:0"},           {"type", "s:unknown"},       {"origin", "s:unknown"},
        {"alignment", "s:hero"},    {"maxsecuritylevel", "i:0"}, {"gender", "s:undefined"},
        {"allyID", "s:other"},      {"SupergroupRank", "i:-1"},  {"rank", "s:unknown"},
        {"costume", "s:unknown"},   {"subtype", "s:normal"},     {"cur.kHitPoints", "f:0"},
        {"kHitPoints", "i:0"},      {"typebylocation", "s:unknown"},
    };
    for (const auto& k : cases) EXPECT_EQ(field(nullptr, k.word), k.pushed) << k.word;

    // An entity without a character: the highest level reads 1; a critter has no costume word.
    Entity* critter = world.add();
    world.at(critter).facts.kind = kEntityKindCritter;
    EXPECT_EQ(field(critter, "maxsecuritylevel"), "i:1");
    EXPECT_EQ(field(critter, "enttype"), "s:critter");
    EXPECT_EQ(field(critter, "curcostume"), "s:unknown");
    // An entity without player data counts as hero, unlike no entity at all, which gives unknown.
    EXPECT_EQ(field(critter, "type"), "s:hero");

    EvalContext* ctx = chareval_GetContext();
    EXPECT_EQ(field(heroEnt, "Nimbaro"), "i:0");
    // An unknown word still pushes 0, so the stack stays in step, and leaves its message in the
    // context. It is freed below, or a later test could find it.
    ASSERT_NE(ctx->error, nullptr);
    EXPECT_NE(std::strstr(ctx->error, "couldn't understand 'Nimbaro'"), nullptr);
    estrDestroy(&ctx->error);
}

TEST_F(Vocabulary, DollarWordsComparisonsAndTheWordsOfAText) {
    // Stored level 9 is shown as 10, which just meets the bound; 8 is shown as 9 and fails, and no
    // character gives level 0.
    hero.c.level = 9;
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
    hero.c.level = 8;
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 0);
    EXPECT_EQ(eval("$level 10 >=", nullptr), 0);

    Reports reports;
    // Empty, blank and badly quoted texts all give 0 before anything is evaluated, so they leave
    // no report. A null word list further down also gives 0, but does report.
    EXPECT_EQ(eval("", &hero.c), 0);
    EXPECT_EQ(eval("   \t ", &hero.c), 0);
    EXPECT_EQ(eval("1 \"unclosed", &hero.c), 0);
    EXPECT_EQ(reports.count(), 0u) << "nothing ran";
    EXPECT_EQ(eval("1\n0 &&", &hero.c), 1);  // the second line is not read
    EXPECT_EQ(eval("\"1\"", &hero.c), 1);

    // 99 words sum to 50; the 100th pushes 1; a 101st "+" would make 51.
    std::string text = "1";
    // One word plus 49 pairs gives 1 + 49 * 2 = 99 words. With the added 1 that makes 100, the
    // most a text may hold: the stack then has 50 and 1, and the top one, 1, is returned.
    for (int i = 0; i < 49; ++i) text += " 1 +";
    EXPECT_EQ(eval((text + " 1").c_str(), &hero.c), 1);
    EXPECT_TRUE(reports.saw("Evaluator found 2 items on the stack after evaluating, expects 1."));
    EXPECT_EQ(eval((text + " 1 +").c_str(), &hero.c), 1);  // still two items: the + is cut
    EXPECT_EQ(chareval_Eval(nullptr, Words({"1", "1", "+", "1", "+"}).list, &hero.c), 3);
    reports.clear();
    EXPECT_EQ(chareval_Eval("defs/nimbo.powers", nullptr, &hero.c), 0);
    EXPECT_TRUE(reports.saw("expected a whole number but found nothing"));
}

TEST_F(Vocabulary, ALevelScopeShowsItsLevelWithoutWritingItAndEnds) {
    hero.c.level = 8;
    {
        // The scope takes the level in its stored form, so 9 is shown as 10. It lays a view over
        // the character and does not write into it, and an inner scope brings back the outer view
        // when it ends.
        CharEvalLevelScope judged(&hero.c, 9);
        EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
        EXPECT_EQ(hero.c.level, 8) << "the character is not written";
        {
            CharEvalLevelScope inner(&hero.c, 2);
            EXPECT_EQ(eval("$level 3 ==", &hero.c), 1);
        }
        EXPECT_EQ(eval("$level 10 ==", &hero.c), 1) << "the outer view comes back";
    }
    EXPECT_EQ(eval("$level 9 ==", &hero.c), 1);
}

TEST_F(Vocabulary, RequiresOperatorsAnswerForTheBoundCharacter) {
    Character& c = hero.c;
    chartest::TestEntity& t = world.at(heroEnt);
    static const uint32_t badgeStates[] = {0, kBadgeOwnedBit, 0};
    static RewardToken silver{"Silver_Key", 5, 1234};
    static RewardToken gold{"Gold_Key", 9, 99};
    RewardToken** tokensA = nullptr;
    RewardToken** tokensB = nullptr;
    // Gold_Key goes into one list and Silver_Key into the other, so the token words find both only
    // if they search the two lists.
    eaPush(&tokensA, &gold);
    eaPush(&tokensB, &silver);
    t.hasPlayer = true;
    t.playerData.badgeStates = badgeStates;
    t.playerData.badgeStateCount = 3;
    t.playerData.tokenLists[0] = tokensA;
    t.playerData.tokenLists[1] = tokensB;
    t.playerData.flags = kPlayerFlagFreeRespec;
    CharServices services = charServices();
    services.badgeDefCount = [] { return 3; };
    services.badgeDef = [](int i, CharBadgeDef* out) {
        static const CharBadgeDef defs[] = {
            {"Vorlo_Badge", 0, 1, 0}, {"Quanti_Badge", 1, 2, 0}, {"Hidden_Badge", 2, 2, 1}};
        *out = defs[i];
        return true;
    };
    services.highestBadgeIndex = [] { return 2; };
    charSetServices(services);

    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &c);
    Power* scorch = powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    Power* second = powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    Power* sear = powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Sear"), flame, 0, nullptr);
    // Sear stays unusable but is put on the toggle list below: it fails enabledpower? and passes
    // ToggleActive?, while Scorch does the opposite, so the two words cannot be reading the same
    // state.
    scorch->bUsable = second->bUsable = 1;
    eaPush(&scorch->ppSlots, boost_Create(LivePowers::power("Boosts.Quenti_Set.Quenti_Acc"), 0,
                                          scorch, 0, 0, nullptr, 0, nullptr, 0));
    CharPowerListItem toggle{nullptr, sear};
    c.activeToggles = &toggle;
    character_AddMode(&c, 1);  // Raid_Defender_Mode
    // Free slots are the size less what is used: boosts 3 - 1 = 2, inspirations 2 * 2 - 0 = 4,
    // recipes 10 - 4 = 6.
    c.boostInventorySize = 3;
    c.boosts[1] = reinterpret_cast<Boost*>(&toggle);  // occupied (never read)
    c.inspirationCols = 2;
    c.inspirationRows = 2;
    c.recipeCapacity = 10;
    c.recipeUsed = 4;
    c.eventCounts[2] = 6;

    // Text to result for one character. Pool.Leaping is owned though the test never added it,
    // since it is one of the shared sets a player starts with. silver_key shows that the case of a
    // name does not matter, and ownPower? accepts a set's name as well as a power's.
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"Quanti_Badge BadgeOwned?", int(kBadgeOwnedBit)},  // true as a condition
        {"Quanti_Badge BadgeOwned? 1 ==", 0},  // the owned bit is bit 31
        {"Vorlo_Badge owns?", 0},
        {"badgecount 1 ==", 1},  // the hidden badge does not count
        {"Silver_Key TokenOwned?", 1},
        {"silver_key TokenVal> 5 ==", 1},
        {"Silver_Key TokenTime> 1234 ==", 1},
        {"Gold_Key TokenOwned?", 1},
        {"Brass_Key TokenOwned?", 0},
        {"kRaid_Defender_Mode mode?", 1},
        {"kRaid_Attacker_Mode mode?", 0},
        {"Arcane_Blast.Flame powerset?", 1},
        {"Pool.Leaping powerset?", 1},
        {"Arcane_Guard.Ward powerset?", 0},
        {"Arcane_Blast.Flame.Scorch enabledpower?", 1},
        {"Arcane_Blast.Flame.Sear enabledpower?", 0},
        {"arcane_blast.flame.sear ToggleActive?", 1},
        {"Arcane_Blast.Flame.Scorch ToggleActive?", 0},
        {"Arcane_Blast.Flame.Scorch ownPower?", 1},
        {"Arcane_Blast.Flame ownPower?", 1},
        {"Epic.Storm.Gale ownPower?", 0},
        {"Arcane_Blast.Flame.Scorch ownPowerNum? 2 ==", 1},
        {"Boost EmptySlots> 2 ==", 1},
        {"INSPIRATION EmptySlots> 4 ==", 1},
        {"recipe EmptySlots> 6 ==", 1},
        {"HasFreespec? 64 ==", 1},
        {"Quenti_Acc BoostsSlotted>", 1},
        {"Attacked EventCount> 6 ==", 1},
        {"Activate EventTime>", 0},
        {"locale system> LOCALE_ID_ENGLISH eq", 1},
        {"mapname> Unknown eq", 1},
        {"OnFlashback? isPvPMap? ||", 0},
        {"now 0 >", 1},
        {"Nimbaro stat> 0 ==", 1},
    };
    Reports reports;
    for (const auto& k : cases) EXPECT_EQ(eval(k.text, &c), k.result) << k.text;
    EXPECT_EQ(reports.texts(), std::vector<std::string>{});

    // Misses report and push 0.
    const struct {
        const char* text;
        const char* report;
    } misses[] = {
        {"boosts EmptySlots>", "the category 'boosts'"},
        {"Nimbaro BadgeOwned?", "owns a badge named 'Nimbaro'"},
        {"Nimbaro mode?", "expected a power mode but found the word 'Nimbaro'"},
        {"Arcane_Blast.Nimbo powerset?", "power set full name but found the word"},
        {"Arcane_Blast.Flame.Nimbo enabledpower?", "power full name but found the word"},
        {"ToggleActive?", "expected a power full name but found nothing"},
        {"Nimbo.Nimbo ownPower?", "couldn't understand 'Nimbo.Nimbo'"},
        {"Nimbaro EventTime>", "expected a power event name but found the word 'Nimbaro'"},
        {"Nimbaro system>", "expected a valid parameter but found the word 'Nimbaro'"},
    };
    for (const auto& m : misses) {
        reports.clear();
        EXPECT_EQ(eval(m.text, &c), 0) << m.text;
        EXPECT_TRUE(reports.saw(m.report)) << m.text << ": " << ::testing::PrintToString(reports.texts());
    }

    // toggle is a local, and boosts[1] is its address dressed up as a boost. hero is destroyed
    // after this body ends, so both must be unhooked first or its cleanup could follow them.
    c.activeToggles = nullptr;
    c.boosts[1] = nullptr;
    eaDestroy(&tokensA);
    eaDestroy(&tokensB);
    charSetServices(CharServices{});
}

TEST_F(Vocabulary, OwnerWordsFollowTheOwnerAndTokensOfACritterAreItsCharacters) {
    Entity* petEnt = world.add();
    HeldCharacter pet{petEnt};
    pet.c.level = 2;
    hero.c.level = 19;
    EXPECT_EQ(eval("level owner> 3 ==", &pet.c), 1);  // no owner: itself
    world.at(petEnt).owner = world.ref(heroEnt);
    EXPECT_EQ(eval("level owner> 20 ==", &pet.c), 1);
    world.at(heroEnt).gone = true;  // the owner left the client: no entity
    EXPECT_EQ(eval("level owner> 0 ==", &pet.c), 1);
    // char> goes by the bound character, not its owner: the pet is still there and still counts as
    // a pet with its owner gone.
    EXPECT_EQ(eval("ispet char>", &pet.c), 1);

    static RewardToken mark{"Ruzo_Mark", 3, 0};
    eaPush(&pet.c.rewardTokens, &mark);
    // The token is on the character's own list, which is read only for a critter; for this kind of
    // entity it has no effect.
    EXPECT_EQ(eval("Ruzo_Mark TokenOwned?", &pet.c), 0);  // not a critter
    world.at(petEnt).facts.kind = kEntityKindCritter;
    EXPECT_EQ(eval("Ruzo_Mark TokenVal> 3 ==", &pet.c), 1);
    eaDestroy(&pet.c.rewardTokens);
}

TEST_F(Vocabulary, AnEvaluationStartedInsideAnotherIsRefusedWithZero) {
    EvalContext* ctx = chareval_GetContext();
    static const Character* s_c;
    s_c = &hero.c;
    evalAddFunction(
        ctx, "Nested>",
        [](EvalContext* c) { evalPushInt(c, chareval_EvalString("1", s_c, nullptr) + 5); }, 0, 1, 0);
    Reports reports;
    // The inner run is refused and gives 0, so the word pushes 0 + 5 = 5. Had it run, the result
    // would be 1 + 5 = 6.
    EXPECT_EQ(eval("Nested> 5 ==", &hero.c), 1);
    EXPECT_TRUE(reports.saw("cannot run while another one is running"));
    evalRemoveFunction(ctx, "Nested>");
}

// ---- The combat context ----

float combat(EvalContext* ctx, const std::vector<std::string>& words) {
    // Runs words directly on a combat context, so the caller must have set the variables they
    // need; the calls through combateval_EvalBasePower pass source and power instead. The pending
    // error is sent on last, so that Reports can see it.
    Words w(words);
    evalClearStacks(ctx);
    evalExecuteArray(ctx, w.list);
    const float result = evalPopFloat(ctx);
    chareval_ReportPending(ctx, nullptr);
    return result;
}

TEST_F(Vocabulary, CombatWordsReadTheSourceTheTargetAndThePower) {
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    Words distance({"distance"});
    // With no target the distance is the largest float, so a test for being in range fails instead
    // of passing at 0.
    EXPECT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch, distance.list), FLT_MAX);

    static Entity* s_target;
    s_target = world.add();
    world.at(heroEnt).facts.position[0] = 0;
    world.at(s_target).facts.position[0] = 3;
    world.at(s_target).facts.position[1] = 4;
    CharServices services = charServices();
    // Stands in for the missing target: the calls go on passing null, and distance now gives
    // sqrt(3 * 3 + 4 * 4) = 5.
    services.customizationPreviewTarget = [] { return s_target; };
    charSetServices(services);
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch, distance.list), 5.0f);
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch,
                                             Words({"4", "target.TeamSize>"}).list),
                    1.0f);
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch,
                                             Words({"level", "source>"}).list),
                    1.0f);

    // Scorch: Radius 60, Arc 90 (1.5707964 once loaded).
    BasePower cone = *scorch;
    // The arc is stored in radians and read in degrees: 1.5707963 * 180 / pi = 90. The fields are
    // changed on a copy so the loaded Scorch keeps its own values.
    cone.fArc = 1.5707963f;
    cone.fRechargeTime = 8;
    cone.fEnduranceCost = 5;
    cone.fAccuracy = 1.2f;
    cone.iMaxTargetsHit = 10;
    eaiPush(&cone.pAttackTypes, 3);
    eaiPush(&cone.pAttackTypes, 4);
    Reports reports;
    const struct {
        const char* word;
        float value;
    } cases[] = {
        {"arc", 90.0f},         {"ARC", 90.0f},         {"radius", 60.0f},
        {"rechargetime", 8.0f}, {"endurancecost", 5.0f}, {"accuracy", 1.2f},
        {"maxtargetshit", 10},  {"range", 0.0f},        {"areafactor", 4.059946f},
    };
    for (const auto& k : cases) {
        EXPECT_NEAR(combateval_EvalBasePower(heroEnt, nullptr, &cone,
                                             Words({k.word, "power.base>"}).list),
                    k.value, 1e-4)
            << k.word;
    }
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, &cone,
                                             Words({"power.attacktypecount>"}).list),
                    2.0f);
    EXPECT_EQ(reports.count(), 0u);  // "range" is unknown without a report

    // Boosted through an owned power: its owner's strengths.
    EvalContext* ctx = combateval_GetContext();
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &hero.c);
    Power* owned = powerset_AddPower(&cone, flame, 0, nullptr);
    // Cost and recharge time are divided by their strength, with 0.0001 as the smallest divisor,
    // so a strength of 0 gives 5 / 0.0001 = 50000 rather than a division by zero. Accuracy is
    // multiplied, 1.2 * 2 = 2.4, and so is radius, by the range strength: 60 * 1.5 = 90.
    hero.c.attrStrength.fEnduranceDiscount = 0;
    hero.c.attrStrength.fRechargeTime = 0;
    hero.c.attrStrength.fAccuracy = 2;
    hero.c.attrStrength.fRange = 1.5f;
    evalSetPointerVar(ctx, "BasePower", &cone);
    evalSetPointerVar(ctx, "Power", owned);
    EXPECT_FLOAT_EQ(combat(ctx, {"endurancecost", "power.boosted>"}), 5.0f / 0.0001f);
    EXPECT_FLOAT_EQ(combat(ctx, {"rechargetime", "power.boosted>"}), 8.0f / 0.0001f);
    EXPECT_FLOAT_EQ(combat(ctx, {"accuracy", "power.boosted>"}), 2.4f);
    EXPECT_FLOAT_EQ(combat(ctx, {"radius", "power.boosted>"}), 90.0f);
    evalRemovePointerVar(ctx, "Power");
    // Without an owned power there are no strengths to apply, and the word gives 0, not the base
    // 1.2.
    EXPECT_FLOAT_EQ(combat(ctx, {"accuracy", "power.boosted>"}), 0.0f);
    // owned was made from cone, a local of this test, so it leaves the hero before cone goes.
    powerset_RemovePower(flame, owned);
    evalRemovePointerVar(ctx, "BasePower");

    combateval_DeclareToHitOperands();
    combateval_DeclareResultOperands();
    combateval_DeclareChanceOperands();
    EXPECT_FLOAT_EQ(combat(ctx, {"@ToHit", "@Chance", "+", "@AlwaysHit", "+"}), 0.0f);
    EXPECT_EQ(reports.count(), 0u);
    eaiDestroy(&cone.pAttackTypes);
    charSetServices(CharServices{});
}

// A run binds its character's entity and drops "Task" again when either was changed in between,
// while runs with nothing changed in between keep the binding they made.
TEST_F(Vocabulary, BindingsChangedBetweenRunsAreMadeAgain) {
    EvalContext* ctx = chareval_GetContext();
    Entity* otherEnt = world.add(true);
    HeldCharacter other{otherEnt};
    // Levels 20 and 3 lie on either side of the bound 10, so each result shows whose entity the
    // run was bound to.
    hero.c.level = 19;
    other.c.level = 2;
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
    evalSetPointerVar(ctx, "Entity", otherEnt);
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1) << "the hero again, not the entity set between";
    EXPECT_EQ(eval("$level 10 >=", &other.c), 0);
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
    int task = 0;
    // Only the address matters here; the next run drops the variable, so what a caller puts in
    // Task between runs does not last.
    evalSetPointerVar(ctx, "Task", &task);
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);
    EXPECT_FALSE(evalGetPointerVar(ctx, "Task", nullptr));
    evalRemovePointerVar(ctx, "entity");
    EXPECT_EQ(eval("$level 10 >=", &hero.c), 1);

    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");
    EvalContext* combat = combateval_GetContext();
    Words level({"level", "source>"});
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch, level.list), 20.0f);
    evalSetPointerVar(combat, "Source", otherEnt);
    evalSetPointerVar(combat, "Power", &task);
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(heroEnt, nullptr, scorch, level.list), 20.0f);
    EXPECT_FALSE(evalGetPointerVar(combat, "Power", nullptr));
    EXPECT_FLOAT_EQ(combateval_EvalBasePower(otherEnt, nullptr, scorch, level.list), 3.0f);
}

}  // namespace
