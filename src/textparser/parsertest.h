// The developers' round trip of the whole text parser on a built-in structure: text to record,
// record to file, file through the data-set loader and its bin file, table to schema and back,
// and text through the schema-built table. Every step prints its outcome on the console.
#pragma once

#include <cstdint>

// The files the run writes: the text files in a folder given as a disk path relative to the game
// folder ("./tmp"), the bin file in the data folder's "bin/".
inline constexpr const char* kParserTestText = "parsertest.txt";
inline constexpr const char* kParserTestBin = "parsertest.bin";
inline constexpr const char* kParserTestFromFile = "parsertest.fromfile.txt";
inline constexpr const char* kParserTestFromBin = "parsertest.frombin.txt";
inline constexpr const char* kParserTestSchema = "parsertest.schema.txt";
inline constexpr const char* kParserTestSchema2 = "parsertest.schema2.txt";
inline constexpr const char* kParserTestFromSchema = "parsertest.fromschema.txt";

// One line of the test block's one-line records.
struct ParserTestLine {
    int32_t number;
    char* text;
    float value;
};
struct ParserTestInts {
    int32_t* values;  // growing array
};
struct ParserTestBlock {
    uint32_t maskfield;
    float* floatarray;  // growing arrays from here on
    float testinitfloat;
    int32_t* intarray;
    char* definefield;
    ParserTestLine** singlelinestruct;
    ParserTestInts** structintarray;
    struct FunctionCallNode** functioncall;
};
struct ParserTestHolder {
    ParserTestBlock** blocks;
};

extern const struct ParseTableRow kParserTestRootTable[];

// "textparserdebug": runs every step; the holders keep the run's records until the next run.
// Answers how many steps failed.
int ParserRunSelfTest(const char* folder);
// The holders A, B and C of the last run (tests).
const ParserTestHolder* parserSelfTestHolder(int which);
// The two test texts.
const char* parserSelfTestText(int which);
// The holders emptied and the define contexts freed.
void parserSelfTestReset();
