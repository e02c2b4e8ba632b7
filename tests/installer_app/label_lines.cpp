/*
 * Lays a label's text out again in its own font and content width, so tests can count and measure
 * its lines.
 */
#include "label_lines.h"

#include <QTextLayout>

namespace testsupport {

DrawnLines drawnLines(const QLabel& label) {
    // QTextLayout breaks at a line separator, not at '\n'.
    QString text = label.text().replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    DrawnLines drawn;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line ends, so it is set before the length is read.
        line.setLineWidth(label.contentsRect().width());
        drawn.lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // Exceeds the set width when one word is too long, as WordWrap never splits words.
        drawn.widest = std::max(drawn.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return drawn;
}

}  // namespace testsupport
