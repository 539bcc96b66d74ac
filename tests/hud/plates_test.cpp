// The overlays' rules: the option bits, the name colours (the confused player's stable pick
// among them), plate and reticle scales with the target's pop, bubble fades and the two-bubble
// limit, the screen-edge rows and the neighbourhood banner.
#include "hud/plates.h"

#include "entity/teamup.h"
#include "entity/enttargetsvc.h"
#include "entity/entplayer.h"
#include "frontend/useroptions.h"
#include "graphics/atlas.h"
#include "hudfixture.h"
#include "movement/floaters.h"
#include "protocol/groups.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "system/timing.h"

namespace {

using hudtest::HudTest;

// The overlays and the floating texts keep state between calls, such as set hooks, the reticle's
// last target and the lists of texts. The fixture therefore resets both modules before and after a
// test, so that no test depends on the one before it. Hook lambdas in these tests capture nothing,
// which is why the values they read or change live in static variables or behind a global pointer.
class Plates : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        platesResetForTests();
        floatersResetForTests();
    }
    // The resets run in the reverse order of SetUp, and the base comes last because me is still
    // dereferenced here. The team record is freed here and not in the test that creates it, so a
    // failed assertion there cannot leave it behind. The pointer is nulled before the base sees
    // the entity, so nothing can reach the freed record.
    void TearDown() override {
        floatersResetForTests();
        platesResetForTests();
        if (me->teamup) teamup_Free(me->teamup);
        me->teamup = nullptr;
        HudTest::TearDown();
    }
    // Makes a hero player a short way along x. The two ids serve different lookups: the server id
    // addresses an entity in entAddFloater, while dbId is what a team's member list holds. The
    // tests give the two different values, so mixing them up would show.
    Entity* player(int serverId, int dbId) {
        Entity* e = place(3, 0, 0, serverId, kEntKindPlayer);
        e->dbId = dbId;
        entInitPlayerVars(kEntKindPlayer, e);
        give(e, kAllegianceHero);
        return e;
    }
};

