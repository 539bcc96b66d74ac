// The postfix expression evaluator: literals, the built-in operators, conversions and the run loop.
#include "textparser/eval.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "system/error.h"
#include "system/rand.h"
#include "system/strprintf.h"
#include "system/timing.h"

namespace {

constexpr int kVarTableSlots = 16;
constexpr int kFunctionTableSlots = 64;
constexpr int kPoolChunk = 64;

// Both pools are made on first use: the context pool in evalCreate, the function pool in evalInit,
// because a context may be set up by evalInit without having come from evalCreate.
MemoryPool* g_contextPool;
MemoryPool* g_functionPool;

// Process-wide and never reseeded; contexts run on the main thread, so a lost update only
// changes which value comes next.
std::atomic<uint32_t> g_randState{kEvalRandStart};

// The fallback for "auto>" when no reader is installed. It takes the name and pushes 0, so the
// stack changes as the registered counts (one in, one out) say.
void charAttributeNone(EvalContext* context) {
    evalPopString(context);
    evalPushInt(context, 0);
}
// Read when evalAddAutoFunc registers "auto>". A reader set later does not reach contexts that
// have already registered theirs.
std::atomic<EvalFunc> g_charAttributeReader{nullptr};

// ---- Cells: a whole number and a float's bits are kept zero-extended, so that no value can
// look like the hash tables' removed marker when it is stored there. ----

void* intCell(int value) {
    // The step through uint32_t stops sign extension: with 64-bit pointers -1 becomes
    // 0x00000000FFFFFFFF, not all ones.
    return reinterpret_cast<void*>(uintptr_t(uint32_t(value)));
}
int cellInt(const void* cell) {
    return int(uint32_t(reinterpret_cast<uintptr_t>(cell)));
}
// Copies the bit pattern and does not convert the number: 1.0f is kept as 0x3F800000. Reading such
// a cell with cellInt would give those bits, so the type beside the cell must always be checked
// first.
void* floatCell(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return reinterpret_cast<void*>(uintptr_t(bits));
}
float cellFloat(const void* cell) {
    uint32_t bits = uint32_t(reinterpret_cast<uintptr_t>(cell));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The size of types stands for both stacks, which is why every push and every removal must change
// the two together.
int stackSize(const EvalContext* c) {
    return eaSize(&c->types);
}
int topType(const EvalContext* c) {
    int n = stackSize(c);
    return n ? c->types[n - 1] : kEvalNothing;
}
// The cell goes in as it is. For a word that is the bare pointer, so the text has to stay alive
// for as long as the value is on the stack.
void push(EvalContext* c, int type, void* cell) {
    eaPush(&c->values, cell);
    eaiPush(&c->types, type);
}
// Both stacks are this context's own heap arrays, always the same size: n, at most that size.
void setStackSize(EvalContext* c, int n) {
    earray_detail::mutableHeader(c->values)->size = n;
    earray_detail::mutableHeader(c->types)->size = n;
}
// The top cell's type and contents, removed; kEvalNothing on an empty stack.
int popRaw(EvalContext* c, void** cell) {
    *cell = nullptr;
    const int n = stackSize(c);
    if (!n) return kEvalNothing;
    *cell = c->values[n - 1];
    // Shrinking changes the recorded sizes and leaves the elements where they are, so the type can
    // still be read from slot n - 1 on the next line.
    setStackSize(c, n - 1);
    return c->types[n - 1];
}

const char* currentToken(const EvalContext* c) {
    return c->current ? c->current : "";
}

// Appends to the run's error text and lets the run go on; evalExecute reports everything gathered
// in one message at the end. Each message begins with a line break, so they stack up without
// further separators.
__attribute__((format(printf, 2, 3))) void addError(EvalContext* c, const char* format, ...) {
    va_list args;
    va_start(args, format);
    estrConcatfv(&c->error, format, args);
    va_end(args);
}

void trace(const EvalContext* c, const char* text) {
    if (c->trace) consolePrintf("%s", text);
}

// Accepts a null context or name and answers null, which lets evalFunctionExists and
// evalFindFunction pass their arguments on unchecked.
EvalFunction* findEntry(EvalContext* c, const char* name) {
    EvalFunction* entry = nullptr;
    if (c && name) stashFindPointer(c->functions, name, &entry);
    return entry;
}
EvalFunc handlerOf(EvalContext* c, const char* name) {
    EvalFunction* entry = findEntry(c, name);
    return entry ? entry->handler : nullptr;
}

void freeEntry(void* entry) {
    mpFree(g_functionPool, entry);
}

// A word on top becomes a number through the first of the conversion functions registered.
void convertTopToNumber(EvalContext* c) {
    // The guard belongs to the thread, not to the context: while a converter runs, a word in
    // another context on the same thread is not converted either.
    static thread_local int depth = 0;
    int type = topType(c);
    if (type == kEvalNothing || type == kEvalInt || type == kEvalFloat) return;
    // A converter that reads a number itself would otherwise come back here for ever.
    if (depth) return;
    // None of these three is a built-in operator. Until a vocabulary registers one, a word used as
    // a number stays a word and the reader reports an error.
    static const char* const kConverters[] = {"num>", "int>", "float>"};
    for (const char* name : kConverters) {
        EvalFunc f = handlerOf(c, name);
        if (!f) continue;
        if (c->trace) consolePrintf("  (convert to number)\n  {\n    (%s)\n", name);
        ++depth;
        f(c);
        --depth;
        if (c->trace) {
            consolePrintf("    Result:\n");
            evalDumpStack(c);
            consolePrintf("  }\n");
        }
        // One converter gets one try. Its result may still be a word or nothing at all, so the
        // callers look at the stack again afterwards.
        return;
    }
}

// Reads the top as a whole number in three stages: an int directly, then through a converter, then
// by truncating a float or reporting an error and giving 0. Even with pop false a word may be
// replaced by its converter's result, so a peek can change the stack.
int readInt(EvalContext* c, bool pop) {
    int n = stackSize(c);
    if (n && c->types[n - 1] == kEvalInt) {
        const int value = cellInt(c->values[n - 1]);
        if (pop) setStackSize(c, n - 1);
        return value;
    }
    convertTopToNumber(c);
    // The converter is an ordinary operator and may have changed the depth, so the size taken
    // before it ran is no longer valid.
    n = stackSize(c);
    if (!n) {
        addError(c,
                 "\nThe evaluator expected a whole number but found nothing. It found this while "
                 "analyzing '%s'.",
                 currentToken(c));
        return 0;
    }
    int value = 0;
    switch (c->types[n - 1]) {
        case kEvalInt:
            value = cellInt(c->values[n - 1]);
            break;
        case kEvalFloat:
            value = floatTruncToInt(cellFloat(c->values[n - 1]));
            break;
        default:
            // A word's cell is a pointer, whose bits mean nothing as a number.
            addError(c,
                     "\nThe evaluator expected a whole number but found the word '%s'. It found "
                     "this while analyzing '%s'.",
                     static_cast<const char*>(c->values[n - 1]), currentToken(c));
            break;
    }
    // An unusable word is removed as well, so an operator takes the same number of operands
    // whether or not they could be read.
    if (pop) {
        void* cell;
        popRaw(c, &cell);
    }
    return value;
}

// Works like readInt, but accepts an int without any conversion function. Large whole numbers lose
// precision on the way: 16777217 becomes 16777216.0.
float readFloat(EvalContext* c, bool pop) {
    int n = stackSize(c);
    if (n && (c->types[n - 1] == kEvalInt || c->types[n - 1] == kEvalFloat)) {
        const float value = c->types[n - 1] == kEvalFloat ? cellFloat(c->values[n - 1])
                                                          : float(cellInt(c->values[n - 1]));
        if (pop) setStackSize(c, n - 1);
        return value;
    }
    convertTopToNumber(c);
    n = stackSize(c);
    if (!n) {
        addError(c,
                 "\nThe evaluator expected a decimal number but found nothing. It found this while "
                 "analyzing '%s'.",
                 currentToken(c));
        return 0.0f;
    }
    float value = 0.0f;
    switch (c->types[n - 1]) {
        case kEvalFloat:
            value = cellFloat(c->values[n - 1]);
            break;
        case kEvalInt:
            value = float(cellInt(c->values[n - 1]));
            break;
        default:
            addError(c,
                     "\nThe evaluator expected a decimal number but found the word '%s'. It found "
                     "this while analyzing '%s'.",
                     static_cast<const char*>(c->values[n - 1]), currentToken(c));
            break;
    }
    if (pop) {
        void* cell;
        popRaw(c, &cell);
    }
    return value;
}

// Unlike readInt and readFloat, this takes any type as it is: no converter runs and no error is
// added, and an empty stack is false. A word is true when it has at least one character.
bool readTruth(EvalContext* c, bool pop) {
    int n = stackSize(c);
    if (!n) return false;
    const void* cell = c->values[n - 1];
    bool truth;
    switch (c->types[n - 1]) {
        case kEvalInt:
            truth = cellInt(cell) != 0;
            break;
        case kEvalFloat:
            truth = cellFloat(cell) != 0.0f;
            break;
        case kEvalString:
            truth = cell && *static_cast<const char*>(cell);
            break;
        default:
            truth = false;
            break;
    }
    if (pop) {
        void* dropped;
        popRaw(c, &dropped);
    }
    return truth;
}

// ---- Literals ----

// "Completely" means at least one character was read and nothing follows.
bool parseFloatLiteral(const char* text, float* out) {
    // The point is what makes a literal a float. "5." and ".5" qualify, while "1e5", "inf" and
    // "nan" have no point, fail as whole numbers too and end up as words.
    if (!std::strchr(text, '.')) return false;
    // The C library of the original platform read no hexadecimal floats.
    if (std::strpbrk(text, "xX")) return false;
    char* end;
    double value = std::strtod(text, &end);
    // Trailing characters reject the whole literal, so "1.5x" stays a word instead of becoming
    // 1.5.
    if (end == text || *end) return false;
    *out = float(value);
    return true;
}

bool parseIntLiteral(const char* text, int* out) {
    char* end;
    // Base 10 is fixed: "010" is 10, and "0x10" stops at the x and becomes a word. Reading 64 bits
    // first lets the clamp below see the excess, so "3000000000" gives 2147483647.
    long long value = std::strtoll(text, &end, 10);
    if (end == text || *end) return false;
    // A 32-bit long saturates as the original library's did.
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    *out = int(value);
    return true;
}

// Interprets one word at run time; compileStep makes the same tests in the same order ahead of
// time, and the two must agree. A word is pushed as the given pointer, without a copy.
void pushLiteral(EvalContext* c, const char* text) {
    float f;
    int i;
    if (parseFloatLiteral(text, &f)) {
        trace(c, "  (float)\n");
        evalPushFloat(c, f);
    } else if (parseIntLiteral(text, &i)) {
        trace(c, "  (int)\n");
        evalPushInt(c, i);
    } else {
        trace(c, "  (string)\n");
        evalPushString(c, text);
    }
}

// ---- Variables ----

// Word variables outlive the token list of the run that set them: they point at the
// context's own copy of the text.
const char* keepWord(EvalContext* c, const char* text) {
    if (!text) return nullptr;
    const void* stored = nullptr;
    // The table copies its keys, and that copied key is the text wanted here. A new word therefore
    // needs a second lookup after the insertion to get the copy's address. Copies stay until
    // evalInit clears the table or evalDestroy frees it.
    if (!stashGetKey(c->words, text, &stored)) {
        stashAddInt(c->words, text, kStashKeyPresentValue, false);
        stashGetKey(c->words, text, &stored);
    }
    return static_cast<const char*>(stored);
}

bool findCell(StashTable table, const char* name, void** cell) {
    *cell = nullptr;
    // With the cell cleared beforehand, a null name gives a null cell, which callers hand out as
    // "no value" and which reads as 0 through cellInt.
    return name && stashFindPointer(table, name, cell);
}

// The value's type chooses the table. Numbers are stored as the same cells the stack uses; a word
// is first replaced by the context's own copy, because the token it points at may be gone after
// the run.
void storeVar(EvalContext* c, const char* name, int type, void* cell) {
    switch (type) {
        case kEvalInt:
            stashAddPointer(c->intVars, name, cell, true);
            break;
        case kEvalFloat:
            stashAddPointer(c->floatVars, name, cell, true);
            break;
        case kEvalString:
            stashAddPointer(c->stringVars, name,
                            const_cast<char*>(keepWord(c, static_cast<const char*>(cell))), true);
            break;
        default:
            break;  // nothing was on the stack
    }
}

// ---- Built-in operators ----

// Both top values whole numbers (or fewer than two values): whole-number arithmetic.
bool wholeOperands(const EvalContext* c) {
    // With fewer than two values the whole-number path is taken so that its reads report what is
    // missing. One float or word among the two sends both through the float path: 3 and 2.0 add up
    // to 5.0.
    int n = stackSize(c);
    return n < 2 || (c->types[n - 1] == kEvalInt && c->types[n - 2] == kEvalInt);
}
bool twoWords(const EvalContext* c) {
    int n = stackSize(c);
    return n >= 2 && c->types[n - 1] == kEvalString && c->types[n - 2] == kEvalString;
}

// Whole numbers wrap as 32-bit machine arithmetic does.
int wrapAdd(int a, int b) {
    // The sum is formed unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives
    // -2147483648.
    return int(uint32_t(a) + uint32_t(b));
}
int wrapSub(int a, int b) {
    return int(uint32_t(a) - uint32_t(b));
}
int wrapMul(int a, int b) {
    return int(uint32_t(a) * uint32_t(b));
}

// The right operand was pushed last, so it is popped first: "10 3 -" reads right = 3, then left =
// 10, and pushes 7. Swapping the two pops would turn every subtraction around.
template <class IntOp, class FloatOp>
void arithmetic(EvalContext* c, IntOp intOp, FloatOp floatOp) {
    if (wholeOperands(c)) {
        int right = evalPopInt(c);
        int left = evalPopInt(c);
        evalPushInt(c, intOp(left, right));
    } else {
        float right = evalPopFloat(c);
        float left = evalPopFloat(c);
        evalPushFloat(c, floatOp(left, right));
    }
}

// The comparison is a generic lambda, so one definition serves ints and floats. The result is
// pushed as the int 1 or 0 in both cases.
template <class Compare>
void comparison(EvalContext* c, Compare compare) {
    if (wholeOperands(c)) {
        int right = evalPopInt(c);
        int left = evalPopInt(c);
        evalPushBool(c, compare(left, right));
    } else {
        float right = evalPopFloat(c);
        float left = evalPopFloat(c);
        evalPushBool(c, compare(left, right));
    }
}

// Both operands are popped before the test. Popping inside the && would leave the left one on the
// stack whenever the right was zero. They are read as whole numbers, so a float is truncated
// first, which opThen does not do.
void opAnd(EvalContext* c) {
    int right = evalPopInt(c);
    int left = evalPopInt(c);
    evalPushBool(c, left && right);
}
void opOr(EvalContext* c) {
    int right = evalPopInt(c);
    int left = evalPopInt(c);
    evalPushBool(c, left || right);
}
void opNot(EvalContext* c) {
    evalPushBool(c, evalPopInt(c) == 0);
}
void opGreater(EvalContext* c) {
    comparison(c, [](auto l, auto r) { return l > r; });
}
void opLess(EvalContext* c) {
    comparison(c, [](auto l, auto r) { return l < r; });
}
void opGreaterEqual(EvalContext* c) {
    comparison(c, [](auto l, auto r) { return l >= r; });
}
void opLessEqual(EvalContext* c) {
    comparison(c, [](auto l, auto r) { return l <= r; });
}

void equalWords(EvalContext* c) {
    const char* right = evalPopString(c);
    const char* left = evalPopString(c);
    evalPushBool(c, nocase::equal(left, right));
}
// Two words are compared without regard to case. Any other pair counts as unequal and is replaced
// by 0, and with fewer than two values the stack is left alone.
void opEq(EvalContext* c) {
    if (twoWords(c)) {
        equalWords(c);
    } else if (stackSize(c) >= 2) {
        trace(c, "Found an eq comparing two non-strings.\n");
        // evalPopTruth serves here just to discard the pair, since it accepts any type without
        // converting it or adding an error.
        evalPopTruth(c);
        evalPopTruth(c);
        evalPushInt(c, 0);
    }
}
void opEqual(EvalContext* c) {
    if (twoWords(c)) {
        trace(c, "Found a == comparing two strings. Using eq instead.\n");
        equalWords(c);
        return;
    }
    // A word beside a number comes this way too, and the float reads then try to convert it.
    comparison(c, [](auto l, auto r) { return l == r; });
}

void opAdd(EvalContext* c) {
    arithmetic(c, wrapAdd, [](float l, float r) { return l + r; });
}
void opSub(EvalContext* c) {
    arithmetic(c, wrapSub, [](float l, float r) { return l - r; });
}
void opMul(EvalContext* c) {
    arithmetic(c, wrapMul, [](float l, float r) { return l * r; });
}
// Division is done in floats even for whole numbers, so "7 2 /" gives 3.5. A zero divisor gives 0
// instead of an infinity.
void opDiv(EvalContext* c) {
    float right = evalPopFloat(c);
    float left = evalPopFloat(c);
    evalPushFloat(c, right == 0.0f ? 0.0f : left / right);
}
// The sign follows the left operand, as C++ division truncates: -7 % 3 is -1. A zero divisor gives
// 0.
void opMod(EvalContext* c) {
    int right = evalPopInt(c);
    int left = evalPopInt(c);
    // x % -1 is 0; computing it for the smallest int would trap.
    evalPushInt(c, right == 0 || right == -1 ? 0 : left % right);
}
void opPow(EvalContext* c) {
    float right = evalPopFloat(c);
    float left = evalPopFloat(c);
    evalPushFloat(c, std::pow(left, right));
}
void opNegate(EvalContext* c) {
    // Whole numbers stay whole and wrap, so the smallest int negates to itself. Anything else, an
    // empty stack included, is left to the float read, which converts or reports.
    if (topType(c) == kEvalInt)
        evalPushInt(c, wrapSub(0, evalPopInt(c)));
    else
        evalPushFloat(c, -evalPopFloat(c));
}
void opRand(EvalContext* c) {
    uint32_t s = rule30Step(g_randState.load(std::memory_order_relaxed));
    g_randState.store(s, std::memory_order_relaxed);
    // Maps the 32-bit state to -1..1 and drops the sign, giving 0 to 1 with both ends possible:
    // 0x80000000 gives 0, 0xC0000000 gives 0.5 and 0 gives 1.
    evalPushFloat(c, std::fabs(float(double(s) * (1.0 / 2147483648.0) - 1.0)));
}
// Expects the value first, then the lower and the upper bound: "5 0 3 minmax" gives 3. The lower
// bound is tested first, so it wins if the bounds are crossed.
void opMinMax(EvalContext* c) {
    float max = evalPopFloat(c);
    float min = evalPopFloat(c);
    float value = evalPopFloat(c);
    evalPushFloat(c, value < min ? min : value > max ? max : value);
}
void opDate(EvalContext* c) {
    // A value that is not a word is left in place, so a date already given as a number passes
    // through.
    if (topType(c) != kEvalString) return;
    evalPushInt(c, int(timeParseDate(evalPopString(c))));
}

// The name is on top and the value below it: "5 Count >var" stores 5 under Count. The value is
// taken raw, so it keeps its type and no converter runs.
void opSetVar(EvalContext* c) {
    const char* name = evalPopString(c);
    void* cell;
    int type = popRaw(c, &cell);
    storeVar(c, name, type, cell);
}
void opAddVar(EvalContext* c) {
    const char* name = evalPopString(c);
    void* cell;
    int type = popRaw(c, &cell);
    void* old;
    if (type == kEvalInt) {
        // A missing variable leaves a null cell, which reads as 0, so the first addition stores
        // the amount itself. An int adds to the int table and a float to the float table; a word
        // matches neither branch and simply replaces the old word.
        findCell(c->intVars, name, &old);
        cell = intCell(wrapAdd(cellInt(old), cellInt(cell)));
    } else if (type == kEvalFloat) {
        float sum = findCell(c->floatVars, name, &old) ? cellFloat(old) : 0.0f;
        cell = floatCell(sum + cellFloat(cell));
    }
    storeVar(c, name, type, cell);
}
void opGetVar(EvalContext* c) {
    const char* name = evalPopString(c);
    void* cell;
    // The tables are tried in the order int, float, word, so a name stored in more than one is
    // read as the whole number. Cells move between table and stack unchanged.
    if (findCell(c->intVars, name, &cell)) {
        push(c, kEvalInt, cell);
    } else if (findCell(c->floatVars, name, &cell)) {
        push(c, kEvalFloat, cell);
    } else if (findCell(c->stringVars, name, &cell)) {
        push(c, kEvalString, cell);
    } else {
        if (c->trace) consolePrintf("no var found. just pushing %s\n", name);
        // An unknown name comes back as a word, so the stack still gains its one result and a
        // later read may convert it.
        evalPushString(c, name);
    }
}
void opForget(EvalContext* c) {
    evalPopString(c);
}
void opDup(EvalContext* c) {
    int n = stackSize(c);
    // Type and cell are copied together; a duplicated word shares its text. On an empty stack
    // nothing happens.
    if (n) push(c, c->types[n - 1], c->values[n - 1]);
}
void opDrop(EvalContext* c) {
    void* cell;
    popRaw(c, &cell);
}
void opNothing(EvalContext*) {}

// A null token counts as an empty word here, in sameWords and in evalValidate, so the words
// compiled and the words run match.
const char* tokenAt(const EvalContext* c, int i) {
    return c->tokens[i] ? c->tokens[i] : "";
}

// A true condition falls through into the block. Otherwise the position moves on to the "endif",
// itself an operator that does nothing. In "0 then 5 endif 7" the position is already 2 here and
// becomes 3, so 5 is skipped and 7 runs. Without an "endif" the run ends.
void opThen(EvalContext* c) {
    if (evalPopTruth(c)) return;
    // Blocks do not nest: the first "endif" closes.
    int i = c->position;
    while (i < c->tokenCount && !nocase::equal(tokenAt(c, i), "endif"))
        ++i;
    c->position = i;
}
// Searches from the start of the list and stops at the first token equal to the label, ignoring
// case. The run resumes on that very word, which is pushed and then dropped by the ":" or "label"
// after it. An unknown label leaves the position alone, and the next word runs.
void jumpTo(EvalContext* c, const char* label) {
    for (int i = 0; i < c->tokenCount; ++i) {
        if (nocase::equal(tokenAt(c, i), label)) {
            c->position = i;
            return;
        }
    }
}
void opGoto(EvalContext* c) {
    jumpTo(c, evalPopString(c));
}
// The label is on top and the condition below it. Both are taken whether or not the jump happens,
// so the stack depth is the same on either way.
void opGotoIf(EvalContext* c) {
    const char* label = evalPopString(c);
    if (evalPopTruth(c)) jumpTo(c, label);
}

// The two counts feed evalValidate, which adds them up without running anything. The run loop does
// not check them; a handler that finds too few values reports that itself.
struct BuiltIn {
    const char* name;
    EvalFunc handler;
    int argCount;
    int resultCount;
};
// In registration order.
constexpr BuiltIn kBuiltIns[] = {
    {"&&", opAnd, 2, 1},        {"||", opOr, 2, 1},         {"!", opNot, 1, 1},
    {">", opGreater, 2, 1},     {"<", opLess, 2, 1},        {">=", opGreaterEqual, 2, 1},
    {"<=", opLessEqual, 2, 1},  {"==", opEqual, 2, 1},      {"eq", opEq, 2, 1},
    {"+", opAdd, 2, 1},         {"*", opMul, 2, 1},         {"/", opDiv, 2, 1},
    {"%", opMod, 2, 1},         {"-", opSub, 2, 1},         {"pow", opPow, 2, 1},
    {"negate", opNegate, 1, 1}, {"rand", opRand, 0, 1},     {"minmax", opMinMax, 3, 1},
    {"date>", opDate, 1, 1},    {">var", opSetVar, 2, 0},   {">var+", opAddVar, 2, 0},
    {"var>", opGetVar, 1, 1},   {"auto>", opGetVar, 1, 1},  {"forget", opForget, 1, 0},
    {"dup", opDup, 1, 2},       {"drop", opDrop, 1, 0},     {"if", opNothing, 0, 0},
    {"then", opThen, 1, 0},     {"endif", opNothing, 0, 0}, {"label", opDrop, 1, 0},
    {":", opDrop, 1, 0},        {"goto", opGoto, 1, 0},     {"gotoif", opGotoIf, 2, 0},
};
static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == 33, "33 built-in operators");

// The entries belong to the function pool and not to the table, so they have to be handed back
// through freeEntry before or while the table lets go of them.
void clearFunctions(EvalContext* c) {
    stashTableClearEx(c->functions, freeEntry);
}

// Prints the whole expression with all messages of the run, then frees the text so that the next
// run starts without errors. The source name, when set, ties the report to a file.
void reportErrors(EvalContext* c) {
    char* report = nullptr;
    estrConcatf(&report, "Error evaluating expression:\n");
    for (int i = 0; i < c->tokenCount; ++i)
        estrConcatf(&report, "%s ", tokenAt(c, i));
    estrConcatf(&report, "\n\nError messages:%s", c->error);
    errorTrackCallSite(__FILE__, __LINE__);
    if (c->sourceName)
        errorFilenamef(c->sourceName, "%s", report);
    else
        errorPrintf("%s", report);
    estrDestroy(&report);
    estrDestroy(&c->error);
}

// ---- Compiled word lists ----

// One word resolved: what the run loop would find by name, found once.
// Built-in operators a compiled step runs itself when its operands are whole numbers, with the
// same answer as the operator's own function.
enum WholeOp : uint8_t {
    // Zero on purpose: a cleared EvalStep then has no shortcut, and runSteps can test the field as
    // a truth value. Division has no entry because opDiv gives a float even for whole operands.
    kWholeNone,
    kWholeAnd,
    kWholeOr,
    kWholeNot,
    kWholeGreater,
    kWholeLess,
    kWholeGreaterEqual,
    kWholeLessEqual,
    kWholeEqual,
    kWholeAdd,
    kWholeSub,
    kWholeMul,
};

// A step is either an operator, which runs its handler, or a literal, which is pushed and then
// followed by the handler if there is one. A '@' word compiled while "var>" is not registered has
// a null handler and just pushes its literal.
struct EvalStep {
    EvalFunc handler;  // the operator, or the "var>"/"auto>" run after a '@'/'$' literal
    uint8_t isOperator;
    uint8_t wholeOp;
    uint8_t skip;  // 1 for a '@' or '$' word: the literal starts after it
    int type;      // the literal's type
    void* cell;    // a number literal's cell; a word is the run's own token (it must outlive it)
};

// The words "10", "3" and "+" are kept as 10, 3 and + with a zero byte after each, so starts holds
// 0, 3 and 5. The size of starts is the word count.
struct EvalProgram {
    std::string text;  // the words, each ended by a zero byte
    std::vector<uint32_t> starts;  // where each word begins in text
    // The context's vocabularyGeneration when steps was filled. A different value means that the
    // handlers in steps may have been replaced or removed.
    uint32_t generation = 0;
    std::vector<EvalStep> steps;
};

}  // namespace

