// velmora-installer: the installer window, or with --unattended the same installation without
// any window or display; --status, --check-payload, --help and --version answer without any
// display either.
#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/release_format.h"
#include "installer/app/app.h"
#include "installer/app/installer_style.h"
#include "installer/app/status_report.h"
#include "installer/app/texts.h"
#include "installer/app/unattended.h"
#include "installer/bundle/shipped_build.h"
#include "installer/engine/installer.h"
#include "platform/app_bundle.h"
#include "platform/display_server.h"
#include "platform/json.h"
#include "platform/standard_streams.h"

namespace {

// Qt platforms that draw without a display server: into memory, onto a framebuffer or for
// a VNC client.
constexpr std::string_view kPlatformsWithoutDisplay[] = {
    "offscreen", "minimal", "minimalegl", "linuxfb", "eglfs", "vnc", "vkkhrdisplay"};

// The time a display server has to accept the connection that shows it is there: one reached
// over a network that drops packets would otherwise hold the program for minutes.
constexpr std::int64_t kDisplayLimitNanoseconds = 2'000'000'000;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether QT_QPA_PLATFORM names a platform that needs no display among those Qt tries in
// turn ("name:options;name:options").
bool platformWithoutDisplayNamed() {
    std::string names = variable("QT_QPA_PLATFORM");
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

// Whether the X server of DISPLAY or the Wayland compositor of WAYLAND_DISPLAY accepts a
// connection: a DISPLAY left behind by ssh or sudo often names one that is gone.
bool displayReachable() {
    std::string x = variable("DISPLAY");
    std::string wayland = variable("WAYLAND_DISPLAY");
    return (!x.empty() && platform::xServerReachable(x, kDisplayLimitNanoseconds)) ||
           (!wayland.empty() &&
            platform::waylandCompositorReachable(wayland, variable("XDG_RUNTIME_DIR"),
                                                 kDisplayLimitNanoseconds));
}

// Whether Qt has anything to show a window on. Without it Qt would end the program with
// SIGABRT and advice about reinstalling, so the program says what to do instead.
bool displayAvailable() {
    return platformWithoutDisplayNamed() || displayReachable();
}

int refuseWithoutDisplay(const QStringList& details = {}) {
    std::string text = std::string(installer::app::texts::kNoDisplay) + "\n";
    for (const QString& detail : details) text += detail.toStdString() + "\n";
    platform::writeStandardError(text);
    return 1;
}

// What Qt says while it starts its platform, held back until it is known whether one started.
QStringList& heldMessages() {
    static QStringList held;
    return held;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) std::_Exit(refuseWithoutDisplay(heldMessages()));
    heldMessages() << qFormatLogMessage(type, context, message);
}

// Qt's application. A display that accepts connections may still refuse this user (an X
// server without this user's authorization, as after sudo): Qt then ends the program with
// SIGABRT and advice about reinstalling, in a fatal message. Meanwhile what Qt says is held
// back: that end becomes the no-display line, what Qt said after it and status 1; otherwise
// it is written out once the application is made.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : heldMessages()) {
        platform::writeStandardError(message.toStdString() + "\n");
    }
    heldMessages().clear();
    return application;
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
    if (!displayAvailable()) return refuseWithoutDisplay();
    std::unique_ptr<QApplication> application = startApplication(argc, argv);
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

// The release identity a bundle installs, as one JSON line: what its payload was proven as.
std::string identityLine(const installer::InstallerBuild& build) {
    platform::Json identity = {
        {"version", build.releaseVersion},
        {"channel", build.channel},
        {"team",
         platform::textOrNull(build.team.empty() ? std::nullopt : std::optional(build.team))},
        {"helper_version", build.helperVersion},
        {"helper_abi", build.helperAbi}};
    return platform::writeJson(identity) + "\n";
}

// Proves the bundle's payload as an installation would, in a private temporary folder, without
// any home folder, lock or Photoshop check; prints the identity it was proven with. A refusal
// is its message on standard error, status 1.
int checkPayload() {
    // The user's locale, as for the unattended mode: the system's words in a refusal are in the
    // user's language.
    std::setlocale(LC_ALL, "");
    const installer::InstallerBuild& build = installer::shippedBuild();
    try {
        installer::Installer(build).checkPayload(installer::app::resourcesFolder(shippedSeams()));
    } catch (...) {
        platform::writeStandardError(installer::app::shownFailure() + "\n");
        return 1;
    }
    platform::writeStandardOutput(identityLine(build));
    return 0;
}

int printVersion() {
    platform::writeStandardOutput(std::string(format::kInstallerProgram) + " " +
                                  installer::shippedBuild().releaseVersion + "\n");
    return 0;
}

int printUsage() {
    platform::writeStandardOutput(installer::app::texts::kUsage);
    return 0;
}

// One command line the program takes, and what it runs.
struct Form {
    std::vector<std::string_view> arguments;
    std::function<int()> run;
};

// The first of `arguments` that no form takes where it stands; `arguments` match no form.
std::string_view unexpectedArgument(const std::vector<Form>& forms,
                                    const std::vector<std::string_view>& arguments) {
    std::size_t taken = 0;
    for (const Form& form : forms) {
        auto mismatch = std::ranges::mismatch(arguments, form.arguments).in1;
        taken = std::max(taken, static_cast<std::size_t>(mismatch - arguments.begin()));
    }
    return arguments[std::min(taken, arguments.size() - 1)];
}

// Names the argument, then gives the usage, on standard error.
int refuseArgument(std::string_view argument) {
    namespace texts = installer::app::texts;
    platform::writeStandardError(texts::kUnknownArgumentStart + std::string(argument) +
                                 texts::kUnknownArgumentEnd + texts::kUsage);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::reserveStandardDescriptors();
    // A progress line, or a Qt warning, that cannot be written fails as a write and never
    // ends the program half-way through an installation.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<Form> forms = {
        {{}, [argc, argv] { return runWindow(argc, argv); }},
        {{"--unattended"}, [] { return runUnattended({}); }},
        {{"--unattended", "--replace-unverified"},
         [] { return runUnattended({.replaceUnverified = true}); }},
        {{"--status"}, [] { return printStatus(false); }},
        {{"--status", "--json"}, [] { return printStatus(true); }},
        {{"--check-payload"}, checkPayload},
        {{"--version"}, printVersion},
        {{"--help"}, printUsage},
    };
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    for (const Form& form : forms) {
        if (form.arguments == arguments) return form.run();
    }
    return refuseArgument(unexpectedArgument(forms, arguments));
}
