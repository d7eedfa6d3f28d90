// FontDialogService over our own Qt font dialog window.
#pragma once

#include "platform/FontDialogService.h"

namespace pomira {

class QtFontDialogService : public FontDialogService {
public:
    bool Execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner) override;
};

} // namespace pomira