// Two levels: recent finds a list by the address of its token array without building a key, and
// byText finds it by its words. byText owns the programs and recent merely points at them, so the
// two must be cleared together. The cache belongs to one context and is freed by evalDestroy.
struct EvalProgramCache {
    // Whole word lists by their text; cleared when it grows past kMaxPrograms.
    std::unordered_map<std::string, std::unique_ptr<EvalProgram>> byText;
    // The list last run from each token array, checked against its text before it is used.
    struct Recent {
        const char* const* tokens = nullptr;
        int count = 0;
        EvalProgram* program = nullptr;
    };
    static constexpr int kRecentSlots = 256;
    static constexpr size_t kMaxPrograms = 4096;
    Recent recent[kRecentSlots];
    std::string key;  // scratch
};

namespace {

// Goes by the function's address, not by the operator's name. A vocabulary that registers its own
// "+" therefore gets kWholeNone, and its function runs instead of the shortcut.
WholeOp wholeOpOf(EvalFunc f) {
    const struct {
        EvalFunc handler;
        WholeOp op;
    } kOps[] = {{opAnd, kWholeAnd},     {opOr, kWholeOr},
                {opNot, kWholeNot},     {opGreater, kWholeGreater},
                {opLess, kWholeLess},   {opGreaterEqual, kWholeGreaterEqual},
                {opLessEqual, kWholeLessEqual}, {opEqual, kWholeEqual},
                {opAdd, kWholeAdd},     {opSub, kWholeSub},
                {opMul, kWholeMul}};
    for (const auto& row : kOps) {
        if (row.handler == f) return row.op;
    }
    return kWholeNone;
}

// Runs a built-in operator on whole-number operands; false (nothing done) when they are not.
bool runWhole(EvalContext* c, WholeOp op) {
    const int n = stackSize(c);
    if (op == kWholeNot) {
        if (!n || c->types[n - 1] != kEvalInt) return false;
        // The answer replaces the operand in place. Its type is already kEvalInt, so the types
        // stack needs no change.
        c->values[n - 1] = intCell(cellInt(c->values[n - 1]) == 0);
        return true;
    }
    if (n < 2 || c->types[n - 1] != kEvalInt || c->types[n - 2] != kEvalInt) return false;
    const int right = cellInt(c->values[n - 1]);
    const int left = cellInt(c->values[n - 2]);
    int result = 0;
    switch (op) {
        case kWholeAnd: result = left && right; break;
        case kWholeOr: result = left || right; break;
        case kWholeGreater: result = left > right; break;
        case kWholeLess: result = left < right; break;
        case kWholeGreaterEqual: result = left >= right; break;
        case kWholeLessEqual: result = left <= right; break;
        case kWholeEqual: result = left == right; break;
        case kWholeAdd: result = wrapAdd(left, right); break;
        case kWholeSub: result = wrapSub(left, right); break;
        case kWholeMul: result = wrapMul(left, right); break;
        default: return false;
    }
    // The result overwrites the left operand and the right one is cut off. With 7, 10, 3 on the
    // stack, a subtraction stores 10 - 3 = 7 in the middle slot and leaves 7, 7.
    c->values[n - 2] = intCell(result);
    setStackSize(c, n - 1);
    return true;
}

// Resolves a word exactly as stepByName does: '@' and '$' are tested before the operator names, so
// an operator whose name begins with either character is not found. Change both functions
// together, or traced and compiled runs will differ.
void compileStep(EvalContext* c, const char* t, EvalStep* step) {
    *step = EvalStep{};
    if (t[0] == '@') {
        step->handler = handlerOf(c, "var>");
        step->skip = 1;
    } else if (t[0] == '$') {
        step->handler = handlerOf(c, "auto>");
        step->skip = 1;
    } else if (EvalFunc f = handlerOf(c, t)) {
        step->handler = f;
        step->isOperator = 1;
        step->wholeOp = wholeOpOf(f);
        return;
    }
    const char* text = t + step->skip;
    float f;
    int i;
    if (parseFloatLiteral(text, &f)) {
        step->type = kEvalFloat;
        step->cell = floatCell(f);
    } else if (parseIntLiteral(text, &i)) {
        step->type = kEvalInt;
        step->cell = intCell(i);
    } else {
        // No cell is kept for a word. The program may later serve another token array with the
        // same text, so runSteps takes the pointer from the tokens of its own run.
        step->type = kEvalString;
    }
}

// Also used to refresh an existing program in place. The context's current tokens must be the
// program's words, since the steps are made from them and not from the stored text.
void compile(EvalContext* c, EvalProgram* program, int count) {
    program->generation = c->vocabularyGeneration;
    program->steps.resize(size_t(count));
    for (int i = 0; i < count; ++i) compileStep(c, tokenAt(c, i), &program->steps[size_t(i)]);
}

// The run's words are the program's: the same text, word for word.
bool sameWords(const EvalProgram* program, const char* const* tokens, int count) {
    // Comparing the counts first keeps the loop inside starts.
    if (size_t(count) != program->starts.size()) return false;
    const char* text = program->text.data();
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(tokens[i] ? tokens[i] : "", text + program->starts[size_t(i)]) != 0)
            return false;
    }
    return true;
}

