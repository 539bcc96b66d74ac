// Fuzzes the text-on-texture editor's command lines (what is typed, bound to keys or sent by its
// menus) against a small layout, with every dialog answering the text after the input's first
// zero byte. File commands run inside a scratch game folder of this process. The layout must stay
// whole: its layers and filters are walked after every line, and the undo ring keeps its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "core/earray.h"
#include "file/file.h"
#include "fuzzutil.h"
#include "renderer/texword.h"
#include "renderer/twedit.h"
#include "textparser/structops.h"

namespace {

std::string g_answer;

bool setUp() {
    const std::filesystem::path folder = fuzz::tempPath("fuzz_texword_editor");
    std::filesystem::create_directories(folder / "data");
    std::filesystem::current_path(folder);
    fileDataDirInit();
    g_startupAccessLevel = 10;
    TwEditDialogs d;
    d.ask = [](const char*, const char*, char* out, int size) {
        std::snprintf(out, std::size_t(size), "%s", g_answer.c_str());
        return !g_answer.empty();
    };
    d.confirm = [](const char*) { return !g_answer.empty() && g_answer[0] == 'y'; };
    d.openFile = d.saveFile = [](const char*, const char*, char* out, int size) {
        std::snprintf(out, std::size_t(size), "%s", g_answer.c_str());
        return !g_answer.empty();
    };
    d.pickColour = [](uint8_t rgba[4]) {
        std::memset(rgba, 0x7f, 4);
        return !g_answer.empty();
    };
    d.beep = [](int, int) {};
    twEditSetDialogs(d);
    return true;
}

TexWordLayer* newLayer(const char* name, int type) {
    auto* l = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructInitFields(0, l, ParseTexWordLayer);
    l->name = strdup(name);
    l->type = type;
    return l;
}

TexWord* fixture() {
    auto* w = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructInitFields(0, w, ParseTexWord);
    w->name = strdup("texts/Base/texture_library/fuzz/sign.texword");
    eaPush(&w->layers, newLayer("#2", kTwLayerText));
    eaPush(&w->layers, newLayer("#1", kTwLayerBaseImage));
    eaPush(&w->layers[0]->sublayers, newLayer("under", kTwLayerImage));
    return w;
}

void walk(TexWordLayer** layers, int depth) {
    fuzz::check(depth < 64);
    for (int i = 0; i < eaSize(&layers); ++i) {
        fuzz::check(layers[i] != nullptr);
        for (int f = 0; f < eaSize(&layers[i]->filters); ++f) fuzz::check(layers[i]->filters[f] != nullptr);
        walk(layers[i]->sublayers, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    const fuzz::TwoParts parts = fuzz::splitAtZero(data, size);
    g_answer = parts.hasRest ? parts.rest.substr(0, 200) : std::string();
    twEditReset();
    TwEditState& s = twEditState();
    TexWord* own = fixture();
    s.layout = own;
    s.file = "texture_library/fuzz/sign.texture";
    std::size_t start = 0;
    int lines = 0;
    while (start <= parts.first.size() && lines++ < 64) {
        const std::size_t end = parts.first.find('\n', start);
        const std::string line = parts.first.substr(start, end == std::string::npos ? std::string::npos : end - start);
        twEditCommand(line.c_str(), 0, 0);
        // Commands that load another file leave the fixture; it is freed below either way.
        if (s.layout == own) walk(own->layers, 0);
        fuzz::check(s.undo.size() <= std::size_t(kTwEditUndoMax));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (s.layout == own) s.layout = nullptr;
    texWordRemoveLayout(own);
    twEditReset();
    StructDestroy(ParseTexWord, own);
    return 0;
}
