// The table registry, schema writing, and tables built from schemas: one row per column, sub-
// tables linked by name, rows laid out through their types' layout.
#include "textparser/parserschema.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

// ================= The table registry =======================================================

namespace {

constexpr int kRegistrySize = 100;
constexpr int kInfosPerBlock = 100;

// Entries are keyed by the address of a table's first row, not by its name or contents. The pool
// and the stash table are created together by the first registration, so a non-null g_registry
// also means that g_infoPool is ready.
StashTable g_registry = nullptr;
MemoryPool* g_infoPool = nullptr;

// Both tests are needed: an ordinary TOK_IGNORE row lacks the info bit, and the bit is looked at
// only on rows of that type.
bool isInfoRow(const ParseTableRow& row) {
    return tokenTypeOf(row.type) == TOK_IGNORE && (row.type & kTokenInfoRowBit);
}

// Has to run before a built table's memory is released. A later allocation could get the same
// address, and ParserTableInfo would then answer with the size and name of the table that is gone.
void forgetTableInfo(const ParseTableRow* table) {
    void* entry = nullptr;
    if (g_registry && stashRemovePointer(g_registry, table, &entry)) mpFree(g_infoPool, entry);
}

}  // namespace

// The first registration wins: a second call for the same table returns true but leaves the stored
// size and name alone. The name pointer is stored as given, so its text must live as long as the
// entry.
bool ParserRegisterTableInfo(const ParseTableRow* table, size_t size, const char* name) {
    if (!table) return false;
    if (!g_registry) {
        g_registry = stashTableCreateAddress(kRegistrySize, __FILE__, __LINE__);
        g_infoPool = createMemoryPool("ParseTableInfo", __FILE__, __LINE__);
        initMemoryPool(g_infoPool, sizeof(ParseTableInfo), kInfosPerBlock);
    }
    void* known = nullptr;
    if (stashFindPointer(g_registry, table, &known)) return true;
    auto* info = static_cast<ParseTableInfo*>(mpAlloc(g_infoPool));
    info->table = table;
    info->size = size;
    info->name = name;
    stashAddPointer(g_registry, table, info, false);
    return true;
}

// A registered entry takes precedence over an info row inside the table. Without an entry, row 0
// is used if it is an info row, whose subtable field then holds the ParseTableInfo rather than a
// table. Null means that neither exists.
const ParseTableInfo* ParserTableInfo(const ParseTableRow* table) {
    if (!table) return nullptr;
    ParseTableInfo* info = nullptr;
    if (g_registry && stashFindPointer(g_registry, table, &info)) return info;
    if (!parseRowIsEnd(table[0]) && isInfoRow(table[0]))
        return static_cast<const ParseTableInfo*>(table[0].subtable);
    return nullptr;
}

// ================= Schema records ===========================================================

