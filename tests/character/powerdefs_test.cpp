// Power definition records: the rows of every table (order, storage, pairs, hidden rows,
// defaults with BOOL -1 as "not given"), the value lists, and the look-ups by name and by a
// power's position in its set.
#include "character/powerdefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "character/powerdict.h"
#include "core/earray.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenstore.h"

namespace {

// The record size belongs with the rows because a row holds only an offset, and nothing in the
// table says where the record ends.
struct Table {
    const char* name;
    const ParseTableRow* rows;
    size_t recordSize;
};

const Table kTables[] = {
    {"PowerCategory", ParsePowerCategory, sizeof(PowerCategory)},
    {"BasePowerSet", ParseBasePowerSet, sizeof(BasePowerSet)},
    {"BasePower", ParseBasePower, sizeof(BasePower)},
    {"PowerCustomFX", ParsePowerCustomFX, sizeof(PowerCustomFX)},
    {"PowerVar", ParsePowerVar, sizeof(PowerVar)},
    {"AttribModTemplate", ParseAttribModTemplate, sizeof(AttribModTemplate)},
    {"SuppressPair", ParseSuppressPair, sizeof(SuppressPair)},
    {"PowerDictionary", ParsePowerDictionary, sizeof(PowerDictionary)},
};

// Ignored rows and the opening and closing braces store nothing, so their offsets must not count
// in layout or default checks.
bool isDataRow(const ParseTableRow& row) {
    int type = tokenTypeOf(row.type);
    return type != TOK_IGNORE && type != TOK_START && type != TOK_END;
}

// Bytes of one element of the row's storage in the record, and of all of it.
size_t elementBytes(const ParseTableRow& row) {
    // Lists and indirect values keep a pointer in the record whatever their element type is, so
    // this test comes before the look at the type.
    if (row.type & (EARRAY | INDIRECT)) return sizeof(void*);
    switch (tokenTypeOf(row.type)) {
        case TOK_U8:
        case TOK_BOOL:
        case TOK_CONDRGB_X:
            return 1;
        // Types not named above are taken as four bytes wide. A new in-place type of another width
        // needs its own case here, or the overlap and alignment checks would measure it wrongly.
        default:
            return 4;
    }
}
// For an in-place array, param is the number of elements: three floats take 3 * 4 = 12 bytes. A
// list or an indirect array is one pointer, and param must not multiply it.
size_t storageBytes(const ParseTableRow& row) {
    bool inPlaceArray = (row.type & FIXED_ARRAY) && !(row.type & (EARRAY | INDIRECT));
    return inPlaceArray ? elementBytes(row) * size_t(row.param) : elementBytes(row);
}

// Returns the first row with exactly this name, case included, or -1. An empty keyword finds the
// first hidden row, which the member list checks further down use.
int findRow(const ParseTableRow* table, const char* keyword) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (table[i].name && std::strcmp(table[i].name, keyword) == 0) return i;
    }
    return -1;
}

// Works in two passes. The first gives every byte of a record to the row that stores there, and
// the second checks that each alternative keyword points at storage owned by a matching first
// keyword.
TEST(PowerTables, RowsFitTheirRecordAndOnlyPairedKeywordsShareStorage) {
    for (const Table& t : kTables) {
        // One slot for each byte of the record, holding the index of the row that owns it, or -1
        // while it is free.
        std::vector<int> owner(t.recordSize, -1);
        for (int i = 0; !parseRowIsEnd(t.rows[i]); ++i) {
            const ParseTableRow& row = t.rows[i];
            if (!isDataRow(row)) continue;
            size_t bytes = storageBytes(row);
            // Has to be an ASSERT: the loop below writes to owner up to this end, and a row
            // reaching past the record would write outside the vector.
            ASSERT_LE(row.offset + bytes, t.recordSize) << t.name << "." << row.name;
            // A row must start at a multiple of its element size, so a pointer begins at a
            // multiple of sizeof(void*) and a four-byte value at a multiple of 4.
            EXPECT_EQ(row.offset % elementBytes(row), 0u)
                << t.name << "." << row.name;
            if (tokenTypeOf(row.type) == TOK_BOOL) {
                EXPECT_NE(row.subtable, nullptr) << t.name << "." << row.name << " takes true/false";
            }
            // Alternative keywords share storage on purpose, so they take no bytes here and wait
            // for the second pass.
            if (row.type & REDUNDANTNAME) continue;
            for (size_t b = row.offset; b < row.offset + bytes; ++b) {
                // The message is built only on failure, when owner[b] holds a real row. The index
                // -1 is therefore never used to read the table.
                EXPECT_EQ(owner[b], -1) << t.name << "." << row.name << " overlaps "
                                        << t.rows[owner[b]].name;
                owner[b] = i;
            }
        }
        // A second keyword writes where a first keyword of the same type does.
        for (int i = 0; !parseRowIsEnd(t.rows[i]); ++i) {
            const ParseTableRow& row = t.rows[i];
            if (!(row.type & REDUNDANTNAME)) continue;
            int first = owner[row.offset];
            // An alternative keyword whose storage nobody owns would make first -1, and the next
            // lines would read in front of the table.
            ASSERT_GE(first, 0) << t.name << "." << row.name;
            // Owning the byte is not enough: the alternative must start at the same offset, not
            // somewhere inside a wider field.
            EXPECT_EQ(t.rows[first].offset, row.offset) << t.name << "." << row.name;
            // The two flags are masked out because they concern how a keyword is written, and a
            // pair may differ there. Everything else, type and storage included, has to agree.
            EXPECT_EQ(t.rows[first].type & ~(REDUNDANTNAME | STRUCTPARAM),
                      row.type & ~(REDUNDANTNAME | STRUCTPARAM))
                << t.name << "." << row.name;
        }
    }
}

