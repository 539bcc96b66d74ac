// The sound index, the instance groups, both caches and the reload of changed sound files.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "file/foldercache.h"
#include "platform/thread.h"
#include "program/sounddefs.h"
#include "sound/oggdecode.h"
#include "soundfixture.h"

namespace {

using soundtest::recorded;

// With the program's reader of the group definitions installed, as the program installs it.
class SoundIndex : public soundtest::SoundFolder {
protected:
    // Installs the group reader before any test calls start(), because the definitions are read
    // during that load. A test that wants another host replaces this one before its own start().
    void SetUp() override {
        SoundFolder::SetUp();
        SoundHost host;
        host.loadGroupDefs = &progLoadSoundDefs;
        host.freeGroupDefs = &progFreeSoundDefs;
        sndSetHost(host);
    }
};

// A sound's name is its file name without the last extension, matched without regard to case, and
// the folders above it play no part in the lookup. The flags come from the path: a name ending in
// "_loop" loops, and the file under Music gets the music flag as well.
TEST_F(SoundIndex, FilesAreFoundByNameWithTheirFlags) {
    writeOgg("sound/ogg/Interface/Click.ogg");
    writeOgg("sound/ogg/Music/Town/Veraviri_Theme_loop.ogg");
    // The bare suffix counts as a looping name, while "loop" in the next file lacks the underscore
    // and does not.
    writeOgg("sound/ogg/Fx/_loop.ogg");
    writeOgg("sound/ogg/Fx/loop.ogg");
    writeOgg("sound/ogg/Fx/Rain_LOOP.OGG");
    // Only the last extension is cut, so this one is found as "Ember.v2".
    writeOgg("sound/ogg/Fx/Ember.v2.ogg");
    writeText("sound/ogg/Fx/Notes.txt", "not a sound");
    // Has the right extension but lies outside sound/ogg, so it must not be indexed.
    writeOgg("sound/other/Stray.ogg");
    start();

    struct Case {
        const char* name;
        const char* path;  // null: not indexed
        uint8_t flags;
    };
    const Case cases[] = {
        {"Click", "sound/ogg/Interface/Click.ogg", 0},
        {"click", "sound/ogg/Interface/Click.ogg", 0},
        {"Veraviri_Theme_loop", "sound/ogg/Music/Town/Veraviri_Theme_loop.ogg", kSndFileLoop | kSndFileMusic},
        {"_loop", "sound/ogg/Fx/_loop.ogg", kSndFileLoop},
        {"loop", "sound/ogg/Fx/loop.ogg", 0},
        {"Rain_LOOP", "sound/ogg/Fx/Rain_LOOP.OGG", kSndFileLoop},
        {"Ember.v2", "sound/ogg/Fx/Ember.v2.ogg", 0},
        {"Notes", nullptr, 0},
        {"Stray", nullptr, 0},
        {"Unheard", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundFile* f = sndFindSoundFile(c.name);
        if (!c.path) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(sndFindSound(c.name), -1);
            EXPECT_FALSE(sndIsLooping(c.name));
            continue;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->path, c.path);
        EXPECT_EQ(f->flags, c.flags);
        EXPECT_EQ(sndIsLooping(c.name), (c.flags & kSndFileLoop) != 0);
        // nameOffset leads to the file name inside path, with its extension still on, unlike the
        // name used for lookup.
        EXPECT_STREQ(f->path + f->nameOffset, std::strrchr(c.path, '/') + 1);
        EXPECT_EQ(f->data, nullptr) << "nothing is read at start-up";
        EXPECT_FLOAT_EQ(f->volume, 1.0f);
    }
    // The index is still loaded here; the setting alone makes lookups answer as if the sound were
    // unknown.
    sndSettings().noaudio = 1;
    EXPECT_EQ(sndFindSound("Click"), -1);
    EXPECT_FALSE(sndIsLooping("Veraviri_Theme_loop"));
}

TEST_F(SoundIndex, TheSecondOfTwoNamesIsReportedAndNeverFound) {
    writeOgg("sound/ogg/A/Gust.ogg");
    writeOgg("sound/ogg/B/Gust.ogg");
    start();
    const SoundFile* f = sndFindSoundFile("Gust");
    ASSERT_NE(f, nullptr);
    const std::string first = f->path;
    // Which folder is scanned first is not assumed: the test asks which file won the name and
    // takes the other as the duplicate.
    const std::string second = first == "sound/ogg/A/Gust.ogg" ? "sound/ogg/B/Gust.ogg" : "sound/ogg/A/Gust.ogg";
    EXPECT_EQ(sndFileCount(), 2) << "the second stays in the index, unreachable by name";
    EXPECT_TRUE(errors_.saw("duplicate sound Gust\n 1st " + first + "\n 2nd " + second + "\n"));
    EXPECT_EQ(linesWith("ERRORLOG FILEERROR: " + first), 1);
    EXPECT_EQ(linesWith("ERRORLOG FILEERROR: " + second), 1);
}

TEST_F(SoundIndex, APathTooLongForItsFieldIsRefusedWhole) {
    // The folder part is 10 + 60 + 1 = 71 characters. With ".ogg" that leaves 4 letters for a path
    // of 79 and 5 for one of 80.
    const std::string folder = "sound/ogg/" + std::string(60, 'd') + "/";
    // 79 characters fit the field; 80 would have to be cut.
    const std::string fits = folder + std::string(79 - folder.size() - 4, 'f') + ".ogg";
    const std::string tooLong = folder + std::string(80 - folder.size() - 4, 'g') + ".ogg";
    ASSERT_EQ(fits.size(), 79u);
    writeOgg(fits);
    writeOgg(tooLong);
    start();
    EXPECT_NE(sndFindSound(std::string(79 - folder.size() - 4, 'f').c_str()), -1);
    EXPECT_EQ(sndFindSound(std::string(80 - folder.size() - 4, 'g').c_str()), -1);
    // A count of 1 shows that the long path was not indexed under a cut name either.
    EXPECT_EQ(sndFileCount(), 1);
    EXPECT_TRUE(errors_.saw("sound path too long"));
}

TEST_F(SoundIndex, GroupsComeFromTheDefinitions) {
    writeOgg("sound/ogg/Click.ogg");
    writeOgg("sound/ogg/Clack.ogg");
    writeOgg("sound/ogg/Hum_loop.ogg");
    writeText("sound/defs/interface.def",
              "Group Clicks\n{\n\tmaxInstances 300\n\tSounds Click Clack Missing\n}\n"
              "Group Hums\n{\n\tSounds Hum_loop\n}\n"
              "Group Quiet\n{\n\tmaxInstances -4\n\tSounds Clack\n}\n");
    // Set before start(), which reads the definitions and logs the message checked at the end.
    sndSettings().soundInfo = 1;
    start();
    ASSERT_EQ(sndGroupCount(), 3);
    struct Case {
        const char* sound;
        const char* group;
        int maxInstances;
    };
    // Clack is in two groups: the later one wins. Limits clamp to 0..255; unset is 1.
    const Case cases[] = {{"Click", "Clicks", 255}, {"Clack", "Quiet", 0}, {"Hum_loop", "Hums", 1}};
    for (const Case& c : cases) {
        const SoundFile* f = sndFindSoundFile(c.sound);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->group, nullptr) << c.sound;
        EXPECT_STREQ(f->group->name, c.group);
        EXPECT_EQ(f->group->maxInstances, c.maxInstances);
        // The count is of instances playing, and nothing has been played yet.
        EXPECT_EQ(f->group->count, 0);
    }
    // Only the unknown name is skipped: Click, listed in the same group, was still assigned to it
    // above.
    EXPECT_EQ(linesWith("ERROR: Sound instance group \"Clicks\" references unknown sound name \"Missing\".  Ignoring."),
              1);
}

