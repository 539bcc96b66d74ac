// Handlers of the token types that hold numbers: integers of four widths, floats and angles,
// booleans and flag sets, the file-time and line-number fields, and the rotation and colour types
// built on floats and bytes. Each handles one element; the walkers apply them to arrays.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/nocase.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "net/sock.h"
#include "system/error.h"
#include "system/mathutil.h"
#include "system/quat.h"
#include "system/textutil.h"
#include "system/timing.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"
#include "textparser/tpnumeric.h"

namespace {

// The precision held in the type word serves integers as the smallest bit count handed to
// pktSendBitsPack and pktGetBitsPack for full values. A type without a precision yields 0 here and
// is raised to 1. Sender and receiver both compute the count from their own row, so the two tables
// must agree on it or the packet is read out of step.
uint32_t minBits(const ParseTableRow& r) {
    uint32_t bits = uint32_t(tokenPrecisionOf(r.type));
    return bits ? bits : 1;
}

// Rounds offset up to a multiple of alignment and leaves exact multiples alone: 5 with alignment 4
// gives (5 + 3) / 4 * 4 = 8, and 8 gives 11 / 4 * 4 = 8. The alignment must not be 0.
uint32_t align(uint32_t offset, uint32_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}
// Gives the row its place in the record and moves the running offset behind it. A byte placed at 0
// leaves the offset at 1; a 4-byte integer after it goes to 4 and leaves 8. The order in which
// rows are laid out therefore decides where their fields lie.
void layoutAt(ParseTableRow* table, int row, uint32_t* offset, uint32_t size, uint32_t alignment) {
    *offset = align(*offset, alignment);
    table[row].offset = *offset;
    *offset += size;
}

// snprintf returns the length the whole text needs, without the terminator, so a result equal to
// size already means a cut text: "1234" into 4 bytes returns 4 and counts as a failure. A negative
// result is a formatting error.
bool printed(int written, int size) {
    return written >= 0 && written < size;
}

// ---- 32-bit-wide integers: the element widened to 32 bits on disk and on the wire ----

struct IntAccess {
    // Widens the element to 32 bits, so that the shared binary and packet code below needs no
    // knowledge of the field's width.
    int32_t (*get)(int row, const ParseTableRow* table, const void* rec, int elem);
    // Narrows a 32-bit value to the element's width; range checks, where wanted, belong to the
    // caller.
    void (*set)(int row, const ParseTableRow* table, void* rec, int elem, int32_t value);
};

constexpr IntAccess kU8Access = {
    [](int row, const ParseTableRow* t, const void* rec, int elem) {
        // Zero extension: a stored 255 stays 255 and does not turn into -1.
        return int32_t(tokenStoreGetU8(row, t, rec, elem));
    },
    [](int row, const ParseTableRow* t, void* rec, int elem, int32_t v) {
        // The low byte is kept, so a received difference that passes 255 wraps: 250 plus 10 is
        // 260, stored as 4.
        tokenStoreSetU8(row, t, rec, elem, uint8_t(v));
    },
};
constexpr IntAccess kInt16Access = {
    [](int row, const ParseTableRow* t, const void* rec, int elem) {
        // Sign extension: -1 goes to disk and into packets as 0xFFFFFFFF.
        return int32_t(tokenStoreGetInt16(row, t, rec, elem));
    },
    [](int row, const ParseTableRow* t, void* rec, int elem, int32_t v) {
        // Keeping the low 16 bits undoes the sign extension: 0xFFFFFFFF comes back as -1.
        tokenStoreSetInt16(row, t, rec, elem, int16_t(v));
    },
};
constexpr IntAccess kIntAccess = {
    [](int row, const ParseTableRow* t, const void* rec, int elem) {
        return tokenStoreGetInt(row, t, rec, elem);
    },
    [](int row, const ParseTableRow* t, void* rec, int elem, int32_t v) {
        tokenStoreSetInt(row, t, rec, elem, v);
    },
};

// Adds the bytes really written to *bytes even when the write falls short, and reports anything
// but the full 4 as failure. A one-byte or two-byte field takes 4 bytes here too, which readBinInt
// relies on.
bool writeBinInt(const IntAccess& a, SimpleBuf* out, const ParseTableRow* table, int row,
                 const void* rec, int elem, int* bytes) {
    size_t n = SimpleBufWriteU32(out, uint32_t(a.get(row, table, rec, elem)));
    *bytes += int(n);
    return n == 4;
}

bool readBinInt(const IntAccess& a, SimpleBuf* in, const ParseTableRow* table, int row, void* rec,
                int elem, int* bytes) {
    uint32_t v = 0;
    size_t n = SimpleBufReadU32(in, &v);
    *bytes += int(n);
    // After a short read the field keeps its old value, while *bytes already includes what was
    // consumed.
    if (n != 4) return false;
    a.set(row, table, rec, elem, int32_t(v));
    return true;
}

// Sends either the full value or its difference from oldRec. The receiver is not told which form
// was used: recvInt must be called with the same absolute flag.
void sendInt(const IntAccess& a, Packet* pkt, const ParseTableRow* table, int row,
             const void* oldRec, const void* newRec, int elem, bool absolute) {
    int32_t value = a.get(row, table, newRec, elem);
    if (absolute) {
        pktSendBitsPack(pkt, int(minBits(table[row])), uint32_t(value));
        return;
    }
    // Without an old record the difference is taken from 0, so it equals the value itself and fits
    // a receiver whose field still holds 0.
    int32_t old = oldRec ? a.get(row, table, oldRec, elem) : 0;
    // Subtracting as unsigned makes overflow wrap instead of being undefined. recvInt adds with
    // the same wrap, so the sum is right even for INT32_MAX against INT32_MIN: the difference is
    // -1 and the addition wraps back.
    pktSendSignedDelta(pkt, int32_t(uint32_t(value) - uint32_t(old)));
}

void recvInt(const IntAccess& a, Packet* pkt, const ParseTableRow* table, int row, void* rec,
             int elem, bool absolute, ParseRecvSlot* slot) {
    // The value is taken from the packet before anything can return, since the fields behind it
    // start where this one ends.
    uint32_t v =
        absolute ? pktGetBitsPack(pkt, int(minBits(table[row]))) : uint32_t(pktGetSignedDelta(pkt));
    // A null rec means the value is read just to get past it. A dropped update likewise leaves the
    // field untouched.
    if (!rec || parserRecvDropped(pkt, slot)) return;
    // A difference is added to the value in the field, keeping the element's width.
    int32_t value = absolute ? int32_t(v) : int32_t(uint32_t(a.get(row, table, rec, elem)) + v);
    a.set(row, table, rec, elem, value);
    // A full value replaces the field whatever it held, so it takes over the packet's id; a
    // difference depends on the value already there and leaves the id alone.
    if (absolute) parserRecvTakeId(pkt, slot);
}

// Exactly one number by %d, inside [low, high]; nothing is stored otherwise.
bool intFromText(const IntAccess& a, const ParseTableRow* table, int row, void* rec, int elem,
                 const char* text, long low, long high) {
    int value = 0;
    // The bounds are checked on the int before it is narrowed: "300" for a U8 is refused here,
    // whereas the setter would have turned it into 44.
    if (!text || std::sscanf(text, "%d", &value) != 1 || value < low || value > high) return false;
    a.set(row, table, rec, elem, value);
    return true;
}

// Squeezes a 64-bit difference into an int without losing its sign. 2000000000 minus -2000000000
// is 4000000000, which does not fit and becomes 1; a plain cast would give a negative number and
// reverse the order.
int clampDifference(int64_t d) {
    if (d > INT32_MAX) return 1;
    if (d < INT32_MIN) return -1;
    return int(d);
}

// Reverses the bytes of one element in place. T has to be an integer type of 2, 4 or 8 bytes: the
// casts convert values, so a float passed as T would be rounded to a whole number instead of
// having its bits swapped.
template <class T>
void swapElement(void* at) {
    T v;
    // Copying through a local avoids assumptions about the alignment or the type of the memory
    // behind the pointer.
    std::memcpy(&v, at, sizeof v);
    if constexpr (sizeof(T) == 2)
        v = T(__builtin_bswap16(uint16_t(v)));
    else if constexpr (sizeof(T) == 4)
        v = T(__builtin_bswap32(uint32_t(v)));
    else
        v = T(__builtin_bswap64(uint64_t(v)));
    std::memcpy(at, &v, sizeof v);
}

// ---- The integer text forms shared by INT, FLAGS and FLAGARRAY words ----

struct UnitRow {
    // Printed behind the number, separated by a blank.
    const char* unit;
    // What the value is divided by for this unit; exactly 1 marks the base unit, which prints as a
    // whole number.
    double divisor;
    // Smallest magnitude that selects this unit. Rows must be in ascending order, because unitText
    // keeps the last one that fits, and the first row also serves values below its threshold, such
    // as 0.
    int64_t threshold;
};
// The size tables step up at 1000 of the smaller unit, not at 1024, so that no more than three
// digits stand before the point: 999 bytes print as "999 byte", while 1000 bytes print as 0.98 KB,
// both padded to the field width.
constexpr UnitRow kBytesUnits[] = {
    {"byte", 1, 1}, {"KB", 1024, 1000}, {"MB", 1048576, 1024000}, {"GB", 1073741824, 1048576000}};
constexpr UnitRow kKBytesUnits[] = {
    {"KB", 1, 1}, {"MB", 1024, 1000}, {"GB", 1048576, 1024000}, {"TB", 1073741824, 1048576000}};
constexpr UnitRow kMBytesUnits[] = {
    {"MB", 1, 1}, {"GB", 1024, 1000}, {"TB", 1048576, 1024000}, {"PB", 1073741824, 1048576000}};
// Here thresholds and divisors are equal, so a unit starts at exactly 1.00: 1500000 selects sec
// and prints as 1.50 sec.
constexpr UnitRow kMicrosecondUnits[] = {
    {"us", 1, 1}, {"ms", 1000, 1000}, {"sec", 1000000, 1000000}, {"min", 60000000, 60000000}};

// Null tells tpIntToString that the format has no units and has to be handled by its switch. Every
// table returned here has four rows, the count unitText loops over.
const UnitRow* unitTable(int format) {
    switch (format) {
        case FORMAT_BYTES:
            return kBytesUnits;
        case FORMAT_KBYTES:
            return kKBytesUnits;
        case FORMAT_MBYTES:
            return kMBytesUnits;
        case FORMAT_MICROSECONDS:
            return kMicrosecondUnits;
        default:
            return nullptr;
    }
}

bool unitText(const UnitRow* units, int value, char* buffer, int size) {
    // Widened before taking the magnitude, since the absolute value of INT32_MIN does not fit an
    // int.
    int64_t magnitude = std::llabs(int64_t(value));
    const UnitRow* chosen = &units[0];
    for (int i = 0; i < 4; ++i)
        if (units[i].threshold <= magnitude) chosen = &units[i];
    // The magnitude selects the unit but the signed value is printed, so a negative amount keeps
    // its sign. The division is done in double and two decimals are shown.
    int n = chosen->divisor == 1
                ? std::snprintf(buffer, size_t(size), "%6d %s", value, chosen->unit)
                : std::snprintf(buffer, size_t(size), "%6.2f %s", value / chosen->divisor,
                                chosen->unit);
    return printed(n, size);
}

// Reports success without a length check, because timeToFriendlyString gives no result that this
// code looks at.
bool friendlyText(std::time_t when, char* buffer, int size) {
    timeToFriendlyString(int64_t(when), buffer, size);
    return true;
}

const StaticDefine* definesOf(const ParseTableRow* table, int row) {
    return tokenDefineList(table, row);
}

}  // namespace