// Compares each table's keywords as one string, so a row that is added, dropped, renamed or moved
// makes the test fail. Change the expected text only together with the table.
TEST(PowerTables, RowsKeepTheOrderTheCacheSchemaCovers) {
    // "-" is a hidden row, "<fx>" the visual-effects rows; braces and END rows left out.
    const std::string fx =
        "AttackBits BlockBits WindUpBits HitBits DeathBits ActivationBits DeactivationBits "
        "InitialAttackBits ContinuingBits ConditionalBits ActivationFX DeactivationFX AttackFX "
        "HitFX WindUpFX BlockFX DeathFX InitialAttackFX ContinuingFX ContinuingFX1 ContinuingFX2 "
        "ContinuingFX3 ContinuingFX4 ConditionalFX ConditionalFX1 ConditionalFX2 ConditionalFX3 "
        "ConditionalFX4 ModeBits FramesBeforeHit SeqBits cast_anim hit_anim deathanimbits "
        "AttachedAnim AttachedFxName TravellingProjectileEffect AttachedToVictimFxName "
        "TimeBeforePunchHits TimeBeforeMissileSpawns DelayedHit TogglePower AttackFrames "
        "NonInterruptFrames InitialFramesBeforeHit InitialAttackFXFrameDelay ProjectileSpeed "
        "InitialFramesBeforeBlock IgnoreAttackTimeErrors FramesBeforeBlock FXImportant "
        "PrimaryTint SecondaryTint";
    struct Case {
        const ParseTableRow* rows;
        std::string keywords;
    };
    // The effects rows appear in both the power and the theme table, so both expectations reuse
    // one text. In a power they follow VisualFX, and in a theme they stand between DisplayName and
    // Palette.
    const Case cases[] = {
        {ParsePowerCategory,
         "SourceFile Name DisplayName DisplayHelp DisplayShortHelp PowerSets - Available"},
        {ParseBasePowerSet,
         "SourceFile FullName Name System Shared DisplayName DisplayHelp DisplayShortHelp "
         "IconName CostumeKeys CostumeParts SetBuyRequires SetBuyRequiresFailedText "
         "ShowInInventory ShowInManage ShowInInfo SpecializeAt SpecializeRequires Powers - "
         "Available AIMaxLevel AIMinRankCon AIMaxRankCon MinDifficulty MaxDifficulty "
         "ForceLevelBought"},
        {ParseBasePower,
         "FullName CRCFullName SourceFile Name SourceName System AutoIssue AutoIssueSaveLevel "
         "Free DisplayName DisplayHelp DisplayShortHelp DisplayCasterHelp "
         "DisplayCasterShortHelp DisplayTargetHelp DisplayTargetShortHelp DisplayAttackerAttack "
         "DisplayAttackerAttackFloater DisplayAttackerHit DisplayVictimHit DisplayConfirm "
         "FloatRewarded DisplayPowerDefenseFloat IconName FXName Type NumAllowed AttackTypes "
         "BuyRequires ActivateRequires SlotRequires TargetRequires RewardRequires "
         "AuctionRequires RewardFallback Accuracy NearGround TargetNearGround "
         "CastableAfterDeath CastThroughHold CastThroughSleep CastThroughStun "
         "CastThroughTerrorize ToggleIgnoreHold ToggleIgnoreSleep ToggleIgnoreStun "
         "IgnoreLevelBought ShootThroughUntouchable InterruptLikeSleep AIReport EffectArea "
         "MaxTargetsHit Radius Arc BoxOffset BoxSize Range RangeSecondary TimeToActivate "
         "RechargeTime ActivatePeriod EnduranceCost InsightCost IdeaCost TimeToConfirm "
         "SelfConfirm ConfirmRequires DestroyOnLimit StackingUsage NumCharges MaxNumCharges "
         "UsageTime MaxUsageTime Lifetime MaxLifetime LifetimeInGame MaxLifetimeInGame "
         "InterruptTime TargetVisibility Target TargetSecondary EntsAutoHit EntsAffected "
         "TargetsThroughVisionPhase BoostsAllowed GroupMembership ModesRequired ModesDisallowed "
         "AIGroups AttribMod IgnoreStrength IgnoreStr ShowBuffIcon ShowInInventory ShowInManage "
         "ShowInInfo Deletable Tradeable MaxBoosts DoNotSave DoesNotExpire "
         "BoostIgnoreEffectiveness BoostAlwaysCountForSet BoostTradeable BoostCombinable "
         "BoostBoostable BoostUsePlayerLevel BoostAccountBound BoostCatalystConversion "
         "BoostLicenseLevel "
         "MinSlotLevel MaxSlotLevel MaxBoostLevel Var ToggleDroppable TogglesDroppable "
         "StrengthsDisallowed ProcMainTargetOnly AnimMainTargetOnly HighlightEval HighlightIcon "
         "HighlightRing TravelSuppression PreferenceMultiplier DontSetStance PointValue "
         "PointMultiplier ChainIntoPower InstanceLocked IsEnvironmentHit ShuffleTargets "
         "ForceLevelBought RefreshesOnActivePlayerChange PowerRedirector Cancelable "
         "IgnoreToggleMaxDistance ServerTrayPriority AbusiveBuff PositionCenter "
         "PositionDistance PositionHeight PositionYaw FaceTarget VisualFX " +
             fx + " CustomFX"},
        {ParsePowerCustomFX, "Token AltTheme SourceFile Category DisplayName " + fx + " Palette"},
        {ParsePowerVar, "Index Name Min Max"},
        {ParseAttribModTemplate,
         "Name DisplayAttackerHit DisplayVictimHit DisplayFloat DisplayAttribDefenseFloat "
         "ShowFloaters Attrib Aspect BoostIgnoreDiminishing Target Table Scale ApplicationType "
         "Type Delay Period Chance CancelOnMiss CancelEvents NearGround AllowStrength "
         "AllowResistance UseMagnitudeResistance UseDurationResistance AllowCombatMods "
         "UseMagnitudeCombatMods UseDurationCombatMods BoostTemplate Requires PrimaryStringList "
         "SecondaryStringList CasterStackType StackType StackLimit StackKey Duration "
         "DurationExpr Magnitude MagnitudeExpr RadiusInner RadiusOuter Suppress "
         "IgnoreSuppressErrors ContinuingBits ContinuingFX ConditionalBits ConditionalFX "
         "CostumeName Power Reward Params EntityDef PriorityListDefense PriorityListOffense "
         "PriorityListPassive PriorityList DisplayOnlyIfNotZero MatchExactPower "
         "VanishEntOnTimeout DoNotTint KeepThroughDeath DelayEval BoostModAllowed EvalFlags "
         "ProcsPerMinute"},
        {ParseSuppressPair, "Event Seconds Always"},
    };
    for (const Case& c : cases) {
        std::string seen;
        // Only the opening and closing rows are passed over. Hidden rows count through their "-",
        // so moving one is noticed as well.
        for (int i = 0; !parseRowIsEnd(c.rows[i]); ++i) {
            int type = tokenTypeOf(c.rows[i].type);
            if (type == TOK_START || type == TOK_END) continue;
            if (!seen.empty()) seen += ' ';
            seen += c.rows[i].name[0] ? c.rows[i].name : "-";
        }
        EXPECT_EQ(seen, c.keywords);
    }
}

