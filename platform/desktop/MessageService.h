// Modal message boxes: the one interface behind ShowMessage, the save prompt and the error report.
#pragma once

#include <QString>

class QWidget;

namespace pomira {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Warning, Error, Information };
enum class MessageAnswer { Ok, Yes, No, Cancel, Failed };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box modal to `owner` (or to the active window) and returns the answer.
    virtual MessageAnswer show(const MessageBoxRequest& request, QWidget* owner) = 0;
};

} // namespace pomira
