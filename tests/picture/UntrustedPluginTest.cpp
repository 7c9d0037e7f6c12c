// selvane-analyze --plot never loads a picture plug-in another user could
// have written: it says why and draws nothing. The plug-in planted here
// leaves a mark when its constructor runs.
#include "MusicSignals.h"
#include "ProgramRun.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::picture {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;

struct PluginCase {
    const char *name;
    fs::path plugin;     // copied beside the program
    mode_t folderMode;   // of the program's folder
    mode_t pluginMode;
    bool othersOwnIt;    // the plug-in belongs to the user nobody
    const char *refusal; // what the message says, empty when it is loaded
};

void PrintTo(const PluginCase &c, std::ostream *out) { *out << c.name; }

class UntrustedPlugin : public ::testing::TestWithParam<PluginCase> {};

TEST_P(UntrustedPlugin, IsRefusedWithTheReasonAndNeverRuns)
{
    const PluginCase &c = GetParam();
    if (c.othersOwnIt && ::geteuid() != 0)
        GTEST_SKIP() << "giving the plug-in to another user needs root";
    ta::TempFolder temp;
    const fs::path program = temp / "program";
    fs::create_directory(program);
    fs::copy_file(SELVANE_ANALYZE, program / "selvane-analyze");
    const fs::path plugin = program / "selvane-picture.so";
    fs::copy_file(c.plugin, plugin);
    ::chmod(plugin.c_str(), c.pluginMode);
    if (c.othersOwnIt) {
        ASSERT_EQ(::chown(plugin.c_str(), ::getpwnam("nobody")->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    ::chmod(program.c_str(), c.folderMode);
    const fs::path piece = temp / "piece.wav";
    ta::writeWav(piece, selvane::testing::pianoPiece(432.0, 3.0), 44100, 1);

    const auto run =
        ta::runProgram({(program / "selvane-analyze").string(), "--plot", (temp / "plots").string(), piece.string()});
    if (*c.refusal == '\0') {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(temp / "plots" / "piece.tuning.svg"));
        return;
    }
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(fs::exists(plugin.string() + ".ran")) << "its constructor ran";
    EXPECT_NE(run.err.find("selvane-analyze: cannot load the picture library " + plugin.string() + ": " +
                           c.refusal),
              std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Places, UntrustedPlugin,
    ::testing::Values(
        // The real plug-in in the same places is loaded: the copied program
        // finds it beside itself.
        PluginCase{"TheRealPluginInAPrivateFolder", SELVANE_PICTURE_PLUGIN, 0755, 0755, false, ""},
        PluginCase{"PlantedWritableByAll", SELVANE_MARKER_LIBRARY, 0755, 0666, false,
                   "users other than you and root may write it (mode 0666)"},
        PluginCase{"InAStickyFolderAllMayWrite", SELVANE_MARKER_LIBRARY, 01777, 0755, false,
                   "users other than you and root may write into its folder "},
        PluginCase{"PlantedByAnotherUser", SELVANE_MARKER_LIBRARY, 01777, 0755, true,
                   "it belongs to user nobody, who may change it"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace selvane::picture
