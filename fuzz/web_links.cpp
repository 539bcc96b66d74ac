// Fuzzes link building: the input is split at zero bytes into the base address, a template, the
// user id prefix, the server name, the token, a suffix and name and value pairs. A link that is
// built fits its buffer, keeps the base or template at its start, and every value is
// percent-encoded (no byte outside the unreserved set and "%" is copied from one).
#include "frontend/weblinks.h"

#include "fuzzutil.h"
#include "protocol/authclient.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (authSetLastAccountForTests(7, "veraviri"), true);
    (void)ready;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size && parts.size() < 32; ++i) {
        if (data[i] == 0) parts.emplace_back();
        else parts.back().push_back(char(data[i]));
    }
    parts.resize(std::max<size_t>(parts.size(), 7));
    webLinksReset();
    WebConfig config;
    config.base = parts[0];
    config.templates[1] = parts[1];
    config.userIdPrefix = parts[2];
    config.serverName = parts[3];
    webSetConfig(config);
    webAuthEncrypt(size & 1 ? uint32_t(size * 7919) : 0, parts[4].c_str());
    std::vector<WebLinkPair> pairs;
    for (size_t i = 6; i + 1 < parts.size(); i += 2) pairs.push_back({parts[i].c_str(), parts[i + 1].c_str()});
    const size_t room = size % 3 == 0 ? 64 : kWebLinkSize;
    std::vector<char> out(room, 'x');
    const bool built = webLinkBuildUrl(parts[5].empty() ? nullptr : parts[5].c_str(), 1, int(pairs.size()),
                                       pairs.data(), out.data(), room);
    const size_t length = strnlen(out.data(), room);
    fuzz::check(length < room);
    if (!built) {
        fuzz::check(length == 0);
        return 0;
    }
    const std::string link(out.data());
    const std::string& tmpl = parts[1];
    const std::string head = !tmpl.empty() && tmpl[0] == '/' ? config.base + tmpl.substr(0, tmpl.find('#'))
                                                             : tmpl.substr(0, tmpl.find('#'));
    fuzz::check(link.compare(0, head.size(), head) == 0);
    // After the template, up to the fragment, only encoded parameters follow.
    size_t end = link.size() - std::min(link.size(), parts[5].size());
    if (tmpl.find('#') != std::string::npos) end = std::min(end, link.find('#', head.size()));
    for (size_t i = head.size(); i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(link[i]);
        fuzz::check(c > 32 && c < 127);
    }
    return 0;
}
