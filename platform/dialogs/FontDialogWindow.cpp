// Building and reading the font dialog window.
#include "platform/dialogs/FontDialogWindow.h"

#include "platform/fonts/ScreenResolution.h"
#include "platform/fonts/FaceMatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace pomira {

namespace {

// Builds the font dialog's widgets from a DialogFont and its options, then turns their state back
// into a DialogFont on request. The constructor fills the fields, remembers the family and size
// texts it put there, and connects the edits to one refresh step. That step enables OK through
// acceptable() and redraws the sample from choice(). Both methods compare the current texts with
// the remembered ones, so a value that the fields cannot show exactly survives unless the user
// edits it.
constexpr int LargestSize = 1638;

// Divides to the nearest integer, halves away from zero, for a positive d. Working on the absolute
// value keeps the rounding symmetric: 936 / 96 is 9.75 and gives (1872 + 96) / 192 = 10, and -936
// gives -10.
int roundDiv(long long n, long long d)
{
    const long long q = (2 * std::llabs(n) + d) / (2 * d);
    return static_cast<int>(n < 0 ? -q : q);
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The outline's right and bottom edges fall on column 23 and row 11, the last ones of the 24
    // by 12 pixmap; without it a white swatch would vanish on a white list.
    painter.drawRect(0, 0, 23, 11);
    return QIcon(pixmap);
}

// The installed family that `name` names, as the family list spells it: compared without regard
// to case, and also by the face's names in other languages (the list gives IPAゴシック in a
// Japanese locale, where a user may still type IPAGothic).
QString installedFamily(const QString& name)
{
    // A direct match comes first, so a listed family is returned in the list's own spelling
    // without font resolution.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    if (name.isEmpty() || !QFontDatabase::hasFamily(name))
        return {};
    // QFontInfo resolves an alias to the family really used. The result counts only if the list
    // holds it too; otherwise the name is treated as not installed.
    const QString listed = QFontInfo(QFont(name)).family();
    return QFontDatabase::families().contains(listed) ? listed : QString();
}

} // namespace

const std::vector<FontDialogWindow::NamedColor>& FontDialogWindow::colors()
{
    // Values have blue in the high byte and red in the low one, so 0x800000 is the dark blue and
    // 0x000080 the brown. The order here is the order of the colour box.
    static const std::vector<NamedColor> colors = {
        {DialogFont::WindowTextColor, QStringLiteral("ウィンドウの文字色")},
        {0x000000, QStringLiteral("黒")},
        {0x000080, QStringLiteral("茶")},
        {0x008000, QStringLiteral("緑")},
        {0x008080, QStringLiteral("オリーブ")},
        {0x800000, QStringLiteral("濃紺")},
        {0x800080, QStringLiteral("紫")},
        {0x808000, QStringLiteral("青緑")},
        {0x808080, QStringLiteral("灰色")},
        {0xC0C0C0, QStringLiteral("銀色")},
        {0x0000FF, QStringLiteral("赤")},
        {0x00FF00, QStringLiteral("黄緑")},
        {0x00FFFF, QStringLiteral("黄")},
        {0xFF0000, QStringLiteral("青")},
        {0xFF00FF, QStringLiteral("赤紫")},
        {0xFFFF00, QStringLiteral("水色")},
        {0xFFFFFF, QStringLiteral("白")},
    };
    return colors;
}

