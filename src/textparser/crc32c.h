// CRC-32C of bytes, and the checksum of file paths that ignores letter case and slash direction
// (the keys of power and character data).
#pragma once

#include <cstdint>

// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78), started from 0 and not inverted at the
// end: "abc" gives 0x562F9CCD, where the published check form (all ones in and out) gives
// 0x364B3FB7. Stored keys depend on this form.
uint32_t crc32cUpdate(int length, const void* bytes);
// 0 for a null or empty path; otherwise crc32cUpdate of the path with 'A'-'Z' lower-cased and
// every '\' made '/'.
uint32_t fileNameCrc(const char* path);
