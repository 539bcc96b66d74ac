// Containers: the client's copies of server records, kept by container id in a store and
// read from (and written to) the servers' database line text through container descriptions.
#include "textparser/container.h"

#include "core/earray.h"
#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "core/stringutil.h"
#include "core/stuffbuff.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStoreInitialSlots = 4;
constexpr int kReflectPoolBlock = 64;
// Levels up to and including this one pass containerTextIsEstablished without a look at the
// badges.
constexpr int kEstablishedLevel = 10;

// ---- Paths and elements ----

char* follow(const ContainerPath& path, void* base) {
    // Steps run in order: add the offset, then, if asked, load the pointer found there. The null
    // test comes before each step, so a null link in the middle gives null, while a final deref
    // may itself return null. Without a deref on the last step the result is the field's own
    // address. A step of offset 0 without deref changes nothing.
    auto* p = static_cast<char*>(base);
    for (const ContainerPathStep& step : path.steps) {
        if (!p) return nullptr;
        p += step.offset;
        if (step.deref) p = *reinterpret_cast<char**>(p);
    }
    return p;
}

// Only the first step is examined. Such a row has no storage behind it, so its path must never be
// followed; each walk over the rows tests this before using the path.
bool ignored(const ContainerLineRow& row) { return row.path.steps[0].offset == kContainerIgnored; }

bool isNested(const ContainerLineRow& row) { return row.type == kContainerNested || row.type == kContainerArray; }

// The first match wins, ignoring case. A row without a name is stepped over and does not end the
// table; only the end type does.
const ContainerLineRow* findRow(const ContainerDescription* d, const std::string& field) {
    for (const ContainerLineRow* row = d->rows; row && row->type != kContainerEnd; ++row) {
        if (row->name && nocase::equal(row->name, field.c_str())) return row;
    }
    return nullptr;
}

// Element index of the array that the nested description's path leads to from record, or
// null. A growing array of a type-7 row is grown up to index when grow is set.
void* element(const ContainerLineRow& row, void* record, long index, bool grow) {
    const ContainerDescription* d = row.nested;
    // The array is located by the nested description's path, starting from the outer record. The
    // row's own path plays no part here beyond the ignored() test in the callers.
    char* at = follow(d->path, record);
    if (!at || index < 0) return nullptr;
    switch (d->arrayKind) {
    // A single record answers to index 0 alone, so "field[1].member" finds nothing.
    case kContainerNotArray: return index == 0 ? at : nullptr;
    case kContainerInPlace:
        // Elements lie side by side: with an elementSize of 24, index 2 is 48 bytes past the
        // start. The row's size is the element count, and an index at or beyond it gives null.
        return index < row.size && d->elementSize > 0 ? at + index * d->elementSize : nullptr;
    // The slots are a fixed array of pointers. An empty slot gives null and is not filled, even
    // when grow is set.
    case kContainerPointers: return index < row.size ? reinterpret_cast<void**>(at)[index] : nullptr;
    case kContainerArrayPointer: {
        // The path must end at the address of the array handle, not at the array, because pushing
        // may replace the array the handle points to.
        auto** handle = reinterpret_cast<void***>(at);
        if (grow && row.type == kContainerArray && row.construct) {
            // The limit is tested before growing, since the loop constructs every missing element
            // up to index: an array of 2 asked for index 5 gains four records.
            if (index >= kContainerMaxArrayIndex) return nullptr;
            while (eaSize(handle) <= index) {
                void* made = row.construct();
                if (!made) return nullptr;
                eaPush(handle, made);
            }
            // An array that was already long enough may still hold a null at this index; it gets
            // its record here.
            if (!(*handle)[index]) (*handle)[index] = row.construct();
        }
        // Without grow nothing is created, so packing leaves the record's arrays as they are. This
        // bound also covers a row that has no constructor.
        return index < eaSize(handle) ? (*handle)[index] : nullptr;
    }
    default: return nullptr;
    }
}

