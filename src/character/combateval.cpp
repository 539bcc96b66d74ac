// The combat context, its vocabulary and the power parameter words.
#include "character/combateval.h"
#include "core/standin.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "character/character.h"
#include "character/chareval.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "system/error.h"
#include "textparser/eval.h"

namespace {

// Runs power expressions in one shared evaluator context, g_combat. Registration creates the
// context and ties operator names to handlers, and has to come first: without it the declare calls
// do nothing and a run gives 0. A run binds the target, source and base power as pointer
// variables, clears the stacks, executes the words and pops one number. Handlers find their
// entities through those variables rather than through arguments, so an answer depends on what was
// bound last. The modifier test wraps such a run and sets a theme name around it.
constexpr char kSource[] = "Source";
constexpr char kTarget[] = "Target";
constexpr char kPowerVar[] = "Power";
constexpr char kBasePowerVar[] = "BasePower";
// Degrees per radian, as the definition files' arcs were turned into radians.
constexpr float kDegreesPerRadian = 180.0f * 0.3183098861837907f;
// Keeps a boosted endurance cost finite when the discount strength is 0.
constexpr float kEnduranceDiscountFloor = 0.0001f;

EvalContext* g_combat;

// The order must match kParameterWords: parameterOf returns a position in that table and
// pushParameter casts it to this enum. "radius" sits at position 6, which is kRadius; a word
// inserted in one list only would shift every later answer.
enum Parameter : int {
    kRechargeTime,
    kActivatePeriod,
    kActivateTime,
    kEnduranceCost,
    kAccuracy,
    kEffectAreaWord,
    kRadius,
    kArc,
    kMaxTargetsHit,
    kAreaFactor,
    kCategoryName,
    kPowerSetName,
    kPowerName,
};

constexpr const char* kParameterWords[] = {
    "rechargetime", "activateperiod", "activatetime", "endurancecost", "accuracy",
    "effectarea",   "radius",         "arc",          "maxtargetshit", "areafactor",
    "categoryname", "powersetname",   "powername",      nullptr,
};

// Indexed by the numeric value of eEffectArea, so the order is fixed by that enum. The ten words
// cover 0 to 9; pushParameter pushes the integer 0 for a value outside them.
constexpr const char* kEffectAreaWords[] = {"Character", "Cone", "Sphere", "Location", "Volume",
                                            "NamedVolume", "Map", "Room", "Touch", "Box"};

// The parameter a word names (case ignored), or -1.
int parameterOf(const char* word) {
    static const nocase::WordIndex s_index(kParameterWords);
    return s_index.find(word);
}

// Var is a template argument, so each name gets its own function and its own static s_ref. That is
// why the names are arrays with static storage: a string literal cannot be a template argument.
// The result is null without a context or when the variable is not found.
template <const char* Var>
Entity* bound(EvalContext* ctx) {
    static EvalPointerVarRef s_ref{Var};
    void* e = nullptr;
    return ctx && evalGetPointerVarRef(ctx, &s_ref, &e) ? static_cast<Entity*>(e) : nullptr;
}

// A requires operator applied to the entity of Var.
template <const char* Var, CharEntityOp Op>
void on(EvalContext* ctx) {
    // The entity is passed on untested and may be null, so Op has to cope with that.
    Op(ctx, bound<Var>(ctx));
}

// The operand is popped only to keep the stack balanced; its value is ignored. A bound entity
// counts as a team of one, a missing one as 0.
template <const char* Var>
void opTeamSize(EvalContext* ctx) {
    evalPopFloat(ctx);
    evalPushInt(ctx, bound<Var>(ctx) ? 1 : 0);
}

// An entity without a creator reference answers for itself, so the field is then read from the
// entity. A null entity skips the hook and is handed on as null.
void opCreatorField(EvalContext* ctx, Entity* e) {
    const char* word = evalPopString(ctx);
    Entity* creator = e && VTR_CALL_HOOK(charEntityLinks(), creatorRef, e)
                          ? charEntCreator(e)
                          : e;
    chareval_EntityField(creator, ctx, word);
}

void opDistance(EvalContext* ctx) {
    Entity* source = bound<kSource>(ctx);
    Entity* target = bound<kTarget>(ctx);
    // With either end missing the distance is the largest float, so a test for being within some
    // range fails, where 0 would pass it.
    if (!source || !target) return evalPushFloat(ctx, FLT_MAX);
    const CharEntityFacts a = charEntFacts(source);
    const CharEntityFacts b = charEntFacts(target);
    const float dx = a.position[0] - b.position[0];
    const float dy = a.position[1] - b.position[1];
    const float dz = a.position[2] - b.position[2];
    // Straight-line distance over all three axes: offsets of 3, 4 and 0 give 5.
    evalPushFloat(ctx, std::sqrt(dx * dx + dy * dy + dz * dz));
}

void opIsFriend(EvalContext* ctx) {
    const Character* target = charEntCharacter(bound<kTarget>(ctx));
    const Character* source = charEntCharacter(bound<kSource>(ctx));
    bool (*isFriend)(const Character*, const Character*) = VTR_HOOK_MEMBER(charRuleLinks(), targetIsFriend);
    // The target goes in as the first argument and the source as the second. A missing character
    // on either side, or no installed rule, gives 0.
    evalPushInt(ctx, target && source && isFriend && isFriend(target, source) ? 1 : 0);
}

// Unlike bound, this does not test ctx, so it must be called with a real context, as the operator
// handlers are.
const BasePower* boundBasePower(EvalContext* ctx) {
    static EvalPointerVarRef s_ref{kBasePowerVar};
    void* p = nullptr;
    return evalGetPointerVarRef(ctx, &s_ref, &p) ? static_cast<const BasePower*>(p) : nullptr;
}

// combateval_EvalBasePower leaves "Power" unbound, so during its runs this gives null and
// power.boosted> pushes 0.
const Power* boundPower(EvalContext* ctx) {
    static EvalPointerVarRef s_ref{kPowerVar};
    void* p = nullptr;
    return evalGetPointerVarRef(ctx, &s_ref, &p) ? static_cast<const Power*>(p) : nullptr;
}

// A base value divided by a strength; a strength of 0 divides by the floor.
float divided(float value, float strength) {
    // A base value of 10 at strength 2 gives 5; at strength 0 it gives about 100000 instead of
    // infinity.
    return value / (strength != 0.0f ? strength : kEnduranceDiscountFloor);
}

// Every path pushes exactly one value, which is what the operators are registered with. An unknown
// word, no base power, or the boosted form without a bound power gives the integer 0.
void pushParameter(EvalContext* ctx, const char* word, bool boosted) {
    const BasePower* base = boundBasePower(ctx);
    const Power* power = boosted ? boundPower(ctx) : nullptr;
    const int which = base ? parameterOf(word) : -1;
    if (which < 0 || (boosted && !power)) return evalPushInt(ctx, 0);
    const Character* owner = power_Owner(power);
    const CharacterAttributes* strength = owner ? &owner->attrStrength : nullptr;
    // A boosted query on a power without an owner has no strengths to apply and falls back to the
    // base values.
    const bool strong = boosted && strength;
    switch (Parameter(which)) {
    case kRechargeTime:
        return evalPushFloat(ctx, strong ? divided(base->fRechargeTime, strength->fRechargeTime)
                                         : base->fRechargeTime);
    case kActivatePeriod:
        return evalPushFloat(ctx, base->fActivatePeriod);
    case kActivateTime:
        return evalPushFloat(ctx, strong ? divided(base->fTimeToActivate, strength->fTimeToActivate)
                                         : base->fTimeToActivate);
    case kEnduranceCost:
        // Here the floor is added to every discount, not just used in place of 0, so a cost of 10
        // at discount 1 comes out as about 9.999.
        return evalPushFloat(ctx, strong ? base->fEnduranceCost /
                                               (strength->fEnduranceDiscount + kEnduranceDiscountFloor)
                                         : base->fEnduranceCost);
    case kAccuracy:
        // Accuracy grows with strength by multiplication, while the recharge and activation times
        // shrink by division.
        return evalPushFloat(ctx, strong ? base->fAccuracy * strength->fAccuracy : base->fAccuracy);
    case kEffectAreaWord: {
        const int area = int(base->eEffectArea);
        const int count = int(sizeof kEffectAreaWords / sizeof kEffectAreaWords[0]);
        return area >= 0 && area < count ? evalPushString(ctx, kEffectAreaWords[area])
                                         : evalPushInt(ctx, 0);
    }
    case kRadius:
        return evalPushFloat(ctx, strong ? basePower_EffectiveRadius(base, strength) : base->fRadius);
    case kArc: {
        // fArc is held in radians and expressions work in degrees: a quarter turn, about 1.5708,
        // becomes 90, and a strength of 1.2 makes that 108.
        const float degrees = base->fArc * kDegreesPerRadian;
        return evalPushFloat(ctx, strong ? degrees * strength->fArc : degrees);
    }
    // Strength plays no part in the target cap, the area factor or the activate period, so both
    // operators agree on them once a power is bound.
    case kMaxTargetsHit:
        return evalPushInt(ctx, base->iMaxTargetsHit);
    case kAreaFactor:
        return evalPushFloat(ctx, basePower_AreaFactor(base));
    case kCategoryName: {
        // Either link up to the category can be null. The answer is then an empty string rather
        // than 0, so the result keeps its type for string comparisons.
        const PowerCategory* category = base->psetParent ? base->psetParent->pcatParent : nullptr;
        return evalPushString(ctx, category && category->pchName ? category->pchName : "");
    }
    case kPowerSetName:
        return evalPushString(
            ctx, base->psetParent && base->psetParent->pchFullName ? base->psetParent->pchFullName : "");
    case kPowerName:
        return evalPushString(ctx, base->pchFullName ? base->pchFullName : "");
    }
    // Reached only by a Parameter without a case of its own; it keeps the promise of one pushed
    // value.
    evalPushInt(ctx, 0);
}

void opPowerBase(EvalContext* ctx) {
    pushParameter(ctx, evalPopString(ctx), false);
}

void opPowerBoosted(EvalContext* ctx) {
    pushParameter(ctx, evalPopString(ctx), true);
}

void opAttackTypeCount(EvalContext* ctx) {
    const BasePower* base = boundBasePower(ctx);
    evalPushInt(ctx, base ? eaSize(&base->pAttackTypes) : 0);
}

// Uses g_combat untested, as setWholes does, so callers check it first.
void setDecimals(std::initializer_list<const char*> names) {
    for (const char* name : names) evalSetFloatVar(g_combat, name, 0.0f);
}

void setWholes(std::initializer_list<const char*> names) {
    for (const char* name : names) evalSetIntVar(g_combat, name, 0);
}

}  // namespace

