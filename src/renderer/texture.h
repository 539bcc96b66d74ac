// The texture record of every ".texture" file, generated and text-on-texture texture, the pixel
// block a load yields, texture names and the table that owns file textures' names.
#pragma once

#include <cstddef>
#include <cstdint>

struct TexWord;
struct TexWordParams;
struct TexWordLoadInfo;

// BasicTexture flags.
inline constexpr uint32_t kTexAlpha = 0x1;
inline constexpr uint32_t kTexTga = 0x20;
inline constexpr uint32_t kTexDds = 0x40;
inline constexpr uint32_t kTexCubemapFlag = 0x200;
inline constexpr uint32_t kTexReplaceableFlag = 0x400;
inline constexpr uint32_t kTexBumpmapFlag = 0x800;
inline constexpr uint32_t kTexJpegFlag = 0x2000;
// What the header reader sets again on every read.
inline constexpr uint32_t kTexHeaderFlags = kTexAlpha | kTexTga | kTexDds | kTexBumpmapFlag | kTexJpegFlag;

// Load state of one copy (GL or RAW).
inline constexpr int kTexNotLoaded = 1;
inline constexpr int kTexLoading = 2;
inline constexpr int kTexLoaded = 4;

inline constexpr uint32_t kGlTexture2D = 0x0DE1;

// The pixels a load yields: mip levels back to back from the largest kept.
struct TexData {
    uint8_t* data;     // malloc'd; owned by whoever holds the record
    int32_t mip_count; // levels present after reduction (0: a single image)
    uint32_t format;   // a stored format code of the file format, or a GL pixel format
    int32_t width, height;
    int32_t size;      // bytes of data
};
void texDataFree(TexData* data);  // frees the pixels and clears the record

struct BasicTexture {
    const char* name;       // without folder and extension; file textures: the name table's key
    BasicTexture* actual;   // what is drawn in this one's place
    int32_t width, height;
    int32_t id;             // GL texture name, 0 while none
    uint32_t flags;         // kTex* above
    uint32_t trick_flags;   // the material trick's texture option bits with the name rules
    int32_t surface;        // state-bit number of the trick's surface, 0 without a trick
    uint32_t last_used[2];  // frame stamps: GL copy, RAW copy
    int32_t load_state[2];
    int32_t file_pos;       // where the payload starts in the file
    int32_t file_bytes;     // payload bytes
    const char* dirname;    // folder below "texture_library" (interned)
    uint32_t target;        // GL target
    float gloss;
    uint8_t* mip_cache;     // the header's small image, or null
    int32_t mip_cache_size;
    int32_t preview_id;
    TexData* raw_info;
    int32_t raw_refs;
    TexWord* texWord;
    int32_t orig_width, orig_height;
    TexWordParams* texWordParams;
    TexWordLoadInfo* texWordLoadInfo;  // a composited image not yet sent to GL
    uint32_t gl_flags;
    uint32_t use;
    int32_t memory[2];
    uint8_t cube_face;
    int32_t real_width, real_height;
};

// Texture names: a known extension at the end of the name is removed in place and answered as
// flags: ".tga" kTexTga, ".jpg" kTexJpegFlag, ".dds" and ".texture" kTexDds; any other ending
// (".TGA" included: extensions compare with case) stays and answers 0. Names shorter than 4
// characters stay as they are and count as kTexTga.
uint32_t texNameNormalize(char* name);

// The table of file texture names (40,000 entries, keys copied, any case), name -> texture.
inline constexpr int kTexNameTableSize = 40000;
// Adds the texture under its name unless the name is there; answers the table's copy of the
// key (the existing one when it was there).
const char* texNameTableAdd(const char* name, BasicTexture* texture);
BasicTexture* texNameTableFind(const char* name);
void texNameTableResetForTests();
