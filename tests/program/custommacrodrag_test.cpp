// A button dragged out of a custom window rides the trays' drag as a macro, through the
// program's installs: the drag the custom windows start is the one the tray window and the
// world clicks (and so the custom windows' own drop) see.
#include <gtest/gtest.h>

#include <cstring>

#include "entity/tray.h"
#include "hud/traywindow.h"
#include "program.h"
#include "ui/uicustomwindow.h"
#include "widgets/uiworldclick.h"

namespace {

TEST(CustomMacroDrag, AButtonLiftedFromACustomWindowIsTheTraysDraggedMacro) {
    clienttest::installProgram();
    ASSERT_NE(customWindowHooks().macroDragStart, nullptr);
    trayObjClearDrag();

    TrayObj macro{};
    macro.type = kTrayItemType_Macro;
    macro.scale = 1.0f;
    std::snprintf(macro.command, sizeof macro.command, "%s", "emote wave");
    std::snprintf(macro.shortName, sizeof macro.shortName, "%s", "Veraviri");
    customWindowHooks().macroDragStart(&macro);

    ASSERT_TRUE(trayDrag().dragging);
    EXPECT_EQ(trayDrag().obj.type, kTrayItemType_Macro);
    EXPECT_STREQ(trayDrag().obj.command, "emote wave");
    EXPECT_STREQ(trayDrag().obj.shortName, "Veraviri");
    EXPECT_NE(trayDrag().icon, nullptr) << "the macro's own picture rides the cursor";

    TrayDrag seen{};
    ASSERT_NE(worldClickHooks().dragging, nullptr);
    ASSERT_TRUE(worldClickHooks().dragging(&seen));
    EXPECT_EQ(seen.type, kTrayMacro) << "the custom windows take the drop by this type";
    trayObjClearDrag();
    EXPECT_FALSE(trayDrag().dragging);
}

}  // namespace