namespace {

// A column is a single line because its END row is named "\n". Everything after the keyword is
// read as a list of function calls, so NAME(Level) becomes a node "NAME" with one child "Level",
// the shape that firstParam expects.
const ParseTableRow kColumnTable[] = {
    {"Options", TOK_FUNCTIONCALL_X | INDIRECT | EARRAY | STRUCTPARAM,
     offsetof(ParseInfoColumn, options), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

// A multi-line record: the schema name stands on the keyword's line and the Column lines between
// the braces. Columns are kept in file order, and a built table gets its rows in that order.
const ParseTableRow kParseInfoTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(ParseInfo, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Column", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParseInfo, columns),
     sizeof(ParseInfoColumn), kColumnTable, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Has no START or END row because it describes the top level of the file, which is a plain
// sequence of ParseInfo records.
const ParseTableRow kParseInfoDescriptorTable[] = {
    {"ParseInfo", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(ParseInfoDescriptor, infos),
     sizeof(ParseInfo), kParseInfoTable, 0},
    {},
};

// ================= Names of options =========================================================

namespace {

// One list serves both directions: describeRow writes the name of each set bit, and
// ColumnBuilder::option sets the bit for a name it reads. An entry added here is therefore both
// written and understood.
struct Flag {
    const char* name;
    uint32_t bit;
};

// In the order the writer emits them.
constexpr Flag kOptionFlags[] = {
    {"STRUCTPARAM", STRUCTPARAM},
    {"PRIMARY_KEY", PRIMARY_KEY},
    {"AUTO_INCREMENT", AUTO_INCREMENT},
    {"USEROPTIONBIT_1", USEROPTIONBIT_1},
    {"USEROPTIONBIT_2", USEROPTIONBIT_2},
    {"NO_TRANSLATE", NO_TRANSLATE},
    {"SERVER_ONLY", SERVER_ONLY},
    {"CLIENT_ONLY", CLIENT_ONLY},
    {"PERSIST", PERSIST},
    {"NO_TRANSACT", NO_TRANSACT},
    {"EARRAY", EARRAY},
    {"FIXED_ARRAY", FIXED_ARRAY},
    {"INDIRECT", INDIRECT},
    {"POOL_STRING", POOL_STRING},
};

// These bits belong to a row's format field, while those of kOptionFlags belong to its type, so
// the two lists must stay separate.
constexpr Flag kFormatFlags[] = {
    {"FORMAT_UI_LEFT", FORMAT_UI_LEFT},
    {"FORMAT_UI_RIGHT", FORMAT_UI_RIGHT},
    {"FORMAT_UI_RESIZABLE", FORMAT_UI_RESIZABLE},
    {"FORMAT_UI_NOTRANSLATE_HEADER", FORMAT_UI_NOTRANSLATE_HEADER},
    {"FORMAT_UI_NOHEADER", FORMAT_UI_NOHEADER},
    {"FORMAT_UI_NODISPLAY", FORMAT_UI_NODISPLAY},
};

// Index = value.
constexpr const char* kRoundingNames[] = {nullptr, "HUNDRETHS", "TENTHS", "ONES", "FIVES", "TENS"};
// Must equal the length of kRoundingNames, since it bounds both the lookup by name and the
// indexing by precision. Precisions 1 to 5 have names, and 0 means that no rounding is set.
constexpr int kRoundingCount = 6;

// The position is the stored format kind, so the order is part of the data: "IP" is 1 and "MBYTES"
// is 16. New names go at the end, together with a change of kFormatNameCount.
constexpr const char* kFormatNames[] = {
    nullptr,         "IP",      "KBYTES",   "FRIENDLYDATE", "FRIENDLYSS2000", "FRIENDLYCPU",
    "PERCENT",       "NOPATH",  "HSV",      "OBJECTID",     "KEY",            "TEXTURE",
    "UNSIGNED",      "DATESS2000", "BYTES", "MICROSECONDS", "MBYTES",
};
constexpr int kFormatNameCount = 17;

// The option that writes a row's param for each field meaning (none for the others).
const char* paramOptionName(int meaning) {
    // The same meanings are asked for by ColumnBuilder::option when it reads the word back, so a
    // new case here also needs a branch there.
    switch (meaning) {
        case FIELD_NUM_ELEMENTS:
            return "NUM_ELEMENTS";
        case FIELD_DEFAULT:
            return "DEFAULT";
        case FIELD_STRING_LENGTH:
            return "STRING_LENGTH";
        case FIELD_SIZE:
            return "SIZE";
        case FIELD_DEFAULT_STRING:
            return "DEFAULT_STRING";
        default:
            return nullptr;
    }
}

// Null entries are skipped, so index 0 of the two name lists can't be returned and a match is at
// least 1. Case is ignored, and -1 means no match.
int indexOfName(const char* const* names, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (names[i] && nocase::equal(names[i], name)) return i;
    return -1;
}

}  // namespace

// ================= Writing schemas ==========================================================

namespace {

// The text is copied, so a node doesn't depend on the table it describes. Zeroed memory makes
// children an empty array that eaPush can start from.
FunctionCallNode* newNode(const char* text) {
    auto* node = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
    node->text = strdup(text);
    return node;
}

void addOption(ParseInfoColumn* column, const char* name, const char* param = nullptr) {
    FunctionCallNode* node = newNode(name);
    if (param) eaPush(&node->children, newNode(param));
    eaPush(&column->options, node);
}

void addNumberOption(ParseInfoColumn* column, const char* name, intptr_t value) {
    // A 64-bit value needs at most 20 characters with its sign, plus the terminator, so 24 bytes
    // are enough.
    char number[24];
    std::snprintf(number, sizeof number, "%" PRIdPTR, value);
    addOption(column, name, number);
}

// Tables in the order they were first reached, each with its schema name.
struct TableNames {
    std::vector<const ParseTableRow*> order;
    std::unordered_map<const ParseTableRow*, std::string> names;

    // Names are paths from the first way a table is reached: a sub-table under field Pos of the
    // root is "root.Pos". The table is entered before its rows are followed, which is what ends
    // the recursion for a structure that contains itself. A table reached again keeps its first
    // name.
    void visit(const ParseTableRow* table, const std::string& name) {
        if (!table || names.count(table)) return;
        names.emplace(table, name);
        order.push_back(table);
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            if (tokenFieldMeaning(table, i, 1) != FIELD_SUBTABLE || !table[i].subtable) continue;
            visit(static_cast<const ParseTableRow*>(table[i].subtable),
                  name + "." + (table[i].name ? table[i].name : ""));
        }
    }
};

bool storesValue(const ParseTableRow& row) {
    const TokenTypeInfo* info = tokenTypeInfo(tokenTypeOf(row.type));
    return info && info->storage != 0;
}

// The row whose storage a REDUNDANTNAME row shares: the first other row with the same offset
// that is neither redundant itself nor a row without storage ("{", comments), or -1.
int sharedRow(const ParseTableRow* table, int row) {
    // Matching by offset works only among rows that have storage; a row such as "{" also carries
    // offset 0 and would otherwise be taken for the field at the start of the record.
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (i == row || (table[i].type & REDUNDANTNAME) || !storesValue(table[i])) continue;
        if (table[i].offset == table[row].offset) return i;
    }
    return -1;
}

// Turns one row into options in an order the reader depends on. The type name comes before the
// param and subtable options, because meaningFits checks those against the type set so far. When
// the type has no name the column keeps just its NAME option and the result is false.
bool describeRow(const ParseTableRow* table, int row, const TableNames& names,
                 ParseInfoColumn* column) {
    const ParseTableRow& r = table[row];
    if (r.name && r.name[0]) addOption(column, "NAME", r.name);
    uint32_t type = 0;
    const char* typeName = TokenTypeName(table, row, &type);
    if (!typeName) return false;
    addOption(column, typeName);
    for (const Flag& flag : kOptionFlags)
        if (type & flag.bit) addOption(column, flag.name);
    if (r.type & REDUNDANTNAME) {
        int shared = sharedRow(table, row);
        if (shared >= 0 && table[shared].name && table[shared].name[0])
            addOption(column, "REDUNDANTNAME", table[shared].name);
    }
    // The same byte holds either a rounding or a bit count. A TOK_F32 row with precision 3 is
    // written as FLOAT_ROUNDING with ONES; one with precision 6, or a row of another type, becomes
    // MINBITS with the number. Both are read back through setPrecision.
    if (int precision = tokenPrecisionOf(r.type)) {
        if (tokenTypeOf(r.type) == TOK_F32 && precision < kRoundingCount)
            addOption(column, "FLOAT_ROUNDING", kRoundingNames[precision]);
        else
            addNumberOption(column, "MINBITS", precision);
    }
    int paramMeaning = tokenFieldMeaning(table, row, 0);
    if (const char* option = paramOptionName(paramMeaning)) {
        // For this meaning param holds a text pointer, not a number, so it must not reach
        // addNumberOption.
        if (paramMeaning == FIELD_DEFAULT_STRING) {
            const char* text = reinterpret_cast<const char*>(r.param);
            if (text && text[0]) addOption(column, option, text);
        } else if (paramMeaning != FIELD_DEFAULT || r.param) {
            // A DEFAULT of 0 is left out because a built row starts zeroed. Counts, lengths and
            // sizes are written even when they are 0.
            addNumberOption(column, option, r.param);
        }
    }
    switch (tokenFieldMeaning(table, row, 1)) {
        case FIELD_STATICDEFINELIST:
            // Just a marker that the row had a list; its entries are not written, and the reader
            // checks the word without storing anything.
            if (r.subtable) addOption(column, "STATICDEFINELIST");
            break;
        case FIELD_SUBTABLE:
            if (r.subtable) {
                // The reference is by schema name, not by address. It can be found here because
                // visit has already walked all reachable tables before the first row is described.
                auto found = names.names.find(static_cast<const ParseTableRow*>(r.subtable));
                if (found != names.names.end())
                    addOption(column, "SUBTABLE", found->second.c_str());
            }
            break;
        case FIELD_DICTIONARYNAME: {
            const char* dictionary = static_cast<const char*>(r.subtable);
            if (dictionary && dictionary[0]) addOption(column, "DICTIONARYNAME", dictionary);
            break;
        }
        default:
            break;
    }
    // Kinds beyond the name list keep their number, so a kind of 17 is written as FORMAT_RAW with
    // 17 and read back into the same bits.
    if (int kind = formatKindOf(r.format)) {
        if (kind < kFormatNameCount)
            addOption(column, "FORMAT", kFormatNames[kind]);
        else
            addNumberOption(column, "FORMAT_RAW", kind);
    }
    if (uint32_t width = (r.format & kFormatLvWidthMask) >> kFormatLvWidthShift)
        addNumberOption(column, "LVWIDTH", intptr_t(width));
    for (const Flag& flag : kFormatFlags)
        if (r.format & flag.bit) addOption(column, flag.name);
    return true;
}

}  // namespace

// Works in two passes: all tables are named first, so that a SUBTABLE option can refer to a table
// described later. A row whose type has no name makes the result false, but the remaining rows and
// tables are still described. Records are appended to the descriptor, and the caller clears it.
bool ParserDescribeSchema(const ParseTableRow* table, ParseInfoDescriptor* descriptor) {
    if (!table || !descriptor) return false;
    TableNames names;
    names.visit(table, "root");
    bool ok = true;
    for (const ParseTableRow* t : names.order) {
        auto* info = static_cast<ParseInfo*>(std::calloc(1, sizeof(ParseInfo)));
        info->name = strdup(names.names[t].c_str());
        eaPush(&descriptor->infos, info);
        for (int i = 0; !parseRowIsEnd(t[i]); ++i) {
            auto* column = static_cast<ParseInfoColumn*>(std::calloc(1, sizeof(ParseInfoColumn)));
            // Pushed before it is filled, so the column is owned by the descriptor even when
            // describeRow fails, and columns keep the same index as the rows.
            eaPush(&info->columns, column);
            if (!describeRow(t, i, names, column)) ok = false;
        }
    }
    return ok;
}

bool ParserWriteSchema(const ParseTableRow* table, const char* path) {
    ParseInfoDescriptor descriptor{};
    bool ok = ParserDescribeSchema(table, &descriptor);
    // The call stands before "&& ok" so that the file is written even when a row could not be
    // described; the result is still false in that case.
    ok = ParserWriteTextFile(path, kParseInfoDescriptorTable, &descriptor) && ok;
    StructClearFields(kParseInfoDescriptorTable, &descriptor);
    return ok;
}

// ================= Building tables ==========================================================

namespace {

// What a built table owns beside its rows, and the names it resolves later, per row.
struct BuiltRow {
    // The built row's name, param and subtable may point straight at the first three texts, so
    // these have to live as long as the table.
    char* name;
    char* defaultText;
    char* dictionary;
    char* subtableName;   // until the sub-tables are linked
    char* redundantName;  // until the rows are laid out
};

// In front of every built table's rows: they may hold a terminator before their end (a column
// with neither name nor type), so the count is kept here.
struct BuiltHeader {
    // The number of columns, without the zeroed terminator row that follows them.
    int rows;
    BuiltRow* extras;
};
// The header size rounded up to the alignment of a row, so that the rows behind it are properly
// aligned. With a 16-byte header and 8-byte alignment this is (16 + 7) / 8 * 8 = 16.
constexpr size_t kHeaderBytes =
    (sizeof(BuiltHeader) + alignof(ParseTableRow) - 1) / alignof(ParseTableRow) *
    alignof(ParseTableRow);

// Valid only for tables made by ParseInfoFromTable. A table defined in source has no header in
// front of it, and this would read unrelated memory.
BuiltHeader* headerOf(ParseTableRow* table) {
    return reinterpret_cast<BuiltHeader*>(reinterpret_cast<char*>(table) - kHeaderBytes);
}

// Shared by all built rows that have no NAME option. It is not recorded in BuiltRow, so
// ParseInfoFreeTable doesn't try to free it.
const char* const kNoName = "";

void replaceText(char** slot, const char* text) {
    // The old text is freed before the new one is copied, so text must not point into the slot. A
    // caller whose row points at the old text has to store the new pointer right afterwards, as
    // the NAME branch does.
    std::free(*slot);
    *slot = strdup(text);
}

// A whole decimal number (no sign for unsigned uses); false otherwise.
bool parseNumber(const char* text, long long* value) {
    if (!text || !text[0]) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so an earlier error would
    // otherwise reject a good number.
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    // The whole text must be used: "12" passes, while "12x" stops at the x and fails. The output
    // may have been written even when the result is false.
    return errno == 0 && *end == '\0';
}

// Further parameters of an option are ignored. A missing child and a child without text look the
// same to the caller.
const char* firstParam(const FunctionCallNode* option) {
    if (!eaSize(&option->children) || !option->children[0]) return nullptr;
    const char* text = option->children[0]->text;
    return text ? text : nullptr;
}

// Options of one column that set the precision byte, format bits and the like from a number.
bool byteParam(const FunctionCallNode* option, const char* what, int* value) {
    const char* text = firstParam(option);
    if (!text) {
        Errorf("%s missing parameter in ParseInfoFromTable", what);
        return false;
    }
    long long n = 0;
    // The value goes into an 8-bit field, so 255 passes and 256 is refused. Zero is refused too.
    // The output is left unchanged on failure.
    if (!parseNumber(text, &n) || n < 1 || n > 255) {
        Errorf("Invalid param %s to %s in ParseInfoFromTable", text, what);
        return false;
    }
    *value = int(n);
    return true;
}

// Applies the options of one column to its row, one by one, and then finish settles what the final
// type allows. Order matters: an option that depends on the type is checked against the type
// collected so far. The texts belong to extra, and the row only points at them.
struct ColumnBuilder {
    ParseTableRow* rows;
    int row;
    BuiltRow* extra;

    ParseTableRow& r() { return rows[row]; }

    void setPrecision(int value) {
        // Clears the byte before setting it, so a repeated option replaces the earlier value
        // instead of mixing bits with it. The rest of the type is kept.
        r().type = (r().type & ~(0xFFu << kTokenPrecisionShift)) | (uint32_t(value) << kTokenPrecisionShift);
    }

    // The options that need the type given before them to hold their field meaning.
    bool meaningFits(const char* option, int which, int meaning) {
        // For which, 0 asks about the row's param and 1 about its subtable. Without this check a
        // DEFAULT number could land in a param that the row's type reads as a text pointer.
        if (tokenFieldMeaning(rows, row, which) == meaning) return true;
        Errorf("Invalid option %s passed to ParseInfoFromTable.  You may need to state the correct "
               "type first",
               option);
        return false;
    }

    // A rejected option is reported and dropped, and the column goes on with the next one. Words
    // that take a parameter are tried first, then type names, and finally the plain flags.
    void option(const FunctionCallNode* node) {
        const char* word = node->text;
        if (!word || !word[0]) {
            Errorf("Invalid format encountered in ParseInfoFromTable");
            return;
        }
        const char* param = firstParam(node);
        uint32_t bits = 0;
        if (nocase::equal(word, "NAME")) {
            if (!param) {
                Errorf("Name not given parameter in ParseInfoFromTable");
                return;
            }
            replaceText(&extra->name, param);
            // Set again on every NAME, because replaceText has just freed the text the row may
            // have pointed at.
            r().name = extra->name;
        } else if (nocase::equal(word, "REDUNDANTNAME")) {
            if (!param) {
                Errorf("REDUNDANTNAME not given parameter in ParseInfoFromTable");
                return;
            }
            r().type |= REDUNDANTNAME;
            replaceText(&extra->redundantName, param);
        } else if (nocase::equal(word, "FLOAT_ROUNDING")) {
            if (!param) {
                Errorf("FLOAT_ROUNDING missing parameter in ParseInfoFromTable");
                return;
            }
            int value = indexOfName(kRoundingNames, kRoundingCount, param);
            // The name is tried first and a number from 1 to 255 second, so TENTHS and 2 give the
            // same precision.
            if (value < 0 && !byteParam(node, "FLOAT_ROUNDING", &value)) return;
            setPrecision(value);
        } else if (nocase::equal(word, "MINBITS")) {
            int value = 0;
            if (byteParam(node, "MINBITS", &value)) setPrecision(value);
        } else if (nocase::equal(word, "LVWIDTH")) {
            int value = 0;
            if (byteParam(node, "LVWIDTH", &value))
                r().format = (r().format & ~kFormatLvWidthMask) | FORMAT_LVWIDTH(uint32_t(value));
        } else if (nocase::equal(word, "FORMAT")) {
            if (!param) {
                Errorf("FORMAT missing parameter in ParseInfoFromTable");
                return;
            }
            int kind = indexOfName(kFormatNames, kFormatNameCount, param);
            if (kind < 0) {
                Errorf("Invalid param %s to FORMAT in ParseInfoFromTable", param);
                return;
            }
            r().format = (r().format & ~kFormatKindMask) | uint32_t(kind);
        } else if (nocase::equal(word, "FORMAT_RAW")) {
            int kind = 0;
            if (byteParam(node, "FORMAT_RAW", &kind))
                r().format = (r().format & ~kFormatKindMask) | uint32_t(kind);
        } else if (nocase::equal(word, "NUM_ELEMENTS") || nocase::equal(word, "DEFAULT") ||
                   nocase::equal(word, "STRING_LENGTH") || nocase::equal(word, "SIZE")) {
            int meaning = nocase::equal(word, "NUM_ELEMENTS")    ? FIELD_NUM_ELEMENTS
                          : nocase::equal(word, "DEFAULT")       ? FIELD_DEFAULT
                          : nocase::equal(word, "STRING_LENGTH") ? FIELD_STRING_LENGTH
                                                                 : FIELD_SIZE;
            if (!meaningFits(word, 0, meaning)) return;
            if (!param) {
                Errorf("No param given to option %s in ParseInfoFromTable", word);
                return;
            }
            long long value = 0;
            // Counts and sizes are checked when the row is laid out.
            if (!parseNumber(param, &value)) {
                Errorf("Invalid param %s to %s in ParseInfoFromTable", param, word);
                return;
            }
            // Stored without a range check because the meaning may still change with a later type
            // name; Layout checks it against the final type.
            r().param = intptr_t(value);
        } else if (nocase::equal(word, "DEFAULT_STRING")) {
            if (!meaningFits(word, 0, FIELD_DEFAULT_STRING)) return;
            if (!param) {
                Errorf("No param given to option %s in ParseInfoFromTable", word);
                return;
            }
            replaceText(&extra->defaultText, param);
            // The pointer is stored in the integer param, so finish can later tell by comparison
            // whether param still holds this text.
            r().param = reinterpret_cast<intptr_t>(extra->defaultText);
        } else if (nocase::equal(word, "DICTIONARYNAME")) {
            if (!meaningFits(word, 1, FIELD_DICTIONARYNAME)) return;
            if (!param) {
                Errorf("No param given to option %s in ParseInfoFromTable", word);
                return;
            }
            replaceText(&extra->dictionary, param);
            r().subtable = extra->dictionary;
        } else if (nocase::equal(word, "STATICDEFINELIST")) {
            // The list itself is not described: the built row has none.
            meaningFits(word, 1, FIELD_STATICDEFINELIST);
        } else if (nocase::equal(word, "SUBTABLE")) {
            if (tokenTypeOf(r().type) != TOK_EMBEDDEDSTRUCT) {
                Errorf("Option SUBTABLE passed to an invalid field type in ParseInfoFromTable.  You "
                       "may need to state the correct type first");
                return;
            }
            if (!param) {
                Errorf("SUBTABLE not given parameter in ParseInfoFromTable");
                return;
            }
            // Only the name is kept here, since the table it refers to may not have been built
            // yet. ParseInfoFromDescriptor turns it into a pointer once all tables exist.
            replaceText(&extra->subtableName, param);
        } else if (ParserTypeFromName(word, &bits)) {
            r().type |= bits;
        } else {
            // Flags are only ever added, so repeating one has no further effect and the order
            // among them doesn't matter.
            for (const Flag& flag : kOptionFlags)
                if (nocase::equal(word, flag.name)) r().type |= flag.bit;
            for (const Flag& flag : kFormatFlags)
                if (nocase::equal(word, flag.name)) r().format |= flag.bit;
            // Any other word is left alone.
        }
    }

    // A row no handler could hold is refused: a storage its type does not allow would have
    // the walkers treat the field as something it is not. And param and subtable keep only
    // what the final type reads there: options given under an earlier type name of the column
    // (the names are ORed) must not become a text pointer, a define list or a sub-table.
    void finish(const char* tableName) {
        // Comes first because it may replace the type, and the questions about field meanings
        // below must be answered for the final type.
        checkType(tableName);
        auto defaultText = reinterpret_cast<intptr_t>(extra->defaultText);
        // Say DEFAULT 5 was given and a later type name made the row a string type: 5 is not the
        // default text and would be used as a pointer, so it is reset to 0. In the opposite case
        // param still holds the text's address and is cleared before it can be read as a number.
        if (tokenFieldMeaning(rows, row, 0) == FIELD_DEFAULT_STRING) {
            if (r().param != defaultText) r().param = 0;
        } else if (extra->defaultText && r().param == defaultText) {
            r().param = 0;
        }
        // An embedded structure also gets null here; its real sub-table is linked later from
        // subtableName.
        r().subtable =
            tokenFieldMeaning(rows, row, 1) == FIELD_DICTIONARYNAME ? extra->dictionary : nullptr;
        if (tokenTypeOf(r().type) != TOK_EMBEDDEDSTRUCT) {
            std::free(extra->subtableName);
            // Cleared after the free because ParseInfoFreeTable frees this slot again.
            extra->subtableName = nullptr;
        }
    }

    void checkType(const char* tableName) {
        uint32_t type = r().type;
        const TokenTypeInfo* info = tokenTypeInfo(tokenTypeOf(type));
        uint32_t flags = type & kTokenStorageFlags;
        // A type with a storage mask must use one of the storage kinds in that mask; a type
        // without storage must carry no storage flags at all. An unknown type has no info and
        // doesn't fit.
        bool fits = info && (info->storage ? (info->storage & tokenStoreGetStorageKind(type)) != 0
                                           : flags == 0);
        if (fits) return;
        Errorf("Invalid type for column %d of %s in ParseInfoFromTable", row + 1, tableName);
        // The row is neutralised rather than removed, so row numbers still match the extras. Bits
        // outside the type and storage fields are kept.
        r().type = TOK_IGNORE | (type & ~(kTokenTypeMask | kTokenStorageFlags));
        r().param = 0;
    }
};

}  // namespace

// Builds the rows in one zeroed block: header, one row per column, and a terminator, so 3 columns
// give 4 rows. Offsets stay 0 and sub-tables stay unlinked until ParseInfoFromDescriptor handles
// the whole set. Null means there was no record or no column.
ParseTableRow* ParseInfoFromTable(const ParseInfo* info) {
    if (!info) return nullptr;
    int count = eaSize(&info->columns);
    if (!count) return nullptr;
    auto* block = static_cast<char*>(
        std::calloc(1, kHeaderBytes + (size_t(count) + 1) * sizeof(ParseTableRow)));
    auto* rows = reinterpret_cast<ParseTableRow*>(block + kHeaderBytes);
    BuiltHeader* header = headerOf(rows);
    header->rows = count;
    header->extras = static_cast<BuiltRow*>(std::calloc(size_t(count), sizeof(BuiltRow)));
    const char* tableName = info->name ? info->name : "";
    for (int i = 0; i < count; ++i) {
        rows[i].name = kNoName;
        ColumnBuilder column{rows, i, &header->extras[i]};
        const ParseInfoColumn* source = info->columns[i];
        // A missing column is treated as one without options, so it still occupies its row and
        // still passes through finish.
        for (int j = 0, n = source ? eaSize(&source->options) : 0; j < n; ++j)
            if (source->options[j]) column.option(source->options[j]);
        column.finish(tableName);
    }
    // The block may have been given the address of a table freed earlier, so nothing remembered
    // for that address may carry over to these rows.
    ParserTableForgetRowCount(rows);
    return rows;
}

// Linked sub-tables are not freed with the table; each built table is released on its own, and
// rows elsewhere that point at it must not be used afterwards. The loop follows the stored count,
// because a terminator in the middle would hide the extras behind it.
void ParseInfoFreeTable(ParseTableRow* table) {
    if (!table) return;
    BuiltHeader* header = headerOf(table);
    for (int i = 0; i < header->rows; ++i) {
        BuiltRow& extra = header->extras[i];
        std::free(extra.name);
        std::free(extra.defaultText);
        std::free(extra.dictionary);
        std::free(extra.subtableName);
        std::free(extra.redundantName);
    }
    std::free(header->extras);
    ParserTableForgetRowCount(table);
    forgetTableInfo(table);
    // The allocation starts at the header, so this is the pointer to free, not the table.
    std::free(header);
}

void ParseInfoFreeTables(ParseTableRow*** tables) {
    if (!tables) return;
    for (int i = 0, n = eaSize(tables); i < n; ++i)
        ParseInfoFreeTable((*tables)[i]);
    eaDestroy(tables);
}

namespace {

uint32_t alignUp(uint32_t offset, uint32_t alignment) {
    // Uses division, so alignment must not be 0 but need not be a power of two. Offset 13 at
    // alignment 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
    return (offset + alignment - 1) / alignment * alignment;
}

bool inPlace(uint32_t type) {
    return tokenStoreGetStorageKind(type) == STORE_SINGLE;
}

// The row's param is a count or a byte size of its storage in the record.
bool sizedParam(uint32_t type, intptr_t* minimum) {
    int token = tokenTypeOf(type);
    *minimum = 0;
    // Tested before the type, since the param of a fixed array is bounded the same way whatever
    // its elements are.
    if (type & FIXED_ARRAY) return true;
    if (token == TOK_FIXEDCHAR || token == TOK_RAW) return true;
    if ((token == TOK_FIXEDSTRING || token == TOK_FIXEDFILENAME) && inPlace(type)) {
        *minimum = 1;  // room for the terminator
        return true;
    }
    return false;
}

// Gives the rows of a whole set of tables their offsets and works out each structure's size. lay
// handles one table and, through recursion, those it embeds; states_ remembers the result so that
// a shared table is laid out once. Sizes are final only after run has succeeded.
class Layout {
public:
    Layout(std::unordered_map<const ParseTableRow*, std::string> names) : names_(std::move(names)) {}

    // The root first; then the tables it does not reach, so that every table built is safe to
    // use (fields left at offset 0 would overlap).
    bool run(const std::vector<ParseTableRow*>& tables) {
        for (ParseTableRow* table : tables)
            if (!lay(table)) return false;
        // Rows of structures that hold themselves through a pointer learn the size last.
        for (auto& [t, state] : states_) {
            // The map's keys are const, but they are the same built, writable tables that lay was
            // given.
            ParseTableRow* rows = const_cast<ParseTableRow*>(t);
            for (int i = 0; !parseRowIsEnd(rows[i]); ++i) {
                if (tokenTypeOf(rows[i].type) != TOK_EMBEDDEDSTRUCT) continue;
                auto sub = states_.find(static_cast<const ParseTableRow*>(rows[i].subtable));
                // A row that points back to its own structure is placed before that structure's
                // size is known. Once everything is laid out the size can be filled in; rows that
                // embed a structure in place get the value they already have.
                if (sub != states_.end()) rows[i].param = intptr_t(sub->second.size);
            }
        }
        return true;
    }

    // Call only for a table that run has laid out, since at() throws for an unknown one.
    uint32_t sizeOf(const ParseTableRow* table) const { return states_.at(table).size; }

private:
    // An entry that exists but isn't done means that the table's rows are still being placed
    // further up the recursion.
    struct State {
        bool done = false;
        uint32_t size = 0;
        uint32_t alignment = 1;
    };

    const char* nameOf(const ParseTableRow* table) const {
        auto found = names_.find(table);
        return found == names_.end() ? "" : found->second.c_str();
    }

    // The alignment the type's layout gives the row: where it puts a field asked for at 1.
    static uint32_t probeAlignment(ParseTableRow* table, int row) {
        if (tokenHandlerFamily(table[row].type) == kTokenFamilyEArray) return alignof(void*);
        TokenLayoutFn op = tokenTypeOfRow(table[row]).ops.layout;
        if (!op) return 1;
        ParseTableRow saved = table[row];
        // The first multiple of an alignment above 1 is the alignment itself: a 4-byte aligned
        // field asked for at 1 lands on 4, while a byte field stays at 1. The row is saved and
        // restored because the layout function writes to it.
        uint32_t offset = 1;
        op(table, row, &offset);
        uint32_t placed = table[row].offset;
        table[row] = saved;
        return placed > 1 ? placed : 1;
    }

    bool lay(ParseTableRow* table) {
        if (!table) return false;
        // Done, or being laid out further up (a structure that holds itself by pointer).
        if (!states_.try_emplace(table).second) return true;
        uint32_t offset = 0, alignment = 1;
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            ParseTableRow& row = table[i];
            // An alias takes no space of its own; placeAliases copies its offset after the layout
            // is complete.
            if (row.type & REDUNDANTNAME) continue;
            intptr_t minimum = 0;
            // Sizes come straight from the schema, so they are bounded here before a layout
            // function uses them to advance the offset.
            if (sizedParam(row.type, &minimum) &&
                (row.param < minimum || row.param > intptr_t(kParseInfoSizeMax))) {
                Errorf("ParseInfoFromDescriptor: field %s of %s has an invalid size %" PRIdPTR,
                       row.name, nameOf(table), row.param);
                return false;
            }
            uint32_t rowAlignment = 0;
            if (tokenTypeOf(row.type) == TOK_EMBEDDEDSTRUCT) {
                auto* sub = static_cast<ParseTableRow*>(const_cast<void*>(row.subtable));
                // The sub-table goes first because a row that embeds it in place needs its size
                // and alignment.
                if (!lay(sub)) return false;
                const State& nested = states_.at(sub);
                if (inPlace(row.type)) {
                    // A structure that contains itself directly, or through another one, would
                    // have no finite size. Holding itself by pointer is fine and doesn't get here.
                    if (!nested.done) {
                        Errorf("ParseInfoFromDescriptor: %s holds itself in place", nameOf(sub));
                        return false;
                    }
                    row.param = intptr_t(nested.size);
                    rowAlignment = nested.alignment;
                    // Moves the row to the nested structure's own alignment before the layout
                    // function runs: offset 4 with alignment 8 becomes 8.
                    offset = alignUp(offset, rowAlignment);
                }
            }
            TokenLayoutFn layout = tokenWalker(row.type).layout;
            if (!layout) continue;
            if (!rowAlignment) rowAlignment = probeAlignment(table, i);
            layout(table, i, &offset);
            // Checked after each row rather than once at the end, so that many large fields can't
            // add up unnoticed.
            if (offset > kParseInfoSizeMax) {
                Errorf("ParseInfoFromDescriptor: structure %s is too large", nameOf(table));
                return false;
            }
            alignment = std::max(alignment, rowAlignment);
        }
        State& state = states_.at(table);
        // Rounds up to the strictest field, so that a structure placed directly after another is
        // aligned too. A pointer and a 4-byte integer take 12 bytes and give a size of 16 with
        // 8-byte pointers.
        state.size = alignUp(offset, alignment);
        state.alignment = alignment;
        state.done = true;
        return true;
    }

    // Used only to name tables in error messages.
    std::unordered_map<const ParseTableRow*, std::string> names_;
    std::unordered_map<const ParseTableRow*, State> states_;
};

// Aliases must store the same kind of value as the field they name: an alias that read a
// pointer into an integer's bytes (or past them) would break the record.
bool sameStorage(const ParseTableRow& alias, const ParseTableRow& field) {
    uint32_t storage = kTokenTypeMask | kTokenStorageFlags;
    if ((alias.type & storage) == (field.type & storage)) {
        // For fields whose param sets their extent, the same type isn't enough: a 64-byte string
        // aliased over a 32-byte one would run past its end, so both params must agree.
        intptr_t minimum = 0;
        return !sizedParam(field.type, &minimum) || alias.param == field.param;
    }
    // Plain values in place of one size are the same storage.
    auto plainSize = [](uint32_t type) -> int {
        if (tokenStoreGetStorageKind(type) != STORE_SINGLE) return 0;
        switch (tokenTypeOf(type)) {
            case TOK_U8:
            case TOK_BOOL:
            case TOK_BOOLFLAG:
                return 1;
            case TOK_INT16:
                return 2;
            case TOK_INT:
            case TOK_F32:
            case TOK_DEGREES:
            case TOK_FLAGS:
            case TOK_TIMESTAMP:
            case TOK_LINENUM:
                return 4;
            case TOK_INT64:
                return 8;
            default:
                return 0;
        }
    };
    // Zero stands for "not a plain value" and refuses the alias. TOK_INT over TOK_F32 passes with
    // 4 bytes each, while TOK_INT64 over TOK_INT fails with 8 against 4.
    int size = plainSize(alias.type);
    return size && size == plainSize(field.type);
}

// Must run after Layout, because it copies offsets that are final only then. An alias can't name
// itself, another alias or a row without storage, and an alias without a name is reported like one
// that has no match.
bool placeAliases(ParseTableRow* table, BuiltRow* extras) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (!(table[i].type & REDUNDANTNAME)) continue;
        const char* name = extras[i].redundantName;
        int target = -1;
        for (int j = 0; name && target < 0 && !parseRowIsEnd(table[j]); ++j)
            if (j != i && !(table[j].type & REDUNDANTNAME) && storesValue(table[j]) &&
                nocase::equal(table[j].name, name))
                target = j;
        if (target < 0 || !sameStorage(table[i], table[target])) {
            Errorf("REDUNDANTNAME given name of invalid field %s.  This doesn't not match another "
                   "field in the struct.",
                   name ? name : "");
            return false;
        }
        table[i].offset = table[target].offset;
        // No schema option carries a param of these two meanings, so the alias takes over the
        // value of the row it shares.
        int meaning = tokenFieldMeaning(table, i, 0);
        if (meaning == FIELD_SIZE_OFFSET || meaning == FIELD_STRUCT_SIZE)
            table[i].param = table[target].param;
    }
    return true;
}

}  // namespace