// Checks which text closes a record and which fields can stand on its opening line. An end of "\n"
// means that the whole record is written on one line.
TEST(PowerTables, RecordEndsAndOpeningLines) {
    struct Case {
        const ParseTableRow* rows;
        const char* end;            // the END row's name
        const char* openingFields;  // STRUCTPARAM rows in order
    };
    const Case cases[] = {
        {ParsePowerCategory, "}", "Name"},    {ParseBasePowerSet, "}", "FullName"},
        {ParseBasePower, "}", "FullName"},    {ParsePowerCustomFX, "End", "Token"},
        {ParsePowerVar, "\n", "Index Name Min Max"},
        {ParseAttribModTemplate, "}", ""},    {ParseSuppressPair, "\n", "Event Seconds Always"},
    };
    for (const Case& c : cases) {
        std::string opening;
        const char* end = nullptr;
        for (int i = 0; !parseRowIsEnd(c.rows[i]); ++i) {
            if (tokenTypeOf(c.rows[i].type) == TOK_END) end = c.rows[i].name;
            // Joins the opening fields in table order, which is the order their values take in the
            // file: a variable is written as index, name, minimum, maximum.
            if (c.rows[i].type & STRUCTPARAM) opening += std::string(opening.empty() ? "" : " ") + c.rows[i].name;
        }
        // Without this check, a table that has lost its END row would go on to a less helpful text
        // comparison.
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(end, c.end);
        EXPECT_EQ(opening, c.openingFields);
    }
    // The theme's token and category are pooled texts.
    EXPECT_TRUE(ParsePowerCustomFX[findRow(ParsePowerCustomFX, "Token")].type & POOL_STRING);
    EXPECT_TRUE(ParsePowerCustomFX[findRow(ParsePowerCustomFX, "Category")].type & POOL_STRING);
}

