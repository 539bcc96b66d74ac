// The property prompts: what each sends (a changed copy, the def in memory kept), the bounds of
// the typed values, the refusals, the light colour through the picker, the property search, the
// volume-size window and its box, the sound emitters of "soundfind", and the frame's steps.
#include "promptfixture.h"

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "devtools/editpick.h"
#include "devtools/editgizmo.h"
#include "devtools/editpromptinstall.h"
#include "graphics/gfxframe.h"
#include "system/registry.h"
#include "world/groupprops.h"

using namespace prompttest;

namespace {

// Sets a request field of EditState to 1, runs the step that serves it and reads the recorded
// message back with sent(). Answers, chosen files and colours come from scripted(), so no real
// dialog opens. The steps send a changed copy and leave the def in memory as it was, which is why
// many tests compare both. A send starts a wait and empties the selection, so a test that goes on
// first calls editServerReplied() and then selects its group again.
class EditPrompts : public PromptTest {};

TEST_F(EditPrompts, TypedValuesAreHeldToTheirBounds) {
    const struct {
        const char* answer;
        // A pointer to member lets one table drive different request fields, both to set the
        // request and to check that it was cleared.
        int32_t EditState::*field;
        int offset;
        float want;
        bool volume;
    } cases[] = {
        {"0", &EditState::fogspeed, kOffFogSpeed, 0.001f, false},
        {"-4", &EditState::fogspeed, kOffFogSpeed, 0.001f, false},
        {"2.5", &EditState::fogspeed, kOffFogSpeed, 2.5f, false},
        {"3", &EditState::soundvol, kOffSoundVolume, 255, true},
        {"-1", &EditState::soundvol, kOffSoundVolume, 0, true},
        {"0.5", &EditState::soundvol, kOffSoundVolume, 64, true},
        {"1e30", &EditState::soundvol, kOffSoundVolume, 255, true},
        {"12", &EditState::soundramp, kOffSoundRamp, 12, false},
        {"250", &EditState::fogfar, kOffFogFar, 250, false},
    };
    // The group carries both fog and sound, so the checks of both steps accept it.
    DefTracker* t = selectGroup("grpVeraviri", "_sound", kGroupContentFog, kGroupStateSound);
    t->def->fogSpeed = 1;
    t->def->soundVolume = 128;
    // Index of the message that the next case is expected to send.
    size_t n = 0;
    for (const auto& c : cases) {
        scripted().answers.push_back(c.answer);
        editState().*c.field = 1;
        // Both steps run for every case, but one request field is set, so exactly one message may
        // be added.
        editPropertyRequestsStep();
        editSoundRequestsStep();
        EXPECT_EQ(editState().*c.field, 0) << c.answer;
        ASSERT_EQ(recorded().packets.size(), n + 1) << c.answer;
        const SentDef d = sent(n++);
        EXPECT_EQ(d.message, "updatetracker");
        if (c.volume)
            EXPECT_EQ(d.fixed[c.offset], uint8_t(c.want)) << c.answer;
        else
            EXPECT_FLOAT_EQ(d.f(c.offset), c.want) << c.answer;
        editServerReplied();
        // Without a selected group the next request would have nothing to work on.
        if (editSel().count == 0) editSelectTracker(t, t->id, kEditSelAdd, 0);
    }
    EXPECT_EQ(t->def->soundVolume, 128) << "the def in memory waits for the server";
    EXPECT_FLOAT_EQ(t->def->fogSpeed, 1.0f);
    EXPECT_EQ(scripted().prompts.front(), kPromptFogSpeed);
    EXPECT_EQ(scripted().initials.front(), "1.000000");
    // Index 3 is the first volume case. The def holds 128, and 128 / 128 is shown as 1. That it
    // still shows 1 after three sends also depends on the def staying unchanged.
    EXPECT_EQ(scripted().initials[3], "1.000000") << "the volume shown as volume / 128";
}

TEST_F(EditPrompts, ACancelledPromptChangesNothingAndClearsItsField) {
    selectGroup("grpFog", "_fog", kGroupContentFog);
    scripted().answers.push_back("<cancel>");
    editState().fognear = 1;
    editPropertyRequestsStep();
    // The request must be cleared on a cancel too, or the same prompt would come up again the next
    // time the step runs.
    EXPECT_EQ(editState().fognear, 0);
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(editState().waitingForServer);
}

TEST_F(EditPrompts, RefusalsOfTheChecks) {
    EditState& s = editState();
    selectGroup("grpSoundA", "_sound", 0, kGroupStateSound);
    selectGroup("grpSoundB", "_sound", 0, kGroupStateSound, 40);
    // This file would be used up if a dialog opened, so finding it still in the list below proves
    // that the refusal came first.
    scripted().files.push_back("sound/ogg/veraviri_hum.ogg");
    s.soundname = 1;
    editSoundRequestsStep();
    EXPECT_EQ(s.soundname, 0);
    EXPECT_TRUE(names().empty()) << "a sound name needs exactly one group";
    EXPECT_EQ(scripted().files.size(), 1u) << "no dialog opened";

    // Leaves one group selected, so that the following refusals come from their own checks and not
    // from the number of groups.
    editSelRemoveAt(1);
    s.maxbright = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(scripted().alerts.back(), kEditMaxbrightNeedsAmbient);
    EXPECT_EQ(s.maxbright, 0);

    s.lodfar = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(scripted().alerts.back(), kEditNotRootGroup) << "no model";
    s.lodscale = 1;
    // Adds a second group to the one still selected, which is what the scale refuses.
    selectGroup("grpTwo", "_x", 0, 0, 80);
    editPropertyRequestsStep();
    EXPECT_EQ(scripted().alerts.back(), kEditOneGroupOnly);
    EXPECT_EQ(s.lodscale, 0);
    EXPECT_TRUE(names().empty());
}

TEST_F(EditPrompts, SoundFilesTakeTheChosenName) {
    DefTracker* t = selectGroup("grpHum", "_sound", 0, kGroupStateSound);
    // The def borrows this local array, so its pointer is set back to null at the end of the test,
    // before the array is gone.
    char hum[] = "veraviri_drone";
    t->def->soundName = hum;
    const auto savedSoundFile = editPromptHooks().soundFile;
    // Stands in for the lookup from a sound's name to its file, and is put back right after the
    // step so that other tests see the real one.
    editPromptHooks().soundFile = [](const char* name) -> const char* {
        return std::string(name) == "veraviri_drone" ? "sound/ogg/ambient/veraviri_drone.ogg" : nullptr;
    };
    scripted().files.push_back("sound/ogg/ambient/veraviri_hum.ogg");
    editState().soundname = 1;
    editSoundRequestsStep();
    editPromptHooks().soundFile = savedSoundFile;
    EXPECT_EQ(scripted().fileStarts.back(), "sound/ogg/ambient/veraviri_drone.ogg") << "at the sound's own file";
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    // "sound/ogg/ambient/veraviri_hum.ogg" loses its folders and its extension and is sent as
    // "veraviri_hum".
    EXPECT_EQ(sent(0).texts[kTextSound], "veraviri_hum") << "after the last separator, cut at the last '.'";
    EXPECT_EQ(editSel().count, 0) << "and waits";

    editServerReplied();
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    // Two dots in the name show that nothing is cut from a script's name: neither ".txt" nor
    // ".night.txt" may go missing.
    scripted().files.push_back("sound/scripts/veraviri.night.txt");
    editState().soundscript = 1;
    editSoundRequestsStep();
    EXPECT_EQ(scripted().fileStarts.back(), "sound/scripts/*");
    const SentDef d = sent(1);
    EXPECT_EQ(d.texts[kTextScript], "veraviri.night.txt") << "a script keeps its extension";
    EXPECT_TRUE(d.u(kOffState) & kGroupStateSound);
    EXPECT_EQ(t->def->soundScript, nullptr);
    t->def->soundName = nullptr;
}

TEST_F(EditPrompts, LevelOfDetailDistancesFromTheCamera) {
    DefTracker* t = selectGroup("grpTower", "_x");
    // The def points at this local model just to pass the check for one. The pointer is cleared at
    // the end, because the model goes out of scope with the test.
    Model model{};
    t->def->model = &model;
    t->def->lodFar = 100;
    t->def->stateFlags |= kGroupStateAutoLod;
    EditState& s = editState();
    setVec3(s.viewpos, 0, 0, 40);   // 40 from the tower
    s.lodfarfade = 1;
    editPropertyRequestsStep();
    ASSERT_EQ(names(), std::vector<std::string>{"updatedef"});
    SentDef d = sent(0);
    // The fade distance is what lies beyond the far distance: 40 - 100 is negative and is held to
    // 0. With the camera at 130 the same request gives 30.
    EXPECT_FLOAT_EQ(d.f(kOffLodFarFade), 0.0f) << "nearer than the far distance";
    // Setting a distance by hand switches the automatic distances off in the copy that is sent.
    EXPECT_FALSE(d.u(kOffState) & kGroupStateAutoLod);

    editServerReplied();
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    setVec3(s.viewpos, 0, 0, 130);
    s.lodfarfade = 1;
    editPropertyRequestsStep();
    EXPECT_FLOAT_EQ(sent(1).f(kOffLodFarFade), 30.0f);

    editServerReplied();
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    s.lodfar = 1;
    editPropertyRequestsStep();
    EXPECT_FLOAT_EQ(sent(2).f(kOffLodFar), 130.0f);
    // The def kept its 100 through all three sends, which is also why the second one could count
    // 130 - 100.
    EXPECT_FLOAT_EQ(t->def->lodFar, 100.0f);
    t->def->model = nullptr;
}

TEST_F(EditPrompts, FadeNodesAndFlagToggles) {
    DefTracker* t = selectGroup("grpFade", "_x");
    // Starts with the second of the two fade node bits set, so asking for the first has something
    // to clear.
    t->def->editFlags |= 2u << kGroupEditFadeNodeShift;
    EditState& s = editState();
    s.lodfadenode = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(sent(0).u(kOffEdit) & kGroupEditFadeNodeMask, 0u) << "the second bit cleared, the first not set";
    editServerReplied();
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    // The message cleared the bit in the sent copy only, so the def still has it and the test
    // clears it by hand before the next request.
    t->def->editFlags &= ~kGroupEditFadeNodeMask;
    s.lodfadenode2 = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(sent(1).u(kOffEdit) & kGroupEditFadeNodeMask, 2u << kGroupEditFadeNodeShift);

    editServerReplied();
    DefTracker* other = selectGroup("grpClip", "_x", kGroupContentNoFogClip, 0, 40);
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    s.noFogClip = 1;
    editPropertyRequestsStep();
    // Two messages came before, and this request adds one for each of the two selected groups.
    // Each toggles from its own state: grpClip had the flag and loses it, grpFade had none and
    // gains it.
    ASSERT_EQ(recorded().packets.size(), 4u) << "each selected item sent";
    EXPECT_FALSE(sent(2).u(kOffContent) & kGroupContentNoFogClip);
    EXPECT_TRUE(sent(3).u(kOffContent) & kGroupContentNoFogClip);
    EXPECT_TRUE(other->def->contentFlags & kGroupContentNoFogClip) << "the def in memory waits";
}

TEST_F(EditPrompts, LightColourGoesThroughThePicker) {
    DefTracker* a = selectGroup("grpLamp", "_omni", kGroupContentOmni | kGroupContentAmbient);
    // Different values in the two colours show below which one a request replaces and which it
    // leaves alone.
    a->def->color[0][0] = 9;
    a->def->color[1][0] = 7;
    EditState& s = editState();
    // No colour has been chosen yet in the script, so the picker reports that it was abandoned.
    s.lightcolor = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(s.lightcolor, 0);
    EXPECT_TRUE(names().empty()) << "abandoned: nothing changes";

    scripted().colourChosen = true;
    const uint8_t picked[4] = {10, 20, 30, 0xFF};
    std::memcpy(scripted().colour, picked, 4);
    s.setambient = 1;
    editPropertyRequestsStep();
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    SentDef d = sent(0);
    // The bytes 10, 20, 30, 255 read as one word with the lowest byte first: 0x0A, 0x14, 0x1E,
    // 0xFF become 0xFF1E140A.
    EXPECT_EQ(d.u(kOffColour0), 0xFF1E140Au);
    EXPECT_TRUE(d.u(kOffContent) & kGroupContentAmbient);
    EXPECT_EQ(a->def->color[0][0], 9) << "the def in memory waits";
    EXPECT_EQ(s.setambient, 0);

    editServerReplied();
    editSelectTracker(a, a->id, kEditSelAdd, 0);
    s.maxbright = 1;
    editPropertyRequestsStep();
    d = sent(1);
    EXPECT_EQ(d.u(kOffColour1), 0xFF1E140Au) << "maxbright is the second colour";
    // The first colour is still the def's own 9: the ambient picked before went out in a message
    // and was not stored.
    EXPECT_EQ(d.fixed[kOffColour0], 9);
}

TEST_F(EditPrompts, UnsetAmbientSendsTheAmbientGroupsInOneMessage) {
    DefTracker* a = selectGroup("grpAmbA", "_x", kGroupContentAmbient);
    selectGroup("grpPlain", "_x", 0, 0, 40);
    editState().unsetambient = 1;
    editPropertyRequestsStep();
    ASSERT_EQ(names(), std::vector<std::string>{"updatetrackers"});
    Packet* p = message(0);
    packed(p);
    EXPECT_EQ(packed(p), 1) << "only the group with an ambient";
    EXPECT_STREQ(pktGetString(p), "grpAmbA");
    // The flag is changed on the def itself for the length of the send, unlike the single
    // messages, which change a copy.
    EXPECT_TRUE(a->def->contentFlags & kGroupContentAmbient) << "put back after the send";
}

TEST_F(EditPrompts, BeaconCommandsRunAsGameCommands) {
    // Static because the hook below is a lambda without captures and could not reach a local. A
    // static outlives the test, so it is cleared first in case the test runs again.
    static std::vector<std::string> commands;
    commands.clear();
    DefTracker* a = selectGroup("grpBeaconA", "_x", kGroupContentBeacon);
    DefTracker* b = selectGroup("grpBeaconB", "_x", kGroupContentBeacon, 0, 40);
    (void)a;
    (void)b;
    editPromptHooks().gameCommand = [](const char* line) { commands.emplace_back(line); };
    EditState& s = editState();
    // The path starts at the first selected beacon, at x = 0, and ends at the second, at x = 40.
    // Both positions go into the command in that order.
    s.beaconpathstart = 1;
    editPropertyRequestsStep();
    s.beaconpathcontinue = 1;
    editPropertyRequestsStep();
    // The number of the shown beacon goes straight into the command, where it is the 3 after
    // "beacon".
    s.shownbeacon = 3;
    s.showconnection = 1;
    editPropertyRequestsStep();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], "beaconpathdebug 1 0.000000 0.000000 0.000000 40.000000 0.000000 0.000000");
    EXPECT_EQ(commands[1], "beaconpathdebug 0 0 0 0 0 0 0");
    EXPECT_EQ(commands[2], "entcontrol -1 beacon 3 0.000000 0.000000 0.000000 40.000000 0.000000 0.000000 ");
}

