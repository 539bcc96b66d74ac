// Fuzzes link-path resolution: a data set of three levels whose names come from the input,
// then link texts resolved through it and the texts of what they name made again.
//
// Input lines up to one that is "--" build the data set: each is a dotted path of at most
// three names, added level by level (an existing element of the name is reused unless the
// line starts with '+', which adds a like-named one). The lines after it are link texts.
// Whatever resolves has a text, and that text resolves to the same record; no text of 128
// characters or more resolves; caches cleared in the middle change no answer.
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserlink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Node {
    char* name;
    Node** children;
};

void freeNodes(Node*** nodes) {
    for (int i = 0; i < eaSize(nodes); ++i) {
        freeNodes(&(*nodes)[i]->children);
        std::free((*nodes)[i]->name);
        std::free((*nodes)[i]);
    }
    eaDestroy(nodes);
}

Node* child(Node*** level, const std::string& name, bool fresh) {
    if (!fresh)
        for (int i = eaSize(level) - 1; i >= 0; --i)
            if (name == (*level)[i]->name) return (*level)[i];
    auto* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
    node->name = strdup(name.c_str());
    eaPush(level, node);
    return node;
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    if (size > (1u << 14)) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    // Texts are C strings: a zero byte ends the input.
    input.resize(std::strlen(input.c_str()));

    Node** roots = nullptr;
    ParseLinkDesc desc = {&roots,
                          {{offsetof(Node, name), offsetof(Node, children)},
                           {offsetof(Node, name), offsetof(Node, children)},
                           {offsetof(Node, name), 0}},
                          nullptr,
                          nullptr};
    std::vector<std::string> lines = split(input, '\n');
    size_t line = 0;
    for (; line < lines.size() && lines[line] != "--"; ++line) {
        std::string path = lines[line];
        bool fresh = !path.empty() && path[0] == '+';
        if (fresh) path.erase(0, 1);
        std::vector<std::string> names = split(path, '.');
        Node*** level = &roots;
        for (size_t i = 0; i < names.size() && i < 3; ++i)
            level = &child(level, names[i], fresh && i + 1 == std::min<size_t>(names.size(), 3))
                         ->children;
    }

    for (size_t i = line + 1; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        void* record = ParserLinkFromString(&desc, text.c_str());
        if (text.size() >= size_t(kParserLinkTextMax)) fuzz::check(!record);
        if (i % 7 == 3) {
            ParserLinkClearCaches(&desc);
            fuzz::check(ParserLinkFromString(&desc, text.c_str()) == record);
        }
        if (!record) continue;
        char out[kParserLinkTextMax];
        fuzz::check(ParserLinkToString(out, &desc, record, sizeof out) == out);
        fuzz::check(std::strlen(out) < sizeof out);
        fuzz::check(ParserLinkFromString(&desc, out) == record);
    }
    // Every element has a text or none; a text made resolves to something.
    for (int i = 0; i < eaSize(&roots); ++i) {
        char out[kParserLinkTextMax];
        if (ParserLinkToString(out, &desc, roots[i], sizeof out))
            fuzz::check(ParserLinkFromString(&desc, out) != nullptr);
    }

    ParserLinkClearCaches(&desc);
    freeNodes(&roots);
    return 0;
}
