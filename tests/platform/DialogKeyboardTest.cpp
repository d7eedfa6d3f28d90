// Every dialog by keyboard alone: where the focus lands, what a screen reader calls each field,
// Return and Escape, the access keys, and the owner's focus back when the dialog closes.
#include "platform/dialogs/QtAboutBox.h"
#include "platform/dialogs/FileDialogWindow.h"
#include "platform/text/CodePage.h"
#include "search/FindDialog.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/dialogs/FontDialogWindow.h"
#include "platform/dialogs/QtMessageBoxes.h"
#include "platform/printing/PrinterSetupWindow.h"
#include "search/ReplaceDialog.h"
#include "platform/desktop/WindowFunctions.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/TempDir.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pomira {
namespace {

using test::isActive;
using test::whileModal;

QWidget* focused() { return QApplication::focusWidget(); }

// Waits until `window` is the active window (isActiveWindow() is true early for a dialog of an active owner).
// A window standing in for the main window: its one field has the focus before a dialog opens.
class Owner {
public:
    Owner()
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
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key, mods);
}
void type(const QString& text)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), text);
}

// True when the focus is in `w` (an editable combo box hands it to its text box).
bool focusIn(const QWidget* w) { return focused() != nullptr && (focused() == w || w->isAncestorOf(focused())); }

// A name without its access key and colon: "フォント名(F):" → "フォント名".
QString bare(QString text)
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
QString labelOf(QWidget* w)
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
std::vector<FieldReport> readFields(QWidget& dialog)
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

QPushButton* defaultButton(QWidget& dialog)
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

const CodePage& utf8()
{
    static const CodePage codePage(CodePage::Kind::Utf8);
    return codePage;
}

QList<QPageSize> twoPapers(const QString&) { return {QPageSize(QPageSize::A4), QPageSize(QPageSize::B5)}; }

FontDialogOptions effects()
{
    FontDialogOptions o;
    o.scriptOnly = true;
    o.showEffects = true;
    return o;
}

// What a modal case does once its dialog is up: `look` at it, then cancel it.
std::function<void(QDialog&)> lookThenCancel(const std::function<void(QDialog&)>& look)
{
    return [&look](QDialog& d) {
        look(d);
        d.reject();
    };
}

std::vector<DialogCase> everyDialog(QWidget* owner, const QString& folder)
{
    return {
        {"find",
         [owner](const auto& look) {
             FindDialog dialog(utf8(), owner);
             dialog.execute();
             EXPECT_TRUE(isActive(&dialog));
             look(dialog);
             dialog.closeDialog();
         },
         [](QDialog& d) -> QWidget* { return static_cast<FindDialog&>(d).findEdit(); }},
        {"replace",
         [owner](const auto& look) {
             ReplaceDialog dialog(utf8(), owner);
             dialog.execute();
             EXPECT_TRUE(isActive(&dialog));
             look(dialog);
             dialog.closeDialog();
         },
         [](QDialog& d) -> QWidget* { return static_cast<ReplaceDialog&>(d).findEdit(); }},
        {"font",
         [owner](const auto& look) {
             whileModal(
                 [owner] {
                     DialogFont font{QStringLiteral("IPAGothic"), 128, -16, 0};
                     QtFontDialogs().execute(font, effects(), owner);
                 },
                 lookThenCancel(look));
         },
         [](QDialog& d) -> QWidget* { return static_cast<FontDialogWindow&>(d).familyBox(); }},
        {"printer set-up",
         [owner](const auto& look) {
             PrinterSetupWindow dialog({QStringLiteral("Home"), QStringLiteral("Office")}, twoPapers,
                                       {QStringLiteral("Home"), QPageSize(QPageSize::A4), QPageLayout::Portrait}, owner);
             whileModal([&] { execReturningFocus(dialog); }, lookThenCancel(look));
         },
         [](QDialog& d) -> QWidget* { return static_cast<PrinterSetupWindow&>(d).printerBox(); }},
        {"about",
         [owner](const auto& look) {
             whileModal([owner] { QtAboutBox().show({QStringLiteral("ﾎﾟﾐﾗ"), QStringLiteral("Version 1.0"), {}}, owner); },
                        lookThenCancel(look));
         },
         [](QDialog& d) -> QWidget* { return defaultButton(d); }},
        {"message box",
         [owner](const auto& look) {
             whileModal(
                 [owner] {
                     QtMessageBoxes().show({QStringLiteral("保存しますか?"), QStringLiteral("ﾎﾟﾐﾗ"),
                                          MessageButtons::YesNoCancel, MessageIcon::Warning, MessageAnswer::No},
                                         owner);
                 },
                 lookThenCancel(look));
         },
         [](QDialog& d) -> QWidget* { return defaultButton(d); }},
        {"open file",
         [owner, folder](const auto& look) {
             FileDialogRequest request;
             request.kind = FileDialogKind::Open;
             request.folder = folder.toStdString();
             request.filter = QStringLiteral("ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*)");
             FileDialogWindow dialog(request, owner);
             whileModal([&] { execReturningFocus(dialog); }, lookThenCancel(look));
         },
         nullptr},
    };
}

