// Geometry files: every version round-trips through our writer, damaged files are refused,
// and models are found by base name.
#include "anim/geo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "anim/lodinfo.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"

namespace {

using vtrtest::GeoFileDesc;
using vtrtest::GeoModelDesc;

// The gaps matter as much as the entries: 1 and 6 are refused by the loader, which
// RefusedVersionsNameTheirNumber checks. A version added here must also be covered by the
// conditions in sampleDesc, because the round trip compares each optional block by version.
constexpr int kVersions[] = {0, 2, 3, 4, 5, 7, 8};

// Builds a file of two models, filling only the optional blocks that the given version has. A
// caller that changes desc.version afterwards keeps the blocks of the version it passed in. The
// models are stored as "Roreduzaro__Sway", then "Alatavu", the reverse of the loaded order, so
// models[0] of the description is not header.models[0] of the loaded file.
GeoFileDesc sampleDesc(int version, bool compress) {
    GeoFileDesc s;
    s.version = version;
    s.compress = compress;
    s.texNames = {"Veraviri_brick", "Oluvemi_glass"};
    s.length = 12.5f;

    GeoModelDesc a;
    a.name = "Roreduzaro__Sway";
    a.radius = 4.25f;
    a.boneId = 7;
    a.flags = 0x30;
    a.loadState = 0;
    a.scale = {1, 2, 3};
    a.min = {-1, -2, -3};
    a.max = {1, 2, 3};
    // The fifth word, 64, is the one the round trip reads back as gridSizeSpare.
    a.grid = {0, 1, 2, 3, 64, 5, 6, 7};
    // Small steps (one byte), a medium step (two bytes) and a jump stored as raw float bits.
    a.verts = {0.5f, 1.0f, -1.5f, 0.5f, 1.0f, -1.0f, 20.0f, 1.0f, -1.5f, 50000.0f, -3.0f, 2.0f};
    // Array lengths have to agree with the four vertices: 12 floats here at three per vertex, 8
    // texture coordinates at two, 4 weights at one and 8 matrix indices at two.
    a.norms = {0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    a.sts = {0, 0, 1, 0, 0, 1, 1, 1};
    a.tris = {0, 1, 2, 2, 1, 3};
    // Each pair is a texture index and a count. The indices must stay below the number of texNames
    // or the file is refused; here the counts add up to the two triangles.
    a.texRuns = {{0, 1}, {1, 1}};
    a.weights = {255, 128, 0, 64};
    a.matidxs = {1, 2, 1, 2, 3, 4, 0, 0};
    a.gridCells = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    // The size has to exceed kBoneInfoMinBytes, because the round trip reads the byte at that
    // index and expects to find the fill value still there.
    a.boneInfo.assign(80, 0x5A);
    a.altPivot = {1, 2, 3, 4};
    // These conditions mirror what the loader is expected to deliver: second texture coordinates
    // from version 3, LOD distances and reductions from 7, reflection quads from 8 and LOD bands
    // only in 2 to 5. The round trip repeats the same limits, so both places change together.
    if (version >= 3) a.sts2 = {0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1};
    if (version >= 7) {
        a.lodDistances = {100, 200, 300};
        a.reductions = {4, 3, 2, 1};
    }
    // Twelve floats make one quad: four corners of three components.
    if (version >= 8) a.reflectionQuads = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    if (version >= 2 && version <= 5) {
        vtrtest::GeoLodBand band;
        band.lodFar = 150;
        band.lodFarFade = 10;
        a.lodBands = {band, band};
    }

    // A minimal model with one triangle and no optional blocks, so a file also mixes models with
    // and without them. Its single run uses texture 1, which matters to tests that reduce the
    // texture list.
    GeoModelDesc b;
    b.name = "Alatavu";
    b.verts = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    b.tris = {0, 1, 2};
    b.texRuns = {{1, 1}};
    s.models = {a, b};
    return s;
}

// Gives each test its own directory as the working directory, empty file and geometry state, and a
// record of reported errors. Tests can therefore use short relative names and reuse them freely.
class GeoTest : public ::testing::Test {
protected:
    // cwd is built from dir, so dir must be declared before it; members are destroyed in reverse
    // order, which ends cwd before dir. The resets are needed because loaded records and names
    // remembered as missing outlive a single call.
    GeoTest() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
    }
    // The body runs before the members are destroyed, so the geometry state is dropped while the
    // directory and the error capture still exist.
    ~GeoTest() override { geoResetForTests(); }

    // Returns the relative name rather than a path, ready to pass to geoLoad, since the working
    // directory is the temporary one.
    std::string put(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return name;
    }

    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

// T must match kind in size: float or int32_t for the four-byte kinds, uint16_t for
// kGeoUnpackInt16. The buffer holds exactly count * components elements, and geoUnpack has no
// other sign of its size. Note the argument order: geoUnpack takes components before count, while
// geoUnpackDeltas takes count first.
template <class T>
std::vector<T> unpack(const Model* m, const PackedBlock& block, int components, int count, GeoUnpackKind kind) {
    std::vector<T> out(static_cast<size_t>(count) * components);
    // A failed unpack is recorded but does not stop the caller, which then also reports the
    // difference in values.
    EXPECT_TRUE(geoUnpack(m->name, &block, out.data(), components, count, kind, m->fileName));
    return out;
}

// Loads fourteen files, seven versions each stored and compressed, and compares every one with the
// description it was written from. An ASSERT that fails ends the whole test, not just the current
// combination.
TEST_F(GeoTest, EveryVersionRoundTripsStoredAndCompressed) {
    for (int version : kVersions) {
        for (bool compress : {false, true}) {
            SCOPED_TRACE("version " + std::to_string(version) + (compress ? " zlib" : " stored"));
            GeoFileDesc desc = sampleDesc(version, compress);
            // Each combination needs its own name, such as "v8s.geo" and "v8z.geo". Loaded files
            // stay registered by name, so a repeated name would return the earlier record instead
            // of reading the new file.
            std::string name = put("object_library/v" + std::to_string(version) + (compress ? "z" : "s") + ".geo",
                                   vtrtest::geoWriteFile(desc));
            GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadNow, 0);
            ASSERT_NE(gld, nullptr);
            EXPECT_EQ(gld->version, version);
            EXPECT_EQ(gld->loadState, kGeoStateLoaded);
            EXPECT_STREQ(gld->header.name, "Veraviri");
            EXPECT_FLOAT_EQ(gld->header.length, 12.5f);
            ASSERT_EQ(gld->header.modelCount, 2);
            ASSERT_EQ(gld->texNameCount, 2);
            EXPECT_STREQ(gld->texNames[1], "Oluvemi_glass");
            // Sorted by base name: "Alatavu" before "Roreduzaro".
            EXPECT_STREQ(gld->header.models[0]->name, "Alatavu");

            // The request carries only the base name, the part before the double underscore. It
            // finds "Roreduzaro__Sway", whose base name has 10 characters, the length checked
            // below.
            Model* m = modelFind(name.c_str(), "Roreduzaro", kGeoLoadNow, 0);
            ASSERT_NE(m, nullptr);
            const GeoModelDesc& a = desc.models[0];
            EXPECT_EQ(m->owner, gld);
            EXPECT_EQ(m->loadState, kGeoStateLoaded);
            EXPECT_EQ(m->baseNameLength, 10);
            EXPECT_FLOAT_EQ(m->radius, 4.25f);
            EXPECT_EQ(m->boneId, 7);
            // The flags word survives only in versions below 3; later versions load it as 0
            // although the description sets 0x30 for all of them.
            EXPECT_EQ(m->flags, version < 3 ? 0x30u : 0u);
            EXPECT_EQ(m->vertexCount, 4);
            EXPECT_EQ(m->triangleCount, 2);
            EXPECT_EQ(m->gridSizeSpare, 64u);
            EXPECT_FLOAT_EQ(m->scale[2], 3.0f);
            EXPECT_FLOAT_EQ(m->min[1], -2.0f);
            ASSERT_EQ(m->texCount, 2);
            EXPECT_EQ(m->texIdx[1].id, 1);
            EXPECT_EQ(m->texIdx[1].count, 1);
            // Versions without stored distances get -1, which tells "none given" apart from a real
            // distance of 0.
            EXPECT_FLOAT_EQ(m->lodDistances[1], version >= 7 ? 200.0f : -1.0f);

            // Encodes the vertices once more only to get the values a decoder should produce.
            // Their equality with a.verts shows that the sample loses nothing to the scaled
            // deltas, which is what allows the exact float comparisons that follow.
            std::vector<float> expectedVerts;
            vtrtest::geoEncodeFloatDeltas(a.verts, 3, a.floatScaleExp, &expectedVerts);
            EXPECT_EQ(expectedVerts, a.verts);
            EXPECT_EQ(unpack<float>(m, m->verts, 3, 4, kGeoUnpackFloat), a.verts);
            EXPECT_EQ(unpack<float>(m, m->norms, 3, 4, kGeoUnpackFloat), a.norms);
            EXPECT_EQ(unpack<float>(m, m->sts, 2, 4, kGeoUnpackFloat), a.sts);
            EXPECT_EQ(unpack<int32_t>(m, m->tris, 3, 2, kGeoUnpackInt32), a.tris);
            // The same triangle stream must also decode to 16-bit indices. They are widened again
            // because vectors of different element types cannot be compared directly.
            std::vector<uint16_t> tris16 = unpack<uint16_t>(m, m->tris, 3, 2, kGeoUnpackInt16);
            EXPECT_EQ(std::vector<int32_t>(tris16.begin(), tris16.end()), a.tris);
            if (version >= 3) {
                EXPECT_EQ(unpack<float>(m, m->sts2, 2, 4, kGeoUnpackFloat), a.sts2);
            }
            // An unpackedSize of 0 is how a block that the version does not have shows up in a
            // loaded model.
            EXPECT_EQ(m->sts2.unpackedSize != 0, version >= 3);
            EXPECT_EQ(m->reductions.unpackedSize != 0, version >= 7);
            if (version >= 8) {
                EXPECT_EQ(m->reflectionQuadCount, 1);
                EXPECT_EQ(unpack<float>(m, m->reflectionQuads, 3, 4, kGeoUnpackFloat), a.reflectionQuads);
            }
            // Plain byte blocks are where their offsets say.
            ASSERT_NE(m->weights.data, nullptr);
            // The raw comparison holds for stored files only; in a compressed file the bytes at
            // the pointer need not equal the written ones.
            if (!compress) {
                EXPECT_EQ(std::memcmp(m->weights.data, a.weights.data(), a.weights.size()), 0);
            }
            // The bone record's run-time words are cleared; the rest is as written.
            ASSERT_NE(m->boneInfo, nullptr);
            // The record was filled with 0x5A throughout, so a byte that reads 0 was cleared by
            // the loader. Byte 0 and the byte at kBoneInfoMinBytes show that the clearing does not
            // spread to either side of the run-time words.
            EXPECT_EQ(m->boneInfo[0], 0x5A);
            EXPECT_EQ(m->boneInfo[kBoneInfoRuntimeOffset0], 0);
            EXPECT_EQ(m->boneInfo[kBoneInfoRuntimeOffset1 + 3], 0);
            EXPECT_EQ(m->boneInfo[kBoneInfoMinBytes], 0x5A);
            ASSERT_NE(m->altPivotInfo, nullptr);
            EXPECT_EQ(m->altPivotInfo[3], 4);
            // LOD info only from the blocks of versions 2 to 5, named by the LOD naming rule.
            if (version >= 2 && version <= 5) {
                ASSERT_NE(m->lodInfo, nullptr);
                ASSERT_EQ(eaSize(&m->lodInfo->lods), 2);
                EXPECT_FLOAT_EQ(m->lodInfo->lods[0]->lodFar, 150.0f);
                // Level 0 keeps the model's own name. Level 1 gets a leading underscore and
                // "_LOD1_" in front of the double underscore, which gives three underscores before
                // "Sway".
                EXPECT_STREQ(m->lodInfo->lods[0]->modelName, "Roreduzaro__Sway");
                EXPECT_STREQ(m->lodInfo->lods[1]->modelName, "_Roreduzaro_LOD1___Sway");
                EXPECT_STREQ(m->lodInfo->lods[1]->geoFileName, name.c_str());
            } else {
                EXPECT_EQ(m->lodInfo, nullptr);
            }
            // The captured errors are not cleared between combinations, so one report makes this
            // fail for every later combination too; the first trace is the one to look at.
            EXPECT_TRUE(errors.texts().empty());
        }
    }
}

TEST_F(GeoTest, RefusedVersionsNameTheirNumber) {
    // Covers the two gaps between known versions, one number above the newest and a negative one.
    for (int version : {1, 6, 9, -3}) {
        SCOPED_TRACE(version);
        // The contents are those of a valid version 8 file and only the version number differs, so
        // the number is the reason for the refusal.
        GeoFileDesc desc = sampleDesc(8, true);
        desc.version = version;
        std::string bytes = vtrtest::geoWriteFile(desc);
        std::string name = put("v" + std::to_string(version) + ".geo", bytes);
        // Without this, a message left by an earlier pass of the loop could satisfy the check
        // below.
        errors.clear();
        EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
        EXPECT_TRUE(errors.saw("Bad version: " + std::to_string(version)));
        EXPECT_EQ(geoFindLoaded(name.c_str()), nullptr);
    }
}

TEST_F(GeoTest, TruncatedFilesAreRefusedAndNothingIsRegistered) {
    // Takes the oldest and the newest layout. All cuts must end in the same message, from a file
    // of 3 bytes, shorter than one 32-bit word, to a file that lacks only its last byte.
    for (int version : {0, 8}) {
        vtrtest::GeoFileLayout layout;
        std::string bytes = vtrtest::geoWriteFile(sampleDesc(version, true), &layout);
        // Cuts inside the first words, the compressed header and the data area.
        for (size_t cut : {size_t(3), size_t(12), layout.dataOffset - 5, layout.dataOffset + 1, bytes.size() - 1}) {
            SCOPED_TRACE("version " + std::to_string(version) + " cut " + std::to_string(cut));
            std::string name = put("cut" + std::to_string(version) + "_" + std::to_string(cut) + ".geo",
                                   bytes.substr(0, cut));
            errors.clear();
            EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
            EXPECT_TRUE(errors.saw("Bad file size."));
            // A refused file must leave no half-filled record behind that a later request could
            // pick up.
            EXPECT_EQ(geoFindLoaded(name.c_str()), nullptr);
        }
    }
}

// A header field at an offset of the unpacked header, rewritten.
struct HeaderDamage {
    const char* what;
    // Positions depend on the written file, so each case computes its own from the layout. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    size_t (*offset)(const vtrtest::GeoFileLayout&);
    // Written as a raw 32-bit word, so negative fields are given in two's complement: 0xFFFFFFF0
    // is -16 and 0xFFFFFFFF is -1.
    uint32_t value;
};

// Each case changes one 32-bit word of an otherwise valid version 8 file, so the refusal can be
// traced to that field. Record offsets count from recordsOffset, that is, from the first record.
// The offset word of the vertex block, for example, lies 108 + 12 + 8 = 128 bytes into it.
TEST_F(GeoTest, HeadersWhoseFieldsPointOutsideAreRefused) {
    // Version 8 record offsets: nameOffset 64, texIdxOffset 28, vertexCount 16, texCount 8,
    // the vertex block at 108 + 12 (its offset word at + 8), boneInfoOffset 12.
    const HeaderDamage cases[] = {
        {"data size beyond the file", [](const vtrtest::GeoFileLayout&) { return size_t(0); }, 0x7FFFFFF0u},
        {"texture names block larger than the header", [](const vtrtest::GeoFileLayout&) { return size_t(4); }, 0x100000u},
        {"negative block size", [](const vtrtest::GeoFileLayout&) { return size_t(8); }, 0xFFFFFFF0u},
        {"texture count beyond its block", [](const vtrtest::GeoFileLayout&) { return size_t(16); }, 1000u},
        {"model count beyond the records",
         [](const vtrtest::GeoFileLayout& l) { return l.geoHeaderOffset + 136; }, 1000000u},
        {"negative model count", [](const vtrtest::GeoFileLayout& l) { return l.geoHeaderOffset + 136; }, 0xFFFFFFFFu},
        {"record size too small", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset; }, 16u},
        {"record size beyond the header", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset; }, 100000u},
        {"name outside its block", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 64; }, 5000u},
        {"texture runs outside their block", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 28; }, 400u},
        {"texture run count beyond the block", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 8; }, 50u},
        {"vertices past their codes", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 16; }, 100000u},
        {"block offset outside the data area",
         [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 108 + 12 + 8; }, 0x10000000u},
        {"bone record at the data area's end", [](const vtrtest::GeoFileLayout& l) { return l.recordsOffset + 12; }, 0u},
    };
    for (const HeaderDamage& c : cases) {
        SCOPED_TRACE(c.what);
        vtrtest::GeoFileLayout layout;
        // Called for the layout alone; the returned bytes are dropped. The damage has to go into
        // the unpacked header, where the field offsets apply, and geoAssemble then builds a file
        // from that header and the unchanged data area.
        vtrtest::geoWriteFile(sampleDesc(8, true), &layout);
        std::string header = layout.unpackedHeader;
        uint32_t value = c.value;
        // This value depends on the size of the data area, so it cannot be in the table. An offset
        // 8 bytes before the end is itself inside the area, but too little is left for a bone
        // record. The case is recognised by its text, so a change to the text in the table must be
        // made here as well.
        if (!std::strcmp(c.what, "bone record at the data area's end")) value = uint32_t(layout.dataArea.size() - 8);
        vtrtest::setU32(header, c.offset(layout), value);
        // The index comes from the address of c, which works only because the loop takes the cases
        // by reference.
        std::string name = put(std::string("damaged_") + std::to_string(&c - cases) + ".geo",
                               vtrtest::geoAssemble(8, header, layout.dataArea));
        errors.clear();
        EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
        EXPECT_TRUE(errors.saw("Bad file size."));
        EXPECT_EQ(geoFindLoaded(name.c_str()), nullptr);
    }
}

