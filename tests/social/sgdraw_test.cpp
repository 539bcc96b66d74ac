// The supergroup windows drawn headless over the art fixture and driven by scripted mouse
// frames, over an invented supergroup ("Veraviri Wardens"): window 13's header, roster rows,
// button bar and compact arrow; the registration form, its emblem and colour pickers and the
// permissions editor; the raid list's sections and rows, the raid window settings and the raid
// time window; and the supergroup list window with its search field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../widgets/widgetfixture.h"

#include "app/input.h"
#include "app/keybind.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "social/chatsettings.h"
#include "social/sgcoalition.h"
#include "social/sglist.h"
#include "social/sgperms.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "social/socialhooks.h"
#include "sgtestkit.h"
#include "support/packetcopy.h"
#include "support/utczone.h"
#include "system/timing.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uilistview.h"
#include "widgets/uitooltip.h"

namespace {

using uitest::artBook;
using uitest::Drawn;
using widgettest::leftEvent;
using widgettest::mouseFrame;

// Opens a window at fixed coordinates, runs its draw function a frame at a time with made-up mouse
// events, and checks what came out. Sprites and texts are read from uitest::drawn() and
// artBook().printed, what a window asks of the game lands in rec() through the hooks SetUp
// installs, and packets are read from a copy of the outgoing one. Printed texts are cleared by
// hand where a test must judge a single frame. Click points are written for the dimensions given
// to open(), so a change of layout moves them.
constexpr int kOwnId = 100;
constexpr uint32_t kNow = 800000000;  // seconds since 2000, a Wednesday

// Shared between the hooks and the tests, because hooks without captures have no other way to
// reach the fixture. SetUp replaces it whole, so nothing carries over from an earlier test.
struct Record {
    std::vector<std::string> lines;  // console lines
    std::map<std::string, int> options;
    std::vector<std::string> rings;  // colour rings drawn: "flags swatch"
    int acceptCancel = 0;            // what the Accept and Cancel pair answers next
    int acceptCancelFlags = -1;
    Entity* target = nullptr;
};
Record& rec() {
    static Record r;
    return r;
}

const char* const kEmblems[] = {"Veraviri_Star", "!Quillan_Crest", "Ostrava_Wing"};

// Builds a headless client with one tracked player and no supergroup; a test calls join() first if
// it needs one, since member() adds to that roster.
class SgDraw : public widgettest::GameWindowsFixture {
protected:
    MessageStore* store = nullptr;
    Entity* me = nullptr;
    vtrtest::UtcZone utc;
    WindowHooks savedWindows{};
    ChatSettingsHooks savedSettings{};

