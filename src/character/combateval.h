// The combat vocabulary: the one evaluator context that runs a power's combat expressions about
// its source, its target and the power itself, and the operand names the power loader declares.
#pragma once

struct AttribModTemplate;
struct BasePower;
struct Entity;
struct EvalContext;

// Creates the combat context on the first call (built-in operators, the one-result check) and
// registers the vocabulary.
void combateval_RegisterOperators();
// The combat context (null before combateval_RegisterOperators).
EvalContext* combateval_GetContext();

// Each sets its operand names to 0: decimal "ToHitRoll" and "ToHit", whole "AlwaysHit" and
// "ForceHit"; decimal "StdResult", "Value", "Scale", "Effectiveness", "Strength"; decimal
// "Chance" and "ChanceMods".
void combateval_DeclareToHitOperands();
void combateval_DeclareResultOperands();
void combateval_DeclareChanceOperands();

// Runs a condition of the power-customisation screen: "Target" is the screen's preview target,
// "Source" the entity, "Power" none and "BasePower" the definition; the result popped as a
// decimal number. A run started while the context is running is reported and gives 0.
float combateval_EvalBasePower(Entity* source, const char* sourceName, const BasePower* power,
                               const char* const* words);

// Whether a modifier of a power applies in the power-customisation preview: its Requires run as
// above (the power's SourceFile names the source) with "CustomFX" the theme token the preview
// plays (empty for none). No Requires passes; without the combat context nothing passes.
bool combatEvalModRequires(Entity* source, const BasePower* power, const AttribModTemplate* mod,
                           const char* customFx);
