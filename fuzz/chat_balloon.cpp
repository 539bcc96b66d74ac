// Fuzzes the balloon parse and the plain-text conversion over any bytes: the first byte picks the
// chat type and the filter, the rest is the formatted chat text. The style stays in its ranges
// and the plain text never grows past what bleeps and "%" doubling can add.
#include "font/smfutil.h"
#include "badwords.h"
#include "fuzzutil.h"
#include "ui/uihooks.h"
#include "widgets/uiballoon.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const int type = data[0] & 63;
    const bool filter = (data[0] & 64) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string input(text.c_str());  // up to the first zero byte
    UiFrontendHooks options;
    options.optionGet = [](int) { return 1; };
    uiSetFrontendHooks(options);
    profanitySetWordSet(fuzz::badWords());
    balloonSeedRandom(uint32_t(size));

    const BalloonResult r = chatBalloonBuild(input.c_str(), type, 5, 1);
    const BalloonStyle& style = balloonStyle();
    fuzz::check(style.scale >= 0.6f && style.scale <= 1.25f);
    fuzz::check(style.duration >= 30 * 1.5f - 0.01f && style.duration <= 30 * 20.0f + 0.01f);
    fuzz::check(!r.shown || !r.text.empty());
    fuzz::check(!chatBalloonBuild(input.c_str(), type, 5, 0).shown);  // no speaker

    const std::string plain = smfToPlainText(input.c_str(), filter);
    // Each byte at most doubles ("%"), each word at most becomes a nine-byte bleep.
    fuzz::check(plain.size() <= 9 * (input.size() + 1));
    const std::string escaped = strEscapePercent(input.c_str());
    fuzz::check(escaped.size() >= input.size() && escaped.size() <= 2 * input.size());
    return 0;
}