    void SetUp() override {
        GameWindowsFixture::SetUp();
        rec() = Record{};
        inpClear();
        keybind_pushProfile(widgettest::consoleRecorder(&rec().lines));
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        // Only texts with a parameter are defined here. Others print as their own key, which is
        // why the tests look for names such as "NoLfgString" on screen.
        msLoadFromMemory(store,
                         "\"RaidHeaderDefend\", \"{Name} defends\"\r\n\"RaidHeaderAttack\", \"{Name} attacks\"\r\n"
                         "\"sgRemoveConfirm\", \"Remove {Name}?\"\r\n\"DaysString\", \"{Days} days\"\r\n"
                         "\"ReallySGKick\", \"Kick {Name}?\"\r\n");
        msReadTypesFromMemory(store, "\"RaidHeaderDefend\" {Name, %s}\n\"RaidHeaderAttack\" {Name, %s}\n"
                                     "\"sgRemoveConfirm\" {Name, %s}\n\"DaysString\" {Days, %s}\n"
                                     "\"ReallySGKick\" {Name, %s}\n");
        localizedSetMainStore(store);
        // Raid days and hours depend on the time zone, so it is fixed before a window works with
        // them.
        utc.set();
        timerSetServerTime(kNow);
        packetStartup(0);
        commNewInputPacket();
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        me->dbId = kOwnId;
        std::snprintf(me->name, sizeof me->name, "%s", "Veravira");
        entTrackDbId(me);
        entSetOwnPlayer(me);
        dialogResetForTests();
        contextMenuResetForTests();
        toolTipsResetForTests();

        savedWindows = windowHooks();
        WindowHooks w = savedWindows;
        // Reads from the same map that optionSet below writes, so an option a window changes is
        // seen by its next frame; an option never set reads as 0.
        w.optionGet = [](const char* name) {
            auto it = rec().options.find(name);
            return it == rec().options.end() ? 0 : it->second;
        };
        windowSetHooks(w);
        savedSettings = chatSettingsHooks();
        ChatSettingsHooks settings = savedSettings;
        settings.optionSet = [](const char* name, int value) { rec().options[name] = value; };
        chatSetSettingsHooks(settings);
        SocialTargetHooks t;
        t.get = [](SocialTarget* out) { out->entity = rec().target; };
        t.setEntity = [](Entity* e) { rec().target = e; };
        socialSetTargetHooks(t);
        SocialSupergroupHooks h;
        h.emblemCount = [] { return int(std::size(kEmblems)); };
        h.emblemName = [](int i) { return kEmblems[i]; };
        h.paletteCount = [] { return 12; };
        // Gives entries that differ and can be traced by eye: entry 0 is (0, 100, 255), which a
        // swatch shows as 0064ff, and entry 11 is (220, 100, 35), still within a byte.
        h.paletteColour = [](int i, float rgb[3]) {
            rgb[0] = float(20 * i);
            rgb[1] = 100;
            rgb[2] = float(255 - 20 * i);
            return true;
        };
        // Notes the swatch and answers 0, so no click on a ring is reported; the colour test
        // therefore enters its picker by setting subScreen.
        h.drawColourRing = [](float, float, float, int flags, uint32_t swatch, float) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%d %08x", flags, swatch);
            rec().rings.push_back(buf);
            return 0;
        };
        // The answer is given once and then set back to 0, so a value put in rec().acceptCancel
        // acts as a click lasting one frame.
        h.drawAcceptCancel = [](int flags, float, float) {
            rec().acceptCancelFlags = flags;
            const int r = rec().acceptCancel;
            rec().acceptCancel = 0;
            return r;
        };
        socialSetSupergroupHooks(h);
        sgtest::installRaidHooks();
    }
    void TearDown() override {
        sgtest::resetSupergroupWindows();
        sgRegistrationSetState(0);
        // The player leaves while the entity still exists; entResetForTests below ends it.
        sgtest::leaveWardens(me);
        socialSetSupergroupHooks({});
        socialSetTargetHooks({});
        socialSetCharacterHooks({});
        windowSetHooks(savedWindows);
        chatSetSettingsHooks(savedSettings);
        dialogResetForTests();
        contextMenuResetForTests();
        toolTipsResetForTests();
        entSetOwnPlayer(nullptr);
        entResetForTests();
        commNewInputPacket();
        utc.restore();
        // Detached before it is destroyed, so no lookup reaches a freed store.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        keybind_popProfile(widgettest::consoleRecorder(nullptr));
        GameWindowsFixture::TearDown();
    }

    // The player in "Veraviri Wardens" at that rank, with a motto and an emblem.
    Supergroup* join(int ownRank, int type = 0) {
        Supergroup* sg = sgtest::joinWardens(me, ownRank, type, kNow);
        std::snprintf(sg->motto, sizeof sg->motto, "%s", "We keep the pier");
        std::snprintf(sg->emblem, sizeof sg->emblem, "%s", "Veraviri_Star");
        // Entry 0 of the fresh list is the player, who gets the same level and class as the
        // members added later.
        zapper(me->sgMemberList[0]);
        return sg;
    }
    SupergroupStats* member(int id, const char* name, int rank, bool online, uint32_t lastOnline = kNow) {
        return zapper(sgtest::addMember(me, id, name, rank, online, lastOnline));
    }
    // A level-20 zapper of the runic origin.
    static SupergroupStats* zapper(SupergroupStats* s) {
        // Levels are stored from 0: 19 here is printed as 20.
        s->level = 19;
        std::snprintf(s->archetype, sizeof s->archetype, "%s", "Class_Veraviri_Zapper");
        std::snprintf(s->origin, sizeof s->origin, "%s", "Runic");
        return s;
    }
    static void open(int id, float x, float y, float w, float h) {
        // Sets the open mode directly, skipping the growing stage, and a scale of 1 so that click
        // points equal pixels. The fresh packet drops anything written so far.
        windowSetMode(id, kWdwOpen);
        windowState(id)->base.scale = 1;
        windowSetDims(id, x, y, w, h);
        commNewInputPacket();
    }
    // One frame with these events; the typed text is used up by it.
    static void frame(int (*draw)(), std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        mouseFrame(x, y, events);
        draw();
        // Typed text is queued before the frame, so clearing must follow the draw; clearing first
        // would lose it.
        inpClear();
    }
    static void click(int (*draw)(), int x, int y) { frame(draw, {leftEvent(x, y, kMouseClick)}, x, y); }
    static void regFrame(std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        mouseFrame(x, y, events);
        sgRegistrationScreen();
        inpClear();
    }
    static void regClick(int x, int y) { regFrame({leftEvent(x, y, kMouseClick)}, x, y); }
    static bool printed(const std::string& text, uint32_t* colour = nullptr) {
        for (const auto& p : artBook().printed)
            if (p.text == text) {
                if (colour) *colour = p.top;
                return true;
            }
        return false;
    }
    static int count(const std::string& name) {
        int n = 0;
        for (const Drawn& d : uitest::drawn()) n += d.name == name;
        return n;
    }
    static int linesOf(const std::string& line) { return int(std::count(rec().lines.begin(), rec().lines.end(), line)); }
    static std::string frontText() {
        Dialog* d = dialogFront();
        return d ? d->text : "";
    }
};

