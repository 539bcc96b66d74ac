// The postfix expression evaluator: a typed value stack, named operators each context registers,
// and the variables that requirement and combat expressions read.
#pragma once

#include <cstdint>

#include "core/stashtable.h"

struct EvalContext;
// A named operator: pops its arguments and pushes its results through the stack operations.
using EvalFunc = void (*)(EvalContext* context);

// What a stack cell holds (the type stack's values).
enum EvalType : int {
    kEvalNothing = 0,  // what a pop of an empty stack sees; never on the stack
    kEvalInt = 1,
    kEvalString = 2,
    kEvalFloat = 3,
};

// The flag word of the function evalAddAutoFunc registers; the evaluator does not read it.
inline constexpr int kEvalFuncFlagAuto = 1;
// Steps (tokens taken) one run may make before it is stopped: a backward "goto" without a
// condition would otherwise never reach the end of its list.
inline constexpr int kEvalMaxSteps = 10000;
// evalValidate's message buffer.
inline constexpr int kEvalValidateMessageSize = 512;
// The initial state of the evaluator's own "rand" generator.
inline constexpr uint32_t kEvalRandStart = 0xF244F343u;

struct EvalFunction {
    const char* name;  // the registrant's string, not copied
    EvalFunc handler;
    int argCount;  // both counts only serve evalValidate
    int resultCount;
    int flags;
};

// One evaluator; owned by its creator, used by one thread.
struct EvalContext {
    char* error;         // EString of this run's messages; null while there are none
    uint8_t trace;       // print every step on the console
    void** values;       // EArray of cells: a whole number, a float's bits or a word pointer
    int* types;          // EArray of EvalType, parallel to values
    StashTable intVars;  // the four variable tables copy their names
    StashTable pointerVars;
    StashTable stringVars;
    StashTable floatVars;       // float bits
    StashTable functions;       // name -> EvalFunction*
    StashTable words;           // this context's copies of word-variable values, freed with it
    const char* const* tokens;  // borrowed for the run
    int tokenCount;
    int position;         // index of the next token
    const char* current;  // the token being run, named in messages; null outside a run
    uint8_t stop;
    uint8_t singleResult;    // a run must leave exactly one value
    const char* sourceName;  // the expression's data file, for error reports; may be null
    // Word lists compiled once into steps over resolved operators, keyed by their text; a
    // compiled step is dropped when the vocabulary changes (the generation moves on).
    struct EvalProgramCache* programs;
    uint32_t vocabularyGeneration;
    uint8_t interpretOnly;  // run every word by name, as the compiled steps are checked against
    // Pointer variables lately asked for or set, kept in step with the table by the setters.
    struct RecentPointer {
        char name[24];
        void* value;
        uint8_t known;  // 0: nothing; 1: set; 2: missing; 3: set, stored under this spelling
    } recentPointers[4];
    uint8_t recentPointerNext;
    // Moves on (to a value no context has had) whenever a pointer variable changes.
    uint64_t pointerGeneration;
};

// ---- Lifecycle and vocabulary ----

// A zeroed context with the built-in operators registered.
EvalContext* evalCreate();
// Empties the stacks and the variable tables, frees every function entry and registers the
// built-in operators again; clears the single-result flag.
void evalInit(EvalContext* context);
void evalDestroy(EvalContext* context);
// A later registration of the same name replaces (and frees) the earlier entry.
void evalAddFunction(EvalContext* context, const char* name, EvalFunc handler, int argCount,
                     int resultCount, int flags);
void evalRemoveFunction(EvalContext* context, const char* name);
// Binds "auto>" (and so every "$word") to the character-attribute reader installed below.
void evalAddAutoFunc(EvalContext* context);
// The registered entry's name, or null.
const char* evalFunctionExists(EvalContext* context, const char* name);
EvalFunc evalFindFunction(EvalContext* context, const char* name);

