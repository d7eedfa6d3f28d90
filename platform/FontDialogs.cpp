// Showing the font dialog window modally.
#include "platform/FontDialogs.h"

#include "platform/FontPickerDialog.h"
#include "platform/WindowFunctions.h"

namespace pomira {

// Opens a picker on a copy of the caller's font and writes the result back only on acceptance, so
// Cancel changes nothing.
bool FontDialogs::execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner)
{
    FontPickerDialog dialog(font, options, owner);
    if (execReturningFocus(dialog) != QDialog::Accepted)
        return false;
    font = dialog.choice();
    return true;
}

} // namespace pomira
