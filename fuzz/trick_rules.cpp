// Fuzzes the rules applied to material tricks after they are read: object and texture tricks
// built field by field from the input, then the rules, the tables and the lookups by model and
// texture name.
//
// The input is a run of records: a kind byte (bit 0: texture trick, else object trick), then
// the record's texts (a length byte and its characters) and numbers (four bytes each, read as
// a float or a flag word) in a fixed order; a record cut short keeps what it has.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "anim/seqstate.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    float number() {
        uint32_t w = word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    std::string text() {
        size_t n = byte() % 40;
        std::string out;
        while (n-- && at < size) out += char(data[at++]);
        return out;
    }
    void colour(uint8_t* c) {
        for (int i = 0; i < 4; ++i) c[i] = byte();
    }
};

TrickInfo* objectTrick(Reader& r) {
    TrickInfo* t = trickInfoCreate();
    trickSetString(&t->name, r.text().c_str());
    trickSetString(&t->fileName, "tricks/fuzz.txt");
    r.colour(t->node.tintColor0);
    r.colour(t->node.tintColor1);
    t->node.flags1 = r.word();
    t->objFlags = r.word();
    t->groupFlags = r.word();
    t->sway[0] = r.number();
    t->swayPitch[0] = r.number();
    t->alphaRef = r.number();
    t->shadowDist = r.number();
    t->nightGlow[1] = r.number();
    t->scrollST0[0] = r.number();
    t->scrollST1[1] = r.number();
    t->objTexBias = r.number();
    t->lodFar = r.number();
    if (r.byte() & 1) {
        std::string name = r.text();
        float speed = r.number();
        float scale = r.number();
        eaPush(&t->stAnims, stAnimCreate(name.c_str(), speed, scale, r.word()));
    }
    return t;
}

TextureTrick* textureTrick(Reader& r) {
    TextureTrick* t = textureTrickCreate();
    trickSetString(&t->name, r.text().c_str());
    trickSetString(&t->fileName, "tricks/fuzz.txt");
    trickSetString(&t->surface, r.text().c_str());
    t->flags = r.word();
    t->objFlags = r.word();
    t->fade[0] = r.number();
    const uint32_t slots = r.word();
    for (int i = 0; i < kTexSlotCount; ++i) {
        if (!((slots >> i) & 1)) continue;
        trickSetString(&t->layers[i].name, r.text().c_str());
        t->layers[i].scale[0] = r.number();
        t->layers[i].scroll[1] = r.number();
    }
    r.colour(t->color3);
    t->color3On = r.byte();
    r.colour(t->specularColor1);
    t->specularExponent2 = r.number();
    t->diffuseScaleVec[1] = r.number();
    t->ambientMinVec[2] = r.number();
    t->fallback.useFallback = r.byte();
    trickSetString(&t->fallback.base, r.text().c_str());
    return t;
}

const TrickServices kServices = {
    nullptr, nullptr, nullptr, nullptr, nullptr, &seqGetStateNumberFromName,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        trickSetServices(&kServices);
        return true;
    }();
    (void)ready;
    Reader r{data, size};
    TrickLists* lists = trickLists();
    std::vector<std::string> names;
    while (r.more()) {
        if (r.byte() & 1) {
            TextureTrick* t = textureTrick(r);
            if (t->name) names.emplace_back(t->name);
            eaPush(&lists->texTricks, t);
        } else {
            TrickInfo* t = objectTrick(r);
            if (t->name) names.emplace_back(t->name);
            eaPush(&lists->tricks, t);
        }
    }
    trickApplyRules();
    for (int i = 0; i < eaSize(&lists->tricks); ++i) {
        const TrickInfo* t = lists->tricks[i];
        fuzz::check(t->name && t->name[0] && t->node.info == t);
        fuzz::check(t->node.tintColor0[0] || t->node.tintColor0[1] || t->node.tintColor0[2]);
    }
    for (int i = 0; i < eaSize(&lists->texTricks); ++i) {
        const TextureTrick* t = lists->texTricks[i];
        fuzz::check(t->name && t->name[0]);
        fuzz::check(t->surfaceBit >= 0 && t->surfaceBit < 256);
    }
    for (const std::string& n : names) {
        trickFromObjectName(n.c_str(), "fuzz.geo");
        trickFromObjectName(("model__" + n).c_str(), nullptr);
        uint32_t flags = 0;
        trickFromTextureName(n.c_str(), &flags);
        trickTexFlagsFromName(n.c_str(), 0);
    }
    trickResetForTests();
    return 0;
}
