// A push button that draws itself (see drawing.h) and follows the pointer while its window is
// the active one. Clicking, Space on a focused button and the clicked signal are the platform
// button's own.
#pragma once

#include <QAbstractButton>

namespace installer::app {

class InstallerButton : public QAbstractButton {
    Q_OBJECT

  public:
    InstallerButton(const QString& title, QWidget* parent);

    void setPrimary(bool primary);
    bool hovered() const { return hovered_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void setHovered(bool hovered);
    void followPointer();

    bool primary_ = false;  // the main action's look
    bool hovered_ = false;  // the pointer is inside, and was let in while the window was active
};

}  // namespace installer::app