TEST_F(GeoTest, TextureRunsNamingMissingTexturesAndBadLodCountsAreRefused) {
    GeoFileDesc runs = sampleDesc(8, false);
    // The second model is changed and the first stays valid, so the check has to reach beyond the
    // first record.
    runs.models[1].texRuns = {{2, 1}};   // only textures 0 and 1 exist
    GeoFileDesc lods = sampleDesc(3, false);
    // Writes six bands, keeping the two from the sample; the count word is then raised to 7 in the
    // header, so the count no longer matches what was written.
    lods.models[0].lodBands.resize(6);
    vtrtest::GeoFileLayout layout;
    vtrtest::geoWriteFile(lods, &layout);
    std::string header = layout.unpackedHeader;
    // The LOD-info block follows the texture-index block; its first word is the band count.
    const size_t lodAt = layout.geoHeaderOffset - 2 * kGeoLodInfoRecordBytes;
    vtrtest::setU32(header, lodAt, 7);
    const std::string files[] = {vtrtest::geoWriteFile(runs), vtrtest::geoAssemble(3, header, layout.dataArea)};
    for (const std::string& bytes : files) {
        std::string name = put("refused" + std::to_string(&bytes - files) + ".geo", bytes);
        errors.clear();
        EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
        EXPECT_TRUE(errors.saw("Bad file size."));
    }
}

