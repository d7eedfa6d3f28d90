// The application object: its title, message boxes, the error report and the message loop.
#pragma once

#include "platform/desktop/MessageService.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace pomira {

class Application {
public:
    explicit Application(MessageService& messages);

    // Installs Qt's Japanese translations so standard dialogs and buttons read Japanese.
    void initialize();

    // The text of the task-bar entry and the caption of every box that has no caption of its own.
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    // Told of every title change (the main window shows it as its icon text).
    std::function<void(const QString&)> onTitleChanged;

    // The window whose closing ends the program; boxes are owned by it.
    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // A modal box with no icon and one OK button, captioned with the title.
    void showMessage(const QString& text);
    // A modal box with the given text, caption, buttons, icon and default button.
    MessageAnswer messageBox(const QString& text, const QString& caption, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultButton);
    // The error report: the text, "." appended when its last character sorts after ".",
    // the title as caption, an error icon and OK.
    void showException(const std::exception& error);
    static QString errorReportText(const QString& message);

    // Runs `handler`; an exception that leaves it goes to the error report. False when one did.
    bool guard(const std::function<void()>& handler);

    int run();
    void terminate();
    bool isTerminated() const { return terminated_; }

private:
    MessageService& messages_;
    QString title_;
    QWidget* mainWindow_ = nullptr;
    bool terminated_ = false;
};

} // namespace pomira