// ---- Reading ----

struct Name {
    std::string field;
    long index = 0;
    std::string member;   // empty for a plain name
    bool qualified = false;
};

// "field[index].member", "field.member" or a plain "field". False when unparsable.
bool splitName(const std::string& name, Name* out) {
    // "Badges[3].Owned" gives field "Badges", index 3 and member "Owned". The member keeps any
    // further qualification, as in "A[1].B[2].C", whose member is "B[2].C"; unpackValue splits
    // that again one level down.
    size_t open = name.find('[');
    if (open == std::string::npos) {
        out->field = name;
        size_t dot = name.find('.');
        // Without brackets the split is at the first dot and the index stays 0, so "field.member"
        // means the same as "field[0].member".
        if (dot != std::string::npos) {
            out->field = name.substr(0, dot);
            out->member = name.substr(dot + 1);
            out->qualified = true;
        }
        return true;
    }
    size_t close = name.find(']', open);
    if (close == std::string::npos || close == open + 1) return false;
    long index = 0;
    for (size_t i = open + 1; i < close; ++i) {
        char c = name[i];
        if (c < '0' || c > '9') return false;
        index = index * 10 + (c - '0');
        // The limit is tested after every digit, so a long run of digits is refused early instead
        // of being multiplied further.
        if (index >= kContainerMaxArrayIndex) return false;
    }
    // An index must be followed by a dot: "field[2]" alone names a whole element, which has no
    // value to store.
    if (close + 1 >= name.size() || name[close + 1] != '.') return false;
    out->field = name.substr(0, open);
    out->index = index;
    out->member = name.substr(close + 2);
    out->qualified = true;
    return true;
}

std::string unescaped(const std::string& value) {
    // The buffer has room for the text at its full length plus a terminator, which relies on
    // unescaping never making text longer. The result is built from the reported length, so zero
    // bytes inside it survive; block fields depend on that.
    std::vector<char> out(value.size() + 1);
    int length = 0;
    unescapeString(out.data(), value.c_str(), &length);
    return std::string(out.data(), size_t(length));
}