// ---- Quantised floats: the float-accuracy rows of the packet layer ----

int tpFloatRounding(uint32_t type) {
    // The same precision bits that minBits reads as a bit count name a rounding step for float
    // types. Values outside the FLOAT_HUNDRETHS to FLOAT_TENS range give 0, which callers take as
    // "send and compare the float unrounded".
    int r = tokenPrecisionOf(type);
    return r >= FLOAT_HUNDRETHS && r <= FLOAT_TENS ? r : 0;
}

// Turns an integer into text as the row's format asks; intToString and intWriteText both go
// through it. False means an unusable buffer or a text that did not fit, in which case the buffer
// may hold the cut beginning.
bool tpIntToString(const ParseTableRow* table, int row, int value, char* buffer, int size) {
    if (!buffer || size <= 0) return false;
    int format = formatKindOf(table[row].format);
    // The unit formats are settled first, so the switch below does not list them.
    if (const UnitRow* units = unitTable(format)) return unitText(units, value, buffer, size);
    switch (format) {
        case FORMAT_IP:
            return printed(std::snprintf(buffer, size_t(size), "%s", ipToString(uint32_t(value))),
                           size);
        case FORMAT_FRIENDLYDATE:
            return friendlyText(std::time_t(value), buffer, size);
        case FORMAT_FRIENDLYSS2000: {
            // Scratch space the conversion call requires; the time it returns is what gets
            // formatted.
            std::tm tm{};
            return friendlyText(timeSecondsToTm(uint32_t(value), &tm), buffer, size);
        }
        case FORMAT_FRIENDLYCPU:
            return friendlyText(timerTickSecondsToTime(uint32_t(value)), buffer, size);
        case FORMAT_PERCENT:
            // At least two digits: 5 becomes "05%" and 100 becomes "100%".
            return printed(std::snprintf(buffer, size_t(size), "%02d%%", value), size);
        case FORMAT_UNSIGNED:
            // The same 32 bits read without sign, so a stored -1 prints as 4294967295.
            return printed(std::snprintf(buffer, size_t(size), "%u", uint32_t(value)), size);
        case FORMAT_DATESS2000: {
            char date[32];
            timeSecondsToDateString(uint32_t(value), date, sizeof date);
            // The quotes keep the number and the date, which are parted by a blank, together as
            // one piece of text.
            return printed(std::snprintf(buffer, size_t(size), "\"%u %s\"", uint32_t(value), date),
                           size);
        }
        default:
            // A value that has a name in the row's define list is written as that name, and other
            // values as plain decimals. tpIntFromString accepts both spellings in its default
            // case.
            if (const char* name = StaticDefineIntRevLookup(definesOf(table, row), value))
                return printed(std::snprintf(buffer, size_t(size), "%s", name), size);
            return printed(std::snprintf(buffer, size_t(size), "%d", value), size);
    }
}