// The compiled form of the run's words, compiled now when it is new or the vocabulary moved on.
EvalProgram* programFor(EvalContext* c) {
    if (!c->programs) c->programs = new EvalProgramCache;
    EvalProgramCache& cache = *c->programs;
    const int count = c->tokenCount;
    // The address is shifted because neighbouring 8-byte-aligned arrays share their low three
    // bits: 0x1008 becomes 513 and lands in slot 1. Arrays that fall into the same slot push each
    // other out, which costs a lookup by text but gives no wrong program.
    EvalProgramCache::Recent& recent =
        cache.recent[(reinterpret_cast<uintptr_t>(c->tokens) >> 3) % EvalProgramCache::kRecentSlots];
    EvalProgram* program = nullptr;
    // The address alone proves nothing, since the same memory may hold other words by now, so the
    // text is compared as well.
    if (recent.tokens == c->tokens && recent.count == count && sameWords(recent.program, c->tokens, count)) {
        program = recent.program;
    } else {
        std::string& key = cache.key;
        key.clear();
        for (int i = 0; i < count; ++i) {
            key += tokenAt(c, i);
            // The zero byte after each word keeps lists apart that would otherwise join to the
            // same text, such as "ab" "c" and "a" "bc".
            key += '\0';
        }
        auto found = cache.byText.find(key);
        if (found == cache.byText.end()) {
            if (cache.byText.size() >= EvalProgramCache::kMaxPrograms) {
                cache.byText.clear();
                // Clearing the map has just freed the programs these entries point at, so they
                // must all be emptied too.
                for (EvalProgramCache::Recent& r : cache.recent) r = EvalProgramCache::Recent{};
            }
            auto made = std::make_unique<EvalProgram>();
            made->text = key;
            // Hops from one word's end to the next start. An empty word is a lone zero byte and
            // still gets its own entry, which keeps the count equal to the token count.
            for (size_t at = 0; at < key.size(); at += std::strlen(key.data() + at) + 1)
                made->starts.push_back(uint32_t(at));
            compile(c, made.get(), count);
            // The map holds the program through a pointer, so its address survives when the map
            // grows; the recent entries rely on that.
            found = cache.byText.emplace(key, std::move(made)).first;
        }
        program = found->second.get();
        recent = EvalProgramCache::Recent{c->tokens, count, program};
    }
    // Registering or removing an operator does not search the cache. Each outdated program is
    // compiled again here, when it is next asked for.
    if (program->generation != c->vocabularyGeneration) compile(c, program, count);
    return program;
}

