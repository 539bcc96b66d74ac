// The requires vocabulary: the one evaluator context that runs the requirement expressions of
// the definition files for a character, the entity field words that "char>", "ent>", "owner>"
// and "$" words read, and the operators shared with the combat vocabulary, which applies them
// to its "Source" and "Target" entities.
#pragma once

struct Character;
struct Entity;
struct EvalContext;

inline constexpr int kCharEvalMaxWords = 100;

// Pushes exactly one value for the word about the entity (or none): a field word, a class word
// ("arch..." or "rank...") or an attribute word ("kHitPoints", "max.kHitPoints", ...).
void chareval_EntityField(Entity* e, EvalContext* context, const char* word);

// Creates the requires context once: the built-in operators, the one-result check, the
// vocabulary, "num>" as "ownPower?" and "$" words as "char>".
void chareval_Init();
// Every requires operator into a context, then the supergroup and task-force words.
void chareval_RegisterOperators(EvalContext* context);
// Binds the character's entity as "Entity", removes "Task", empties the stacks and runs the
// words.
void chareval_Setup(const Character* c, const char* const* words);
// Runs the words for the character against the source file's name and pops the whole number
// they leave. A run started while the context is already running is reported and gives 0.
int chareval_Eval(const char* sourceName, const char* const* words, const Character* c);
// The first line of text split into at most 100 words (quotes group, an unclosed quote gives
// none), evaluated as chareval_Eval does; 0 without words.
int chareval_EvalString(const char* text, const Character* c, const char* sourceName);
// While it lives, the "level" word reads level (an index) for that character instead of its
// own: the level-up screens judge requirements at the level being gained without writing the
// character's. Scopes nest; the previous view comes back when one ends.
class CharEvalLevelScope {
public:
    CharEvalLevelScope(const Character* c, int level);
    ~CharEvalLevelScope();
    CharEvalLevelScope(const CharEvalLevelScope&) = delete;
    CharEvalLevelScope& operator=(const CharEvalLevelScope&) = delete;

private:
    const Character* savedCharacter_;
    int savedLevel_;
};
// The requires context (null before chareval_Init).
EvalContext* chareval_GetContext();

// ---- Operators over an entity, for the vocabularies that bind other variables ----

using CharEntityOp = void (*)(EvalContext* context, Entity* e);

// Appends a message to the context's report of this run.
void chareval_Report(EvalContext* context, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Reports what a pop after the run appended, against the source file when there is one.
void chareval_ReportPending(EvalContext* context, const char* sourceName);
// Whether the context is in the middle of a run (a handler is running).
bool chareval_Running(const EvalContext* context);

void chareval_OpField(EvalContext* context, Entity* e);
void chareval_OpOwnerField(EvalContext* context, Entity* e);
void chareval_OpEventTime(EvalContext* context, Entity* e);
void chareval_OpEventCount(EvalContext* context, Entity* e);
void chareval_OpTokenOwned(EvalContext* context, Entity* e);
void chareval_OpTokenVal(EvalContext* context, Entity* e);
void chareval_OpTokenTime(EvalContext* context, Entity* e);
void chareval_OpBadgeOwned(EvalContext* context, Entity* e);
void chareval_OpMode(EvalContext* context, Entity* e);
void chareval_OpToggleActive(EvalContext* context, Entity* e);
void chareval_OpOwnPower(EvalContext* context, Entity* e);
void chareval_OpOwnPowerNum(EvalContext* context, Entity* e);
// Operators that need no entity.
void chareval_OpNow(EvalContext* context);
void chareval_OpSystem(EvalContext* context);
void chareval_OpIsArchitectMap(EvalContext* context);
// Fixed answers: pop one word, or nothing, and push 0 or the word "Unknown".
void chareval_OpPopPushZero(EvalContext* context);
void chareval_OpPushZero(EvalContext* context);
void chareval_OpPushUnknown(EvalContext* context);
