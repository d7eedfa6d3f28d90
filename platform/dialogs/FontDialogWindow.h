// The font dialog window: family, style, size, effects and colour with a sample, in Japanese.
#pragma once

#include "platform/dialogs/FontDialogService.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFontComboBox;
class QGroupBox;
class QLabel;

namespace pomira {

class FontDialogWindow : public QDialog {
    Q_OBJECT
public:
    struct NamedColor {
        std::int32_t color;
        QString name;
    };
    // The window-text colour, then the sixteen standard colours.
    static const std::vector<NamedColor>& colors();
    // A colour value as the screen shows it (the window-text colour from `palette`).
    static QColor toQColor(std::int32_t color, const QPalette& palette);

    FontDialogWindow(const DialogFont& font, const FontDialogOptions& options, QWidget* parent = nullptr);

    // The font as the dialog's fields now give it. A field the user left alone keeps the value
    // the dialog opened with (a face that is not installed, a height between two point sizes).
    DialogFont choice() const;
    // True when OK may close the dialog: a valid size and, when asked for, an installed face.
    bool acceptable() const;

    QFontComboBox* familyBox() const { return family_; }
    QComboBox* styleBox() const { return style_; }
    QComboBox* sizeBox() const { return size_; }
    QCheckBox* strikeOutBox() const { return strikeOut_; }
    QCheckBox* underlineBox() const { return underline_; }
    QComboBox* colorBox() const { return color_; }
    QGroupBox* effectsBox() const { return effects_; }
    QLabel* sample() const { return sample_; }
    QDialogButtonBox* buttons() const { return buttons_; }

private:
    void updateSample();
    int pointSize(bool* ok) const;

    DialogFont initial_;
    FontDialogOptions options_;
    QString shownFamily_;
    QString shownSize_;
    QFontComboBox* family_;
    QComboBox* style_;
    QComboBox* size_;
    QGroupBox* effects_;
    QCheckBox* strikeOut_;
    QCheckBox* underline_;
    QComboBox* color_;
    QLabel* sample_;
    QDialogButtonBox* buttons_;
};

} // namespace pomira