// Converts text by the row's format and reports failure through the result. Callers such as
// intFromString store the number only after a true result.
bool tpIntFromString(const ParseTableRow* table, int row, const char* text, int* value) {
    if (!text) return false;
    switch (formatKindOf(table[row].format)) {
        case FORMAT_IP: {
            uint32_t ip = ipFromString(text);
            if (!ip && !nocase::equal(text, "0.0.0.0")) return false;
            *value = int(ip);
            return true;
        }
        case FORMAT_UNSIGNED: {
            unsigned u = 0;
            if (std::sscanf(text, "%u", &u) != 1) return false;
            *value = int(u);
            return true;
        }
        default:
            // The list maps a name to the text of its number, so a match replaces the input and
            // the conversion below serves names and digits alike.
            if (const char* defined = StaticDefineLookup(definesOf(table, row), text))
                text = defined;
            // %d stops at the first character that cannot belong to the number, so a suffix is
            // ignored: "05%" gives 5.
            return std::sscanf(text, "%d", value) == 1;
    }
}

namespace tp {

// Tells what a numeric row's two extra columns mean. For the first one the storage decides: param
// is an element count in a fixed array, has no meaning in a growing array, and is the default
// value of a single field. The second is a define list for all of them.
int fieldMeaningNumeric(const ParseTableRow* table, int row, int which) {
    uint32_t type = table[row].type;
    if (which == 1) return FIELD_STATICDEFINELIST;
    if (which != 0) return FIELD_NONE;
    if (type & FIXED_ARRAY) return FIELD_NUM_ELEMENTS;
    if (type & EARRAY) return FIELD_NONE;
    return FIELD_DEFAULT;
}

// ---- U8 (and the byte types sharing its handlers: BOOL, BOOLFLAG, CONDRGB elements) ----

void u8SetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    // Keeps the low byte of param: a default of 256 would come out as 0.
    tokenStoreSetU8(row, table, rec, elem, uint8_t(table[row].param));
}
bool u8WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                int* bytes, uint32_t, uint32_t) {
    return writeBinInt(kU8Access, out, table, row, rec, elem, bytes);
}
bool u8ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
               int* bytes) {
    return readBinInt(kU8Access, in, table, row, rec, elem, bytes);
}
void u8SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                const void* newRec, int elem, bool absolute, bool, bool, uint32_t, uint32_t) {
    sendInt(kU8Access, pkt, table, row, oldRec, newRec, elem, absolute);
}
void u8RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                bool absolute, ParseRecvSlot* slot) {
    recvInt(kU8Access, pkt, table, row, rec, elem, absolute, slot);
}
bool u8ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size) {
    return printed(std::snprintf(buffer, size_t(size), "%d", kU8Access.get(row, table, rec, elem)),
                   size);
}
bool u8FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    // The limits match the width that the U8 setter keeps, so an accepted number is stored
    // unchanged.
    return intFromText(kU8Access, table, row, rec, elem, text, 0, 255);
}
int u8Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    // Both sides are widened first, so the difference lies between -255 and 255 and cannot
    // overflow.
    return int(tokenStoreGetU8(row, table, a, elem)) - int(tokenStoreGetU8(row, table, b, elem));
}
void u8Layout(ParseTableRow* table, int row, uint32_t* offset) {
    layoutAt(table, row, offset, 1, 1);
}
void u8Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
            StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreSetU8(row, table, dest, elem, tokenStoreGetU8(row, table, src, elem));
}

// ---- INT16 ----

void int16SetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    tokenStoreSetInt16(row, table, rec, elem, int16_t(table[row].param));
}
bool int16WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                   int* bytes, uint32_t, uint32_t) {
    return writeBinInt(kInt16Access, out, table, row, rec, elem, bytes);
}
bool int16ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                  int* bytes) {
    return readBinInt(kInt16Access, in, table, row, rec, elem, bytes);
}
void int16SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                   const void* newRec, int elem, bool absolute, bool, bool, uint32_t, uint32_t) {
    sendInt(kInt16Access, pkt, table, row, oldRec, newRec, elem, absolute);
}
void int16RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                   bool absolute, ParseRecvSlot* slot) {
    recvInt(kInt16Access, pkt, table, row, rec, elem, absolute, slot);
}
bool int16ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                   int size) {
    // Prints the plain number: formats and define names are applied to the 32-bit types, not here.
    return printed(
        std::snprintf(buffer, size_t(size), "%d", kInt16Access.get(row, table, rec, elem)), size);
}
bool int16FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    // Text outside the 16-bit range is refused and the field keeps its value, unlike int16Parse,
    // which narrows without a check.
    return intFromText(kInt16Access, table, row, rec, elem, text, -32768, 32767);
}
int int16Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    return int(tokenStoreGetInt16(row, table, a, elem)) -
           int(tokenStoreGetInt16(row, table, b, elem));
}
void int16Layout(ParseTableRow* table, int row, uint32_t* offset) {
    layoutAt(table, row, offset, 2, 2);
}
void int16Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
               StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreSetInt16(row, table, dest, elem, tokenStoreGetInt16(row, table, src, elem));
}
void int16ByteSwap(const ParseTableRow* table, int row, void* rec, int elem) {
    int16_t v = tokenStoreGetInt16(row, table, rec, elem);
    // Works on a local copy, so the swap needs no address of the element: 0x1234 is fetched,
    // becomes 0x3412 and is stored back.
    swapElement<int16_t>(&v);
    tokenStoreSetInt16(row, table, rec, elem, v);
}

// ---- INT (and the 32-bit types sharing its handlers: FLAGS, FLAGARRAY, TIMESTAMP, LINENUM) ----

void intSetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    tokenStoreSetInt(row, table, rec, elem, int32_t(table[row].param));
}
bool intWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t, uint32_t) {
    return writeBinInt(kIntAccess, out, table, row, rec, elem, bytes);
}
bool intReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes) {
    return readBinInt(kIntAccess, in, table, row, rec, elem, bytes);
}
void intSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool, bool, uint32_t, uint32_t) {
    sendInt(kIntAccess, pkt, table, row, oldRec, newRec, elem, absolute);
}
void intRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot) {
    recvInt(kIntAccess, pkt, table, row, rec, elem, absolute, slot);
}
bool intToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size) {
    return tpIntToString(table, row, tokenStoreGetInt(row, table, rec, elem), buffer, size);
}
bool intFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    int value = 0;
    // Text that does not convert leaves the field unchanged.
    if (!tpIntFromString(table, row, text, &value)) return false;
    tokenStoreSetInt(row, table, rec, elem, value);
    return true;
}
int intCompare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    int32_t x = tokenStoreGetInt(row, table, a, elem);
    int32_t y = tokenStoreGetInt(row, table, b, elem);
    if (formatKindOf(table[row].format) == FORMAT_IP) {
        // The address bytes in memory order.
        unsigned char bx[4], by[4];
        // Addresses are ordered by their bytes, the first differing one deciding, not by numeric
        // value. On a little-endian machine 256 is stored as 0 1 0 0 and 1 as 1 0 0 0, so 256
        // sorts before 1.
        std::memcpy(bx, &x, 4);
        std::memcpy(by, &y, 4);
        for (int i = 0; i < 4; ++i)
            if (bx[i] != by[i]) return int(bx[i]) - int(by[i]);
        return 0;
    }
    // The subtraction is done in 64 bits because two 32-bit values can lie further apart than an
    // int can express.
    return clampDifference(int64_t(x) - int64_t(y));
}
void intLayout(ParseTableRow* table, int row, uint32_t* offset) {
    layoutAt(table, row, offset, 4, 4);
}
void intCopy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreSetInt(row, table, dest, elem, tokenStoreGetInt(row, table, src, elem));
}
void intByteSwap(const ParseTableRow* table, int row, void* rec, int elem) {
    // Raw 32-bit words: the float types share this handler.
    int32_t v = tokenStoreGetInt(row, table, rec, elem);
    swapElement<int32_t>(&v);
    tokenStoreSetInt(row, table, rec, elem, v);
}

// ---- INT64 ----

void int64SetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    tokenStoreSetInt64(row, table, rec, elem, int64_t(table[row].param));
}
bool int64WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                   int* bytes, uint32_t, uint32_t) {
    // One 64-bit write, so success means 8 bytes here instead of the 4 of the narrower integers.
    size_t n = SimpleBufWriteU64(out, uint64_t(tokenStoreGetInt64(row, table, rec, elem)));
    *bytes += int(n);
    return n == 8;
}
bool int64ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                  int* bytes) {
    uint64_t v = 0;
    size_t n = SimpleBufReadU64(in, &v);
    *bytes += int(n);
    if (n != 8) return false;
    tokenStoreSetInt64(row, table, rec, elem, int64_t(v));
    return true;
}
void int64SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                   const void* newRec, int elem, bool absolute, bool, bool, uint32_t, uint32_t) {
    // Handled as unsigned from here on, so that splitting into halves and subtracting wrap
    // predictably for negative numbers too.
    uint64_t value = uint64_t(tokenStoreGetInt64(row, table, newRec, elem));
    if (absolute) {
        // Packets carry a 64-bit value as two 32-bit halves, low half first. The high half gets
        // the smallest size hint, 1, and does not use the row's precision. int64RecvDiff has to
        // read them in the same order with the same hints.
        pktSendBitsPack(pkt, int(minBits(table[row])), uint32_t(value));
        pktSendBitsPack(pkt, 1, uint32_t(value >> 32));
        return;
    }
    uint64_t old = oldRec ? uint64_t(tokenStoreGetInt64(row, table, oldRec, elem)) : 0;
    uint32_t lowNew = uint32_t(value), lowOld = uint32_t(old);
    // The low halves are subtracted modulo 2^32, so a borrow has to be carried into the high half
    // by hand. From 1 to 4294967296 the low halves are 1 and 0: the low difference is -1, the
    // borrow is 1, and the high difference is 1 - 0 - 1 = 0.
    uint32_t borrow = lowNew < lowOld ? 1 : 0;
    pktSendSignedDelta(pkt, int32_t(lowNew - lowOld));
    pktSendSignedDelta(pkt, int32_t(uint32_t(value >> 32) - uint32_t(old >> 32) - borrow));
}
void int64RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                   bool absolute, ParseRecvSlot* slot) {
    uint64_t value;
    if (absolute) {
        uint64_t low = pktGetBitsPack(pkt, int(minBits(table[row])));
        uint64_t high = pktGetBitsPack(pkt, 1);
        value = low | high << 32;
    } else {
        // Must be unsigned: the sender has already paid for the wrap with its borrow, so the low
        // difference is added as a number from 0 to 4294967295. Extending its sign would subtract
        // the borrow twice.
        uint32_t low = uint32_t(pktGetSignedDelta(pkt));
        int64_t high = pktGetSignedDelta(pkt);
        // Checked here already, because the sum below reads the current value through rec.
        if (!rec || parserRecvDropped(pkt, slot)) return;
        // For a field of 1 and received halves of -1 and 0 this gives 1 + 4294967295 + 0 =
        // 4294967296. A negative high part works through the wrap of unsigned 64-bit addition.
        value = uint64_t(tokenStoreGetInt64(row, table, rec, elem)) + low + (uint64_t(high) << 32);
    }
    // Serves the full-value branch, which has read both halves from the packet by now and has not
    // yet looked at rec.
    if (!rec || parserRecvDropped(pkt, slot)) return;
    tokenStoreSetInt64(row, table, rec, elem, int64_t(value));
    if (absolute) parserRecvTakeId(pkt, slot);
}
bool int64ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                   int size) {
    return printed(
        std::snprintf(buffer, size_t(size), "%" PRId64, tokenStoreGetInt64(row, table, rec, elem)),
        size);
}
bool int64FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    int64_t value = 0;
    // The scan writes into a local, so a text without a number does not disturb the field.
    if (!text || std::sscanf(text, "%" SCNd64, &value) != 1) return false;
    tokenStoreSetInt64(row, table, rec, elem, value);
    return true;
}
int int64Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    int64_t x = tokenStoreGetInt64(row, table, a, elem),
            y = tokenStoreGetInt64(row, table, b, elem);
    // Yields -1, 0 or 1, since a 64-bit difference could overflow and would not fit the int
    // result.
    return (x > y) - (x < y);
}
void int64Layout(ParseTableRow* table, int row, uint32_t* offset) {
    layoutAt(table, row, offset, 8, 8);
}
void int64Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
               StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreSetInt64(row, table, dest, elem, tokenStoreGetInt64(row, table, src, elem));
}
void int64ByteSwap(const ParseTableRow* table, int row, void* rec, int elem) {
    int64_t v = tokenStoreGetInt64(row, table, rec, elem);
    swapElement<int64_t>(&v);
    tokenStoreSetInt64(row, table, rec, elem, v);
}

