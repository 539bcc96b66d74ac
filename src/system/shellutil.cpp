// Small desktop and shell services for tools built on the library: text in the system's code
// page, letter-icon files, the process PATH test, child processes and the own process's
// memory, three small modal dialogs, and the rules of local time.
#include "system/shellutil.h"

#include "core/nocase.h"
#include "core/stringutil.h"
#include "platform/clock.h"
#include "platform/oserror.h"
#include "platform/process.h"
#include "platform/spawn.h"
#include "system/dialogsize.h"
#include "system/error.h"
#include "system/errordialog.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr int kErrorTextMax = 1000;
// One byte of the buffer is left for the terminator.
constexpr int kLocaleTextMax = kLocaleTextSize - 1;
constexpr int kDialogOkToAllId = 1029;   // the button's control id; answered as 3

// Both buffers are shared by the whole process without a lock: each call overwrites the text that
// the previous one returned.
char g_localeText[kLocaleTextSize];
char g_errorCodeText[kErrorCodeTextSize];

constexpr const char kNoGuiCancel[] = "Dialog boxes not supported when running with -nogui.  Returning IDCANCEL\n";
constexpr const char kNoGuiOk[] = "Dialog boxes not supported when running with -nogui.  Returning IDOK\n";
constexpr const char kNoGuiNull[] = "Dialog boxes not supported when running with -nogui.  Returning NULL\n";

// Gives an owned, terminated copy of at most the fitting length; null becomes empty. This string
// constructor copies exactly the count it is given and does not stop at a terminator, so
// dialogTextFitLength must not answer more than the text holds, and 0 for null.
std::string cutText(const char* text, int max) {
    return std::string(text ? text : "", std::size_t(dialogTextFitLength(text, max)));
}

// ---- Letter icons ----

constexpr int kIconSize = 16;
// 48 bytes, already a multiple of 4, so the colour rows need no padding.
constexpr int kIconRowBytes = kIconSize * 3;
constexpr int kMaskRowBytes = 4;                 // 16 bits of mask, padded to 4 bytes
constexpr int kBitmapHeaderSize = 40;
// 40 + 16 * 48 + 16 * 4 = 872 bytes: header, colour rows, mask rows, in that order.
constexpr int kIconImageBytes = kBitmapHeaderSize + kIconSize * kIconRowBytes + kIconSize * kMaskRowBytes;
// The public sizes and offsets are separate constants; these checks stop the build when one of
// them no longer fits the layout written by letterIconBytes.
static_assert(kLetterIconImageOffset + kIconImageBytes == kLetterIconFileSize);
static_assert(kLetterIconImageOffset + kBitmapHeaderSize + kIconSize * kIconRowBytes == kLetterIconMaskOffset);

// The letters are drawn from a 5 x 7 bitmap font at twice its size (10 x 14, the largest that
// stays within 15 x 15 pixels); bit 4 of a row is its leftmost pixel. Lower-case letters use
// the capitals; a character without a glyph leaves the icon black.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphScale = 2;
struct Glyph {
    char letter;
    uint8_t rows[kGlyphHeight];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
};

// Folds only a to z, by arithmetic, so the result does not depend on the locale: 'g' finds the
// glyph of 'G'. Null means that there is no glyph, which the caller must test.
const Glyph* findGlyph(char letter) {
    char c = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    for (const Glyph& g : kGlyphs)
        if (g.letter == c) return &g;
    return nullptr;
}

// Pixels of the icon, top row first, as B, G, R.
struct IconPixels {
    // Indexed by row, then column. The zero initializer is what makes an icon without a glyph
    // black.
    uint8_t bgr[kIconSize][kIconSize][3] = {};
};

// colour is 0xRRGGBB: 0xFF8000 splits into r = 255, g = 128, b = 0. Only set glyph bits are
// painted, so earlier drawing shows through the gaps; the outline depends on that.
void drawGlyph(IconPixels& icon, const Glyph& glyph, int left, int top, uint32_t colour) {
    const uint8_t b = uint8_t(colour), g = uint8_t(colour >> 8), r = uint8_t(colour >> 16);
    for (int gy = 0; gy < kGlyphHeight * kGlyphScale; ++gy) {
        for (int gx = 0; gx < kGlyphWidth * kGlyphScale; ++gx) {
            // Each font pixel covers two icon pixels each way: gx 0 and 1 read bit 4, gx 8 and 9
            // read bit 0.
            int bit = kGlyphWidth - 1 - gx / kGlyphScale;
            if (!(glyph.rows[gy / kGlyphScale] >> bit & 1)) continue;
            int x = left + gx, y = top + gy;
            // Clips per pixel, so a position partly outside the icon cannot write beyond the
            // array.
            if (x < 0 || y < 0 || x >= kIconSize || y >= kIconSize) continue;
            icon.bgr[y][x][0] = b;
            icon.bgr[y][x][1] = g;
            icon.bgr[y][x][2] = r;
        }
    }
}

