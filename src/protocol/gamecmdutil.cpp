// The helpers of the game-command handlers.
#include "protocol/gamecmdutil.h"

#include "core/arrayold.h"
#include "core/language/msgformat.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playersettings.h"
#include "system/log.h"
#include "system/strprintf.h"

#include <cstdarg>

namespace {

constexpr int kServerLineMax = 1024;

// The formatter with an empty parameter list: it takes no argument whatever the message says.
int formatWithoutArgs(char* buffer, int size, const char* key, ...) {
    // The empty parameter list is parsed once, on the first call, and then shared by all later
    // ones.
    static ArrayOld* const noParams = msParseParamTypes(nullptr);
    va_list args;
    va_start(args, key);
    const int length = msVPrintfWithTypes(localizedGetMainStore(), buffer, size, key, noParams, args);
    va_end(args);
    return length;
}

}  // namespace

void gcmdQueueDialog(const MapDialog& dialog) { commMapServices().dialogQueue(&dialog); }

void gcmdSendOptions() { uiNet_sendOptions(true); }

std::string gcmdTranslateKey(const char* key) {
    std::string out;
    if (!key) return out;
    // The first pass has no buffer and only measures. The string then holds one char more for the
    // terminator that the second pass writes, and the last resize cuts it off: a message of 5
    // characters goes from 6 chars back to 5.
    const int length = formatWithoutArgs(nullptr, 0, key);
    out.resize(size_t(length) + 1);
    formatWithoutArgs(out.data(), length + 1, key);
    out.resize(size_t(length));
    return out;
}

std::string gcmdQuotedArg(const char* value) {
    std::string out;
    // A null value is replaced before the loop, which reads the first character at once.
    for (const char* p = value ? value : ""; *p; ++p)
        if (*p != '"' && *p != '\n' && *p != '\r') out += *p;
    return out;
}

void gcmdSendServerLine(const char* format, ...) {
    char line[kServerLineMax];
    va_list args;
    va_start(args, format);
    bufPrintfArgs(line, sizeof line, format, args);
    va_end(args);
    commSendCmdString(line);
}

void gcmdStopReading(Packet* packet, const char* what) {
    logPrintf(kLogPackets, 0, 0, "Cannot read %s: the rest of the packet is dropped", what);
    // The error flag is what stops the readers: the member loops of the group blocks, for
    // instance, test it before each entry. The assignment replaces flags that were set before.
    packet->stream.errorFlags = kBsErrorReadOverflow;
}

std::string gcmdGetString(Packet* packet) { return pktGetString(packet); }