// ---- F32 (and DEGREES and QUATPYR elements, which share its binary and wire forms) ----

void f32SetDefault(const ParseTableRow* table, int row, void* rec, int elem) {
    // Float defaults are whole numbers: param read as a signed integer.
    tokenStoreSetFloat(row, table, rec, elem, float(int32_t(table[row].param)));
}
bool f32WriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int* bytes, uint32_t, uint32_t) {
    size_t n = SimpleBufWriteF32(out, tokenStoreGetFloat(row, table, rec, elem));
    *bytes += int(n);
    return n == 4;
}
bool f32ReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int elem,
                int* bytes) {
    float v = 0;
    size_t n = SimpleBufReadF32(in, &v);
    *bytes += int(n);
    // The field is written after all 4 bytes have arrived; a cut file does not leave half a number
    // in the record.
    if (n != 4) return false;
    tokenStoreSetFloat(row, table, rec, elem, v);
    return true;
}
// Sends a float in one of three forms: raw when the type has no rounding, a rounded step number in
// a fixed count of bits when absolute, or the difference of two step numbers. f32RecvDiff repeats
// the same choices from its own row and flag, so both ends must agree on them.
void f32SendDiff(Packet* pkt, const ParseTableRow* table, int row, const void* oldRec,
                 const void* newRec, int elem, bool absolute, bool, bool, uint32_t, uint32_t) {
    float value = tokenStoreGetFloat(row, table, newRec, elem);
    int r = tpFloatRounding(table[row].type);
    // Without rounding there are no whole steps to subtract, so the value goes out in full even if
    // a difference was asked for.
    if (!r) {
        pktSendF32(pkt, value);
        return;
    }
    int q = floatAccuracyFromFloat(r, value);
    if (absolute) {
        pktSendBitsPack(pkt, floatAccuracyBits(r), uint32_t(q));
        return;
    }
    // The old value is rounded before the subtraction, not after: changes smaller than a step send
    // 0, and the difference is an exact count of steps. A missing old record counts as step 0.
    int old = oldRec ? floatAccuracyFromFloat(r, tokenStoreGetFloat(row, table, oldRec, elem)) : 0;
    pktSendSignedDelta(pkt, int32_t(uint32_t(q) - uint32_t(old)));
    // A tagged packet also carries the value itself, so that a reader can check the delta.
    if (pktIsTyped(pkt)) pktSendBitsPack(pkt, 1, uint32_t(q));
}
// Each branch reads its part of the packet completely before it may return, and touches rec only
// after the check, because rec may be null.
void f32RecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int elem,
                 bool absolute, ParseRecvSlot* slot) {
    int r = tpFloatRounding(table[row].type);
    float value;
    if (!r) {
        value = pktGetF32(pkt);
        if (!rec || parserRecvDropped(pkt, slot)) return;
    } else if (absolute) {
        int32_t q = int32_t(pktGetBitsPack(pkt, floatAccuracyBits(r)));
        if (!rec || parserRecvDropped(pkt, slot)) return;
        value = floatAccuracyToFloat(r, q);
    } else {
        int32_t delta = pktGetSignedDelta(pkt);
        // The extra value is not compared here; it has to be consumed so that the next field is
        // read from the right place.
        if (pktIsTyped(pkt)) pktGetBitsPack(pkt, 1);
        if (!rec || parserRecvDropped(pkt, slot)) return;
        // The receiver rounds its own value to steps in the way the sender rounded the old one.
        // Adding the difference gives the sender's step number as long as both started from the
        // same step.
        int32_t current = floatAccuracyFromFloat(r, tokenStoreGetFloat(row, table, rec, elem));
        value = floatAccuracyToFloat(r, int32_t(uint32_t(current) + uint32_t(delta)));
    }
    tokenStoreSetFloat(row, table, rec, elem, value);
    if (absolute) parserRecvTakeId(pkt, slot);
}
bool f32ToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer, int size) {
    // %f prints six decimals, so smaller magnitudes turn into zeros in the text.
    return printed(std::snprintf(buffer, size_t(size), "%f",
                                 double(tokenStoreGetFloat(row, table, rec, elem))),
                   size);
}
bool f32FromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    float value = 0;
    if (!text || std::sscanf(text, "%f", &value) != 1) return false;
    tokenStoreSetFloat(row, table, rec, elem, value);
    return true;
}
int f32Compare(const ParseTableRow* table, int row, const void* a, const void* b, int elem) {
    float x = tokenStoreGetFloat(row, table, a, elem), y = tokenStoreGetFloat(row, table, b, elem);
    // With rounding, two values in the same step count as equal, in line with f32SendDiff, which
    // would send a difference of 0 for them.
    if (int r = tpFloatRounding(table[row].type))
        return clampDifference(int64_t(floatAccuracyFromFloat(r, x)) -
                               floatAccuracyFromFloat(r, y));
    // Two comparisons instead of a subtraction: a difference such as 0.25 would be cut to 0 in the
    // int result. If either side is NaN both tests fail and the result is 0.
    if (y > x) return -1;
    if (y < x) return 1;
    return 0;
}
void f32Layout(ParseTableRow* table, int row, uint32_t* offset) {
    layoutAt(table, row, offset, 4, 4);
}
void f32Copy(const ParseTableRow* table, int row, void* dest, const void* src, int elem,
             StructAllocator, void*, uint32_t, uint32_t) {
    tokenStoreSetFloat(row, table, dest, elem, tokenStoreGetFloat(row, table, src, elem));
}

// ---- DEGREES: radians in memory, degrees in text ----

bool degreesToString(const ParseTableRow* table, int row, void* rec, int elem, char* buffer,
                     int size) {
    // Computed in double, which lets the rounding of the stored float show: a field set from "90"
    // holds about 1.57079637 and prints as "90.000003".
    double degrees = double(tokenStoreGetFloat(row, table, rec, elem)) * 180.0 / M_PI;
    return printed(std::snprintf(buffer, size_t(size), "%f", degrees), size);
}
bool degreesFromString(const ParseTableRow* table, int row, void* rec, int elem, const char* text) {
    float degrees = 0;
    if (!text || std::sscanf(text, "%f", &degrees) != 1) return false;
    // The conversion runs in double and is narrowed once, at the end, to the precision of the
    // field.
    tokenStoreSetFloat(row, table, rec, elem, float(degrees * M_PI / 180.0));
    return true;
}

// ---- MATPYR: a rotation matrix that travels as its three angles ----

