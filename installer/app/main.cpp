// velmora-installer: the installer window, or with --unattended the same installation without
// any window or display.
#include <QApplication>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "installer/app/app.h"
#include "installer/app/installer_style.h"
#include "installer/app/unattended.h"
#include "installer/bundle/shipped_build.h"
#include "installer/engine/installer.h"
#include "platform/app_bundle.h"
#include "platform/standard_streams.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-installer [--unattended]\n"
    "  without arguments: the installer window\n"
    "  --unattended: install without a window; progress on standard output, exit status 0 on\n"
    "                success and 1 on a refusal or a failure (described on standard error)\n";

installer::app::Seams shippedSeams() {
    return installer::app::systemSeams([](const std::string& resources, const std::string& home,
                                          const installer::Progress& progress) {
        return installer::Installer(installer::shippedBuild()).install(resources, home, progress);
    });
}

int runWindow(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
    platform::reserveStandardDescriptors();
    // A progress line, or a Qt warning, that cannot be written fails as a write and never
    // ends the program half-way through an installation.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && std::strcmp(argv[1], "--unattended") == 0) {
        return installer::app::runUnattended(shippedSeams());
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        platform::writeStandardOutput(kUsage);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unattended") == 0) {
            platform::writeStandardError(kUsage);
            return 1;
        }
    }
    return runWindow(argc, argv);
}
