// Textures made at run time (atlas pages, portraits, sky, screen copies, the browser's page):
// texture records outside the name table and the budget, filled by the caller through render
// commands 15 and 16; their bytes are counted under "tex_gen".
#pragma once

#include <cstdint>

#include "renderer/texture.h"

BasicTexture* texGenNew(const char* name, int width, int height);
void texGenUpdate(uint32_t format, BasicTexture* texture, const void* pixels);
void texGenUpdateRGBA(const void* pixels, BasicTexture* texture);
void texGenSubImage(int width, int height, BasicTexture* texture, const void* pixels, int x, int y, uint32_t format);
void texGenCopyFromScreen(BasicTexture* texture, int x, int y, int width, int height);
// The embedded browser's page (its size and RGBA pixels) into its generated texture.
void texGenUpdateBrowser(BasicTexture* texture, int pageWidth, int pageHeight, const void* pixels);
void texGenFree(BasicTexture* texture);
void rdrDeleteTexture(int32_t glName);
// Bytes charged to "tex_gen" now (all generated textures together).
int64_t texGenChargedBytes();
