// The application object: its title, message boxes, the error report and the message loop.
#pragma once

#include "platform/MessageService.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace pomira {

class TApplication {
public:
    explicit TApplication(MessageService& messages);

    // Installs Qt's Japanese translations so standard dialogs and buttons read Japanese.
    void Initialize();

    // The text of the task-bar entry and the caption of every box that has no caption of its own.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);
    // Told of every title change (the main form shows it as its icon text).
    std::function<void(const QString&)> onTitleChanged;

    // The window whose closing ends the program; boxes are owned by it.
    QWidget* MainWindow() const { return mainWindow_; }
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // A modal box with no icon and one OK button, captioned with the title.
    void ShowMessage(const QString& text);
    // A modal box with the given text, caption, buttons, icon and default button.
    MessageAnswer MessageBox(const QString& text, const QString& caption, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultButton);
    // The error report: the text, "." appended when its last character sorts after ".",
    // the title as caption, an error icon and OK.
    void ShowException(const std::exception& error);
    static QString ErrorReportText(const QString& message);

    // Runs `handler`; an exception that leaves it goes to the error report. False when one did.
    bool Guard(const std::function<void()>& handler);

    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    MessageService& Messages() { return messages_; }

private:
    MessageService& messages_;
    QString title_;
    QWidget* mainWindow_ = nullptr;
    bool terminated_ = false;
};

} // namespace pomira