TEST_F(EditPrompts, BeaconNameTakesTheAnswerAfterItsLastBackslash) {
    selectGroup("grpBeacon", "_x", kGroupContentBeacon);
    scripted().answers.push_back("paths\\Veraviri_gate");
    editState().beaconname = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(sent(0).texts[kTextBeacon], "Veraviri_gate");
}

TEST_F(EditPrompts, SizingModesSendWhenFinished) {
    DefTracker* t = selectGroup("grpFog", "_x", kGroupContentFog);
    EditState& s = editState();
    // 1 means that sizing is under way and sends nothing; 2 means that it is finished, and the
    // step then sends the def and clears the field.
    s.fogsize = 1;
    editPropertyRequestsStep();
    EXPECT_TRUE(names().empty()) << "sizing with the mouse";
    EXPECT_EQ(s.confirmedField, &s.fogsize) << "permission asked once";
    // Sizing writes into the def in memory, so the finished message takes its radius from there.
    t->def->fogRadius = 77;   // what the mouse sized
    s.fogsize = 2;
    editPropertyRequestsStep();
    EXPECT_EQ(s.fogsize, 0);
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    EXPECT_FLOAT_EQ(sent(0).f(164), 77.0f);

    editServerReplied();
    selectGroup("grpNotFog", "_x", 0, 0, 40);
    s.fogsize = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(s.fogsize, 0) << "a failed check clears the mode";
}

