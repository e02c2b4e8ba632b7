// How a word-wrapped label shows a text in a frame that holds a given number of lines: the
// text itself when it fits, otherwise only whole lines, the last ending with "…".
#pragma once

#include <QFont>
#include <QString>

namespace installer::app {

// `text` as a plain-text, word-wrapped label of `width` pixels in `font` shows it in at most
// `lines` lines: unchanged when it fits as the label wraps it; otherwise broken into lines
// of at most `width` (a word longer than a line broken where the line ends), joined by line
// breaks, the last line ending with "…" when the rest does not fit on it.
QString fitToLines(const QString& text, const QFont& font, int width, int lines);

// The lines `text` takes in `font` at `width`, broken between words and, in a word longer than
// a line, where the line ends.
int brokenLines(const QString& text, const QFont& font, int width);

}  // namespace installer::app
