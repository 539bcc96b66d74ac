// The hooks the parser installs below it: records in the registry through the token types'
// string forms, byte-order swapping through the walkers, and struct-history samples freed by
// the table.
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/tpsupport.h"
#include "file/regreader.h"
#include "net/endian.h"
#include "support/errorcapture.h"
#include "support/settingsfolder.h"
#include "textparser/structhist.h"

namespace {

// history and motto point to heap memory, so a test that fills them has to free them itself; the
// rest lives inside the struct.
struct Options {
    int volume;
    int ports[2];
    int* history;
    char name[16];
    char* motto;
    float gamma;
    int16_t small;
};

// The fourth column holds what the type needs: 2 elements for the fixed array, the buffer size for
// the inline string. "Loudness" names the same field as "Volume", so a walker that ignored
// REDUNDANTNAME would handle volume twice. The empty row ends the table.
const ParseTableRow kOptions[] = {
    {"Volume", TOK_INT, offsetof(Options, volume), 0, nullptr, 0},
    {"Ports", TOK_INT | FIXED_ARRAY, offsetof(Options, ports), 2, nullptr, 0},
    {"History", TOK_INT | EARRAY, offsetof(Options, history), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING, offsetof(Options, name), sizeof(Options::name), nullptr, 0},
    {"Motto", TOK_FIXEDSTRING | INDIRECT, offsetof(Options, motto), 0, nullptr, 0},
    {"Loudness", TOK_INT | REDUNDANTNAME, offsetof(Options, volume), 0, nullptr, 0},
    {"Gamma", TOK_F32, offsetof(Options, gamma), 0, nullptr, 0},
    {"Small", TOK_INT16, offsetof(Options, small), 0, nullptr, 0},
    {},
};

TEST(ParserHooks, RecordsRoundTripThroughTheRegistry) {
    vtrtest::ScopedSettingsFolder folder;
    parserInstallHooks();
    Options out{};
    out.volume = 7;
    out.ports[0] = 2106, out.ports[1] = 7000;
    for (int v : {3, 1, 4})
        eaiPush(&out.history, v);
    std::strcpy(out.name, "Veraviri");
    out.motto = strdup("Onward, always");
    out.gamma = 1.25f;
    out.small = -12;
    EXPECT_EQ(ParserWriteRegistry("ParserHooksTest", kOptions, &out), 1);

    // The values are read back as raw strings first, so a writer and reader that agreed on a wrong
    // text form would still fail here.
    RegReader* reader = createRegReader();
    regReaderOpen(reader, "HKEY_CURRENT_USER\\SOFTWARE\\Quillan\\ParserHooksTest");
    char text[64];
    ASSERT_EQ(regReaderGetString(reader, "Ports", text, sizeof text), 1);
    EXPECT_STREQ(text, "2106, 7000");
    ASSERT_EQ(regReaderGetString(reader, "History", text, sizeof text), 1);
    EXPECT_STREQ(text, "3, 1, 4");
    EXPECT_EQ(regReaderGetString(reader, "Loudness", text, sizeof text), 0);
    regReaderClose(reader);

    folder.reload();
    Options in{};
    // The 9 must disappear: a read that appended to the array would leave 9, 3, 1, 4 and fail the
    // size check of 3.
    eaiPush(&in.history, 9);
    EXPECT_EQ(ParserReadRegistry("ParserHooksTest", kOptions, &in), 1);
    EXPECT_EQ(in.volume, 7);
    EXPECT_EQ(in.ports[1], 7000);
    ASSERT_EQ(eaSize(&in.history), 3);
    EXPECT_EQ(in.history[2], 4);
    EXPECT_STREQ(in.name, "Veraviri");
    EXPECT_STREQ(in.motto, "Onward, always");
    EXPECT_FLOAT_EQ(in.gamma, 1.25f);
    EXPECT_EQ(in.small, -12);
    for (Options* o : {&out, &in}) {
        eaiDestroy(&o->history);
        std::free(o->motto);
    }
}

TEST(ParserHooks, ByteSwappingReachesEveryElement) {
    parserInstallHooks();
    Options o{};
    o.volume = 0x01020304;
    o.ports[0] = 0x11223344, o.ports[1] = 0x55667788;
    eaiPush(&o.history, 0x0A0B0C0D);
    o.small = 0x0102;
    o.gamma = 1.0f;
    StructEndianSwap(kOptions, &o);
    EXPECT_EQ(uint32_t(o.volume), 0x04030201u);  // once: the alias row is skipped
    EXPECT_EQ(uint32_t(o.ports[1]), 0x88776655u);
    // The element behind the pointer is swapped while the pointer itself stays usable, or this
    // access and eaiDestroy below would fail.
    EXPECT_EQ(uint32_t(o.history[0]), 0x0D0C0B0Au);
    EXPECT_EQ(o.small, 0x0201);
    // The swapped float is compared by its bits, since it no longer holds a meaningful number:
    // 1.0f is 0x3F800000, which reversed gives 0x0000803F.
    uint32_t bits;
    std::memcpy(&bits, &o.gamma, 4);
    EXPECT_EQ(bits, 0x0000803Fu);
    eaiDestroy(&o.history);
}

struct Sampled {
    char* label;
    int count;
    char fixedLabel[8];
    Sampled* nested;
};

// It has no "Nested" row, so a walk through the tables ends one level down.
const ParseTableRow kNestedTable[] = {
    {"Label", TOK_FIXEDSTRING | INDIRECT, offsetof(Sampled, label), 0, nullptr, 0},
    {"Count", TOK_INT, offsetof(Sampled, count), 0, nullptr, 0},
    {},
};
const ParseTableRow kSampledTable[] = {
    {"Label", TOK_FIXEDSTRING | INDIRECT, offsetof(Sampled, label), 0, nullptr, 0},
    {"Count", TOK_INT, offsetof(Sampled, count), 0, nullptr, 0},
    {"FixedLabel", TOK_FIXEDSTRING, offsetof(Sampled, fixedLabel), 8, nullptr, 0},
    {"Nested", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Sampled, nested), sizeof(Sampled),
     kNestedTable, 0},
    {},
};