// One word by name: what a run does at each step without a compiled form.
void stepByName(EvalContext* c, const char* t) {
    EvalFunc post = nullptr;
    if (t[0] == '@') {
        post = handlerOf(c, "var>");
        ++t;
        trace(c, "  (var)\n");
    } else if (t[0] == '$') {
        post = handlerOf(c, "auto>");
        ++t;
        trace(c, "  (auto)\n");
    } else if (EvalFunc f = handlerOf(c, t)) {
        // The position moves on before the handler runs, since opThen and the jumps set it
        // themselves; advancing it afterwards would skip the word they chose.
        ++c->position;
        trace(c, "  (func)\n");
        f(c);
        if (c->trace) evalDumpStack(c);
        return;
    }
    pushLiteral(c, t);
    // As with operators, the position is advanced before the variable reader runs.
    ++c->position;
    if (post) {
        if (c->trace) {
            consolePrintf("  (post func)\n  {\n    stack on entry:\n");
            evalDumpStack(c);
        }
        post(c);
        trace(c, "  }\n");
    }
}

// Runs from the current position to the end of the list, by compiled steps while program is set
// and by name otherwise. Clearing program partway is harmless to the result, because both ways
// share the position and the stacks.
void runSteps(EvalContext* c, const EvalProgram* program) {
    const char* const* const tokens = c->tokens;
    const int count = c->tokenCount;
    // An operator that changes the vocabulary mid-run, or runs other words in this context,
    // leaves the rest to be found by name. Only a handler can do either, so a step looks after
    // running one.
    auto handled = [&](EvalFunc handler) {
        handler(c);
        if (program->generation != c->vocabularyGeneration || c->tokens != tokens || c->tokenCount != count)
            program = nullptr;
    };
    // steps counts the words run, not the position, so it also bounds a backward jump that would
    // repeat for ever. A handler can end the run early by setting stop.
    for (int steps = 0; c->position < c->tokenCount && !c->stop; ++steps) {
        const char* t = tokenAt(c, c->position);
        if (steps == kEvalMaxSteps) {
            addError(c,
                     "\nThe evaluator stopped after %d steps: the expression does not end. It "
                     "found this while analyzing '%s'.",
                     kEvalMaxSteps, t);
            break;
        }
        // Kept for the error messages, which name the word being run, and read by evalExecute to
        // notice a run started from inside another.
        c->current = t;
        if (!program) {
            if (c->trace) consolePrintf("--> %s\n", t);
            stepByName(c, t);
            continue;
        }
        const EvalStep& step = program->steps[size_t(c->position)];
        ++c->position;
        if (step.isOperator) {
            // When the operands are not both whole numbers runWhole has changed nothing, so the
            // operator's own function can start from the same stack and do the conversions and
            // error messages.
            if (!step.wholeOp || !runWhole(c, WholeOp(step.wholeOp))) handled(step.handler);
            continue;
        }
        // For "@Count" the pushed word points one character into the token, at "Count"; the
        // handler run next then finds the name on top.
        push(c, step.type, step.type == kEvalString ? const_cast<char*>(t + step.skip) : step.cell);
        if (step.handler) handled(step.handler);
    }
}

