// velmora-installer: the installer window, or with --unattended the same installation without
// any window or display; --status, --help and --version answer without any display either.
#include <QApplication>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/app/app.h"
#include "installer/app/installer_style.h"
#include "installer/app/status_report.h"
#include "installer/app/texts.h"
#include "installer/app/unattended.h"
#include "installer/bundle/shipped_build.h"
#include "installer/engine/installer.h"
#include "platform/app_bundle.h"
#include "platform/standard_streams.h"

namespace {

// Qt platforms that draw without a display server: into memory, onto a framebuffer or for
// a VNC client.
constexpr std::string_view kPlatformsWithoutDisplay[] = {
    "offscreen", "minimal", "minimalegl", "linuxfb", "eglfs", "vnc", "vkkhrdisplay"};

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Whether QT_QPA_PLATFORM names a platform that needs no display among those Qt tries in
// turn ("name:options;name:options").
bool platformWithoutDisplayNamed() {
    const char* value = std::getenv("QT_QPA_PLATFORM");
    std::string names = value ? value : "";
    // Qt takes the names in any case; the locale is still "C" here.
    std::ranges::transform(names, names.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = names;
    for (;;) {
        std::string_view entry = rest.substr(0, rest.find(';'));
        std::string_view name = entry.substr(0, entry.find(':'));
        if (std::ranges::find(kPlatformsWithoutDisplay, name) !=
            std::end(kPlatformsWithoutDisplay)) {
            return true;
        }
        if (entry.size() == rest.size()) return false;
        rest.remove_prefix(entry.size() + 1);
    }
}

// Whether Qt has anything to show a window on. Without it Qt would end the program with
// SIGABRT and advice about reinstalling, so the program says what to do instead.
bool displayAvailable() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || platformWithoutDisplayNamed();
}

installer::app::Seams shippedSeams(installer::InstallChoices choices = {}) {
    return installer::app::systemSeams(
        [choices](const std::string& resources, const std::string& home,
                  const installer::Progress& progress, installer::InstallFacts& facts) {
            return installer::Installer(installer::shippedBuild(),
                                        installer::InstallOperations::real(), choices)
                .install(resources, home, progress, facts);
        });
}

int runWindow(int argc, char** argv) {
    if (!displayAvailable()) {
        platform::writeStandardError(std::string(installer::app::texts::kNoDisplay) + "\n");
        return 1;
    }
    QApplication application(argc, argv);
    // The window's fonts are the bundle's own, whatever the machine has installed.
    if (std::optional<std::string> resources = platform::mainBundleResources()) {
        installer::app::InstallerStyle::loadFonts(QString::fromStdString(*resources + "/Fonts"));
    }
    installer::app::InstallerStyle::apply();
    installer::app::App app(shippedSeams(), installer::shippedBuild().releaseVersion);
    app.launch();
    return QApplication::exec();
}

int runUnattended(installer::InstallChoices choices) {
    // The user's locale, as Qt sets it for the window: the system's part of a failure is in
    // the user's language in both.
    std::setlocale(LC_ALL, "");
    return installer::app::runUnattended(shippedSeams(choices),
                                         installer::shippedBuild().releaseVersion);
}

int printStatus(bool json) {
    // The user's locale, as for the unattended mode: the system's words in a reason are in
    // the user's language.
    std::setlocale(LC_ALL, "");
    return installer::app::runStatus(shippedSeams(), installer::shippedBuild(), json);
}

int printVersion() {
    platform::writeStandardOutput(std::string(installer::app::texts::kProgramName) + " " +
                                  installer::shippedBuild().releaseVersion + "\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::reserveStandardDescriptors();
    // A progress line, or a Qt warning, that cannot be written fails as a write and never
    // ends the program half-way through an installation.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return runWindow(argc, argv);
    if (arguments.size() == 1 && arguments[0] == "--unattended") return runUnattended({});
    if (arguments.size() == 2 && arguments[0] == "--unattended" &&
        arguments[1] == "--replace-unverified") {
        return runUnattended({.replaceUnverified = true});
    }
    if (arguments.size() == 1 && arguments[0] == "--version") return printVersion();
    if (arguments.size() == 1 && arguments[0] == "--status") return printStatus(false);
    if (arguments.size() == 2 && arguments[0] == "--status" && arguments[1] == "--json") {
        return printStatus(true);
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        platform::writeStandardOutput(installer::app::texts::kUsage);
        return 0;
    }
    platform::writeStandardError(installer::app::texts::kUsage);
    return 1;
}
