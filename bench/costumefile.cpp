// Reading a costume file as the load screen does on every selection: its text parsed, the 29
// scale values clamped, the texts checked against their limit and the costume validated and put
// on the edited player, over the costume editor's test menu. Beside it, the text parse alone,
// and Protocol Buffers' text format reading the same fields with the same clamps and limits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include <google/protobuf/text_format.h>

#include "charcreate/costumefile.h"
#include "core/earray.h"
#include "core/estring.h"
#include "costume/costume.h"
#include "costumefile.pb.h"
#include "system/error.h"
#include "support/charcreate/editorkit.h"

namespace {

void quiet(const char*) {}

struct World {
    editorkit::EditedPlayer player;
    std::string text;     // the costume as the writer writes it
    std::string message;  // the same fields in the text format
    World() {
        errorSetCallback(&quiet);
        editorkit::loadEditorMenus();
        player = editorkit::newEditedPlayer();
        player.me->pl->costumes[0] = player.costume;
        Costume* c = player.costume;
        c->skinColor = costumeColor(250, 220, 200);
        for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
            c->parts[slot]->color[0] = costumeColor(31, 31, 31);
            c->parts[slot]->color[1] = costumeColor(227, 227, 227);
        }
        char* written = costume_WriteText(c);
        text = written;
        estrDestroy(&written);
        vtrbench::CostumeMsg m;
        m.set_ent_type_file("male");
        m.set_scale(c->scales[0]);
        for (int i = 1; i < kCostumeScaleCount; ++i) m.add_scales(c->scales[i]);
        for (int k = 0; k < 3; ++k) m.add_skin_color(k == 0 ? 250 : k == 1 ? 220 : 200);
        m.set_num_parts(c->numParts);
        for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
            const CostumePart* p = c->parts[slot];
            vtrbench::CostumePartMsg* out = m.add_parts();
            out->set_name(p->name ? p->name : "");
            for (int k = 0; k < 3; ++k) {
                out->add_color1(31);
                out->add_color2(227);
                out->add_color3(0);
                out->add_color4(0);
            }
            out->set_texture1(p->texture1 ? p->texture1 : "none");
            out->set_texture2(p->texture2 ? p->texture2 : "none");
            out->set_geometry(p->geometry ? p->geometry : "none");
            out->set_display_name(p->displayName ? p->displayName : "");
            out->set_region_name(p->regionName ? p->regionName : "");
            out->set_body_set_name(p->bodySetName ? p->bodySetName : "");
        }
        google::protobuf::TextFormat::PrintToString(m, &message);
    }
};
World& world() {
    static World w;
    return w;
}

void BM_CostumeFileLoad(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) benchmark::DoNotOptimize(costumeFileLoadText(w.text.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_CostumeFileLoad);

void BM_CostumeFileParse(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        Costume* c = costumeFileParse(w.text.c_str());
        benchmark::DoNotOptimize(c);
        costume_Destroy(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_CostumeFileParse);

bool over(const std::string& s) { return s.size() > size_t(kCostumeFileStringLimit); }

// The peer: the text format parsed into the generated message, then the same clamps and limits.
void BM_ProtobufTextFormatParseAndCheck(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        vtrbench::CostumeMsg m;
        bool ok = google::protobuf::TextFormat::ParseFromString(w.message, &m);
        ok = ok && m.parts_size() == kCostumePartSlots && !over(m.ent_type_file()) && !over(m.costume_file_prefix());
        for (int i = 0; ok && i < m.scales_size(); ++i) m.set_scales(i, std::clamp(m.scales(i), -1.0f, 1.0f));
        for (int i = 0; ok && i < m.parts_size(); ++i) {
            const vtrbench::CostumePartMsg& p = m.parts(i);
            ok = !over(p.name()) && !over(p.geometry()) && !over(p.texture1()) && !over(p.texture2()) &&
                 !over(p.fx()) && !over(p.display_name()) && !over(p.body_set_name());
        }
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.message.size()));
}
BENCHMARK(BM_ProtobufTextFormatParseAndCheck);

}  // namespace

BENCHMARK_MAIN();
