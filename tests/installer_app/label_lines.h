// The lines a word-wrapped plain-text label draws, laid out the way its painter lays them out.
#pragma once

#include <QLabel>
#include <QStringList>

namespace testsupport {

struct DrawnLines {
    QStringList lines;  // each without the white space around it
    qreal widest = 0;   // the widest line's width in pixels
};

DrawnLines drawnLines(const QLabel& label);

}  // namespace testsupport