TEST_F(Plates, OptionBitsApplyAlwaysUnderTheMouseOrWhenTargeted) {
    Entity* e = foe(5, 30);
    Entity* other = foe(6, 31);
    overlayRefs().hovered = e;  // as the world click's entity under the mouse
    // The hovered and the targeted entity differ on purpose, so that a true result can come from
    // one bit alone. With value 6 the entity other passes through bit 4, since bit 2 would need it
    // under the mouse.
    overlayRefs().target = other;
    struct Case {
        int value;
        const Entity* who;
        bool want;
    } cases[] = {
        {0, e, false}, {1, e, true}, {2, e, true}, {4, e, false}, {2, other, false}, {4, other, true}, {6, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(optionShowApplies(c.value, c.who), c.want);
    }
    other->entFlags |= kEntFlagAlwaysCon;  // counts as under the mouse
    EXPECT_TRUE(optionShowApplies(2, other));
    PlateHooks h;
    // Value 1 passed for the same entity in the table above, so the false below can come only from
    // the hook.
    h.showNameValue = [](const Entity*) { return 0; };  // shows no name: nothing applies
    plateSetHooks(h);
    EXPECT_FALSE(optionShowApplies(1, e));
}

TEST_F(Plates, NameColoursByRelation) {
    Entity* npc = place(1, 0, 0, 40, kEntKindNpc);
    Entity* villain = foe(2, 41);
    Entity* ally = place(2, 0, 0, 42);
    give(ally, kAllegianceHero);
    Entity* pet = place(2, 0, 0, 43);
    give(pet, kAllegianceHero);
    // The creator reference is what makes this a pet. In all else it is set up like the friendly
    // critter above, whose colours it would otherwise get.
    pet->erCreator = erGetRef(me);
    Entity* barred = place(2, 0, 0, 48);  // the server bars selecting it: no pet colours
    give(barred, kAllegianceHero);
    barred->erCreator = erGetRef(me);
    barred->entFlags |= kEntFlagSelectable;
    Entity* mate = player(44, 601);
    Entity* stranger = player(45, 602);
    Entity* away = player(46, 603);
    // Away outranks the relation: this hero would have the blue pair of the other hero, but gets
    // greys.
    away->pl->afk = 1;
    Entity* rival = player(47, 604);
    // The allegiance set by player() is overwritten, so the rival differs from the stranger only
    // in its side and must get the same colours as the villain critter.
    rival->pchar->allegiance = kAllegianceVillain;
    // The mate is tied to the player by the shared team id 3 and by its dbId 601 in the member
    // list. The stranger is given neither and so keeps the plain hero colours.
    me->teamup = teamup_Create();
    me->teamId = 3;
    me->teamup->memberCount = 2;
    me->teamup->memberIds[0] = me->dbId;
    me->teamup->memberIds[1] = 601;
    mate->teamId = 3;
    // The mate has no team record of its own, so the member list has to be read from the player's
    // record.
    mate->teamup = nullptr;

    struct Case {
        const char* what;
        const Entity* e;
        uint32_t top, bottom;
    } cases[] = {
        {"npc", npc, 0xFFFFFFFFu, 0xB3CFF2FFu},
        {"villain", villain, 0xFFFF00FFu, 0xFF0000FFu},
        {"friendly critter", ally, 0x00EBFFFFu, 0x0072FFFFu},
        {"own pet", pet, 0x10FAB5FFu, 0x10FA4CFFu},
        {"own pet the server hides", barred, 0x00EBFFFFu, 0x0072FFFFu},
        {"team-mate", mate, 0x10FAB5FFu, 0x10FA4CFFu},
        {"another hero", stranger, 0x00EBFFFFu, 0x0072FFFFu},
        {"away", away, 0xDDDDDDFFu, 0xAAAAAAFFu},
        {"rival", rival, 0xFFFF00FFu, 0xFF0000FFu},
    };
    // The third argument picks the end of the gradient: false gives the top colour and true the
    // bottom one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entNameColor(true, c.e, false, false), c.top);
        EXPECT_EQ(entNameColor(true, c.e, true, false), c.bottom);
    }
    // Dimming changes only the last byte, the alpha, from FF to C0. The yellow itself stays as in
    // the table.
    EXPECT_EQ(entNameColor(false, villain, false, false), 0xFFFF00C0u);  // dim
}

// The pick is computed from the player's random number and the other entity's id, with no new
// random draw, so a name does not flicker between colours from frame to frame.
TEST_F(Plates, AConfusedPlayerSeesAStablePickPerEntity) {
    me->pchar->attrCur.fConfused = 1;
    me->randomNumber = 0x5A3C;
    int foes = 0;
    for (int id = 60; id < 76; ++id) {
        Entity* e = player(id, 700 + id);
        const uint32_t s = 0x5A3C, m = uint32_t(id);
        // The low four bits of seed xor id choose one bit of the seed. Id 60 is 0x3C, so the index
        // is 0, and bit 0 of 0x5A3C is clear: a friend. Id 62 is 0x3E, so the index is 2, and bit
        // 2 is set: a foe.
        const bool want = (s >> ((s ^ m) & 15u)) & 1u;
        EXPECT_EQ(entLooksFoe(e), want) << id;
        EXPECT_EQ(entNameColor(true, e, false, false), want ? 0xFFFF00FFu : 0x00EBFFFFu) << id;
        // Asking again, after the colour call has used the pick too, must not change the answer.
        EXPECT_EQ(entLooksFoe(e), want) << "the same pick again";
        foes += want;
    }
    // Sixteen ids in a row give sixteen different indexes, so every bit of the seed is read once.
    // 0x5A3C has eight bits set, so both bounds hold with room to spare and the test cannot pass
    // with a constant answer.
    EXPECT_GT(foes, 0);
    EXPECT_LT(foes, 16);
}