TEST_F(GeoTest, AHeaderThatDoesNotInflateIsRefused) {
    vtrtest::GeoFileLayout layout;
    std::string bytes = vtrtest::geoWriteFile(sampleDesc(5, true), &layout);
    // Exclusive-or with a nonzero value is certain to change the byte. The file keeps its length
    // and its size fields, so the damage shows only when the header is inflated.
    bytes[20] = static_cast<char>(bytes[20] ^ 0x55);   // inside the compressed header
    std::string name = put("bent.geo", bytes);
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), nullptr);
    EXPECT_TRUE(errors.saw("Bad file size."));
}

TEST_F(GeoTest, AFileWithoutTextureNamesHasWhite) {
    GeoFileDesc desc = sampleDesc(7, true);
    desc.texNames.clear();
    for (GeoModelDesc& m : desc.models) {
        // Both models have a run that names texture 1. With the names gone only index 0 is valid,
        // and leaving the runs as they were would get the file refused for a missing texture.
        for (auto& run : m.texRuns) run[0] = 0;
    }
    std::string name = put("plain.geo", vtrtest::geoWriteFile(desc));
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // An empty list still loads as one entry, which gives texture index 0 something to refer to.
    ASSERT_EQ(gld->texNameCount, 1);
    EXPECT_STREQ(gld->texNames[0], "white");
}