// ---- Window 13

TEST_F(SgDraw, TheWindowDrawsItsHeaderRosterAndButtonBar) {
    join(5);
    member(2, "Kelvathi", 3, true);
    // Last seen 3 * 86400 seconds before kNow, hence the "3 days" below.
    member(3, "Ardelle", 1, false, kNow - 3 * 86400);
    member(4, "Tavuro", 6, true);  // the hidden rank
    uitest::ArtFixture::art("emblem_Veraviri_Star.tga", 64, 64);
    open(kWdwSupergroup, 100, 100, 440, 300);
    frame(&supergroupWindow);
    EXPECT_EQ(linesOf("sgstats"), 1) << "opening asks for the roster that frame";
    artBook().printed.clear();
    frame(&supergroupWindow);
    EXPECT_TRUE(printed("Veraviri Wardens"));
    EXPECT_TRUE(printed("We keep the pier"));
    EXPECT_EQ(count("emblem_Veraviri_Star.tga"), 1);
    EXPECT_EQ(count("EnhncTray_powertitle_dot.tga"), 2) << "the name between two ornaments";
    uint32_t colour = 0;
    ASSERT_TRUE(printed("Kelvathi", &colour));
    EXPECT_EQ(colour, 0x63e1fcffu) << "online, of the supergroup's side";
    ASSERT_TRUE(printed("Ardelle", &colour));
    EXPECT_EQ(colour, 0x787878ffu) << "offline";
    EXPECT_TRUE(printed("3 days"));
    EXPECT_TRUE(printed("20")) << "levels shown from 1";
    EXPECT_FALSE(printed("Tavuro"));
    // Icon numbers run against the ranks: 5 - 3 gives 02 here and 5 - 1 gives 04 below.
    EXPECT_EQ(count("SGroup_icon_Rank02.tga"), 1) << "rank 3's icon";
    EXPECT_EQ(count("SGroup_icon_Rank04.tga"), 1) << "rank 1's icon";
    EXPECT_EQ(count("Jelly_arrow_down.tga"), 1);
    int red = 0;  // Quit's body: red, a shade darker
    for (const Drawn& d : uitest::drawn())
        red += d.name == "GenericButton_rest_MID_meat.tga" && (d.rgba[0] & 0xffffff00u) == 0xeb000000u;
    EXPECT_EQ(red, 1);
    uitest::expectSpriteGolden("social_sg_window.txt");
}