// The guard makes later calls do nothing, so the operators are added to one context and added
// once.
void combateval_RegisterOperators() {
    if (g_combat) return;
    g_combat = evalCreate();
    evalSetSingleResult(g_combat, true);
    EvalContext* ctx = g_combat;
    auto add = [&](const char* name, EvalFunc handler, int args) {
        // args has to equal the number of values the handler pops: 1 for opTeamSize, which takes
        // an operand, and 0 for opDistance, which reads only bound variables.
        evalAddFunction(ctx, name, handler, args, 1, 0);
    };
    add("target.VillainName>", chareval_OpPopPushZero, 1);
    // on<> turns a handler that takes an entity into a plain evaluator function. Each target and
    // source pair can so share one handler and differ only in the variable it reads.
    add("target>", on<kTarget, chareval_OpField>, 1);
    add("source>", on<kSource, chareval_OpField>, 1);
    add("target.EventTime>", on<kTarget, chareval_OpEventTime>, 1);
    add("source.EventTime>", on<kSource, chareval_OpEventTime>, 1);
    add("target.EventCount>", on<kTarget, chareval_OpEventCount>, 1);
    add("source.EventCount>", on<kSource, chareval_OpEventCount>, 1);
    add("target.TeamSize>", opTeamSize<kTarget>, 1);
    add("source.TeamSize>", opTeamSize<kSource>, 1);
    add("now", chareval_OpNow, 0);
    add("distance", opDistance, 0);
    add("target.HasTag?", chareval_OpPopPushZero, 1);
    add("source.HasTag?", chareval_OpPopPushZero, 1);
    add("target.Owned?", on<kTarget, chareval_OpBadgeOwned>, 1);
    add("source.Owned?", on<kSource, chareval_OpBadgeOwned>, 1);
    add("target.TokenOwned?", on<kTarget, chareval_OpTokenOwned>, 1);
    add("source.TokenOwned?", on<kSource, chareval_OpTokenOwned>, 1);
    add("target.TokenVal>", on<kTarget, chareval_OpTokenVal>, 1);
    add("source.TokenVal>", on<kSource, chareval_OpTokenVal>, 1);
    add("target.TokenTime>", on<kTarget, chareval_OpTokenTime>, 1);
    add("source.TokenTime>", on<kSource, chareval_OpTokenTime>, 1);
    add("target.mode?", on<kTarget, chareval_OpMode>, 1);
    add("source.mode?", on<kSource, chareval_OpMode>, 1);
    add("target.ToggleActive?", on<kTarget, chareval_OpToggleActive>, 1);
    add("source.ToggleActive?", on<kSource, chareval_OpToggleActive>, 1);
    add("mapname>", chareval_OpPushUnknown, 0);
    add("source.mapTeamArea>", chareval_OpPushUnknown, 0);
    add("target.mapTeamArea>", chareval_OpPushUnknown, 0);
    add("system>", chareval_OpSystem, 1);
    add("target.OnStoryArc?", chareval_OpPopPushZero, 1);
    add("source.OnStoryArc?", chareval_OpPopPushZero, 1);
    add("isPvPMap?", chareval_OpPushZero, 0);
    add("isMissionMap?", chareval_OpPushZero, 0);
    add("isArchitectMap?", chareval_OpIsArchitectMap, 0);
    add("target.ownPower?", on<kTarget, chareval_OpOwnPower>, 1);
    add("source.ownPower?", on<kSource, chareval_OpOwnPower>, 1);
    add("target.ownPowerNum?", on<kTarget, chareval_OpOwnPowerNum>, 1);
    add("source.ownPowerNum?", on<kSource, chareval_OpOwnPowerNum>, 1);
    add("target.inVolume>", chareval_OpPopPushZero, 1);
    add("source.inVolume>", chareval_OpPopPushZero, 1);
    add("target.owner>", on<kTarget, chareval_OpOwnerField>, 1);
    add("source.owner>", on<kSource, chareval_OpOwnerField>, 1);
    add("target.creator>", on<kTarget, opCreatorField>, 1);
    add("source.creator>", on<kSource, opCreatorField>, 1);
    add("target.isFriend?", opIsFriend, 0);
    add("power.base>", opPowerBase, 1);
    add("power.boosted>", opPowerBoosted, 1);
    add("power.attacktypecount>", opAttackTypeCount, 0);
    add("ZoneEvent>", chareval_OpPopPushZero, 1);
}

