// The replace dialog: the find dialog's controls plus the replacement row and its two buttons.
#include "search/ReplaceDialog.h"

#include "platform/text/CodePageLimitValidator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pomira {

ReplaceDialog::ReplaceDialog(const CodePage& codePage, QWidget* owner) : FindDialog(Kind::Replace, codePage, owner)
{
    auto* label = new QLabel(QStringLiteral("置換後の文字列(&P):"), this);
    replaceEdit_ = new QLineEdit(this);
    replaceEdit_->setValidator(new CodePageLimitValidator(codePage_, MaxTextBytes, replaceEdit_));
    // A box whose caret was never placed tells its caret as moved to 0 when Tab or its access key
    // first brings the focus, before its focus is told: a screen reader then takes the box for
    // focused already and announces nothing. Placed now, while hidden, the caret stays put then.
    replaceEdit_->setCursorPosition(0);
    label->setBuddy(replaceEdit_);
    replaceButton_ = new QPushButton(QStringLiteral("置換して次に(&R)"), this);
    replaceAllButton_ = new QPushButton(QStringLiteral("すべて置換(&A)"), this);
    grid_->addWidget(label, 1, 0);
    grid_->addWidget(replaceEdit_, 1, 1);
    grid_->addWidget(replaceButton_, 1, 2);
    grid_->addWidget(replaceAllButton_, 2, 2);
    // Tab order as read: both text boxes, the boxes, then the buttons top to bottom.
    setTabOrder(findEdit_, replaceEdit_);
    setTabOrder(findNextButton_, replaceButton_);
    setTabOrder(replaceButton_, replaceAllButton_);

    connect(replaceButton_, &QPushButton::clicked, this, [this] { press(FindOption::Replace); });
    connect(replaceAllButton_, &QPushButton::clicked, this, [this] { press(FindOption::ReplaceAll); });
    updateButtons();
}

ReplaceDialog::~ReplaceDialog() = default;

void ReplaceDialog::takeTexts() { replaceText_ = boxBytes(replaceEdit_); }

void ReplaceDialog::updateButtons()
{
    FindDialog::updateButtons();
    const bool any = !findEdit_->text().isEmpty();
    replaceButton_->setEnabled(any);
    replaceAllButton_->setEnabled(any);
}

void ReplaceDialog::press(FindOption button)
{
    if (findEdit_->text().isEmpty())
        return;
    takeState(button);
    if (onReplace)
        onReplace(this);
}

} // namespace pomira
