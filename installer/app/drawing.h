// How the installer's own views look, apart from the events that change their state: each
// function paints one view of the given size into a painter.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>
#include <QString>

namespace installer::app {

// The window's background, a gradient from the top of the layout's 620 rows to their
// bottom, as seen by a view of `size` whose first row is row `top` of the layout.
void drawSurface(QPainter& painter, QSize size, int top);

// A separator rule, filling the size.
void drawRule(QPainter& painter, QSize size);

// A rounded panel (corner radius 6) with a 1-pixel border inside its edge.
void drawCard(QPainter& painter, QSize size, bool tinted);

// The keyboard focus's ring inside a view of the size: inset 4, radius 3.
void drawFocusRing(QPainter& painter, QSize size);

// A disc filling the size, in the accent colour.
void drawDot(QPainter& painter, QSize size);

// The application's icon: the tinted logo tile with the monogram, filling the size.
void drawLogo(QPainter& painter, QSize size, const QString& monogram);

struct ButtonLook {
    QColor fill;
    QColor border;
    QColor title;
};

// The colours of a button in a state: a disabled button ignores the pointer.
ButtonLook buttonLook(bool primary, bool enabled, bool hovered);

// A button: its rounded shape (inset 1, radius 5) filled and bordered, the title centred in
// the semibold 14-pixel system font, and the focus ring (inset 4, radius 3) when focused.
void drawButton(QPainter& painter, QSize size, const QString& title, const ButtonLook& look,
                bool focused);

}  // namespace installer::app