bool ParseInfoFromDescriptor(const ParseInfoDescriptor* descriptor, ParseTableRow*** tables,
                             size_t* rootSize) {
    // All or nothing: tables are handed over only after every step has succeeded, and on failure
    // the caller's array and rootSize are untouched. On success the root is the first table
    // appended, and the caller owns them all.
    if (!descriptor || !tables) return false;
    std::vector<ParseTableRow*> built;
    std::unordered_map<const ParseTableRow*, std::string> names;
    auto fail = [&]() {
        for (ParseTableRow* t : built)
            ParseInfoFreeTable(t);
        return false;
    };

    // 1. Every record's table, found by its name (the first of a name wins).
    int root = -1;
    for (int i = 0, n = eaSize(&descriptor->infos); i < n; ++i) {
        const ParseInfo* info = descriptor->infos[i];
        ParseTableRow* table = ParseInfoFromTable(info);
        if (!table) {
            Errorf("ParseInfoFromDescriptor: table %s has no columns",
                   info && info->name ? info->name : "");
            return fail();
        }
        built.push_back(table);
        // info can't be null here, since ParseInfoFromTable would have returned no table for it.
        names.emplace(table, info->name ? info->name : "");
        if (root < 0 && info->name && nocase::equal(info->name, "root")) root = int(built.size()) - 1;
    }
    auto find = [&](const char* name) -> ParseTableRow* {
        for (ParseTableRow* t : built)
            if (nocase::equal(names[t].c_str(), name)) return t;
        return nullptr;
    };

    // 2. The root first.
    if (root < 0) {
        Errorf("Could not find root parse table in ParseInfoFromDescriptor");
        return fail();
    }
    // Moves just the root and keeps the order of the others: A, B, root, C becomes root, A, B, C.
    // Because of that, find still returns the first of two tables with the same name.
    std::rotate(built.begin(), built.begin() + root, built.begin() + root + 1);

    // 3. Sub-tables by name.
    for (ParseTableRow* t : built) {
        BuiltHeader* header = headerOf(t);
        // Goes by the stored count instead of looking for a terminator, so columns behind an early
        // one are linked as well.
        for (int i = 0; i < header->rows; ++i) {
            if (tokenTypeOf(t[i].type) != TOK_EMBEDDEDSTRUCT) continue;
            char*& name = header->extras[i].subtableName;
            if (!name) {
                Errorf("Missing subtable from TOK_STRUCT in ParseInfoFixupSubtablePointers");
                return fail();
            }
            ParseTableRow* sub = find(name);
            if (!sub) {
                Errorf("Invalid subtable reference %s.  Missing target table", name);
                return fail();
            }
            t[i].subtable = sub;
            std::free(name);
            // The name is no longer needed after linking. Clearing the slot keeps a later failure,
            // or the normal release of the table, from freeing it twice.
            name = nullptr;
        }
    }

    // 4. Offsets, sub-tables before the rows that embed them.
    Layout layout(names);
    if (!layout.run(built)) return fail();

    // 5. Aliases share the storage of the row they name.
    for (ParseTableRow* t : built)
        if (!placeAliases(t, headerOf(t)->extras)) return fail();

    for (ParseTableRow* t : built)
        eaPush(tables, t);
    // Index 0 is the root because of the rotation above.
    if (rootSize) *rootSize = layout.sizeOf(built[0]);
    return true;
}