// Here the reader is installed but finds no definitions, which costs one message and the groups,
// not the index.
TEST_F(SoundIndex, SoundWorksWithoutDefinitions) {
    writeOgg("sound/ogg/Click.ogg");
    start();
    EXPECT_EQ(linesWith("Failed to load sound/defs!"), 1);
    EXPECT_EQ(sndGroupCount(), 0);
    EXPECT_NE(sndFindSound("Click"), -1);
}

TEST_F(SoundIndex, WithoutAReaderThereAreNoGroups) {
    writeOgg("sound/ogg/Click.ogg");
    writeText("sound/defs/interface.def", "Group Clicks\n{\n\tSounds Click\n}\n");
    // Takes away the reader that SetUp() installed, so the definitions written above are never
    // read.
    sndSetHost(SoundHost{});
    start();
    EXPECT_EQ(sndGroupCount(), 0);
    EXPECT_EQ(sndFindSoundFile("Click")->group, nullptr);
    EXPECT_EQ(linesWith("Failed to load sound/defs!"), 0) << "nothing failed: nothing was asked";
}

TEST_F(SoundIndex, TheByteCacheUnloadsTheLeastRecentlyUsed) {
    // The last argument sets the file's size in bytes, so the totals below are exact: three files
    // make 15000.
    writeOgg("sound/ogg/Old.ogg", 1000, 5000);
    writeOgg("sound/ogg/Mid.ogg", 1000, 5000);
    writeOgg("sound/ogg/New.ogg", 1000, 5000);
    start();
    SoundFile* old = sndFindSoundFile("Old");
    SoundFile* mid = sndFindSoundFile("Mid");
    SoundFile* fresh = sndFindSoundFile("New");
    const uint32_t stamps[] = {10, 20, 30};
    SoundFile* files[] = {old, mid, fresh};
    for (int i = 0; i < 3; ++i) {
        // sndLoadSoundData() hands back the data and the caller stores it in the file, which is
        // where the trim looks for it.
        files[i]->data = sndLoadSoundData(files[i]);
        // Stamped by hand, so the order of unloading does not depend on how fast the test runs.
        files[i]->lastUsed = stamps[i];
        ASSERT_EQ(files[i]->data->size, 5000);
    }
    // Kept: the oldest, as the file just loaded would be. Unloaded: the next oldest, until the
    // total is below the limit.
    sndTrimDataCache(12000, old);
    // Unloading Mid brings 15000 bytes down to 10000, which is below 12000, so New stays. Old has
    // the lowest stamp and survives only because it was passed as the file to keep.
    EXPECT_NE(old->data, nullptr);
    EXPECT_EQ(mid->data, nullptr);
    EXPECT_NE(fresh->data, nullptr);
    EXPECT_EQ(sndLoadedCount(), 2);
    // The playback side is told the index of each unloaded file, so it can let go of what it holds
    // for it.
    EXPECT_EQ(recorded().released, std::vector<int>{sndFindSound("Mid")});

    sndTrimDataCache(10000, nullptr);
    EXPECT_EQ(old->data, nullptr) << "10000 bytes are not below a 10000-byte limit";
    // A total of 0 is still not below a limit of 0, so this trim has to end by running out of
    // files.
    sndTrimDataCache(0, nullptr);
    EXPECT_EQ(sndLoadedCount(), 0);
    EXPECT_EQ(fresh->data, nullptr);
}

