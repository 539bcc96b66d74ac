// Loading 10,000 and 100,000 nested records from text through the record reader, beside
// protobuf's text format parsing the same records (a message built from a descriptor at run
// time, so that no generated code is needed), and writing them back as text with each.
// Figures: records and bytes per second, and the heap the loaded set holds afterwards.
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

// One definition: a name on its opening line, numbers, a list of texts and a nested record.
struct Effect {
    char* attrib;
    float scale;
};
// STRUCTPARAM puts the value on the opening line, after the record's own word: "Effect Damage_0"
// sets attrib to Damage_0. The other values stand between the braces.
const ParseTableRow kEffect[] = {
    {"Attrib", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Effect, attrib), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Scale", TOK_F32, offsetof(Effect, scale), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Power {
    char* name;
    char* displayName;
    int level;
    float accuracy;
    char** tags;
    // An earray of pointers to records, which is why the table row carries both INDIRECT and
    // EARRAY along with sizeof(Effect).
    Effect** effects;
};
// The row names and their layout must agree with the text built in makeTexts. Lists such as Tags
// are given there as one comma-separated line, while Effect is a block repeated for each element.
const ParseTableRow kPower[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Power, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayName", TOK_FIXEDSTRING | INDIRECT, offsetof(Power, displayName), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Power, level), 0, nullptr, 0},
    {"Accuracy", TOK_F32, offsetof(Power, accuracy), 0, nullptr, 0},
    {"Tags", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Power, tags), 0, nullptr, 0},
    {"Effect", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Power, effects), sizeof(Effect),
     kEffect, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct PowerSet {
    Power** powers;
};
// The outermost level has no braces, as the text is a plain run of Power blocks.
const ParseTableRow kPowerSet[] = {
    {"Power", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(PowerSet, powers), sizeof(Power),
     kPower, 0},
    {},
};

// The same shape as protobuf messages.
struct ProtoTypes {
    // Declared before the factory, so it is destroyed after it: the factory's message types rest
    // on descriptors that the pool owns.
    google::protobuf::DescriptorPool pool;
    google::protobuf::DynamicMessageFactory factory;
    // Points into the pool and isn't freed here.
    const google::protobuf::Descriptor* set = nullptr;

    // Describes the schema in memory, hands it to the pool and looks up the outermost type. The
    // lookup has to come after BuildFile, which turns the description into usable descriptors.
    ProtoTypes() {
        using google::protobuf::FieldDescriptorProto;
        google::protobuf::FileDescriptorProto file;
        file.set_name("powers.proto");
        file.set_syntax("proto3");
        // Adds one field to a message. typeName is needed only for message fields; its leading dot
        // makes it a full name, looked up from the root.
        auto field = [](google::protobuf::DescriptorProto* m, const char* name, int number,
                        FieldDescriptorProto::Type type, bool repeated = false,
                        const char* typeName = nullptr) {
            FieldDescriptorProto* f = m->add_field();
            f->set_name(name);
            f->set_number(number);
            f->set_type(type);
            f->set_label(repeated ? FieldDescriptorProto::LABEL_REPEATED
                                  : FieldDescriptorProto::LABEL_OPTIONAL);
            if (typeName) f->set_type_name(typeName);
        };
        google::protobuf::DescriptorProto* effect = file.add_message_type();
        effect->set_name("Effect");
        field(effect, "attrib", 1, FieldDescriptorProto::TYPE_STRING);
        field(effect, "scale", 2, FieldDescriptorProto::TYPE_FLOAT);
        google::protobuf::DescriptorProto* power = file.add_message_type();
        power->set_name("Power");
        field(power, "name", 1, FieldDescriptorProto::TYPE_STRING);
        field(power, "display_name", 2, FieldDescriptorProto::TYPE_STRING);
        field(power, "level", 3, FieldDescriptorProto::TYPE_INT32);
        field(power, "accuracy", 4, FieldDescriptorProto::TYPE_FLOAT);
        field(power, "tags", 5, FieldDescriptorProto::TYPE_STRING, true);
        // The field names are the words of the protobuf text, so makeTexts has to print "effect"
        // and "tags" exactly as they are spelled here.
        field(power, "effect", 6, FieldDescriptorProto::TYPE_MESSAGE, true, ".Effect");
        google::protobuf::DescriptorProto* set_ = file.add_message_type();
        set_->set_name("PowerSet");
        field(set_, "power", 1, FieldDescriptorProto::TYPE_MESSAGE, true, ".Power");
        pool.BuildFile(file);
        set = pool.FindMessageTypeByName("PowerSet");
    }
    // New gives a heap message owned by the caller, hence the unique_ptr. It must be gone before
    // the factory is, which holds here because the factory lives in a static and the benchmarks
    // keep their messages local.
    std::unique_ptr<google::protobuf::Message> newSet() {
        return std::unique_ptr<google::protobuf::Message>(factory.GetPrototype(set)->New());
    }
};

ProtoTypes& protoTypes() {
    static ProtoTypes types;
    return types;
}