TEST_F(GeoTest, AnmNamesLoadTheGeoFile) {
    put("player_library/Dovina.geo", vtrtest::geoWriteFile(sampleDesc(8, true)));
    // The extension is matched without case and replaced before the lookup. The record is kept
    // under the .geo name, so the second request, spelled differently, returns the same record.
    GeoLoadData* a = geoLoad("player_library/Dovina.ANM", kGeoLoadHeaderOnly, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "player_library/Dovina.geo");
    EXPECT_EQ(geoLoad("player_library/Dovina.anm", kGeoLoadHeaderOnly, 0), a);
}

TEST_F(GeoTest, LoadStatesFollowTheFlags) {
    std::string name = put("states.geo", vtrtest::geoWriteFile(sampleDesc(8, true)));
    // Reads the header alone: the models exist with their names and counts, but no data buffer is
    // held and the block pointers stay null until data is asked for.
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0x4);
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(gld->loadState, kGeoStateHeader);
    EXPECT_EQ(gld->useMask, 0x4);
    EXPECT_EQ(gld->dataBuffer, nullptr);
    EXPECT_EQ(gld->header.models[0]->verts.data, nullptr);
    // The same file again is the same record; asking for data reads it now.
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0), gld);
    EXPECT_EQ(geoLoad(name.c_str(), kGeoLoadNow, 0), gld);
    EXPECT_EQ(gld->loadState, kGeoStateLoaded);
    EXPECT_NE(gld->header.models[1]->verts.data, nullptr);
    // modelFind adds its owner bits.
    ASSERT_NE(modelFind(name.c_str(), "Alatavu", kGeoLoadNow, 0x8), nullptr);
    // Owner bits accumulate: 0x4 from the first load and 0x8 from modelFind make 0xC. The requests
    // in between passed 0 and removed nothing.
    EXPECT_EQ(gld->useMask, 0xC);
    // A forced read makes a new record that replaces the table's entry.
    GeoLoadData* again = geoLoad(name.c_str(), kGeoLoadForce, 0);
    ASSERT_NE(again, nullptr);
    // Pointers obtained before a forced read do not follow the table to the new record. From here
    // on the old one is used only as an address to compare.
    EXPECT_NE(again, gld);
    EXPECT_EQ(geoFindLoaded(name.c_str()), again);
    // Background requests are served at once while no loader thread exists.
    std::string other = put("background.geo", vtrtest::geoWriteFile(sampleDesc(2, false)));
    GeoLoadData* bg = geoLoad(other.c_str(), kGeoLoadBackground, 0);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->loadState, kGeoStateLoaded);
}