// Every row's value after StructInitFields: the listed defaults, 0 (or nothing) elsewhere.
void expectDefaults(const ParseTableRow* table, size_t size,
                    const std::map<std::string, double>& defaults) {
    // The record starts out filled with 0x5A bytes and not zeros, so a field that the
    // initialisation forgets shows up as a wrong value and cannot pass as a default of 0.
    std::vector<unsigned char> bytes(size, 0x5A);
    void* rec = bytes.data();
    StructInitFields(size, rec, table);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (!isDataRow(row)) continue;
        // Looked up by keyword, so both names of a shared field are checked and a default other
        // than 0 must be listed under each. Hidden rows have an empty name and fall back to 0.
        auto it = defaults.find(row.name);
        double expected = it == defaults.end() ? 0.0 : it->second;
        double value = 0;
        if (row.type & (EARRAY | INDIRECT)) {
            // Pointers reduce to 0 for null and 1 for anything else. A list or text must therefore
            // start out null, and a leftover 0x5A pattern would count as 1.
            value = *reinterpret_cast<void* const*>(static_cast<char*>(rec) + row.offset) ? 1 : 0;
        } else if (row.type & FIXED_ARRAY) {
            // Adds up absolute values so that elements of opposite sign cannot cancel: -1 and 1
            // give 2, not 0.
            for (int e = 0; e < int(row.param); ++e)
                value += std::fabs(tokenTypeOf(row.type) == TOK_F32
                                       ? tokenStoreGetFloat(i, table, rec, e)
                                       : double(tokenStoreGetU8(i, table, rec, e)));
        } else {
            switch (tokenTypeOf(row.type)) {
                case TOK_BOOL:
                case TOK_U8:
                    value = tokenStoreGetU8(i, table, rec, 0);
                    // A one-byte field is read back unsigned and can never equal -1, so a listed
                    // -1 stands for the "not given" marker here.
                    if (expected < 0) expected = kBoolNotGiven;
                    break;
                case TOK_F32:
                    value = tokenStoreGetFloat(i, table, rec, 0);
                    break;
                default:
                    value = tokenStoreGetInt(i, table, rec, 0);
            }
        }
        // The loop has no early exit, so one run reports every wrong default of a table by its
        // keyword.
        EXPECT_EQ(value, expected) << row.name;
    }
}

TEST(PowerTables, DefaultsWithBoolMinusOneAsNotGiven) {
    // TimeBeforePunchHits and TimeBeforeMissileSpawns store into FramesBeforeHit, and
    // NonInterruptFrames into AttackFrames. They have to be listed with the same -1 although they
    // are not separate fields.
    const std::map<std::string, double> fx = {
        {"FramesBeforeHit", -1},     {"TimeBeforePunchHits", -1}, {"TimeBeforeMissileSpawns", -1},
        {"AttackFrames", -1},        {"NonInterruptFrames", -1},  {"InitialFramesBeforeHit", -1},
    };
    // Not const because the effects defaults are merged in afterwards. A -1 on TargetNearGround,
    // ShowBuffIcon or ForceLevelBought means different things by row type: the marker in a byte
    // field, a plain -1 in an integer.
    std::map<std::string, double> power = {
        {"NumAllowed", 1},     {"TargetNearGround", -1},      {"DestroyOnLimit", 1},
        {"ShowBuffIcon", -1},  {"ShowInInventory", 1},        {"ShowInManage", 1},
        {"ShowInInfo", 1},     {"MaxBoosts", 6},              {"BoostTradeable", 1},
        {"BoostCombinable", 1}, {"BoostLicenseLevel", 999},   {"MinSlotLevel", -3},
        {"MaxSlotLevel", 49},  {"MaxBoostLevel", 50},         {"PreferenceMultiplier", 1},
        {"ForceLevelBought", -1}, {"AbusiveBuff", 1},         {"FaceTarget", 1},
    };
    // insert leaves keys that already exist alone, so an effects keyword added to the list above
    // would win over the shared value.
    power.insert(fx.begin(), fx.end());
    expectDefaults(ParseBasePower, sizeof(BasePower), power);
    expectDefaults(ParsePowerCustomFX, sizeof(PowerCustomFX), fx);
    expectDefaults(ParseBasePowerSet, sizeof(BasePowerSet),
                   {{"ShowInInventory", 1}, {"ShowInManage", 1}, {"ShowInInfo", 1},
                    {"ForceLevelBought", -1}});
    // An empty map still checks the whole table: every field of these records has to start at 0 or
    // null.
    expectDefaults(ParsePowerCategory, sizeof(PowerCategory), {});
    expectDefaults(ParsePowerVar, sizeof(PowerVar), {});
    expectDefaults(ParseSuppressPair, sizeof(SuppressPair), {});
    // Left out: Target kAffected (4), Type kMagnitude (1), StackType kReplace (3), StackLimit 2.
    expectDefaults(ParseAttribModTemplate, sizeof(AttribModTemplate),
                   {{"ShowFloaters", 1},
                    {"Target", kModTarget_Affected},
                    {"Type", kModType_Magnitude},
                    {"AllowStrength", 1},
                    {"AllowResistance", 1},
                    {"UseMagnitudeResistance", -1},
                    {"UseDurationResistance", -1},
                    {"AllowCombatMods", 1},
                    {"UseMagnitudeCombatMods", -1},
                    {"UseDurationCombatMods", -1},
                    {"StackType", kStackType_Replace},
                    {"StackLimit", 2},
                    {"StackKey", -1},
                    {"Duration", kModDuration_Instant},
                    {"RadiusInner", -1},
                    {"RadiusOuter", -1}});
}

