// The main window's own dialogs by keyboard alone: each opens with the focus in its first field
// and hands the keyboard back to the editor when it closes.
#include "platform/dialogs/QtAboutBox.h"
#include "search/FindDialog.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/dialogs/FontDialogWindow.h"
#include "search/ReplaceDialog.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace pomira::test {
namespace {

QWidget* focused() { return QApplication::focusWidget(); }
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), key, mods); }

class DialogFocus : public MainWindowTest {
protected:
    void trigger(const char* action) { form->findChild<QAction*>(action)->trigger(); }
    bool editorHasFocus()
    {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get() && form->editor()->hasFocus(); });
    }
    template <class Dialog>
    Dialog* dialog()
    {
        for (auto* d : form->findChildren<Dialog*>())
            if (d->metaObject() == &Dialog::staticMetaObject)
                return d;
        return nullptr;
    }
    // Triggers `action`, which runs a modal dialog; `drive` works in it once it is up.
    void whileModal(const char* action, const std::function<void(QDialog&)>& drive)
    {
        test::whileModal([&] { trigger(action); }, drive);
    }
};

TEST_F(DialogFocus, FindDialogTakesTheKeysAndGivesThemBack)
{
    create();
    showActive();
    form->editor()->document().setText("dog, cat, cat");
    trigger("findAction");
    FindDialog* find = dialog<FindDialog>();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(isActive(find));
    EXPECT_TRUE(find->findEdit()->hasFocus());
    QTest::keyClicks(focused(), QStringLiteral("cat"));
    press(Qt::Key_Return);
    // A hit selects it and hands the keys to the editor; the dialog stays open.
    EXPECT_EQ(form->editor()->selectedText(), "cat");
    EXPECT_TRUE(editorHasFocus());
    EXPECT_TRUE(find->isVisible());

    trigger("findAction"); // back to the open dialog, as the menu does
    ASSERT_TRUE(isActive(find));
    press(Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(editorHasFocus());
}

TEST_F(DialogFocus, ReplaceDialogKeepsTheKeysForReplaceAllAndGivesThemBackOnEscape)
{
    create();
    showActive();
    form->editor()->document().setText("aaa");
    trigger("replaceAction");
    ReplaceDialog* replace = dialog<ReplaceDialog>();
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(isActive(replace));
    EXPECT_TRUE(replace->findEdit()->hasFocus());
    QTest::keyClicks(focused(), QStringLiteral("a"));
    press(Qt::Key_P, Qt::AltModifier);
    QTest::keyClicks(focused(), QStringLiteral("b"));
    press(Qt::Key_A, Qt::AltModifier); // clicks Replace All a moment later
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->editor()->document().text() == "bbb"; }));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(QApplication::activeWindow(), replace);
    press(Qt::Key_Escape);
    EXPECT_TRUE(editorHasFocus());
}

TEST_F(DialogFocus, FontDialogByKeysThenTheEditorAgain)
{
    QtFontDialogs realFontDialog; // our own window: it reaches nothing of the machine's
    MainWindowServices s = services();
    s.fontDialog = &realFontDialog;
    build(s);
    showActive();
    const int before = form->editor()->editorFont().height;
    whileModal("fontAction", [](QDialog& d) {
        EXPECT_TRUE(static_cast<FontDialogWindow&>(d).familyBox()->hasFocus()
                    || static_cast<FontDialogWindow&>(d).familyBox()->isAncestorOf(focused()));
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(form->editor()->editorFont().height, before);
    EXPECT_TRUE(editorHasFocus());

    whileModal("fontAction", [](QDialog&) {
        press(Qt::Key_S, Qt::AltModifier);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QStringLiteral("36"));
        press(Qt::Key_Return);
    });
    EXPECT_EQ(form->editor()->editorFont().height, -48);
    EXPECT_TRUE(editorHasFocus());
}

TEST_F(DialogFocus, AboutBoxClosesByKeyAndTheEditorHasTheKeysAgain)
{
    QtAboutBox realAbout;
    MainWindowServices s = services();
    s.aboutBox = &realAbout;
    build(s);
    showActive();
    whileModal("aboutAction", [](QDialog& d) {
        EXPECT_TRUE(d.isAncestorOf(focused()));
        press(Qt::Key_Return);
    });
    EXPECT_TRUE(editorHasFocus());
}

} // namespace
} // namespace pomira::test