TEST(DialogKeys, EveryFieldHasANameAReaderAnnouncesAndTheFocusLandsOnTheFirst)
{
    Owner owner;
    test::TempDir folder;
    for (const DialogCase& c : everyDialog(&owner.window, QString::fromStdString(folder.path()))) {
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
}

TEST(DialogKeys, FindDialogByKeys)
{
    Owner owner;
    FindDialog dialog(utf8(), &owner.window);
    std::vector<FindOptions> events;
    dialog.onFind = [&](FindDialog* d) { events.push_back(d->options()); };
    dialog.execute();
    ASSERT_TRUE(isActive(&dialog));
    ASSERT_TRUE(focusIn(dialog.findEdit()));

    press(Qt::Key_Return); // an empty find box: Find Next is unavailable
    EXPECT_TRUE(events.empty());
    type(QStringLiteral("cat"));
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(dialog.wholeWordBox()->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.wholeWordBox()->isChecked(); }));
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.matchCaseBox()->isChecked(); }));
    press(Qt::Key_N, Qt::AltModifier); // back to the find box by its label
    EXPECT_TRUE(dialog.findEdit()->hasFocus());
    press(Qt::Key_Return);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (FindOptions{FindOption::FindNext, FindOption::MatchCase, FindOption::WholeWord,
                                      FindOption::Down, FindOption::HideDirection}));
    EXPECT_EQ(dialog.findText(), "cat");

    // Tab runs through the text box, the boxes and then the buttons.
    const std::vector<QWidget*> order{dialog.findEdit(), dialog.wholeWordBox(), dialog.matchCaseBox(),
                                      dialog.findNextButton(), dialog.cancelButton()};
    for (size_t i = 1; i <= order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "Tab " << i;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(owner.hasFocusBack());
}

TEST(DialogKeys, ReplaceDialogByKeys)
{
    Owner owner;
    ReplaceDialog dialog(utf8(), &owner.window);
    std::vector<FindOptions> events;
    dialog.onFind = [&](FindDialog* d) { events.push_back(d->options()); };
    dialog.onReplace = [&](ReplaceDialog* d) { events.push_back(d->options()); };
    dialog.execute();
    ASSERT_TRUE(isActive(&dialog));
    ASSERT_TRUE(focusIn(dialog.findEdit()));
    type(QStringLiteral("a"));
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(dialog.replaceEdit()->hasFocus());
    type(QStringLiteral("aa"));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        FindOption button;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, FindOption::FindNext},
        {Qt::Key_R, Qt::AltModifier, FindOption::Replace},
        {Qt::Key_A, Qt::AltModifier, FindOption::ReplaceAll},
        {Qt::Key_F, Qt::AltModifier, FindOption::FindNext},
    };
    for (const Step& step : steps) {
        events.clear();
        press(step.key, step.mods);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }));
        ASSERT_EQ(events.size(), 1u) << static_cast<int>(step.button);
        EXPECT_TRUE(events[0].contains(step.button));
        EXPECT_EQ(dialog.findText(), "a");
        EXPECT_EQ(dialog.replaceText(), "aa");
    }

    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(dialog.findEdit()->hasFocus());
    // The direction choice is unavailable, so Tab passes over it.
    const std::vector<QWidget*> order{dialog.findEdit(),         dialog.replaceEdit(),   dialog.wholeWordBox(),
                                      dialog.matchCaseBox(),     dialog.findNextButton(), dialog.replaceButton(),
                                      dialog.replaceAllButton(), dialog.cancelButton()};
    for (size_t i = 1; i <= order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "Tab " << i;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(owner.hasFocusBack());
}