// An unregistered load is not in the table, so no later lookup finds it and the caller has to
// release it with geoFreeLoadData. Its loadState stays 0 instead of becoming kGeoStateHeader.
TEST_F(GeoTest, UnregisteredHeadersStayOutOfTheTable) {
    std::string name = put("loose.geo", vtrtest::geoWriteFile(sampleDesc(4, true)));
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadUnregistered, 0);
    ASSERT_NE(gld, nullptr);
    EXPECT_EQ(gld->loadState, 0);
    EXPECT_EQ(geoFindLoaded(name.c_str()), nullptr);
    geoFreeLoadData(gld);
}

TEST_F(GeoTest, MissingFilesAreRememberedUntilForgotten) {
    EXPECT_EQ(geoLoad("later.geo", kGeoLoadNow, 0), nullptr);
    put("later.geo", vtrtest::geoWriteFile(sampleDesc(8, true)));
    // The file exists by now, but the first failure was remembered, so the request is answered
    // without finding it. Only geoClearMissingFiles makes the loader look again.
    EXPECT_EQ(geoLoad("later.geo", kGeoLoadNow, 0), nullptr);
    geoClearMissingFiles();
    EXPECT_NE(geoLoad("later.geo", kGeoLoadNow, 0), nullptr);
}

TEST_F(GeoTest, NamesLongerThanTheRecordHoldsAreRefused) {
    // With its extension the name is 204 characters long.
    std::string longName(200, 'a');
    longName += ".geo";
    EXPECT_EQ(geoLoad(longName.c_str(), kGeoLoadNow, 0), nullptr);
    // One refusal must give exactly one message. The count is taken before the two calls below, so
    // it covers only the long name.
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(modelFind("", "Alatavu", kGeoLoadNow, 0), nullptr);
    EXPECT_EQ(modelFind("x.geo", nullptr, kGeoLoadNow, 0), nullptr);
}