// Lists the alternative keywords by name and checks which one of each pair carries the flag. The
// layout test accepts any pairing that fits, and this one fixes the intended partner.
TEST(PowerTables, SecondKeywordsAndHiddenRows) {
    struct Pair {
        const ParseTableRow* rows;
        const char* second;
        const char* first;
    };
    // Several keywords may share one first keyword: TimeBeforePunchHits and
    // TimeBeforeMissileSpawns both go to FramesBeforeHit. Each gets its own line, and the first
    // column always holds the flagged one.
    const Pair pairs[] = {
        {ParseBasePower, "InsightCost", "IdeaCost"},
        {ParseBasePower, "DisplayCasterHelp", "DisplayHelp"},
        {ParseBasePower, "DisplayCasterShortHelp", "DisplayShortHelp"},
        {ParseBasePower, "IgnoreStr", "IgnoreStrength"},
        {ParseBasePower, "DoesNotExpire", "BoostIgnoreEffectiveness"},
        {ParseBasePower, "TogglesDroppable", "ToggleDroppable"},
        {ParseBasePower, "SeqBits", "ModeBits"},
        {ParsePowerCustomFX, "SeqBits", "ModeBits"},
        {ParseBasePower, "cast_anim", "AttackBits"},
        {ParseBasePower, "hit_anim", "HitBits"},
        {ParseBasePower, "deathanimbits", "DeathBits"},
        {ParseBasePower, "AttachedAnim", "ActivationBits"},
        {ParseBasePower, "AttachedFxName", "ActivationFX"},
        {ParseBasePower, "TravellingProjectileEffect", "AttackFX"},
        {ParseBasePower, "AttachedToVictimFxName", "HitFX"},
        {ParseBasePower, "TimeBeforePunchHits", "FramesBeforeHit"},
        {ParseBasePower, "TimeBeforeMissileSpawns", "FramesBeforeHit"},
        {ParseBasePower, "NonInterruptFrames", "AttackFrames"},
        {ParseBasePower, "ContinuingFX1", "ContinuingFX"},
        {ParseBasePower, "ConditionalFX1", "ConditionalFX"},
        {ParseAttribModTemplate, "Power", "Reward"},
        {ParseAttribModTemplate, "PriorityList", "PriorityListPassive"},
    };
    for (const Pair& p : pairs) {
        int second = findRow(p.rows, p.second), first = findRow(p.rows, p.first);
        // A keyword that is not found gives -1, so both indexes are checked before they are used
        // to read the table.
        ASSERT_GE(second, 0) << p.second;
        ASSERT_GE(first, 0) << p.first;
        EXPECT_TRUE(p.rows[second].type & REDUNDANTNAME) << p.second;
        EXPECT_FALSE(p.rows[first].type & REDUNDANTNAME) << p.first;
        EXPECT_EQ(p.rows[second].offset, p.rows[first].offset) << p.second;
    }

    // A cost given as InsightCost is the IdeaCost.
    BasePower power{};
    // Goes through the parser and not just the offsets: the text "3" set under the alternative
    // name must arrive as 3.0 in the shared member.
    ParserSetFieldByName(ParseBasePower, "InsightCost", "3", &power, nullptr);
    EXPECT_EQ(power.fInsightCost, 3.0f);

    // The first field of the effects block is VisualFX in a power and SourceFile in a theme.
    EXPECT_EQ(ParseBasePower[findRow(ParseBasePower, "VisualFX")].offset,
              offsetof(BasePower, fx.pchSourceFile));
    EXPECT_EQ(ParsePowerCustomFX[findRow(ParsePowerCustomFX, "SourceFile")].offset,
              offsetof(PowerCustomFX, fx.pchSourceFile));
    EXPECT_EQ(tokenTypeOf(ParsePowerCustomFX[findRow(ParsePowerCustomFX, "SourceFile")].type),
              TOK_CURRENTFILE_X);

    // The resolved member lists are hidden, pointer-sized lists of records owned elsewhere.
    int sets = findRow(ParsePowerCategory, "");
    // The empty name finds the hidden row. This works because each of these two tables has a
    // single one, shown as "-" in the order test; another one placed before it would be picked up
    // instead.
    int powers = findRow(ParseBasePowerSet, "");
    ASSERT_GE(sets, 0);
    ASSERT_GE(powers, 0);
    // Checks that the hidden row describes the member that look-ups walk, and not some other list
    // of the record.
    EXPECT_EQ(ParsePowerCategory[sets].offset, offsetof(PowerCategory, ppPowerSets));
    EXPECT_EQ(ParseBasePowerSet[powers].offset, offsetof(BasePowerSet, ppPowers));
    for (const ParseTableRow& row : {ParsePowerCategory[sets], ParseBasePowerSet[powers]}) {
        // The link type marks elements that are only referred to. A struct type here would instead
        // treat the sets and powers as part of the record.
        EXPECT_EQ(tokenTypeOf(row.type), TOK_LINK_X);
        EXPECT_TRUE(row.type & EARRAY);
    }
}

