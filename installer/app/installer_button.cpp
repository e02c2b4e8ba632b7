#include "installer/app/installer_button.h"

#include <QEvent>
#include <QPainter>

#include "installer/app/drawing.h"

namespace installer::app {

InstallerButton::InstallerButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFocusPolicy(Qt::TabFocus);
}

void InstallerButton::setPrimary(bool primary) {
    primary_ = primary;
    update();
}

void InstallerButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

// The pointer counts only while the window is the active one; leaving always counts, and so
// does the window losing its activation, so that no hover look stays behind.
void InstallerButton::enterEvent(QEnterEvent* event) {
    if (isActiveWindow()) setHovered(true);
    QAbstractButton::enterEvent(event);
}

void InstallerButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void InstallerButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) setHovered(false);
    QAbstractButton::changeEvent(event);
}

void InstallerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawButton(painter, size(), text(), buttonLook(primary_, isEnabled(), hovered_), hasFocus());
}

}  // namespace installer::app
