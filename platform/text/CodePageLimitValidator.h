// Keeps a line edit's text within a number of bytes in the code page, as a text limit of an edit box does.
#pragma once

#include <QValidator>

namespace pomira {

class CodePage;

// Text that would grow past the limit loses the end of what was just typed or pasted (the
// characters right before the cursor), whole characters only; a text set from outside that is
// too long keeps its longest fitting beginning.
class CodePageLimitValidator : public QValidator {
public:
    CodePageLimitValidator(const CodePage& codePage, int maxBytes, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    int maxBytes() const { return maxBytes_; }

    // The longest beginning of `text` (whole characters) whose code-page bytes fit in `maxBytes`.
    static QString fittingPrefix(const CodePage& codePage, const QString& text, int maxBytes);

private:
    const CodePage& codePage_;
    int maxBytes_;
};

} // namespace pomira