// Writes the low byte first whatever the byte order of the host, as the icon format requires, and
// needs no alignment of p.
void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, int v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// out must have room for kLetterIconFileSize bytes. The picture is composed in memory first, then
// written as directory, bitmap header, colour rows and mask.
void letterIconBytes(char letter, uint32_t colour, uint8_t* out) {
    IconPixels icon;
    if (const Glyph* glyph = findGlyph(letter)) {
        // Black copies on the eight points around the place of the letter make its outline;
        // the letter in its colour goes on top.
        const int halfWidth = kGlyphWidth * kGlyphScale / 2, halfHeight = kGlyphHeight * kGlyphScale / 2;
        // i % 3 and i / 3 walk a 3 x 3 grid of offsets. With half sizes 5 and 7, left runs from 2
        // to 4 and top from 0 to 2, so the outline fills columns 2 to 13 and rows 0 to 15, just
        // inside the icon. The centre copy, i = 4, lands exactly where the coloured letter goes
        // and is covered by it.
        for (int i = 0; i < 9; ++i)
            drawGlyph(icon, *glyph, 7 + i % 3 - halfWidth, 7 + i / 3 - halfHeight, 0);
        // Must come after the black copies, which would otherwise paint over it. The letter takes
        // columns 3 to 12 and rows 1 to 14, leaving one pixel for the outline on each side.
        drawGlyph(icon, *glyph, 8 - halfWidth, 8 - halfHeight, colour);
    }

    // Clears first, so that every header field not set below is 0, among them the reserved words
    // and the compression kind.
    std::memset(out, 0, kLetterIconFileSize);
    put16(out + 2, 1);                  // an icon
    put16(out + 4, 1);                  // one image
    out[6] = kIconSize;
    out[7] = kIconSize;
    put16(out + 10, 1);                 // planes
    put16(out + 12, 24);                // bits per pixel
    // The directory entry gives the length of the image and where it starts; a reader finds the
    // bitmap through these two.
    put32(out + 14, kIconImageBytes);
    put32(out + 18, kLetterIconImageOffset);

    uint8_t* header = out + kLetterIconImageOffset;
    put32(header, kBitmapHeaderSize);
    put32(header + 4, kIconSize);
    put32(header + 8, kIconSize * 2);   // the colour rows and the mask rows
    put16(header + 12, 1);
    put16(header + 14, 24);

    uint8_t* rows = header + kBitmapHeaderSize;
    // Bitmap rows are stored bottom up, so file row 0 takes picture row 15.
    for (int row = 0; row < kIconSize; ++row)
        std::memcpy(rows + row * kIconRowBytes, icon.bgr[kIconSize - 1 - row], kIconRowBytes);
    // Every mask bit is set: black shows what lies beneath, and the letter is laid onto it.
    std::memset(out + kLetterIconMaskOffset, 0xFF, kIconSize * kMaskRowBytes);
}

// ---- Dialogs ----

bool showDialog(const char* message, const char* title, const DialogButton* buttons, int count, int* pressed) {
    // The request holds bare pointers into these two strings, so they must live until
    // dialogShowBox returns. A false result means that no answer came from the dialog, and each
    // caller picks its own fallback.
    std::string text = cutText(message, kShellDialogMessageMax);
    std::string caption = cutText(title, kShellDialogTitleMax);
    DialogBoxRequest request = {caption.c_str(), text.c_str(), nullptr, false, DialogIcon::None,
                                buttons, count, nullptr};
    return dialogShowBox(&request, pressed);
}

// ---- Processes ----

// Asks the system once, and keeps the answer once the process has ended: its id is then no
// longer ours to ask about.
ProcessState pollProcess(WinProcessInfo* info) {
    if (info->ended) return ProcessState::Ended;
    int code = 0;
    ProcessState state = processPoll(info->processId, &code);
    // Running and Unknown leave info as it is, so the next call asks the system again.
    if (state == ProcessState::Ended) {
        info->ended = true;
        info->exitCode = code;
    }
    return state;
}