// "a b=1 c=2": a and b are 1, c is 2.
std::map<std::string, int> expectedNames(const std::string& desc) {
    // Repeating a name overwrites its earlier value, so the map size is the number of distinct
    // names, and the caller compares that with the row count.
    std::map<std::string, int> names;
    // Names wait here until a word with a value arrives. In "kChar=0 kCone=1" nothing waits, while
    // in "kPowers kPower Powers Power=0" three names wait and then all four become 0.
    std::vector<std::string> pending;
    std::istringstream in(desc);
    std::string word;
    while (in >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) {
            pending.push_back(word);
            continue;
        }
        pending.push_back(word.substr(0, eq));
        // The number is everything after the equals sign, signs included, so kInstant=-1 gives -1.
        // Words left over at the end without a value would be dropped without notice, so each list
        // has to finish with one.
        for (const std::string& name : pending) names[name] = std::stoi(word.substr(eq + 1));
        pending.clear();
    }
    return names;
}

// Checks both directions: each expected name must give its value, and the row count must equal the
// number of names. An added or repeated row therefore fails even if all expected names are still
// right.
TEST(PowerTables, EveryValueListHoldsItsNamesAndNoOthers) {
    struct Case {
        const char* list;
        const StaticDefine* defines;
        const char* names;
    };
    const Case cases[] = {
        {"Bool", ParseBool, "false kFalse=0 true kTrue=1"},
        {"System", ParsePowerSystem, "kPowers kPower Powers Power=0"},
        {"Type", ParsePowerType, "kClick=0 kAuto=1 kToggle=2 kBoost=3 kInspiration=4 kGlobalBoost=5"},
        {"AIReport", ParseAIReport, "kAlways=0 kNever=1 kHitOnly=2 kMissOnly=3"},
        {"EffectArea", ParseEffectArea,
         "kCharacter kChar=0 kCone=1 kSphere=2 kLocation=3 kVolume=4 kNamedVolume=5 kMap=6 "
         "kRoom=7 kTouch=8 kBox=9"},
        {"TargetVisibility", ParseTargetVisibility, "kLineOfSight=0 kNone=1"},
        {"TargetType", ParseTargetType,
         "kNone=0 kCaster=1 kPlayer=2 kPlayerHero=3 kPlayerVillain=4 kDeadPlayer=5 "
         "kDeadPlayerFriend=6 kDeadPlayerFoe=7 kTeammate=8 kDeadTeammate=9 "
         "kDeadOrAliveTeammate=10 kEnemy kVillain=11 kDeadVillain=12 kNPC=13 "
         "kDeadOrAliveFriend=14 kDeadFriend=15 kFriend=16 kDeadOrAliveFoe=17 kDeadFoe=18 kFoe=19 "
         "kLocation=20 kAny=21 kTeleport=22 kDeadOrAliveMyPet=23 kDeadMyPet=24 kMyPet=25 "
         "kMyOwner=26 kMyCreator=27 kMyCreation=28 kDeadMyCreation=29 kDeadOrAliveMyCreation=30 "
         "kLeaguemate=31 kDeadLeaguemate=32 kDeadOrAliveLeaguemate=33 kPosition=34"},
        {"CastableAfterDeath", ParseCastableAfterDeath,
         "AliveOnly kAliveOnly=0 DeadOnly kDeadOnly=1 DeadOrAlive kDeadOrAlive=2 false=0 true=1"},
        {"ShowInInventory", ParseShowPowerSetting,
         "Never kNever=0 Default kDefault=1 Always kAlways=2 IfUsable kIfUsable=3 IfOwned "
         "kIfOwned=4 false=0 true=1"},
        {"ToggleDroppable", ParseToggleDroppable,
         "kSometimes Sometimes=0 kAlways Always=1 kFirst First=2 kLast Last=3 kNever Never=4"},
        {"ModTarget", ParseModTarget,
         "kCaster kSelf=0 kCastersOwnerAndAllPets kSelfsOwnerAndAllPets=1 kFocus=2 "
         "kFocusOwnerAndAllPets=3 kAffected kTarget=4 kAffectedsOwnerAndAllPets "
         "kTargetsOwnerAndAllPets=5 kMarker=6"},
        {"Aspect", ParseModAspect,
         "kCurrent kCur=0 kMaximum kMax=4 kStrength kStr=8 kResistance kRes=12 kAbsolute "
         "kCurrentAbsolute kAbs kCurAbs=16"},
        {"ApplicationType", ParseModApplicationType,
         "kOnTick=0 kOnActivate=1 kOnDeactivate=2 kOnExpire=3 kOnEnable kOnIncarnateEquip=4 "
         "kOnDisable kOnIncarnateUnequip=5"},
        {"ModType", ParseModType,
         "kDuration=0 kMagnitude=1 kConstant=2 kExpression=3 kSkillMagnitude=4"},
        {"CasterStackType", ParseCasterStackType, "kIndividual=0 kCollective=1"},
        {"StackType", ParseStackType,
         "kStack=0 kIgnore=1 kExtend=2 kReplace=3 kOverlap=4 kStackThenIgnore=5 kRefresh=6 "
         "kRefreshToCount=7 kMaximize=8 kSuppress=9"},
        {"Duration", ParseModDuration, "kInstant=-1 kUntilKilled=999999 kUntilShutOff=999999"},
        {"PowerEvent", ParsePowerEvent,
         "Activate=0 ActivateAttackClick=1 Attacked=2 AttackedNoException=3 Helped=4 Hit=5 "
         "Miss=6 EndActivate=7 AttackedByOther=8 AttackedByOtherClick=9 HelpedByOther=10 "
         "HitByOther=11 HitByFriend=12 HitByFoe=13 MissByOther=14 MissByFriend=15 MissByFoe=16 "
         "Damaged=17 Healed=18 Stunned Stun=19 Immobilized Immobilize=20 Held=21 Sleep=22 "
         "Terrorized Terrorize=23 Confused Confuse=24 Untouchable=25 Intangible=26 "
         "OnlyAffectsSelf=27 AnyStatus=28 Knocked=29 Defeated=30 MissionObjectClick=31 Moved=32 "
         "Defiant=33"},
        {"SuppressAlways", ParseSuppressAlways, "WhenInactive=0 Always=1"},
    };
    for (const Case& c : cases) {
        std::map<std::string, int> names = expectedNames(c.names);
        int rows = 0;
        // Starts at the second row because the first is the list's header and not a name. A null
        // key marks the end.
        for (const StaticDefine* row = c.defines + 1; row->key; ++row) ++rows;
        // An EXPECT, so the look-ups below still run after a wrong count and help to show which
        // name is missing.
        EXPECT_EQ(rows, int(names.size())) << c.list;
        for (const auto& [name, value] : names) {
            const char* text = StaticDefineLookup(c.defines, name.c_str());
            // Stops before the conversion, since building a string from a null pointer for
            // std::stoi is undefined.
            ASSERT_NE(text, nullptr) << c.list << " " << name;
            // Values are stored as text, so they are compared as numbers, and the list's way of
            // writing them does not matter.
            EXPECT_EQ(std::stoi(text), value) << c.list << " " << name;
        }
    }
    // A ShowInInventory of true is Default.
    EXPECT_STREQ(StaticDefineLookup(ParseShowPowerSetting, "TRUE"), "1");
}