// The cells come zeroed, so a text or nested pointer that a test leaves unset is null. They are
// allocated with calloc because shFreeSampleData takes them over.
ShAccumCell* cells(int n) {
    return static_cast<ShAccumCell*>(std::calloc(size_t(n), sizeof(ShAccumCell)));
}

TEST(ParserHooks, StructHistoryEntriesFreeTheirSamplesByTheTable) {
    parserInstallHooks();
    vtrtest::ErrorCapture errors;
    ShEntry* entry = shEntryCreate(kSampledTable, "Sampled");
    // Cell i belongs to row i of the table: 0 is Label, 1 Count, 2 FixedLabel, 3 Nested. The
    // nested cells follow kNestedTable in the same way, hence two of them. FixedLabel is an inline
    // buffer in Sampled, yet its sample is a heap text like Label's.
    ShAccumCell* sample = cells(4);
    sample[0].text = strdup("latest");
    sample[1].sum = 12.5f;
    sample[2].text = strdup("fixed");
    sample[3].nested = cells(2);
    sample[3].nested[0].text = strdup("inner");
    entry->sampleData = sample;
    shFreeSampleData(kSampledTable,
                     entry);  // every text and the nested cells (the sanitizer checks)
    EXPECT_EQ(entry->sampleData, nullptr);
    shFreeSampleData(kSampledTable, entry);  // nothing left: nothing done
    entry->sampleData = cells(4);
    shEntryDestroy(entry);  // through the installed hook
    EXPECT_EQ(errors.count(), 0u);

    // An array row is refused with an error, but the sample pointer must still end up null. The
    // entry is on the stack, so it is emptied by shFreeSampleData and never passed to
    // shEntryDestroy.
    const ParseTableRow withArray[] = {{"List", TOK_INT | EARRAY, 0, 0, nullptr, 0}, {}};
    ShEntry arrays{};
    arrays.sampleData = cells(1);
    shFreeSampleData(withArray, &arrays);
    EXPECT_TRUE(errors.saw("shFreeSampleData is not compatible with array fields"));
    EXPECT_EQ(arrays.sampleData, nullptr);
}

}  // namespace
