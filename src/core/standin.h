// Stand-ins that say what is missing. A table whose members start out as stand-ins (neutral
// answers until an owner installs the member) installs, for every member still left to its
// stand-in, a caller of it that says once, at the first call, which member of which table is
// missing and what is lost while it is. A table whose members start out null is called through
// standin::call, which says the same once at the first call of a null member; a caller with an
// answer of its own for a null member asks standin::installed (or keeps the member from
// standin::memberOf), which says it too.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// Writes "<table>.<member> is not installed: <lost>" as a line of the process's standard output,
// once the program's install sequence has turned the reports on (appInstallProgram): the unit
// tests of the layers, which call stand-ins all the time, are not told. It is the developer's
// report, beside the missing message keys: not the game's console lines, which reach the
// player's chat window while the console is closed; and not the log, for a report must never
// wait for the log's writer thread. Any thread.
void standInReport(const char* table, const char* member, const char* lost);
void standInReportsStart();

namespace standin {

// The stand-in of one member, found through the table of stand-ins it was installed from.
template <auto Member>
struct Caller;

template <class Table, class R, class... A, R (*Table::*Member)(A...)>
struct Caller<Member> {
    static inline const Table* defaults = nullptr;
    static inline const char* table = "";
    static inline const char* lost = "";
    static inline char member[64] = {};
    static inline std::atomic<bool> reported{false};

    // A plain load first: the exchange is a locked instruction, and a stand-in may answer many
    // calls a frame.
    static R call(A... args) {
        if (!reported.load(std::memory_order_relaxed) && !reported.exchange(true, std::memory_order_relaxed))
            standInReport(table, member, lost);
        return (defaults->*Member)(args...);
    }
};

// The index-th name of a list written as "&T::a, &T::b, ...": the text after its last "::".
inline void memberName(const char* list, int index, char* out, std::size_t size) {
    const char* at = list;
    for (int i = 0; i < index && at; ++i) {
        at = std::strchr(at, ',');
        if (at) ++at;
    }
    out[0] = '\0';
    if (!at) return;
    const char* end = std::strchr(at, ',');
    if (!end) end = at + std::strlen(at);
    const char* start = at;
    for (const char* p = at; p + 1 < end; ++p)
        if (p[0] == ':' && p[1] == ':') start = p + 2;
    while (start < end && *start == ' ') ++start;
    while (end > start && end[-1] == ' ') --end;
    std::size_t n = std::size_t(end - start);
    if (n >= size) n = size - 1;
    std::memcpy(out, start, n);
    out[n] = '\0';
}

// Copies table into slot; each member it leaves null becomes the reporting caller of the
// stand-in in defaults. names is the text of the member list.
template <auto... Members, class Table>
void install(Table& slot, const Table& table, const Table& defaults, const char* tableName, const char* lost,
             const char* names) {
    // Every member is a function pointer: a table whose list here misses one would keep a null.
    static_assert(sizeof(Table) == sizeof...(Members) * sizeof(void (*)()), "a member is not listed");
    slot = table;
    int index = 0;
    auto one = [&](auto& member, auto* caller) {
        using C = std::remove_pointer_t<decltype(caller)>;
        if (!C::member[0]) {
            C::defaults = &defaults;
            C::table = tableName;
            C::lost = lost;
            memberName(names, index, C::member, sizeof C::member);
        }
        if (!member) member = &C::call;
        ++index;
    };
    (one(slot.*Members, static_cast<Caller<Members>*>(nullptr)), ...);
}

// The same, for a member list written with a leading comma after a first argument (nullptr)
// that is left out: lists made by X-macros.
template <auto First, auto... Members, class Table>
void installSkipFirst(Table& slot, const Table& table, const Table& defaults, const char* tableName,
                      const char* lost, const char* names) {
    install<Members...>(slot, table, defaults, tableName, lost, names);
}

}  // namespace standin