TEST_F(SgDraw, TheButtonBarActsOnTheTargetAndNeedsASupergroup) {
    open(kWdwSupergroup, 100, 100, 440, 300);
    frame(&supergroupWindow);
    // Opening has already sent one "sgstats"; it is dropped so that the count after Refresh is its
    // own.
    rec().lines.clear();
    click(&supergroupWindow, 176, 390);  // Raid: no supergroup, unavailable
    EXPECT_FALSE(windowIsOpen(kWdwRaidList));
    click(&supergroupWindow, 443, 370);  // Refresh: always
    EXPECT_EQ(linesOf("sgstats"), 1);
    EXPECT_FALSE(printed("Veraviri Wardens")) << "no record, no name";

    join(5);
    Entity* mate = entCreate();
    entInitPlayerVars(kEntKindPlayer, mate);
    // The target is an entity and the roster row a separate record; both carry id 2 and the same
    // name. The space in the name shows that the command quotes it.
    mate->dbId = 2;
    std::snprintf(mate->name, sizeof mate->name, "%s", "Kelvathi Oru");
    entTrackDbId(mate);
    member(2, "Kelvathi Oru", 1, true);
    rec().target = mate;
    rec().lines.clear();
    click(&supergroupWindow, 146, 370);  // Promote
    EXPECT_EQ(linesOf("promote \"Kelvathi Oru\""), 1);
    click(&supergroupWindow, 310, 370);  // Remove asks first
    EXPECT_EQ(frontText(), "Remove Kelvathi Oru?");
    click(&supergroupWindow, 176, 390);  // Raid opens the raid list
    EXPECT_TRUE(windowGetMode(kWdwRaidList) == kWdwGrowing || windowIsOpen(kWdwRaidList));
    rec().target = nullptr;
}

TEST_F(SgDraw, TheArrowCyclesTheCompactModes) {
    join(5);
    open(kWdwSupergroup, 100, 100, 440, 300);
    WindowState* w = windowState(kWdwSupergroup);
    w->minHeight = 100;
    w->maxHeight = 600;
    const struct {
        int height;
        bool header, buttons;
    } steps[] = {{215, false, true}, {175, false, false}, {300, true, true}};
    // Header and button bar are dropped in turn: 300 - 85 gives 215 without the header, 215 - 40
    // gives 175 without either, and the third click returns to 300.
    for (const auto& step : steps) {
        float x, y, z, width, height, s;
        uint32_t colour, back;
        // The arrow hangs below the bottom edge, so its place is worked out again before every
        // click: the first falls at 100 + 300 + 8 = 408.
        windowGetDims(kWdwSupergroup, &x, &y, &z, &width, &height, &s, &colour, &back);
        click(&supergroupWindow, 512, int(y + height) + 8);
        EXPECT_EQ(w->base.height, step.height);
        artBook().printed.clear();
        frame(&supergroupWindow);
        EXPECT_EQ(printed("Veraviri Wardens"), step.header);
        EXPECT_EQ(count("Jelly_arrow_down.tga"), 1);
        EXPECT_EQ(rec().options["HideHeader"] == 0, step.header);
        EXPECT_EQ(rec().options["HideButtons"] == 0, step.buttons);
    }
}

TEST_F(SgDraw, RosterCellsShowKnownIconsAndEmblemRules) {
    join(5);
    member(2, "Kelvathi", 0, true);
    SocialCharacterHooks c;
    static int zapperClass = 0;
    c.classCount = [] { return 1; };
    // The pointer serves as a token: these hooks ignore what it points to, so the address of a
    // static int will do.
    c.classAt = [](int) { return reinterpret_cast<const CharacterClass*>(&zapperClass); };
    c.className = [](const CharacterClass*) { return "Class_Veraviri_Zapper"; };
    c.classIcon = [](const CharacterClass*) { return "archetypeicon_zapper.tga"; };
    c.classDisplayName = [](const CharacterClass*) { return "Zapper"; };
    c.originCount = [] { return 1; };
    c.originInternalName = [](int) { return "Science"; };  // "Runic" is not defined
    c.originIcon = [](int) { return "originicon_science.tga"; };
    socialSetCharacterHooks(c);
    // An emblem named with "!" is its own texture; the atlas's white answer draws none.
    std::snprintf(me->supergroup->emblem, sizeof me->supergroup->emblem, "%s", "!Quillan_Crest");
    open(kWdwSupergroup, 100, 100, 440, 300);
    frame(&supergroupWindow);
    // The player and Kelvathi were both made zappers, so the class matches twice, while their
    // origin "Runic" is not among the defined ones and draws nothing.
    EXPECT_EQ(count("archetypeicon_zapper.tga"), 2) << "one per listed member";
    EXPECT_EQ(count("originicon_science.tga"), 0);
    EXPECT_EQ(count("!Quillan_Crest.tga"), 1);
    // The lookup is shared with other tests, so it is set back to fakeArt at the end.
    uiArtSetLookup([](const char* name) {
        return std::string(name) == "!Quillan_Crest.tga" ? uitest::fakeArt("white") : uitest::fakeArt(name);
    });
    frame(&supergroupWindow);
    for (const Drawn& d : uitest::drawn()) EXPECT_FALSE(d.w == 64 && d.h == 64) << "no emblem for the white texture";
    uiArtSetLookup(&uitest::fakeArt);
}

