// A rounded, bordered panel in one of two tones. Made only with its frame and tone. A card whose
// content has the keyboard focus shows the focus ring inside its border.
#pragma once

#include <QRect>
#include <QWidget>

namespace installer::app {

class InstallerCard : public QWidget {
    Q_OBJECT

  public:
    InstallerCard(const QRect& frame, bool tinted, QWidget* parent);

    void setFocusRing(bool shown);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool tinted_;
    bool focusRing_ = false;
};

}  // namespace installer::app