TEST_F(EditPrompts, ReplacementTexturesStartInTheSourceRoot) {
    // Stored without a final slash; the function that reads it adds one, so a folder name can be
    // appended directly. The value lies in the application's settings and is deleted at the end,
    // or later runs would find it.
    regSetAppString("/srv/veraviri/src", kTextureSourceRootKey);
    EXPECT_EQ(editTextureSourceRoot(), "/srv/veraviri/src/");
    DefTracker* t = selectGroup("grpWall", "_x");
    scripted().files.push_back("/srv/veraviri/src/texture_library/walls/Veraviri_brick.tga");
    // The request fields count from 1 and the def's slots from 0, so replacetex2 fills slot 1 and
    // sets the flag of that slot.
    editState().replacetex2 = 1;
    editPropertyRequestsStep();
    EXPECT_EQ(scripted().fileStarts.back(), "/srv/veraviri/src/texture_library/*");
    SentDef d = sent(0);
    EXPECT_EQ(d.texts[kTextReplace1], "Veraviri_brick.tga");
    EXPECT_TRUE(d.u(kOffState) & kGroupStateReplaceTex1);

    editServerReplied();
    editSelectTracker(t, t->id, kEditSelAdd, 0);
    editState().replacetex1 = 1;   // cancelled: the path is kept
    editPropertyRequestsStep();
    // The file chosen for the other slot is remembered, and the dialog starts there even though
    // this request is for slot 0.
    EXPECT_EQ(scripted().fileStarts.back(), "/srv/veraviri/src/texture_library/walls/Veraviri_brick.tga");

    editSelectTracker(t, t->id, kEditSelAdd, 0);
    editState().removetex = 1;
    editPropertyRequestsStep();
    // The cancelled request sent nothing, so the removal is the second message. It clears the
    // names and flags of both slots with one request.
    d = sent(1);
    EXPECT_EQ(d.texts[kTextReplace0], "");
    EXPECT_FALSE(d.u(kOffState) & (kGroupStateReplaceTex0 | kGroupStateReplaceTex1));
    regDeleteAppValue(kTextureSourceRootKey);
}