TEST_F(Plates, PlateAndReticleScalesAndThePop) {
    struct Case {
        float d, plate;
    } cases[] = {{0, 1.7f}, {10, 1.7f / 1.2f}, {50, 0.85f}, {100, 0.8f}, {1000, 0.8f}};
    // The expected values fit 1.7 / (1 + d / 50) with a floor of 0.8. At 50 that is 1.7 / 2 =
    // 0.85, while at 100 it would be about 0.57, so the floor applies there and at 1000.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(namePlateScale(c.d), c.plate) << c.d;
    EXPECT_FLOAT_EQ(reticleScale(0, 1), 1.5f);
    EXPECT_FLOAT_EQ(reticleScale(200, 2), 1.2f);
    EXPECT_FLOAT_EQ(reticleScale(500, 1), 0.6f);

    // The pop remembers its target and the ticks since the change, so the order of these calls
    // matters. A new target starts at 1.8 whatever the step; then 0.8 is lost evenly over six
    // ticks, so three ticks take it to 1.4 and three more to 1.0, where it stays. Changing to b
    // starts it over.
    Entity* a = foe(5, 30);
    Entity* b = foe(6, 31);
    EXPECT_FLOAT_EQ(reticlePopStep(a, 1), 1.8f);  // a new target: 1.8 times
    EXPECT_FLOAT_EQ(reticlePopStep(a, 3), 1.4f);
    EXPECT_FLOAT_EQ(reticlePopStep(a, 3), 1.0f);  // back within six ticks
    EXPECT_FLOAT_EQ(reticlePopStep(a, 3), 1.0f);
    EXPECT_FLOAT_EQ(reticlePopStep(b, 1), 1.8f);
}

TEST_F(Plates, ALoggingOutPlayerShowsWhyAndTheSecondsLeft) {
    Entity* e = player(30, 900);
    int seconds = -1;
    // Without a logout timer there is no status, whatever the seconds argument holds.
    EXPECT_EQ(plateLogoutStatus(e, &seconds), nullptr);
    // The timer counts 30 ticks to the second. The extra 10 ticks show the rounding: 760 / 30 is
    // 25.3, shown as 25.
    e->logoutTimer = 30 * 25 + 10;
    e->entFlags |= kEntFlagLoggingOut;
    EXPECT_STREQ(plateLogoutStatus(e, &seconds), "StatusQuit");
    EXPECT_EQ(seconds, 25);
    // With the timer unchanged, only the flag tells a player who quit from one whose connection
    // was lost.
    e->entFlags &= ~kEntFlagLoggingOut;
    EXPECT_STREQ(plateLogoutStatus(e, &seconds), "StatusDisconnected");
    std::snprintf(e->name, sizeof e->name, "%s", "Roreduzaro");
    EXPECT_EQ(plateNameLine(e), "Roreduzaro (StatusDisconnected 25)");
    // A timer at zero takes the bracketed status off the name line again.
    e->logoutTimer = 0;
    EXPECT_EQ(plateNameLine(e), "Roreduzaro");

    // On a PvP map a player who turned PvP on counts down its length plus one second; never on
    // the player's own plate, and only on such maps.
    static bool pvpMap = false;
    // The hook reads the static when it is called, so the map can turn into a PvP map later
    // without setting the hooks again.
    PlateHooks h;
    h.pvpMap = [] { return pvpMap; };
    plateSetHooks(h);
    e->pchar->pvpActive = 1;
    e->pvpValue = 9;
    // The countdown starts now with a length of 9, so the first reading on a PvP map is 9 + 1 = 10
    // seconds.
    e->pvpTimestamp = int32_t(timerCpuTicksScaled64());
    EXPECT_EQ(platePvpCountdown(e), 0);
    pvpMap = true;
    EXPECT_EQ(platePvpCountdown(e), 10);
    EXPECT_EQ(plateNameLine(e), "Roreduzaro (StatusPvPActive 10)");
    // Ten seconds minus eleven would be -1; the countdown stops at 0.
    e->pvpTimestamp -= int32_t(timerCpuSpeed()) * 11;  // started eleven seconds ago
    EXPECT_EQ(platePvpCountdown(e), 0);
    // The player gets the same running countdown that gave 10 for the other one, so the 0 comes
    // from the plate being the player's own.
    me->pchar->pvpActive = 1;
    me->pvpValue = 9;
    me->pvpTimestamp = int32_t(timerCpuTicksScaled64());
    EXPECT_EQ(platePvpCountdown(me), 0);
    // A static keeps its value when the test is run again in the same process, and the first check
    // above needs a map without PvP.
    pvpMap = false;
}

