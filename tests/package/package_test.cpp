// The game as a player or packager gets it: the tree `cmake --install` writes and
// the Debian package `cpack -G DEB` builds, each played headless from another
// folder; the program alone, without its data; the desktop files' validators.
#include "build_paths.h"
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ShellResult {
    int rc;
    std::string out;
};

// Runs `command` under /bin/sh; its stdout and stderr together.
ShellResult Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class PackageTest : public ::testing::Test {
protected:
    std::string At(const std::string& rel) const { return (fs::path(dir.path()) / rel).string(); }

    // `cmake --install` of this build into <temp>/prefix.
    std::string Install() {
        const std::string prefix = At("prefix");
        ShellResult r = Shell(std::string(TARNWICK_CMAKE_COMMAND) + " --install " + Quoted(TARNWICK_BINARY_DIR) +
                              " --prefix " + Quoted(prefix));
        EXPECT_EQ(r.rc, 0) << r.out;
        return prefix;
    }

    // Plays level 1 for three seconds of its clock with `program`, from a folder of
    // its own and with a fresh data folder, as a player's first launch would.
    void ExpectPlaysALevel(const std::string& program) {
        fs::create_directories(At("elsewhere"));
        std::ofstream(At("three-seconds.txt")) << "at 0.5 joystick 1 0\nuntil seconds 3\n";
        const std::string events = At("events.jsonl");
        ShellResult r = Shell("cd " + Quoted(At("elsewhere")) + " && " + Quoted(program) + " --quiet --data-dir " +
                              Quoted(At("saves")) + " level 1 --script " + Quoted(At("three-seconds.txt")) +
                              " --events " + Quoted(events));
        ASSERT_EQ(r.rc, 0) << r.out;
        EXPECT_NE(r.out.find("level 1: the script's end was reached at 3 s"), std::string::npos) << r.out;
        std::ifstream in(events);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("\"wave_started\""), std::string::npos) << all.str();
        EXPECT_TRUE(fs::exists(At("saves"))) << "the progress goes to --data-dir";
    }

    testing_support::TempDir dir;
};

TEST_F(PackageTest, TheInstalledTreeHoldsEveryFileAndPlaysALevelFromAnotherFolder) {
    const std::string prefix = Install();
    std::vector<std::string> files = {"bin/tarnwick",
                                      "share/tarnwick/data/levels.json",
                                      "share/tarnwick/data/enemies.json",
                                      "share/tarnwick/data/icons.json",
                                      "share/tarnwick/data/icons/guns/rocket_launcher.svg",
                                      "share/applications/org.tarnwick.Tarnwick.desktop",
                                      "share/metainfo/org.tarnwick.Tarnwick.metainfo.xml",
                                      "share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg",
                                      "share/man/man6/tarnwick.6.gz",
                                      "share/doc/tarnwick/LICENSE"};
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                        "/apps/org.tarnwick.Tarnwick.png");
    for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / f)) << f;

    ExpectPlaysALevel(prefix + "/bin/tarnwick");
}

TEST_F(PackageTest, TheDesktopFilesPassTheirValidators) {
    const std::string prefix = Install();
    const std::string share = prefix + "/share/";
    for (const std::string& check :
         {"desktop-file-validate " + Quoted(share + "applications/org.tarnwick.Tarnwick.desktop"),
          "appstreamcli validate --no-net --strict " + Quoted(share + "metainfo/org.tarnwick.Tarnwick.metainfo.xml"),
          // The tree as a software centre reads it: metainfo, desktop file and icons together.
          "appstreamcli validate-tree --no-net --strict " + Quoted(prefix)}) {
        ShellResult r = Shell(check);
        EXPECT_EQ(r.rc, 0) << check << "\n" << r.out;
    }
    // The newest release the metainfo lists is this version.
    std::ifstream in(share + "metainfo/org.tarnwick.Tarnwick.metainfo.xml");
    std::stringstream xml;
    xml << in.rdbuf();
    EXPECT_NE(xml.str().find("<release version=\"" TARNWICK_VERSION "\""), std::string::npos) << xml.str();
    // The man page is the program's help.
    ShellResult man = Shell("zcat " + Quoted(share + "man/man6/tarnwick.6.gz"));
    ASSERT_EQ(man.rc, 0) << man.out;
    EXPECT_NE(man.out.find(".TH TARNWICK \"6\""), std::string::npos) << man.out.substr(0, 400);
    EXPECT_NE(man.out.find("data\\-dir"), std::string::npos) << man.out.substr(0, 2000);
}

