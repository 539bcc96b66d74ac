// Fuzzes the expression evaluator with arbitrary expressions, as data files give them: split at
// white space into at most 100 words, checked with evalValidate and run.
#include "textparser/eval.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

constexpr size_t kMaxWords = 100;

// A converter as the requirement vocabulary has one: a word becomes its length.
void numFromWord(EvalContext* c) { evalPushInt(c, int(std::strlen(evalPopString(c)))); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EvalContext* ctx = [] {
        errorSetCallback(fuzz::quiet);
        return evalCreate();
    }();
    // The first byte picks the context's options; the rest is the expression.
    uint8_t options = size ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; words.size() < kMaxWords && in >> w;) words.push_back(w);
    const char** list = nullptr;
    for (const std::string& w : words) eaPush(&list, w.c_str());

    evalInit(ctx);
    evalSetSingleResult(ctx, options & 1);
    if (options & 2) evalAddFunction(ctx, "num>", numFromWord, 1, 1, 0);
    if (options & 4) evalAddAutoFunc(ctx);
    evalSetIntVar(ctx, "Entity", 7);
    evalSetStringVar(ctx, "Zone", "Veraviri");

    const char* message = nullptr;
    evalValidate(ctx, "fuzz", list, &message);
    evalExecuteArray(ctx, list);
    fuzz::check(eaSize(&ctx->values) == eaSize(&ctx->types));
    // A second run over the same context sees the variables the first one set.
    evalExecuteArray(ctx, list);
    evalClearStacks(ctx);
    eaDestroy(&list);
    return 0;
}