TEST_F(Plates, IconNamesPreferTheAtlassOwnArchetypeIcon) {
    // The lookup answers an unknown name with the white texture and not with null, so a missing
    // icon has to be recognised by the white result. The textures are static because their
    // addresses outlive the call.
    uiArtSetLookup([](const char* name) -> AtlasTex* {
        static AtlasTex white{}, brute{};
        white.name = "white";
        brute.name = "v_archetypeicon_Brute";
        return std::string(name) == brute.name ? &brute : &white;
    });
    // The atlas has the v_ icon for Brute, so that name wins. The soldier's lookup ends at white
    // and falls back to the plain prefix. A leading Class_ is cut off, and a name without it, such
    // as Loner, is used whole.
    EXPECT_EQ(getArchetypeIconName("Class_Brute"), "v_archetypeicon_Brute");
    EXPECT_EQ(getArchetypeIconName("Class_Veraviri_Soldier"), "archetypeicon_Veraviri_Soldier");
    EXPECT_EQ(getArchetypeIconName("Loner"), "archetypeicon_Loner");
    EXPECT_EQ(getOriginIconName("Science"), "originicon_Science.tga");
    // The lookup is shared state, so later tests must not find these two textures through it.
    uiArtSetLookup(nullptr);
}

TEST_F(Plates, BubblesFadeInAndOut) {
    // The arguments are age and lifetime in ticks. Fading in takes ten ticks, so age 5 gives 255 *
    // 5 / 10 = 127.5. Fading out takes the last thirty: at 290 of 300 ten are left, and 255 * 10 /
    // 30 = 85.
    EXPECT_FLOAT_EQ(bubbleAlpha(0, 300), 0);
    EXPECT_FLOAT_EQ(bubbleAlpha(5, 300), 127.5f);
    EXPECT_FLOAT_EQ(bubbleAlpha(100, 300), 255);
    EXPECT_FLOAT_EQ(bubbleAlpha(290, 300), 85);
}

TEST_F(Plates, FloatingTextsStackAndFade) {
    struct Case {
        int index;
        float dx, dy;
    } cases[] = {{0, 0, 0}, {1, 18, 15}, {2, -18, 18.75f}, {5, 9, 11.25f}, {9, 9, 11.25f}};
    // Texts shown together are spread to both sides so they do not cover each other. The places
    // are used again: indexes 5 and 9 share one offset.
    for (const Case& c : cases) {
        float dx = 0, dy = 0;
        floaterStackOffset(c.index, 1, &dx, &dy);
        EXPECT_FLOAT_EQ(dx, c.dx) << c.index;
        EXPECT_FLOAT_EQ(dy, c.dy) << c.index;
    }
    // The text fades evenly over its life, so half the time leaves half of 255. A lifetime of 0
    // must give 0 and not a division by zero.
    EXPECT_FLOAT_EQ(floaterTextAlpha(0, 60), 255);
    EXPECT_FLOAT_EQ(floaterTextAlpha(30, 60), 127.5f);
    EXPECT_FLOAT_EQ(floaterTextAlpha(60, 60), 0);
    EXPECT_FLOAT_EQ(floaterTextAlpha(5, 0), 0);
}

