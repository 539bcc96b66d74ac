// Invented definition data for the character tests: attribute names, origins, a stand-in
// sequencer, records whose strings the fixture owns, and the data files with the defines built
// from them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "core/earray.h"
#include "entity/entservices.h"
#include "support/errorcapture.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace chartest {

// Collects error reports with fresh call-site counts, so that a test reaching many report
// sites still sees every text (the counter gives up after ten sites).
class Reports : public vtrtest::ErrorCapture {
public:
    Reports() { errorResetCallSites(); }
};

// Strings that live as long as the holder; records point into it.
class Texts {
public:
    const char* add(const std::string& text) { return texts_.emplace_back(text).c_str(); }

private:
    std::deque<std::string> texts_;
};

// Lists of attribute names and origins, installed into the globals for the life of the holder.
class NamesAndOrigins {
public:
    struct Lists {
        std::vector<std::string> damage, defense, boost, group, mode, elusivity, stackKey;
        std::vector<std::string> origins;
    };

    explicit NamesAndOrigins(const Lists& lists) {
        fill(&g_AttribNames.ppDamage, lists.damage);
        fill(&g_AttribNames.ppDefense, lists.defense);
        fill(&g_AttribNames.ppBoost, lists.boost);
        fill(&g_AttribNames.ppGroup, lists.group);
        fill(&g_AttribNames.ppMode, lists.mode);
        fill(&g_AttribNames.ppElusivity, lists.elusivity);
        fill(&g_AttribNames.ppStackKey, lists.stackKey);
        for (const std::string& name : lists.origins) {
            origins_.push_back(std::make_unique<CharacterOrigin>());
            origins_.back()->pchName = texts_.add(name);
            eaPush(&g_CharacterOrigins.ppOrigins, origins_.back().get());
        }
    }
    ~NamesAndOrigins() {
        for (AttribName*** list : {&g_AttribNames.ppDamage, &g_AttribNames.ppDefense,
                                   &g_AttribNames.ppBoost, &g_AttribNames.ppGroup,
                                   &g_AttribNames.ppMode, &g_AttribNames.ppElusivity,
                                   &g_AttribNames.ppStackKey})
            eaDestroy(list);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
    }
    NamesAndOrigins(const NamesAndOrigins&) = delete;
    NamesAndOrigins& operator=(const NamesAndOrigins&) = delete;

private:
    void fill(AttribName*** list, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            names_.push_back(std::make_unique<AttribName>());
            names_.back()->pchName = texts_.add(name);
            eaPush(list, names_.back().get());
        }
    }

    Texts texts_;
    std::vector<std::unique_ptr<AttribName>> names_;
    std::vector<std::unique_ptr<CharacterOrigin>> origins_;
};

// A sequencer with a few state bits; unknown words give -1. Installed while it lives.
class StandInSequencer {
public:
    StandInSequencer() {
        EntAnimationServices table;
        table.forEachStateBit = [](void (*fn)(const char*, int, void*), void* context) {
            for (const Bit& bit : kBits) fn(bit.name, bit.number, context);
        };
        table.stateBitFromName = [](const char* name) {
            for (const Bit& bit : kBits) {
                if (std::string(bit.name) == name) return bit.number;
            }
            return -1;
        };
        entSvcSetAnimation(table);
    }
    ~StandInSequencer() { entSvcSetAnimation(EntAnimationServices{}); }
    StandInSequencer(const StandInSequencer&) = delete;
    StandInSequencer& operator=(const StandInSequencer&) = delete;

    struct Bit {
        const char* name;
        int number;
    };
    static constexpr Bit kBits[] = {{"COMBAT", 3}, {"GUN", 17}, {"FLY", 40}, {"CLAW", 9}};
};

// A file of tests/data/character/defs, whole.
inline std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/character/defs/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The invented attribute names and origins read into their globals, and the defines built from
// them; undone by destroyDataDefines.
inline void buildDataDefines() {
    ASSERT_TRUE(ParserReadText(dataFile("attrib_names.def").c_str(), ParseAttribNames,
                               &g_AttribNames));
    ASSERT_TRUE(ParserReadText(dataFile("origins.def").c_str(), ParseCharacterOrigins,
                               &g_CharacterOrigins));
    StandInSequencer sequencer;
    powerDefines_Build();
}

inline void destroyDataDefines() {
    StructClearFields(ParseAttribNames, &g_AttribNames);
    StructClearFields(ParseCharacterOrigins, &g_CharacterOrigins);
    powerDefines_Destroy();
}

}  // namespace chartest