TEST_F(SoundIndex, AFileGoneBeforeItsFirstPlayLoadsEmpty) {
    writeOgg("sound/ogg/Fleeting.ogg");
    start();
    // The file is in the index by now but its bytes have not been read, so the loss shows only at
    // the load below.
    std::remove("data/sound/ogg/Fleeting.ogg");
    SoundFile* f = sndFindSoundFile("Fleeting");
    ASSERT_NE(f, nullptr);
    f->data = sndLoadSoundData(f);
    // A failed load still gives a data record, with null bytes and size 0, so a non-null data
    // pointer does not mean there is anything to decode. The decoder and the PCM cache must both
    // turn such a record away.
    EXPECT_EQ(f->data->bytes, nullptr);
    EXPECT_EQ(f->data->size, 0);
    SoundStream stream;
    stream.data = f->data;
    EXPECT_FALSE(oggInitDecoder(&stream));
    sndOfferPcmCache(f->data);
    EXPECT_EQ(f->data->pcm, nullptr);
}

// The threshold is maxOggToPcm plus a fifth of it for each start this minute (the current one
// counted): 48000 bytes at the first start, 56000 at the second.
TEST_F(SoundIndex, SmallFilesPlayedOftenAreKeptDecoded) {
    struct Case {
        size_t size;
        int plays;
        bool cached;
    };
    // The base is 40000 bytes and a fifth of it is 8000, so the limit is 40000 + 8000 * plays, and
    // a file of exactly that size is still kept. The same 56000 bytes are refused at one play and
    // kept at two.
    const Case cases[] = {{48000, 1, true}, {48001, 1, false}, {56000, 1, false}, {56000, 2, true}, {56001, 2, false}};
    int n = 0;
    for (const Case& c : cases) writeOgg("sound/ogg/Case" + std::to_string(n++) + ".ogg", 4000, c.size);
    start();
    // Counts again from 0, so each case meets the file written for it above.
    n = 0;
    for (const Case& c : cases) {
        SoundFile* f = sndFindSoundFile(("Case" + std::to_string(n++)).c_str());
        ASSERT_NE(f, nullptr);
        f->data = sndLoadSoundData(f);
        ASSERT_EQ(size_t(f->data->size), c.size);
        // Stands in for the starts of this minute, as no voice is started here.
        f->data->playsThisMinute = c.plays;
        sndOfferPcmCache(f->data);
        EXPECT_EQ(f->data->pcm != nullptr, c.cached) << c.size << " bytes, " << c.plays << " plays";
        if (c.cached) {
            // 4000 frames * 1 channel * 2 bytes; the size of the Ogg file has no part in it.
            EXPECT_EQ(f->data->pcmBytes, 8000) << "4000 mono frames";
            EXPECT_EQ(f->data->pcmRate, 22050);
            EXPECT_EQ(f->data->pcmChannels, 1);
        }
    }
}

