// The custom critter creation steps: order, menus, positions, built once.
#include "frontend/crittersteps.h"

#include <gtest/gtest.h>

#include <string>

#include "core/earray.h"
#include "ui/uimenu.h"

// The list is fetched twice because a shared list appended to again would keep its address and
// still grow, so both the pointer and the step count are compared.
TEST(CritterSteps, BuiltOnceInOrderWithPositions) {
    CritterStepList* list = critterStepsGet();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->flags, 1);
    // Two rows share MENU_PCC_POWERS, so the menu alone does not identify a step; the title and
    // position tell steps 2 and 3 apart.
    const struct {
        int menu;
        const char* title;
    } want[] = {{MENU_GENDER, "CC_GenderString"},          {MENU_COSTUME, "CC_CostumeString"},
                {MENU_PCC_POWERS, "CC_PrimaryPowersString"}, {MENU_PCC_POWERS, "CC_SecondaryPowersString"},
                {MENU_PCC_PROFILE, "CC_ProfileString"},      {MENU_PCC_RANK, "RankString"}};
    // Stops the test before the loop indexes the steps by this count; want needs a row for each
    // step too.
    ASSERT_EQ(eaSize(&list->steps), kCritterStepCount);
    for (int i = 0; i < kCritterStepCount; ++i) {
        const CritterStep* s = list->steps[i];
        EXPECT_EQ(s->menu, want[i].menu) << i;
        EXPECT_EQ(std::string(critterStepTitle(s, 0)), want[i].title) << i;
        EXPECT_EQ(std::string(critterStepTitle(s, 2)), want[i].title) << "empty skin entries fall back";
        EXPECT_EQ(s->position, i);
        EXPECT_EQ(s->list, list);
    }
    EXPECT_EQ(MENU_GENDER, 7);
    EXPECT_EQ(MENU_PCC_RANK, 22);
    CritterStepList* again = critterStepsGet();
    EXPECT_EQ(again, list);
    EXPECT_EQ(eaSize(&again->steps), kCritterStepCount) << "no step appended twice";
    EXPECT_EQ(again->steps[3]->position, 3);
}

TEST(CritterSteps, EachNewEditBumpsTheListsIdentifier) {
    CritterStepList* list = critterStepsGet();
    // Relative to the current value, since the list outlives a single test: from 5, the two edits
    // give 6 and 7.
    const int before = list->editId;
    EXPECT_EQ(critterEditBegin(), before + 1);
    EXPECT_EQ(critterEditBegin(), before + 2);
    EXPECT_EQ(critterStepsGet()->editId, before + 2);
}
