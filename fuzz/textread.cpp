// Fuzzes the text record reader: any text read into a record of numbers, texts, arrays, raw
// and pointed-to bytes, automatic fields and nested records (in place, optional, in arrays,
// one-line, and a table that holds itself), from a string, from an escaped token inside a
// longer text, or from a file of a scratch game folder that it may include files of, among
// them one whose contents come from the input too.
//
// The first byte picks the source (bits 0-1: string, escaped, file), bit 2 a callback that
// reports unknown keywords (else they end the record), bit 3 the define context. The input
// after that byte is the main text, and what follows its first 0x01 byte is "part.txt", which
// the text may include (with at most eight includes in the text and none in the part). Whatever was read: its written text reads back without a report and
// writes the same text again, and clearing the records frees everything (the leak checker sees
// the rest).
#include "core/earray.h"
#include "core/estring.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <strings.h>

namespace {

constexpr StaticDefine kRanks[] = {staticDefineIntRows(), staticDefineInt("Adept", 7),
                                   staticDefineInt("Novice", 1), staticDefineEnd()};

struct Line {
    int count;
    char* label;
};
const ParseTableRow kLine[] = {
    {"Count", TOK_INT | STRUCTPARAM, offsetof(Line, count), 0, nullptr, 0},
    {"Label", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Line, label), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

struct Node {
    char* name;
    int value;
    Node** children;
    Line* line;
};
extern const ParseTableRow kNode[];
const ParseTableRow kNode[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Node, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Value", TOK_INT, offsetof(Node, value), 3, nullptr, 0},
    {"Node", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Node, children), sizeof(Node), kNode,
     0},
    {"Line", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Node, line), sizeof(Line), kLine, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

struct Record {
    char* title;
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int32_t ranked;
    int64_t i64;
    float f32;
    float angle;
    char inPlace[12];
    char* text;
    char** names;
    char* path;
    char chars[5];
    unsigned char raw[7];
    int32_t blockSize;
    void* block;
    int32_t* ints;
    float* floats;
    int32_t fixed[3];
    uint32_t flags;
    uint32_t bits[2];
    uint8_t present;
    uint8_t colour[4];
    int32_t line;
    char* file;
    int32_t usedSize;
    uint32_t* used;
    Node inPlaceNode;
    Node* optional;
    Node** nodes;
    Line** lines;
};

const ParseTableRow kTable[] = {
    {"Record", TOK_IGNORE | kTokenInfoRowBit, sizeof(Record), 0, nullptr, 0},
    {"Title", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Record, title), 0, nullptr, 0},
    {"U8", TOK_U8, offsetof(Record, u8), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(Record, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Record, i32), 0, nullptr, 0},
    {"Ranked", TOK_INT, offsetof(Record, ranked), 0, kRanks, 0},
    {"I64", TOK_INT64, offsetof(Record, i64), 0, nullptr, 0},
    {"F32", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Record, f32), 0, nullptr, 0},
    {"Angle", TOK_DEGREES, offsetof(Record, angle), 0, nullptr, 0},
    {"InPlace", TOK_FIXEDSTRING, offsetof(Record, inPlace), 12, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Record, text), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(Record, path), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Record, chars), 5, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Record, raw), 7, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Record, block), offsetof(Record, blockSize),
     nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Record, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY, offsetof(Record, floats), 0, nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Record, fixed), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Record, flags), 0, kRanks, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Record, bits), 2, nullptr, 0},
    {"Present", TOK_BOOLFLAG, offsetof(Record, present), 0, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Record, colour), 4, nullptr, 0},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Record, i32), 0, nullptr, 0},
    {"Comment", TOK_IGNORE, 0, 0, nullptr, 0},
    {"LineNum", TOK_LINENUM, offsetof(Record, line), 0, nullptr, 0},
    {"File", TOK_CURRENTFILE_X | INDIRECT, offsetof(Record, file), 0, nullptr, 0},
    {"Used", TOK_USEDFIELD_X | INDIRECT, offsetof(Record, used), offsetof(Record, usedSize), nullptr,
     0},
    {"InPlaceNode", TOK_EMBEDDEDSTRUCT, offsetof(Record, inPlaceNode), sizeof(Node), kNode, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Record, optional), sizeof(Node), kNode, 0},
    {"Node", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Record, nodes), sizeof(Node), kNode,
     0},
    {"Line", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Record, lines), sizeof(Line), kLine,
     0},
    {},
};

