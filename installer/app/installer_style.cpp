/*
 * Holds the installer's colours and fonts in one place and makes them the application's defaults.
 * The colours are computed on each call and nothing is stored here, so the drawing code and the
 * palette draw on the same values. Fonts are requested by family name, and loadFonts is what
 * registers a folder's font files under such names. apply needs an existing QApplication, and
 * paints the window icon with the same logo drawing.
 */
#include "installer/app/installer_style.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "installer/app/drawing.h"
#include "installer/app/texts.h"

namespace installer::app {
namespace {

QColor rgb(double red, double green, double blue, double alpha = 1.0) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(alpha));
}

}  // namespace

QColor withAlpha(QColor colour, float alpha) {
    // Replaces the alpha rather than scaling it: a colour at 0.7 given 0.35 ends at 0.35. The
    // parameter is a copy, so the caller's colour is unchanged.
    colour.setAlphaF(alpha);
    return colour;
}

QColor InstallerStyle::accent() {
    return rgb(0.10, 0.84, 0.73);
}
QColor InstallerStyle::muted() {
    return rgb(0.56, 0.62, 0.68);
}
QColor InstallerStyle::line() {
    return rgb(0.20, 0.27, 0.30);
}
QColor InstallerStyle::surfaceStart() {
    return rgb(0.065, 0.085, 0.1);
}
QColor InstallerStyle::surfaceEnd() {
    return rgb(0.035, 0.045, 0.055);
}
QColor InstallerStyle::tintedCard() {
    return rgb(0.06, 0.14, 0.15);
}
QColor InstallerStyle::plainCard() {
    return rgb(0.08, 0.105, 0.12);
}
QColor InstallerStyle::secondaryFill() {
    return rgb(0.1, 0.13, 0.15);
}
QColor InstallerStyle::primaryTitle() {
    return rgb(0.025, 0.09, 0.09);
}
QColor InstallerStyle::focusRing() {
    return rgb(1, 1, 1, 0.7);
}
QColor InstallerStyle::rule() {
    return withAlpha(line(), 0.65f);
}
QColor InstallerStyle::white() {
    return rgb(1, 1, 1);
}

QStringList InstallerStyle::loadFonts(const QString& folder) {
    QStringList families;
    // Sorted by name, so files are registered in the same order on every run; a missing folder
    // yields an empty list.
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        int id = QFontDatabase::addApplicationFont(QDir(folder).filePath(file));
        // A file that Qt cannot load gives -1 and is passed over, leaving the others to load.
        if (id >= 0) families += QFontDatabase::applicationFontFamilies(id);
    }
    families.sort();
    // Several files, such as the weights of one family, report the same family name.
    families.removeDuplicates();
    return families;
}

QFont InstallerStyle::font(int pixelSize, QFont::Weight weight) {
    QFont font;
    // Qt tries the families in order, so the second serves when the first is not available.
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    // Pixels rather than points, so that the text keeps its proportion to frames laid out in
    // pixels whatever the screen's font resolution.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont InstallerStyle::monospacedFont(int pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // Steers the substitution to another fixed-width face when the named family is absent.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QPalette InstallerStyle::darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, surfaceStart());
    palette.setColor(QPalette::WindowText, white());
    palette.setColor(QPalette::Base, plainCard());
    palette.setColor(QPalette::AlternateBase, tintedCard());
    palette.setColor(QPalette::Text, white());
    palette.setColor(QPalette::Button, secondaryFill());
    palette.setColor(QPalette::ButtonText, white());
    palette.setColor(QPalette::BrightText, white());
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, primaryTitle());
    palette.setColor(QPalette::ToolTipBase, plainCard());
    palette.setColor(QPalette::ToolTipText, white());
    palette.setColor(QPalette::PlaceholderText, muted());
    palette.setColor(QPalette::Light, secondaryFill().lighter(150));
    palette.setColor(QPalette::Midlight, secondaryFill().lighter(125));
    palette.setColor(QPalette::Mid, line());
    palette.setColor(QPalette::Dark, surfaceEnd());
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // setColor without a group writes the role for every group, so the disabled colours must come
    // after the general ones or be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted());
    }
    return palette;
}

void InstallerStyle::apply() {
    // Fusion draws its controls from the palette, which lets the dark colours reach standard
    // widgets too.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(darkPalette());
    QApplication::setFont(font(13, QFont::Normal));
    QPixmap icon(128, 128);
    // A new pixmap's contents are undefined, and the logo's rounded corners leave some pixels
    // unpainted.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    drawLogo(painter, icon.size(), QString::fromUtf8(texts::kMonogram));
    // The painter lets go of the pixmap before the icon takes its copy.
    painter.end();
    QApplication::setWindowIcon(QIcon(icon));
}

}  // namespace installer::app
