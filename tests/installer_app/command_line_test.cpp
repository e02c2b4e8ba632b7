// velmora-installer's arguments and its window's need of a display, through the real program
// in the bundle the build made.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "installer/app/texts.h"
#include "installer/bundle/shipped_build.h"
#include "support/display_fixture.h"
#include "support/support.h"

namespace {

const std::string kProgram = VELMORA_INSTALLER_BUNDLE "/Contents/MacOS/velmora-installer";

// Nothing to show a window on: no X server, no Wayland compositor, no platform named.
const std::map<std::string, std::string> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

testsupport::Outcome runWithoutDisplay(const std::vector<std::string>& arguments) {
    testsupport::TempDir home;
    testsupport::Invocation call{.argv = {kProgram}, .env = kNoDisplay};
    call.argv.insert(call.argv.end(), arguments.begin(), arguments.end());
    call.env["HOME"] = home.path();
    return testsupport::run(call);
}

// An argument the program does not take is named, the first one that does not fit where it
// stands, before the usage.
TEST(CommandLine, ArgumentsAreAnsweredWithoutAnyDisplay) {
    const std::string usage = installer::app::texts::kUsage;
    const std::string version = "velmora-installer " + installer::shippedBuild().releaseVersion;
    auto refused = [&usage](const std::string& argument) {
        return "Đối số không hợp lệ (unknown argument): “" + argument + "”\n" + usage;
    };
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, version + "\n", ""},
        {{"--verbose"}, 1, "", refused("--verbose")},
        {{"--unattended", "--help"}, 1, "", refused("--help")},
        {{"--status", "--json", "--json"}, 1, "", refused("--json")},
        {{"--replace-unverified", "--unattended"}, 1, "", refused("--replace-unverified")},
        {{"--version", "--version"}, 1, "", refused("--version")},
        {{""}, 1, "", refused("")},
        // Qt's own arguments reach no Qt: the window takes none.
        {{"-platform", "offscreen"}, 1, "", refused("-platform")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        testsupport::Outcome outcome = runWithoutDisplay(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// How the window's program ends, run for 3 s.
enum class Ending {
    kStarted,             // the window runs until `timeout` ends it (status 124)
    kRefused,             // the no-display line alone, status 1, before Qt starts
    kRefusedWhenQtFails,  // the no-display line first, then what Qt said, status 1
};

// Without a display it can use, the window is refused in a sentence naming --unattended, where
// Qt would end the program with SIGABRT and advice to reinstall: none named, or one whose
// server is gone (a DISPLAY or WAYLAND_DISPLAY left behind by ssh or sudo), checked before Qt
// starts, or an X server that refuses this user, when Qt fails. A Qt platform that needs no
// display, or an X server that takes this user, starts the window.
TEST(CommandLine, TheWindowNeedsADisplayItCanUse) {
    const std::string refusal = std::string(installer::app::texts::kNoDisplay) + "\n";
    testsupport::TempDir runtime;  // XDG_RUNTIME_DIR
    testsupport::VirtualXServer open;
    testsupport::VirtualXServer guarded(true);
    // Taken once the servers run, so that neither has it.
    const std::string gone = std::to_string(testsupport::unusedDisplayNumber());
    // A compositor's socket whose compositor has gone leaves its file behind.
    ASSERT_TRUE(testsupport::ListeningSocket::atPath(runtime / "wayland-gone").listening());
    struct Case {
        const char* name;
        std::string platform;  // QT_QPA_PLATFORM; empty: not set
        std::string x;         // DISPLAY; empty: not set
        std::string wayland;   // WAYLAND_DISPLAY; empty: not set
        Ending ending;
    };
    const Case cases[] = {
        {"nothing named", "", "", "", Ending::kRefused},
        {"X11 asked for", "xcb", "", "", Ending::kRefused},
        {"Wayland, then X11 asked for", "wayland;xcb", "", "", Ending::kRefused},
        {"a platform without a display", "offscreen", "", "", Ending::kStarted},
        {"one among others", "xcb;Minimal:enable_fonts", "", "", Ending::kStarted},
        {"an X server that is gone", "", ":" + gone, "", Ending::kRefused},
        {"an X server forwarded by an ssh that has ended", "", "localhost:" + gone + ".0", "",
         Ending::kRefused},
        {"no Wayland socket", "", "", "wayland-1", Ending::kRefused},
        {"a Wayland socket whose compositor has gone", "", "", "wayland-gone", Ending::kRefused},
        {"an X server that takes this user", "", open.display(), "", Ending::kStarted},
        {"an X server that refuses this user, as after sudo", "", guarded.display(), "",
         Ending::kRefusedWhenQtFails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        testsupport::Invocation call{.argv = {"timeout", "3", kProgram},
                                     .env = {{"HOME", home.path()},
                                             {"QT_QPA_PLATFORM", c.platform},
                                             {"DISPLAY", c.x},
                                             {"WAYLAND_DISPLAY", c.wayland},
                                             {"XDG_RUNTIME_DIR", runtime.path()},
                                             {"XAUTHORITY", runtime / "no-cookies"}}};
        testsupport::Outcome outcome = testsupport::run(call);
        switch (c.ending) {
            case Ending::kStarted:
                EXPECT_EQ(outcome.status, 124) << outcome.err;
                EXPECT_EQ(outcome.err.find(refusal), std::string::npos);
                break;
            case Ending::kRefused:
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.out, "");
                EXPECT_EQ(outcome.err, refusal);
                break;
            case Ending::kRefusedWhenQtFails:
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.out, "");
                // What Qt said follows the line; its advice to reinstall is gone.
                EXPECT_LT(outcome.err.find(refusal), outcome.err.find("could not connect"))
                    << outcome.err;
                EXPECT_EQ(outcome.err.find("Reinstalling"), std::string::npos) << outcome.err;
                break;
        }
    }
}

}  // namespace