// ---- Registration

TEST_F(SgDraw, TheFoundingFormShowsItsDefaultsAndAsksForAName) {
    sgRegistrationOpen();
    regFrame();
    artBook().printed.clear();
    regFrame();
    EXPECT_EQ(count("registration_form_background.tga"), 1);
    EXPECT_TRUE(printed("defaultSuperLeaderTitle")) << "the six default titles";
    EXPECT_TRUE(printed("defaultMemberTitle"));
    EXPECT_TRUE(printed("15"));
    EXPECT_TRUE(printed("0")) << "the prestige field";
    EXPECT_EQ(sgRegistration().current, SUPER_NAME) << "the name field has the focus";
    // Rings are not cleared between frames: two swatches over two frames give four entries, and
    // the last two belong to the second frame.
    ASSERT_EQ(rec().rings.size(), 4u);
    EXPECT_EQ(rec().rings[2], "6 0064ffff") << "both swatches in the first palette colour, clickable";
    EXPECT_EQ(rec().rings[3], "6 0064ffff");
    EXPECT_EQ(rec().acceptCancelFlags, 1) << "Accept is unavailable without a name";
    sgRegCommit();  // the golden without the blinking cursor
    regFrame();
    uitest::expectSpriteGolden("social_sg_registration.txt");
}

TEST_F(SgDraw, FieldsTakeClicksTypingAndTabAndAcceptFlashesWhatIsMissing) {
    sgRegistrationOpen();
    regFrame();
    regClick(400, 260);  // the motto
    EXPECT_EQ(sgRegistration().current, SUPER_MOTTO);
    inpAddText('W', kInpTextChar, 0);
    inpAddText('e', kInpTextChar, 0);
    regFrame();
    EXPECT_EQ(sgRegistration().text[SUPER_MOTTO], "We");
    inpAddText(INP_TAB, kInpTextKey, 0);
    regFrame();
    EXPECT_EQ(sgRegistration().current, SUPER_LEADER) << "Tab moves to the next editable field";
    EXPECT_STREQ(sgRegistration().copy.motto, "We") << "leaving a field commits it";
    // Accept clicked while unavailable: the name and the titles flash red.
    sgRegSetText(SUPER_NAME, "");
    // 4 is the pair's answer for a click on the unavailable Accept, 2 further down the one for
    // Cancel.
    rec().acceptCancel = 4;
    regFrame();
    EXPECT_FLOAT_EQ(sgRegistration().flash[SUPER_NAME], kSgFlash);
    // The first frame starts the flash and this one draws it, so the red shapes are counted after
    // a second frame.
    regFrame();
    int red = 0;
    for (const Drawn& d : uitest::drawn()) red += (d.rgba[0] & 0xffffff00u) == 0xff000000u && (d.rgba[0] & 0xff) > 0;
    EXPECT_EQ(red, 7) << "the name and six titles";
    // Cancel leaves for the game and drops the provisional record.
    rec().acceptCancel = 2;
    regFrame();
    EXPECT_EQ(me->supergroup, nullptr);
    EXPECT_EQ(sgRegistration().colourCountdown, 3);
}

TEST_F(SgDraw, ThePickersChooseAnEmblemAndAColour) {
    sgRegistrationOpen();
    regFrame();
    regClick(456, 657);  // the emblem button
    EXPECT_EQ(sgRegistration().subScreen, kSgSubEmblem);
    regFrame();
    EXPECT_EQ(count("emblem_Veraviri_Star.tga"), 1);
    EXPECT_EQ(count("!Quillan_Crest.tga"), 1);
    EXPECT_EQ(count("select_logo_ring.tga"), 1) << "the chosen one";
    // Icons stand 55 apart from x = 57, so 57 + 55 + 20 = 132 is 20 units into the second one.
    regClick(57 + 55 + 20, 140);  // the second icon
    EXPECT_EQ(sgRegistration().emblem, 1);
    EXPECT_STREQ(me->supergroup->emblem, "!Quillan_Crest") << "previewed on the player's record";
    regClick(512, 629);  // Accept
    EXPECT_EQ(sgRegistration().subScreen, kSgSubNone);

    sgRegistration().subScreen = kSgSubColour2;
    regFrame();
    int swatches = 0;
    for (const Drawn& d : uitest::drawn()) swatches += d.w == 25 && d.h == 25;
    EXPECT_EQ(swatches, 12);
    // Swatches stand 35 apart from (342, 300): index 2 starts at x = 412, and the extra 10 falls
    // inside its 25 units.
    regClick(342 + 35 * 2 + 10, 300 + 10);  // the third swatch
    EXPECT_EQ(sgRegistration().copy.colours[1], sgPaletteColour(2));
    EXPECT_EQ(me->supergroup->colours[1], sgPaletteColour(2));
    // The first colour keeps its default, so the picker changed the slot it was opened for and not
    // this one.
    EXPECT_EQ(sgRegistration().copy.colours[0], sgPaletteColour(0));
    regClick(512, 300 + 2 * 35 + 40);
    EXPECT_EQ(sgRegistration().subScreen, kSgSubNone);
}