// Three models share the base name "brick" when case is ignored, and two share "arch". A lookup
// may return any of those with the same base, so the test compares base names and not full ones.
TEST_F(GeoTest, ModelsAreFoundByBaseNameWithoutCase) {
    GeoFileDesc desc = sampleDesc(8, true);
    desc.models.clear();
    for (const char* n : {"brick__Alpha", "Brick", "brickwall", "Arch", "arch__Beta", "zeta", "BRICK__gamma"}) {
        GeoModelDesc m;
        m.name = n;
        desc.models.push_back(m);
    }
    std::string name = put("names.geo", vtrtest::geoWriteFile(desc));
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // Base names compare without case; a shorter one sorts first on an equal prefix.
    for (int i = 1; i < gld->header.modelCount; ++i) {
        const Model* a = gld->header.models[i - 1];
        const Model* b = gld->header.models[i];
        // A model's name holds the suffix too, so it is cut at baseNameLength before comparing.
        std::string ab(a->name, a->baseNameLength), bb(b->name, b->baseNameLength);
        int r = nocase::compareN(ab.c_str(), bb.c_str(), std::min(ab.size(), bb.size()));
        // "brick" and "brickwall" agree over the first 5 characters, and 5 <= 9 makes that order
        // correct; the reverse order would fail. Equal base names pass in either order.
        EXPECT_TRUE(r < 0 || (r == 0 && ab.size() <= bb.size())) << ab << " " << bb;
    }
    EXPECT_STRCASEEQ(std::string(gld->header.models[gld->header.modelCount - 1]->name).c_str(), "zeta");
    // Everything after the double underscore in a request is ignored, so "brick__anything" finds a
    // brick. A mere prefix such as "bric" must find nothing.
    struct Case {
        const char* request;
        const char* base;   // the base name the found model must have, or none
    } cases[] = {
        {"BRICK", "brick"}, {"brick__anything", "brick"}, {"BrickWall", "brickwall"},
        {"arch", "arch"},   {"bric", nullptr},            {"zeta__x", "zeta"}, {"omega", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Model* m = modelFind(name.c_str(), c.request, kGeoLoadHeaderOnly, 0);
        if (!c.base) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_STRCASEEQ(std::string(m->name, m->baseNameLength).c_str(), c.base);
    }
}

// A sky's models whose base names begin with one another ("Veraviri_sun", "Veraviri_sunglow"):
// every lookup finds its own model whatever order the file stores them in.
TEST_F(GeoTest, NamesThatBeginWithAnotherAreFoundInAnyFileOrder) {
    // Three of the base names extend one another: "Veraviri_sun", "Veraviri_suns" and
    // "Veraviri_sunglow". A search that compared only the shorter length would take one for
    // another.
    std::vector<std::string> names = {"Veraviri_skyday", "Veraviri_sun__VeraviriSun", "Veraviri_moon__VeraviriMoon",
                                      "Veraviri_sunglow__VeraviriSunGlow", "Veraviri_suns"};
    struct Case {
        const char* request;
        const char* found;   // the full name of the model found, or none
    } cases[] = {
        {"Veraviri_sunglow__", "Veraviri_sunglow__VeraviriSunGlow"},
        {"VERAVIRI_SUNGLOW", "Veraviri_sunglow__VeraviriSunGlow"},
        {"Veraviri_sun__VeraviriSun", "Veraviri_sun__VeraviriSun"},
        {"Veraviri_sun", "Veraviri_sun__VeraviriSun"},
        {"Veraviri_suns__x", "Veraviri_suns"},
        {"Veraviri_moon__", "Veraviri_moon__VeraviriMoon"},
        {"Veraviri_skyday", "Veraviri_skyday"},
        {"Veraviri_su", nullptr},
        {"Veraviri_sunglo", nullptr},
        {"Veraviri_sunglows", nullptr},
        {"Veraviri_", nullptr},
    };
    // next_permutation stops after the last order in sorting sequence, so starting from the sorted
    // list is what makes it visit all of them.
    std::sort(names.begin(), names.end());
    int file = 0;
    do {
        GeoFileDesc desc = sampleDesc(8, false);
        desc.models.clear();
        std::string order;
        for (const std::string& n : names) {
            GeoModelDesc m;
            m.name = n;
            desc.models.push_back(m);
            order += n + " ";
        }
        SCOPED_TRACE(order);
        // A new number for each order keeps the loader from answering with the record of an
        // earlier file.
        const std::string name = put("sky" + std::to_string(file++) + ".geo", vtrtest::geoWriteFile(desc));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request);
            const Model* m = modelFind(name.c_str(), c.request, kGeoLoadHeaderOnly, 0);
            if (!c.found) {
                EXPECT_EQ(m, nullptr);
            } else {
                ASSERT_NE(m, nullptr);
                EXPECT_STREQ(m->name, c.found);
            }
        }
    } while (std::next_permutation(names.begin(), names.end()) && !HasFailure());
    // Five distinct names have 5! = 120 orders. The loop ends at the first failure, so a smaller
    // count here can simply follow from a mismatch reported above.
    EXPECT_EQ(file, 120);
}

