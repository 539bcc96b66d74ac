// Fuzzes the process entry with arbitrary "cmdline.txt" contents and command-line words.
#include "app/entry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Up to the first NUL is the file; the rest, split at NULs, is the real command line.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t cut = all.find('\0');
    std::string file = all.substr(0, cut);
    std::vector<std::string> real = {"vtrclient"};
    while (cut != std::string::npos) {
        std::size_t next = all.find('\0', cut + 1);
        real.push_back(all.substr(cut + 1, next == std::string::npos ? next : next - cut - 1));
        cut = next;
    }
    std::vector<const char*> argv;
    for (auto& s : real) argv.push_back(s.c_str());

    static AppArgs args;
    appBuildArgs(&args, file.c_str(), int(argv.size()), argv.data());
    if (args.argc < 1 || args.argc > kMaxArgs || args.argv[args.argc] != nullptr) __builtin_trap();
    checkLauncherArgs(args.argc, args.argv);
    return 0;
}
