// Running the font dialog on the component's font.
#include "platform/TFontDialog.h"

namespace pomira {

bool TFontDialog::Execute(QWidget* owner)
{
    DialogFont chosen = Font;
    if (!service_.Execute(chosen, Options, owner))
        return false;
    Font = chosen;
    return true;
}

} // namespace pomira
