// A band of the window's background: the gradient of the layout's full height, from the
// layout's row `top` down.
#pragma once

#include <QWidget>

namespace installer::app {

class InstallerSurface : public QWidget {
    Q_OBJECT

  public:
    InstallerSurface(int top, QWidget* parent) : QWidget(parent), top_(top) {}

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int top_;
};

}  // namespace installer::app
