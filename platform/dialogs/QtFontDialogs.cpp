// Showing the font dialog window modally.
#include "platform/dialogs/QtFontDialogs.h"

#include "platform/dialogs/FontDialogWindow.h"
#include "platform/desktop/WindowFunctions.h"

namespace pomira {

// Runs the window on a copy of the font and writes the choice back after OK alone, so Cancel
// leaves the caller's font untouched.
bool QtFontDialogs::execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner)
{
    FontDialogWindow dialog(font, options, owner);
    if (execReturningFocus(dialog) != QDialog::Accepted)
        return false;
    font = dialog.choice();
    return true;
}

} // namespace pomira