// The editor's layout with the fixture's six units a character.
struct EditorLayout {
    float px, py, gridLeft;
    // Higher ranks stand further left, because the column number is kSgRankAll - rank, and the
    // half puts the click in the middle of a column.
    float boxX(int rank) const { return gridLeft + (float(kSgRankAll - rank) + 0.5f) * kSgEditorColumnGap; }
    // Rows are 25 high below a 60-unit head, so row 0 has its middle at py + 72.5 and row 1 at py
    // + 97.5.
    float rowY(int row) const { return py + 60 + 25.0f * float(row) + 12.5f; }
};
// Repeats the editor's own sizing so clicks land wherever the permission names push the grid: the
// widest name sets the panel's width, and the panel is centred in 1024 by 768. Rows are numbered
// among the shown permissions, so names are looked up through sgPermShownBit.
EditorLayout editorLayout() {
    float widest = 0;
    for (int row = 0; row < sgPermShownCount(); ++row)
        widest = std::max(widest, 6.0f * float(std::strlen(kSgPermissions[sgPermShownBit(row)].name)));
    float w = 0, h = 0;
    sgPermPanelSize(widest, &w, &h);
    EditorLayout l{(1024 - w) / 2, (768 - h) / 2, 0};
    l.gridLeft = l.px + 20 + widest + 20;
    return l;
}

TEST_F(SgDraw, TheEditorTogglesOnlyTheBoxesTheOfficerMayChange) {
    join(4);
    sgRegistrationOpen();
    sgPermissionsSetGranted();
    regFrame();
    regClick(676, 420);  // the permissions box
    ASSERT_EQ(sgRegistration().subScreen, kSgSubPermissions);
    regFrame();
    uitest::expectSpriteGolden("social_sg_permissions.txt");
    const EditorLayout l = editorLayout();
    // Taken before the clicks, for comparison: row 0 is bit 0, so a change of rank 3 shows as an
    // XOR with 1.
    const uint32_t rank3 = sgRegistration().copy.ranks[3].permissions, rank4 = sgRegistration().copy.ranks[4].permissions;
    regClick(int(l.boxX(3)), int(l.rowY(0)));  // rank 3, "AllianceChatStr"
    EXPECT_EQ(sgRegistration().copy.ranks[3].permissions, rank3 ^ 1u);
    regClick(int(l.boxX(4)), int(l.rowY(0)));  // the officer's own rank: fixed
    EXPECT_EQ(sgRegistration().copy.ranks[4].permissions, rank4);
    int faint = 0;
    for (const Drawn& d : uitest::drawn()) faint += d.name == "Context_checkbox_empty.tga" && (d.rgba[0] & 0xff) == 0x80;
    EXPECT_EQ(faint, 2 * sgPermShownCount()) << "ranks 4 and 5 half transparent";
    EXPECT_STREQ(me->supergroup->name, "Veraviri Wardens");
    EXPECT_EQ(me->supergroup->ranks[3].permissions, rank3) << "the player's record waits for the submission";
}

// ---- Raids

