// The image server mode: costume CSV files dropped into a source folder become character
// pictures (TGA and JPEG) in a destination folder, and the CSV moves to "processed" or
// "failed"; also the CSV reader and writer behind "save_csv" and "load_csv". It joins the
// costume records and the player, which the graphics frame does not reach, with the frame's
// portraits and JPEG writer, so it is the program's own.
#pragma once

#include <cstdint>
#include <string>

struct Costume;

inline constexpr int kImageServerParts = 30;
inline constexpr int kImageServerTexts = 300;
inline constexpr int kImageServerTextSize = 32;  // a part text keeps 31 characters
inline constexpr int kImageServerFields = 44;
inline constexpr int kImageServerFieldsNoIndex = 43;
inline constexpr int kImageServerMaxSide = 4096;
inline constexpr int kImageServerStartFrame = 5;
inline constexpr float kImageServerRescanSeconds = 5;
inline constexpr int kImageServerFreeGeometryEvery = 50;
inline constexpr float kImageServerFemScale = 0.8741258741258742f;
inline constexpr float kImageServerFullBodyDistance = 11264;

struct ImageServerParams {
    int32_t width, height;
    uint32_t bgColor;
    char bgTexture[256];
    char outputName[260];  // a plain file name, never a path
    char caption[200];
    int32_t headshot;
    int32_t deleteCsv;
};
void imageServerParamsDefaults(ImageServerParams* params);

// The part texts of one file, emptied before each file; a text longer than 31 characters is
// cut.
struct ImageServerTextPool {
    char texts[kImageServerTexts][kImageServerTextSize];
    int used;
};

// Reads the CSV file into the costume (and the parameters, when given). With a pool the file is
// read as the server reads it: 43-field lines fail and part texts go into the pool; without, as
// "load_csv" reads it (texts interned). The number of lines read; 1 after a COSTUMENAME or the
// part-count warning; 0 for a missing or empty file or a malformed part line.
int imageServerParseParams(ImageServerTextPool* pool, Costume* costume, ImageServerParams* params,
                           const char* path);
// One line per part with a geometry; 1 when the whole file was written.
int imageServerWriteCsv(const Costume* costume, const char* path);
// The same lines as text.
std::string imageServerCsvText(const Costume* costume);

// The picture's path for a CSV below the source folder: the destination folder followed by the
// CSV's path below the source, ".csv" replaced by ".tga" (".jpg" with "notga"); its folders
// made. False when the CSV does not lie below the source folder.
bool imageServerOutputPath(const char* source, const char* csvPath, const char* destination, std::string* out);

// Renders the costume and writes the pictures (each whole: a temporary file renamed into
// place). False when no picture could be made or a wanted file could not be written.
bool imageServerMakeImage(Costume* costume, const ImageServerParams* params, const char* outputPath);
// One CSV: read, pictured, then moved to the source folder's "processed" (or "failed") folder
// or, with DELETECSV and only after success, deleted. True when the pictures were written.
bool imageServerProcessFile(const char* name, const char* fullPath, const char* outputPath);

// "imageServer": the source and destination folders, each resolved; refused (false, with a
// console line) unless both exist and neither lies inside the other.
bool imageServerStart(const char* source, const char* destination);
bool imageServerRunning();
// The main loop's step while the mode is on.
void imageServerRun();
// The renderer of a picture (tests put their own; null: the image renderer of the portraits).
using ImageServerRenderer = uint8_t* (*)(Costume* costume, const ImageServerParams* params);
void imageServerSetRenderer(ImageServerRenderer renderer);
// Files processed since the start; the mode switched off and the counts reset (tests).
int imageServerFilesProcessed();
void imageServerStop();

// "save_csv" and "load_csv" on the player's costume.
void imageServerCostumeCsv(const char* file, bool load);

// Start-up: the console's "imageServer", "save_csv" and "load_csv", the shell's mode test and
// the frame loop's step.
void imageServerInstall();
