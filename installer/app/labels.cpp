/*
 * Makes labels in two stages: `text` returns one without a parent, holding the common settings,
 * and `place` builds on it, replacing the regular font with the look's own.
 */
#include "installer/app/labels.h"

#include "installer/app/installer_style.h"

namespace installer::app {

QLabel* text(const QString& text, int pixelSize, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Qt's default would guess the format and could render tag-like text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The platform's text fields draw their text 2 points inside their frame's sides.
    label->setContentsMargins(2, 0, 2, 0);
    label->setFont(InstallerStyle::font(pixelSize, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* place(const QString& content, const Look& look, QWidget* parent, const QRect& frame,
              Qt::Alignment alignment) {
    QLabel* label = text(content, look.font.pixelSize(), look.colour);
    label->setParent(parent);
    label->setFont(look.font);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(frame);
    return label;
}

bool showsWhole(const QLabel& label, QSize size) {
    // The width includes the 2-pixel side margins, so at 100 wide the text wraps within 96.
    return label.heightForWidth(size.width()) <= size.height();
}

}  // namespace installer::app