TEST_F(SoundIndex, ThePcmBudgetEvictsTheOldestNotPlaying) {
    // 40000 mono frames decode to 80000 bytes of PCM each, so any two together exceed the budget.
    for (const char* name : {"First", "Second", "Third"}) writeOgg(std::string("sound/ogg/") + name + ".ogg", 40000);
    sndSettings().maxPcmCacheMB = 0.1f;  // 104857 bytes: one 80000-byte decode fits
    start();
    SoundFile* first = sndFindSoundFile("First");
    SoundFile* second = sndFindSoundFile("Second");
    SoundFile* third = sndFindSoundFile("Third");
    for (SoundFile* f : {first, second, third}) {
        f->data = sndLoadSoundData(f);
        f->data->playsThisMinute = 1;
    }
    sndOfferPcmCache(first->data);
    ASSERT_NE(first->data->pcm, nullptr);
    first->data->refs = 1;  // a voice plays it: its PCM stays
    // The two decodes make 160000 bytes, over the budget. First is in use, so Second gives up its
    // own PCM at once.
    sndOfferPcmCache(second->data);
    EXPECT_NE(first->data->pcm, nullptr);
    EXPECT_EQ(second->data->pcm, nullptr) << "the only candidate was the one just decoded";
    // With no voice on it, First can be evicted, which makes room for Third.
    first->data->refs = 0;
    sndOfferPcmCache(third->data);
    EXPECT_EQ(first->data->pcm, nullptr);
    // Only the PCM goes and its byte count returns to 0; the record with the file's Ogg bytes
    // remains.
    EXPECT_EQ(first->data->pcmBytes, 0);
    EXPECT_NE(third->data->pcm, nullptr);
}

TEST_F(SoundIndex, ChangedFilesAskForOneReload) {
    writeOgg("sound/ogg/Click.ogg");
    start();
    struct Case {
        const char* path;
        bool reload;
    };
    const Case cases[] = {
        {"sound/defs/interface.def", true},
        {"sound/ogg/Click.ogg", true},
        {"sound/ogg/_work/Click.ogg", false},
        {"sound/scripts/zone.txt", false},
    };
    for (const Case& c : cases) {
        sndFileChanged(c.path, kFolderCacheReasonUpdated);
        // Taking the request also clears it, so the next case starts with none pending.
        EXPECT_EQ(sndTakeReloadRequest(), c.reload) << c.path;
        EXPECT_FALSE(sndTakeReloadRequest()) << "answered once";
    }
    // Script files go to a list of their own instead of asking for a sound reload. The file under
    // _work is in neither.
    EXPECT_EQ(sndTakeScriptReloads(), std::vector<std::string>{"sound/scripts/zone.txt"});
    EXPECT_EQ(linesWith("ERRORLOG FILERELOAD: sound/defs/interface.def"), 1);

    // Through the folder cache's watch: a new file under "sound" asks for the reload, which
    // then finds it.
    writeOgg("sound/ogg/Chime.ogg");
    // The watch reports in its own time, so this polls for about a second. The loop's condition
    // consumes the request when it comes, and FAIL() leaves the test if it does not.
    for (int i = 0; i < 200 && !sndTakeReloadRequest(); ++i) {
        FolderCacheProcessChanges();
        if (i == 199) FAIL() << "the change was never seen";
        threadSleepMs(5);
    }
    // Taking the request rebuilds nothing by itself; this call does, and only then is the new name
    // found.
    sndReloadAll();
    EXPECT_NE(sndFindSound("Chime"), -1);
}

}  // namespace
