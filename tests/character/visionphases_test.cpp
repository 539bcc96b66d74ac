// Vision phase names: one line per name, and too many ordinary phases are said once with every
// name kept.
#include "character/visionphases.h"

#include <gtest/gtest.h>

#include <string>

#include "core/earray.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

TEST(VisionPhases, ThirtyThreeNamesAreReportedOnceAndAllKept) {
    // 32 ordinary names is the largest count the check accepts without a word; 33 is the first it
    // refuses, returning false with exactly one error.
    for (int count : {32, 33}) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "VisionPhaseName Veravir" + std::to_string(i) + "\n";
        VisionPhaseNames names{};
        ASSERT_TRUE(ParserReadText(text.c_str(), ParseVisionPhaseNames, &names));
        // The capture starts after the parse, so the count below covers the check alone.
        vtrtest::ErrorCapture errors;
        EXPECT_EQ(visionphases_Check(&names), count == 32);
        EXPECT_EQ(errors.texts().size(), count == 32 ? 0u : 1u);
        if (count == 33) {
            EXPECT_NE(errors.texts()[0].find("Too many vision phases in definition file!"),
                      std::string::npos);
        }
        ASSERT_EQ(eaSize(&names.ppchNames), count);
        // The last name, Veravir32 in the second round, is the one that cutting the list to 32
        // would lose.
        EXPECT_STREQ(names.ppchNames[count - 1], ("Veravir" + std::to_string(count - 1)).c_str());
        StructClearFields(ParseVisionPhaseNames, &names);
    }
}

}  // namespace
