// Meta commands: the registry of exposed items, the call-context stacks, replies to the caller,
// the command-line, console and remote-call front ends and the route header of remote calls.
//
// A remote call travels as the route header (caller id, step count, steps, the sender's access
// level when it has one), the item's name and its arguments, every number auto-width.
#include "textparser/meta.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "textparser/cmdoldparse.h"

namespace {

constexpr int kConsoleMaxWords = 64;
constexpr int kRegistryInitialSize = 32;

StashTable g_tables[kMetaCategories];
std::vector<Cmd> g_consoleRows{Cmd{}};  // ended by a row whose name is null
MetaPrintCallback g_printCallback;
bool g_quiet;

thread_local std::vector<MetaCallContext> t_contexts;
const MetaCallContext kNoCall{};

// Pops on every way out of a front end.
class ContextScope {
public:
    explicit ContextScope(const MetaCallContext& context) { metaContextPush(&context); }
    ~ContextScope() { metaContextPop(); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = bufVPrintfLength(format, copy);
    va_end(copy);
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    bufPrintfArgs(text.data(), int(text.size()), format, args);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void warnUnhandled(int kind) {
    if (!g_quiet) consolePrintf("Warning: unhandled caller_printf type %d\n", kind);
}

bool streamFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

void replaceText(char** variable, const char* text) {
    std::free(*variable);
    *variable = text ? strdup(text) : nullptr;
}

const char* paramWord(int type) {
    switch (type) {
        case kMetaTypeInt: return "int";
        case kMetaTypeFloat: return "float";
        default: return "string";
    }
}

// ---- Console ----

struct ConsoleReply {
    char* text;
    int size;
};

// "IncorrectUsage" with the parameters the command tables give it, then the usage line.
void usage(const ConsoleReply& out, const MetaDescriptor* d, int given) {
    int expected = d->type == kMetaTypeFunction ? d->numParams : 1;
    msPrintf(localizedGetMainStore(), out.text, out.size, "IncorrectUsage", d->name, expected, given,
             d->help ? d->help : "");
    if (d->type != kMetaTypeFunction) {
        strcatPrintf(out.text, out.size, "\n %s <%s>", d->name, paramWord(d->type));
        return;
    }
    strcatPrintf(out.text, out.size, "\n %s", d->name);
    for (int i = 0; i < d->numParams; ++i) {
        const MetaParam& p = d->params[i];
        const char* name = p.name ? p.name : "";
        if (i < d->minParams) strcatPrintf(out.text, out.size, " <%s %s>", paramWord(p.type), name);
        else strcatPrintf(out.text, out.size, " [%s %s]", paramWord(p.type), name);
    }
}

// The value a bare name leaves: a prefix of 1 sets, 2 or more toggles, a negative one clears.
template <class T>
T prefixed(T value, int prefix) {
    if (prefix == 1) return T(1);
    if (prefix >= 2) return value != T(0) ? T(0) : T(1);
    if (prefix < 0) return T(0);
    return value;
}

int consoleRun(const char* line, int accessLevel, const ConsoleReply& out) {
    const char* p = line;
    int prefix = 0;
    for (; *p == '+' || *p == '-'; ++p) prefix += *p == '+' ? 1 : -1;
    if (!p[std::strspn(p, " \t")]) return 1;
    std::string buffer(p);
    char* words[kConsoleMaxWords];
    int n = tokenizeLine(buffer.data(), words, kConsoleMaxWords, nullptr);
    const MetaDescriptor* d = n ? metaFind(kMetaConsole, words[0]) : nullptr;
    if (!d) {
        msPrintf(localizedGetMainStore(), out.text, out.size, "UnknownCommandString", line);
        return -1;
    }
    if (d->accessLevel > accessLevel) return -1;
    int args = n - 1;
    switch (d->type) {
        case kMetaTypeInt: {
            auto* v = static_cast<int32_t*>(d->variable);
            if (args > 1 || !v) break;
            *v = args ? strToIntSimple(words[1]) : prefixed(*v, prefix);
            bufPrintf(out.text, out.size, "%s %d", d->name, *v);
            return 1;
        }
        case kMetaTypeFloat: {
            auto* v = static_cast<float*>(d->variable);
            if (args > 1 || !v) break;
            *v = args ? float(std::atof(words[1])) : prefixed(*v, prefix);
            bufPrintf(out.text, out.size, "%s %f", d->name, double(*v));
            return 1;
        }
        case kMetaTypeString: {
            auto* v = static_cast<char**>(d->variable);
            if (args > 1 || !v) break;
            if (args) replaceText(v, words[1]);
            else bufPrintf(out.text, out.size, "%s %s", d->name, *v ? *v : "");
            return 1;
        }
        case kMetaTypeFunction: {
            if (args < d->minParams || args > d->numParams) break;
            MetaArg slots[kMetaMaxArgs] = {};
            bool converted = true;
            for (int i = 0; i < args; ++i) converted &= metaParseArg(&d->params[i], words[i + 1], &slots[i]);
            if (!converted) break;
            if (d->function) d->function(slots[0], slots[1], slots[2], slots[3]);
            return 1;
        }
        default: FatalErrorf("Unhandled console type");
    }
    usage(out, d, args);
    return 0;
}

// ---- Remote calls ----

// Reads the item's value or arguments and applies them; nothing is stored from a packet that
// ran out before its last field.
void remoteApply(const MetaDescriptor* d, const char* name, Packet* packet) {
    if (d->packetHandler) {
        d->packetHandler(packet);
        return;
    }
    switch (d->type) {
        case kMetaTypeInt: {
            int32_t v = int32_t(pktGetBitsAuto(packet));
            if (streamFailed(packet)) break;
            if (d->variable) *static_cast<int32_t*>(d->variable) = v;
            return;
        }
        case kMetaTypeFloat: {
            float v = pktGetF32(packet);
            if (streamFailed(packet)) break;
            if (d->variable) *static_cast<float*>(d->variable) = v;
            return;
        }
        case kMetaTypeString: {
            std::string v = pktGetString(packet);
            if (streamFailed(packet)) break;
            if (d->variable) replaceText(static_cast<char**>(d->variable), v.c_str());
            return;
        }
        case kMetaTypeFunction: {
            MetaArg slots[kMetaMaxArgs] = {};
            std::string texts[kMetaMaxArgs];  // each string read reuses the packet layer's buffer
            for (int i = 0; i < d->numParams; ++i) {
                metaReadArg(&d->params[i], packet, &slots[i]);
                if (d->params[i].type == kMetaTypeString) {
                    texts[i] = slots[i].s ? slots[i].s : "";
                    slots[i].s = texts[i].c_str();
                }
            }
            if (streamFailed(packet)) break;
            if (d->function) d->function(slots[0], slots[1], slots[2], slots[3]);
            return;
        }
        default: FatalErrorf("Unhandled remote call type");
    }
    metaCallerPrintf("Warning: Truncated remote call %s", name);
}

}  // namespace

// ---- Registry ----

bool metaRegister(int category, const MetaDescriptor* descriptor, const char* name) {
    if (category < 0 || category >= kMetaCategories || !descriptor || !name || !*name) return false;
    if (descriptor->numParams < 0 || descriptor->numParams > kMetaMaxArgs) {
        Errorf("Meta item %s has %d parameters; at most %d are passed", name, descriptor->numParams, kMetaMaxArgs);
        return false;
    }
    StashTable& table = g_tables[category];
    if (!table) table = stashTableCreateWithStringKeys(kRegistryInitialSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    bool console = category == kMetaConsole;
    std::string key = console ? strStripUnderscores(name) : name;
    if (!stashAddPointer(table, key.c_str(), const_cast<MetaDescriptor*>(descriptor), false)) return false;
    if (console) {
        Cmd row{};
        row.accessLevel = descriptor->accessLevel;
        row.name = stringCacheAdd(name);  // a copy that lives as long as the process
        row.help = descriptor->help ? descriptor->help : descriptor->name;
        g_consoleRows.insert(g_consoleRows.end() - 1, row);
    }
    return true;
}

const MetaDescriptor* metaFind(int category, const char* name) {
    if (category < 0 || category >= kMetaCategories || !name || !g_tables[category]) return nullptr;
    const char* key = category == kMetaConsole ? strStripUnderscores(name) : name;
    return static_cast<const MetaDescriptor*>(stashFindPointerReturn(g_tables[category], key));
}

const Cmd* metaConsoleCommands() { return g_consoleRows.data(); }

// ---- Call contexts ----

void metaContextPush(const MetaCallContext* context) { t_contexts.push_back(context ? *context : kNoCall); }

void metaContextPop() {
    if (!t_contexts.empty()) t_contexts.pop_back();
}

const MetaCallContext* metaContextCurrent() { return t_contexts.empty() ? &kNoCall : &t_contexts.back(); }

// ---- Replies ----

void metaSetPrintCallback(MetaPrintCallback callback) { g_printCallback = callback; }

void metaSetQuiet(bool quiet) { g_quiet = quiet; }

void metaCallerPrintf(const char* format, ...) {
    if (t_contexts.empty()) return;
    const MetaCallContext* caller = &t_contexts.back();
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    switch (caller->kind) {
        case kMetaCallerCommandLine: consolePrintf("%s", text.c_str()); return;
        case kMetaCallerRemote:
            if (g_printCallback) {
                g_printCallback(caller, text.c_str());
                return;
            }
            warnUnhandled(caller->kind);
            consolePrintf("%s", text.c_str());
            return;
        default: warnUnhandled(caller->kind); return;
    }
}

// ---- Front ends ----

void metaParseCommandLine(int argc, const char* const* argv) {
    MetaCallContext context{};
    context.kind = kMetaCallerCommandLine;
    ContextScope scope(context);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const MetaDescriptor* d = arg && arg[0] == '-' ? metaFind(kMetaCommandLine, arg + 1) : nullptr;
        if (!d) {
            consolePrintf("Warning: Meta Invalid parameter %s\n", arg ? arg : "");
            continue;
        }
        const char* next = i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
        switch (d->type) {
            case kMetaTypeInt: {
                auto* v = static_cast<int32_t*>(d->variable);
                if (next) ++i;
                if (v) *v = next ? strToIntSimple(next) : *v + 1;
                break;
            }
            case kMetaTypeFloat: {
                auto* v = static_cast<float*>(d->variable);
                if (next) ++i;
                if (v) *v = next ? float(std::atof(next)) : *v + 1.0f;
                break;
            }
            case kMetaTypeString: {
                auto* v = static_cast<char**>(d->variable);
                if (next) ++i;
                if (v) replaceText(v, next);
                break;
            }
            case kMetaTypeFunction: {
                if (argc - 1 - i < d->numParams) {
                    consolePrintf("Warning: Meta Invalid usage of %s\n", arg);
                    break;
                }
                MetaArg slots[kMetaMaxArgs] = {};
                bool converted = true;
                for (int k = 0; k < d->numParams; ++k) converted &= metaParseArg(&d->params[k], argv[i + 1 + k], &slots[k]);
                i += d->numParams;
                if (converted && d->function) d->function(slots[0], slots[1], slots[2], slots[3]);
                break;
            }
            default: FatalErrorf("Unhandled command line type");
        }
    }
}

int metaConsoleCommand(const char* line, int accessLevel, char* reply, int replySize) {
    char none[1];
    ConsoleReply out{reply && replySize > 0 ? reply : none, reply && replySize > 0 ? replySize : 1};
    out.text[0] = '\0';
    if (!line) return 1;
    MetaCallContext context{};
    context.kind = kMetaCallerConsole;
    context.accessLevel = accessLevel;
    ContextScope scope(context);
    return consoleRun(line, accessLevel, out);
}

void metaReceiveRemoteCall(NetLink* link, Packet* packet, bool addStep, int accessLevel) {
    if (!packet) return;
    MetaCallContext context{};
    context.kind = kMetaCallerRemote;
    context.link = link;
    context.callerId = int(pktGetBitsAuto(packet));
    uint32_t steps = pktGetBitsAuto(packet);
    uint32_t room = kMetaMaxRouteSteps - (addStep ? 1 : 0);
    if (steps > room) {
        consolePrintf("Warning: Meta remote call route list overflow (%d steps).\n", int(steps));
        return;
    }
    for (uint32_t i = 0; i < steps; ++i) context.steps[i] = int(pktGetBitsAuto(packet));
    context.numSteps = int(steps);
    if (addStep) context.steps[context.numSteps++] = context.callerId;
    // A sender that has a level counts it among the steps and writes it last, so it stays a
    // route step here and grants nothing: only the receiving side knows what the link may do.
    context.accessLevel = accessLevel;
    ContextScope scope(context);

    std::string name = pktGetString(packet);
    const MetaDescriptor* d = !name.empty() && !streamFailed(packet) ? metaFind(kMetaRemoteCall, name.c_str()) : nullptr;
    if (!d) {
        metaCallerPrintf("Warning: Invalid remote call %s", name.c_str());
        return;
    }
    if (d->accessLevel > context.accessLevel) {
        metaCallerPrintf("Warning: Insufficient accesslevel for %s (got %d, need %d)", name.c_str(), context.accessLevel,
                         d->accessLevel);
        return;
    }
    remoteApply(d, name.c_str(), packet);
}

void metaSendRouteList(Packet* packet) {
    const MetaCallContext* c = metaContextCurrent();
    int steps = c->numSteps < 0 ? 0 : c->numSteps > kMetaMaxRouteSteps ? kMetaMaxRouteSteps : c->numSteps;
    pktSendBitsAuto(packet, uint32_t(c->callerId));
    pktSendBitsAuto(packet, uint32_t(steps + (c->accessLevel ? 1 : 0)));
    for (int i = 0; i < steps; ++i) pktSendBitsAuto(packet, uint32_t(c->steps[i]));
    if (c->accessLevel) pktSendBitsAuto(packet, uint32_t(c->accessLevel));
}

bool metaParseArg(const MetaParam* parameter, const char* text, MetaArg* slot) {
    if (!parameter || !slot || !text) return false;
    switch (parameter->type) {
        case kMetaTypeInt: slot->i = strToIntSimple(text); return true;
        case kMetaTypeFloat: slot->f = float(std::atof(text)); return true;
        case kMetaTypeString: slot->s = text; return true;
        default: FatalErrorf("Unhandled command line parameter type");
    }
}

void metaReadArg(const MetaParam* parameter, Packet* packet, MetaArg* slot) {
    if (!parameter || !packet || !slot) return;
    switch (parameter->type) {
        case kMetaTypeInt: slot->i = int32_t(pktGetBitsAuto(packet)); return;
        case kMetaTypeFloat: slot->f = pktGetF32(packet); return;
        case kMetaTypeString: slot->s = pktGetString(packet); return;
        default: FatalErrorf("Unhandled packet parameter type");
    }
}
