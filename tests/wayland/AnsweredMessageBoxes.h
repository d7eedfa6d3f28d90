// Real message boxes that the test answers once their window is on the screen, as a user would.
#pragma once

#include "platform/dialogs/QtMessageBoxes.h"

#include <deque>
#include <vector>

namespace pomira::test {

class AnsweredMessageBoxes : public MessageService {
public:
    struct Shown {
        QString text;     // as the box shows it
        QString caption;
        bool exposed = false; // its window was exposed by the compositor before it was answered
    };

    // Shows the box through QMessageBox and clicks the button of the next answer (OK when none
    // is left) once the box's window is exposed, or after a minute when it never is.
    MessageAnswer show(const MessageBoxRequest& request, QWidget* owner) override;

    std::deque<MessageAnswer> answers;
    std::vector<Shown> shown;

private:
    QtMessageBoxes boxes_;
};

} // namespace pomira::test
