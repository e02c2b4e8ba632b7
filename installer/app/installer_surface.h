// The window's background: a band of it, and a separator rule drawn over it.
#pragma once

#include <QWidget>

namespace installer::app {

// A band of the window's background: the gradient of the layout's full height, from the
// layout's row `top` down.
class InstallerSurface : public QWidget {
    Q_OBJECT

  public:
    InstallerSurface(int top, QWidget* parent) : QWidget(parent), top_(top) {}

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int top_;
};

// A separator rule, filling its frame.
class InstallerRule : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace installer::app