namespace {
// The nine floats are stored row after row: element 5 becomes m[1][2]. storeMatrix uses the same
// mapping, and the two have to stay in step.
void loadMatrix(const ParseTableRow* table, int row, const void* rec, Mat3 m) {
    for (int i = 0; i < 9; ++i)
        m[i / 3][i % 3] = tokenStoreGetFloat(row, table, rec, i);
}
void storeMatrix(const ParseTableRow* table, int row, void* rec, const Mat3 m) {
    for (int i = 0; i < 9; ++i)
        tokenStoreSetFloat(row, table, rec, i, m[i / 3][i % 3]);
}
// The way back from three angles to a stored rotation, shared by the binary, packet and text
// readers. The matrix is rebuilt, not copied, so its elements may differ from the original ones in
// the last digits.
void storeAngles(const ParseTableRow* table, int row, void* rec, const Vec3 pyr) {
    Mat3 m;
    createMat3PYR(m, pyr);
    storeMatrix(table, row, rec, m);
}
// The counterpart of storeAngles, used by all three writers. It works on a local matrix and leaves
// the record alone.
void anglesOf(const ParseTableRow* table, int row, const void* rec, Vec3 pyr) {
    Mat3 m;
    loadMatrix(table, row, rec, m);
    getMat3PYR(m, pyr);
}
}  // namespace

bool matPyrWriteBin(SimpleBuf* out, const ParseTableRow* table, int row, const void* rec, int,
                    int* bytes, uint32_t, uint32_t) {
    Vec3 pyr;
    anglesOf(table, row, rec, pyr);
    size_t n = 0;
    for (float angle : pyr)
        n += SimpleBufWriteF32(out, angle);
    *bytes += int(n);
    // Three floats of 4 bytes. The matrix itself, which would take 36 bytes, is not stored.
    return n == 12;
}
bool matPyrReadBin(SimpleBuf* in, const ParseTableRow* table, int row, void* rec, int, int* bytes) {
    Vec3 pyr = {0, 0, 0};
    size_t n = 0;
    for (float& angle : pyr)
        n += SimpleBufReadF32(in, &angle);
    *bytes += int(n);
    // The count covers all three reads together, so one missing angle is enough to leave the
    // matrix as it was.
    if (n != 12) return false;
    storeAngles(table, row, rec, pyr);
    return true;
}
void matPyrSendDiff(Packet* pkt, const ParseTableRow* table, int row, const void*,
                    const void* newRec, int, bool, bool, bool, uint32_t, uint32_t) {
    // Always the three angles in full, whatever the caller asked for.
    Vec3 pyr;
    anglesOf(table, row, newRec, pyr);
    for (float angle : pyr)
        pktSendF32(pkt, angle);
}
void matPyrRecvDiff(Packet* pkt, const ParseTableRow* table, int row, void* rec, int, bool,
                    ParseRecvSlot* slot) {
    Vec3 pyr;
    // All three angles are taken out of the packet even when the result is then thrown away, so
    // that the fields behind them are found.
    for (float& angle : pyr)
        angle = pktGetF32(pkt);
    if (!rec || parserRecvDropped(pkt, slot)) return;
    storeAngles(table, row, rec, pyr);
    // Taken without looking at the absolute flag, since what arrived is a complete value in either
    // case.
    parserRecvTakeId(pkt, slot);
}

}  // namespace tp

// ---- Text form (writetext) ----

namespace {

// With show name: the keyword one level deeper than indent, then the blank before the value.
void keywordThenBlank(FileWrapper* out, const ParseTableRow* table, int row, int indent) {
    // The false leaves the line open for the value. The caller has to finish it with
    // parserEndLine.
    parserWriteLine(indent + 1, out, table[row].name, false);
    parserWriteRawText(out, " ");
}

// A zero whose default is zero too is not written: reading the record back gives it anyway.
bool omitted(const ParseTableRow* table, int row, int show, bool zero) {
    // Applies with show name alone: a value without a keyword is recognised by its position, so a
    // zero must be written there. With a default of 7, a zero is written as well, since leaving it
    // out would bring back the 7.
    return show && zero && table[row].param == 0;
}

// Writes value through writeValue between the keyword (with show name) and the line end.
template <class WriteValue>
void writeField(FileWrapper* out, const ParseTableRow* table, int row, int show, int indent,
                WriteValue writeValue) {
    // Without show the keyword and the line end are both left to the caller, and just the value is
    // written.
    if (show) keywordThenBlank(out, table, row, indent);
    writeValue();
    if (show) parserEndLine(out);
}

// Values separated as array elements are: a blank before the first, a comma and a blank before
// every further one.
void separator(FileWrapper* out, bool first) {
    // Carries its own leading blank, so users write the keyword with parserWriteLine directly.
    // Going through keywordThenBlank would put two blanks before the first value.
    parserWriteRawText(out, first ? " " : ", ");
}

void writeFloats(FileWrapper* out, const ParseTableRow* table, int row, int show, int indent,
                 const float* values, int count) {
    // Used by both rotation types. There is no test for zero here: a rotation of 0, 0, 0 still
    // writes its line.
    if (show) parserWriteLine(indent + 1, out, table[row].name, false);
    for (int i = 0; i < count; ++i) {
        separator(out, i == 0);
        parserWriteFloat(out, values[i], tokenDefineList(table, row));
    }
    if (show) parserEndLine(out);
}

}  // namespace

namespace tp {

void u8WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                 int show, int indent, uint32_t, uint32_t) {
    int value = tokenStoreGetU8(row, table, rec, elem);
    // Tested before the keyword goes out, because a started line could not be taken back.
    if (omitted(table, row, show, value == 0)) return;
    writeField(out, table, row, show, indent,
               [&] { parserWriteInt(out, value, tokenDefineList(table, row)); });
}

void int16WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t, uint32_t) {
    int value = tokenStoreGetInt16(row, table, rec, elem);
    if (omitted(table, row, show, value == 0)) return;
    writeField(out, table, row, show, indent,
               [&] { parserWriteInt(out, value, tokenDefineList(table, row)); });
}

void intWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t, uint32_t) {
    int value = tokenStoreGetInt(row, table, rec, elem);
    if (omitted(table, row, show, value == 0)) return;
    char text[256];
    // A text too long for the buffer is written cut off, not dropped; the last byte is set so that
    // it surely ends inside the buffer.
    if (!tpIntToString(table, row, value, text, sizeof text)) text[sizeof text - 1] = '\0';
    writeField(out, table, row, show, indent, [&] { parserWriteRawText(out, text); });
}

void int64WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t, uint32_t) {
    int64_t value = tokenStoreGetInt64(row, table, rec, elem);
    if (omitted(table, row, show, value == 0)) return;
    writeField(out, table, row, show, indent,
               [&] { parserWriteInt64(out, value, tokenDefineList(table, row)); });
}

