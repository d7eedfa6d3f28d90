// The font dialog window: what it shows for a font, what it returns, and when OK is allowed.
#include "platform/dialogs/FontDialogWindow.h"

#include "platform/dialogs/QtFontDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pomira {
namespace {

// Opens the font dialog window on a known font, changes its fields through the widgets, and
// compares the font it would return, its sample text and the state of OK. Most of the tests never
// show the window; those at the end run it modally through the service, with a zero timer queued
// beforehand to fill it in and press a button. Heights are negative pixel counts, and points
// become pixels at 4 to 3, so this font's -16 is 12 points. Colours hold red in the lowest byte,
// so 0x0000FF is red. A field the user leaves alone must give back its original value even where
// the dialog shows a rounded or substituted one.
DialogFont gothic()
{
    DialogFont f{QStringLiteral("IPAGothic"), 128, -16, 0x0000FF};
    f.bold = true;
    f.underline = true;
    return f;
}

// The name the family list gives a face: in a Japanese locale its Japanese name (IPAゴシック).
QString listed(const char* family) { return QFontInfo(QFont(QString::fromUtf8(family))).family(); }

// The common options of the tests. Those that need another setting change a copy, so that one
// option at a time differs.
FontDialogOptions formOptions()
{
    FontDialogOptions o;
    o.scriptOnly = true;
    o.showEffects = true;
    o.installedOnly = true;
    return o;
}

TEST(FontDialogWindow, ShowsTheFontItOpensOnInJapanese)
{
    FontDialogWindow dialog(gothic(), formOptions());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォント"));
    EXPECT_EQ(dialog.familyBox()->currentText(), listed("IPAGothic"));
    // Bold without italic selects this entry.
    EXPECT_EQ(dialog.styleBox()->currentText(), QStringLiteral("太字"));
    // 16 pixels * 3 / 4 = 12 points.
    EXPECT_EQ(dialog.sizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(dialog.underlineBox()->isChecked());
    EXPECT_FALSE(dialog.strikeOutBox()->isChecked());
    EXPECT_EQ(dialog.colorBox()->currentText(), QStringLiteral("赤"));
    // The window text colour at index 0 plus 16 named colours.
    EXPECT_EQ(dialog.colorBox()->count(), 17);
    EXPECT_EQ(dialog.colorBox()->itemText(0), QStringLiteral("ウィンドウの文字色"));
    EXPECT_EQ(dialog.strikeOutBox()->text(), QStringLiteral("取り消し線(&K)"));
    EXPECT_EQ(dialog.underlineBox()->text(), QStringLiteral("下線(&U)"));
    EXPECT_EQ(dialog.effectsBox()->title(), QStringLiteral("文字飾り"));
    EXPECT_EQ(dialog.buttons()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.buttons()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // With nothing touched, the choice equals the font passed in, in all the fields that its
    // comparison covers.
    EXPECT_EQ(dialog.choice(), gothic());
    EXPECT_EQ(dialog.sample()->font().pixelSize(), 16);
    EXPECT_TRUE(dialog.sample()->font().bold());
    EXPECT_TRUE(dialog.sample()->font().underline());
    // The sample takes the chosen colour with the bytes in Qt's order: 0x0000FF becomes (255, 0,
    // 0).
    EXPECT_EQ(dialog.sample()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(FontDialogWindow, ReturnsWhatTheUserChanged)
{
    FontDialogWindow dialog(gothic(), formOptions());
    dialog.familyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho")));
    // Index 1 is the italic style, as the expected font below shows.
    dialog.styleBox()->setCurrentIndex(1);
    dialog.sizeBox()->setCurrentText(QStringLiteral("20"));
    dialog.strikeOutBox()->setChecked(true);
    dialog.underlineBox()->setChecked(false);
    dialog.colorBox()->setCurrentIndex(dialog.colorBox()->findText(QStringLiteral("青")));
    // 20 points * 4 / 3 = 26.67, rounded to 27 pixels and stored as -27. Blue sits in the highest
    // of the three bytes, hence 0xFF0000.
    DialogFont expected{listed("IPAexMincho"), 128, -27, 0xFF0000};
    expected.italic = true;
    expected.strikeOut = true;
    EXPECT_EQ(dialog.choice(), expected);
    EXPECT_TRUE(dialog.sample()->font().italic());
    EXPECT_TRUE(dialog.sample()->font().strikeOut());
    EXPECT_EQ(dialog.sample()->font().pixelSize(), 27);
}

TEST(FontDialogWindow, FieldsLeftAloneKeepTheirValues)
{
    DialogFont odd{QStringLiteral("FixedSys"), 128, -18, 0x123456}; // 13.5 points; no such face here
    odd.italic = true;
    FontDialogWindow dialog(odd, formOptions());
    // The face the editor draws it with.
    EXPECT_EQ(dialog.familyBox()->currentText(), listed("IPAGothic"));
    // 18 pixels are 13.5 points, shown rounded as 14. Converting that 14 back would give 18.67, so
    // -19: the choice below must come from the stored height, not from the text.
    EXPECT_EQ(dialog.sizeBox()->currentText(), QStringLiteral("14"));
    // A colour outside the list gets an entry of its own, and the choice still returns 0x123456.
    EXPECT_EQ(dialog.colorBox()->currentText(), QStringLiteral("その他"));
    // The missing face does not block OK here, although installedOnly is set, because the family
    // box shows an installed substitute.
    EXPECT_TRUE(dialog.acceptable());
    EXPECT_EQ(dialog.choice(), odd);
    // Once edited, the text counts: 13 * 4 / 3 = 17.33, which gives -17.
    dialog.sizeBox()->setCurrentText(QStringLiteral("13"));
    EXPECT_EQ(dialog.choice().height, -17);
    dialog.familyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho")));
    // Picking a face replaces the kept name FixedSys with the one in the list.
    EXPECT_EQ(dialog.choice().name, listed("IPAexMincho"));
}

TEST(FontDialogWindow, OkNeedsAnInstalledFaceAndAValidSize)
{
    struct Case {
        QString family;
        const char* size;
        bool acceptable;
    };
    const QString gothicName = listed("IPAGothic");
    // Sizes from 1 to 1638 are in range, with 0 and 1639 just outside. Family names match without
    // regard to case, and an empty family or size is refused.
    const Case cases[] = {
        {gothicName, "12", true},  {gothicName.toLower(), "9", true}, {QStringLiteral("No Such Face"), "12", false},
        {QString(), "12", false},  {gothicName, "", false},           {gothicName, "0", false},
        {gothicName, "1638", true}, {gothicName, "1639", false},      {gothicName, "x", false},
        // A face's name in another language than the list's (in a Japanese locale the list
        // says IPAゴシック): typed in either case.
        {QStringLiteral("IPAGothic"), "12", true}, {QStringLiteral("ipaexmincho"), "12", true},
    };
    // A new dialog per case, so that no text carries over from the case before.
    for (const Case& c : cases) {
        FontDialogWindow dialog(gothic(), formOptions());
        dialog.familyBox()->setCurrentText(c.family);
        dialog.sizeBox()->setCurrentText(QString::fromLatin1(c.size));
        EXPECT_EQ(dialog.acceptable(), c.acceptable) << c.family.toStdString() << " " << c.size;
        // The button must follow the edits by itself, in step with acceptable().
        EXPECT_EQ(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled(), c.acceptable);
    }
    FontDialogWindow dialog(gothic(), formOptions());
    // Whatever spelling was typed, the choice carries the name as the list writes it.
    for (const QString& typed : {listed("IPAexMincho").toLower(), QStringLiteral("IPAexMincho"), QStringLiteral("ipaexmincho")}) {
        dialog.familyBox()->setCurrentText(typed);
        EXPECT_EQ(dialog.choice().name, listed("IPAexMincho")) << typed.toStdString();
    }
}

TEST(FontDialogWindow, WithoutEffectsTheyStayAsTheyWere)
{
    FontDialogOptions options = formOptions();
    options.showEffects = false;
    FontDialogWindow dialog(gothic(), options);
    // isHidden() is used because the dialog is not shown: isVisible() would be false here in any
    // case.
    EXPECT_TRUE(dialog.effectsBox()->isHidden());
    // The hidden boxes can still be changed from code, and the choice must ignore them.
    dialog.underlineBox()->setChecked(false);
    dialog.colorBox()->setCurrentIndex(0);
    EXPECT_EQ(dialog.choice(), gothic());
}

TEST(FontDialogWindow, InShiftJisOnlyJapaneseFacesAreOffered)
{
    const auto families = [](bool shiftJis) {
        FontDialogOptions options = formOptions();
        options.shiftJis = shiftJis;
        FontDialogWindow dialog(gothic(), options);
        QStringList names;
        for (int i = 0; i < dialog.familyBox()->count(); ++i)
            names << dialog.familyBox()->itemText(i);
        return names;
    };
    const QStringList japanese = families(true);
    const QStringList all = families(false);
    EXPECT_TRUE(japanese.contains(listed("IPAGothic")));
    EXPECT_FALSE(japanese.contains(QStringLiteral("DejaVu Sans")));
    // Shows that this face is installed, without which its absence from the Shift-JIS list would
    // prove nothing.
    EXPECT_TRUE(all.contains(QStringLiteral("DejaVu Sans")));
}

// Closes the modal dialog that opens next, after `change` has set its fields.
void answerNextDialog(std::function<void(FontDialogWindow&)> change, bool ok)
{
    // The timer fires once an event loop runs, which happens inside the service's execute(), so
    // this must be called before it. Both arguments are copied because the function has returned
    // by then.
    QTimer::singleShot(0, [change, ok] {
        auto* dialog = qobject_cast<FontDialogWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        change(*dialog);
        dialog->buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

TEST(QtFontDialogs, OkReturnsTheChoiceCancelLeavesTheFont)
{
    QtFontDialogs service;
    const auto pickMincho = [](FontDialogWindow& d) { d.familyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho"))); };
    DialogFont font = gothic();
    // The face is changed before Cancel is pressed, so an unchanged font shows that the edit was
    // discarded.
    answerNextDialog(pickMincho, false);
    EXPECT_FALSE(service.execute(font, formOptions(), nullptr));
    EXPECT_EQ(font, gothic());
    answerNextDialog(pickMincho, true);
    EXPECT_TRUE(service.execute(font, formOptions(), nullptr));
    EXPECT_EQ(font.name, listed("IPAexMincho"));
    // OK does not close on a face that is not installed.
    answerNextDialog(
        [](FontDialogWindow& d) {
            d.familyBox()->setCurrentText(QStringLiteral("No Such Face"));
            // The bad name has disabled OK, and a disabled button ignores click(). Enabling it by
            // force reaches the check behind the button. The dialog stays open, and the Cancel
            // that follows ends execute() with false.
            d.buttons()->button(QDialogButtonBox::Ok)->setEnabled(true);
            d.buttons()->button(QDialogButtonBox::Ok)->click();
            EXPECT_TRUE(d.isVisible());
        },
        false);
    EXPECT_FALSE(service.execute(font, formOptions(), nullptr));
}

} // namespace
} // namespace pomira