TEST_F(Plates, AThirdBubbleDropsTheOldest) {
    Entity* e = player(30, 900);
    const uint32_t c[3] = {0x000000FFu, 0xFFFFFFFFu, 0x000000FFu};
    // The seventh argument is the kind of text. Kinds 1, 2 and 4 count as bubbles here and 0 is a
    // floating number; the fifth is the lifetime in ticks.
    entAddFloater(30, "first", c, 1, 300, 0, 1, nullptr);
    entAddFloater(30, "-12", c, 1, 60, 0, 0, nullptr);  // a floating number is no bubble
    entAddFloater(30, "second", c, 1, 300, 0, 2, nullptr);
    floatersStep(entFloaters(e), 1);
    // Two bubbles and a number are within the limit. Checking with ASSERT stops the test before
    // the list is indexed with fewer entries than expected.
    ASSERT_EQ(entFloaters(e)->count, 3);
    entAddFloater(30, "third", c, 1, 300, 0, 4, nullptr);
    floatersStep(entFloaters(e), 1);
    const EntFloaters* f = entFloaters(e);
    ASSERT_EQ(f->count, 3);
    // The first bubble is gone, but the number stays though it is older than both remaining
    // bubbles: the limit counts bubbles only. The others keep their order.
    EXPECT_STREQ(f->list[0].text, "-12");
    EXPECT_STREQ(f->list[1].text, "second");
    EXPECT_STREQ(f->list[2].text, "third");
    // The number's life ends at 60 ticks.
    floatersStep(entFloaters(e), 60);
    // Steps of 1, 1 and 60 take the number to 62 ticks, past its 60, while the bubbles live for
    // 300.
    EXPECT_EQ(entFloaters(e)->count, 2);
}

TEST_F(Plates, EdgeRowsFindTheNearestFreeRow) {
    // Taken rows stay taken until cleared, so the counts below hold only from an empty start.
    edgeSlotsClear();
    // The height is split into twenty rows: 500 of 1000 falls in row 10.
    EXPECT_EQ(edgeSlotTake(false, 500, 1000), 10);
    EXPECT_EQ(edgeSlotTake(false, 500, 1000), 9);   // taken: the nearest above
    EXPECT_EQ(edgeSlotTake(true, 500, 1000), 10);   // the other column is free
    EXPECT_EQ(edgeSlotTake(false, 0, 1000), 0);
    EXPECT_EQ(edgeSlotTake(false, 0, 1000), 1);     // nothing above: below
    // Rows 10, 9, 0 and 1 of this column are already taken, so sixteen more calls fill it. The row
    // taken in the other column does not count.
    for (int i = 0; i < 16; ++i) EXPECT_GE(edgeSlotTake(false, 0, 1000), 0);
    EXPECT_EQ(edgeSlotTake(false, 0, 1000), -1);    // all twenty taken
}

// Where the banner test's hooks write what they were asked to say or play. They capture nothing,
// so they reach the test's own vector through this pointer.
std::vector<std::string>* g_said = nullptr;

