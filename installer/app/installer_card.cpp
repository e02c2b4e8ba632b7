/*
 * Paints a card at its current size, so a new geometry needs no further call, while switching the
 * focus ring asks for the repaint itself.
 */
#include "installer/app/installer_card.h"

#include <QPainter>

#include "installer/app/drawing.h"

namespace installer::app {

InstallerCard::InstallerCard(const QRect& frame, bool tinted, QWidget* parent)
    : QWidget(parent), tinted_(tinted) {
    setGeometry(frame);
}

void InstallerCard::setFocusRing(bool shown) {
    focusRing_ = shown;
    update();
}

void InstallerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawCard(painter, size(), tinted_);
    if (focusRing_) drawFocusRing(painter, size());
}

}  // namespace installer::app