// The requirement vocabulary's character-attribute reader ("char>"), which the characters
// subsystem installs at start-up: it pops an attribute name, reads the integer variable "Entity"
// and pushes that attribute of the entity's character. Until one is installed (null restores
// this), the reader pops the name and pushes the whole number 0.
void evalSetCharAttributeReader(EvalFunc reader);

void evalSetTrace(EvalContext* context, bool on);
void evalSetSourceName(EvalContext* context, const char* name);
void evalSetSingleResult(EvalContext* context, bool on);
// Off: every run looks each word up by name, as a compiled run must answer exactly alike.
void evalSetCompiled(EvalContext* context, bool on);
// A run never clears the stacks: callers do before each run.
void evalClearStacks(EvalContext* context);

// ---- Variables (setting replaces; the getters answer whether the name was found and give 0
// or null when it was not) ----

void evalSetIntVar(EvalContext* context, const char* name, int value);
bool evalGetIntVar(EvalContext* context, const char* name, int* value);
void evalRemoveIntVar(EvalContext* context, const char* name);
// The context keeps its own copy of the text.
void evalSetStringVar(EvalContext* context, const char* name, const char* value);
bool evalGetStringVar(EvalContext* context, const char* name, const char** value);
void evalRemoveStringVar(EvalContext* context, const char* name);
void evalSetFloatVar(EvalContext* context, const char* name, float value);
bool evalGetFloatVar(EvalContext* context, const char* name, float* value);
void evalRemoveFloatVar(EvalContext* context, const char* name);
void evalSetPointerVar(EvalContext* context, const char* name, void* value);
bool evalGetPointerVar(EvalContext* context, const char* name, void** value);
void evalRemovePointerVar(EvalContext* context, const char* name);
// A pointer variable an operator reads at every step, looked up once and kept until a pointer
// variable of the context changes. The name must not change while the reference is used.
struct EvalPointerVarRef {
    const char* name;
    const EvalContext* context = nullptr;
    uint64_t generation = 0;
    void* value = nullptr;
    bool found = false;
};
bool evalGetPointerVarRef(EvalContext* context, EvalPointerVarRef* ref, void** value);

// ---- Running ----

// Runs count words; the result is the low 8 bits of the top value read as a decimal number and
// truncated (1 at once for an empty list). Type errors do not stop a run: they are reported
// once at its end together with the whole expression.
int evalExecute(EvalContext* context, const char* const* tokens, int count);
// The same over an EArray of words.
int evalExecuteArray(EvalContext* context, const char* const* tokens);
// Checks the stack balance of an EArray of words without running it. The message, when there
// is one, goes to *messageOut (a buffer of this thread, reused by the next call) or, without
// messageOut, to the error reporter. True when exactly one value would be left.
bool evalValidate(EvalContext* context, const char* exprName, const char* const* tokens,
                  const char** messageOut);

// ---- Stack operations for function handlers ----

void evalPushInt(EvalContext* context, int value);
void evalPushBool(EvalContext* context, bool value);
void evalPushFloat(EvalContext* context, float value);
// The pointer is stored, not copied: it must outlive the run.
void evalPushString(EvalContext* context, const char* text);
// Pops and peeks read the top as the type asked for: a word is first handed to "num>", "int>"
// or "float>", whichever is registered first, which replaces it on the stack; a decimal is then
// truncated toward zero for a whole number, a whole number widened for a decimal (a peek leaves
// the number as it was). A mismatch appends a message and yields 0 (an empty stack, or a word
// nothing converted).
int evalPopInt(EvalContext* context);
int evalPeekInt(EvalContext* context);
float evalPopFloat(EvalContext* context);
float evalPeekFloat(EvalContext* context);
// No conversion: a number or an empty stack appends a message and yields "*integer*",
// "*float*" or "*empty stack*"; a null word yields "*null*".
const char* evalPopString(EvalContext* context);
// A whole number or decimal is true when not 0, a word when present and not empty; an empty
// stack is false.
bool evalPopTruth(EvalContext* context);
bool evalPeekTruth(EvalContext* context);
bool evalStackEmpty(EvalContext* context);
// Prints every cell, top first.
void evalDumpStack(EvalContext* context);