// Installs table into slot over the stand-ins of defaults; the members are listed as
// &Table::member, every one of them.
#define VTR_INSTALL_WITH_STAND_INS(slot, table, defaults, tableName, lost, ...) \
    ::standin::install<__VA_ARGS__>(slot, table, defaults, tableName, lost, #__VA_ARGS__)

// ---- Tables whose members start out null

// What a table loses while a member is null, for its report; a table's header may give its own
// by declaring standInLost(const T*).
inline const char* standInLost(const void*) { return "what it does is skipped"; }

namespace standin {

// "T" and "m" of the member pointer Member (&T::m), read once from the compiler's name of this
// function ("... [with auto Member = &T::m; ...]").
template <auto Member>
struct Named {
    static inline char table[64] = {};
    static inline char member[64] = {};
    static inline std::atomic<bool> reported{false};

    static void name() {
        const char* text = __PRETTY_FUNCTION__;
        const char* at = std::strstr(text, "Member = &");
        if (!at) return;
        at += std::strlen("Member = &");
        const char* end = at;
        while (*end && *end != ';' && *end != ']' && *end != ' ') ++end;
        const char* colons = nullptr;
        for (const char* p = at; p + 1 < end; ++p)
            if (p[0] == ':' && p[1] == ':') colons = p;
        if (!colons) return;
        const char* start = at;
        for (const char* p = at; p + 1 < colons; ++p)
            if (p[0] == ':' && p[1] == ':') start = p + 2;  // a namespace before the table
        std::size_t n = std::min<std::size_t>(std::size_t(colons - start), sizeof table - 1);
        std::memcpy(table, start, n);
        table[n] = '\0';
        n = std::min<std::size_t>(std::size_t(end - (colons + 2)), sizeof member - 1);
        std::memcpy(member, colons + 2, n);
        member[n] = '\0';
    }
};

// Says once that Member of T is null, naming it and what T loses.
template <auto Member, class T>
void missing() {
    using N = Named<Member>;
    if (N::reported.load(std::memory_order_relaxed) || N::reported.exchange(true, std::memory_order_relaxed)) return;
    N::name();
    standInReport(N::table, N::member, standInLost(static_cast<const T*>(nullptr)));
}

// Calls table.*Member; a null member answers R{} (0, false, null) and says so once.
template <auto Member, class T, class... A>
auto call(const T& table, A&&... args) -> decltype((table.*Member)(std::forward<A>(args)...)) {
    using R = decltype((table.*Member)(std::forward<A>(args)...));
    const auto fn = table.*Member;
    if (!fn) {
        missing<Member, T>();
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return fn(std::forward<A>(args)...);
}

// Whether table.*Member is installed, for a caller that answers on its own while it is not: a
// null member says so once, as call does.
template <auto Member, class T>
bool installed(const T& table) {
    if (table.*Member) return true;
    missing<Member, T>();
    return false;
}

// table.*Member, for a caller that keeps it and answers on its own while it is null: a null
// member says so once, as call does.
template <auto Member, class T>
auto memberOf(const T& table) {
    const auto fn = table.*Member;
    if (!fn) missing<Member, T>();
    return fn;
}

}  // namespace standin

// standin::call of table.member, the table's type taken from the expression:
// VTR_CALL_HOOK(g_hooks, dragEnd, x, y) calls g_hooks.dragEnd(x, y), or says once that it is
// missing. The arguments are evaluated either way.
#define VTR_CALL_HOOK(table, member, ...) \
    ::standin::call<&std::remove_cvref_t<decltype(table)>::member>(table __VA_OPT__(, ) __VA_ARGS__)

// standin::installed of table.member: if (VTR_HOOK_INSTALLED(g_hooks, width)) w = g_hooks.width();
// else w = 20; says once that g_hooks.width is missing while the caller keeps its 20.
#define VTR_HOOK_INSTALLED(table, member) \
    ::standin::installed<&std::remove_cvref_t<decltype(table)>::member>(table)

// standin::memberOf of table.member: const auto get = VTR_HOOK_MEMBER(g_hooks, width); then
// w = get ? get() : 20 says once that g_hooks.width is missing.
#define VTR_HOOK_MEMBER(table, member) \
    ::standin::memberOf<&std::remove_cvref_t<decltype(table)>::member>(table)