// The frame's plates: names of players in the camera's sight; one behind a wall only with the
// see-through-walls flag; the player's own only with "ShowOwnerName".
TEST_F(Plates, PlatesOfPlayersInSightAndTheOwnOneOnlyWhenAsked) {
    optionsResetForTests();
    optionsInit();
    hudtest::PrintedTexts printed;
    // A copy of the current services is changed and set back, so the functions not replaced here
    // keep working.
    EntTargetServices t = entSvcTarget();
    // Everything gets the same rectangle on the screen, so only the line of sight and the flags
    // decide which plates appear.
    t.screenBounds = [](Entity*, float out[4]) {
        out[0] = 100, out[1] = 100, out[2] = 140, out[3] = 200;
        return true;
    };
    // Stands for a wall beyond x = 20: the player at x = 3 is seen, the one moved to x = 30 is
    // not.
    t.lineBlocked = [](const Vec3, const Vec3 end, uint32_t, const void*) { return end[0] > 20; };
    entSvcSetTarget(t);
    std::snprintf(me->name, sizeof me->name, "%s", "Veraviri");
    Entity* seen = player(30, 900);
    std::snprintf(seen->name, sizeof seen->name, "%s", "Roreduzaro");
    Entity* walled = player(31, 901);
    std::snprintf(walled->name, sizeof walled->name, "%s", "Umbaresi");
    const Vec3 behind = {30, 0, 0};
    entSetPos(walled, behind);
    // Draws one frame and returns a copy of its texts. Clearing first keeps frames apart, and the
    // queued sprites are dropped since nothing here renders them.
    auto frame = [&] {
        printed.lines.clear();
        entOverlaysDraw();
        spriteListReset();
        return printed.lines;
    };
    EXPECT_EQ(frame(), std::vector<std::string>{"Roreduzaro"});
    walled->entFlags |= kEntFlagSeeThroughWalls;
    EXPECT_EQ(frame(), (std::vector<std::string>{"Roreduzaro", "Umbaresi"}));
    optionSet(kOptionShowOwnerName, 1, false);
    EXPECT_EQ(frame(), (std::vector<std::string>{"Veraviri", "Roreduzaro", "Umbaresi"}));
    // A floating number over a plate rises from the bubble anchor.
    const uint32_t red[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    entAddFloater(30, "-12", red, 1, 60, 0, 0, nullptr);
    // The number comes between its owner's name and the next player's, because plate and floating
    // texts are drawn entity by entity.
    EXPECT_EQ(frame(), (std::vector<std::string>{"Veraviri", "Roreduzaro", "-12", "Umbaresi"}));
    optionsResetForTests();
}

TEST_F(Plates, TextWrapsAtBlanksAndCutsAWordWiderThanTheLine) {
    // The fixed metrics count 6 per byte, which makes the widths easy to check: nine characters
    // are 54 and ten are exactly 60, which still fits.
    hudtest::PrintedTexts m(true);
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 60, {"short"}},
        {"two words here", 60, {"two words", "here"}},   // 54 fits, 84 does not
        {"   lead and  gap", 60, {"lead and", "gap"}},  // blanks at a break are dropped
        {"unbreakablewordhere", 60, {"unbreakabl", "ewordhere"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 12, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},  // whole characters
        {"", 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int starts[8], lengths[8];
        // The breaks are byte offsets and lengths into the text. The two-byte letters show that a
        // cut never falls inside a character: at 12 wide, one such letter fills a line.
        const int n = textWrapBreaks(kUiFontDefault, 1, c.text, c.width, starts, lengths, 8);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.emplace_back(c.text + starts[i], size_t(lengths[i]));
        EXPECT_EQ(got, c.lines);
    }
    int starts[2], lengths[2];
    // Each letter would fill a line of its own, six in all, but the arrays hold two, so the
    // function must stop there.
    EXPECT_EQ(textWrapBreaks(kUiFontDefault, 1, "a b c d e f", 6, starts, lengths, 2), 2);  // at most max
}

// A player's plate: the name, the title line of prefix, common and origin title, the helper
// status; every server text printed as it stands.
TEST_F(Plates, APlayersPlateCarriesTitlesAndHelperStatus) {
    optionsResetForTests();
    optionsInit();
    hudtest::PrintedTexts m(true);
    Entity* e = player(30, 900);
    std::snprintf(e->name, sizeof e->name, "%s", "Roreduzaro");
    std::snprintf(e->pl->titlePrefix, sizeof e->pl->titlePrefix, "%s", "The");
    std::snprintf(e->pl->commonTitle, sizeof e->pl->commonTitle, "%s", "Vexed");
    std::snprintf(e->pl->originTitle, sizeof e->pl->originTitle, "%s", "<b>Warden</b>");
    // The plate is drawn directly, without the frame's sight checks. The markup in the origin
    // title must come out as plain characters.
    entNamePlateDraw(e, 400, 300, 1, 255);
    EXPECT_EQ(m.lines, (std::vector<std::string>{"Roreduzaro", "The Vexed <b>Warden</b>"}));
    m.lines.clear();
    PlateHooks h;
    h.helperStatus = [](const Entity*) { return 2; };
    plateSetHooks(h);
    // An empty middle title must leave one blank between the other two and not two.
    e->pl->commonTitle[0] = 0;
    entNamePlateDraw(e, 400, 300, 1, 255);
    EXPECT_EQ(m.lines, (std::vector<std::string>{"Roreduzaro", "The <b>Warden</b>", "HelperStatusHelper"}));
    spriteListReset();
    optionsResetForTests();
}

// Bubbles of an entity off the screen go to the screen edge on its side, each to a free row; an
// entity that shows no name puts its bubbles at a random point kept from frame to frame.
TEST_F(Plates, OffScreenBubblesTakeEdgeRowsAndNamelessOnesKeepTheirPoint) {
    hudtest::PrintedTexts m(true);
    hudtest::ReferenceScreen screen;
    EntTargetServices t = entSvcTarget();
    t.screenBounds = [](Entity*, float*) { return false; };
    // Puts everything beyond the screen, on the side given by the sign of its world x and at the
    // same height. Both left entities therefore ask for the same edge row.
    t.worldToScreen = [](const Vec3 p, float* x, float* y) {
        *x = p[0] < 0 ? -40.0f : 2000.0f;
        *y = 300;
        return true;
    };
    entSvcSetTarget(t);
    const uint32_t c[3] = {0x000000FFu, 0xFFFFFFFFu, 0x000000FFu};
    Entity* a = foe(-10, 40);
    Entity* b = foe(-12, 41);
    Entity* r = foe(10, 42);
    entAddFloater(40, "left one", c, 1, 300, 0, 1, nullptr);
    entAddFloater(41, "left two", c, 1, 300, 0, 1, nullptr);
    entAddFloater(42, "right", c, 1, 300, 0, 1, nullptr);
    entOverlaysDraw();
    spriteListReset();
    EXPECT_EQ(m.lines, (std::vector<std::string>{"left one", "left two", "right"}));
    // These refer to the live list entries, where drawing stores the chosen point.
    const Floater& fa = entFloaters(a)->list[0];
    const Floater& fb = entFloaters(b)->list[0];
    const Floater& fr = entFloaters(r)->list[0];
    EXPECT_EQ(fa.savedPoint[0], 0);
    EXPECT_EQ(fb.savedPoint[0], 0);
    EXPECT_NE(fa.savedPoint[1], fb.savedPoint[1]);  // the second takes the next free row
    EXPECT_GT(fr.savedPoint[0], 0);

    PlateHooks h;
    h.showNameValue = [](const Entity*) { return 0; };
    plateSetHooks(h);
    // With world x at 0 this one is off the screen as well, but having no name it must not go to
    // an edge row.
    Entity* quiet = foe(0, 43);
    entAddFloater(43, "psst", c, 1, 300, 0, 1, nullptr);
    entOverlaysDraw();
    spriteListReset();
    const Floater& fq = entFloaters(quiet)->list[0];
    // The point is copied because fq follows the live entry; comparing it with itself after the
    // next frame would prove nothing.
    const int x = fq.savedPoint[0], y = fq.savedPoint[1];
    EXPECT_GE(x, 0);
    entOverlaysDraw();
    spriteListReset();
    EXPECT_EQ(fq.savedPoint[0], x);
    EXPECT_EQ(fq.savedPoint[1], y);
    // The random point stays out of the lowest fifth of the reference height of 768, so above 614.
    EXPECT_LT(y, int(0.8f * 768));
}

// A timed action shows its text over the centre bar while it runs and is cleared once its time
// ran out.
TEST_F(Plates, ATimedActionShowsUntilItsTimeRunsOut) {
    hudtest::PrintedTexts printed;
    // Both are static because the hooks read and change them without capturing.
    static uint32_t start = 0;
    static bool running = true;
    PlateHooks h;
    h.timedAction = [](float* length, uint32_t* begun, const char** text) {
        *length = 5;
        *begun = start;
        *text = "Hacking the terminal";
        return running;
    };
    h.timedActionDone = [] { running = false; };
    plateSetHooks(h);
    // Two of five seconds are used up, so the bar draws its text and must not report the action as
    // done.
    start = timerServerSecondsSince2000() - 2;
    timedActionBarDraw();
    spriteListReset();
    EXPECT_EQ(printed.lines, std::vector<std::string>{"Hacking the terminal"});
    EXPECT_TRUE(running);
    printed.lines.clear();
    // Six seconds are past the length of five: nothing is drawn, and the done hook sets running to
    // false.
    start = timerServerSecondsSince2000() - 6;
    timedActionBarDraw();
    EXPECT_TRUE(printed.lines.empty());
    EXPECT_FALSE(running);
}

TEST_F(Plates, TheBannerShowsTenSecondsAndNoShowCutsItShort) {
    std::vector<std::string> said;
    g_said = &said;
    ChatServices chat;
    // The message type is put before the text, so the expected lines check both at once.
    chat.systemMessage = [](const char* text, int type) { g_said->push_back(std::to_string(type) + " " + text); };
    svcSetChat(chat);
    PlateHooks h;
    h.playSound = [](const char* name) { g_said->push_back(std::string("sound ") + name); };
    plateSetHooks(h);
    neighborhoodBannerUpdate("Veraviri Park", "Park_loop", 0);
    EXPECT_FLOAT_EQ(neighborhoodBannerTimer(), 10);
    EXPECT_STREQ(neighborhoodBannerName(), "Veraviri Park");
    // Four seconds passed, so 10 - 4 = 6 remain. No second message appears for the same name, but
    // a sound whose name marks it as a loop is asked for on each update.
    neighborhoodBannerUpdate("veraviri park", "Park_loop", 4);  // the same, ignoring case
    EXPECT_FLOAT_EQ(neighborhoodBannerTimer(), 6);
    EXPECT_EQ(said, (std::vector<std::string>{"3 EnteringNeighborhood", "sound Park_loop", "sound Park_loop"}));
    // A NoShow name cuts the six seconds left to one, so the old banner, still under its old name,
    // fades away. Only the sound is new.
    neighborhoodBannerUpdate("NoShow_Alley", "Thud", 0);
    EXPECT_FLOAT_EQ(neighborhoodBannerTimer(), 1);
    EXPECT_STREQ(neighborhoodBannerName(), "Veraviri Park");
    EXPECT_EQ(said.back(), "sound Thud");
    neighborhoodBannerUpdate("NoShow_Alley", "Thud", 0);  // not a loop: once per change
    EXPECT_EQ(said.back(), "sound Thud");
    EXPECT_EQ(said.size(), 4u);

    // The argument is the time left, counting down from 10. The first second fades in, so 9.5
    // gives 0.5; the last fades out, so 0.25 gives 0.25.
    EXPECT_FLOAT_EQ(neighborhoodBannerAlpha(10), 0);
    EXPECT_FLOAT_EQ(neighborhoodBannerAlpha(9.5f), 0.5f);
    EXPECT_FLOAT_EQ(neighborhoodBannerAlpha(5), 1);
    EXPECT_FLOAT_EQ(neighborhoodBannerAlpha(0.25f), 0.25f);
    // The vector ends with this test, so the global must not keep its address.
    g_said = nullptr;
}

}  // namespace