TEST_F(SgDraw, TheRaidListShowsItsSectionsRowsAndButtons) {
    join(5);
    // A bit set in the day mask makes one row: 0x22 has bits 1 and 5, two rows for the player's
    // own supergroup 7, and 0x41 has bits 0 and 6, two for supergroup 9.
    SgRaidInfo own{7, 0, 20, 0x22, 0, 8, 2}, other{9, 1, 18, 0x41, 0, 6, 3};
    sgtest::raidData().infos = {own, other};
    const SgScheduledRaid defence = sgtest::defenceRaid(kNow, kOwnId);
    SgScheduledRaid finished = defence;
    finished.id = 32;
    // Started a day ago and ended 86400 - 80000 = 6400 seconds later, so it shows a result instead
    // of a status.
    finished.start = kNow - 86400;
    finished.complete = kNow - 80000;
    finished.attackersWon = true;
    SgScheduledRaid attack{};
    attack.id = 33;
    attack.attacker = 7;
    attack.defender = 9;
    attack.start = kNow + 86400;
    attack.maxParticipants = 6;
    // Handed over out of order: the window sorts out the sections itself and puts the finished
    // defence before the coming one.
    sgtest::raidData().raids = {attack, finished, defence};
    open(kWdwRaidList, 100, 100, 480, 300);
    frame(&sgRaidListWindow);
    artBook().printed.clear();
    frame(&sgRaidListWindow);
    EXPECT_TRUE(printed("Veraviri Wardens defends"));
    EXPECT_TRUE(printed("1/8 RaidStatusDefending")) << "the player is one of the defenders";
    EXPECT_TRUE(printed("AttackersWon"));
    EXPECT_TRUE(printed("0/6 RaidStatusAttacking"));
    EXPECT_TRUE(printed("RaidHeaderOtherSG"));
    EXPECT_EQ(count("createsymbol_Villain.tga"), 2) << "the other supergroup's two window rows";
    uitest::expectSpriteGolden("social_sg_raid_list.txt");
    // The defence has not started: its row offers Drop, which sends 63 with bit 0.
    commNewInputPacket();
    // Rows are 22 high from y = 105, so 105 + 44 + 10 = 159 is in row 2, counting the header as
    // row 0; x = 470 is on the row's button.
    click(&sgRaidListWindow, 100 + 5 + 365, 105 + 2 * 22 + 10);  // the defence, after the finished raid
    // Reading happens on a copy, from its start. The packet was renewed before the click, so the
    // first value is the command the click wrote.
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_BASERAID_PARTICIPATE));
    pktFree(p);
    // Selecting another supergroup's window row makes scheduling available.
    bool available = true;
    sgRaidThirdButton(&available);
    EXPECT_FALSE(available);
    // Headers and rows: defend, finished, defence, two own windows, attack, its row, others.
    click(&sgRaidListWindow, 200, 105 + 8 * 22 + 10);
    EXPECT_EQ(sgRaidSelected().supergroupId, 9);
    EXPECT_STREQ(sgRaidThirdButton(&available), "RaidScheduleButton");
    EXPECT_TRUE(available);
}

TEST_F(SgDraw, RowsOutsideTheRaidListsAreaAreNotDrawn) {
    join(5);
    // The mask 0x3 gives two rows a supergroup, 40 in total, more than a window 300 high can hold
    // at 22 a row.
    for (int i = 0; i < 20; ++i) sgtest::raidData().infos.push_back(SgRaidInfo{100 + i, 1, 10, 0x3, 0, 8, 1});
    sgtest::raidData().infos.insert(sgtest::raidData().infos.begin(), SgRaidInfo{7, 0, 20, 0x22, 0, 8, 2});
    open(kWdwRaidList, 100, 100, 480, 300);
    frame(&sgRaidListWindow);
    const int shown = count("createsymbol_Villain.tga");
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40) << "rows below the area are skipped";
    EXPECT_EQ(sgRaidCanSchedule(), true);
}

TEST_F(SgDraw, TheRaidWindowKeepsTwoDaysAndSendsTheServerWindow) {
    join(5);
    open(kWdwRaidWindow, 100, 100, 300, 250);
    frame(&sgRaidScheduleWindow);
    const float firstDay = 100 + 8 + 22 + 14 + 20;
    // The third pick pushes out the oldest: after 1 and 3, picking 5 drops 1 and leaves (1 << 3) |
    // (1 << 5) = 40, the value converted further down.
    for (int day : {1, 3, 5}) click(&sgRaidScheduleWindow, 150, int(firstDay + 20.0f * float(day)) + 9);
    EXPECT_EQ(sgRaidDays().set, (1 << 3) | (1 << 5)) << "Monday, Wednesday, Friday: Wednesday and Friday";
    EXPECT_EQ(count("Context_checkbox_filled.tga"), 2);
    rec().lines.clear();
    click(&sgRaidScheduleWindow, 100 + 225, 100 + 250 - 17);  // OK
    // Wednesday and Friday (40) at the first offered hour, in server days and hour.
    int days = 0, hour = 0;
    // Days can move along with the hour when the zone difference crosses midnight, so both are
    // converted together; the expected line is built from the result.
    sgRaidServerWindow(40, sgRaidOfferedHours(sgRaidHourOffset())[0], timeZoneDifferenceHours(), &days, &hour);
    EXPECT_EQ(rec().lines, std::vector<std::string>{"sgraid_window " + std::to_string(days) + " " + std::to_string(hour)});
}

