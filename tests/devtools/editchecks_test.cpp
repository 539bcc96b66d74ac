// The kind checks of the "Adjust" commands and the "Adjust Cubemap" dialog: its validation
// lines, acceptance, the changed copy it sends and the position it keeps.
#include "promptfixture.h"

#include "system/registry.h"

using namespace prompttest;

namespace {

// Drives the selection checks and the cubemap dialog as the editor's frame does. A test selects
// groups, calls a check or raises the adjustCubemap request in editState(), then looks at the
// alerts collected by scripted() and the commands collected by names() and sent(). The dialog is
// worked by repeated editAdjustCubemap() calls: one opens and fills it, and a button's result is
// looked at only after a further call. The selection is shared by all checks, so tests empty it
// between steps where a leftover group would change the answer.
class EditChecks : public PromptTest {};

// The suffix decides first, whatever its case, and a flag alone makes no kind: "_plain" with the
// omni, cubemap and sound flags set fails all five checks. Passing true to the light or sound
// check asks for the flag as well, so "_omni" without it is a light group but no omni. The cubemap
// check always wants both.
TEST_F(EditChecks, KindsComeFromTheDefAndItsFirstChild) {
    const struct {
        const char* suffix;
        uint32_t content, state;
        bool light, omni, cubemap, sound, soundRequired;
    } cases[] = {
        {"_omni", 0, 0, true, false, false, false, false},
        {"_OMNI", kGroupContentOmni, 0, true, true, false, false, false},
        {"_LightDir", 0, 0, true, false, false, false, false},
        {"_cubemapgen", 0, 0, false, false, false, false, false},
        {"_CubemapGen", kGroupContentCubemap, 0, false, false, true, false, false},
        {"_sound", 0, 0, false, false, false, true, false},
        {"_Sound", 0, kGroupStateSound, false, false, false, true, true},
        {"_plain", kGroupContentOmni | kGroupContentCubemap, kGroupStateSound, false, false, false, false, false},
    };
    float x = 0;
    for (const auto& c : cases) {
        // x serves as position and as name, giving grpVeraviri0, grpVeraviri40 and so on. Earlier
        // groups may stay selected, because the checks below take the def itself and not the
        // selection.
        DefTracker* t = selectGroup(("grpVeraviri" + std::to_string(int(x))).c_str(), c.suffix, c.content, c.state, x);
        x += 40;
        EXPECT_EQ(editIsLightGroup(t->def, false), c.light) << c.suffix;
        EXPECT_EQ(editIsLightGroup(t->def, true), c.omni) << c.suffix;
        EXPECT_EQ(editIsCubemapGroup(t->def), c.cubemap) << c.suffix;
        EXPECT_EQ(editIsSoundGroup(t->def, false), c.sound) << c.suffix;
        EXPECT_EQ(editIsSoundGroup(t->def, true), c.soundRequired) << c.suffix;
    }
}

// Groups are tested in selection order and the first failure ends the check with one alert.
// grpLamp passes as a light, so grpRock is named there; for sounds and fog grpLamp already fails
// and grpRock is not mentioned.
TEST_F(EditChecks, AFailedCheckNamesTheFirstWrongGroup) {
    selectGroup("grpLamp", "_omni", kGroupContentOmni);
    selectGroup("grpRock", "_stone", 0, 0, 40);
    EXPECT_FALSE(editCheckLights(false));
    EXPECT_FALSE(editCheckSounds(false));
    EXPECT_FALSE(editCheckFog());
    EXPECT_EQ(scripted().alerts, (std::vector<std::string>{"grpRock isnt an omni, cant set lights.",
                                                            "grpLamp isnt a sound, cant set sounds.",
                                                            "grpLamp isnt a fog controller, cant set fog."}));
}

// The count is tested before the kind, so two valid cubemaps are still refused.
TEST_F(EditChecks, OneCubemapAtATimeEvenWhenBothAreCubemaps) {
    selectGroup("grpCubeA", "_cubemapgen", kGroupContentCubemap);
    selectGroup("grpCubeB", "_cubemapgen", kGroupContentCubemap, 0, 40);
    EXPECT_FALSE(editCheckCubemap());
    editSelRemoveAt(1);
    EXPECT_TRUE(editCheckCubemap());
    // Empties the selection first; with grpCubeA still in it the count alert would come instead of
    // the one about the kind.
    editSelRemoveAt(0);
    selectGroup("grpNotCube", "_box");
    EXPECT_FALSE(editCheckCubemap());
    EXPECT_EQ(scripted().alerts,
              (std::vector<std::string>{kCubemapOneOnly, "grpNotCube is not a cubemap."}));
}

TEST_F(EditChecks, APieceInsideABeaconGroupIsReplacedByTheGroup) {
    DefTracker* beacon = selectGroup("grpBeacon", "_piece", kGroupContentBeacon);
    // Leaves the group open but unselected, so that only its child is in the selection below.
    editSelRemoveAt(0);
    DefTracker* piece = &beacon->entries[0];
    editSelectTracker(piece, beacon->id, kEditSelToggleKeepOpen, 0);
    ASSERT_EQ(editSel().entries[0].tracker, piece);
    EXPECT_TRUE(editCheckBeacons());
    EXPECT_EQ(editSel().entries[0].tracker, beacon);
    // The selected flag has to move together with the selection entry, or the piece would still
    // count as selected while the list holds its group.
    EXPECT_FALSE(piece->flags & kTrackerEditorSelected);
    EXPECT_TRUE(beacon->flags & kTrackerEditorSelected);

    // The beacon stays at index 0 and passes, so the refusal comes from this second group alone.
    selectGroup("grpPlain", "_piece", 0, 0, 40);
    EXPECT_FALSE(editCheckBeacons()) << "a group neither a beacon nor inside one";
    EXPECT_TRUE(scripted().alerts.empty()) << "silently";
    // Taken from the end, since removing index 0 first would leave nothing at index 1.
    editSelRemoveAt(1);
    editSelRemoveAt(0);
    EXPECT_FALSE(editCheckBeacons()) << "nothing selected";
}

// The final size must be a positive power of two, the blur lies in 0 to 360 with both ends
// allowed, and the time runs from 0 up to but not including 24. The blur warning depends on
// capture x blur / 90: 11.4 passes and 22.8 warns. In the last row 48 x 100 / 90 = 53.3 would
// warn, but 48 is no power of two.
TEST_F(EditChecks, ValidationLines) {
    const struct {
        const char *finalSize, *capture, *blur, *time;
        std::string finalLine, blurLine, timeLine;
    } cases[] = {
        {"256", "1024", "2", "12", "", kCubemapBlurWarning, ""},   // 1024 x 2 / 90 = 22.8
        {"256", "1024", "1", "12", "", "", ""},                    // 11.4
        {"0", "1", "360", "0", kCubemapPowerOfTwo, "", ""},   // 1 x 360 / 90 = 4
        {"48", "64", "0", "23.9", kCubemapPowerOfTwo, "", ""},
        {"-8", "64", "360.5", "24", kCubemapPowerOfTwo, kCubemapBlurRange, kCubemapTimeRange},
        {"512", "48", "100", "-0.5", "", "", kCubemapTimeRange},   // no warning without a valid capture
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cubemapSizeLine(c.finalSize), c.finalLine) << c.finalSize;
        EXPECT_EQ(cubemapBlurLine(c.blur, c.capture), c.blurLine) << c.blur << " at " << c.capture;
        EXPECT_EQ(cubemapTimeLine(c.time), c.timeLine) << c.time;
    }
}