// Three groups with "Generator" in tree order, one in a group whose def says properties lie
// below it.
TEST_F(EditPrompts, PropertySearchVisitsTheHitsInTreeOrderAndStartsAgain) {
    GroupDef* outer = vtrtest::kitCube("grpOuter", 8);
    GroupDef* inner = vtrtest::kitCube("grpInner", 1);
    groupDefSetProperty(inner, "Generator", "Veraviri");
    vtrtest::kitPlace(outer, inner, 5, 0, 0);
    vtrtest::kitFinish(outer);
    outer->contentFlags |= kGroupContentPropertiesBelow;
    GroupDef* lone = vtrtest::kitCube("grpLone", 1);
    groupDefSetProperty(lone, "Generator", "Veraviri");
    GroupDef* hidden = vtrtest::kitCube("grpHiddenBelow", 8);
    vtrtest::kitPlace(hidden, vtrtest::kitCube("grpDeep", 1), 0, 0, 0);
    groupDefSetProperty(hidden->entries[0].def, "Generator", "Veraviri");
    vtrtest::kitFinish(hidden);
    // Without this flag the search does not go down into the group, so the property on its child
    // at 300 must not turn up among the visited places.
    hidden->contentFlags &= ~kGroupContentPropertiesBelow;
    vtrtest::kitRoot(outer, 100, 0, 0);
    vtrtest::kitRoot(lone, 200, 0, 0);
    vtrtest::kitRoot(hidden, 300, 0, 0);

    editFindNextProperty(1);
    EditPropertySearch& search = editPropertySearch();
    ASSERT_NE(search.window, 0) << "the dialog asks for the name";
    EXPECT_STREQ(search.dialogName, kPropertySearchDefaultName);
    EXPECT_STREQ(search.dialogValue, kPropertySearchDefaultValue);
    search.dialogChoice = 0;
    std::snprintf(search.dialogName, sizeof search.dialogName, "%s", kBuiltinPropertyNames[0]);
    editPropertySearchOk();
    EditState& s = editState();
    // Confirming the dialog has already moved the view to the first hit, so the list starts there:
    // 100 + 5 = 105.
    std::vector<float> visited{s.viewpos[0]};
    for (int i = 0; i < 3; ++i) {
        editFindNextProperty(2);
        visited.push_back(s.viewpos[0]);
    }
    EXPECT_EQ(visited, (std::vector<float>{105, 200, 200, 105}))
        << "the inner hit, the lone one, a pass without a hit that starts again, the first again";
}

