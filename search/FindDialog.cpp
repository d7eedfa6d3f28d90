// The find dialog and the parts that the replace dialog shares with it.
#include "search/FindDialog.h"

#include "platform/text/CodePage.h"
#include "platform/text/CodePageLimitValidator.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <vector>

namespace pomira {

// Shows a search window that stays open beside its owner and reports presses through onFind.
// Pressing the find button or closing the visible dialog calls takeState, which copies the boxes
// into options_ and findText_; between those moments the two fields do not follow what is typed.
// Cancel and closeDialog go through reject and so reach done, which also stores the position that
// execute restores. This constructor makes the find-only form.
FindDialog::FindDialog(const CodePage& codePage, QWidget* owner) : FindDialog(Kind::Find, codePage, owner) {}

// Builds what both kinds share. For Replace, the options move down to row 3 and a direction group
// is added.
FindDialog::FindDialog(Kind kind, const CodePage& codePage, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      codePage_(codePage),
      kind_(kind)
{
    setModal(false);
    setWindowTitle(kind == Kind::Find ? QStringLiteral("検索") : QStringLiteral("置換"));
    options_ = kind == Kind::Find ? FindOptions{FindOption::Down, FindOption::HideDirection}
                                  : FindOptions{FindOption::Down, FindOption::DisableDirection};

    grid_ = new QGridLayout(this);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    grid_->setSizeConstraint(QLayout::SetFixedSize);

    auto* findLabel = new QLabel(QStringLiteral("検索する文字列(&N):"), this);
    findEdit_ = new QLineEdit(this);
    // The edit is the validator's parent and deletes it.
    findEdit_->setValidator(new CodePageLimitValidator(codePage_, MaxTextBytes, findEdit_));
    findEdit_->setMinimumWidth(findEdit_->fontMetrics().averageCharWidth() * 32);
    findLabel->setBuddy(findEdit_);
    grid_->addWidget(findLabel, 0, 0);
    grid_->addWidget(findEdit_, 0, 1);

    findNextButton_ = new QPushButton(QStringLiteral("次を検索(&F)"), this);
    findNextButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
    grid_->addWidget(findNextButton_, 0, 2);

    wholeWordBox_ = new QCheckBox(QStringLiteral("単語単位で探す(&W)"), this);
    matchCaseBox_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), this);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(wholeWordBox_);
    boxes->addWidget(matchCaseBox_);
    boxes->addStretch();
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addLayout(boxes);
    optionsRow->addStretch();

    // The replace dialog puts its replacement row and two buttons in rows 1 and 2.
    const int optionsAt = kind == Kind::Find ? 1 : 3;
    if (kind == Kind::Replace) {
        directionGroup_ = new QGroupBox(QStringLiteral("方向"), this);
        auto* up = new QRadioButton(QStringLiteral("上へ(&U)"), directionGroup_);
        auto* down = new QRadioButton(QStringLiteral("下へ(&D)"), directionGroup_);
        down->setChecked(true);
        auto* directions = new QHBoxLayout(directionGroup_);
        directions->addWidget(up);
        directions->addWidget(down);
        // Disabling the group disables both radio buttons, so Down stays chosen, which matches the
        // Down that takeState reports without looking at them.
        directionGroup_->setEnabled(false);
        optionsRow->addWidget(directionGroup_, 0, Qt::AlignTop);
    }
    // The options take two rows and two columns, while the cancel button takes only the first of
    // those rows in column 2. The stretch gives spare height to the second row, which keeps the
    // button near the top.
    grid_->addLayout(optionsRow, optionsAt, 0, 2, 2);
    grid_->addWidget(cancelButton_, optionsAt, 2);
    grid_->setRowStretch(optionsAt + 1, 1);

    // Tab as read: the text box, the boxes, the direction, then the buttons (the replace dialog
    // slots its own text box and buttons in).
    QWidget* previous = findEdit_;
    std::vector<QWidget*> chain{wholeWordBox_, matchCaseBox_};
    // The group exists only for Replace. Its buttons are found in the order they were created, up
    // before down.
    if (directionGroup_)
        for (QRadioButton* direction : directionGroup_->findChildren<QRadioButton*>())
            chain.push_back(direction);
    chain.insert(chain.end(), {findNextButton_, cancelButton_});
    for (QWidget* next : chain) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(findEdit_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(findNextButton_, &QPushButton::clicked, this, &FindDialog::pressFindNext);
    connect(cancelButton_, &QPushButton::clicked, this, &FindDialog::reject);
    // No textChanged has come yet, so this call is what disables the find button for the empty
    // box.
    updateButtons();
}

FindDialog::~FindDialog() = default;

// Returns at once, without waiting for an answer. A hidden dialog is moved to where it was last
// closed before it is shown; one already open keeps its place and is only brought to the front.
bool FindDialog::execute()
{
    if (!isVisible()) {
        if (lastClosed_)
            move(*lastClosed_);
        show();
    }
    raise();
    activateWindow();
    return true;
}

void FindDialog::closeDialog() { reject(); }

std::string FindDialog::boxBytes(const QLineEdit* edit) const
{
    // The validator keeps typed text within the limit; this also covers text set from outside.
    return codePage_.fromUnicode(CodePageLimitValidator::fittingPrefix(codePage_, edit->text(), MaxTextBytes));
}

// Rebuilds the options from nothing, so an earlier button press does not linger; closing passes no
// button.
void FindDialog::takeState(std::optional<FindOption> button)
{
    FindOptions options;
    if (button)
        options << *button;
    if (matchCaseBox_->isChecked())
        options << FindOption::MatchCase;
    if (wholeWordBox_->isChecked())
        options << FindOption::WholeWord;
    options << FindOption::Down << (kind_ == Kind::Find ? FindOption::HideDirection : FindOption::DisableDirection);
    options_ = options;
    findText_ = boxBytes(findEdit_);
    // Comes last, when options_ and findText_ already hold the new state.
    takeTexts();
}

void FindDialog::updateButtons() { findNextButton_->setEnabled(!findEdit_->text().isEmpty()); }

void FindDialog::pressFindNext()
{
    // Guards calls that do not come from the button, which is disabled while the box is empty.
    if (findEdit_->text().isEmpty())
        return;
    takeState(FindOption::FindNext);
    // The state is taken before the callback, so the receiver reads the current text and options
    // from the dialog. An unset callback is skipped.
    if (onFind)
        onFind(this);
}

void FindDialog::done(int result)
{
    // Read before QDialog::done hides the window, after which it would no longer be the active
    // one.
    const bool wasActive = QApplication::activeWindow() == this;
    // Ending a dialog that is already hidden must not overwrite the stored position and state.
    if (isVisible()) {
        lastClosed_ = pos();
        takeState(std::nullopt);
    }
    QDialog::done(result);
    // The keyboard goes back to the owner (and its focus widget), not to whichever window comes next.
    if (wasActive && parentWidget() != nullptr && parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

void FindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and leaves focus and selection alone. When the program shows the dialog, the old
    // text is selected so that typing replaces it.
    if (!event->spontaneous()) {
        findEdit_->setFocus(Qt::ActiveWindowFocusReason);
        findEdit_->selectAll();
    }
}

} // namespace pomira