// Uses version 2 because LOD bands are read from the file only in versions 2 to 5. One model is
// skipped because its name carries an LOD number, the other because of a flag on its first band,
// although its second band has none.
TEST_F(GeoTest, LodInfoOfTheFileIsSkippedForLodModelsAndFlaggedBands) {
    GeoFileDesc desc = sampleDesc(2, false);
    desc.models[1].name = "Alatavu_LOD1";
    vtrtest::GeoLodBand band;
    band.lodFar = 50;
    desc.models[1].lodBands = {band};
    desc.models[0].lodBands[0].lodFlags = kLodIgnoreFileInfo;
    std::string name = put("lods.geo", vtrtest::geoWriteFile(desc));
    GeoLoadData* gld = geoLoad(name.c_str(), kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    for (int i = 0; i < gld->header.modelCount; ++i) EXPECT_EQ(gld->header.models[i]->lodInfo, nullptr);
}

TEST_F(GeoTest, ModelsWithReductionsAskTheLodLookup) {
    // Both variables are static because the lookup is a plain function: its lambda can capture
    // nothing, yet must still reach them.
    static std::string asked;
    static LODInfo* answer = lodinfoCreate();
    lodinfoSetLookup([](const char* model, const char* file, float radius, int tris, const float* d) {
        asked = std::string(model) + "|" + file + "|" + std::to_string(int(radius)) + "|" + std::to_string(tris) +
                "|" + std::to_string(int(d[2]));
        return answer;
    });
    std::string name = put("reduced.geo", vtrtest::geoWriteFile(sampleDesc(7, true)));
    Model* m = modelFind(name.c_str(), "Roreduzaro", kGeoLoadHeaderOnly, 0);
    // Removed before the assertions, so that an ASSERT that returns early cannot leave the lookup
    // installed for later tests.
    lodinfoSetLookup(nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->lodInfo, answer);
    // The parts are the full model name, the file, the radius 4.25 cut to 4, the two triangles and
    // the third LOD distance.
    EXPECT_EQ(asked, "Roreduzaro__Sway|reduced.geo|4|2|300");
}

// A stream starts with two-bit codes, four to a byte with the lowest bits first, then one scale
// byte, then the bytes of the deltas. Codes 0 to 3 stand for 0, 1, 2 and 4 bytes. Nine values with
// code 0 thus take 3 code bytes and the scale byte, 4 in all. Integer deltas have 1 added, so code
// 0 counts upwards; float deltas do not.
TEST(GeoDeltas, GoldenDecodes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> coded;
        int count, components;
        GeoUnpackKind kind;
        std::vector<float> floats;
        std::vector<int32_t> ints;
        // Code bytes, scale byte and delta bytes together. "int bytes and words" gives 1 + 1 + 2 +
        // 2 = 6.
        int consumed;
    };
    const Case cases[] = {
        // All codes 0: each component counts 1, 2, 3 ...
        {"int codes 0", {0x00, 0x00, 0x00, 0x00}, 3, 3, kGeoUnpackInt32, {}, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 4},
        // Byte deltas b - 127 plus one; then a two-byte delta 40000 - 32767 + 1.
        {"int bytes and words", {0x01 | (0x01 << 2) | (0x02 << 4), 0x00, 127 + 4, 127 - 2, 0x40, 0x9C},
         3, 1, kGeoUnpackInt32, {}, {5, 4, 40000 - 32767 + 4 + 1}, 6},
        // e = 0: plain byte deltas; a code-3 value adds its raw float bits unscaled.
        {"float bytes, scale 1", {0x01 | (0x01 << 2) | (0x03 << 4), 0x00, 130, 120, 0x00, 0x00, 0xC0, 0x3F},
         3, 1, kGeoUnpackFloat, {3, -4, -2.5f}, {}, 8},
        // e = 2: deltas are quarters; code 0 repeats the previous value of the component.
        {"float quarters, two components", {0x01 | (0x01 << 2), 0x02, 131, 125}, 2, 2, kGeoUnpackFloat,
         {1.0f, -0.5f, 1.0f, -0.5f}, {}, 4},
        // The scale byte counts modulo 32: 33 halves.
        {"scale exponent 33", {0x01, 33, 130}, 1, 1, kGeoUnpackFloat, {1.5f}, {}, 3},
        // A two-byte float delta is the word less 32767, scaled.
        {"two-byte float delta", {0x02 | (0x02 << 2), 0x01, 0x2B, 0x81, 0xFF, 0x7F}, 2, 1, kGeoUnpackFloat,
         {150.0f, 150.0f}, {}, 6},
        // A four-byte integer delta is the signed word, plus one.
        {"four-byte integer delta", {0x03, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}, 1, 1, kGeoUnpackInt32, {}, {-1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four bytes per value suit both kinds used in the table; the result is copied out with
        // memcpy since the buffer is untyped bytes.
        std::vector<uint8_t> out(size_t(c.count) * c.components * 4);
        int used = geoUnpackDeltas(out.data(), c.count, c.coded.data(), c.coded.size(), c.components, c.kind);
        EXPECT_EQ(used, c.consumed);
        if (c.kind == kGeoUnpackFloat) {
            std::vector<float> got(c.floats.size());
            std::memcpy(got.data(), out.data(), got.size() * 4);
            EXPECT_EQ(got, c.floats);
        } else {
            std::vector<int32_t> got(c.ints.size());
            std::memcpy(got.data(), out.data(), got.size() * 4);
            EXPECT_EQ(got, c.ints);
        }
    }
}

// Lengths on both sides of the unrolled bulk (whole code bytes a run) and its checked tail.
TEST(GeoDeltas, EveryLengthAndComponentCountMatchesTheEncoder) {
    for (int components : {1, 2, 3}) {
        for (int count = 1; count <= 40; ++count) {
            SCOPED_TRACE(std::to_string(components) + " x " + std::to_string(count));
            std::vector<float> floats;
            std::vector<int32_t> ints;
            for (int i = 0; i < count * components; ++i) {
                // Steps of every code size: none, one byte, two bytes, raw.
                const int kind = (i * 7 + count) % 4;
                floats.push_back(kind == 0 ? (floats.empty() ? 0.0f : floats.back())
                                           : kind == 1 ? i * 0.25f : kind == 2 ? i * 37.5f : i * 90000.0f);
                ints.push_back(kind == 3 ? i * 100000 : kind == 2 ? i * 300 : i);
            }
            std::vector<float> expected;
            // Exponent 2 stores deltas in quarters. The comparison uses the values the encoder
            // says will come out, not the input, because scaling may round.
            std::string fc = vtrtest::geoEncodeFloatDeltas(floats, components, 2, &expected);
            std::vector<float> gotF(floats.size());
            // The return value must equal the full coded size, which catches a decoder that gives
            // the right values but reads too little or too far.
            EXPECT_EQ(geoUnpackDeltas(gotF.data(), count, reinterpret_cast<const uint8_t*>(fc.data()), fc.size(),
                                      components, kGeoUnpackFloat),
                      int(fc.size()));
            EXPECT_EQ(gotF, expected);
            std::string ic = vtrtest::geoEncodeIntDeltas(ints, components);
            std::vector<int32_t> got(ints.size());
            std::vector<uint16_t> got16(ints.size());
            EXPECT_EQ(geoUnpackDeltas(got.data(), count, reinterpret_cast<const uint8_t*>(ic.data()), ic.size(),
                                      components, kGeoUnpackInt32),
                      int(ic.size()));
            EXPECT_EQ(got, ints);
            geoUnpackDeltas(got16.data(), count, reinterpret_cast<const uint8_t*>(ic.data()), ic.size(), components,
                            kGeoUnpackInt16);
            // The 16-bit kind keeps the low half of each value: 100000 becomes 100000 - 65536 =
            // 34464.
            for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(got16[i], uint16_t(ints[i])) << i;
        }
    }
}

TEST(GeoDeltas, StreamsThatEndEarlyAreRefusedAndZeroed) {
    // Read as three rows of two components. The last value needs a four-byte delta at the very end
    // of the stream, so even a cut of a single byte leaves it incomplete.
    std::vector<int32_t> values = {5, 70000, -3, 12, 9, 1 << 30};
    std::string coded = vtrtest::geoEncodeIntDeltas(values, 2);
    std::vector<int32_t> out(values.size());
    ASSERT_EQ(geoUnpackDeltas(out.data(), 3, reinterpret_cast<const uint8_t*>(coded.data()), coded.size(), 2,
                              kGeoUnpackInt32),
              int(coded.size()));
    EXPECT_EQ(out, values);
    for (size_t cut = 0; cut < coded.size(); ++cut) {
        // Filled with 77 so that a zero afterwards must have been written by the decoder and
        // cannot be left over.
        std::vector<int32_t> partial(values.size(), 77);
        EXPECT_EQ(geoUnpackDeltas(partial.data(), 3, reinterpret_cast<const uint8_t*>(coded.data()), cut, 2,
                                  kGeoUnpackInt32),
                  -1);
        EXPECT_EQ(partial.back(), 0) << cut;
    }
    // A packed block that does not inflate leaves zeros and says so.
    std::string z = vtrtest::geoCompress(coded);
    z[z.size() / 2] = static_cast<char>(z[z.size() / 2] ^ 0xFF);
    // The packed size comes first, then the size after inflating.
    PackedBlock block{static_cast<int32_t>(z.size()), static_cast<int32_t>(coded.size()), 0,
                      reinterpret_cast<const uint8_t*>(z.data())};
    std::vector<int32_t> bad(values.size(), 77);
    EXPECT_FALSE(geoUnpack("m", &block, bad.data(), 2, 3, kGeoUnpackInt32, "f"));
    // All values must be zero, not just the last: a failed block never hands out partly decoded
    // data.
    EXPECT_EQ(bad, std::vector<int32_t>(values.size(), 0));
}

// A level above 0 adds a leading underscore, unless the name already has one, and "_LOD" with the
// number at the end of the base name. One more underscore follows only when a suffix comes after
// it, as in "_rock_LOD2___big" against "_rock_LOD3".
TEST(LodNames, NumbersAndNames) {
    struct Case {
        const char* name;
        int index;
        const char* lodName;
    } cases[] = {
        {"rock__big", 2, "_rock_LOD2___big"},
        {"_rock", 1, "_rock_LOD1"},
        {"rock", 3, "_rock_LOD3"},
        {"rock__big", 0, "rock__big"},
    };
    for (const Case& c : cases) EXPECT_STREQ(lodinfoModelName(c.name, c.index), c.lodName) << c.name;
    EXPECT_EQ(lodinfoModelName("", 1), nullptr);
    EXPECT_EQ(lodinfoGetLodNumber("_rock_LOD2___big"), 2);
    EXPECT_EQ(lodinfoGetLodNumber("rock_lod12"), 12);
    // Only the base name counts, so an LOD mark after the double underscore gives 0, the same
    // answer as for a name with no mark. The line above shows that case is ignored and that
    // numbers may have several digits.
    EXPECT_EQ(lodinfoGetLodNumber("rock__x_LOD2"), 0);
    EXPECT_EQ(lodinfoGetLodNumber("rock"), 0);
}

}  // namespace

// A file read first without texture bindings (a costume checking that a model exists) has them
// resolved when the skeleton asks for it with them, once.
TEST_F(GeoTest, AFileAskedForAgainWithBindingsResolvesThemOnce) {
    static std::vector<std::string> resolved;
    // The vector is static so that the hook, which captures nothing, can reach it; it must be
    // emptied in case the test runs more than once in a process.
    resolved.clear();
    // The empty braces set all other hooks to null, leaving only the texture binding one in place.
    GeoRendererHooks hooks{};
    hooks.resolveTexBinds = [](Model* m) { resolved.push_back(m->name); };
    const GeoRendererHooks* saved = geoRendererHooks();
    geoSetRendererHooks(&hooks);
    std::string name = put("player_library/Vekkori.geo", vtrtest::geoWriteFile(sampleDesc(8, true)));
    ASSERT_NE(modelFind(name.c_str(), "Alatavu", kGeoLoadNow, kGeoUseCharacters), nullptr);
    EXPECT_TRUE(resolved.empty());
    ASSERT_NE(modelFind(name.c_str(), "Alatavu", kGeoLoadNow, kGeoUseCharacters | kGeoUseTexBinds), nullptr);
    // The number of models resolved is left open, because one request may resolve the whole file.
    // It is kept to show that the third request, with the same bits, adds none.
    const size_t models = resolved.size();
    EXPECT_GE(models, 1u);
    EXPECT_NE(std::find(resolved.begin(), resolved.end(), "Alatavu"), resolved.end());
    modelFind(name.c_str(), "Alatavu", kGeoLoadNow, kGeoUseCharacters | kGeoUseTexBinds);
    EXPECT_EQ(resolved.size(), models) << "not again";
    geoSetRendererHooks(saved);
}