// n definitions in both text forms.
struct Texts {
    std::string ours;
    std::string proto;
};
Texts makeTexts(int n) {
    // A fixed seed gives the same texts on every run. It also makes the 10,000 records of the
    // small set equal to the first 10,000 of the large one.
    std::mt19937 rng(7);
    Texts t;
    for (int i = 0; i < n; ++i) {
        std::string name = "Veraviri_" + std::to_string(i);
        std::string display = "Roreduzaro strike " + std::to_string(rng() % 1000);
        int level = int(rng() % 50);
        // The fraction isn't padded: 7 and 42 give 7.42, while 7 and 5 give 7.5. Each drawn value
        // is kept in a variable and written to both texts, so the two sides hold the same records.
        std::string accuracy = std::to_string(rng() % 10) + "." + std::to_string(rng() % 100);
        t.ours += "Power " + name + "\r\n{\r\n\tDisplayName \"" + display + "\"\r\n\tLevel " +
                  std::to_string(level) + "\r\n\tAccuracy " + accuracy +
                  "\r\n\tTags Melee, Smashing, \"Single Target\"\r\n";
        t.proto += "power { name: \"" + name + "\" display_name: \"" + display + "\" level: " +
                   std::to_string(level) + " accuracy: " + accuracy +
                   " tags: \"Melee\" tags: \"Smashing\" tags: \"Single Target\"";
        // Two effects for each power, with scales from 0.5 to 3.5.
        for (int e = 0; e < 2; ++e) {
            std::string scale = std::to_string(rng() % 4) + ".5";
            t.ours += "\tEffect Damage_" + std::to_string(e) + "\r\n\t{\r\n\t\tScale " + scale +
                      "\r\n\t}\r\n\r\n";
            t.proto += " effect { attrib: \"Damage_" + std::to_string(e) + "\" scale: " + scale +
                       " }";
        }
        t.ours += "}\r\n\r\n";
        t.proto += " }\n";
    }
    return t;
}

const Texts& texts(int n) {
    // The first call makes both sizes, whichever one is asked for. The benchmarks fetch their text
    // before the timed loop, so this work isn't measured.
    static Texts small = makeTexts(10000), large = makeTexts(100000);
    return n == 10000 ? small : large;
}

// Only the difference between two calls is used, so that the texts and other blocks already in
// memory cancel out.
size_t heapInUse() {
    return mallinfo2().uordblks;
}

// bytes is the size of one text, read or written, and held the heap growth seen in the last
// iteration; the writing benchmarks pass 0 for it.
void report(benchmark::State& state, size_t bytes, size_t held) {
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["heldMB"] = double(held) / (1 << 20);
}

void BM_TextReader(benchmark::State& state) {
    errorSetCallback([](const char*) {});
    const std::string& text = texts(int(state.range(0))).ours;
    size_t held = 0;
    for (auto _ : state) {
        // Starts empty in each iteration, so that no load adds to the records of the one before.
        PowerSet set{};
        size_t before = heapInUse();
        if (!ParserReadText(text.c_str(), kPowerSet, &set)) state.SkipWithError("read failed");
        // Taken before the records are cleared, or the growth would already be gone.
        held = heapInUse() - before;
        benchmark::DoNotOptimize(set.powers);
        // Checking the count and freeing the records are left out of the time; both sides pause
        // for the freeing.
        state.PauseTiming();
        if (eaSize(&set.powers) != state.range(0)) state.SkipWithError("records missing");
        StructClearFields(kPowerSet, &set);
        state.ResumeTiming();
    }
    report(state, text.size(), held);
}

void BM_ProtobufTextFormat(benchmark::State& state) {
    const std::string& text = texts(int(state.range(0))).proto;
    size_t held = 0;
    for (auto _ : state) {
        size_t before = heapInUse();
        // Created after the first heap reading, so the message object itself is part of the held
        // figure.
        std::unique_ptr<google::protobuf::Message> set = protoTypes().newSet();
        if (!google::protobuf::TextFormat::ParseFromString(text, set.get()))
            state.SkipWithError("parse failed");
        held = heapInUse() - before;
        state.PauseTiming();
        // Freed explicitly while the clock is stopped; left to the end of the scope, the
        // destructor would run in timed code.
        set.reset();
        state.ResumeTiming();
    }
    report(state, text.size(), held);
}

void BM_TextWriter(benchmark::State& state) {
    errorSetCallback([](const char*) {});
    const std::string& text = texts(int(state.range(0))).ours;
    PowerSet set{};
    // The records are read once, before the loop, so only the writing is timed.
    ParserReadText(text.c_str(), kPowerSet, &set);
    size_t bytes = 0;
    for (auto _ : state) {
        char* out = nullptr;
        // Starts with room for the input text and 1,024 bytes more. The string is made and
        // destroyed inside the loop, as the std::string of the protobuf side is.
        estrCreateWithCapacity(&out, int(text.size()) + 1024);
        ParserWriteTextString(&out, kPowerSet, &set);
        // Must be read before the string is destroyed. The rate is thus based on the size of the
        // text written, not of the one read.
        bytes = size_t(estrLength(&out));
        estrDestroy(&out);
    }
    StructClearFields(kPowerSet, &set);
    report(state, bytes, 0);
}

void BM_ProtobufTextPrint(benchmark::State& state) {
    const std::string& text = texts(int(state.range(0))).proto;
    std::unique_ptr<google::protobuf::Message> set = protoTypes().newSet();
    google::protobuf::TextFormat::ParseFromString(text, set.get());
    size_t bytes = 0;
    for (auto _ : state) {
        // A new string in each iteration, so no buffer is carried over from the previous one.
        std::string out;
        google::protobuf::TextFormat::PrintToString(*set, &out);
        bytes = out.size();
    }
    report(state, bytes, 0);
}

// The Arg values choose the text: texts gives the small set for 10,000 and the large one for any
// other number.
BENCHMARK(BM_TextReader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufTextFormat)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufTextPrint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
