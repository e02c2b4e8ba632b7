// The installer's one window, laid out with fixed frames for 700 x 620: header, requirements,
// the steps, the status card, the two buttons and the support footer. On a screen too small
// for that, the window takes what the screen holds: the status card, the buttons and the
// footer stay at its foot and what is above them scrolls, and a narrower window narrows its
// layout (see content_band.h). It only shows state; its buttons, its status line, its close
// button and its keys go to the controller.
#pragma once

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <string>

#include "installer/app/content_band.h"
#include "installer/app/installer_button.h"

namespace installer::app {

// What the window's controls ask of the controller.
struct WindowActions {
    std::function<void()> start;      // the primary button, Return and Enter
    std::function<void()> showGuide;  // the guide button
    std::function<void()> quit;       // the menu's "Thoát bộ cài" and Ctrl+Q
    std::function<bool()> mayClose;   // whether the window's close button may close it
    // The status line, clicked or given Space: its whole text.
    std::function<void()> showWholeStatus;
};

class InstallerWindow : public QWidget {
    Q_OBJECT

  public:
    // `version` is the release the build installs, shown in the header's chip.
    InstallerWindow(WindowActions actions, const std::string& version);

    QLabel* status() const { return status_; }
    // Puts `text` on the status line: whole when it fits in the line's two lines, otherwise
    // as the whole lines that fit, the second ending with "…". The whole text is the line's
    // accessible name, so that a screen reader reads all of it, and what a click on the line
    // or Space on it shows.
    void showStatus(const QString& text);
    const QString& wholeStatus() const { return statusText_; }
    InstallerButton* button() const { return button_; }
    InstallerButton* guideButton() const { return guide_; }
    // The menu's "Thoát bộ cài"; windows shown over this one take it too.
    QAction* quitAction() const { return quit_; }

    // Offers or withholds the close button, as far as the window manager follows the hint.
    void setCloseButtonEnabled(bool enabled);
    bool closeButtonEnabled() const;

    // Sizes and places the window in its screen's available area (see window_placement.h),
    // shows it in front and activates it.
    void present();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void addMenu();
    void addContent(const std::string& version);
    void addFoot();
    void addStatus(QWidget* foot);
    void addButtons(QWidget* foot);
    void addSupport(QWidget* foot);
    void arrange(QSize size);
    QMargins expectedFrame();
    void fitStatus();

    WindowActions actions_;
    ContentBand* band_ = nullptr;
    QScrollArea* content_ = nullptr;
    QWidget* foot_ = nullptr;
    QWidget* statusCard_ = nullptr;
    QLabel* status_ = nullptr;
    QString statusText_;
    InstallerButton* button_ = nullptr;
    InstallerButton* guide_ = nullptr;
    QWidget* footRule_ = nullptr;
    QLabel* contact_ = nullptr;
    QAction* quit_ = nullptr;
};

}  // namespace installer::app
