// Window definitions and runtime states: the built-in table, default placement by anchor,
// scale, modes, colours and the name tables of the window commands.
#include "ui/uiwindows.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/services.h"
#include "app/window.h"
#include "protocol/clientcomm.h"
#include "system/error.h"
#include "ui/screenscale.h"
#include "ui/uimenu.h"
#include "widgets/uistdbutton.h"

namespace {

// id, anchorX, anchorY, offsetX, offsetY, width, height, startState, frameSize, saved, resizeMode,
// minHeight, minWidth, maxHeight, maxWidth, frameless, startMaximised. Table order is the order of
// the layout file.
constexpr WindowDef kDefs[] = {
    {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // dock
    {1, 2, 0, 0, 0, 330, 65, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // status, health
    {2, 0, 0, 0, 0, 236, 66, 0, 22, 1, 0, 0, 0, 0, 0, 0, 0},  // target
    {3, 2, 2, 0, 0, 440, 0, 0, 22, 1, 0, 0, 0, 0, 0, 0, 0},  // tray, power, powers
    {89, 0, 0, 0, 100, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray1
    {90, 0, 0, 50, 200, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray2
    {91, 0, 0, 100, 300, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray3
    {92, 0, 0, 150, 400, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray4
    {93, 0, 0, 200, 500, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray5
    {94, 0, 0, 250, 600, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray6
    {95, 0, 0, 300, 700, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray7
    {96, 0, 0, 350, 800, 450, 50, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // tray8
    {7, 1, 0, 0, 0, 280, 60, 0, 22, 1, 0, 0, 0, 0, 0, 0, 0},  // compass, nav
    {4, 0, 2, 0, 0, 360, 200, 0, 10, 1, 1, 90, 420, 1600, 1800, 0, 0},  // chat, chat0
    {38, 0, 2, 200, 0, 360, 200, 1, 10, 1, 1, 70, 290, 1600, 1800, 0, 0},  // chat1
    {39, 0, 2, 210, 0, 360, 200, 1, 10, 1, 1, 70, 290, 1600, 1800, 0, 0},  // chat2
    {40, 0, 2, 220, 0, 360, 200, 1, 10, 1, 1, 70, 290, 1600, 1800, 0, 0},  // chat3
    {41, 0, 2, 230, 0, 360, 200, 1, 10, 1, 1, 70, 290, 1600, 1800, 0, 0},  // chat4
    {6, 0, 0, 0, 0, 245, 34, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // group, team
    {115, 0, 0, 0, 0, 245, 34, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // league
    {35, 0, 0, 0, 0, 440, 73, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // enhancements
    {58, 0, 0, 0, 300, 250, 300, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // pet
    {5, 0, 0, 500, 160, 440, 227, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // powerlist
    {11, 1, 1, 0, 0, 600, 400, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // contactdialog, contactDialog
    {12, 2, 2, 0, -200, 0, 52, 0, 10, 1, 0, 52, 88, 148, 196, 0, 0},  // inspiration, inspirations, insp, insps
    {17, 0, 0, 0, 0, 440, 35, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // mission
    {20, 1, 1, 0, 0, 200, 115, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // quit, quit
    {22, 1, 1, 0, 0, 600, 300, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // help
    {23, 1, 1, 0, 0, 400, 300, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // missionsummary, missionSummary
    {24, 0, 0, 0, 0, 180, 66, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // actions
    {27, 1, 1, 0, 0, 630, 480, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // store, store
    {28, 0, 0, 0, 0, 0, 0, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // dialog
    {29, 1, 1, 0, 0, 450, 250, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // betaComment
    {30, 1, 1, 0, 0, 400, 320, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // petition, petition
    {31, 1, 1, 0, 0, 415, 530, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // titleSelect
    {32, 1, 1, 0, 0, 280, 100, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // defeat, death
    {34, 1, 1, 0, 0, 707, 276, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // costume, costumeselect
    {37, 1, 1, 0, 0, 570, 276, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // rewardChoice
    {44, 1, 1, 0, 0, 630, 480, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // arenaList
    {45, 1, 1, 0, 0, 630, 480, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // arenaResult
    {46, 1, 1, 0, 0, 280, 100, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // arenaJoin
    {9, 0, 0, 200, 200, 570, 380, 2, 10, 1, 1, 380, 500, 500, 750, 0, 0},  // chatOptions
    {8, 0, 0, 0, 0, 384, 384, 1, 10, 1, 1, 192, 256, 1600, 1800, 0, 0},  // map
    {10, 0, 0, 0, 0, 270, 260, 1, 10, 1, 1, 100, 134, 1600, 1800, 0, 0},  // friend, friends
    {13, 0, 0, 0, 0, 440, 300, 1, 10, 1, 1, 200, 340, 1600, 1800, 0, 0},  // supergroup, super, sg
    {14, 0, 0, 0, 0, 440, 320, 2, 10, 1, 1, 320, 320, 1600, 1800, 0, 0},  // email
    {15, 0, 0, 300, 300, 440, 200, 2, 10, 1, 1, 200, 400, 1600, 1800, 0, 0},  // compose
    {16, 0, 0, 0, 0, 400, 318, 1, 10, 1, 2, 250, 400, 1600, 400, 0, 0},  // contact, contacts
    {18, 0, 0, 0, 0, 400, 200, 1, 10, 1, 2, 200, 400, 1600, 400, 0, 0},  // clue, clues
    {19, 1, 1, 0, 0, 630, 480, 2, 10, 0, 2, 270, 630, 1600, 630, 0, 0},  // trade
    {21, 0, 0, 300, 300, 400, 200, 1, 10, 1, 1, 300, 400, 1600, 1800, 0, 0},  // info
    {25, 1, 1, 0, 0, 500, 350, 2, 10, 0, 1, 200, 340, 1600, 1800, 0, 0},  // browser
    {26, 1, 1, 0, 0, 490, 424, 1, 10, 0, 1, 450, 490, 1600, 1600, 0, 0},  // search
    {33, 1, 1, 0, 0, 500, 450, 2, 10, 0, 1, 400, 200, 640, 600, 0, 0},  // mapSelect
    {36, 0, 0, 0, 0, 440, 200, 1, 10, 1, 1, 200, 400, 600, 550, 0, 0},  // badge
    {43, 1, 1, 0, 0, 660, 480, 2, 10, 0, 2, 300, 660, 1800, 660, 0, 0},  // arenaCreate
    {57, 1, 1, 0, 0, 630, 300, 2, 10, 0, 2, 100, 630, 1800, 630, 0, 0},  // (supergroup list)
    {49, 2, 0, 0, 0, 200, 250, 2, 10, 1, 3, 200, 150, 400, 400, 0, 0},  // baseprops
    {50, 1, 1, 0, 0, 440, 150, 2, 10, 1, 2, 100, 440, 250, 440, 0, 0},  // baseinv
    {51, 0, 0, 0, 0, 250, 505, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // baseroom
    {52, 0, 0, 100, 100, 250, 300, 2, 10, 1, 1, 200, 150, 550, 750, 0, 0},  // inventory
    {53, 0, 0, 150, 150, 270, 300, 2, 10, 1, 1, 300, 400, 1600, 1800, 0, 0},  // salvage
    {83, 0, 0, 150, 150, 250, 300, 2, 10, 1, 1, 300, 400, 1600, 1800, 0, 0},  // storedsalvage
    {54, 0, 0, 200, 200, 250, 300, 2, 10, 1, 1, 200, 150, 550, 750, 0, 0},  // conceptinv
    {55, 0, 0, 250, 250, 250, 300, 2, 10, 1, 1, 200, 150, 550, 750, 0, 0},  // recipeinv
    {56, 0, 0, 300, 300, 250, 300, 2, 10, 1, 1, 200, 150, 550, 750, 0, 0},  // invent
    {61, 0, 0, 0, 100, 580, 400, 2, 10, 1, 1, 200, 580, 1600, 1800, 0, 0},  // options
    {62, 1, 1, 0, 0, 480, 300, 2, 10, 0, 2, 100, 480, 800, 480, 0, 0},  // (supergroup raid list)
    {59, 1, 1, 0, 0, 750, 550, 2, 10, 0, 1, 200, 400, 1600, 1800, 0, 0},  // arenaGladiator
    {63, 1, 1, 0, 0, 300, 250, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (raid scheduling)
    {64, 1, 1, 0, 0, 200, 200, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (raid size prompt)
    {65, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {66, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {67, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {68, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {69, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {70, 1, 1, 0, 0, 630, 300, 2, 10, 0, 2, 200, 630, 800, 630, 0, 0},  // chansearch
    {71, 0, 0, 350, 350, 460, 400, 2, 10, 1, 1, 200, 460, 1600, 1800, 0, 0},  // base_storage
    {72, 0, 0, 350, 350, 400, 400, 2, 10, 1, 1, 200, 400, 1600, 1800, 0, 0},  // (base storage log)
    {73, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {74, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {75, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {76, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {77, 1, 1, 0, 0, 200, 200, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (world-editor panel)
    {78, 1, 1, 0, 0, 550, 400, 2, 10, 0, 1, 300, 550, 1800, 1800, 0, 0},  // (rich-text pop-up)
    {79, 1, 1, 0, 0, 300, 150, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (raid time)
    {80, 1, 1, 0, 0, 400, 300, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (raid result)
    {81, 0, 0, 350, 350, 600, 400, 2, 10, 1, 1, 250, 600, 1800, 1800, 0, 0},  // recipes, recipe
    {84, 1, 1, 0, 0, 147, 110, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (small prompt)
    {86, 1, 1, 0, 0, 533, 600, 1, 10, 1, 1, 250, 400, 1600, 1800, 0, 0},  // combatnumbers
    {87, 0, 0, 800, 200, 1, 1, 1, 10, 1, 0, 0, 0, 0, 0, 1, 0},  // combatmonitor
    {88, 1, 1, 0, 0, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0, 1, 0},  // (single tray)
    {97, 1, 1, 0, 0, 300, 250, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // (colour picker)
    {98, 1, 1, 0, 0, 300, 250, 1, 10, 0, 1, 250, 400, 1600, 1800, 0, 0},  // playernote
    {99, 1, 1, 0, 0, 300, 250, 1, 10, 0, 1, 250, 400, 1600, 1800, 0, 0},  // (recipe inventory)
    {100, 1, 1, 0, 0, 950, 850, 2, 10, 1, 1, 550, 900, 1600, 1800, 0, 1},  // mm
    {101, 1, 1, 0, 0, 750, 550, 2, 10, 1, 1, 400, 720, 1600, 1800, 0, 0},  // (mission search)
    {102, 1, 1, 0, 0, 480, 480, 2, 10, 1, 1, 180, 350, 1600, 1800, 0, 0},  // missionreview
    {103, 0, 0, 800, 200, 1, 1, 1, 10, 0, 0, 0, 0, 0, 0, 1, 0},  // badgemonitor
    {104, 1, 1, 0, 0, 350, 200, 2, 10, 0, 1, 550, 1000, 1600, 1800, 0, 1},  // cvg
    {105, 1, 1, 0, 0, 250, 250, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // (base room)
    {106, 1, 1, 0, 0, 660, 480, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // arenaOptions
    {107, 1, 1, 0, 0, 400, 400, 2, 10, 0, 1, 250, 400, 1600, 1800, 0, 0},  // (mission comments)
    {108, 1, 1, 0, 0, 700, 345, 1, 10, 0, 1, 345, 700, 1600, 1800, 0, 0},  // incarnate
    {110, 2, 1, 0, 0, 48, 240, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0},  // pophelp
    {111, 2, 1, -50, 0, 385, 385, 2, 10, 1, 2, 100, 385, 2000, 385, 0, 0},  // pophelptext
    {112, 2, 0, -70, 150, 350, 250, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // scriptui
    {113, 1, 1, 0, 0, 800, 550, 2, 10, 1, 1, 430, 740, 1800, 1800, 0, 0},  // auction
    {114, 1, 1, 0, 0, 450, 250, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // (zone event)
    {116, 1, 1, 0, 0, 400, 300, 2, 10, 1, 1, 300, 400, 1600, 1800, 0, 0},  // lfg
    {117, 1, 1, 0, 0, 300, 200, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // lfgdialog
    {118, 2, 0, 0, 299, 130, 170, 1, 22, 1, 4, 50, 50, 450, 450, 1, 0},  // razertray
    {119, 1, 1, 0, 0, 385, 385, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // contactfinder
    {125, 1, 1, 0, 0, 1000, 400, 2, 10, 0, 0, 0, 0, 0, 0, 1, 0},  // salvageopen
    {126, 0, 0, 0, 0, 440, 300, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0},  // convertenhancement
    {127, 1, 0, 0, 150, 300, 20, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0},  // newfeatures
};
// The row count has to equal kWdwDefCount, because windowDefTable hands out that constant as the
// length of the table. Adding or removing a row means changing the constant with it, or the build
// stops here.
static_assert(sizeof(kDefs) / sizeof(kDefs[0]) == kWdwDefCount, "116 built-in windows");

// Runs at compile time. Ids index defById, drawFns and the state array without a further check, so
// an id out of range would write past them. Only the range is tested: ids must also be unique,
// since a second row with the same id would replace the first in defById.
constexpr bool defIdsValid() {
    for (const WindowDef& d : kDefs)
        if (d.id < 0 || d.id >= kWdwBuiltinCount) return false;
    return true;
}
static_assert(defIdsValid(), "Tried to create window with invalid ID (max = 128)");

// Each row is parent window, target window, label and command. A row has either a target id or a
// command: those with target 0 carry the command. The order of the rows of one parent is the order
// of its buttons, and windowInitAll counts along it to know which are already made, so new rows
// for a parent belong after its existing ones.
constexpr WindowChildDef kChildDefs[] = {
    {1, 0, "ChatTab", "chat"}, {1, 0, "TrayTab", "tray"}, {1, 0, "TargetTab", "target"},
    {1, 0, "NavTab", "nav"}, {1, 0, "MenuTab", "menu"},
    {2, 24, "ActionTab", ""},
    {3, 5, "PowersTab", ""}, {3, 12, "InspirationTab", ""}, {3, 35, "ManageTab", ""},
    {3, 0, "UiInventoryTypeSalvage", "toggle salvage"}, {3, 0, "RecipesTab", "toggle recipe"},
    {3, 0, "+", "showNewTray"},
    {7, 8, "MapTab", ""}, {7, 16, "ContactTab", ""}, {7, 17, "MissionTab", ""}, {7, 18, "ClueTab", ""},
    {7, 36, "BadgeTab", ""},
    {4, 6, "TeamTab", ""}, {4, 115, "LeagueTab", ""}, {4, 10, "FriendsTab", ""}, {4, 13, "SupergroupTab", ""},
    {4, 14, "EmailTab", ""}, {4, 116, "LFGTab", ""}, {4, 0, "TabOptions", "chatoptions 0"},
    {4, 38, "1", ""}, {4, 39, "2", ""}, {4, 40, "3", ""}, {4, 41, "4", ""},
    {38, 0, "TabOptions", "chatoptions 1"}, {39, 0, "TabOptions", "chatoptions 2"},
    {40, 0, "TabOptions", "chatoptions 3"}, {41, 0, "TabOptions", "chatoptions 4"},
    {6, 0, "PetString", "toggle pet"},
    {35, 0, "ManageForRealTab", "Manage"}, {35, 126, "ConvertEnhancementString", ""},
    {5, 0, "CombatNumbersString", "toggle combatnumbers"}, {5, 0, "IncarnateAbilitiesString", "toggle incarnate"},
    {14, 0, "MailString", "mailview mail"}, {14, 0, "CertificationString", "mailview certification"},
    {14, 0, "VoucherString", "mailview voucher"},
    {110, 111, "", ""},  // the list ends here: the target stays a plain window
};

// Several names may share an id. The lookup by name accepts all of them, while windowName returns
// the first row for an id, so id 3 answers to tray, power and powers but is reported as tray.
constexpr WindowNameEntry kNames[] = {
    {"status", 1, 1, 0, 1}, {"health", 1, 1, 0, 1}, {"target", 2, 1, 1, 1}, {"tray", 3, 1, 1, 1},
    {"power", 3, 1, 1, 1}, {"powers", 3, 1, 1, 1}, {"chat", 4, 1, 1, 1}, {"chat0", 4, 1, 1, 1},
    {"chat1", 38, 1, 1, 0}, {"chat2", 39, 1, 1, 0}, {"chat3", 40, 1, 1, 0}, {"chat4", 41, 1, 1, 0},
    {"powerlist", 5, 1, 1, 1}, {"group", 6, 1, 1, 1}, {"team", 6, 1, 1, 1}, {"compass", 7, 1, 1, 1},
    {"nav", 7, 1, 1, 1}, {"map", 8, 1, 1, 1}, {"friend", 10, 1, 1, 1}, {"friends", 10, 1, 1, 1},
    {"inspiration", 12, 1, 1, 1}, {"inspirations", 12, 1, 1, 1}, {"insp", 12, 1, 1, 1}, {"insps", 12, 1, 1, 1},
    {"supergroup", 13, 1, 1, 1}, {"super", 13, 1, 1, 1}, {"sg", 13, 1, 1, 1}, {"email", 14, 1, 1, 1},
    {"compose", 15, 1, 1, 1}, {"contact", 16, 1, 1, 1}, {"contacts", 16, 1, 1, 1}, {"mission", 17, 1, 1, 1},
    {"clue", 18, 1, 1, 1}, {"clues", 18, 1, 1, 1}, {"info", 21, 0, 1, 1}, {"help", 22, 1, 1, 0},
    {"actions", 24, 1, 1, 1}, {"enhancements", 35, 1, 1, 1}, {"costume", 34, 1, 1, 1}, {"search", 26, 1, 1, 0},
    {"badge", 36, 1, 1, 1}, {"salvage", 53, 1, 1, 1}, {"recipes", 81, 1, 1, 1}, {"recipe", 81, 1, 1, 1},
    {"options", 61, 1, 1, 1}, {"pet", 58, 1, 1, 1}, {"chansearch", 70, 1, 1, 1}, {"combatnumbers", 86, 1, 1, 1},
    {"contactdialog", 11, 0, 1, 1}, {"quit", 20, 1, 1, 1}, {"missionsummary", 23, 0, 1, 0}, {"store", 27, 0, 1, 0},
    {"petition", 30, 1, 1, 0}, {"defeat", 32, 0, 0, 1}, {"costumeselect", 34, 1, 1, 1},
    {"combatmonitor", 87, 0, 0, 1}, {"auction", 113, 0, 1, 1}, {"tray1", 89, 1, 1, 1}, {"tray2", 90, 1, 1, 1},
    {"tray3", 91, 1, 1, 1}, {"tray4", 92, 1, 1, 1}, {"tray5", 93, 1, 1, 1}, {"tray6", 94, 1, 1, 1},
    {"tray7", 95, 1, 1, 1}, {"tray8", 96, 1, 1, 1}, {"playernote", 98, 1, 1, 1}, {"mm", 100, 1, 1, 1},
    {"missionreview", 102, 1, 1, 1}, {"badgemonitor", 103, 0, 0, 1}, {"cvg", 104, 0, 1, 1},
    {"incarnate", 108, 1, 1, 0}, {"pophelp", 110, 1, 0, 0}, {"pophelptext", 111, 1, 1, 1},
    {"scriptui", 112, 1, 1, 1}, {"lfg", 116, 1, 1, 1}, {"lfgdialog", 117, 0, 0, 1}, {"razertray", 118, 0, 0, 0},
    {"league", 115, 1, 1, 1}, {"contactfinder", 119, 1, 1, 0}, {"salvageopen", 125, 0, 0, 0},
    {"convertenhancement", 126, 0, 1, 1}, {"newfeatures", 127, 1, 1, 0},
};

// Only windowName searches this table, and only after kNames. The commands that take a name go
// through findName, which does not look here, so "dock" does not resolve to a window. An id that
// is in both tables gets its name from kNames: 32 is "defeat", not "death".
constexpr WindowNameEntry kNames2[] = {
    {"dock", 0, 0, 0, 0}, {"chatOptions", 9, 0, 0, 0}, {"contactDialog", 11, 0, 0, 0}, {"trade", 19, 0, 0, 0},
    {"quit", 20, 0, 0, 0}, {"missionSummary", 23, 0, 0, 0}, {"browser", 25, 0, 0, 0}, {"store", 27, 0, 0, 0},
    {"dialog", 28, 0, 0, 0}, {"betaComment", 29, 0, 0, 0}, {"petition", 30, 0, 0, 0},
    {"titleSelect", 31, 0, 0, 0}, {"death", 32, 0, 0, 0}, {"mapSelect", 33, 0, 0, 0},
    {"rewardChoice", 37, 0, 0, 0}, {"deprecated", 42, 0, 0, 0}, {"arenaCreate", 43, 0, 0, 0},
    {"arenaOptions", 106, 0, 0, 0}, {"arenaList", 44, 0, 0, 0}, {"arenaGladiator", 59, 0, 0, 0},
    {"arenaResult", 45, 0, 0, 0}, {"arenaJoin", 46, 0, 0, 0}, {"renderStats", 48, 0, 0, 0},
    {"inventory", 52, 0, 0, 0}, {"conceptinv", 54, 0, 0, 0}, {"recipeinv", 55, 0, 0, 0}, {"invent", 56, 0, 0, 0},
    {"baseprops", 49, 0, 0, 0}, {"baseinv", 50, 0, 0, 0}, {"baseroom", 51, 0, 0, 0},
    {"base_storage", 71, 0, 0, 0}, {"storedsalvage", 83, 0, 0, 0},
};

// All mutable state of this module. The state array covers built-in and custom ids, with custom
// windows following the built-in ones, while definitions and registered draw functions exist for
// built-in ids alone.
struct Manager {
    WindowState states[kWdwStateCount];
    // Points into kDefs. Ids without a row, such as 42, stay null, so a lookup by a valid built-in
    // id can still give null.
    const WindowDef* defById[kWdwBuiltinCount];
    // Kept apart from the states because windowInitAll copies the function from here into each
    // state it sets up. A registration made before that call is therefore not lost.
    WindowDrawFn drawFns[kWdwBuiltinCount];
    int customCount = 0;
    int current = -1;
    WindowHooks hooks;
};

// Created on first use and never deleted, so references and the pointers from windowState stay
// valid until the process ends, even during static destruction.
Manager& mgr() {
    static Manager* m = [] {
        // The parentheses matter: they zero the object first, which nulls defById and drawFns.
        // Neither has an initialiser, and a plain "new Manager" would leave them indeterminate.
        auto* made = new Manager();
        for (const WindowDef& d : kDefs) made->defById[d.id] = &d;
        // Other functions get from a state back to its definition or its mode change through this
        // id, so it is set for all states, including those without a definition.
        for (int id = 0; id < kWdwStateCount; ++id) made->states[id].id = id;
        return made;
    }();
    return *m;
}

// Accepts the whole state array, not just the custom windows counted at the moment.
bool validId(int id) { return id >= 0 && id < kWdwStateCount; }

// Must list the same values that windowSkinColour can return. windowInitAll uses it to tell a
// default colour, which follows the skin, from a chosen one, which is kept.
bool isSkinColour(uint32_t c) { return c == 0x707072FFu || c == 0xA62929FFu || c == 0x3399FFFFu; }

// Stored width and height are unscaled. A width of 330 at scale 1.5 is 495 on screen.
float displayedSize(const WindowState* w, int axis) {
    return float(axis == 0 ? w->base.width : w->base.height) * w->base.scale;
}

// 0 anchors the left or top edge, 1 the centre, 2 the right or bottom edge. Custom windows have no
// definition and so count as 0.
int anchorKind(int id, int axis) {
    const WindowDef* d = windowDef(id);
    if (!d) return 0;
    return axis == 0 ? d->anchorX : d->anchorY;
}

// The loop ends at the shorter string, and the last comparison then tells a match from a prefix:
// "tray" against "tray1" compares the terminator with '1' and fails. The casts are needed because
// tolower is undefined for negative char values.
bool caseEqual(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

// A decimal id of at least 1, or -1.
int decimalId(const char* name) {
    if (!name || !*name) return -1;
    char* end = nullptr;
    const long v = std::strtol(name, &end, 10);
    // A leftover character rejects input such as "12abc". A number too large for long is saturated
    // by strtol and so fails the upper bound too.
    if (*end || v < 1 || v >= kWdwStateCount) return -1;
    return int(v);
}

// flagColumn picks the permission a row must have: 0 openable, 1 closable, 2 scalable, any other
// value none. A name whose flag is off gives null just as an unknown name does, so a caller cannot
// tell the two apart from this result.
const WindowNameEntry* findName(const char* name, int flagColumn) {
    if (!name) return nullptr;
    for (const WindowNameEntry& e : kNames) {
        if (!caseEqual(e.name, name)) continue;
        const int flag = flagColumn == 0 ? e.openable : flagColumn == 1 ? e.closable : flagColumn == 2 ? e.scalable : 1;
        if (flag) return &e;
    }
    return nullptr;
}

}  // namespace

const WindowDef* windowDefTable(int* count) {
    if (count) *count = kWdwDefCount;
    return kDefs;
}
// Null for custom ids as well as for bad ones and for built-in ids without a row. Callers use this
// to recognise windows that have no default placement.
const WindowDef* windowDef(int id) { return id >= 0 && id < kWdwBuiltinCount ? mgr().defById[id] : nullptr; }
const WindowChildDef* windowChildDefs(int* count) {
    if (count) *count = int(sizeof(kChildDefs) / sizeof(kChildDefs[0]));
    return kChildDefs;
}
// The pointer is into the manager's own array and is not to be freed. A custom id gives a state
// even if it lies beyond the current custom count.
WindowState* windowState(int id) { return validId(id) ? &mgr().states[id] : nullptr; }
int windowCustomCount() { return mgr().customCount; }
// Loops over the windows in use and the number of the top draw slot are derived from this count,
// so it is kept from going negative or above the maximum.
void windowSetCustomCount(int count) { mgr().customCount = std::clamp(count, 0, kWdwCustomMax); }
void windowSetDrawFunction(int id, WindowDrawFn fn) {
    if (id < 0 || id >= kWdwBuiltinCount) return;
    // Written in two places: this copy is what windowInitAll restores later, the one in the state
    // takes effect at once.
    mgr().drawFns[id] = fn;
    mgr().states[id].drawFunction = fn;
}
int windowCurrent() { return mgr().current; }
void windowSetCurrent(int id) { mgr().current = id; }
void windowSetHooks(const WindowHooks& hooks) { mgr().hooks = hooks; }
const WindowHooks& windowHooks() { return mgr().hooks; }

// Anchors, scale limits and maximised windows all take the screen size from here. On the login
// menu, with no loading in progress, they get the fixed reference size, so the layout there does
// not depend on the real target.
void windowScreenSize(int* width, int* height) {
    int w = 0, h = 0;
    if (menuIsCurrent(MENU_LOGIN) && commLoadingDepth() == 0) {
        w = int(kRefScreenWidth);
        h = int(kRefScreenHeight);
    } else {
        screenTargetSize(&w, &h);
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Colours are packed as red, green, blue, alpha from the top byte down: 0x3399FFFF is red 0x33,
// green 0x99, blue 0xFF, fully opaque. A skin colour added here has to be added to isSkinColour
// too.
uint32_t windowSkinColour() {
    const Entity* e = VTR_CALL_HOOK(svcEntities(), controlled);
    switch (entGetUISkin(e)) {
    case kUiSkinTutorial: return 0x707072FFu;
    case kUiSkinVillain: return 0xA62929FFu;
    default: return 0x3399FFFFu;
    }
}

// Linear in the screen width: exactly 1 at 800 pixels, plus kWdwScalePerPixel for each pixel
// beyond that.
float windowMaxScale() {
    int width = 0;
    windowScreenSize(&width, nullptr);
    return 1.0f + float(width - 800) * kWdwScalePerPixel;
}

// Repairs a stored scale rather than applying a request. Zero and non-finite values become 1,
// while a negative one rises to kWdwMinScale. The limit from windowMaxScale is not applied here
// but in windowSetScale.
void windowClampScale(int id) {
    WindowState* w = windowState(id);
    if (!w) return;
    float& s = w->base.scale;
    if (!std::isfinite(s) || s == 0.0f) s = 1.0f;
    if (s < kWdwMinScale) s = kWdwMinScale;
    int width = 0;
    windowScreenSize(&width, nullptr);
    if (s > 10.0f && width > 800) s = 10.0f;
}

// The stored position is that of the anchor point, and this turns it into the left and top edges.
// With a stored 400 and a displayed size of 200, the edge is 400 for anchor 0, 300 for centre and
// 200 for right or bottom. The result depends on the current size and scale, so changing either
// moves the edges of a window anchored elsewhere than left or top.
void windowGetAnchoredPos(int id, float* x, float* y) {
    const WindowState* w = windowState(id);
    if (!w) return;
    const int stored[2] = {w->base.x, w->base.y};
    float out[2];
    for (int axis = 0; axis < 2; ++axis) {
        const float size = displayedSize(w, axis);
        switch (anchorKind(id, axis)) {
        // Rounds half of the size up for odd sizes: at 201 it subtracts 101, giving 299 from a
        // stored 400. storeAxis adds 100.5 and rounds, which leads from 299 back to 400.
        case 1: out[axis] = float(stored[axis]) - std::floor(0.5f * (size + 1.0f)); break;
        case 2: out[axis] = float(stored[axis]) - std::floor(size + 0.5f); break;
        default: out[axis] = float(stored[axis]); break;
        }
    }
    if (x) *x = out[0];
    if (y) *y = out[1];
}

namespace {
// The inverse of windowGetAnchoredPos for one axis. It reads the size and scale held in the state,
// so both must have their new values before an edge is stored. An edge of 670 on a right-anchored
// window 330 wide is stored as 1000.
void storeAxis(WindowState* w, int axis, float edge) {
    const float size = displayedSize(w, axis);
    const int kind = anchorKind(w->id, axis);
    const float k = kind == 1 ? size * 0.5f : kind == 2 ? size : 0.0f;
    (axis == 0 ? w->base.x : w->base.y) = int32_t(std::floor(0.5f + edge + k));
}
}  // namespace

// Unlike windowSetPos, this takes negative edges as real positions and does not refresh the
// display rectangle. A non-finite value skips its axis.
void windowStoreEdges(int id, float x, float y) {
    WindowState* w = windowState(id);
    if (!w) return;
    if (std::isfinite(x)) storeAxis(w, 0, x);
    if (std::isfinite(y)) storeAxis(w, 1, y);
}

// A value not above -0.05 leaves that axis as it is.
void windowSetPos(int id, float x, float y) {
    WindowState* w = windowState(id);
    if (!w) return;
    // Callers that want to move along one axis pass -1 for the other. NaN and infinity are ignored
    // too, since they cannot be converted to the stored integer.
    if (std::isfinite(x) && x > -0.05f) storeAxis(w, 0, x);
    if (std::isfinite(y) && y > -0.05f) storeAxis(w, 1, y);
    // The display rectangle is derived from the stored position and would otherwise still describe
    // the old place.
    windowUpdateDisplayRect(id);
}

// A limit of 0 means none. Equal minimum and maximum pin the size, which is how windowInitAll
// fixes windows without a resize range. The maximum is tested last and so wins if the two
// conflict.
void windowClampSize(WindowState* w) {
    if (w->minWidth && w->base.width < w->minWidth) w->base.width = w->minWidth;
    if (w->maxWidth && w->base.width > w->maxWidth) w->base.width = w->maxWidth;
    if (w->minHeight && w->base.height < w->minHeight) w->base.height = w->minHeight;
    if (w->maxHeight && w->base.height > w->maxHeight) w->base.height = w->maxHeight;
}

// Takes width and height as displayed on screen and stores them unscaled: 495 at scale 1.5 is
// stored as 330. Negative or non-finite sizes leave the old value.
void windowSetDims(int id, float x, float y, float width, float height) {
    WindowState* w = windowState(id);
    if (!w) return;
    const float s = w->base.scale > 0 ? w->base.scale : 1.0f;
    if (std::isfinite(width) && width >= 0) w->base.width = int32_t(std::floor(width / s + 0.5f));
    if (std::isfinite(height) && height >= 0) w->base.height = int32_t(std::floor(height / s + 0.5f));
    // Has to come after the size: for centre, right and bottom anchors the stored position is
    // computed from the new width and height.
    windowSetPos(id, x, y);
}

// How far the window is collapsed: 0 is fully shown, 1 is gone. The factor 0.2 spans that range as
// animTime goes from 0 to 5, so at animTime 2 a growing window gives 0.6 and a shrinking one 0.4.
float windowAnimFactor(const WindowState* w) {
    switch (w->base.mode) {
    case kWdwGrowing: return 1.0f - w->animTime * 0.2f;
    case kWdwShrinking: return w->animTime * 0.2f;
    case kWdwOpen: return 0.0f;
    default: return 1.0f;
    }
}

float windowChromeScale(const WindowState* w) {
    switch (w->base.mode) {
    case kWdwGrowing: return w->base.scale * w->animTime * 0.2f;
    case kWdwShrinking: return w->base.scale * (1.0f - w->animTime * 0.2f);
    case kWdwOpen: return w->base.scale;
    default: return 0.0f;
    }
}

namespace {
// Scales only the lowest byte, the alpha, and cuts off the fraction: 0xFF kept by half becomes
// 127. The clamp stops an animation factor outside 0 to 1 from spilling into the colour bytes.
uint32_t fadeAlpha(uint32_t colour, float keep) {
    const float a = float(colour & 0xffu) * std::clamp(keep, 0.0f, 1.0f);
    return (colour & 0xffffff00u) | (uint32_t(a) & 0xffu);
}
}  // namespace

// Gives the rectangle, scale and colours to draw with, animation included, and returns nonzero
// while the window is to be shown. Every output pointer may be null. For a bad id it returns 0 and
// leaves the outputs untouched. It is not a pure read: it repairs the stored scale, refreshes the
// display rectangle and may overwrite the scale with the shared one.
int windowGetDims(int id, float* x, float* y, float* z, float* width, float* height, float* scale,
                  uint32_t* colour, uint32_t* backColour) {
    WindowState* w = windowState(id);
    if (!w) return 0;
    windowClampScale(id);
    windowUpdateDisplayRect(id);
    const WindowState* status = windowState(kWdwStatus);
    // Windows that are neither saved nor own a colour follow the status window in scale and in
    // both colours. The status window is excluded because it is the source.
    const bool global = !w->saved && !w->ownColour && id != kWdwStatus;
    float s = global ? status->base.scale : w->base.scale;
    // Written as a negation so that NaN, for which every comparison is false, is caught as well.
    if (!(s > 0)) s = 1.0f;
    uint32_t c = global ? status->base.colour : w->base.colour;
    uint32_t bc = global ? status->base.backColour : w->base.backColour;
    float ax = 0, ay = 0;
    windowGetAnchoredPos(id, &ax, &ay);
    if (!std::isfinite(ax)) ax = 0;
    if (!std::isfinite(ay)) ay = 0;
    float wd = float(w->base.width) * s, ht = float(w->base.height) * s;
    const float f = windowAnimFactor(w);
    float ox = 0, oy = 0;
    windowGrowOrigin(w, &ox, &oy);
    // Slides from the grow origin to the resting place. With a resting x of 300, an origin of 100
    // and a factor of 0.6 the window is at 180. At factor 0 it sits exactly at its anchored
    // position.
    float dx = ax + (ox - ax) * f, dy = ay + (oy - ay) * f;
    wd *= 1.0f - f;
    ht *= 1.0f - f;
    const float animScale = s * (1.0f - f);
    c = fadeAlpha(c, 1.0f - f);
    bc = fadeAlpha(bc, 1.0f - f);
    // Keeps the window's own scale in step with the shared one, since windowGetAnchoredPos and the
    // other size calculations read base.scale. A fully collapsed window is left alone.
    if (global && animScale > 0) w->base.scale = s;
    // Comes after the animation so that its result wins: a maximised window takes the full width
    // and all the height below the strip at the top, whatever its stored position. The back colour
    // becomes opaque black.
    if (w->base.maximised) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        dx = 0;
        dy = kWdwStripHeight * s;
        wd = std::max(float(sw), wd);
        ht = std::max(float(sh) - kWdwStripHeight * s, ht);
        bc = 255;
    }
    if (x) *x = dx;
    if (y) *y = dy;
    if (z) *z = float(windowContentDepth(w));
    if (width) *width = wd;
    if (height) *height = ht;
    if (scale) *scale = animScale;
    if (colour) *colour = c;
    if (backColour) *backColour = bc;
    const int mode = w->base.mode;
    // A shrinking window whose time has run out counts as hidden already, even though its mode has
    // not yet been changed to closed.
    return mode != kWdwModeNone && mode != kWdwClosed && !(mode == kWdwShrinking && w->animTime >= kWdwAnimTime);
}

int windowGetMode(int id) {
    const WindowState* w = windowState(id);
    return w ? w->base.mode : 0;
}
// Growing counts as open and shrinking does not, so the answer tells where the window is heading
// rather than how much of it is visible.
bool windowIsOpen(int id) {
    const int m = windowGetMode(id);
    return m == kWdwGrowing || m == kWdwOpen;
}

// The central place for opening and closing with animation. It adjusts the timer, carries the
// change over to attached parents, siblings and children by recursion, and only then stores the
// mode of this window.
void windowSetMode(int id, int mode) {
    WindowState* w = windowState(id);
    // The range test relies on the numeric order of the mode constants. Asking for the present
    // mode does nothing, which also stops the recursion at windows that are already where they
    // should be.
    if (!w || mode < kWdwGrowing || mode > kWdwClosed || w->base.mode == mode) return;
    const int from = w->base.mode;
    // A closed window has nothing to shrink and an open one nothing to grow, so neither may
    // restart an animation.
    if ((from == kWdwClosed && mode == kWdwShrinking) || (from == kWdwOpen && mode == kWdwGrowing)) return;
    // From a resting mode the animation starts at zero. When it is reversed midway the elapsed
    // time is mirrored, so the window carries on from its present size: with a length of 5,
    // growing at 2 and shrinking at 3 are both 0.6 collapsed.
    if (from == kWdwClosed || from == kWdwOpen || from == kWdwModeNone) w->animTime = 0;
    else if ((from == kWdwGrowing && mode == kWdwShrinking) || (from == kWdwShrinking && mode == kWdwGrowing))
        w->animTime = kWdwAnimTime - w->animTime;
    if (mode == kWdwGrowing && w->base.attached && w->parent) {
        WindowState* p = w->parent;
        for (int i = 0; i < p->childCount; ++i) {
            // Attached children of one parent share its space, so opening one sends its open
            // siblings away. The target is null-checked before use.
            WindowState* sib = p->children[i].target;
            if (sib && sib != w && sib->base.attached && windowIsOpen(sib->id)) windowSetMode(sib->id, kWdwShrinking);
        }
        // Set directly, because windowSetMode on the parent could open its remembered child, which
        // is this window. As this window's mode is not stored until further down, the two calls
        // would then keep calling each other.
        if (!windowIsOpen(p->id)) p->base.mode = kWdwGrowing;
    }
    if (mode == kWdwShrinking) {
        for (int i = 0; i < w->childCount; ++i) {
            WindowState* c = w->children[i].target;
            // Attached children go away with their parent, and through the recursion so do theirs.
            // Detached children stay as they are.
            if (c && c->base.attached && c->base.mode != kWdwClosed) windowSetMode(c->id, kWdwShrinking);
        }
    } else if (mode == kWdwGrowing && w->childOpen && w->openChild >= 0 && w->openChild < w->childCount) {
        // Brings back the child that was showing when the parent was last open, provided it is
        // still attached. The index has been checked against childCount in the condition above.
        if (WindowState* c = w->children[w->openChild].target; c && c->base.attached) windowSetMode(c->id, kWdwGrowing);
    }
    w->base.mode = mode;
    // The window is raised when it reaches the open mode, not when it starts to grow.
    if (mode == kWdwOpen) windowBringToFront(id);
    const bool game = menuIsCurrent(MENU_GAME) && !(VTR_CALL_HOOK(svcGraphics(), offscreenRenderActive));
    const bool cut = VTR_CALL_HOOK(svcEntities(), cutsceneRunning);
    // A mode change is reported from the game menu while no offscreen render is active, or during
    // a cutscene. In other menus it stays local.
    if (cut || game) windowSendState(id);
}

// Reverses the direction of a running animation: a growing window starts to shrink and a shrinking
// one to grow. A window that never had a mode is treated as closed.
void windowToggle(int id) {
    const int m = windowGetMode(id);
    windowSetMode(id, m == kWdwClosed || m == kWdwShrinking || m == kWdwModeNone ? kWdwGrowing : kWdwShrinking);
}

void windowSetScale(int id, float scale) {
    WindowState* w = windowState(id);
    if (!w) return;
    if (!std::isfinite(scale)) scale = 1.0f;
    const float maximum = windowMaxScale();
    // The maximum is applied last, so it wins over the minimum if the two ever cross.
    scale = std::min(std::max(scale, kWdwMinScale), maximum);
    // When the scale goes down, a window at the right or bottom edge is put back against that
    // edge. On a screen 1000 wide, a window 300 wide at x 700 that goes from scale 1 to 0.8 is
    // moved to 1000 - 240 = 760. Trays 1 to 8 are exempt.
    if (scale < w->base.scale && !(id >= kWdwTray1 && id <= kWdwTray8)) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        float ax = 0, ay = 0;
        windowGetAnchoredPos(id, &ax, &ay);
        // Needed before windowSetPos, which converts the edge into the stored anchor position with
        // the scale it finds in the state.
        w->base.scale = scale;
        if (ax + float(w->base.width) > float(sw) - 5) windowSetPos(id, float(sw) - float(w->base.width) * scale, -1);
        if (ay + float(w->base.height) > float(sh) - 5) windowSetPos(id, -1, float(sh) - float(w->base.height) * scale);
    }
    w->base.scale = scale;
    windowUpdateDisplayRect(id);
    windowSendState(id);
}

void windowSetAllScales(float scale) {
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) windowSetScale(id, scale);
}

// The window's own colour if it has one or if its definition marks it as saved, otherwise the
// colour of the status window. windowSetColor on a window of the second kind stores a value that
// this function does not return.
uint32_t windowGetColor(int id) {
    const WindowState* w = windowState(id);
    if (!w) return 0;
    if (w->ownColour || windowDefFlags(id) == 1) return w->base.colour;
    return windowState(kWdwStatus)->base.colour;
}

void windowSetColor(int id, uint32_t colour) {
    if (WindowState* w = windowState(id)) w->base.colour = colour;
}

void windowSetAllColors(int red, int green, int blue, int alpha) {
    // Each channel is cut to eight bits, so 256 becomes 0. Red 51, green 153 and blue 255 give
    // 0x3399FFFF. The alpha argument does not go into this colour: it becomes the alpha of the
    // black back colour below.
    const uint32_t c = uint32_t(red & 0xff) << 24 | uint32_t(green & 0xff) << 16 | uint32_t(blue & 0xff) << 8 | 0xffu;
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        WindowState* w = windowState(id);
        w->base.colour = c;
        w->base.backColour = uint32_t(alpha & 0xff);
        windowSendState(id);
    }
}

// Draw slots run from 0 to the number of built-in and custom windows less one, and the highest is
// in front.
bool windowIsTop(int id) {
    const WindowState* w = windowState(id);
    return w && w->drawSlot == windowCustomCount() + kWdwBuiltinCount - 1;
}

// An attached window is raised through its outermost attached parent. The windows above the old
// slot each move down one and the freed top slot goes to this one, so slots stay unique: raising A
// from A0 B1 C2 gives B0 C1 A2.
void windowBringToFront(int id) {
    WindowState* w = windowState(id);
    if (!w) return;
    while (w->base.attached && w->parent) w = w->parent;
    const int top = windowCustomCount() + kWdwBuiltinCount - 1;
    const int slot = w->drawSlot;
    for (int i = 0; i <= top; ++i) {
        WindowState* o = windowState(i);
        if (o != w && o->drawSlot > slot) --o->drawSlot;
    }
    w->drawSlot = top;
}

void windowSetTitle(int id, const char* title) {
    WindowState* w = windowState(id);
    if (!w) return;
    w->hasTitle = title && *title;
    // Cuts a title that is too long and always terminates it. A null or empty title clears both
    // the text and hasTitle.
    std::snprintf(w->title, sizeof w->title, "%s", title ? title : "");
}

// Can be run again on a live set of windows. Position, width, scale and limits go back to the
// definition, while colours other than the skin ones and child buttons already made are kept. With
// resetHeights false, a height that is not zero is kept as well.
void windowInitAll(bool resetHeights) {
    Manager& m = mgr();
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const uint32_t skin = windowSkinColour();
    for (const WindowDef& d : kDefs) {
        WindowState* w = &m.states[d.id];
        w->id = d.id;
        w->drawFunction = m.drawFns[d.id];
        w->base.width = int32_t(d.width);
        if (resetHeights || w->base.height == 0) w->base.height = int32_t(d.height);
        // Indexed by the anchor kind: left or top edge, middle, right or bottom edge of the
        // screen. On 1024 by 768 the inspiration window, anchored 2 and 2 with offsets 0 and -200,
        // gets the anchor point 1024, 568.
        const float ref[3][2] = {{0, 0}, {float(sw / 2), float(sh / 2)}, {float(sw), float(sh)}};
        w->base.x = int32_t(ref[d.anchorX][0] + d.offsetX);
        w->base.y = int32_t(ref[d.anchorY][1] + d.offsetY);
        w->base.resizeMode = d.resizeMode;
        w->base.startState = d.startState;
        w->frameSize = d.frameSize + 3;
        w->saved = d.saved;
        w->frameless = d.frameless;
        // The world editor's panels: processed only while the editor is on.
        w->editorWindow = (d.id >= 65 && d.id <= 69) || (d.id >= 73 && d.id <= 77);
        // Sets the flag for definitions that start maximised and leaves it alone for the rest, so
        // an earlier maximised state survives this function.
        if (d.startMaximised) w->base.maximised = 1;
        // All four limits must be given for a window to be resizable. Otherwise minimum and
        // maximum are both set to the defined size. A defined size of 0, such as the tray's
        // height, then means no limit in windowClampSize.
        if (d.minHeight && d.minWidth && d.maxHeight && d.maxWidth) {
            w->minHeight = d.minHeight;
            w->minWidth = d.minWidth;
            w->maxHeight = d.maxHeight;
            w->maxWidth = d.maxWidth;
        } else {
            w->minWidth = w->maxWidth = int(d.width);
            w->minHeight = w->maxHeight = int(d.height);
        }
        // An unset colour or one of the skin defaults is replaced, so such windows change along
        // when the skin changes. This replaces the back colour as well.
        if (w->base.colour == 0 || isSkinColour(w->base.colour)) {
            w->base.colour = skin;
            w->base.backColour = kWdwDefaultBack;
        }
        w->base.scale = 1.0f;
        int count = 0;
        const WindowChildDef* kids = windowChildDefs(&count);
        int index = 0;
        for (int k = 0; k < count; ++k) {
            if (kids[k].window != d.id) continue;
            // An empty label ends the button list of this window, so any rows for it that follow
            // are not reached.
            if (!*kids[k].label) break;
            // index counts the rows of this window and childCount the buttons made. On the first
            // run they advance together. On a second run over the five status rows, indices 0 to 4
            // are all below childCount 5 and nothing is created twice.
            if (index++ < w->childCount) continue;  // initialised already
            if (w->childCount >= kWdwChildMax) break;
            windowInitChildButton(w->childCount, w, kids[k].targetId, kids[k].label, kids[k].command);
            ++w->childCount;
        }
    }
    // Covers every state, custom ones included. It runs after the loop because a height that was
    // kept may lie outside the limits just set.
    for (WindowState& w : m.states) windowClampSize(&w);
    m.states[kWdwTray].base.height = 0;
    // Called last, when the built-in windows have their size, place and buttons.
    if (VTR_HOOK_INSTALLED(m.hooks, customWindowsReload)) m.hooks.customWindowsReload();
}

void windowResetDefaults() {
    Manager& m = mgr();
    if (VTR_HOOK_INSTALLED(m.hooks, chatWindowUpdateDims)) m.hooks.chatWindowUpdateDims();
    windowInitAll(true);
    const bool hold = VTR_CALL_HOOK(svcEntities(), controlled) && shellMenuActive();
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        WindowState* w = &m.states[id];
        w->base.scale = 1.0f;
        if (id == kWdwDialog) continue;
        // Uses the start state that windowInitAll has just copied from the definition. Every value
        // other than open leads to closed. The dialog window is skipped above, so it keeps its
        // mode and its maximised flag, but its scale has already been reset.
        w->base.mode = w->base.startState != kWdwStartOpen ? kWdwClosed : kWdwOpen;
        w->base.maximised = 0;
        // Nothing is sent while a controlled entity exists and a shell menu is active.
        if (!hold) windowSendState(id);
    }
}

// Turns positions given as left and top edges into anchor points by adding half or all of the
// size. A right-anchored window 330 wide at x 694 becomes 1024. It adds on every call, so it must
// run once for each set of edge positions. The size is taken unscaled, and custom windows are
// skipped.
void windowsInitFromDefs() {
    for (int id = 0; id < kWdwStateCount; ++id) {
        const WindowDef* d = windowDef(id);
        if (!d) continue;
        WindowState* w = windowState(id);
        if (d->anchorX == 1) w->base.x += w->base.width / 2;
        else if (d->anchorX == 2) w->base.x += w->base.width;
        if (d->anchorY == 1) w->base.y += w->base.height / 2;
        else if (d->anchorY == 2) w->base.y += w->base.height;
    }
}

bool windowDiffersFromDef(const WindowDef* d, const WindowState* w) {
    if (!d || !w) return false;
    // An exact comparison, so any scale other than precisely 1 counts as changed.
    if (w->base.scale != 1.0f) return true;
    if (w->base.width != int(d->width) || w->base.height != int(d->height)) return true;
    if ((w->base.maximised != 0) != (d->startMaximised != 0)) return true;
    if (w->base.colour != windowSkinColour() || w->base.backColour != kWdwDefaultBack) return true;
    // Windows with a parent are not compared by position.
    if (!w->parent) {
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        const float ref[3][2] = {{0, 0}, {float(sw / 2), float(sh / 2)}, {float(sw), float(sh)}};
        float ax = 0, ay = 0;
        windowGetAnchoredPos(d->id, &ax, &ay);
        if (ax != ref[d->anchorX][0] + d->offsetX || ay != ref[d->anchorY][1] + d->offsetY) return true;
    }
    // The mode matters only for definitions that start open or closed. For any other start state
    // it is ignored.
    if (d->startState == kWdwStartOpen && w->base.mode != kWdwOpen) return true;
    if (d->startState == kWdwStartClosed && w->base.mode != kWdwClosed) return true;
    return false;
}

// Windows not marked as saved are never reported as changed, however far they are from their
// defaults.
bool windowIsChanged(int id) {
    const WindowDef* d = windowDef(id);
    const WindowState* w = windowState(id);
    return d && w && w->saved && windowDiffersFromDef(d, w);
}

// Reads the definition and not the state, so custom windows always give 0.
int windowDefFlags(int id) {
    const WindowDef* d = windowDef(id);
    return d ? d->saved : 0;
}

// Stores the mode directly: no animation runs, attached windows are not followed and nothing is
// sent. Windows in the middle of growing or shrinking are left as they are.
void windowCloseAll() {
    for (WindowState& w : mgr().states)
        if (w.base.mode == kWdwOpen) w.base.mode = kWdwClosed;
}

void windowsCloseOnReturn() {
    for (int id = 0; id < kWdwStateCount; ++id) {
        WindowState* w = windowState(id);
        // Windows that start open stay as they are, apart from the four named here, which are
        // closed whatever their start state.
        if (w->base.startState != kWdwStartOpen || id == kWdwPowerList || id == kWdwInfo || id == kWdwActions ||
            id == kWdwSearch)
            w->base.mode = kWdwClosed;
        // Sent for every state, whether or not its mode has changed.
        windowSendState(id);
    }
}

// Acts only on an axis that has grown, and only on windows whose far edge lay exactly on the old
// screen edge. Going from 1024 to 1280, a window 330 wide with its left edge at 694 moves to 950,
// and one at 690 stays.
void windowsOnResize(int newWidth, int newHeight, int oldWidth, int oldHeight) {
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        WindowState* w = windowState(id);
        float ax = 0, ay = 0;
        windowGetAnchoredPos(id, &ax, &ay);
        if (newWidth > oldWidth && int(ax) + w->base.width == oldWidth)
            windowSetPos(id, float(newWidth - w->base.width), -1);
        if (newHeight > oldHeight && int(ay) + w->base.height == oldHeight)
            windowSetPos(id, -1, float(newHeight - w->base.height));
    }
}

// ---- Names

const WindowNameEntry* windowNameTable(int* count) {
    if (count) *count = int(sizeof(kNames) / sizeof(kNames[0]));
    return kNames;
}
const WindowNameEntry* windowNameTable2(int* count) {
    if (count) *count = int(sizeof(kNames2) / sizeof(kNames2[0]));
    return kNames2;
}

// Null if neither table has the id, as for custom windows.
const char* windowName(int id) {
    for (const WindowNameEntry& e : kNames)
        if (e.id == id) return e.name;
    for (const WindowNameEntry& e : kNames2)
        if (e.id == id) return e.name;
    return nullptr;
}

int windowIdByName(const char* name) {
    const WindowNameEntry* e = findName(name, -1);
    return e ? e->id : -1;
}

// Accepts only names marked openable, and no numbers. True means that the name was accepted, even
// if the window was already open.
bool windowShowByName(const char* name) {
    const WindowNameEntry* e = findName(name, 0);
    if (!e) return false;
    windowSetMode(e->id, kWdwGrowing);
    return true;
}

// Ignores the openable flag and also takes a decimal id, so it can open windows that have no name
// in kNames. A known name comes before a number, and ids below 1 are refused.
bool windowOpenByName(const char* name) {
    const WindowNameEntry* e = findName(name, -1);
    const int id = e ? e->id : decimalId(name);
    if (id < 1) return false;
    windowSetMode(id, kWdwGrowing);
    return true;
}

bool windowHideByName(const char* name) {
    const WindowNameEntry* e = findName(name, 1);
    // A name that is known but not closable also ends up here. As it is not a number, decimalId
    // gives -1 and the call fails.
    const int id = e ? e->id : decimalId(name);
    if (id < 1) return false;
    windowSetMode(id, kWdwShrinking);
    return true;
}

bool windowToggleByName(const char* name) {
    const int any = windowIdByName(name);
    if (any < 0) return false;
    // The permission needed depends on the direction: an open window must be closable and a hidden
    // one openable. That is why the id is looked up without a flag first.
    const WindowNameEntry* e = findName(name, windowIsOpen(any) ? 1 : 0);
    if (!e) return false;
    windowToggle(e->id);
    return true;
}

// True says that the name is scalable, not that the exact value was used: windowSetScale still
// limits it.
bool windowScaleByName(const char* name, float scale) {
    const WindowNameEntry* e = findName(name, 2);
    if (!e) return false;
    windowSetScale(e->id, scale);
    return true;
}

void windowListNames() {
    for (const WindowNameEntry& e : kNames) {
        // Picks the message key by what the name allows. A name that is openable but not closable
        // falls through to the last key.
        const char* key = e.openable && e.closable ? "WindowOpenCloseScaleable"
                          : e.closable              ? "WindowCloseScaleable"
                                                    : "WindowScaleable";
        char line[128];
        std::snprintf(line, sizeof line, "%s %s", key, e.name);
        VTR_CALL_HOOK(svcChat(), systemMessage, line, 3);
    }
}

// Returns everything that changes at run time to its starting values. The array is overwritten in
// place, so state pointers stay valid, and defById is left because it refers to constant data. Ids
// are set again because a fresh WindowState does not know its index.
void windowsResetForTests() {
    Manager& m = mgr();
    for (int id = 0; id < kWdwStateCount; ++id) {
        m.states[id] = WindowState{};
        m.states[id].id = id;
    }
    for (WindowDrawFn& fn : m.drawFns) fn = nullptr;
    m.customCount = 0;
    m.current = -1;
    m.hooks = {};
}
