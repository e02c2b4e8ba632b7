// The installer window's palette and fonts, in one place. Colours are sRGB; sizes are given
// in points by the layout and used as pixel sizes, a point being one logical pixel.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

namespace installer::app {

// `colour` with its alpha replaced by `alpha` (0 to 1).
QColor withAlpha(QColor colour, float alpha);

struct InstallerStyle {
    // Brand colour: second title word, version and step numbers, status line and dot, primary
    // button fill, hover border.
    static QColor accent();
    // Secondary texts, disabled button titles.
    static QColor muted();
    // Borders and separators.
    static QColor line();

    static QColor surfaceStart();  // top of the background, and the window's colour
    static QColor surfaceEnd();    // bottom of the background
    static QColor tintedCard();
    static QColor plainCard();
    static QColor secondaryFill();
    static QColor primaryTitle();
    static QColor focusRing();  // white at alpha 0.7
    static QColor rule();       // `line` at alpha 0.65: separators and card borders
    static QColor white();

    // Makes every font file (".otf", ".ttf") of `folder`, the bundle's "Resources/Fonts",
    // an application font; returns the families loaded, sorted, each once. A file that
    // cannot be loaded is passed over. Called before `apply`.
    static QStringList loadFonts(const QString& folder);

    // The proportional system font (Inter, which covers Vietnamese, with DejaVu Sans as
    // fallback, both carried in the bundle) at a pixel size and weight.
    static QFont font(int pixelSize, QFont::Weight weight);
    // The monospaced font carried in the bundle, DejaVu Sans Mono, at a pixel size and weight.
    static QFont monospacedFont(int pixelSize, QFont::Weight weight);

    // A dark palette for the whole application, whatever the desktop's theme.
    static QPalette darkPalette();

    // Gives the application its look: the platform-neutral Fusion style with the dark palette,
    // the system font above as its default font, and the logo tile as its icon.
    static void apply();
};

}  // namespace installer::app
