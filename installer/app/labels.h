// The window's labels: how each is made, and how one is put in place with its look.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

namespace installer::app {

// A new label of the window: `text` as word-wrapping plain text that cannot be selected, 2
// pixels inside its frame's sides, in the regular system font of `pixelSize`, in `colour`.
QLabel* text(const QString& text, int pixelSize, const QColor& colour);

// How a label looks: its font, whose pixel size is the label's one size, and its colour.
struct Look {
    QFont font;
    QColor colour;
};

// A new label of `content` in `look`, with its alignment and frame inside `parent`.
QLabel* place(const QString& content, const Look& look, QWidget* parent, const QRect& frame,
              Qt::Alignment alignment = Qt::AlignLeft);

// Whether `label` shows its whole text in a frame of `size`: every line of it in the frame's
// height.
bool showsWhole(const QLabel& label, QSize size);

}  // namespace installer::app