TEST_F(EditChecks, TheDialogAcceptsOnlyValidFieldsAndSendsACopy) {
    // Stored before the first step, because the window takes its position from these keys when it
    // opens.
    regSetAppInt(120, kCubemapDialogXKey);
    regSetAppInt(80, kCubemapDialogYKey);
    DefTracker* t = selectGroup("grpCubemap", "_cubemapgen", kGroupContentCubemap);
    t->def->cubemapSize = 256;
    t->def->cubemapCaptureSize = 1024;
    t->def->cubemapBlur = 2.5f;
    t->def->cubemapTime = 13.25f;
    EditState& s = editState();
    s.adjustCubemap = 1;
    editAdjustCubemap();
    CubemapDialog& d = cubemapDialog();
    ASSERT_EQ(cubemapDialogState(), kCubemapOpen);
    EXPECT_STREQ(d.finalSize, "256");
    EXPECT_STREQ(d.captureSize, "1024");
    EXPECT_STREQ(d.blurAngle, "2.5");
    // 13.25 is exact in binary, so printing one decimal meets a tie and goes to the even digit.
    EXPECT_STREQ(d.timeOfDay, "13.2");
    float x = 0, y = 0;
    editorUIWindowGetPos(d.window, &x, &y);
    EXPECT_EQ(int(x), 120);
    EXPECT_EQ(int(y), 80);

    std::snprintf(d.timeOfDay, sizeof d.timeOfDay, "24");
    cubemapDialogOk();
    editAdjustCubemap();
    EXPECT_EQ(cubemapDialogState(), kCubemapOpen) << "24 keeps OK from accepting";
    EXPECT_TRUE(names().empty());

    std::snprintf(d.timeOfDay, sizeof d.timeOfDay, "6");
    // 1024 x 360 / 90 = 4096 is far into the blur warning, yet OK still accepts: only the range
    // lines hold it back.
    std::snprintf(d.blurAngle, sizeof d.blurAngle, "360");
    cubemapDialogOk();
    // Moved after OK but before the step that closes the dialog; the keys read below show that the
    // position is taken at the close.
    editorUIWindowSetPos(d.window, 300, 40);
    editAdjustCubemap();
    EXPECT_EQ(cubemapDialogState(), kCubemapClosed);
    EXPECT_EQ(s.adjustCubemap, 0);
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    const SentDef sentDef = sent(0);
    EXPECT_EQ(sentDef.u(kOffCubeSize), 256u);
    EXPECT_EQ(sentDef.u(kOffCubeCapture), 1024u);
    EXPECT_FLOAT_EQ(sentDef.f(kOffCubeBlur), 360.0f);
    EXPECT_FLOAT_EQ(sentDef.f(kOffCubeTime), 6.0f);
    EXPECT_FLOAT_EQ(t->def->cubemapBlur, 2.5f) << "the def in memory waits for the server";
    EXPECT_EQ(regGetAppInt(kCubemapDialogXKey), 300);
    EXPECT_EQ(regGetAppInt(kCubemapDialogYKey), 40);
}

TEST_F(EditChecks, CancelAndAFailedCheckSendNothing) {
    selectGroup("grpCubemap", "_cubemapgen", kGroupContentCubemap);
    EditState& s = editState();
    s.adjustCubemap = 1;
    editAdjustCubemap();
    cubemapDialogCancel();
    editAdjustCubemap();
    EXPECT_EQ(cubemapDialogState(), kCubemapClosed);
    EXPECT_EQ(s.adjustCubemap, 0);

    selectGroup("grpOther", "_cubemapgen", kGroupContentCubemap, 0, 40);
    s.adjustCubemap = 1;
    editAdjustCubemap();
    // A request left set would raise the same alert again on the next step.
    EXPECT_EQ(s.adjustCubemap, 0) << "the refusal clears the request";
    EXPECT_EQ(cubemapDialogState(), kCubemapClosed);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(scripted().alerts, std::vector<std::string>{kCubemapOneOnly});
}

}  // namespace