QColor FontDialogWindow::toQColor(std::int32_t color, const QPalette& palette)
{
    if (color < 0) // a system colour: the window text is the only one the editor uses
        return palette.color(QPalette::WindowText);
    // Red is taken from the lowest byte: 0x00FFFF gives red 255, green 255, blue 0, which is
    // yellow.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

FontDialogWindow::FontDialogWindow(const DialogFont& font, const FontDialogOptions& options, QWidget* parent)
    : QDialog(parent), initial_(font), options_(options)
{
    setWindowTitle(QStringLiteral("フォント"));

    family_ = new QFontComboBox(this);
    if (options.scriptOnly && options.shiftJis)
        family_->setWritingSystem(QFontDatabase::Japanese);
    // A face that is not installed shows as the face that stands in for it in the editor.
    const QString installed = installedFamily(font.name);
    shownFamily_ = installed.isEmpty()
        ? QFontInfo(QFont(FaceMatcher::match(font.name, font.charset, false, false).family)).family()
        : installed;
    family_->setCurrentFont(QFont(shownFamily_));
    // The text must equal shownFamily_ exactly, because acceptable() and choice() take any
    // difference for an edit by the user.
    family_->setCurrentText(shownFamily_);

    style_ = new QComboBox(this);
    style_->addItems({QStringLiteral("標準"), QStringLiteral("斜体"), QStringLiteral("太字"), QStringLiteral("太字 斜体")});
    // Bold counts 2 and italic 1, so bold italic is entry 3. choice() decodes the index the same
    // way, which ties both to the order of the texts above.
    style_->setCurrentIndex((font.bold ? 2 : 0) + (font.italic ? 1 : 0));

    size_ = new QComboBox(this);
    size_->setEditable(true);
    // A typed size is used but not added to the list.
    size_->setInsertPolicy(QComboBox::NoInsert);
    // The same limits are worked out again in pointSize(); the two places must agree.
    const int low = options.minPointSize > 0 ? options.minPointSize : 1;
    const int high = options.maxPointSize > 0 ? options.maxPointSize : LargestSize;
    for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        if (points >= low && points <= high)
            size_->addItem(QString::number(points));
    size_->setValidator(new QIntValidator(low, high, size_));
    const int ppi = options.pixelsPerInch > 0 ? options.pixelsPerInch : 96;
    // At 96 pixels per inch a height of -12 gives 12 * 72 / 96 = 9 points. A height of -13 gives
    // 9.75 and shows as 10, which is why an unedited size must not be converted back.
    const int points = roundDiv(std::llabs(font.height) * 72LL, ppi);
    // A height that rounds to 0 points leaves the box empty, and acceptable() lets that empty text
    // pass while it is unchanged.
    shownSize_ = points > 0 ? QString::number(points) : QString();
    size_->setCurrentText(shownSize_);

    auto* familyLabel = new QLabel(QStringLiteral("フォント名(&F):"), this);
    familyLabel->setBuddy(family_);
    auto* styleLabel = new QLabel(QStringLiteral("スタイル(&Y):"), this);
    styleLabel->setBuddy(style_);
    auto* sizeLabel = new QLabel(QStringLiteral("サイズ(&S):"), this);
    sizeLabel->setBuddy(size_);
    // The text boxes of the two editable lists are read with the list's name.
    family_->lineEdit()->setAccessibleName(QStringLiteral("フォント名"));
    size_->lineEdit()->setAccessibleName(QStringLiteral("サイズ"));

    effects_ = new QGroupBox(QStringLiteral("文字飾り"), this);
    strikeOut_ = new QCheckBox(QStringLiteral("取り消し線(&K)"), effects_);
    strikeOut_->setChecked(font.strikeOut);
    underline_ = new QCheckBox(QStringLiteral("下線(&U)"), effects_);
    underline_->setChecked(font.underline);
    color_ = new QComboBox(effects_);
    // The colour value travels as the item's data, which findData() below and choice() read back.
    for (const NamedColor& entry : colors())
        color_->addItem(swatch(toQColor(entry.color, palette())), entry.name, entry.color);
    int colorIndex = color_->findData(font.color);
    if (colorIndex < 0) { // a colour of its own, kept unless another is picked
        color_->addItem(swatch(toQColor(font.color, palette())), QStringLiteral("その他"), font.color);
        colorIndex = color_->count() - 1;
    }
    color_->setCurrentIndex(colorIndex);
    auto* colorLabel = new QLabel(QStringLiteral("色(&C):"), effects_);
    colorLabel->setBuddy(color_);
    auto* effectsLayout = new QVBoxLayout(effects_);
    effectsLayout->addWidget(strikeOut_);
    effectsLayout->addWidget(underline_);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(color_);
    effectsLayout->addStretch();
    // The boxes are filled even when hidden; choice() then ignores them and keeps the opening
    // effects and colour.
    effects_->setVisible(options.showEffects);

    auto* sampleBox = new QGroupBox(QStringLiteral("サンプル"), this);
    sample_ = new QLabel(QStringLiteral("Aaあア亜"), sampleBox);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(180, 60);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
        if (acceptable())
            accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(familyLabel, 0, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(sizeLabel, 0, 2);
    grid->addWidget(family_, 1, 0);
    grid->addWidget(style_, 1, 1);
    grid->addWidget(size_, 1, 2);
    grid->addWidget(effects_, 2, 0);
    grid->addWidget(sampleBox, 2, 1, 1, 2);
    grid->addWidget(buttons_, 3, 0, 1, 3);

    // Connected after the fields are filled, so that filling them does not trigger a refresh; the
    // call at the end sets the first state of OK and the sample.
    auto refresh = [this] {
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(acceptable());
        updateSample();
    };
    connect(family_, &QComboBox::currentTextChanged, this, refresh);
    connect(style_, &QComboBox::currentIndexChanged, this, refresh);
    connect(size_, &QComboBox::currentTextChanged, this, refresh);
    connect(strikeOut_, &QCheckBox::toggled, this, refresh);
    connect(underline_, &QCheckBox::toggled, this, refresh);
    connect(color_, &QComboBox::currentIndexChanged, this, refresh);
    refresh();
}

// ok must not be null. It ends up false for text that is not a whole number or lies outside the
// limits, and the returned number is then not to be used.
int FontDialogWindow::pointSize(bool* ok) const
{
    const int points = size_->currentText().trimmed().toInt(ok);
    const int low = options_.minPointSize > 0 ? options_.minPointSize : 1;
    const int high = options_.maxPointSize > 0 ? options_.maxPointSize : LargestSize;
    if (*ok && (points < low || points > high))
        *ok = false;
    return points;
}

bool FontDialogWindow::acceptable() const
{
    const QString family = family_->currentText().trimmed();
    if (family.isEmpty())
        return false;
    // The family shown at opening passes unchecked, so the dialog can be confirmed without
    // touching that field.
    if (options_.installedOnly && family != shownFamily_ && installedFamily(family).isEmpty())
        return false;
    bool ok = false;
    pointSize(&ok);
    // The opening size passes even outside the limits: with a minimum of 10, a font shown as 9
    // points can still be confirmed as it is.
    return ok || size_->currentText() == shownSize_;
}

// Starts from the opening font and overwrites just what was edited, so attributes without a field,
// such as charset, pass through. It is also called while the fields hold unfinished input.
DialogFont FontDialogWindow::choice() const
{
    DialogFont font = initial_;
    const QString family = family_->currentText().trimmed();
    if (family != shownFamily_) {
        const QString installed = installedFamily(family);
        // An unknown name is kept as typed; when installedOnly is set, acceptable() keeps OK from
        // closing the dialog with it.
        font.name = installed.isEmpty() ? family : installed;
    }
    font.italic = style_->currentIndex() % 2 == 1;
    font.bold = style_->currentIndex() >= 2;
    // 10 points at 96 pixels per inch give 960 / 72 = 13.3, stored as -13; the minus sign marks a
    // character height. Invalid text leaves the opening height in place.
    if (size_->currentText() != shownSize_) {
        bool ok = false;
        const int points = pointSize(&ok);
        if (ok)
            font.height = -roundDiv(static_cast<long long>(points) * (options_.pixelsPerInch > 0 ? options_.pixelsPerInch : 96), 72);
    }
    if (options_.showEffects) {
        font.strikeOut = strikeOut_->isChecked();
        font.underline = underline_->isChecked();
        font.color = color_->currentData().toInt();
    }
    return font;
}

// Runs on each refresh, including for input that OK would refuse, since choice() always yields a
// complete font.
void FontDialogWindow::updateSample()
{
    // The face and styles the editor and its pages draw this font with.
    const DialogFont font = choice();
    const MatchedFace face = FaceMatcher::match(font.name, font.charset, font.bold, font.italic);
    QFont shown = FaceMatcher::toQFont(face, qRound(FaceMatcher::pixelSize(font.height, ScreenResolution::logicalDotsPerInch())));
    shown.setUnderline(font.underline);
    shown.setStrikeOut(font.strikeOut);
    sample_->setFont(shown);
    QPalette colors = sample_->palette();
    // The window-text colour is looked up in the dialog's palette, not the label's, whose
    // WindowText entry an earlier call has already replaced with the last picked colour.
    colors.setColor(QPalette::WindowText, toQColor(font.color, palette()));
    sample_->setPalette(colors);
}

} // namespace pomira
