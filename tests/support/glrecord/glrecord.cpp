// The recording GL table: one generated wrapper for every entry point.
#include "support/glrecord/glrecord.h"

#include <cstdint>
#include <type_traits>

namespace {

// Swaps the live GL table for one made of generated wrappers. Each wrapper counts the call, stores
// its arguments if asked, then forwards to the recorder's backing table. The wrappers are plain
// static functions, so they find their recorder through this one pointer, and the recorder must
// outlive the recording.
PlatGlRecorder* g_recorder = nullptr;
PlatGlApi g_saved;

template <typename T>
double asArg(T value) {
    if constexpr (std::is_pointer_v<T>) return double(reinterpret_cast<uintptr_t>(value));
    else return double(value);
}

template <int Entry, auto Member>
struct Wrap;

template <int Entry, typename R, typename... A, R(GLAPIENTRY* PlatGlApi::*Member)(A...)>
struct Wrap<Entry, Member> {
    static R GLAPIENTRY call(A... args) {
        PlatGlRecorder* rec = g_recorder;
        ++rec->total;
        ++rec->perEntry[Entry];
        if (rec->keepCalls) {
            PlatGlCall c{Entry, int(sizeof...(A)), {}};
            int i = 0;
            ((i < kPlatGlMaxArgs ? (c.args[i++] = asArg(args), 0) : 0), ...);
            rec->calls.push_back(c);
        }
        // Looked up at each call, after the recording, so a test can replace a backing entry
        // midway.
        auto fn = rec->backing.*Member;
        if (fn) return fn(args...);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

}  // namespace

void PlatGlRecorder::clear() {
    calls.clear();
    total = 0;
    for (uint64_t& n : perEntry) n = 0;
}

const PlatGlCall* PlatGlRecorder::last(int entry) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->entry == entry) return &*it;
    return nullptr;
}

void platGlRecordStart(PlatGlRecorder* recorder) {
    // Only the first start saves the table. A second start without a stop would otherwise save the
    // wrappers themselves, and the stop could not bring the earlier table back.
    if (!g_recorder) g_saved = platGl();
    g_recorder = recorder;
    PlatGlApi& api = platGl();
#define VTR_GL_WRAP(ret, name, params) api.name = &Wrap<kPlatGl_##name, &PlatGlApi::name>::call;
    VTR_GL_ENTRY_POINTS(VTR_GL_WRAP)
#undef VTR_GL_WRAP
    // Asked of the backing table at each call: a test may change its answers meanwhile.
    api.extensionSupported = [](const char* name) {
        auto fn = g_recorder->backing.extensionSupported;
        return fn ? fn(name) : false;
    };
    api.contextCurrent = [] {
        auto fn = g_recorder->backing.contextCurrent;
        return fn ? fn() : true;
    };
}

void platGlRecordStop() {
    if (!g_recorder) return;
    platGl() = g_saved;
    g_recorder = nullptr;
}
