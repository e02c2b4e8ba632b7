// velmora-installer's arguments and its window's need of a display, through the real program
// in the bundle the build made.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "installer/app/texts.h"
#include "installer/bundle/shipped_build.h"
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

TEST(CommandLine, ArgumentsAreAnsweredWithoutAnyDisplay) {
    const std::string usage = installer::app::texts::kUsage;
    const std::string version = "velmora-installer " + installer::shippedBuild().releaseVersion;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, version + "\n", ""},
        {{"--verbose"}, 1, "", usage},
        {{"--unattended", "--help"}, 1, "", usage},
        {{"--version", "--version"}, 1, "", usage},
        {{""}, 1, "", usage},
        // Qt's own arguments reach no Qt: the window takes none.
        {{"-platform", "offscreen"}, 1, "", usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        testsupport::Outcome outcome = runWithoutDisplay(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Without a display the window is refused in a sentence naming --unattended, before Qt
// could end the program; a Qt platform that needs no display starts it (it then runs until
// `timeout` ends it, status 124).
TEST(CommandLine, TheWindowNeedsADisplayOrAPlatformWithoutOne) {
    const std::string refusal = std::string(installer::app::texts::kNoDisplay) + "\n";
    struct Case {
        std::string platform;  // QT_QPA_PLATFORM; empty: not set
        bool started;
    };
    const Case cases[] = {
        {"", false},
        {"xcb", false},
        {"wayland;xcb", false},
        {"offscreen", true},
        {"xcb;Minimal:enable_fonts", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        testsupport::TempDir home;
        testsupport::Invocation call{.argv = {"timeout", "3", kProgram}, .env = kNoDisplay};
        call.env["HOME"] = home.path();
        call.env["QT_QPA_PLATFORM"] = c.platform;
        testsupport::Outcome outcome = testsupport::run(call);
        if (c.started) {
            EXPECT_EQ(outcome.status, 124) << outcome.err;
            EXPECT_EQ(outcome.err.find(refusal), std::string::npos);
        } else {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, refusal);
        }
    }
}

}  // namespace