void f32WriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int elem,
                  int show, int indent, uint32_t, uint32_t) {
    float value = tokenStoreGetFloat(row, table, rec, elem);
    if (omitted(table, row, show, value == 0)) return;
    writeField(out, table, row, show, indent, [&] {
        if (formatKindOf(table[row].format) == FORMAT_PERCENT) {
            char text[64];
            // Percent fields hold fractions: 0.5 is written as "50%" and 0.05 as "05%". There are
            // no decimals, so 0.123 becomes "12%".
            std::snprintf(text, sizeof text, "%02.0f%%", double(value) * 100.0);
            parserWriteRawText(out, text);
        } else {
            parserWriteFloat(out, value, tokenDefineList(table, row));
        }
    });
}

void degreesWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                      int elem, int show, int indent, uint32_t, uint32_t) {
    float value = tokenStoreGetFloat(row, table, rec, elem);
    if (omitted(table, row, show, value == 0)) return;
    writeField(out, table, row, show, indent, [&] {
        // Narrowing to float hides the noise of the conversion: a stored quarter turn gives about
        // 90.0000025 in double, whose nearest float is exactly 90.
        parserWriteFloat(out, float(double(value) * 180.0 / M_PI), tokenDefineList(table, row));
    });
}

void boolFlagWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                       int elem, int show, int indent, uint32_t, uint32_t) {
    // The bare keyword stands for 1.
    if (show && tokenStoreGetU8(row, table, rec, elem))
        parserWriteLine(indent + 1, out, table[row].name, true);
}

void flagsWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec,
                    int elem, int show, int indent, uint32_t, uint32_t) {
    uint32_t value = uint32_t(tokenStoreGetInt(row, table, rec, elem));
    // Without a set bit there is no value to list, so neither a keyword nor a line end is written.
    if (!value) return;
    if (show) parserWriteLine(indent + 1, out, table[row].name, false);
    bool first = true;
    // Splits the word into single bits, lowest first, so that each can be matched with a name of
    // the define list: 5 is written as the values 1 and 4, which flagsParse ORs together again.
    // The unsigned 1u keeps bit 31 well defined.
    for (int k = 0; k < 32; ++k) {
        if (!(value & (1u << k))) continue;
        separator(out, first);
        first = false;
        parserWriteUInt(out, 1u << k, tokenDefineList(table, row));
    }
    if (show) parserEndLine(out);
}

void flagArrayWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                        int show, int indent, uint32_t, uint32_t) {
    // The keyword is written even when no bit is set. flagArrayParse reads such an empty line as a
    // field with all bits clear.
    if (show) parserWriteLine(indent + 1, out, table[row].name, false);
    bool first = true;
    for (int i = 0; i < int(table[row].param); ++i) {
        uint32_t word = uint32_t(tokenStoreGetInt(row, table, rec, i));
        // The test of word skips the inner loop for words without a set bit.
        for (int k = 0; word && k < 32; ++k) {
            if (!(word & (1u << k))) continue;
            separator(out, first);
            first = false;
            // Writes the bit's number within the whole array, not its mask as FLAGS do: bit 3 of
            // word 1 is 32 * 1 + 3 = 35.
            parserWriteUInt(out, uint32_t(32 * i + k), tokenDefineList(table, row));
        }
    }
    if (show) parserEndLine(out);
}

void quatPyrWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                      int show, int indent, uint32_t, uint32_t) {
    Quat q;
    for (int i = 0; i < 4; ++i)
        q[i] = tokenStoreGetFloat(row, table, rec, i);
    Mat3 m;
    // There is no direct way from the quaternion to angles here: it is turned into a matrix first,
    // and the angles are taken from that.
    quatToMat3(q, m);
    Vec3 angles;
    getMat3AnglesAlt(m, angles);
    float degrees[3];
    // The angles come out in radians, and text shows degrees.
    for (int i = 0; i < 3; ++i)
        degrees[i] = float(double(angles[i]) * 180.0 / M_PI);
    writeFloats(out, table, row, show, indent, degrees, 3);
}

void matPyrWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                     int show, int indent, uint32_t, uint32_t) {
    Vec3 pyr;
    anglesOf(table, row, rec, pyr);
    // Written as getMat3PYR returns them, with no change to degrees, unlike the quaternion type
    // above.
    writeFloats(out, table, row, show, indent, pyr, 3);
}

void condRgbWriteText(FileWrapper* out, const ParseTableRow* table, int row, const void* rec, int,
                      int show, int indent, uint32_t, uint32_t) {
    // The fourth byte tells a colour of 0, 0, 0 that was given from one that was not; condRgbParse
    // sets it to 255.
    if (!tokenStoreGetU8(row, table, rec, 3)) return;  // never set
    if (show) parserWriteLine(indent + 1, out, table[row].name, false);
    for (int i = 0; i < 3; ++i) {
        separator(out, i == 0);
        parserWriteUInt(out, tokenStoreGetU8(row, table, rec, i), tokenDefineList(table, row));
    }
    if (show) parserEndLine(out);
}

}  // namespace tp

// ---- Reading text (parse) and the automatic fields (preread) ----

namespace tp {

namespace {

// Reads an integer value token into *value; false (the field keeps its value) without one.
bool nextInt(Tokenizer* tok, int* value) {
    // Consumes the next value, if the parser finds one. *value is written just in that case, so
    // callers can return early and leave their field alone.
    const char* token = parserNextValue(tok);
    if (!token) return false;
    *value = parserParseInt(tok, token);
    return true;
}

// Reads three floats of the line; false, with the field left alone, when fewer follow.
bool nextThreeFloats(Tokenizer* tok, float values[3]) {
    for (int i = 0; i < 3; ++i) {
        // On a short line the first entries of values may already be filled, so callers must pass
        // a temporary and not the field itself.
        if (!parserLineHasValue(tok)) return false;
        values[i] = float(parserParseFloat(tok, tokenizerGet(tok, false)));
    }
    return true;
}

// The format needs exactly one %s, which receives the location. Besides the message the parser's
// error flag is set, while the handlers that call this go on reading.
void reportOutOfRange(Tokenizer* tok, const char* format) {
    ErrorFilenamef(tokenizerFileName(tok), format, tokenizerLocation(tok));
    parserSetErrorFlag();
}

}  // namespace

int u8Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
            ParserUnknownTokenFn) {
    int value = 0;
    if (!nextInt(tok, &value)) return 0;
    if (value < 0 || value > 255) {
        reportOutOfRange(tok, "Parser: U8 parameter exceeds 0..255 in %s\n");
        // Zero is stored in place of the bad number; the field does not keep its former value.
        value = 0;
    }
    tokenStoreSetU8(row, table, rec, elem, uint8_t(value));
    return 0;
}

int boolParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
              ParserUnknownTokenFn) {
    int value = 0;
    if (!nextInt(tok, &value)) return 0;
    if (value != 0 && value != 1) {
        reportOutOfRange(tok, "Parser: bool parameter should be 0 or 1 in %s\n");
        // A number such as 2 is not taken as true: it is reported and becomes 0.
        value = 0;
    }
    tokenStoreSetU8(row, table, rec, elem, uint8_t(value));
    return 0;
}

