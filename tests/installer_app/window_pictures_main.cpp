// Writes the installer window's pictures (see window_pictures.h) into the folder given as the
// only argument; scripts/screenshots runs it to remake docs/screenshots.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "installer/app/installer_style.h"
#include "window_pictures.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    installer::app::InstallerStyle::loadFonts(QStringLiteral(VELMORA_FONTS));
    installer::app::InstallerStyle::apply();
    QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const testsupport::WindowPicture& picture : testsupport::windowPictures()) {
        QString path = folder.filePath(picture.name);
        if (!picture.image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
