// Writes the installer window's pictures (see window_pictures.h) into the folder given as the
// first argument: with a screen's name as the second, the window as it opens on that screen
// (Qt's offscreen platform given that screen), otherwise the states and the whole-message
// view. scripts/screenshots runs it to remake docs/screenshots.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "installer/app/installer_style.h"
#include "window_pictures.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SCREEN]\n", argv[0]);
        return 2;
    }
    installer::app::InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    installer::app::InstallerStyle::apply();
    QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<testsupport::WindowPicture> pictures =
        argc == 3 ? std::vector{testsupport::screenPicture(QString::fromLocal8Bit(argv[2]))}
                  : testsupport::windowPictures();
    for (const testsupport::WindowPicture& picture : pictures) {
        QString path = folder.filePath(picture.name);
        if (!picture.image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
