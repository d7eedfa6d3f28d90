// The font dialog window: what it shows for a font, what it returns, and when OK is allowed.
#include "platform/FontPickerDialog.h"

#include "platform/FontDialogs.h"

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

DialogFont gothic()
{
    DialogFont f{QStringLiteral("IPAGothic"), 128, -16, 0x0000FF};
    f.bold = true;
    f.underline = true;
    return f;
}

FontDialogOptions formOptions()
{
    FontDialogOptions o;
    o.ansiOnly = true;
    o.effects = true;
    o.forceFontExist = true;
    return o;
}

TEST(FontPickerDialog, ShowsTheFontItOpensOnInJapanese)
{
    FontPickerDialog dialog(gothic(), formOptions());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォント"));
    EXPECT_EQ(dialog.FamilyBox()->currentText(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(dialog.StyleBox()->currentText(), QStringLiteral("太字"));
    EXPECT_EQ(dialog.SizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(dialog.UnderlineBox()->isChecked());
    EXPECT_FALSE(dialog.StrikeOutBox()->isChecked());
    EXPECT_EQ(dialog.ColorBox()->currentText(), QStringLiteral("赤"));
    EXPECT_EQ(dialog.ColorBox()->count(), 17);
    EXPECT_EQ(dialog.ColorBox()->itemText(0), QStringLiteral("ウィンドウの文字色"));
    EXPECT_EQ(dialog.StrikeOutBox()->text(), QStringLiteral("取り消し線(&K)"));
    EXPECT_EQ(dialog.UnderlineBox()->text(), QStringLiteral("下線(&U)"));
    EXPECT_EQ(dialog.EffectsBox()->title(), QStringLiteral("文字飾り"));
    EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(dialog.Choice(), gothic());
    EXPECT_EQ(dialog.Sample()->font().pixelSize(), 16);
    EXPECT_TRUE(dialog.Sample()->font().bold());
    EXPECT_TRUE(dialog.Sample()->font().underline());
    EXPECT_EQ(dialog.Sample()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(FontPickerDialog, ReturnsWhatTheUserChanged)
{
    FontPickerDialog dialog(gothic(), formOptions());
    dialog.FamilyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho")));
    dialog.StyleBox()->setCurrentIndex(1);
    dialog.SizeBox()->setCurrentText(QStringLiteral("20"));
    dialog.StrikeOutBox()->setChecked(true);
    dialog.UnderlineBox()->setChecked(false);
    dialog.ColorBox()->setCurrentIndex(dialog.ColorBox()->findText(QStringLiteral("青")));
    DialogFont expected{QStringLiteral("IPAexMincho"), 128, -27, 0xFF0000};
    expected.italic = true;
    expected.strikeOut = true;
    EXPECT_EQ(dialog.Choice(), expected);
    EXPECT_TRUE(dialog.Sample()->font().italic());
    EXPECT_TRUE(dialog.Sample()->font().strikeOut());
    EXPECT_EQ(dialog.Sample()->font().pixelSize(), 27);
}

TEST(FontPickerDialog, FieldsLeftAloneKeepTheirValues)
{
    DialogFont odd{QStringLiteral("FixedSys"), 128, -18, 0x123456}; // 13.5 points; no such face here
    odd.italic = true;
    FontPickerDialog dialog(odd, formOptions());
    // The face the editor draws it with.
    EXPECT_EQ(dialog.FamilyBox()->currentText(), QFontInfo(QFont(QStringLiteral("IPAGothic"))).family());
    EXPECT_EQ(dialog.SizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(dialog.ColorBox()->currentText(), QStringLiteral("その他"));
    EXPECT_TRUE(dialog.acceptable());
    EXPECT_EQ(dialog.Choice(), odd);
    dialog.SizeBox()->setCurrentText(QStringLiteral("13"));
    EXPECT_EQ(dialog.Choice().height, -17);
    dialog.FamilyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho")));
    EXPECT_EQ(dialog.Choice().name, QStringLiteral("IPAexMincho"));
}

TEST(FontPickerDialog, OkNeedsAnInstalledFaceAndAValidSize)
{
    struct Case {
        const char* family;
        const char* size;
        bool acceptable;
    };
    const Case cases[] = {
        {"IPAGothic", "12", true},  {"ipagothic", "9", true},      {"No Such Face", "12", false},
        {"", "12", false},          {"IPAGothic", "", false},      {"IPAGothic", "0", false},
        {"IPAGothic", "1638", true}, {"IPAGothic", "1639", false}, {"IPAGothic", "x", false},
    };
    for (const Case& c : cases) {
        FontPickerDialog dialog(gothic(), formOptions());
        dialog.FamilyBox()->setCurrentText(QString::fromLatin1(c.family));
        dialog.SizeBox()->setCurrentText(QString::fromLatin1(c.size));
        EXPECT_EQ(dialog.acceptable(), c.acceptable) << c.family << " " << c.size;
        EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled(), c.acceptable);
    }
    FontPickerDialog dialog(gothic(), formOptions());
    dialog.FamilyBox()->setCurrentText(QStringLiteral("ipaexmincho"));
    EXPECT_EQ(dialog.Choice().name, QStringLiteral("IPAexMincho"));
}

TEST(FontPickerDialog, WithoutEffectsTheyStayAsTheyWere)
{
    FontDialogOptions options = formOptions();
    options.effects = false;
    FontPickerDialog dialog(gothic(), options);
    EXPECT_TRUE(dialog.EffectsBox()->isHidden());
    dialog.UnderlineBox()->setChecked(false);
    dialog.ColorBox()->setCurrentIndex(0);
    EXPECT_EQ(dialog.Choice(), gothic());
}

TEST(FontPickerDialog, InShiftJisOnlyJapaneseFacesAreOffered)
{
    const auto families = [](bool shiftJis) {
        FontDialogOptions options = formOptions();
        options.shiftJis = shiftJis;
        FontPickerDialog dialog(gothic(), options);
        QStringList names;
        for (int i = 0; i < dialog.FamilyBox()->count(); ++i)
            names << dialog.FamilyBox()->itemText(i);
        return names;
    };
    const QStringList japanese = families(true);
    const QStringList all = families(false);
    EXPECT_TRUE(japanese.contains(QStringLiteral("IPAGothic")));
    EXPECT_FALSE(japanese.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(all.contains(QStringLiteral("DejaVu Sans")));
}

// Closes the modal dialog that opens next, after `change` has set its fields.
void answerNextDialog(std::function<void(FontPickerDialog&)> change, bool ok)
{
    QTimer::singleShot(0, [change, ok] {
        auto* dialog = qobject_cast<FontPickerDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        change(*dialog);
        dialog->Buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

TEST(FontDialogs, OkReturnsTheChoiceCancelLeavesTheFont)
{
    FontDialogs service;
    const auto pickMincho = [](FontPickerDialog& d) { d.FamilyBox()->setCurrentFont(QFont(QStringLiteral("IPAexMincho"))); };
    DialogFont font = gothic();
    answerNextDialog(pickMincho, false);
    EXPECT_FALSE(service.execute(font, formOptions(), nullptr));
    EXPECT_EQ(font, gothic());
    answerNextDialog(pickMincho, true);
    EXPECT_TRUE(service.execute(font, formOptions(), nullptr));
    EXPECT_EQ(font.name, QStringLiteral("IPAexMincho"));
    // OK does not close on a face that is not installed.
    answerNextDialog(
        [](FontPickerDialog& d) {
            d.FamilyBox()->setCurrentText(QStringLiteral("No Such Face"));
            d.Buttons()->button(QDialogButtonBox::Ok)->setEnabled(true);
            d.Buttons()->button(QDialogButtonBox::Ok)->click();
            EXPECT_TRUE(d.isVisible());
        },
        false);
    EXPECT_FALSE(service.execute(font, formOptions(), nullptr));
}

} // namespace
} // namespace pomira
