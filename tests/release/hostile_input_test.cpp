// The verifier binary against trees and inputs built the way an attacker would build them.
// Whatever the input, the answer is one report line or exactly one failure line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/release_fixture.h"

namespace releasetest {
namespace {

using testsupport::Invocation;
using testsupport::Outcome;
using testsupport::StandardOutput;

// Few enough descriptors that a walk holding one per level runs out long before the bottom
// of the deep trees below.
constexpr int kOpenFileLimit = 64;

struct HostileTree {
    const char* name;
    std::function<void(Release&)> plant;  // changes the tree of the signed release
    std::string failure;                  // a Reject's message; empty when the tree passes
    bool platformError = false;           // `failure` is a detail of the platform's error
    bool unprivileged = false;
};

TEST(HostileTrees, AreWalkedWholeWithFewDescriptors) {
    const std::vector<HostileTree> cases = {
        {"unlisted file 300 folders down",
         [](Release& r) { testsupport::makeFolderChain(r.root(), 300, "unlisted"); },
         "Release inventory missing/unexpected files"},
        // Too deep for any path the system resolves: the file cannot be given a real path.
        {"unlisted file 5,000 folders down",
         [](Release& r) { testsupport::makeFolderChain(r.root(), 5000, "unlisted"); },
         "Missing enumerated file"},
        {"empty folders 10,000 deep",
         [](Release& r) { testsupport::makeFolderChain(r.root(), 10000); }, ""},
        {"unlisted file in a folder that cannot be listed",
         [](Release& r) {
             r.write("sealed/unlisted", "x");
             ::chmod(r.file("sealed").c_str(), 0311);
         },
         "sealed: Permission denied", true, true},
    };
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the verifier as another user";
    const testsupport::ReachableCopy verifier(VELMORA_VERIFY);  // for the other user
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Release release;
        c.plant(release);
        Invocation call = release.verifyCall();
        call.openFileLimit = kOpenFileLimit;
        if (c.unprivileged) {
            call.argv[0] = verifier.path();
            call = testsupport::asUnprivileged(release.dir().path(), call);
        }
        Outcome outcome = testsupport::runOnOneAndEveryCpu(call);
        if (c.failure.empty()) {
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
        } else if (c.platformError) {
            expectPlatformError(outcome, c.failure);
        } else {
            expectRejected(outcome, c.failure);
        }
    }
}

void writeEnvelopeBytes(const Release& release, const std::string& bytes) {
    testsupport::writeFile(release.envelopePath(), bytes);
}

// The signed manifest with a member nested `depth` arrays deep.
std::string deeplyNestedManifest(const Release& release, std::size_t depth) {
    std::string text = release.manifest.dump();
    text.pop_back();
    return text + ",\"archive\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

struct HostileInput {
    const char* name;
    std::function<void(Release&, Invocation&)> prepare;
    std::string failure;         // a Reject's message, or a detail of the platform's error
    bool platformError = false;  // `failure` is a detail of the platform's error
};

TEST(HostileInputs, EachGetOneFailureLine) {
    const std::vector<HostileInput> cases = {
        {"version of 30,000 digits",
         [](Release& r, Invocation&) {
             r.manifest["version"] = "1" + std::string(30000, '0');
             r.sign();
         },
         "Invalid release purpose/inventory"},
        {"FIFO as the envelope",
         [](Release& r, Invocation&) {
             std::filesystem::remove(r.envelopePath());
             ::mkfifo(r.envelopePath().c_str(), 0600);
         },
         "Invalid release envelope/trust root"},
        {"missing listed path holding a line feed",
         [](Release& r, Invocation&) {
             r.write("line\nfeed.txt", "x");
             r.inventory({"--version", "1.1.7", "--channel", "assisted"});
             r.sign();
             std::filesystem::remove(r.file("line\nfeed.txt"));
         },
         "line\\nfeed.txt: No such file or directory", true},
        {"8 MiB of nested arrays as the envelope",
         [](Release& r, Invocation&) { writeEnvelopeBytes(r, std::string(8388608, '[')); },
         "nested too deeply", true},
        {"signed manifest nested 2,000,000 deep",
         [](Release& r, Invocation&) { r.sign(deeplyNestedManifest(r, 2000000)); },
         "nested too deeply", true},
        {"NUL byte after the envelope",
         [](Release& r, Invocation&) {
             writeEnvelopeBytes(r, r.envelope().dump() + std::string(1, '\0') + "garbage");
         },
         "NUL byte", true},
        {"empty release root", [](Release&, Invocation& call) { call.argv[2] = ""; },
         "Missing release root"},
        {"standard output full",
         [](Release&, Invocation& call) { call.output = StandardOutput::kFull; },
         "standard output: No space left on device", true},
        {"standard output without a reader",
         [](Release&, Invocation& call) { call.output = StandardOutput::kReaderGone; },
         "standard output: Broken pipe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Release release;
        Invocation call = release.verifyCall();
        c.prepare(release, call);
        Outcome outcome = testsupport::runOnOneAndEveryCpu(call);
        if (c.platformError) {
            expectPlatformError(outcome, c.failure);
        } else {
            expectRejected(outcome, c.failure);
        }
        if (!testsupport::kAddressSanitizer) {
            EXPECT_LE(outcome.peakKilobytes, 64 * 1024);
        }
    }
}

}  // namespace
}  // namespace releasetest