// ---- Look-ups ----

TEST(PowerLookups, VariablesAndModifiersAreFoundByNameInAnyCase) {
    // Heat has index 2 but is pushed second, at position 1. The look-up must return the number
    // stored in the variable, and these values tell the two apart.
    PowerVar heat{"Heat", 2, 0, 10}, chill{"Chill", 0, 0, 0};
    // The unnamed modifier has a null name and comes first, so the search must step over it. The
    // two spellings of Burn show that the first match wins.
    AttribModTemplate unnamed{}, burn{}, burnAgain{};
    burn.pchName = "Burn";
    burnAgain.pchName = "BURN";
    BasePower power{};
    eaPush(&power.ppVars, &chill);
    eaPush(&power.ppVars, &heat);
    eaPush(&power.ppTemplates, &unnamed);
    eaPush(&power.ppTemplates, &burn);
    eaPush(&power.ppTemplates, &burnAgain);

    EXPECT_EQ(basePower_GetVarIndex(&power, "heat"), 2);
    EXPECT_EQ(basePower_GetVarIndex(&power, "Chill"), 0);
    EXPECT_EQ(basePower_GetVarIndex(&power, "Gust"), -1);
    // A null name is a valid question with the answer -1, the same as for a name that no variable
    // has.
    EXPECT_EQ(basePower_GetVarIndex(&power, nullptr), -1);
    EXPECT_EQ(basePower_GetAttribMod(&power, "burn"), &burn);
    EXPECT_EQ(basePower_GetAttribMod(&power, "Soak"), nullptr);
    // A null power gives null, so callers need not check it before asking for a modifier.
    EXPECT_EQ(basePower_GetAttribMod(nullptr, "Burn"), nullptr);

    // Frees the pointer arrays only. The variables and modifiers are locals of this test and must
    // not be freed.
    eaDestroy(&power.ppVars);
    eaDestroy(&power.ppTemplates);
}

