#include "installer/app/installer_button.h"

#include <QApplication>
#include <QCursor>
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

// The window's activation reaches its children as WindowActivate and WindowDeactivate (only
// the window itself gets ActivationChange).
bool InstallerButton::event(QEvent* event) {
    QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) followPointer();
    return QAbstractButton::event(event);
}

// When its window becomes active the button takes the pointer as it finds it: a window that
// opens under the pointer may get the pointer's enter before it is active, and that enter
// did not count.
void InstallerButton::followPointer() {
    setHovered(isActiveWindow() && QApplication::widgetAt(QCursor::pos()) == this);
}

void InstallerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawButton(painter, size(), text(), buttonLook(primary_, isEnabled(), hovered_), hasFocus());
}

}  // namespace installer::app
