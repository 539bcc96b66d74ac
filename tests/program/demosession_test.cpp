// A session with entities recorded with "demorecord" and played back with "-demoplay": the
// recorder reads the entities through the program's own installs, and playback makes them again
// with their looks, places, moves and hit points.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "app/cmdparse.h"
#include "app/demo.h"
#include "app/entry.h"
#include "character/character.h"
#include "anim/seqinst.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entappear.h"
#include "entity/entpos.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "program.h"
#include "support/world/animwriter.h"
#include "support/textparser/databin.h"

namespace {

using namespace clienttest;
using vtrtest::AnimFileDesc;
using vtrtest::AnimTrackDesc;
using vtrtest::animWriteFile;

constexpr int kCritterId = 42;

AnimTrackDesc track(int bone, int frames) {
    AnimTrackDesc t;
    t.boneId = int8_t(bone);
    t.flags = kAnimRotFull | kAnimPosFull;
    for (int f = 0; f < frames; ++f) {
        t.rotations.push_back({0, 0, 0, 1});
        t.positions.push_back({0, float(bone), 0});
    }
    return t;
}

void putAnim(vtrtest::TempDir& dir, const std::string& name, int frames, bool skeleton) {
    AnimFileDesc desc;
    desc.name = name;
    desc.baseName = skeleton ? name : std::string("VEKKORI/SKEL");
    desc.length = float(frames - 1);
    desc.tracks.push_back(track(kBoneHips, frames));
    desc.tracks.push_back(track(kBoneWaist, frames));
    if (skeleton) {
        desc.hasHierarchy = true;
        desc.hierarchy.root = 0;
        desc.hierarchy.entries = {{1, -1, kBoneHips}, {-1, -1, kBoneWaist}};
    }
    dir.write(std::string("data/") + kAnimFolder + name + ".anim", animWriteFile(desc));
}

// Text definitions turned into the cache the loader reads, as the data tool makes it.
template <class Root>
void makeBin(vtrtest::TempDir& dir, const ParseTableRow* table, const char* folder, const char* ending,
             const char* bin, void (*each)(Root*) = nullptr) {
    ASSERT_TRUE(vtrtest::writeDataBin<Root>(table, folder, ending, dir.file(std::string("data/bin/") + bin), each));
}

void preprocessAll(SequencerList* list) {
    for (int i = 0; list->sequencers && i < eaSize(&list->sequencers); ++i) seqPreprocessSequencer(list->sequencers[i]);
}

// The entity type "Vekkori" on a sequencer with a standing and a walking move.
void writeSequencerData(vtrtest::TempDir& dir) {
    putAnim(dir, "VEKKORI/SKEL", 2, true);
    putAnim(dir, "VEKKORI/STAND", 31, false);
    putAnim(dir, "VEKKORI/WALK", 21, false);
    dir.write("data/sequencers/vekkori.txt",
              "Sequencer\nTypeDef Vekkori\nBaseSkeleton vekkori/skel\nTypeDefEnd\n"
              "Move Idle\nType Vekkori\nAnim vekkori/stand 0 0\nTEnd\nMEnd\n"
              "Move Walk\nType Vekkori\nAnim vekkori/walk 0 0\nTEnd\nMEnd\nSeqEnd\n");
    makeBin<SequencerList>(dir, ParseSequencerList, "sequencers", ".txt", "sequencers.bin", &preprocessAll);
    dir.write("data/ent_types/vekkori.txt", "Type\nSequencer vekkori.txt\nSequencerType Vekkori\nEnd\n");
    makeBin<EntTypeList>(dir, ParseEntTypeList, "ent_types", ".txt", "ent_types.bin");
}

const char* typeName(Entity* e) {
    const EntSeqData* d = entSeqData(e->seq);
    return d && d->type ? d->type->name : "";
}

const char* moveName(Entity* e) {
    const EntSeqData* d = entSeqData(e->seq);
    const EntSeqMove* m = d ? entSeqMove(e->seq, d->curMove) : nullptr;
    return m && m->name ? m->name : "";
}

int moveIndex(Entity* e, const char* name) {
    for (int i = 0; i < entSeqMoveCount(e->seq); ++i)
        if (const EntSeqMove* m = entSeqMove(e->seq, i); m && m->name && nocase::equal(m->name, name)) return i;
    return -1;
}

// The look's name as the definitions spell it (the loader keeps it upper case).
std::string lookOf(Entity* e) {
    std::string name = typeName(e);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// What the child sees after a playback step: the critter with its look, move, place and hit
// points, and the player.
void noteWhatPlays() {
    static void (*const step)() = svcShell().demoCheckPlay;
    ShellServices shell = svcShell();
    shell.demoCheckPlay = [] {
        step();
        if (Entity* e = entFromId(kCritterId); e && e->pchar)
            std::fprintf(stderr, "critter %s %s %s %.2f %.2f %.0f/%.0f %s\n", e->name, lookOf(e).c_str(), moveName(e),
                         e->mat[3][0], e->mat[3][2], e->pchar->attrCur.fHitPoints, e->pchar->attrMax.fHitPoints,
                         demoDrivesEntity(e) ? "driven" : "free");
        if (Entity* p = entOwnPlayer(); p && p->serverId == ownplayer::kPlayerId)
            std::fprintf(stderr, "player \"%s\" %s\n", p->name, lookOf(p).c_str());
    };
    svcSetShell(shell);
}

// The command line names the demo; start-up's end runs the loop the program installed.
void playThroughTheLoop() {
    const char* argv[] = {"vtrclient", "-demoplay", "veraviri", "-demoloop", "2", "-demofps", "30", "-nopopup", "1"};
    runCommandLineCommands(9, const_cast<char**>(argv));
    noteWhatPlays();
    svcShell().demoPlayLoop();
}

class DemoSession : public Program {
protected:
    void TearDown() override {
        demoStop();
        // Playback holds the camera and stays on until the program exits; the next test needs
        // the camera back and plays no demo (a playing demo hides the developer overlays).
        svcDemo().cameraOverride(false);
        demoResetForTests();
        entClientFreeAll();
        fileResetForTests();
        Program::TearDown();
    }
    maptest::MapServer server;
};

TEST_F(DemoSession, ARecordingPlaysBackItsEntitiesWithTheirLooksPlacesAndMoves) {
    writeSequencerData(game);
    // The loading stage's sequencer steps.
    svcAnimation().loadStateBits();
    svcAnimation().loadGraphicsTrees();
    entTypeLoadAll();
    svcAnimation().loadSequencers();

    ownplayer::FullRest rest;
    rest.name = "Veraviri Ulanthe";
    Entity* me = enterGame(server, {}, rest);
    ASSERT_NE(me, nullptr);
    entSetSeqByName(me, "Vekkori");
    // A critter of the map server's, walking.
    Entity* critter = entCreate();
    critter->serverId = kCritterId;
    entFromServerId[kCritterId] = critter;
    entTypes[critter->slot].kind = kEntKindCritter;
    entInitPlayerVars(kEntKindCritter, critter);
    entCopyField(critter->name, kEntNameSize, "Zurvaneth");
    entSetSeqByName(critter, "Vekkori");
    ASSERT_NE(critter->seq, nullptr) << "the sequencer data loaded";
    const int walk = moveIndex(critter, "WALK");
    ASSERT_GE(walk, 0) << entSeqMoveCount(critter->seq) << " moves";
    entSvcSeq().setMoveImmediate(critter->seq, walk, 0, true);
    critter->curMove = walk;
    const Vec3 there = {10, 0, 5};
    entSetPos(critter, there);
    copyVec3(critter->netPos, there);
    ASSERT_NE(critter->pchar, nullptr);
    critter->pchar->attrCur.fHitPoints = 30;
    critter->pchar->attrMax.fHitPoints = 80;

    cmdParseDefault("demorecord veraviri");
    ASSERT_TRUE(demoIsRecording());
    for (int i = 0; i < 10; ++i) frame(server);
    cmdParseDefault("demostop");
    const std::string text = vtrtest::readFile(game.file("client_demos/veraviri.vtrdemo"));
    EXPECT_NE(text.find(std::to_string(kCritterId) + "  NEW Zurvaneth"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kCritterId) + "  SEQ VEKKORI"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kCritterId) + "  MOV Walk " + std::to_string(walk)), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kOwnServerId) + "   NEW \"Veraviri Ulanthe\""), std::string::npos) << text;
    EXPECT_NE(text.find("HPMAX 80.00"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(kOwnServerId) + "   Player"), std::string::npos) << text;
    leave();

    // A new session plays the demo: nothing of the recorded one is left. Start-up's end hands
    // over to the demo loop, which never returns: it plays in a child started afresh, at a fixed
    // rate, and the process ends after the second pass. The stand-in server sends no time, so
    // the recording is one instant: each pass ends at its first step and the next one makes the
    // entities again from the start. After each of the loop's playback steps the child notes
    // what it sees, calling the program's step first.
    entClientFreeAll();
    ASSERT_EQ(entFromId(kCritterId), nullptr);
    // The child ends in the exit routine, which runs no destructors: its own folders are made
    // inside one of this test's, which goes when the test ends.
    vtrtest::TempDir childFolders;
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    setenv("TMPDIR", childFolders.path().c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playThroughTheLoop(), testing::ExitedWithCode(0),
                "critter Zurvaneth vekkori Walk 10.00 5.00 30/80 driven\n"
                ".*player \"Veraviri Ulanthe\" vekkori");
    if (savedTmp.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", savedTmp.c_str(), 1);
}

}  // namespace