// A set keeps one array per property, indexed by the power's position in the set. The arrays may
// be shorter than the list of powers, so each getter needs a fallback for positions without a
// value.
TEST(PowerLookups, PerPowerSetValuesFallBackOutsideTheArrays) {
    BasePowerSet set{};
    for (int v : {1, 4}) eaiPush(&set.piAvailable, v);
    // The second value is a stored 0. It is inside the array but reads as 9999, so for this
    // property 0 counts as no limit given.
    for (int v : {20, 0}) eaiPush(&set.piAIMaxLevel, v);
    // These four lists get one value each, so position 1 is inside the first two arrays and
    // outside the rest. A getter that checked the length of the wrong array would show up there.
    eaiPush(&set.piAIMinRankCon, 3);
    eaiPush(&set.piAIMaxRankCon, 5);
    eaiPush(&set.piMinDifficulty, 1);
    eaiPush(&set.piMaxDifficulty, 7);
    BasePower power{};
    power.psetParent = &set;

    struct Case {
        const BasePowerSet* set;
        int index;
        int available, aiMaxLevel, minRank, maxRank, minDifficulty, maxDifficulty;
    };
    // Columns follow the getters called below. The fallbacks differ: 0 for the available level, 2
    // for the lowest difficulty, -9999 for the lowest rank and 9999 for the upper limits. Index -1
    // and a missing parent set must give the same values as an index past the end.
    const Case cases[] = {
        {&set, 0, 1, 20, 3, 5, 1, 7},
        {&set, 1, 4, 9999, -9999, 9999, 2, 9999},  // a stored AIMaxLevel of 0 reads 9999
        {&set, 2, 0, 9999, -9999, 9999, 2, 9999},
        {&set, -1, 0, 9999, -9999, 9999, 2, 9999},
        {nullptr, 0, 0, 9999, -9999, 9999, 2, 9999},
    };
    for (const Case& c : cases) {
        // Set anew for each case because the last one has no parent set. The getters go through
        // this pointer and id.ipow, never through the set's list of powers, which stays empty
        // here.
        power.psetParent = c.set;
        power.id.ipow = c.index;
        EXPECT_EQ(basePower_GetAvailable(&power), c.available) << c.index;
        EXPECT_EQ(basePower_GetAIMaxLevel(&power), c.aiMaxLevel) << c.index;
        EXPECT_EQ(basePower_GetAIMinRankCon(&power), c.minRank) << c.index;
        EXPECT_EQ(basePower_GetAIMaxRankCon(&power), c.maxRank) << c.index;
        EXPECT_EQ(basePower_GetMinDifficulty(&power), c.minDifficulty) << c.index;
        EXPECT_EQ(basePower_GetMaxDifficulty(&power), c.maxDifficulty) << c.index;
    }
    // The set is a local, but its arrays were allocated by the pushes, so each one is released by
    // hand.
    for (int** list : {&set.piAvailable, &set.piAIMaxLevel, &set.piAIMinRankCon,
                       &set.piAIMaxRankCon, &set.piMinDifficulty, &set.piMaxDifficulty})
        eaiDestroy(list);
}

// EXPECT_EQ on floats is meant to be exact, so the conversion must round to these very values and
// not just come close. 90 degrees is half of pi, and -45 keeps its sign as minus a quarter of pi.
TEST(PowerLookups, FileDegreesBecomeRadians) {
    EXPECT_EQ(basePower_RadiansFromDegrees(90.0f), 1.5707964f);
    EXPECT_EQ(basePower_RadiansFromDegrees(0.0f), 0.0f);
    EXPECT_EQ(basePower_RadiansFromDegrees(180.0f), 3.1415927f);
    EXPECT_EQ(basePower_RadiansFromDegrees(-45.0f), -0.7853982f);
}

}  // namespace