int int16Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn) {
    int value = 0;
    // Narrowed without a range check or message: 40000 is stored as -25536.
    if (nextInt(tok, &value)) tokenStoreSetInt16(row, table, rec, elem, int16_t(value));
    return 0;
}

int intParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn) {
    const char* token = parserNextValue(tok);
    if (!token) return 0;
    int value;
    switch (formatKindOf(table[row].format)) {
        case FORMAT_IP:
            // An address written with dots is not a plain integer, so it has its own reader, which
            // gets the tokenizer as well.
            value = int(parserParseIP(token, tok));
            break;
        case FORMAT_DATESS2000:
            value = int(timeParseDate(token));
            // Zero is how an unreadable date shows. It is reported, and the 0 is still stored
            // below.
            if (!value) {
                ErrorFilenamef(tokenizerFileName(tok),
                               "Parser:got %s, (parsed=%i) date value in %s\n", token, 0,
                               tokenizerFileName(tok));
                parserSetErrorFlag();
            }
            break;
        default:
            value = parserParseInt(tok, token);
    }
    tokenStoreSetInt(row, table, rec, elem, value);
    return 0;
}

int int64Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn) {
    if (const char* token = parserNextValue(tok))
        tokenStoreSetInt64(row, table, rec, elem, parserParseInt64(tok, token));
    return 0;
}

int f32Parse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
             ParserUnknownTokenFn) {
    if (const char* token = parserNextValue(tok))
        tokenStoreSetFloat(row, table, rec, elem, float(parserParseFloat(tok, token)));
    return 0;
}

int degreesParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
                 ParserUnknownTokenFn) {
    if (const char* token = parserNextValue(tok))
        tokenStoreSetFloat(row, table, rec, elem,
                           float(parserParseFloat(tok, token) * M_PI / 180.0));
    return 0;
}

int boolFlagParse(Tokenizer*, const ParseTableRow* table, int row, void* rec, int elem,
                  ParserUnknownTokenFn) {
    // No token is read, since the keyword itself is the value; whatever follows on the line is not
    // consumed here.
    tokenStoreSetU8(row, table, rec, elem, 1);  // the bare keyword
    return 0;
}

int flagsParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int elem,
               ParserUnknownTokenFn) {
    // Every value of the line, ORed; the old value goes.
    uint32_t value = 0;
    // Collected in a local and stored once: a line with 1 and 4 stores 5, and a line without
    // values stores 0.
    while (parserLineHasValue(tok))
        value |= parserParseUInt(tok, tokenizerGet(tok, false));
    tokenStoreSetInt(row, table, rec, elem, int32_t(value));
    return 0;
}

int flagArrayParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                   ParserUnknownTokenFn) {
    int words = int(table[row].param);
    // A temporary set of words, so that a bad bit number found later in the line leaves the record
    // untouched. It starts at zero, which makes the line replace the old bits instead of adding to
    // them.
    std::vector<uint32_t> bits(size_t(words > 0 ? words : 0), 0);
    while (parserLineHasValue(tok)) {
        uint32_t bit = parserParseUInt(tok, tokenizerGet(tok, false));
        // A bit past the array ends the field and the record, changing nothing.
        if (bit >= uint32_t(32 * words)) return 1;
        // Bit 35 falls into word 35 / 32 = 1 at position 35 % 32 = 3, the reverse of the numbering
        // in flagArrayWriteText.
        bits[bit / 32] |= 1u << (bit % 32);
    }
    for (int i = 0; i < words; ++i)
        tokenStoreSetInt(row, table, rec, i, int32_t(bits[size_t(i)]));
    return 0;
}

int quatPyrParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                 ParserUnknownTokenFn) {
    float degrees[3];
    // Fewer than three angles leave the quaternion unchanged and are not reported here.
    if (!nextThreeFloats(tok, degrees)) return 0;
    Vec3 pyr;
    // createMat3PYR works in radians, so the degrees of the text are converted first.
    for (int i = 0; i < 3; ++i)
        pyr[i] = float(double(degrees[i]) * M_PI / 180.0);
    Mat3 m;
    createMat3PYR(m, pyr);
    Quat q;
    // Goes through the matrix because the angles are turned into a rotation there; the record
    // receives just the four quaternion elements.
    mat3ToQuat(m, q);
    for (int i = 0; i < 4; ++i)
        tokenStoreSetFloat(row, table, rec, i, q[i]);
    return 0;
}

int matPyrParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                ParserUnknownTokenFn) {
    Vec3 pyr;
    // The numbers are handed on as they stand, so the text has to give radians, the unit that
    // matPyrWriteText writes.
    if (nextThreeFloats(tok, pyr)) storeAngles(table, row, rec, pyr);
    return 0;
}

int condRgbParse(Tokenizer* tok, const ParseTableRow* table, int row, void* rec, int,
                 ParserUnknownTokenFn) {
    // Gathered before storing, so that an incomplete colour does not overwrite part of the old
    // one. Each value is then cut to its low byte: 256 is stored as 0.
    uint32_t rgb[3];
    for (uint32_t& c : rgb) {
        if (!parserLineHasValue(tok)) return 0;  // fewer than three: left as it was
        c = parserParseUInt(tok, tokenizerGet(tok, false));
    }
    for (int i = 0; i < 3; ++i)
        tokenStoreSetU8(row, table, rec, i, uint8_t(rgb[i]));
    // Marks the colour as given; without it condRgbWriteText would leave the field out.
    tokenStoreSetU8(row, table, rec, 3, 255);
    return 0;
}

int unparsableParse(Tokenizer* tok, const ParseTableRow* table, int row, void*, int,
                    ParserUnknownTokenFn) {
    // Filled by preread or by code, never by text.
    ErrorFilenamef(tokenizerFileName(tok), "Found unparsable field %s in %s\n", table[row].name,
                   tokenizerLocation(tok));
    parserSetErrorFlag();
    // The rest of the line is passed over so that its values are not taken for keywords, and the 0
    // returned lets the record be read on.
    parserSkipLine(tok);
    return 0;
}

void timestampPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok) {
    // The time comes from the file being read. Text from another source has no such file, and the
    // field is set to 0, not left as it was.
    uint32_t when = tokenizerReadsFile(tok) ? fileLastChanged(tokenizerFileName(tok)) : 0;
    tokenStoreSetInt(row, table, rec, 0, int32_t(when));
}

void lineNumPreRead(const ParseTableRow* table, int row, void* rec, Tokenizer* tok) {
    // Holds the tokenizer's line at the moment of this call, so it has to run before further text
    // of the record is read. As with the timestamp, 0 stands for text that is not from a file.
    tokenStoreSetInt(row, table, rec, 0, tokenizerReadsFile(tok) ? tokenizerLine(tok) : 0);
}

}  // namespace tp
