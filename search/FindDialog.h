// The modeless find dialog: find text, Whole word and Match case boxes, Find Next and Cancel.
#pragma once

#include "search/FindOptions.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pomira {

class CodePage;

// The dialog keeps its state while closed: its texts, its boxes and where it was last closed.
// findText() and options() give the state as the dialog last reported it (at its last event or when
// it was closed); the texts are bytes in the code page, at most MaxTextBytes of them.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxTextBytes = 255;

    explicit FindDialog(const CodePage& codePage, QWidget* owner = nullptr);
    ~FindDialog() override;

    // Opens a closed dialog, modeless, where it was last closed; on an open one only brings it
    // to the front and activates it. Returns at once.
    bool execute();
    // As the Cancel button.
    void closeDialog();

    const std::string& findText() const { return findText_; }
    const FindOptions& options() const { return options_; }

    // Raised by Find Next (options() then hold FindNext); never while the find box is empty.
    std::function<void(FindDialog* sender)> onFind;

    // The controls, for tests that drive the dialog as a user would.
    QLineEdit* findEdit() const { return findEdit_; }
    QCheckBox* wholeWordBox() const { return wholeWordBox_; }
    QCheckBox* matchCaseBox() const { return matchCaseBox_; }
    QPushButton* findNextButton() const { return findNextButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // The direction group; nullptr when the dialog shows no direction choice.
    QGroupBox* directionGroup() const { return directionGroup_; }
    // Where the dialog stood when it was last closed; empty until then.
    std::optional<QPoint> lastClosedPosition() const { return lastClosed_; }

protected:
    enum class Kind { Find, Replace };
    FindDialog(Kind kind, const CodePage& codePage, QWidget* owner);

    // Takes the state from the controls: options() rebuilt from nothing with `button` (when given),
    // the boxes and the direction flags.
    void takeState(std::optional<FindOption> button);
    // The texts of a derived dialog, taken with the rest of the state.
    virtual void takeTexts() {}
    // Buttons that need a find text.
    virtual void updateButtons();
    std::string boxBytes(const QLineEdit* edit) const;

    void done(int result) override;
    void showEvent(QShowEvent* event) override;

    const CodePage& codePage_;
    QGridLayout* grid_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QCheckBox* wholeWordBox_ = nullptr;
    QCheckBox* matchCaseBox_ = nullptr;
    QPushButton* findNextButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QGroupBox* directionGroup_ = nullptr;

private:
    void pressFindNext();

    Kind kind_;
    std::string findText_;
    FindOptions options_;
    std::optional<QPoint> lastClosed_;
};

} // namespace pomira
