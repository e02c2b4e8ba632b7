// The install process dying after any call that changes the installed locations, the backup
// folders or the journal, in an upgrade, a first installation, a rollback and the repair of a
// damaged installation, and dying
// again while the next run puts things back: nothing is ever lost (what a recovery takes from
// an installed location is set aside into a backup folder), and the run after that installs
// the new release with the earlier one whole in a backup folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>

#include "install_fixture.h"
#include "installer/engine/messages.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;

struct Scenario {
    const char* name;
    const char* id;          // the name in the cases' names
    std::string earlier;     // the version installed before, none when empty
    bool verificationFails;  // the final check fails, so the install rolls back
    bool damaged = false;    // the earlier installation has a changed file: it is repaired
};

const Scenario kScenarios[] = {
    {"an upgrade", "upgrade", "1.1.6", false},
    {"a first installation", "firstInstallation", "", false},
    {"an upgrade that rolls back", "upgradeRolledBack", "1.1.6", true},
    {"a repair", "repair", "1.1.6", false, true},
};

class Interruption : public testing::Test {
  protected:
    void SetUp() override {
        release_ = makeRelease("1.1.7");
        earlier_ = makeRelease("1.1.6");
        damaged_ = makeRelease("1.1.6");
        damaged_->write("index.html", "damaged");
    }

    // The earlier installation of the scenario: its release, or that release with a file
    // changed after signing.
    const releasetest::Release& earlierOf(const Scenario& scenario) const {
        return scenario.damaged ? *damaged_ : *earlier_;
    }

    std::unique_ptr<Sandbox> prepare(const Scenario& scenario) const {
        auto sandbox = std::make_unique<Sandbox>();
        sandbox->pack(*release_);
        if (!scenario.earlier.empty()) sandbox->installEarlier(earlierOf(scenario));
        return sandbox;
    }

    // The operations of one run: in a rolling-back scenario an installed file is changed as
    // soon as the new manifest is in place, so that the final check fails.
    static ScriptedOperations scripted(const Sandbox& sandbox, const Scenario& scenario) {
        ScriptedOperations scripted;
        scripted.after = [&sandbox, scenario](const Call& call) {
            if (scenario.verificationFails && call.verb == "move" &&
                call.to == sandbox.installedEnvelope() &&
                call.from.find("/.velmora-install-") != std::string::npos) {
                testsupport::writeFile(sandbox.installedPanel() + "/index.html", "changed");
            }
        };
        return scripted;
    }

    // The calls of one whole run of the scenario.
    int callsOf(const Scenario& scenario) const {
        auto sandbox = prepare(scenario);
        ScriptedOperations counted = scripted(*sandbox, scenario);
        try {
            sandbox->install(counted.operations());
        } catch (const std::exception&) {
        }
        return static_cast<int>(counted.log.size());
    }

    // Runs the scenario in a child process that ends itself right after call `k`.
    static bool installDyingAfter(Sandbox& sandbox, const Scenario& scenario, int k) {
        return installtest::installDyingAfter(sandbox, scripted(sandbox, scenario),
                                              [k](const Call& call) { return call.number == k; });
    }

    // Every item of the earlier installation lies, unchanged, in place or in a backup folder.
    void expectNothingLost(const Sandbox& sandbox, const Scenario& scenario) const {
        if (scenario.earlier.empty()) return;
        const releasetest::Release& earlier = earlierOf(scenario);
        EXPECT_TRUE(survives(sandbox, "VelmoraPanel", snapshot(earlier.root())));
        EXPECT_TRUE(
            survives(sandbox, "VelmoraPanel.release.json", snapshot(earlier.envelopePath())));
    }

    static bool survives(const Sandbox& sandbox, const std::string& entry, const Tree& earlier) {
        if (snapshot(sandbox.extensions() + "/" + entry) == earlier) return true;
        for (const std::string& backup : sandbox.backupFolders()) {
            if (snapshot(backup + "/" + entry) == earlier) return true;
        }
        return false;
    }