TEST_F(EditPrompts, TheSearchDialogOffersTheKnownNames) {
    EXPECT_STREQ(kBuiltinPropertyNames[0], "Generator");
    EXPECT_STREQ(kBuiltinPropertyNames[kBuiltinPropertyCount - 1], "LockedText4");
    editFindNextProperty(1);
    EditPropertySearch& search = editPropertySearch();
    search.dialogChoice = 82;
    std::string longName(200, 'v');
    editPropertySearchCancel();
    EXPECT_STREQ(search.dialogName, "") << "cancel clears both texts";
    editFindNextProperty(1);
    // 200 characters are more than the search keeps, so confirming must cut the name to its limit.
    std::snprintf(search.dialogName, sizeof search.dialogName, "%s", longName.c_str());
    editPropertySearchOk();
    EXPECT_EQ(std::strlen(search.name), size_t(kPropertySearchNameMax));
}

TEST_F(EditPrompts, TheVolumeSizeWindowEditsTheSizeAndPutsItBack) {
    DefTracker* t = selectGroup("grpVolume", "_x", kGroupContentVolume);
    setVec3(t->def->volumeSize, 4, 5, 6);
    EditState& s = editState();
    s.boxscale = 1;
    editSoundRequestsStep();
    EditVolumeSize& v = editVolumeSize();
    ASSERT_NE(v.window, 0);
    EXPECT_STREQ(v.fields[1], "5.00");
    std::snprintf(v.fields[0], sizeof v.fields[0], "12.5");
    editVolumeSizeTyped(0);
    EXPECT_FLOAT_EQ(t->def->volumeSize[0], 12.5f) << "every change goes into the def at once";

    static std::vector<float> drawnScale;
    drawnScale.clear();
    // The box is drawn from the def with this name, so it has to exist before the draw runs.
    GroupDef* box = vtrtest::kitCube(kCollisionBoxModel, 8);   // 16 a side
    (void)box;
    editSetCollisionBoxDrawHook([](const GroupDef*, const float mat[4][3], uint32_t tint1, uint32_t) {
        drawnScale.push_back(mat[0][0]);
        EXPECT_EQ(tint1, kCollisionBoxTint1);
    });
    s.isEditing = true;
    // Emptied first, so that the call below works only if the install has filled the hook.
    gfxUpperHooks().editorDraw3D = nullptr;
    editPromptInstall();
    gfxUpperHooks().editorDraw3D();   // the view's 3-D editor pass
    s.isEditing = false;
    ASSERT_EQ(drawnScale.size(), 1u);
    // The model is 16 wide and the typed size is 12.5, so the x scale is 12.5 / 16 = 0.78125. The
    // draw thus uses the size as typed, before it is confirmed.
    EXPECT_FLOAT_EQ(drawnScale[0], 12.5f / 16.0f);

    editVolumeSizeOk();
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    // The order inside the OK step matters: the message takes the typed 12.5 first, and the def
    // gets its old 4 back afterwards.
    EXPECT_FLOAT_EQ(sent(0).f(kOffVolumeSize), 12.5f);
    EXPECT_FLOAT_EQ(t->def->volumeSize[0], 4.0f) << "the server's answer brings the new size";
    // Window numbers start at 1 and slots at 0. OK only asks for the close, so the test destroys
    // the window itself, and that clears the window number and the request.
    EXPECT_TRUE(editorUISlot(v.window - 1)->closeRequested);
    editorUIWindowDestroy(v.window);
    EXPECT_EQ(v.window, 0);
    EXPECT_EQ(s.boxscale, 0);
    gfxUpperHooks().editorDraw3D = nullptr;
}

