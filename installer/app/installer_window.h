// The installer's one window, 700 x 620, laid out with fixed frames: header, requirements,
// the steps, the status card, the two buttons and the support footer. It only shows state;
// its buttons, its close button and its keys go to the controller.
#pragma once

#include <QAction>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

#include "installer/app/installer_button.h"

namespace installer::app {

// What the window's controls ask of the controller.
struct WindowActions {
    std::function<void()> start;      // the primary button, Return and Enter
    std::function<void()> showGuide;  // the guide button
    std::function<void()> quit;       // the menu's "Thoát bộ cài" and Ctrl+Q
    std::function<bool()> mayClose;   // whether the window's close button may close it
};

class InstallerWindow : public QWidget {
    Q_OBJECT

  public:
    // `version` is the release the build installs, shown in the header's chip.
    InstallerWindow(WindowActions actions, const std::string& version);

    QLabel* status() const { return status_; }
    // Puts `text` on the status line: whole when it fits in the line's two lines, otherwise
    // as the whole lines that fit, the second ending with "…". The whole text is the line's
    // accessible name, so that a screen reader reads all of it.
    void showStatus(const QString& text);
    InstallerButton* button() const { return button_; }
    InstallerButton* guideButton() const { return guide_; }
    // The menu's "Thoát bộ cài"; windows shown over this one take it too.
    QAction* quitAction() const { return quit_; }

    // Offers or withholds the close button, as far as the window manager follows the hint.
    void setCloseButtonEnabled(bool enabled);
    bool closeButtonEnabled() const;

    // Centres the window on its screen, shows it in front and activates it.
    void present();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void addMenu();
    void addHeader(QWidget* surface, const std::string& version);
    void addRequirements(QWidget* surface);
    void addSteps(QWidget* surface);
    void addStatus(QWidget* surface);
    void addButtons(QWidget* surface);
    void addSupport(QWidget* surface);

    WindowActions actions_;
    QLabel* status_ = nullptr;
    InstallerButton* button_ = nullptr;
    InstallerButton* guide_ = nullptr;
    QAction* quit_ = nullptr;
};

// A new wrapping label of `text` in the regular system font of `pixelSize`, in `colour`.
QLabel* text(const QString& text, int pixelSize, const QColor& colour);

}  // namespace installer::app
