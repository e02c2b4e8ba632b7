// The whole of what the window's status line says, which the line shows only as far as its two
// lines hold: a window-modal dialog over the window with the logo, a title, the advice to read
// the message out or to copy it, the message itself (selectable with the mouse and with the
// keyboard, scrolled when long) and two buttons, one that copies the message to the clipboard
// and one that closes the view. Deleted once closed.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

namespace installer::app {

class MessageView : public QDialog {
    Q_OBJECT

  public:
    MessageView(const QString& message, QWidget* window);

    QPlainTextEdit* message() const { return message_; }
    QPushButton* copyButton() const { return copy_; }

  private:
    void fitMessage();
    void copy();

    QPlainTextEdit* message_;
    QPushButton* copy_ = nullptr;
};

}  // namespace installer::app
