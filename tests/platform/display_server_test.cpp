// The display servers that DISPLAY and WAYLAND_DISPLAY name, reached by connecting to what
// listens where each name says: sockets of the test listen there, or nothing does.
#include "platform/display_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/display_fixture.h"
#include "support/support.h"

namespace {

using testsupport::ListeningSocket;

constexpr std::int64_t kLimit = 2'000'000'000;
constexpr int kFirstTcpPort = 6000;

TEST(DisplayServer, XServerIsReachedWhereItsDisplayNameSaysItListens) {
    testsupport::TempDir folder;
    const std::string number = std::to_string(testsupport::unusedDisplayNumber());
    ListeningSocket local = ListeningSocket::atPath("/tmp/.X11-unix/X" + number, true);
    ListeningSocket tcp = ListeningSocket::onPort(kFirstTcpPort + std::stoi(number));
    ListeningSocket path = ListeningSocket::atPath(folder / "X0");
    testsupport::writeFile(folder / "not-a-socket", "");
    // Taken after the sockets above listen, so another number.
    const std::string gone = std::to_string(testsupport::unusedDisplayNumber());
    ASSERT_TRUE(local.listening() && tcp.listening() && path.listening());

    struct Case {
        std::string display;
        bool reachable;
    };
    const Case cases[] = {
        {":" + number, true},
        {":" + number + ".1", true},
        {"unix:" + number, true},
        {"unix/elsewhere:" + number, true},
        {"localhost:" + number, true},
        {"tcp/localhost:" + number + ".0", true},
        {"inet/127.0.0.1:" + number, true},
        {folder / "X0", true},
        {folder / "X0.1", true},
        {":" + gone, false},
        {"localhost:" + gone, false},
        {"decnet/localhost:" + number, false},
        {"localhost::" + number, false},
        {"localhost", false},
        {":", false},
        {":x", false},
        {":" + number + ".x", false},
        {":1000000", false},
        {folder / "not-a-socket", false},
        {folder / "missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(platform::xServerReachable(c.display, kLimit), c.reachable);
    }
}

TEST(DisplayServer, WaylandCompositorIsReachedAtItsSocket) {
    testsupport::TempDir folder;
    ListeningSocket compositor = ListeningSocket::atPath(folder / "wayland-1");
    ASSERT_TRUE(compositor.listening());
    // A socket whose compositor has gone leaves its file behind.
    ASSERT_TRUE(ListeningSocket::atPath(folder / "wayland-gone").listening());
    testsupport::writeFile(folder / "not-a-socket", "");

    struct Case {
        std::string name;
        std::string runtimeFolder;
        bool reachable;
    };
    const Case cases[] = {
        {"wayland-1", folder.path(), true},
        {folder / "wayland-1", "", true},
        {"wayland-1", "", false},
        {"wayland-1", "relative/folder", false},
        {"wayland-gone", folder.path(), false},
        {"not-a-socket", folder.path(), false},
        {"wayland-0", folder.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in " + c.runtimeFolder);
        EXPECT_EQ(platform::waylandCompositorReachable(c.name, c.runtimeFolder, kLimit),
                  c.reachable);
    }
}

// A server whose backlog is full never completes a connection: the check gives up at its
// limit rather than waiting as long as the system's own retries would.
TEST(DisplayServer, IsGivenUpAtTheTimeLimit) {
    const int number = testsupport::unusedDisplayNumber();
    ListeningSocket full = ListeningSocket::onPort(kFirstTcpPort + number, 0);
    ASSERT_TRUE(full.listening());
    const std::string display = "127.0.0.1:" + std::to_string(number);
    // The one connection its backlog holds, made and left there.
    ASSERT_TRUE(platform::xServerReachable(display, kLimit));

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::xServerReachable(display, 300'000'000));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
}

}  // namespace