TEST_F(EditPrompts, SoundFindCyclesThroughTheShownEmitters) {
    DefTracker* a = selectGroup("grpHumA", "_sound", 0, kGroupStateSound);
    DefTracker* b = selectGroup("grpHumB", "_sound", 0, kGroupStateSound, 40);
    DefTracker* c = selectGroup("grpHumC", "_sound", 0, kGroupStateSound, 80);
    editSelRemoveAt(2);
    editSelRemoveAt(1);
    editSelRemoveAt(0);
    editSetHidden(b, true);
    editPromptInstall();
    const int saved = g_gameVars.soundInfo;
    // The emitters are gathered while this is on, and the old value is put back because it is
    // shared with other code.
    g_gameVars.soundInfo = 1;
    editSoundRequestsStep();
    // The hidden emitter is in the list too; it is left out later, when one is picked.
    ASSERT_EQ(editFoundSounds().size(), 3u);
    std::vector<DefTracker*> picked;
    for (int i = 0; i < 3; ++i) {
        editState().soundfind = 1;
        editSoundRequestsStep();
        ASSERT_EQ(editSel().count, 1);
        picked.push_back(editSel().entries[0].tracker);
    }
    g_gameVars.soundInfo = saved;
    // The picks fit a counter that goes up by one per request: 1 falls on the hidden B and moves
    // on to C, 2 is C itself, and 3 wraps round to A.
    EXPECT_EQ(picked, (std::vector<DefTracker*>{c, c, a})) << "from the counter on, the hidden one passed over";
    // A group closed in the world takes its emitters out of the list (through the world's table).
    GroupDef* outer = vtrtest::kitCube("grpOuterHum", 8);
    vtrtest::kitPlace(outer, b->def, 0, 0, 0);
    vtrtest::kitFinish(outer);
    DefTracker* holder = vtrtest::kitRoot(outer, 120, 0, 0);
    trackerOpen(holder);
    editFoundSoundsRefresh();
    // Three roots and the child of the opened group, which shares grpHumB's def but has a tracker
    // of its own.
    ASSERT_EQ(editFoundSounds().size(), 4u);
    // No refresh follows. Closing the group ends its children's trackers, so the list has to drop
    // them at that moment or it would keep pointers to them.
    trackerClose(holder);
    EXPECT_EQ(editFoundSounds().size(), 3u);
    for (const EditFoundSound& f : editFoundSounds()) EXPECT_NE(f.tracker->parent, holder);
    editWaitForServer(2);
    EXPECT_TRUE(editFoundSounds().empty()) << "a wait empties the list";
    editServerReplied();
    editSetHidden(b, false);
    editUpdateSlots() = EditUpdateSlots{};
    gfxUpperHooks().editorDraw3D = nullptr;
}

// The frame's steps through the editor's update, as installed at start-up.
TEST_F(EditPrompts, TheFrameRunsTheInstalledSteps) {
    // Starts from empty slots, so the update runs what this test installs and nothing left by
    // another.
    editUpdateSlots() = EditUpdateSlots{};
    editPromptInstall();
    editPromptInstall();   // twice: still one step
    DefTracker* t = selectGroup("grpFog", "_x", kGroupContentFog);
    t->def->fogSpeed = 3;
    scripted().answers.push_back("0");
    editState().fogspeed = 1;
    editUpdate();
    ASSERT_EQ(names(), std::vector<std::string>{"updatetracker"});
    EXPECT_FLOAT_EQ(sent(0).f(kOffFogSpeed), 0.001f);
    EXPECT_EQ(scripted().prompts.size(), 1u);
    gfxUpperHooks().editorDraw3D = nullptr;
    editUpdateSlots() = EditUpdateSlots{};
}

}  // namespace
