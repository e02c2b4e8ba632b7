// The installer window in its four states and the view of a status's whole text, and the
// window as it opens on a small screen, as docs/screenshots shows them and scripts/screenshots
// makes them; and their comparison with those pictures. Needs a QApplication with the bundle's
// fonts and style.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace testsupport {

struct WindowPicture {
    QString name;  // the file's name: installer-ready.png, and so on
    QImage image;
};

// installer-ready.png, installer-installing.png, installer-installed.png (with the success
// alert drawn where it stands over the window), installer-failed.png and installer-message.png
// (a failure longer than the status line, and the view of its whole text over the window), on
// the primary screen. Throws std::runtime_error when the window does not reach a state.
std::vector<WindowPicture> windowPictures();

// The window as it opens on the primary screen, named installer-ready-SCREEN.png.
WindowPicture screenPicture(const QString& screen);

// Whether two colours are the same within the pictures' tolerance, 3 of 255 in each channel.
bool near(const QColor& a, const QColor& b);
// `top` drawn over `bottom`, by its alpha.
QColor over(const QColor& top, const QColor& bottom);

// How `picture` differs from the file of its name in `folder`: nullopt when every pixel is
// near; otherwise what differs, the picture as drawn now written into `drawnFolder` to look at.
std::optional<QString> differences(const WindowPicture& picture, const QString& folder,
                                   const QString& drawnFolder);

}  // namespace testsupport