TEST_F(PackageTest, TheDebianPackageDependsOnWhatIsLinkedAndPlaysFromItsExtractedRoot) {
    // gzip: the test build's program is large, and xz would take most of the time.
    ShellResult pack = Shell(std::string(TARNWICK_CPACK_COMMAND) + " -G DEB --config " +
                             Quoted(std::string(TARNWICK_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
                             Quoted(At("pack")) + " -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip");
    ASSERT_EQ(pack.rc, 0) << pack.out;
    std::string deb;
    for (const auto& e : fs::directory_iterator(At("pack")))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << pack.out;

    ShellResult fields = Shell("dpkg-deb --field " + Quoted(deb) + " Package Section Depends Recommends Maintainer");
    ASSERT_EQ(fields.rc, 0) << fields.out;
    for (const char* expected : {"Package: tarnwick", "Section: games", "libnotify-bin", "fonts-dejavu-core",
                                 "fonts-noto-color-emoji", "Maintainer: "})
        EXPECT_NE(fields.out.find(expected), std::string::npos) << expected << "\n" << fields.out;
    // Depends lists the shared libraries the program is linked with, found by dpkg-shlibdeps.
    const size_t depends = fields.out.find("Depends: ");
    ASSERT_NE(depends, std::string::npos) << fields.out;
    const std::string dependsLine = fields.out.substr(depends, fields.out.find('\n', depends) - depends);
    for (const char* library : {"libc6", "libsdl2-2.0-0", "libopenal1", "libsqlite3-0", "libcurl4", "libbullet"})
        EXPECT_NE(dependsLine.find(library), std::string::npos) << library << "\n" << dependsLine;

    const std::string root = At("root");
    ShellResult extract = Shell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root));
    ASSERT_EQ(extract.rc, 0) << extract.out;
    ExpectPlaysALevel(root + "/usr/bin/tarnwick");
}

struct MissingDataCase {
    const char* name;
    const char* args;
    const char* who;  // the message's prefix: the program, or the program and its command
};

void PrintTo(const MissingDataCase& c, std::ostream* os) { *os << c.name; }

class MissingDataTest : public PackageTest, public ::testing::WithParamInterface<MissingDataCase> {};

// The program copied alone: nothing beside it, and the source tree is not its own.
TEST_P(MissingDataTest, SaysWhereItLookedInsteadOfBlamingADataFile) {
    const std::string program = At("alone/bin/tarnwick");
    fs::create_directories(At("alone/bin"));
    fs::copy_file(std::string(TARNWICK_BINARY_DIR) + "/tarnwick", program);
    std::ofstream(At("script.txt")) << "until seconds 1\n";
    ShellResult r = Shell("cd " + Quoted(dir.path()) + " && " + Quoted(program) + " --quiet --data-dir " +
                          Quoted(At("saves")) + " " + GetParam().args);
    EXPECT_EQ(r.rc, 1) << r.out;
    const std::string message =
        std::string(GetParam().who) + ": cannot find the game's data folder (looked in: " + At("alone/share/tarnwick/data") + ")\n";
    EXPECT_EQ(Count(r.out, message), 1u) << r.out;
    EXPECT_EQ(r.out.find("bad design data"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Commands, MissingDataTest,
                         ::testing::Values(MissingDataCase{"TheGame", "--headless --frames 1", "tarnwick"},
                                           MissingDataCase{"TheLevelRunner", "level 1 --script script.txt", "tarnwick level"}),
                         [](const ::testing::TestParamInfo<MissingDataCase>& i) { return std::string(i.param.name); });

}  // namespace