// The remembered entry of a pointer variable (names compare as the table's keys do), or null.
// *exact tells whether it is remembered under this very spelling.
EvalContext::RecentPointer* recentPointer(EvalContext* c, const char* name, bool* exact = nullptr) {
    // An exact match is sought over all entries before any match that ignores case, so exact is
    // false just when no entry has this very spelling. The first-letter test merely saves calls to
    // strcmp.
    if (exact) *exact = true;
    for (EvalContext::RecentPointer& r : c->recentPointers) {
        if (r.known && r.name[0] == name[0] && !std::strcmp(name, r.name)) return &r;
    }
    if (exact) *exact = false;
    for (EvalContext::RecentPointer& r : c->recentPointers) {
        if (r.known && nocase::equal(name, r.name)) return &r;
    }
    return nullptr;
}
// A slot for a name not remembered yet (the oldest goes), or null for a name too long to keep.
EvalContext::RecentPointer* rememberPointer(EvalContext* c, const char* name) {
    // The limit leaves room for the closing zero byte. Slots are used in rotation, and the caller
    // must fill value and known straight away: until then the slot still carries those of the name
    // it replaced.
    if (std::strlen(name) >= sizeof c->recentPointers[0].name) return nullptr;
    constexpr int kSlots = int(sizeof c->recentPointers / sizeof c->recentPointers[0]);
    EvalContext::RecentPointer& r = c->recentPointers[c->recentPointerNext];
    c->recentPointerNext = uint8_t((c->recentPointerNext + 1) % kSlots);
    std::strcpy(r.name, name);
    return &r;
}
// Process-wide, so that no two contexts (nor one before and after it is made again) share one.
std::atomic<uint64_t> g_pointerGenerations{0};

