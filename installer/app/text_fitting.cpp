/*
 * Fits a text into a limited number of label lines by laying it out with Qt up to twice. The first
 * layout wraps between words only, as the label does; if that fits, the text is returned
 * untouched. Otherwise a second layout, which may also break inside words, supplies the whole
 * lines, and the remainder is elided into the last.
 */
#include "installer/app/text_fitting.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace installer::app {
namespace {

// The lines of `text` laid out at `width` with `mode`, as the label's painter lays it out:
// each line break in the text ends a line.
class Wrapped {
  public:
    // QTextLayout ends a line at a line separator, not at '\n'. The swap is one character for one,
    // so layout positions also index text_.
    Wrapped(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode)
        : text_(QString(text).replace(u'\n', QChar::LineSeparator)), layout_(text_, font) {
        QTextOption option;
        option.setWrapMode(mode);
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
        }
        layout_.endLayout();
    }

    int count() const { return layout_.lineCount(); }

    // Word wrapping leaves an overlong word sticking out past the width, which the line count
    // alone would miss.
    bool fits(int width) const {
        for (int i = 0; i < count(); ++i) {
            if (layout_.lineAt(i).naturalTextWidth() > width) return false;
        }
        return true;
    }

    QString line(int index) const {
        QTextLine line = layout_.lineAt(index);
        return text_.mid(line.textStart(), line.textLength()).trimmed();
    }

    // Everything from line `index` on, as one line.
    QString from(int index) const {
        return text_.mid(layout_.lineAt(index).textStart())
            .replace(QChar::LineSeparator, u' ')
            .trimmed();
    }

  private:
    QString text_;
    QTextLayout layout_;
};

}  // namespace

QString fitToLines(const QString& text, const QFont& font, int width, int lines) {
    Wrapped asLabel(text, font, width, QTextOption::WordWrap);
    if (asLabel.count() <= lines && asLabel.fits(width)) return text;

    Wrapped broken(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList shown;
    int whole = std::min(lines, broken.count()) - 1;
    for (int i = 0; i < whole; ++i) shown << broken.line(i);
    shown << QFontMetricsF(font).elidedText(broken.from(whole), Qt::ElideRight, width);
    return shown.join(u'\n');
}

int brokenLines(const QString& text, const QFont& font, int width) {
    return Wrapped(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere).count();
}

}  // namespace installer::app