int toInt(const std::string& value) {
    errno = 0;
    // Parsing in 64 bits and then clamping keeps an oversized number at the nearest limit:
    // "3000000000" becomes 2147483647 instead of wrapping to a negative. Text without a leading
    // number gives 0.
    long long v = std::strtoll(value.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// dest is the address of the field, as follow() returns it. Types that hold a pointer therefore
// replace the pointer stored at dest, while buffer types write their bytes straight into it.
void storeValue(const ContainerLineRow& row, void* record, char* dest, const std::string& value) {
    switch (row.type) {
    case kContainerInt:
    case kContainerInt4: *reinterpret_cast<int32_t*>(dest) = toInt(value); break;
    case kContainerFloat: *reinterpret_cast<float*>(dest) = std::strtof(value.c_str(), nullptr); break;
    case kContainerDate: *reinterpret_cast<uint32_t*>(dest) = timeParseDate(value.c_str()); break;
    case kContainerAttribute:
        // A converter takes precedence and receives the text still escaped. The plain one returns
        // the 32-bit value to store, the other writes dest itself and may consult the record. With
        // neither, the field holds a pointer to cached text.
        if (row.convert)
            *reinterpret_cast<int32_t*>(dest) = row.convert(value.c_str());
        else if (row.convertWithContext)
            row.convertWithContext(value.c_str(), record, dest);
        else
            *reinterpret_cast<const char**>(dest) = stringCacheAdd(unescaped(value).c_str());
        break;
    case kContainerUnicodeBuffer:
    case kContainerAnsiBuffer:
        // The row's size includes the terminator, so longer text is cut: a size of 4 keeps "hel"
        // of "hello".
        if (row.size > 0) std::snprintf(dest, size_t(row.size), "%s", unescaped(value).c_str());
        break;
    case kContainerUnicodePooled:
    case kContainerAnsiPooled:
        *reinterpret_cast<const char**>(dest) = stringCacheAdd(unescaped(value).c_str());
        break;
    case kContainerUnicodeEString:
    case kContainerAnsiEString:
    case kContainerUnicodeEStringMax:
    case kContainerAnsiEStringMax: {
        auto** handle = reinterpret_cast<char**>(dest);
        // An empty value clears the string through its handle, skipping the unescape and copy.
        if (value.empty())
            estrClear(handle);
        else
            estrCopyCString(handle, unescaped(value).c_str());
        break;
    }
    case kContainerBytes: {
        if (row.size <= 0) break;
        const unsigned char* bytes = hexStrToBytes(static_cast<int>(value.size()), value.c_str());
        // Two hex digits make one byte, with an odd last digit counted as a byte of its own: 5
        // digits give 3. The field is zeroed first, so a short value leaves a zero tail, and a
        // long one is cut at the row's size.
        size_t decoded = (value.size() + 1) / 2;
        std::memset(dest, 0, size_t(row.size));
        std::memcpy(dest, bytes, std::min(decoded, size_t(row.size)));
        break;
    }
    case kContainerBlock: {
        auto* block = reinterpret_cast<ContainerBlock*>(dest);
        std::string bytes = unescaped(value);
        // The block owns a heap buffer that is resized in place. Asking for at least one byte
        // avoids a zero-size realloc, whose null result could not be told from a failure. On
        // failure the old data and length both stay as they were.
        auto* data = static_cast<uint8_t*>(std::realloc(block->data, bytes.size() ? bytes.size() : 1));
        if (!data) break;
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        block->data = data;
        block->length = static_cast<int>(bytes.size());
        break;
    }
    case kContainerText: {
        auto** text = reinterpret_cast<char**>(dest);
        // The field owns its text on the heap, so the old text is released before it is replaced.
        // The field must hold null or a malloc'd pointer from the start.
        std::free(*text);
        *text = strdup(unescaped(value).c_str());   // written escaped, as every text is
        break;
    }
    default: break;
    }
}

// One name and its value, inside the record that the description's rows describe.
void unpackValue(const ContainerDescription* d, void* record, const std::string& name, const std::string& value) {
    // Takes one level off the name per call and recurses with the rest, so the depth of the name
    // sets the depth of the recursion. Unknown fields and unparsable names are dropped without a
    // message.
    Name n;
    if (!record || !splitName(name, &n)) return;
    const ContainerLineRow* row = findRow(d, n.field);
    // Nesting is tried first. If the part before the dot is not a nested row, a row may still
    // carry the dotted name itself, so "a.b" is looked up whole. A nested row given by its plain
    // name has nothing to store into and is skipped.
    if (!n.qualified || !row || !isNested(*row)) {
        // A plain name, or a qualified one whose field is not a nested record: the whole name.
        if (n.qualified) row = findRow(d, name);
        if (!row || ignored(*row) || isNested(*row)) return;
        char* dest = follow(row->path, record);
        if (dest) storeValue(*row, record, dest, value);
        return;
    }
    if (!row->nested || ignored(*row)) return;
    // Growing here lets elements arrive in any order: a line for index 4 creates 0 to 4, and later
    // lines fill in the lower ones.
    void* inner = element(*row, record, n.index, true);
    if (inner) unpackValue(row->nested, inner, n.member, value);
}

// ---- Writing ----

bool allZero(const char* bytes, int n) {
    for (int i = 0; i < n; ++i)
        if (bytes[i]) return false;
    return true;
}

// The text must already be escaped. containerUnpack ends a line at the first raw line break, so
// one inside the quotes would cut the value short.
void packQuoted(char** out, const std::string& name, const char* text) {
    estrConcatf(out, "%s \"%s\"\n", name.c_str(), text);
}

// Zero and empty values write no line at all. A reader therefore cannot tell a zero field from one
// that was never mentioned, and unpacking the result leaves such fields untouched.
void packValue(char** out, const ContainerLineRow& row, const std::string& name, const char* src) {
    switch (row.type) {
    case kContainerInt:
    case kContainerInt4:
        if (int32_t v = *reinterpret_cast<const int32_t*>(src)) estrConcatf(out, "%s %d\n", name.c_str(), v);
        break;
    case kContainerFloat:
        if (float v = *reinterpret_cast<const float*>(src)) estrConcatf(out, "%s %F\n", name.c_str(), double(v));
        break;
    case kContainerDate:
        if (uint32_t v = *reinterpret_cast<const uint32_t*>(src)) {
            char date[32];
            packQuoted(out, name, timeSecondsToDateString(v, date, sizeof date));
        }
        break;
    case kContainerAttribute:
        // A converted attribute holds its value, and nothing turns it back into text.
        if (row.convert || row.convertWithContext) break;
        [[fallthrough]];
    case kContainerUnicodePooled:
    case kContainerAnsiPooled:
    case kContainerUnicodeEString:
    case kContainerAnsiEString:
    case kContainerUnicodeEStringMax:
    case kContainerAnsiEStringMax:
    case kContainerText: {
        const char* text = *reinterpret_cast<const char* const*>(src);
        if (text && *text) packQuoted(out, name, escapeString(text));
        break;
    }
    case kContainerUnicodeBuffer:
    case kContainerAnsiBuffer:
        // The length is bounded by the row's size, so a buffer filled to its last byte without a
        // terminator is still read within its limits.
        if (row.size > 0 && src[0]) packQuoted(out, name, escapeString(std::string(src, strnlen(src, size_t(row.size))).c_str()));
        break;
    case kContainerBytes:
        if (row.size > 0 && !allZero(src, row.size))
            estrConcatf(out, "%s %s\n", name.c_str(), bytesToHexStr(row.size, src));
        break;
    case kContainerBlock: {
        const auto* block = reinterpret_cast<const ContainerBlock*>(src);
        // The block is escaped by length, not as a C string, because it may contain zero bytes.
        if (block->data && block->length > 0) packQuoted(out, name, escapeStringLen(block->length, block->data));
        break;
    }
    default: break;
    }
}

// The prefix carries the path so far, so nested values come out fully qualified: row "Badges",
// element 2, member "Owned" gives "Badges[2].Owned". That is the form splitName takes apart.
void packRows(char** out, const ContainerDescription* d, const void* record, const std::string& prefix) {
    void* base = const_cast<void*>(record);
    for (const ContainerLineRow* row = d->rows; row && row->type != kContainerEnd; ++row) {
        if (!row->name || ignored(*row) || (row->flags & kContainerNeverWritten)) continue;
        if (!isNested(*row)) {
            if (const char* src = follow(row->path, base)) packValue(out, *row, prefix + row->name, src);
            continue;
        }
        if (!row->nested) continue;
        // The row's size is the count for the fixed kinds. A growing array is measured instead,
        // and a single record counts as one, written with "[0]".
        long count = row->size;
        if (row->nested->arrayKind == kContainerArrayPointer) {
            char* at = follow(row->nested->path, base);
            count = at ? eaSize(reinterpret_cast<void***>(at)) : 0;
        } else if (row->nested->arrayKind == kContainerNotArray) {
            count = 1;
        }
        for (long i = 0; i < count; ++i) {
            // A null element is skipped but its index is still counted, so the elements after it
            // keep their positions when the text is read back.
            if (void* inner = element(*row, base, i, false))
                packRows(out, row->nested, inner, prefix + row->name + "[" + std::to_string(i) + "].");
        }
    }
}

// ---- Schema and HTML ----

std::string schemaType(const ContainerLineRow& row) {
    // Numbers without a size are taken as 4 bytes wide, giving "int4" or "float4". For strings,
    // schemaSize overrides the size in memory when it is set.
    const int size = row.size > 0 ? row.size : 4;
    const int column = row.schemaSize > 0 ? row.schemaSize : row.size;
    char buf[64];
    switch (row.type) {
    case kContainerInt: std::snprintf(buf, sizeof buf, "int%d", size); return buf;
    case kContainerFloat: std::snprintf(buf, sizeof buf, "float%d", size); return buf;
    case kContainerAttribute: return "attribute";
    case kContainerInt4: return "int4";
    case kContainerDate: return "datetime";
    case kContainerUnicodeBuffer:
    case kContainerUnicodeEString:
    case kContainerUnicodePooled: std::snprintf(buf, sizeof buf, "unicodestring[%d]", column); return buf;
    case kContainerAnsiBuffer:
    case kContainerAnsiEString:
    case kContainerAnsiPooled: std::snprintf(buf, sizeof buf, "ansistring[%d]", column); return buf;
    // Bytes are written as hex text, so the column is twice as wide as the field: 16 bytes give
    // "ansistring[32]".
    case kContainerBytes: std::snprintf(buf, sizeof buf, "ansistring[%d]", 2 * row.size); return buf;
    case kContainerBlock: return "binary(max)";
    case kContainerUnicodeEStringMax: return "unicodestring(max)";
    case kContainerAnsiEStringMax: return "ansistring(max)";
    case kContainerText: return "textblob";
    default: return "";
    }
}

const char* orEmpty(const char* text) { return text ? text : ""; }

// Unlike packRows, this needs no record and also lists the rows flagged as never written.
void schemaRows(char** out, const ContainerDescription* d, const std::string& prefix) {
    for (const ContainerLineRow* row = d->rows; row && row->type != kContainerEnd; ++row) {
        if (!row->name || ignored(*row)) continue;
        if (isNested(*row)) {
            if (!row->nested) continue;
            // Each nested row is described once, not per element. For a fixed array the bracket
            // holds the element count, so a size of 8 gives "Name[8].", which is not the index of
            // an actual element.
            int index = row->type == kContainerArray ? kContainerSchemaArrayIndex : row->size;
            schemaRows(out, row->nested, prefix + row->name + "[" + std::to_string(index) + "].");
            continue;
        }
        estrConcatf(out, "%s \"%s\"%s\n", (prefix + row->name).c_str(), schemaType(*row).c_str(),
                    (row->flags & kContainerIndexed) ? " indexed" : "");
    }
}

// Writes a header row and then the fields, but not the enclosing table tags; the caller opens and
// closes those, as the recursive call below does for each nested record.
void htmlRows(char** out, const ContainerDescription* d, const char* title) {
    estrConcatf(out, "<tr bgcolor='#eeeeee'><td valign=top>%s<td valign=top>table<td>%s\n", orEmpty(title),
                orEmpty(d->description));
    for (const ContainerLineRow* row = d->rows; row && row->type != kContainerEnd; ++row) {
        if (!row->name || ignored(*row)) continue;
        if (isNested(*row)) {
            if (!row->nested) continue;
            estrConcatf(out, "<tr><td><td colspan=2><table cellspacing=0 cellpadding=3 width='100%%'>\n");
            htmlRows(out, row->nested, row->name);
            estrConcatf(out, "</table>\n");
            continue;
        }
        estrConcatf(out, "<tr><td>%s<td>%s%s<td>%s\n", row->name, schemaType(*row).c_str(),
                    (row->flags & kContainerIndexed) ? " indexed" : "", orEmpty(row->description));
    }
}

// ---- Stores ----

bool live(void* value) { return value && value != kContainerTombstone; }

// Expects a non-null store. A store without a table yet simply has no records.
void* liveRecord(const ContainerStore* store, int id) {
    void* value = nullptr;
    if (!store->table || !stashIntFindPointer(store->table, id, &value)) return nullptr;
    return live(value) ? value : nullptr;
}

MemoryPool* reflectPool() {
    // The pool is built on the first call and shared by all reflection lists, so entries from any
    // list go back to the same place.
    static MemoryPool* pool = [] {
        MemoryPool* p = createMemoryPool("ContainerReflectInfo", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(ContainerReflectInfo), kReflectPoolBlock);
        return p;
    }();
    return pool;
}

}  // namespace

// ---- Container text ----

void containerUnpack(const ContainerDescription* d, void* record, const char* text) {
    if (!d || !record || !text) return;
    // The top description's path is followed once for the whole text. If it leads to null,
    // unpackValue rejects each line and nothing is stored.
    void* base = follow(d->path, record);
    const char* p = text;
    for (;;) {
        while (*p == '\n' || *p == '\r') ++p;
        if (!*p) return;
        const char* end = p + std::strcspn(p, "\r\n");
        // The first blank separates name from value, so a name cannot contain one while a value
        // can. A line without a blank ends the reading, and the lines after it are not looked at.
        const char* blank = static_cast<const char*>(std::memchr(p, ' ', size_t(end - p)));
        if (!blank) return;
        std::string name(p, blank);
        const char* v = blank + 1;
        std::string value;
        if (v < end && *v == '"') {
            const char* last = end - 1;
            while (last > v && *last != '"') --last;
            // The closing quote is the last one on the line, so quotes inside the value are kept:
            // "a "b" c" in outer quotes gives a "b" c. With no closing quote, everything after the
            // opening one is the value.
            value = last > v ? std::string(v + 1, last) : std::string(v + 1, end);
        } else {
            value.assign(v, end);
        }
        unpackValue(d, base, name, value);
        p = end;
    }
}

char* containerPack(const ContainerDescription* d, const void* record) {
    // The caller owns the returned string. A null description or record still gives an empty
    // string, not null.
    char* out = nullptr;
    estrCreateWithCapacity(&out, kContainerPackInitialSize);
    if (d && record) packRows(&out, d, follow(d->path, const_cast<void*>(record)), "");
    return out;
}

char* containerSchema(const ContainerDescription* d) {
    char* out = nullptr;
    estrCreate(&out);
    if (d) schemaRows(&out, d, "");
    return out;
}

char* containerHtml(const ContainerDescription* d, const char* title) {
    char* out = nullptr;
    estrCopyCString(&out, "<html><body>");
    if (d) {
        estrConcatf(&out, "<table cellspacing=0 cellpadding=3 width='100%%'>\n");
        htmlRows(&out, d, title);
        estrConcatf(&out, "</table>\n");
    }
    estrConcatf(&out, "</body></html>\n");
    return out;
}

bool containerTextIsEstablished(const char* text) {
    if (!text) return true;
    // The leading line break ties the match to the start of a line, so a longer name that ends in
    // "Level" is not taken for it. The number begins 7 characters on, after the break, the word
    // and the blank.
    const char* level = std::strstr(text, "\nLevel ");
    if (!level || std::atoi(level + 7) <= kEstablishedLevel) return true;
    const char* badge = std::strstr(text, "Badges[0].Owned ");
    if (!badge) return true;
    const char* v = badge + std::strlen("Badges[0].Owned ");
    const char* end = v + std::strcspn(v, "\r\n");
    // The opening quote is optional. Any character other than '0' before the closing quote or line
    // end counts as a badge, so at level 12 "0100" gives true, while "0000" or an empty value
    // gives false.
    if (v < end && *v == '"') ++v;
    for (; v < end && *v != '"'; ++v)
        if (*v != '0') return true;
    return false;
}

// ---- Stores ----

void* cstoreAdd(ContainerStore* store) {
    if (!store) return nullptr;
    // The search starts after the last id handed out and skips live ones: with lastId 7 and a live
    // record 8, the new id is 9. Unsigned arithmetic keeps the increment defined past the signed
    // maximum.
    uint32_t id = static_cast<uint32_t>(store->lastId) + 1u;
    while (liveRecord(store, static_cast<int>(id))) ++id;
    if (id == 0xFFFFFFFFu) FatalErrorf("cstoreAdd ran out of valid cid's");
    // The id is recorded before the record is created, so a failed creation still uses it up and
    // the next call moves on.
    store->lastId = static_cast<int>(id);
    return cstoreGet(store, static_cast<int>(id), true);
}

void* cstoreGet(ContainerStore* store, int id, bool create) {
    // Id 0 is reserved as invalid; negative ids are accepted.
    if (!store || id == 0) {
        consolePrintf("cstoreGet passed invalid cid or cstore\n");
        return nullptr;
    }
    if (void* record = liveRecord(store, id)) return record;
    if (!create || !store->create) return nullptr;
    void* record = store->create(id);
    if (!record) return nullptr;
    // The table is made only once a record exists to go into it, so the other functions must cope
    // with a store that has none. The id may already be present with a tombstone, which the new
    // record replaces.
    if (!store->table) store->table = stashTableCreateInt(kStoreInitialSlots, __FILE__, __LINE__);
    stashIntAddPointer(store->table, id, record, true);
    return record;
}

void cstoreDelete(ContainerStore* store, int id) {
    void* record = store && id ? liveRecord(store, id) : nullptr;
    if (!record) {
        consolePrintf("cstoreDelete passed invalid cid\n");
        return;
    }
    // The callback releases the record, and the tombstone then takes its place so that later
    // lookups cannot reach the freed pointer. A second delete of the same id ends in the message
    // above.
    if (store->destroy) store->destroy(record);
    stashIntAddPointer(store->table, id, kContainerTombstone, true);
}

int cstoreCount(const ContainerStore* store) {
    if (!store || !store->table) return 0;
    int n = 0;
    StashTableIterator it;
    StashElement e;
    stashGetIterator(store->table, &it);
    // Tombstones occupy table entries too, so the table's own element count would be too high; the
    // live ones are counted by walking.
    while (stashGetNextElement(&it, &e))
        if (live(stashElementGetValue(e))) ++n;
    return n;
}

void cstoreForEach(const ContainerStore* store, void (*fn)(void* record, int id)) {
    if (!store || !store->table || !fn) return;
    StashTableIterator it;
    StashElement e;
    stashGetIterator(store->table, &it);
    while (stashGetNextElement(&it, &e)) {
        void* record = stashElementGetValue(e);
        // The key holds the integer id itself in pointer form. fn runs while the walk is in
        // progress, and adding records from inside it would insert into the table being walked.
        if (live(record)) fn(record, static_cast<int>(reinterpret_cast<intptr_t>(stashElementGetKey(e))));
    }
}

void cstoreClear(ContainerStore* store) {
    if (!store || !store->table) return;
    if (store->destroy) {
        StashTableIterator it;
        StashElement e;
        stashGetIterator(store->table, &it);
        while (stashGetNextElement(&it, &e)) {
            void* record = stashElementGetValue(e);
            if (live(record)) store->destroy(record);
        }
    }
    // Tombstones go with the table, but lastId stays, so cstoreAdd carries on from the old
    // numbering. The store remains usable, since cstoreGet makes a new table when needed.
    stashTableDestroy(store->table);
    store->table = nullptr;
}

void cstoreUnpack(ContainerStore* store, void* record, int id, const char* text) {
    if (!store || !record) return;
    // The callback runs before the text is applied. Fields the text does not name keep whatever
    // they hold after it.
    if (store->update) store->update(record, id);
    containerUnpack(store->description, record, text);
}

void cstoreHandleUpdate(ContainerStore* store, int* const* ids, bool deleted, Packet* packet) {
    for (int i = 0; i < eaSize(ids); ++i) {
        int id = (*ids)[i];
        // A deletion carries no text in the packet, so nothing is read for it. The flag covers the
        // whole list of ids.
        if (deleted) {
            cstoreDelete(store, id);
            continue;
        }
        void* record = cstoreGet(store, id, true);
        // The text is read whatever becomes of it, so that the packet stays aligned.
        const char* text = pktGetString(packet);
        if (!record) {
            if (verboseGetLevel() >= 2) Errorf("cstoreHandleUpdate: Couldn't create struct?");
            continue;
        }
        cstoreUnpack(store, record, id, text);
    }
}

char* cstorePack(const ContainerStore* store, const void* record) {
    return containerPack(store ? store->description : nullptr, record);
}

char* cstoreSchema(const ContainerStore* store) { return containerSchema(store ? store->description : nullptr); }

char* cstoreHtml(const ContainerStore* store, const char* title) {
    return containerHtml(store ? store->description : nullptr, title);
}

// ---- Reflection lists ----

void containerReflectAdd(ContainerReflectInfo*** list, int a, int b, int c, int flags) {
    auto* info = static_cast<ContainerReflectInfo*>(mpAlloc(reflectPool()));
    info->a = a;
    info->b = b;
    info->c = c;
    info->flags = flags;
    eaPush(list, info);
}

void containerReflectFree(ContainerReflectInfo*** list) {
    // Entries must have come from containerReflectAdd, because they are returned to its pool. The
    // list itself is destroyed afterwards.
    for (int i = 0; i < eaSize(list); ++i) mpFree(reflectPool(), (*list)[i]);
    eaDestroy(list);
}

void containerReflectSend(Packet* packet, ContainerReflectInfo* const* const* list) {
    // The count goes out ahead of the entries, so the local ones are left out in a first pass.
    // Both loops must apply the same test, or the receiver would read the wrong number of entries.
    int sent = 0;
    for (int i = 0; i < eaSize(list); ++i)
        if (!((*list)[i]->flags & kContainerReflectLocal)) ++sent;
    pktSendBitsPack(packet, 1, static_cast<uint32_t>(sent));
    for (int i = 0; i < eaSize(list); ++i) {
        const ContainerReflectInfo* info = (*list)[i];
        if (info->flags & kContainerReflectLocal) continue;
        pktSendBitsPack(packet, 1, static_cast<uint32_t>(info->a));
        pktSendBitsPack(packet, 1, static_cast<uint32_t>(info->b));
        pktSendBitsPack(packet, 1, static_cast<uint32_t>(info->c));
        // Only the lowest flag bit travels; a received entry has flags of 0 or 1 whatever else was
        // set on the sender's side.
        pktSendBits(packet, 1, static_cast<uint32_t>(info->flags & 1));
    }
}

void containerReflectRecv(Packet* packet, ContainerReflectInfo*** list) {
    uint32_t count = pktGetBitsPack(packet, 1);
    // A count beyond the packet's bits ends with the packet's read error.
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        int a = static_cast<int>(pktGetBitsPack(packet, 1));
        int b = static_cast<int>(pktGetBitsPack(packet, 1));
        int c = static_cast<int>(pktGetBitsPack(packet, 1));
        int flags = static_cast<int>(pktGetBits(packet, 1));
        // The check follows the reads and precedes the add, so an entry cut off by the end of the
        // packet is dropped, while the complete ones before it stay in the list.
        if (bsGetErrorFlags(&packet->stream) != kBsErrorNone) break;
        containerReflectAdd(list, a, b, c, flags);
    }
}

// No count is sent: both sides rely on exactly five values in the same order and with the same bit
// width as containerRecvFive.
void containerSendFive(Packet* packet, const int values[5]) {
    for (int i = 0; i < 5; ++i) pktSendBitsPack(packet, 1, static_cast<uint32_t>(values[i]));
}

void containerRecvFive(Packet* packet, int values[5]) {
    for (int i = 0; i < 5; ++i) values[i] = static_cast<int>(pktGetBitsPack(packet, 1));
}
