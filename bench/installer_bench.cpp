// The installer window's benchmark driver (bench/installer runs it):
//
//   velmora-installer-bench tree ROOT         writes the synthetic Applications folder
//   velmora-installer-bench search ROOT RUNS  the Photoshop search over ROOT: best of RUNS, ms
//   velmora-installer-bench first-paint NS    the window as the program builds it, offscreen;
//                                             prints the milliseconds from NS (CLOCK_REALTIME,
//                                             taken just before this process was started) to
//                                             the window's first paint, then quits
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "installer/app/app.h"
#include "installer/app/installer_style.h"
#include "installer/app/photoshop.h"

namespace {

constexpr int kProducts = 200;
constexpr int kLooseFilesPerProduct = 48;
constexpr int kResourcesPerBundle = 45;

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string infoPlist(const std::string& identifier, const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleIdentifier</key><string>" +
           identifier + "</string>\n<key>CFBundleShortVersionString</key><string>" + version +
           "</string>\n</dict></plist>\n";
}

// 20,000 entries: 200 product folders, each with 48 loose files and one application bundle
// of 50 entries inside (Contents, Info.plist, MacOS, the program, Resources and 45 files).
// The last bundle found in listing order does not matter: one of them is Photoshop 27.
void makeTree(const std::filesystem::path& root) {
    for (int product = 0; product < kProducts; ++product) {
        std::filesystem::path folder = root / ("Product " + std::to_string(product));
        std::filesystem::path contents =
            folder / ("Product " + std::to_string(product) + ".app") / "Contents";
        std::filesystem::create_directories(contents / "MacOS");
        std::filesystem::create_directories(contents / "Resources");
        bool photoshop = product == kProducts / 2;
        writeText(contents / "Info.plist",
                  photoshop ? infoPlist("com.adobe.Photoshop", "27.0.0")
                            : infoPlist("com.example.product" + std::to_string(product), "1.0"));
        writeText(contents / "MacOS/program", "#!/bin/sh\n");
        for (int i = 0; i < kResourcesPerBundle; ++i) {
            writeText(contents / "Resources" / ("resource-" + std::to_string(i)), "r");
        }
        for (int i = 0; i < kLooseFilesPerProduct; ++i) {
            writeText(folder / ("readme-" + std::to_string(i) + ".txt"), "l");
        }
    }
}

int search(const std::string& root, int runs) {
    double best = 1e9;
    bool found = false;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        found = installer::app::photoshop2026Installed({root}).has_value();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::cout << best << (found ? "" : " (no Photoshop found)") << "\n";
    return found ? 0 : 1;
}

// Reports the first paint of the window's content, then ends the event loop.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(long long startedAt) : startedAt_(startedAt) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            auto now = std::chrono::system_clock::now().time_since_epoch();
            long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
            std::cout << static_cast<double>(ns - startedAt_) / 1e6 << "\n";
            QTimer::singleShot(0, [] { QApplication::quit(); });
        }
        return false;
    }

  private:
    long long startedAt_;
    bool reported_ = false;
};

int firstPaint(int argc, char** argv, long long startedAt) {
    QApplication application(argc, argv);
    installer::app::InstallerStyle::apply();
    installer::app::App app(
        installer::app::systemSeams(
            [](const std::string&, const std::string&, const installer::Progress&,
               installer::InstallFacts&) { return installer::InstallResult{}; }),
        "1.1.7");
    FirstPaint probe(startedAt);
    app.launch();
    app.window()->installEventFilter(&probe);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tree" && argc == 3) {
        makeTree(argv[2]);
        return 0;
    }
    if (mode == "search" && argc == 4) return search(argv[2], std::atoi(argv[3]));
    if (mode == "first-paint" && argc == 3) return firstPaint(argc, argv, std::atoll(argv[2]));
    std::cerr << "usage: velmora-installer-bench tree ROOT | search ROOT RUNS | first-paint NS\n";
    return 2;
}