void pointersChanged(EvalContext* c) {
    // The first number given out is 1, so an EvalPointerVarRef whose generation is still 0 does
    // not match a context that has been set up.
    c->pointerGeneration = g_pointerGenerations.fetch_add(1, std::memory_order_relaxed) + 1;
}

void forgetPointers(EvalContext* c) {
    // Must accompany any clearing of the pointerVars table; otherwise the remembered entries would
    // go on answering for variables that are gone.
    for (EvalContext::RecentPointer& r : c->recentPointers) r.known = 0;
    pointersChanged(c);
}

}  // namespace

// ---- Lifecycle and vocabulary ----

EvalContext* evalCreate() {
    if (!g_contextPool) {
        g_contextPool = createMemoryPool("EvalContext", __FILE__, __LINE__);
        initMemoryPool(g_contextPool, sizeof(EvalContext), kPoolChunk);
    }
    auto* c = static_cast<EvalContext*>(mpAlloc(g_contextPool));
    evalInit(c);
    return c;
}

void evalInit(EvalContext* c) {
    if (!c) return;
    if (!g_functionPool) {
        g_functionPool = createMemoryPool("EvalFunction", __FILE__, __LINE__);
        initMemoryPool(g_functionPool, sizeof(EvalFunction), kPoolChunk);
    }
    // A null types array marks a context that was never set up, so its memory has to be zeroed
    // before the first call. Later calls take the other branch, which empties the stacks and
    // tables but keeps them.
    if (!c->types) {
        eaCreateWithCapacity(&c->values, 1);
        eaiCreateWithCapacity(&c->types, 1);
        c->intVars = stashTableCreateWithStringKeys(kVarTableSlots, kStashCreateCopyKeys, __FILE__,
                                                    __LINE__);
        c->pointerVars = stashTableCreateWithStringKeys(kVarTableSlots, kStashCreateCopyKeys,
                                                        __FILE__, __LINE__);
        c->stringVars = stashTableCreateWithStringKeys(kVarTableSlots, kStashCreateCopyKeys,
                                                       __FILE__, __LINE__);
        c->floatVars = stashTableCreateWithStringKeys(kVarTableSlots, kStashCreateCopyKeys,
                                                      __FILE__, __LINE__);
        // Unlike the variable tables this one does not copy its keys, so an operator's name must
        // stay alive for as long as it is registered.
        c->functions = stashTableCreateWithStringKeys(kFunctionTableSlots, 0, __FILE__, __LINE__);
        // Case matters here, so that "Foo" and "foo" are kept as two texts and a word variable
        // gives back the spelling it was set with.
        c->words = stashTableCreateWithStringKeys(
            kVarTableSlots, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
    } else {
        evalClearStacks(c);
        stashTableClear(c->intVars);
        stashTableClear(c->pointerVars);
        stashTableClear(c->stringVars);
        stashTableClear(c->floatVars);
        stashTableClear(c->words);
        clearFunctions(c);
    }
    // Compiled programs survive a reset. The new generation makes programFor compile them again,
    // as the handlers they hold may no longer be registered.
    ++c->vocabularyGeneration;
    forgetPointers(c);
    for (const BuiltIn& b : kBuiltIns)
        evalAddFunction(c, b.name, b.handler, b.argCount, b.resultCount, 0);
    // The single-result check is switched off by a reset, while the trace setting, the source name
    // and the compiled setting stay as they were.
    c->singleResult = 0;
}

// For contexts from evalCreate, since the memory goes back to the context pool. The function
// entries are freed before their table, which is the only thing that still leads to them. Word
// pointers read from the context's variables end here too.
void evalDestroy(EvalContext* c) {
    if (!c) return;
    eaDestroy(&c->values);
    eaiDestroy(&c->types);
    stashTableDestroy(c->intVars);
    stashTableDestroy(c->pointerVars);
    stashTableDestroy(c->stringVars);
    stashTableDestroy(c->floatVars);
    stashTableDestroy(c->words);
    clearFunctions(c);
    stashTableDestroy(c->functions);
    estrDestroy(&c->error);
    delete c->programs;
    mpFree(g_contextPool, c);
}

void evalAddFunction(EvalContext* c, const char* name, EvalFunc handler, int argCount,
                     int resultCount, int flags) {
    if (!c || !name) return;
    // Overwriting the table's value would lose the old entry, so it is first removed and given
    // back to the pool. This is also how a vocabulary replaces a built-in operator.
    evalRemoveFunction(c, name);
    ++c->vocabularyGeneration;
    auto* entry = static_cast<EvalFunction*>(mpAlloc(g_functionPool));
    *entry = EvalFunction{name, handler, argCount, resultCount, flags};
    stashAddPointer(c->functions, name, entry, true);
}

void evalRemoveFunction(EvalContext* c, const char* name) {
    void* old = nullptr;
    if (c && name && stashRemovePointer(c->functions, name, &old)) {
        freeEntry(old);
        // The generation changes only if an entry really went, so removing an unknown name does
        // not cause programs to be compiled again.
        ++c->vocabularyGeneration;
    }
}

// Replaces the built-in "auto>", which reads variables. From then on a '$' word asks the installed
// reader, or gives 0 when none is installed.
void evalAddAutoFunc(EvalContext* c) {
    EvalFunc reader = g_charAttributeReader.load(std::memory_order_acquire);
    evalAddFunction(c, "auto>", reader ? reader : charAttributeNone, 1, 1, kEvalFuncFlagAuto);
}

void evalSetCharAttributeReader(EvalFunc reader) {
    g_charAttributeReader.store(reader, std::memory_order_release);
}

// Gives the name as it was registered, which may differ in case from the one asked for.
const char* evalFunctionExists(EvalContext* c, const char* name) {
    EvalFunction* entry = findEntry(c, name);
    return entry ? entry->name : nullptr;
}

EvalFunc evalFindFunction(EvalContext* c, const char* name) {
    return handlerOf(c, name);
}

void evalSetTrace(EvalContext* c, bool on) {
    c->trace = on;
}
void evalSetSourceName(EvalContext* c, const char* name) {
    // The pointer is kept without a copy and read when errors are reported, so the name must
    // outlive the runs that use it.
    c->sourceName = name;
}
void evalSetSingleResult(EvalContext* c, bool on) {
    c->singleResult = on;
}
void evalSetCompiled(EvalContext* c, bool on) {
    c->interpretOnly = !on;
}

void evalClearStacks(EvalContext* c) {
    // setStackSize writes into the arrays' headers, which do not exist before evalInit has made
    // the arrays; the calls below cover that case.
    if (c->values && c->types) {
        setStackSize(c, 0);
        return;
    }
    eaSetSize(&c->values, 0);
    eaiSetSize(&c->types, 0);
}

// ---- Variables ----

void evalSetIntVar(EvalContext* c, const char* name, int value) {
    if (name) stashAddPointer(c->intVars, name, intCell(value), true);
}
bool evalGetIntVar(EvalContext* c, const char* name, int* value) {
    void* cell;
    bool found = findCell(c->intVars, name, &cell);
    // A missing variable gives 0, so a caller content with that default may ignore the return
    // value. The float form does the same.
    if (value) *value = found ? cellInt(cell) : 0;
    return found;
}
void evalRemoveIntVar(EvalContext* c, const char* name) {
    if (name && stashGetValidElementCount(c->intVars)) stashRemove(c->intVars, name);
}

void evalSetStringVar(EvalContext* c, const char* name, const char* value) {
    // The text is copied into the context's word table, so the caller may free it afterwards. A
    // null value is stored as null, and the variable then counts as present.
    if (name) stashAddPointer(c->stringVars, name, const_cast<char*>(keepWord(c, value)), true);
}
bool evalGetStringVar(EvalContext* c, const char* name, const char** value) {
    void* cell;
    bool found = findCell(c->stringVars, name, &cell);
    // The pointer leads to the context's own copy. It stays valid after the variable is changed or
    // removed, until evalInit or evalDestroy.
    if (value) *value = static_cast<const char*>(cell);
    return found;
}
void evalRemoveStringVar(EvalContext* c, const char* name) {
    if (name) stashRemove(c->stringVars, name);
}

void evalSetFloatVar(EvalContext* c, const char* name, float value) {
    if (name) stashAddPointer(c->floatVars, name, floatCell(value), true);
}
bool evalGetFloatVar(EvalContext* c, const char* name, float* value) {
    void* cell;
    bool found = findCell(c->floatVars, name, &cell);
    if (value) *value = found ? cellFloat(cell) : 0.0f;
    return found;
}
void evalRemoveFloatVar(EvalContext* c, const char* name) {
    if (name) stashRemove(c->floatVars, name);
}

void evalSetPointerVar(EvalContext* c, const char* name, void* value) {
    if (!name) return;
    bool exact;
    EvalContext::RecentPointer* recent = recentPointer(c, name, &exact);
    // The same value under the same spelling leaves the table as it is.
    if (recent && exact && recent->known == 3 && recent->value == value) return;
    stashAddPointer(c->pointerVars, name, value, true);
    // Makes every EvalPointerVarRef of this context look its value up again, whichever variable it
    // names.
    pointersChanged(c);
    if (!recent) recent = rememberPointer(c, name);
    if (recent) {
        // An entry found by ignoring case takes over the new spelling, which fits because equal
        // names have equal lengths. A name too long to keep leaves recent null and lives in the
        // table alone.
        std::strcpy(recent->name, name);
        recent->value = value;
        recent->known = 3;
    }
}
bool evalGetPointerVar(EvalContext* c, const char* name, void** value) {
    // The operators of a vocabulary ask for the same few variables at nearly every step.
    EvalContext::RecentPointer* recent = name ? recentPointer(c, name) : nullptr;
    if (recent) {
        // Misses are remembered too: known 2 means that the table has no such variable, which
        // spares repeated lookups of absent names.
        const bool found = recent->known != 2;
        if (value) *value = found ? recent->value : nullptr;
        return found;
    }
    void* cell;
    bool found = findCell(c->pointerVars, name, &cell);
    if (value) *value = cell;
    if (EvalContext::RecentPointer* r = name ? rememberPointer(c, name) : nullptr) {
        r->value = cell;
        r->known = found ? 1 : 2;
    }
    return found;
}
// The fastest lookup: while the context and its pointer generation are unchanged, the answer kept
// in ref is returned without comparing any names. Failed lookups are kept the same way.
bool evalGetPointerVarRef(EvalContext* c, EvalPointerVarRef* ref, void** value) {
    if (ref->context != c || ref->generation != c->pointerGeneration) {
        ref->found = evalGetPointerVar(c, ref->name, &ref->value);
        ref->context = c;
        ref->generation = c->pointerGeneration;
    }
    if (value) *value = ref->value;
    return ref->found;
}
void evalRemovePointerVar(EvalContext* c, const char* name) {
    if (!name) return;
    EvalContext::RecentPointer* recent = recentPointer(c, name);
    if (recent && recent->known == 2) return;
    // Refs are made to look again only when something was really removed; if the variable was not
    // there, what they hold is still right.
    if (stashRemove(c->pointerVars, name)) pointersChanged(c);
    if (!recent) recent = rememberPointer(c, name);
    if (recent) {
        // The absence is remembered, so the next lookup or removal of this name does not touch the
        // table.
        recent->value = nullptr;
        recent->known = 2;
    }
}

// ---- Running ----

int evalExecute(EvalContext* c, const char* const* tokens, int count) {
    // The stacks are not cleared here. Values pushed beforehand serve as inputs, and results of an
    // earlier run stay until evalClearStacks.
    if (c->error) estrDestroy(&c->error);
    c->stop = 0;
    c->position = 0;
    c->tokens = tokens;
    c->tokenCount = tokens && count > 0 ? count : 0;
    trace(c, "------\n");
    // An empty expression counts as true and leaves the stacks alone.
    if (!c->tokenCount) return 1;

    // Traced runs and runs nested in a running one go word by name: the compiled form is the
    // outer run's while it runs.
    const bool byName = c->trace || c->interpretOnly || c->current;
    runSteps(c, byName ? nullptr : programFor(c));

    // The result is the top value truncated and cut to 8 bits: 3.7 gives 3 and 256 gives 0. It is
    // peeked, so the full value stays on the stack for the caller. On an empty stack the peek adds
    // an error, so a run that leaves nothing is reported.
    int result = uint8_t(floatTruncToInt(evalPeekFloat(c)));
    if (c->singleResult && stackSize(c) != 1)
        addError(c, "\nEvaluator found %d items on the stack after evaluating, expects 1.",
                 stackSize(c));
    if (c->error) reportErrors(c);
    // Marks the context as idle again, so that the next run may use the compiled form. It comes
    // after the peek and the report, whose messages may name the last word.
    c->current = nullptr;
    return result;
}

int evalExecuteArray(EvalContext* c, const char* const* tokens) {
    return evalExecute(c, tokens, eaSize(&tokens));
}

// Follows the stack depth alone, in list order: no types are checked and jumps are not followed.
// In "1 2 +" the depth goes 1, 2, then 2 - 2 + 1 = 1, which passes; "1 +" fails because "+" needs
// two values.
bool evalValidate(EvalContext* c, const char* exprName, const char* const* tokens,
                  const char** messageOut) {
    // One buffer per thread, handed out through messageOut, so a message is overwritten by the
    // next call on the same thread.
    static thread_local char message[kEvalValidateMessageSize];
    message[0] = '\0';
    int count = eaSize(&tokens);
    if (!count) return true;
    if (!exprName) exprName = "";
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        const char* t = tokens[i] ? tokens[i] : "";
        EvalFunction* f = findEntry(c, t);
        if (!f) {
            // Whatever is not an operator adds one value. A '@' or '$' word counts right this way,
            // as its reader swaps the name for one value; a misspelled operator counts as a word
            // and usually shows up as too many items.
            ++depth;
            continue;
        }
        if (depth < f->argCount) {
            bufPrintf(message, sizeof message, "Bad eval for %s: Not enough operands for %s!\n",
                      exprName, t);
            break;
        }
        depth += f->resultCount - f->argCount;
    }
    if (!message[0]) {
        if (depth < 1)
            bufPrintf(message, sizeof message, "Bad eval for %s: No result!\n", exprName);
        else if (depth >= 2)
            bufPrintf(message, sizeof message,
                      "Bad eval for %s: Multiple items (%d) left on stack! (probably means invalid "
                      "function name)\n",
                      exprName, depth);
    }
    if (!message[0]) return true;
    if (messageOut) {
        *messageOut = message;
    } else {
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("%s", message);
    }
    return false;
}

