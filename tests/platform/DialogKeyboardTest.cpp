// The platform's dialogs by keyboard alone: where the focus lands, what a screen reader calls each field,
// Return and Escape, the access keys, and the owner's focus back when the dialog closes.
#include "platform/dialogs/QtAboutBox.h"
#include "platform/dialogs/FileDialogWindow.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/dialogs/FontDialogWindow.h"
#include "platform/dialogs/QtMessageBoxes.h"
#include "platform/printing/PrinterSetupWindow.h"
#include "platform/desktop/WindowFunctions.h"
#include "tests/support/DialogKeyboard.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontComboBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace pomira {
namespace {

using test::defaultButton;
using test::DialogCase;
using test::focusIn;
using test::OwnerWindow;
using test::press;
using test::type;
using test::whileModal;

// Each printer gets the same two papers whatever its name, so changing the printer in a test does
// not change the list, and one Down from A4 lands on B5.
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
    // The result keeps a reference to `look`, not a copy, so it must not outlive it. The cases
    // below pass it straight to whileModal, within the same expression.
    return [&look](QDialog& d) {
        look(d);
        d.reject();
    };
}

// Each case has a name for messages, a function that opens the dialog and hands it to `look`, and
// a function that finds the widget the focus should land on. That last one casts without a check,
// so it fits only the dialog its own case opens. The cases keep the bare `owner` pointer, so the
// owner must outlive the list.
std::vector<DialogCase> everyDialog(QWidget* owner, const QString& folder)
{
    return {
        {"font",
         [owner](const auto& look) {
             // Here the dialog is made inside execute(), so the test can reach it only while it is
             // modal. The printer and file cases build their window themselves and run it through
             // execReturningFocus.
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
    OwnerWindow owner;
    test::TempDir folder;
    // One owner serves all the cases in turn, so a dialog that kept the focus would also disturb
    // the case after it.
    for (const DialogCase& c : everyDialog(&owner.window, QString::fromStdString(folder.path())))
        test::expectReadableByKeys(c, owner);
}

TEST(DialogKeys, FontDialogByKeys)
{
    OwnerWindow owner;
    // The starting values differ from the expected ones in height, style, underline and colour, so
    // each result below has to come from a key press.
    DialogFont font{QStringLiteral("IPAGothic"), 128, -16, DialogFont::WindowTextColor};
    bool chosen = false;
    whileModal([&] { chosen = QtFontDialogs().execute(font, effects(), &owner.window); },
               [](QDialog& dialog) {
                   auto& d = static_cast<FontDialogWindow&>(dialog);
                   ASSERT_TRUE(focusIn(d.familyBox()));
                   press(Qt::Key_S, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.sizeBox()));
                   // Selects the size already in the box, so that the typed digits replace it
                   // instead of being added to it.
                   press(Qt::Key_A, Qt::ControlModifier);
                   type(QStringLiteral("20"));
                   press(Qt::Key_Y, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.styleBox()));
                   press(Qt::Key_Down); // 斜体
                   press(Qt::Key_U, Qt::AltModifier);
                   EXPECT_TRUE(d.underlineBox()->hasFocus());
                   // The access key gives the box the focus at once, but Qt plays a short press
                   // animation before it toggles the check mark, hence the wait before the next
                   // key.
                   EXPECT_TRUE(QTest::qWaitFor([&] { return d.underlineBox()->isChecked(); }));
                   press(Qt::Key_C, Qt::AltModifier);
                   ASSERT_TRUE(focusIn(d.colorBox()));
                   press(Qt::Key_Down); // 黒
                   press(Qt::Key_Return);
               });
    EXPECT_TRUE(chosen);
    // The size typed as 20 comes back as a negative height: 20 * 96 / 72 is 26.67, which rounds to
    // 27. The starting height of -16 matches 12 in the same way.
    EXPECT_EQ(font.height, -27);
    EXPECT_TRUE(font.italic);
    EXPECT_FALSE(font.bold);
    EXPECT_TRUE(font.underline);
    EXPECT_EQ(font.color, 0x000000);
    EXPECT_TRUE(owner.hasFocusBack());

    // The second run starts from the font just accepted and types another size before Escape.
    // Comparing the whole struct shows that cancelling writes back none of the fields, not just
    // that the size was kept.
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
    OwnerWindow owner;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "Return" : "Escape");
        // The window is built anew for each round, so the Escape round also starts from Home, A4
        // and portrait and not from what the Return round left behind.
        PrinterSetupWindow window({QStringLiteral("Home"), QStringLiteral("Office")}, twoPapers,
                                  {QStringLiteral("Home"), QPageSize(QPageSize::A4), QPageLayout::Portrait}, &owner.window);
        // Neither Accepted (1) nor Rejected (0), so the check below cannot pass on a value that
        // was not set.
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
                       // Goes back to the first field, so the closing key is pressed in the
                       // printer list and not on the landscape button.
                       press(Qt::Key_N, Qt::AltModifier);
                       EXPECT_TRUE(focusIn(window.printerBox()));
                       press(confirm ? Qt::Key_Return : Qt::Key_Escape);
                   });
        EXPECT_EQ(result, confirm ? QDialog::Accepted : QDialog::Rejected);
        const PrinterChoice c = window.choice();
        // The choice is the same after Return and after Escape: choice() reports what the fields
        // show, whether or not the dialog was confirmed. A caller has to look at the result of the
        // dialog before using it.
        EXPECT_EQ(c.printer, QStringLiteral("Office"));
        EXPECT_EQ(c.pageSize.id(), QPageSize::B5);
        EXPECT_EQ(c.orientation, QPageLayout::Landscape);
        EXPECT_TRUE(owner.hasFocusBack());
    }
}

TEST(DialogKeys, AboutBoxClosesWithReturnOrEscape)
{
    OwnerWindow owner;
    // Space is tried as well: it closes the box by pressing the button that holds the focus, while
    // Return and Escape work as dialog keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        whileModal([&] { QtAboutBox().show({QStringLiteral("ﾎﾟﾐﾗ"), QStringLiteral("Version 1.0"), {}}, &owner.window); },
                   [&](QDialog&) { press(key); });
        EXPECT_TRUE(owner.hasFocusBack());
    }
}

TEST(DialogKeys, MessageBoxesAreReadWithTheirText)
{
    OwnerWindow owner;
    // The expected text has bare LF breaks while the one passed to show() has CR LF, so the
    // comparison below also checks that the box turns each CR LF into a single LF.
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
            // One child has to carry the whole text as its name; a text split over several labels
            // would not be found.
            for (int i = 0; i < a->childCount(); ++i)
                found = found || a->child(i)->text(QAccessible::Name) == text;
            EXPECT_TRUE(found);
            // Yes is the default answer here, so No can only come from the access key.
            press(Qt::Key_N, Qt::AltModifier);
        });
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_TRUE(owner.hasFocusBack());
}

} // namespace
} // namespace pomira
