// FontDialogService over our own Qt font dialog window.
#pragma once

#include "platform/FontDialogService.h"

namespace pomira {

class FontDialogs : public FontDialogService {
public:
    bool execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner) override;
};

} // namespace pomira
