// Dialogs by keyboard alone: a stand-in owner window, keys to the focus, and what a screen reader reads of each field.
#pragma once

#include "tests/support/ModalDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pomira::test {

inline QWidget* focused() { return QApplication::focusWidget(); }

// A window standing in for the main window: its one field has the focus before a dialog opens.
class OwnerWindow {
public:
    OwnerWindow()
    {
        window.resize(320, 200);
        field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(isActive(&window));
        field->setFocus();
    }
    // True once the window is active again and its field has the focus (waits for both).
    bool hasFocusBack()
    {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window && field->hasFocus(); });
    }

    QWidget window;
    QLineEdit* field = nullptr;
};

// A key as the user presses it: to whatever has the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key, mods);
}
inline void type(const QString& text)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
}

// True when the focus is in `w` (an editable combo box hands it to its text box).
inline bool focusIn(const QWidget* w) { return focused() != nullptr && (focused() == w || w->isAncestorOf(focused())); }

// A name without its access key and colon: "フォント名(F):" → "フォント名".
inline QString bare(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\(.\\)")));
    if (text.endsWith(u':'))
        text.chop(1);
    return text;
}

// What the dialog's fields look like to a screen reader.
struct FieldReport {
    std::string what;  // class and object name, for messages
    QString name;      // what the reader announces
    QString labelText; // the text of the label the reader relates it to, as read
    bool ok = false;
};

// The label the reader relates `w` to, as it reads it; empty when there is none.
inline QString labelOf(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    for (const auto& [other, relation] : a->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        if (qobject_cast<QLabel*>(other->object()))
            return other->text(QAccessible::Name);
    }
    return {};
}

// Every field the keyboard reaches: a text box is named by its label; a list (whose name on this
// platform is its current item) is related to its label; a button or box names itself.
inline std::vector<FieldReport> readFields(QWidget& dialog)
{
    std::vector<FieldReport> fields;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog) || w->focusPolicy() == Qt::NoFocus)
            continue;
        auto* combo = qobject_cast<QComboBox*>(w);
        auto* parentCombo = qobject_cast<QComboBox*>(w->parentWidget());
        const bool textBox = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (!textBox && !combo && !qobject_cast<QAbstractButton*>(w))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        FieldReport f{w->metaObject()->className() + std::string(" ") + w->objectName().toStdString(),
                      a->text(QAccessible::Name), labelOf(w)};
        if (parentCombo) { // the text box of an editable list: the list's label without its access key
            f.labelText = bare(labelOf(parentCombo));
            f.ok = !f.labelText.isEmpty() && f.name == f.labelText;
        } else if (textBox) {
            f.ok = !f.labelText.isEmpty() && f.name == f.labelText;
        } else if (combo) {
            f.ok = !f.labelText.isEmpty();
        } else {
            f.ok = !f.name.trimmed().isEmpty();
        }
        fields.push_back(f);
    }
    return fields;
}

inline QPushButton* defaultButton(QWidget& dialog)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->isDefault())
            return b;
    return nullptr;
}

struct DialogCase {
    const char* name;
    // Shows the dialog and calls `look` while it is up; the dialog is closed afterwards.
    std::function<void(const std::function<void(QDialog&)>& look)> show;
    // The widget that should have the focus when it opens (null: not checked).
    std::function<QWidget*(QDialog&)> firstField;
};

// Opens the dialog of `c`: the focus lands on its first field, Return has a default button, the
// reader names every field, and the owner has the focus back once it closes.
inline void expectReadableByKeys(const DialogCase& c, OwnerWindow& owner)
{
    SCOPED_TRACE(c.name);
    c.show([&](QDialog& dialog) {
        if (c.firstField) {
            QWidget* first = c.firstField(dialog);
            EXPECT_TRUE(QTest::qWaitFor([&] { return focusIn(first); }))
                << "focus is on " << (focused() ? focused()->metaObject()->className() : "nothing");
        }
        EXPECT_NE(defaultButton(dialog), nullptr) << "no default button for Return";
        const std::vector<FieldReport> fields = readFields(dialog);
        EXPECT_FALSE(fields.empty());
        for (const FieldReport& f : fields)
            EXPECT_TRUE(f.ok) << f.what << " is read as \"" << f.name.toStdString() << "\" with the label \""
                              << f.labelText.toStdString() << "\"";
    });
    EXPECT_TRUE(owner.hasFocusBack()) << "focus is on " << (focused() ? focused()->metaObject()->className() : "nothing");
}

} // namespace pomira::test