// ---- Local time ----

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int monthLength(int month, int year) {
    // Keeps a month outside 1 to 12 from indexing beyond the table.
    if (month < 1 || month > 12) return 31;
    return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// The cast makes the whole sum a long. The largest time of day, 86,399,999, fits in 32 bits;
// 13:30:00.250 gives 48,600,250.
long millisecondOfDay(const LocalDateTime& t) {
    return ((long(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

}  // namespace

// Gives back a copy of the UTF-8 bytes, cut to the buffer, with no conversion. The whole text is
// checked before the cut, so an invalid byte beyond the limit also yields "". The buffer is
// emptied first, so passing in a pointer returned earlier yields "" as well.
const char* utf8ToLocaleStatic(const char* text) {
    g_localeText[0] = '\0';
    if (!text || !*text) return g_localeText;
    if (!utf8IsValid(text)) {
        winErrorPrintf(EILSEQ, "MultiByteToWideChar", __FILE__, __LINE__);
        return g_localeText;
    }
    std::string cut = cutText(text, kLocaleTextMax);
    // The extra byte copies the terminator.
    std::memcpy(g_localeText, cut.c_str(), cut.size() + 1);
    return g_localeText;
}

// The caller owns the block and releases it with std::free; null when the allocation fails. It is
// binary data with zero bytes inside, so its length is kLetterIconFileSize, not strlen.
char* winLetterIconFile(char letter, uint32_t colour) {
    char* bytes = static_cast<char*>(std::malloc(kLetterIconFileSize));
    if (bytes) letterIconBytes(letter, colour, reinterpret_cast<uint8_t*>(bytes));
    return bytes;
}

bool winEnvPathHasFolder(const char* folder) {
    const char* path = std::getenv("PATH");
    if (!folder || !path) return false;
    // Works on copies, because the string from getenv belongs to the environment and must not be
    // changed. Both sides get backslashes, so either style of slash matches, and the comparison
    // ignores case.
    std::string list = path, wanted = folder;
    for (std::string* s : {&list, &wanted})
        for (char& c : *s)
            if (c == '/') c = '\\';
    // The bound is written as a sum: list.size() - wanted.size() is unsigned and would wrap to a
    // huge number when the folder is longer than PATH.
    for (std::size_t i = 0; i + wanted.size() <= list.size(); ++i)
        if (nocase::compareN(list.c_str() + i, wanted.c_str(), wanted.size()) == 0) return true;
    return false;
}

const char* winErrorCodeAndText() {
    // Read before anything else, since the calls below could replace the last error.
    int code = osLastError();
    // n is the length of the "5:" part and the place where the text is appended. A failed print
    // restarts at 0, and without a system text the code and colon stand alone.
    int n = bufPrintf(g_errorCodeText, sizeof(g_errorCodeText), "%i:", code);
    if (n < 0) n = 0;
    char text[kErrorTextMax + 1];
    if (osErrorText(code, text, sizeof(text)))
        bufPrintf(g_errorCodeText + n, int(sizeof(g_errorCodeText)) - n, "%s", text);
    return g_errorCodeText;
}

// info is reset before the start, so after a failure processId is 0, which the functions that take
// info treat as no process.
bool winStartProcess(const char* const* argv, WinProcessInfo* info) {
    if (!info) return false;
    *info = {};
    ProcessSpawnOptions options;
    options.start = ProcessStart::Wait;
    options.searchPath = true;   // a bare program name is looked up, as the system's own start does
    int pid = processSpawn(argv, options);
    if (!pid) return false;
    info->processId = pid;
    return true;
}

// A state of Unknown counts as running; only a confirmed end gives false. An info without a
// process also gives false.
bool winProcessRunning(WinProcessInfo* info) {
    if (!info || !info->processId) return false;
    return pollProcess(info) != ProcessState::Ended;
}

// True does not mean that the process has ended: while it runs, the answer is true with
// kProcessStillActive in *exitCode. On false, *exitCode is untouched.
bool winProcessExitCode(int* exitCode, WinProcessInfo* info) {
    if (!exitCode || !info || !info->processId) return false;
    switch (pollProcess(info)) {
    case ProcessState::Ended: *exitCode = info->exitCode; return true;
    case ProcessState::Running: *exitCode = kProcessStillActive; return true;
    case ProcessState::Unknown: break;
    }
    return false;
}

// All four numbers come from one query, so they belong together. The page-file figures are filled
// from the use of address space. Null pointers are skipped.
void winProcessMemory(uint64_t* workingSet, uint64_t* peakWorkingSet, uint64_t* pagefileUse,
                      uint64_t* peakPagefileUse) {
    ProcessMemoryUse use;
    processMemoryUse(&use);
    if (workingSet) *workingSet = use.resident;
    if (peakWorkingSet) *peakWorkingSet = use.peakResident;
    if (pagefileUse) *pagefileUse = use.addressSpace;
    if (peakPagefileUse) *peakPagefileUse = use.peakAddressSpace;
}

// Whatever is not a clear OK or OK to All ends as Cancel: no GUI, a dialog that could not be
// shown, or no matching button. The internal button id 1029 is turned into kDialogIdOkToAll before
// it leaves.
int winOkAllCancelDialog(const char* message, const char* title) {
    if (isNoGuiMode()) {
        consolePrintf("%s", kNoGuiCancel);
        return kDialogIdCancel;
    }
    const DialogButton buttons[] = {
        {kDialogOkToAllId, "OK to All", false, false},
        {kDialogIdOk, "OK", true, false},
        {kDialogIdCancel, "Cancel", false, true},
    };
    // -1 matches none of the button ids, so an unset answer falls through to the last return.
    int pressed = -1;
    if (!showDialog(message, title, buttons, 3, &pressed)) return kDialogIdCancel;
    if (pressed == kDialogIdOk) return kDialogIdOk;
    if (pressed == kDialogOkToAllId) return kDialogIdOkToAll;
    return kDialogIdCancel;
}

// There is no way to refuse here, so every fallback is a plain OK, and OK to All is returned only
// when that button was pressed.
int winOkAllDialog(const char* message, const char* title) {
    if (isNoGuiMode()) {
        consolePrintf("%s", kNoGuiOk);
        return kDialogIdOk;
    }
    const DialogButton buttons[] = {
        {kDialogIdOk, "OK", true, false},
        {kDialogOkToAllId, "OK to All", false, false},
    };
    int pressed = -1;
    if (!showDialog(message, title, buttons, 2, &pressed)) return kDialogIdOk;
    return pressed == kDialogOkToAllId ? kDialogIdOkToAll : kDialogIdOk;
}

// Returns 0 when the dialog could not be shown, unlike the two dialogs above, so callers can tell
// a failure from either button.
int winOkCancelBox(const char* text, const char* caption) {
    if (isNoGuiMode()) {
        consolePrintf("%s", kNoGuiOk);
        return kDialogIdOk;
    }
    const DialogButton buttons[] = {
        {kDialogIdOk, "OK", true, false},
        {kDialogIdCancel, "Cancel", false, true},
    };
    int pressed = -1;
    if (!showDialog(text, caption, buttons, 2, &pressed)) return 0;
    return pressed == kDialogIdOk ? kDialogIdOk : kDialogIdCancel;
}

const char* winTextInputDialog(const char* prompt, const char* title) {
    (void)prompt;
    (void)title;
    if (isNoGuiMode()) consolePrintf("%s", kNoGuiNull);
    return nullptr;
}

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Positive when date lies after the rule's moment, negative when before, 0 at the same
// millisecond. The size tells what decided: 4 the month, 2 the day, 1 the time of day. The rule's
// day is not a date but which occurrence of its weekday is meant, 1 to 5 with 5 for the last; its
// year is not used.
int timeZoneRuleCompare(const LocalDateTime* date, const LocalDateTime* rule) {
    if (date->month != rule->month) return rule->month < date->month ? 4 : -4;
    // The weekday of the 1st follows from the date's own weekday and day.
    int firstWeekday = ((int(date->dayOfWeek) - (int(date->day) - 1)) % 7 + 7) % 7;
    int occurrence = rule->day < 1 ? 1 : rule->day > 5 ? 5 : rule->day;
    // Steps from the 1st to the first matching weekday, then on by whole weeks. For Tuesday 12
    // March 2024 the 1st is weekday 5; the second Sunday is 1 + (0 - 5 + 7) % 7 + 7 = 10, so the
    // result is 2.
    int transition = 1 + (int(rule->dayOfWeek) % 7 - firstWeekday + 7) % 7 + (occurrence - 1) * 7;
    // A fifth occurrence may not exist and then falls back a week. The last Sunday of April 2024
    // first comes out as 35, beyond 30, and becomes 28.
    int last = monthLength(date->month, date->year);
    while (transition > last) transition -= 7;
    if (date->day != transition) return transition < date->day ? 2 : -2;
    long a = millisecondOfDay(*date), b = millisecondOfDay(*rule);
    return a > b ? 1 : a < b ? -1 : 0;
}

// The result is in minutes, with the sign opposite to the zone offset: an offset of 7200 seconds
// gives -120. The weekday and milliseconds of date play no part.
int timeZoneBiasForDate(const LocalDateTime* date) {
    // The zone database knows when the local time is daylight time; the calendar conversion
    // asks it.
    std::tm tm = {};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    tm.tm_year = int(date->year) - 1900;
    tm.tm_mon = int(date->month) - 1;
    tm.tm_mday = date->day;
    tm.tm_hour = date->hour;
    tm.tm_min = date->minute;
    tm.tm_sec = date->second;
    // A negative value leaves it to the conversion to decide whether daylight time applies; 0 or 1
    // would claim to know already.
    tm.tm_isdst = -1;
    int64_t when = clockFromLocalCalendar(&tm);
    // A date that cannot be converted gets the offset in force now, so the caller receives a bias
    // in any case and no error.
    if (when == -1) when = int64_t(std::time(nullptr));
    return int(-clockLocalZoneOffset(when) / 60);
}
