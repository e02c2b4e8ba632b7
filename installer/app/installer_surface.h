// The window's content view: paints the background gradient and the two separator rules.
#pragma once

#include <QWidget>

namespace installer::app {

class InstallerSurface : public QWidget {
    Q_OBJECT

  public:
    explicit InstallerSurface(QWidget* parent = nullptr) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace installer::app
