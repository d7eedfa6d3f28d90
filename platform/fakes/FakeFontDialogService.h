// FontDialogService for tests: records the font each opening showed and answers from a queue.
#pragma once

#include "platform/dialogs/FontDialogService.h"

#include <deque>
#include <optional>
#include <vector>

namespace pomira {

class FakeFontDialogService : public FontDialogService {
public:
    bool execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner) override;

    // One answer per opening: `picked` is what the user set in the dialog, `ok` how it closed.
    // With no answer queued the dialog is cancelled untouched.
    struct Answer {
        std::optional<DialogFont> picked;
        bool ok = true;
    };
    std::deque<Answer> answers;
    std::vector<DialogFont> opened;
    FontDialogOptions lastOptions;
};

} // namespace pomira
