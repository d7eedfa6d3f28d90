// Message boxes through QMessageBox; CR alone in a text shows as a line break.
#include "platform/dialogs/QtMessageBoxes.h"

#include "platform/desktop/WindowFunctions.h"

#include <QApplication>
#include <QMessageBox>

namespace pomira {

// Translates a request into a QMessageBox, runs it modally and maps the pressed button back to a
// MessageAnswer. Without an owner the active window becomes the parent.
MessageAnswer QtMessageBoxes::show(const MessageBoxRequest& request, QWidget* owner)
{
    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    QString text = request.text;
    // The pair is replaced first; otherwise "\r\n" would become two line breaks. "a\r\nb\rc" ends
    // as three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(text);
    // Keeps Qt from guessing rich text, so text that looks like tags is shown literally.
    box.setTextFormat(Qt::PlainText);
    switch (request.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (request.buttons == MessageButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Escape and closing the window count as this button.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (request.defaultButton) {
        case MessageAnswer::No: box.setDefaultButton(QMessageBox::No); break;
        case MessageAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
        // A default that is not among the buttons, such as Ok, falls back to Yes.
        default: box.setDefaultButton(QMessageBox::Yes); break;
        }
    } else if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.setDefaultButton(request.defaultButton == MessageAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    switch (execReturningFocus(box)) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    // Any other result becomes the answer that declines, or Ok where that is the sole button.
    default:
        switch (request.buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::YesNo: return MessageAnswer::No;
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
        }
        return MessageAnswer::Cancel;
    }
}

} // namespace pomira