EvalContext* combateval_GetContext() {
    return g_combat;
}

// Like the two functions below, this also overwrites values already set, so an operand must be
// given its real value after the declaration, not before.
void combateval_DeclareToHitOperands() {
    if (!g_combat) return;
    setDecimals({"ToHitRoll", "ToHit"});
    setWholes({"AlwaysHit", "ForceHit"});
}

void combateval_DeclareResultOperands() {
    if (!g_combat) return;
    setDecimals({"StdResult", "Value", "Scale", "Effectiveness", "Strength"});
}

void combateval_DeclareChanceOperands() {
    if (!g_combat) return;
    setDecimals({"Chance", "ChanceMods"});
}

float combateval_EvalBasePower(Entity* source, const char* sourceName, const BasePower* power,
                               const char* const* words) {
    if (!g_combat) return 0.0f;
    // There is only one context, and a nested run would clear the outer run's stacks and rebind
    // its variables. The refusal comes before anything is changed, so the outer run can go on.
    if (chareval_Running(g_combat)) {
        Errorf("combateval_EvalBasePower: a combat expression cannot run while another one is "
               "running\n");
        return 0.0f;
    }
    // Set on each run, even when the bindings below are kept, because the name can differ while
    // the three pointers stay the same.
    evalSetSourceName(g_combat, sourceName);
    // The hook is optional; without it there is no target, and the target operators see a null
    // entity.
    Entity* target = VTR_HOOK_INSTALLED(charServices(), customizationPreviewTarget)
                         ? charServices().customizationPreviewTarget()
                         : nullptr;
    // The same three bound last time, and no pointer variable changed since: nothing to redo.
    static uint64_t s_boundGeneration = 0;
    // Last bound addresses, used only for comparison and never dereferenced. Testing several
    // modifiers of one power on one entity therefore binds once. A generation of 0 means nothing
    // has been bound yet.
    static const void* s_bound[3] = {};
    if (!s_boundGeneration || g_combat->pointerGeneration != s_boundGeneration ||
        s_bound[0] != target || s_bound[1] != source || s_bound[2] != power) {
        // A missing entity has its variable removed, not skipped, or the pointer from an earlier
        // run would still answer.
        if (target) evalSetPointerVar(g_combat, kTarget, target);
        else evalRemovePointerVar(g_combat, kTarget);
        if (source) evalSetPointerVar(g_combat, kSource, source);
        else evalRemovePointerVar(g_combat, kSource);
        evalRemovePointerVar(g_combat, kPowerVar);
        if (power) evalSetPointerVar(g_combat, kBasePowerVar, const_cast<BasePower*>(power));
        else evalRemovePointerVar(g_combat, kBasePowerVar);
        // Read after the calls above so that it takes in their own changes; an earlier value could
        // look outdated on the next run and force a needless rebind.
        s_boundGeneration = g_combat->pointerGeneration;
        s_bound[0] = target;
        s_bound[1] = source;
        s_bound[2] = power;
    }
    // Drops whatever an earlier run left, so the value popped below belongs to this expression.
    evalClearStacks(g_combat);
    evalExecuteArray(g_combat, words);
    const float result = evalPopFloat(g_combat);
    chareval_ReportPending(g_combat, sourceName);
    return result;
}

bool combatEvalModRequires(Entity* source, const BasePower* power, const AttribModTemplate* mod,
                           const char* customFx) {
    // Tested before the context, so a null modifier or one without conditions passes even when no
    // context exists.
    if (!mod || eaSize(&mod->ppchApplicationRequires) == 0) return true;
    if (!g_combat) return false;
    // The loader declared "CustomFX" empty; the preview names the theme it plays.
    evalSetStringVar(g_combat, "CustomFX", customFx ? customFx : "");
    const float result =
        combateval_EvalBasePower(source, power ? power->pchSourceFile : nullptr, power, mod->ppchApplicationRequires);
    // The context is shared, so the theme name is emptied again; otherwise later expressions would
    // still see this preview's theme.
    evalSetStringVar(g_combat, "CustomFX", "");
    // Any value other than 0 passes, including 0.5 and negative numbers.
    return result != 0.0f;
}
