// The modeless replace dialog: the find dialog with a replacement text, Replace and Replace All.
#pragma once

#include "search/FindDialog.h"

namespace pomira {

class ReplaceDialog : public FindDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(const CodePage& codePage, QWidget* owner = nullptr);
    ~ReplaceDialog() override;

    const std::string& replaceText() const { return replaceText_; }

    // Raised by Replace (options() hold Replace) and Replace All (ReplaceAll).
    std::function<void(ReplaceDialog* sender)> onReplace;

    QLineEdit* replaceEdit() const { return replaceEdit_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    QPushButton* replaceAllButton() const { return replaceAllButton_; }

protected:
    void takeTexts() override;
    void updateButtons() override;

private:
    void press(FindOption button);

    QLineEdit* replaceEdit_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    std::string replaceText_;
};

} // namespace pomira
