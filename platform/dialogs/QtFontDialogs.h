// FontDialogService over our own Qt font dialog window.
#pragma once

#include "platform/dialogs/FontDialogService.h"

namespace pomira {

class QtFontDialogs : public FontDialogService {
public:
    bool execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner) override;
};

} // namespace pomira