bool ParserReadSchema(const char* path, ParseTableRow*** tables, size_t* rootSize) {
    Tokenizer* tokenizer = path ? tokenizerCreateFile(path, false) : nullptr;
    if (!tokenizer) return false;
    ParseInfoDescriptor descriptor{};
    // The callback lets reading continue past an unknown keyword, which would otherwise end the
    // descriptor at that point.
    ParserReadTokenizer(tokenizer, kParseInfoDescriptorTable, &descriptor,
                        [](Tokenizer* tok, const char*, void*) { return parserUnrecognizedToken(tok); });
    tokenizerDestroy(tokenizer);
    bool built = ParseInfoFromDescriptor(&descriptor, tables, rootSize);
    // The descriptor can go at once, because the built tables hold their own copies of all names
    // and texts.
    StructClearFields(kParseInfoDescriptorTable, &descriptor);
    return built;
}

// ================= BIT rows =================================================================

void ParseTableFixupBitRow(ParseTableRow* table, const uint8_t mask[kBitRowMaskBytes]) {
    // Takes the position from the lowest set bit of the first non-zero mask byte. With 0x04 in
    // byte 1, the rows get offset 1 and param 2. A mask with no bit set changes nothing.
    if (!table || !mask) return;
    for (int byte = 0; byte < kBitRowMaskBytes; ++byte) {
        if (!mask[byte]) continue;
        // The result of __builtin_ctz is undefined for 0, which the test above rules out.
        int bit = __builtin_ctz(mask[byte]);
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            // Only rows still marked as unplaced are filled in, so BIT rows that already have a
            // position keep it.
            if (tokenTypeOf(table[i].type) != TOK_BIT || table[i].offset != kBitRowUnplaced)
                continue;
            table[i].offset = uint32_t(byte);
            table[i].param = bit;
        }
        // The table may already be in use.
        parserNetTablesEdited();
        return;
    }
}