// ---- Stack operations ----

void evalPushInt(EvalContext* c, int value) {
    push(c, kEvalInt, intCell(value));
}
void evalPushBool(EvalContext* c, bool value) {
    evalPushInt(c, value ? 1 : 0);
}
void evalPushFloat(EvalContext* c, float value) {
    push(c, kEvalFloat, floatCell(value));
}
// Neither copied nor checked: the text must outlive its time on the stack, and a null is accepted
// and later popped as "*null*".
void evalPushString(EvalContext* c, const char* text) {
    push(c, kEvalString, const_cast<char*>(text));
}

int evalPopInt(EvalContext* c) {
    return readInt(c, true);
}
int evalPeekInt(EvalContext* c) {
    return readInt(c, false);
}
float evalPopFloat(EvalContext* c) {
    return readFloat(c, true);
}
float evalPeekFloat(EvalContext* c) {
    return readFloat(c, false);
}

// Never returns null, so operators can use the result as a name without a check. A number is not
// turned into a word: it is consumed, an error is added and a placeholder text comes back.
const char* evalPopString(EvalContext* c) {
    void* cell;
    switch (popRaw(c, &cell)) {
        case kEvalNothing:
            addError(c,
                     "\nThe evaluator expected a word but found nothing. It found this while "
                     "analyzing '%s'.",
                     currentToken(c));
            return "*empty stack*";
        case kEvalInt:
            addError(c,
                     "\nThe evaluator expected a word but found the whole number '%i'. It found "
                     "this while analyzing '%s'.",
                     cellInt(cell), currentToken(c));
            return "*integer*";
        case kEvalFloat:
            addError(c,
                     "\nThe evaluator expected a word but found the decimal number '%f'. It found "
                     "this while analyzing '%s'.",
                     double(cellFloat(cell)), currentToken(c));
            return "*float*";
        default:
            return cell ? static_cast<const char*>(cell) : "*null*";
    }
}

bool evalPopTruth(EvalContext* c) {
    return readTruth(c, true);
}
bool evalPeekTruth(EvalContext* c) {
    return readTruth(c, false);
}
bool evalStackEmpty(EvalContext* c) {
    return stackSize(c) == 0;
}

void evalDumpStack(EvalContext* c) {
    // Prints from the top downwards and reads the cells directly, since the peek functions could
    // convert a word and so change the stack being shown.
    for (int i = stackSize(c) - 1; i >= 0; --i) {
        const void* cell = c->values[i];
        switch (c->types[i]) {
            case kEvalInt:
                consolePrintf("    %2d: int: %d\n", i, cellInt(cell));
                break;
            case kEvalString:
                consolePrintf("    %2d: str: <%s>\n", i, static_cast<const char*>(cell));
                break;
            case kEvalFloat:
                consolePrintf("    %2d: flt: %f\n", i, double(cellFloat(cell)));
                break;
            default:
                consolePrintf("    %2d: ???: <%08x>\n", i,
                              unsigned(reinterpret_cast<uintptr_t>(cell)));
                break;
        }
    }
}
