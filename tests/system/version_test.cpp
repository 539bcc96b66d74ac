// Which version the client reports, from the override, "version.ini" or the registry; the
// installation folder test; the build stamp; game file digests and the define lookup.
#include "system/version.h"

#include "support/child.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "system/error.h"
#include "system/registry.h"
#include "system/sysinfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

namespace {

using vtrtest::ScopedSettingsFolder;

void storeVersion(const char* app, const char* version) {
    SettingsKey* key = nullptr;
    std::string path = std::string("SOFTWARE\\Quillan\\") + app;
    ASSERT_EQ(settingsCreateKey(SettingsRoot::CurrentUser, path.c_str(), &key), kSettingsOk);
    ASSERT_EQ(settingsSetValue(key, "CurrentVersion", kSettingsString, version,
                               uint32_t(std::strlen(version))),
              kSettingsOk);
    settingsCloseKey(key);
}

// Each row runs in a fresh child: "version.ini" is read once per process.
TEST(Version, TheOverrideWinsThenVersionIniThenTheRegistry) {
    struct Case {
        const char* override;
        const char* ini;       // null: no file
        const char* registry;  // null: no entry
        const char* app;       // passed to getClientVersion
        const char* expected;
    };
    const std::string longIni = "Version=" + std::string(150, 'v');
    const Case cases[] = {
        {"9.9", "Version=1.2.3\n", "4.5", nullptr, "9.9"},
        {"", "Version=1.2.3\n", "4.5", nullptr, "1.2.3"},
        {"", "Name=client\r\nVersion=  2.0b trailing words\r\n", nullptr, nullptr, "2.0b"},
        {"", "Other=1\n", "4.5", nullptr, "4.5"},
        {"", "Version=", "4.5", nullptr, "4.5"},
        {"", nullptr, "4.5", nullptr, "4.5"},
        {"", nullptr, nullptr, nullptr, kNoVersionText},
        {"", nullptr, nullptr, "Tools", "7.0"},
        {"", longIni.c_str(), nullptr, nullptr, nullptr},  // cut to 99 characters
    };
    const std::string cut(kVersionIniTextSize - 1, 'v');
    for (const Case& c : cases) {
        ScopedSettingsFolder settings;
        vtrtest::TempDir game;
        if (c.ini) game.write(kVersionIniFile, c.ini);
        if (c.registry) storeVersion("VtR", c.registry);
        storeVersion("Tools", "7.0");
        vtrtest::ProcessResult r = vtrtest::runChild([&] {
            vtrtest::ScopedCwd inGame(game.path());
            setVersionOverride(c.override);
            std::printf("%s", c.app ? getClientVersion(c.app) : getClientVersionDefault());
            return 0;
        });
        EXPECT_EQ(r.out, c.expected ? c.expected : cut.c_str()) << (c.ini ? c.ini : "(no file)");
    }
}

TEST(Version, VersionIniIsReadOnceAndNotAtAllWhileOverridden) {
    ScopedSettingsFolder settings;
    vtrtest::TempDir game;
    vtrtest::ProcessResult r = vtrtest::runChild([&] {
        vtrtest::ScopedCwd inGame(game.path());
        setVersionOverride("override");
        if (std::strcmp(getClientVersion(nullptr), "override") != 0) return 1;
        // The file appears only now, so the answer above cannot have come from reading it.
        game.write(kVersionIniFile, "Version=1.2.3\n");
        setVersionOverride("");
        if (std::strcmp(getClientVersion(nullptr), "1.2.3") != 0) return 2;
        std::remove(game.file(kVersionIniFile).c_str());
        return std::strcmp(getVersionIniString(), "1.2.3") == 0 ? 0 : 3;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A "version.ini" that was a FIFO held the client in open() for ever; one linked to /dev/zero
// was read until memory ran out. Both are refused at once with one line, and the registry's
// version answers.
TEST(Version, AVersionIniThatIsNotARegularFileIsRefusedAtOnce) {
    ScopedSettingsFolder settings;
    storeVersion("VtR", "from registry");
    for (bool fifo : {true, false}) {
        vtrtest::TempDir game;
        std::string ini = game.file(kVersionIniFile);
        ASSERT_EQ(fifo ? mkfifo(ini.c_str(), 0600) : symlink("/dev/zero", ini.c_str()), 0);
        vtrtest::ProcessResult r = vtrtest::runChild([&] {
            alarm(10);
            vtrtest::ScopedCwd inGame(game.path());
            std::printf("%s", getClientVersion("VtR"));
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << fifo;
        EXPECT_EQ(r.out, "from registry");
        EXPECT_NE(r.err.find(std::string(kVersionIniFile) + " is not a regular file: not read"), std::string::npos) << r.err;
    }
}

TEST(Version, ExecutableNameIsCut) {
    setExecutableName(std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(getExecutableName()), size_t(kExecutableNameSize - 1));
    setExecutableName(kDefaultExecutableName);
    EXPECT_STREQ(getExecutableName(), "Vantara.exe");
}

// The installation folder, once found, and the answer are kept for the process: in a process of
// its own, since a forked child would have what the tests before it found.
TEST(Version, RunningFromTheInstallDirIsAskedUntilThereIsAnAnswer) {
    vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess(
        "VersionFresh.RunningFromTheInstallDirIsAskedUntilThereIsAnAnswer");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(VersionFresh, RunningFromTheInstallDirIsAskedUntilThereIsAnAnswer) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by the test above in a process of its own";
    ScopedSettingsFolder settings;
    EXPECT_FALSE(isRunningFromInstallDir());  // nothing registered yet
    char dir[kExecutablePathSize];
    getExecutableDir(dir, sizeof dir);
    std::string registered = dir;
    for (char& ch : registered) {
        if (ch == '/')
            ch = '\\';
        else
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
    }
    regSetInstallDir(registered.c_str());
    EXPECT_TRUE(isRunningFromInstallDir());
    regSetInstallDir("/elsewhere");
    EXPECT_TRUE(isRunningFromInstallDir());  // the answer is kept
}

// In a child, in a game folder of its own: the stamp sets the data folders up first. The child
// starts its file layer afresh: it would keep the folders an earlier test of the process set up.
TEST(Version, BuildInfoStampsTheProgramFileAndTheSourceStatus) {
    vtrtest::TempDir game;
    game.write("data/readme.txt", "x");
    vtrtest::ProcessResult r = vtrtest::runChild([&] {
        vtrtest::ScopedGameFolder inGame(game.path());
        const char* path = getExecutablePath();
        setExecutableName(std::strrchr(path, '/') + 1);
        std::printf("%s|%s|", getBuildInfoString(), fileDataDir());
        setExecutableName(kDefaultExecutableName);
        std::printf("%s", getBuildInfoString());
        return 0;
    });
    const std::string status = errorLastAuthorStatus();
    const std::string stamp = R"(dev: 20\d\d-\d\d-\d\d \d\d:\d\d:\d\d )";
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(r.out, parts, std::regex("(.*)\\|(.*)\\|(.*)"))) << r.out;
    EXPECT_TRUE(std::regex_match(parts[1].str(), std::regex(stamp + ".*"))) << r.out;
    EXPECT_EQ(parts[1].str().substr(parts[1].str().size() - status.size()), status);
    EXPECT_EQ(parts[2].str(), "./data");
    EXPECT_EQ(parts[3].str().substr(0, 24), "dev: 0000-00-00 00:00:00");
}

TEST(Version, FileDigestIsTheMd5OfTheFile) {
    vtrtest::TempDir dir;
    dir.write("abc.txt", "abc");
    uint8_t digest[kFileDigestBytes];
    ASSERT_TRUE(fileDigest(dir.file("abc.txt").c_str(), digest));
    char hex[2 * kFileDigestBytes + 1];
    for (size_t i = 0; i < kFileDigestBytes; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_FALSE(fileDigest(dir.file("missing").c_str(), digest));
    EXPECT_FALSE(fileDigest(nullptr, digest));
}

TEST(Version, DefineLookupAnswersTheTablesValue) {
    const StaticDefine table[] = {staticDefineIntRows(), staticDefineInt("Answer", 42), staticDefineStringRows(),
                                  staticDefineText("Name", "Veraviri"), staticDefineEnd()};
    EXPECT_STREQ(staticDefineLookupOrNull("answer", table), "42");
    EXPECT_STREQ(staticDefineLookupOrNull("Name", table), "Veraviri");
    EXPECT_EQ(staticDefineLookupOrNull("Other", table), nullptr);
    EXPECT_EQ(staticDefineLookupOrNull(nullptr, table), nullptr);
    EXPECT_EQ(staticDefineLookupOrNull("Answer", nullptr), nullptr);
}

}  // namespace