    // One verified installation of the new release; the earlier one whole in exactly one
    // backup folder. Any other backup folder holds nothing but what an install placed: the
    // new panel (as the scenario left it) or manifest that a recovery set aside, or the new
    // release that a run installed again after the first had ended. No journal, staging
    // folder or lock is left.
    void expectInstalledOnce(const Sandbox& sandbox, const Scenario& scenario) const {
        EXPECT_TRUE(holds(sandbox.extensions(), *release_)) << "the new release in place";
        testsupport::Outcome verified = testsupport::run(
            {{VELMORA_VERIFY, sandbox.installedEnvelope(), sandbox.installedPanel()}});
        EXPECT_EQ(verified.status, 0) << verified.err;
        int holdingEarlier = 0;
        for (const std::string& backup : sandbox.backupFolders()) {
            if (holds(backup, earlierOf(scenario))) {
                ++holdingEarlier;
                continue;
            }
            for (const auto& entry : fs::directory_iterator(backup)) {
                EXPECT_TRUE(placed(entry.path(), scenario)) << entry.path() << " was placed";
            }
        }
        EXPECT_EQ(holdingEarlier, scenario.earlier.empty() ? 0 : 1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(journal(sandbox))));
        EXPECT_EQ(sandbox.stagingFolders(), 0);
        EXPECT_TRUE(sandbox.lockIsFree());
    }

    // The item is the new release's panel, or its panel as the scenario changed it, or its
    // manifest.
    bool placed(const fs::path& item, const Scenario& scenario) const {
        Tree found = snapshot(item);
        if (item.filename() == "VelmoraPanel.release.json") {
            return found == snapshot(release_->envelopePath());
        }
        Tree changed = snapshot(release_->root());
        std::string& index = changed.at("index.html");
        index = index.substr(0, index.find(' ', 5) + 1) + "changed";
        return item.filename() == "VelmoraPanel" &&
               (found == snapshot(release_->root()) ||
                (scenario.verificationFails && found == changed));
    }

    // The folder holds the release's panel and manifest, unchanged.
    static bool holds(const std::string& folder, const releasetest::Release& release) {
        return snapshot(folder + "/VelmoraPanel") == snapshot(release.root()) &&
               snapshot(folder + "/VelmoraPanel.release.json") == snapshot(release.envelopePath());
    }

    static std::string journal(const Sandbox& sandbox) {
        return sandbox.support() + "/install.journal";
    }

    std::unique_ptr<releasetest::Release> release_, earlier_, damaged_;
};

// The death points are shared out among cases that ctest runs apart: of `parts` parts, part p
// takes calls p + 1, p + 1 + parts, and so on. Dying twice costs more, so its share is smaller.
constexpr int kParts = 3;
constexpr int kPartsDyingTwice = 6;

std::string partName(int part, int parts) {
    return "part" + std::to_string(part + 1) + "of" + std::to_string(parts);
}

class DyingOnce : public Interruption, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DyingOnce, TheNextRunInstallsWhereverTheInstallDied) {
    const auto [index, part] = GetParam();
    const Scenario& scenario = kScenarios[index];
    int calls = callsOf(scenario);
    ASSERT_GE(calls, 8) << scenario.name;
    for (int k = part + 1; k <= calls; k += kParts) {
        SCOPED_TRACE(std::string(scenario.name) + ", died after call " + std::to_string(k));
        auto sandbox = prepare(scenario);
        ASSERT_TRUE(installDyingAfter(*sandbox, scenario, k));
        expectNothingLost(*sandbox, scenario);

        bool interrupted = fs::exists(journal(*sandbox));
        sandbox->progress.clear();
        EXPECT_NO_THROW(sandbox->install());
        expectInstalledOnce(*sandbox, scenario);
        EXPECT_EQ(!sandbox->progress.empty() &&
                      sandbox->progress.front() == installer::messages::kRecovering,
                  interrupted);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DyingOnce,
                         testing::Combine(testing::Range(0,
                                                         static_cast<int>(std::size(kScenarios))),
                                          testing::Range(0, kParts)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kScenarios[std::get<0>(info.param)].id) + "_" +
                                    partName(std::get<1>(info.param), kParts);
                         });

class DyingTwice : public Interruption, public testing::WithParamInterface<int> {};

// Dying while the next run puts an interrupted upgrade back: the run after it finishes the
// work, from whichever point.
TEST_P(DyingTwice, PuttingBackSurvivesDyingToo) {
    const Scenario& upgrade = kScenarios[0];
    int calls = callsOf(upgrade);
    int interrupted = 0;
    for (int k = GetParam() + 1; k <= calls; k += kPartsDyingTwice) {
        auto probe = prepare(upgrade);
        ASSERT_TRUE(installDyingAfter(*probe, upgrade, k));
        if (!fs::exists(journal(*probe))) continue;  // nothing to put back after this one
        ++interrupted;
        for (int j = 1;; ++j) {
            SCOPED_TRACE("died after call " + std::to_string(k) + ", then after call " +
                         std::to_string(j) + " of the next run");
            auto sandbox = prepare(upgrade);
            ASSERT_TRUE(installDyingAfter(*sandbox, upgrade, k));
            ASSERT_TRUE(installDyingAfter(*sandbox, upgrade, j));
            expectNothingLost(*sandbox, upgrade);
            bool putBack = !fs::exists(journal(*sandbox));

            EXPECT_NO_THROW(sandbox->install());
            expectInstalledOnce(*sandbox, upgrade);
            if (putBack) break;
        }
    }
    // The journal lies from its rename to its removal: at least six calls in a row, so at
    // least one in every part.
    EXPECT_GE(interrupted, 6 / kPartsDyingTwice);
}

INSTANTIATE_TEST_SUITE_P(FirstDeaths, DyingTwice, testing::Range(0, kPartsDyingTwice),
                         [](const testing::TestParamInfo<int>& info) {
                             return partName(info.param, kPartsDyingTwice);
                         });

}  // namespace
}  // namespace installtest
