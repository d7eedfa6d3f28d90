// The main window's font dialog: its font and options, kept between uses.
#pragma once

#include "platform/dialogs/FontDialogService.h"

namespace pomira {

class FontDialog {
public:
    explicit FontDialog(FontDialogService& service) : service_(service) {}

    // "System", character height 12 pixels, Shift-JIS, the window-text colour, no styles.
    DialogFont font{QStringLiteral("System"), 128, -12, DialogFont::WindowTextColor};
    FontDialogOptions options;

    // True on OK, with font holding the choice; on Cancel font stays as it was.
    bool execute(QWidget* owner);

private:
    FontDialogService& service_;
};

} // namespace pomira
