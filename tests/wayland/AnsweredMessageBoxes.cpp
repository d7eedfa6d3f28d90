// Polls for the modal box, records what it shows and clicks its button.
#include "tests/wayland/AnsweredMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace pomira::test {
namespace {

// Answers a real message box from a timer while the call that shows it is still waiting. show
// takes the next queued answer, starts the timer and then opens the box; the timer's handler finds
// the box, records it and presses the button that buttonOf names.
QMessageBox::StandardButton buttonOf(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

} // namespace

MessageAnswer AnsweredMessageBoxes::show(const MessageBoxRequest& request, QWidget* owner)
{
    MessageAnswer answer = MessageAnswer::Ok;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    QTimer poll;
    const QDeadlineTimer patience(60'000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        const bool exposed = box->windowHandle() != nullptr && box->windowHandle()->isExposed();
        // An unexposed box is looked at again at the next tick until patience runs out.
        if (!exposed && !patience.hasExpired())
            return;
        // Stopped first, so one box is recorded and answered once.
        poll.stop();
        shown.push_back({box->text(), box->windowTitle(), exposed});
        // A box without the wanted button is rejected, so that show can still return.
        if (QAbstractButton* button = box->button(buttonOf(answer)))
            button->click();
        else
            box->reject();
    });
    poll.start(50);
    return boxes_.show(request, owner);
}

} // namespace pomira::test