TEST_F(SgDraw, TheRaidTimeWindowOffersTheWindowsHoursAndSchedules) {
    join(5);
    // kNow lies 22400 seconds into its day. Dropping them, then adding a day and 18 hours, gives
    // 800128800: 18:00 on the following day, still ahead of the clock.
    sgRaidSelected() = SgRaidSelection{9, kNow - kNow % 86400 + 86400 + 18 * 3600, 0, 6, 2};
    sgRaidTimeToggle();
    open(kWdwRaidTime, 100, 100, 300, 150);
    frame(&sgRaidTimeWindow);
    EXPECT_EQ(sgRaidTimeHours().size(), 2u);
    commNewInputPacket();
    click(&sgRaidTimeWindow, 100 + 225, 100 + 150 - 17);  // OK with the first hour
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_RAID_SCHEDULE));
    pktFree(p);
}

// ---- The supergroup list

TEST_F(SgDraw, TheListShowsLinesOrItsEmptyTextAndTheFieldSearchesOnEnter) {
    open(kWdwSupergroupList, 100, 100, 630, 300);
    frame(&sgListWindow);
    EXPECT_TRUE(printed("NoLfgString"));
    ASSERT_NE(sgListSearchField(), nullptr);
    // Two lines arrive.
    Packet* pak = pktCreate(__FILE__, __LINE__);
    // The order on the wire is the number of lines, then for each its id, name, description and
    // prestige. sgListReceive reads in that same order, so the two change together.
    pktSendBitsPack(pak, 1, 2);
    for (const auto& [id, name, desc, prestige] :
         {std::tuple{1, "Veraviri Wardens", "Keepers of the pier", 40}, std::tuple{2, "Ostrava Wing", "Sky", 90}}) {
        pktSendBitsPack(pak, 1, uint32_t(id));
        pktSendString(pak, name);
        pktSendString(pak, desc);
        pktSendBitsPack(pak, 1, uint32_t(prestige));
    }
    // Turns the packet just written into one that can be read, as if it had arrived.
    Packet* in = vtrtest::receivedCopy(pak);
    sgListReceive(in, 0);
    pktFree(in);
    pktFree(pak);
    artBook().printed.clear();
    frame(&sgListWindow);
    EXPECT_TRUE(printed("Veraviri Wardens"));
    EXPECT_TRUE(printed("90"));
    EXPECT_TRUE(printed("Keepers of the pier"));
    EXPECT_FALSE(printed("NoLfgString"));
    // The field: a click focuses it, Enter searches once within five seconds.
    const int fy = 100 + 300 - 20;
    click(&sgListWindow, 100 + 300, fy);
    ASSERT_TRUE(uiHasFocus(sgListSearchField()));
    uiEditSetUTF8Text(sgListSearchField(), "Vera's");
    commNewInputPacket();
    // Enter is queued once the click's frame is over, since that frame clears pending input.
    inpAddText(INP_RETURN, kInpTextKey, 0);
    frame(&sgListWindow);
    EXPECT_FALSE(uiHasFocus(sgListSearchField()));
    Packet* sent = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(sent, 1), uint32_t(CLIENTINP_SUPERGROUP_LIST_REQUEST));
    EXPECT_EQ(pktGetBits(sent, 1), 0u);
    EXPECT_STREQ(pktGetString(sent), "Vera") << "cut at the apostrophe";
    pktFree(sent);
    // Escape empties the field.
    click(&sgListWindow, 100 + 300, fy);
    inpAddText(INP_ESCAPE, kInpTextKey, 0);
    frame(&sgListWindow);
    // An empty field gives nullptr here, not an empty string.
    EXPECT_EQ(uiEditGetUTF8TextTemp(sgListSearchField()), nullptr) << "emptied";
    EXPECT_FALSE(uiHasFocus(sgListSearchField()));
}

}  // namespace