TEST(DialogKeys, FontDialogByKeys)
{
    Owner owner;
    DialogFont font{QStringLiteral("IPAGothic"), 128, -16, DialogFont::WindowTextColor};
    bool chosen = false;
    whileModal([&] { chosen = QtFontDialogs().execute(font, effects(), &owner.window); },
               [](QDialog& dialog) {
                   auto& d = static_cast<FontDialogWindow&>(dialog);
                   ASSERT_TRUE(focusIn(d.familyBox()));
                   press(Qt::Key_S, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.sizeBox()));
                   press(Qt::Key_A, Qt::ControlModifier);
                   type(QStringLiteral("20"));
                   press(Qt::Key_Y, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.styleBox()));
                   press(Qt::Key_Down); // 斜体
                   press(Qt::Key_U, Qt::AltModifier);
                   EXPECT_TRUE(d.underlineBox()->hasFocus());
                   EXPECT_TRUE(QTest::qWaitFor([&] { return d.underlineBox()->isChecked(); }));
                   press(Qt::Key_C, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.colorBox()));
                   press(Qt::Key_Down); // 黒
                   press(Qt::Key_Return);
               });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(font.height, -27);
    EXPECT_TRUE(font.italic);
    EXPECT_FALSE(font.bold);
    EXPECT_TRUE(font.underline);
    EXPECT_EQ(font.color, 0x000000);
    EXPECT_TRUE(owner.hasFocusBack());

    const DialogFont before = font;
    whileModal([&] { chosen = QtFontDialogs().execute(font, effects(), &owner.window); },
               [](QDialog&) {
                   press(Qt::Key_S, Qt::AltModifier);
                   press(Qt::Key_A, Qt::ControlModifier);
                   type(QStringLiteral("9"));
                   press(Qt::Key_Escape);
               });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(font, before);
    EXPECT_TRUE(owner.hasFocusBack());
}

TEST(DialogKeys, PrinterSetupByKeys)
{
    Owner owner;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "Return" : "Escape");
        PrinterSetupWindow window({QStringLiteral("Home"), QStringLiteral("Office")}, twoPapers,
                                  {QStringLiteral("Home"), QPageSize(QPageSize::A4), QPageLayout::Portrait}, &owner.window);
        int result = -1;
        whileModal([&] { result = execReturningFocus(window); },
                   [&](QDialog&) {
                       ASSERT_TRUE(focusIn(window.printerBox()));
                       press(Qt::Key_Down); // Office
                       press(Qt::Key_Z, Qt::AltModifier);
                       ASSERT_TRUE(focusIn(window.paperBox()));
                       press(Qt::Key_Down); // B5
                       press(Qt::Key_A, Qt::AltModifier);
                       EXPECT_TRUE(window.landscapeButton()->hasFocus());
                       EXPECT_TRUE(QTest::qWaitFor([&] { return window.landscapeButton()->isChecked(); }));
                       press(Qt::Key_N, Qt::AltModifier);
                       EXPECT_TRUE(focusIn(window.printerBox()));
                       press(confirm ? Qt::Key_Return : Qt::Key_Escape);
                   });
        EXPECT_EQ(result, confirm ? QDialog::Accepted : QDialog::Rejected);
        const PrinterChoice c = window.choice();
        EXPECT_EQ(c.printer, QStringLiteral("Office"));
        EXPECT_EQ(c.pageSize.id(), QPageSize::B5);
        EXPECT_EQ(c.orientation, QPageLayout::Landscape);
        EXPECT_TRUE(owner.hasFocusBack());
    }
}

TEST(DialogKeys, AboutBoxClosesWithReturnOrEscape)
{
    Owner owner;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        whileModal([&] { QtAboutBox().show({QStringLiteral("ﾎﾟﾐﾗ"), QStringLiteral("Version 1.0"), {}}, &owner.window); },
                   [&](QDialog&) { press(key); });
        EXPECT_TRUE(owner.hasFocusBack());
    }
}

TEST(DialogKeys, MessageBoxesAreReadWithTheirText)
{
    Owner owner;
    const QString text = QStringLiteral("ﾌｧｲﾙ 無題 の内容は変更されています。\n\n変更を保存しますか?");
    MessageAnswer answer = MessageAnswer::Failed;
    whileModal(
        [&] {
            answer = QtMessageBoxes().show({QStringLiteral("ﾌｧｲﾙ 無題 の内容は変更されています。\r\n\r\n変更を保存しますか?"),
                                          QStringLiteral("ﾎﾟﾐﾗ"), MessageButtons::YesNoCancel, MessageIcon::Warning,
                                          MessageAnswer::Yes},
                                         &owner.window);
        },
        [&](QDialog& box) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&box);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "ﾎﾟﾐﾗ");
            // The text itself is a label the reader reaches among the box's children.
            bool found = false;
            for (int i = 0; i < a->childCount(); ++i)
                found = found || a->child(i)->text(QAccessible::Name) == text;
            EXPECT_TRUE(found);
            press(Qt::Key_N, Qt::AltModifier);
        });
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_TRUE(owner.hasFocusBack());
}

} // namespace
} // namespace pomira
