// The installer window in its four states, as docs/screenshots shows them and
// scripts/screenshots makes them. Needs a QApplication with the bundle's fonts and style.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace testsupport {

struct WindowPicture {
    QString name;  // the file's name: installer-ready.png, and so on
    QImage image;
};

// installer-ready.png, installer-installing.png, installer-installed.png (with the success
// alert drawn where it stands over the window) and installer-failed.png. Throws
// std::runtime_error when the window does not reach a state.
std::vector<WindowPicture> windowPictures();

}  // namespace testsupport