std::filesystem::path g_folder;

void removeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

void put(const std::string& name, const std::string& bytes) {
    std::ofstream(g_folder / "data" / name, std::ios::binary) << bytes;
}

// Most inputs leave the included part as the last one had it: the disk is not touched then.
void putPart(const std::string& bytes) {
    static std::string last = "?";
    if (bytes == last) return;
    put("part.txt", bytes);
    last = bytes;
}

// The scratch data folder, made once, with records to include.
void setUpFolder() {
    if (!g_folder.empty()) return;
    g_folder = std::filesystem::temp_directory_path() /
               ("vtr-fuzz-textread-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(g_folder / "data");
    std::atexit(removeFolder);
    put("node.txt", "Node Included\n{\nValue 9\nLine 1 \"one line\"\n}\n");
    put("fields.txt", "I32 5\nNames a, \"b c\"\ninclude node.txt\n");
    put("loop.txt", "Node L\n{\ninclude loop.txt\n}\n");
    FolderCacheSetMode(kPigModeFileSystem);
    fileAddDataDir(("/" + (g_folder / "data").string()).c_str());
}

const char* lookup(const void*, const char* name) {
    if (std::strcmp(name, "Ovanu") == 0) return "12";
    if (std::strcmp(name, "Closing") == 0) return "}";
    if (std::strcmp(name, "Brace") == 0) return "{";
    return nullptr;
}

int includes(const std::string& text) {
    int n = 0;
    for (size_t i = 0; i + 7 <= text.size(); ++i)
        n += strncasecmp(text.c_str() + i, "include", 7) == 0;
    return n;
}

int reportUnknown(Tokenizer* tokenizer, const char*, void*) {
    return parserUnrecognizedToken(tokenizer);
}

std::string textOf(const Record* rec) {
    char* text = nullptr;
    ParserWriteTextString(&text, kTable, rec);
    std::string s(text, size_t(estrLength(&text)));
    estrDestroy(&text);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    if (size < 1 || size > (1u << 16)) return 0;
    setUpFolder();
    const uint8_t mode = data[0];
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t split = input.find('\x01');
    std::string text = input.substr(0, split);
    std::string part = split == std::string::npos ? "" : input.substr(split + 1);
    // The tokenizer bounds includes by depth and count, but a few files that include each
    // other many times still read megabytes: the input is limited to a few includes of its
    // own (the fixed files show nesting and self-inclusion), so that runs stay fast.
    if (includes(text) > 8 || includes(part) > 0) return 0;
    putPart(part);

    Record rec{};
    StructInitFields(sizeof rec, &rec, kTable);
    ParserUnknownTokenFn callback = (mode & 4) ? reportUnknown : nullptr;
    switch (mode & 3) {
        case 0:
            ParserReadText(text.c_str(), kTable, &rec);
            break;
        case 1: {
            const char* cursor = text.c_str();
            const char* before = cursor;
            bool read = ParserReadTextEscaped(&cursor, kTable, &rec);
            // The cursor stays, or moves just past the "&>" that ended the record read.
            fuzz::check(cursor == before ? !read
                                         : cursor - before >= 4 &&
                                               cursor <= before + text.size() &&
                                               std::strncmp(cursor - 2, "&>", 2) == 0);
            break;
        }
        default: {
            put("input.txt", text);
            if (Tokenizer* tok = tokenizerCreateFile("input.txt", true)) {
                if (mode & 8) tokenizerSetDefineContext(tok, lookup, nullptr);
                ParserReadTokenizer(tok, kTable, &rec, callback);
                tokenizerDestroy(tok);
            }
            break;
        }
    }

    // What the writer makes of any record reads back cleanly and is written the same again.
    std::string written = textOf(&rec);
    Record back{};
    StructInitFields(sizeof back, &back, kTable);
    parserClearErrorFlag();
    fuzz::check(ParserReadText(written.c_str(), kTable, &back));
    fuzz::check(!parserErrorFlag());
    fuzz::check(textOf(&back) == written);

    StructClearFields(kTable, &rec);
    StructClearFields(kTable, &back);
    parserClearErrorFlag();
    return 0;
}
