// Running the font dialog on the component's font.
#include "platform/dialogs/FontDialog.h"

namespace pomira {

bool FontDialog::execute(QWidget* owner)
{
    DialogFont chosen = font;
    if (!service_.execute(chosen, options, owner))
        return false;
    font = chosen;
    return true;
}

} // namespace pomira
