// The sound index: every ".ogg" file under the data folders' "sound/ogg" tree by name, the
// loaded files with their byte and PCM caches, the instance groups of "sound/defs", and the
// reload of all of it when a file under "sound" changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SoundInstanceGroup;

inline constexpr size_t kSndPathSize = 80;       // a path from "sound/ogg" on, with its end
inline constexpr size_t kSndDataNameSize = 128;
inline constexpr uint8_t kSndFileLoop = 1;       // the base name ends in "_loop"
inline constexpr uint8_t kSndFileMusic = 2;      // the folder part contains "music"
inline constexpr int kSndNameTableSize = 1000;
inline constexpr int kSndMaxGroupInstances = 255;

// One loaded file (sound thread only once the index is built).
struct SoundData {
    uint8_t* bytes = nullptr;     // the whole file, or none when it could not be read
    int32_t size = 0;
    char name[kSndDataNameSize] = {};
    int32_t refs = 0;             // voices playing it
    int32_t lruStamp = 0;         // shared LRU counter at its last start or stop
    uint8_t* pcm = nullptr;       // the whole file decoded, or none
    int32_t pcmBytes = 0;
    int32_t pcmRate = 0;
    int32_t pcmChannels = 0;
    int32_t playsThisMinute = 0;
    int32_t serial = 0;
};

struct SoundFile {
    char path[kSndPathSize];      // "sound/ogg/.../name.ogg"
    SoundData* data;
    float volume;                 // 1.0, not used by playback
    uint32_t lastUsed;            // seconds since 2000 of its last start or hearing
    uint8_t flags;                // kSndFileLoop, kSndFileMusic
    uint8_t playing;              // channels playing it
    uint8_t nameOffset;           // where the file name starts in path
    SoundInstanceGroup* group;
};

struct SoundInstanceGroup {
    char* name;
    int maxInstances;             // 0..255 once loaded
    int count;                    // channels playing any of its sounds
    char** sounds;
};

// The instance groups of "sound/defs" as the host's reader gives them.
struct SoundDefs {
    SoundInstanceGroup** groups;
};

// Start-up: the index, the groups and the sound thread. Main thread, thread stopped.
void sndInit();
// Stops the thread and frees the index, the name table and the groups.
void sndFreeAll();
// sndFreeAll and sndInit now.
void sndReloadAll();
// The housekeeping step's check: true once after a change under "sound" asked for a reload.
bool sndTakeReloadRequest();

int sndFindSound(const char* name);   // -1 when unknown or with noaudio set
SoundFile* sndFindSoundFile(const char* name);
SoundFile* sndFileAt(int index);
int sndFileCount();
bool sndIsLooping(const char* name);

SoundData* sndLoadSoundData(SoundFile* file);
// Unloads least-recently-used files (never keep) until the loaded bytes are below limit.
void sndTrimDataCache(int64_t limitBytes, const SoundFile* keep);
void sndFreeSoundData(SoundData* data);
// At a voice start: keeps the file decoded when its size and recent plays allow.
void sndOfferPcmCache(SoundData* data);
int sndLoadedCount();
// The LRU counter the voices stamp their data with at each start and stop.
int32_t sndNextLruStamp();
SoundData* sndLoadedAt(int index);

// Reads the groups through the host, clamps their limits and tags their files (a later group
// wins); false, with a console line, when the host could read none.
bool sndLoadDefs();
int sndGroupCount();
SoundInstanceGroup* sndGroupAt(int index);

// The change callback for "sound/*" (registered by sndInit; tests call it directly).
void sndFileChanged(const char* path, int reason);


// Paths of changed sound scripts since the last call (the ambient code reloads them).
std::vector<std::string> sndTakeScriptReloads();

// Forgets the folder watch and the pending reloads (tests reset the file layer between them).
void sndFilesResetForTests();
