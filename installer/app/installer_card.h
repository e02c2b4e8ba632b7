// A rounded, bordered panel in one of two tones. Made only with its frame and tone.
#pragma once

#include <QRect>
#include <QWidget>

namespace installer::app {

class InstallerCard : public QWidget {
    Q_OBJECT

  public:
    InstallerCard(const QRect& frame, bool tinted, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool tinted_;
};

}  // namespace installer::app
