// Path fixes in place: slash direction, doubled slashes, file and folder parts, absolute paths.
#pragma once

#include <cstddef>

// Size of the path buffers of the Windows runtime that callers and data files are built on.
inline constexpr int kPathMax = 260;
inline constexpr int kPathInSubfolderSize = 280;

// Every '\' becomes '/', and a '/' directly after another is dropped, except within the first
// two characters, so a leading "//" (a network path) stays. Returns path; null stays null.
char* forwardSlashes(char* path);
// The same on a growable string, whose length follows the shortened text.
void estrForwardSlashes(char** handle);
// Every '/' becomes '\'.
char* backSlashes(char* path);
// Every run of '/' becomes one '/', leading ones too.
char* collapseDoubleSlashes(char* path);

// A path that starts with '/' or '\', or whose second character is ':', is copied as it is;
// any other is appended to base with one '/' between them. out holds kPathMax bytes; a longer
// result is cut.
char* makeAbsolutePath(const char* path, char* out, const char* base);

// The part after the last '/', or else after the last '\', or the whole path.
const char* getFileName(const char* path);
char* getFileName(char* path);
// The file-name part copied into out (size bytes, cut to fit) and cut at its last '.'.
char* getFileNameNoExt(char* out, int size, const char* path);
// Cuts the path at its last '/' or '\' in place; a bare drive ("C:") left over gets a '\'.
char* getDirectoryOnly(char* path);
// "folder/subfolder/name" for the path "folder/name", in a buffer of the calling thread that
// the next call overwrites (kPathInSubfolderSize bytes; longer results are cut).
const char* pathInSubfolder(const char* path, const char* subfolder);
// '/' becomes '\', trailing '\' are dropped, then a drive ("C:") and then leading '\', in a
// kPathMax-byte buffer of the calling thread that the next call overwrites.
const char* folderPathNormalize(const char* path);
