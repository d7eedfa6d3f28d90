// The font dialog's interface: a font in, the user's choice out, or nothing on Cancel.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace pomira {

// A font with all the attributes the dialog shows and returns.
struct DialogFont {
    // Colours are 0x00BBGGRR, or 0x80000000 + index for a system colour.
    static constexpr std::int32_t WindowTextColor = static_cast<std::int32_t>(0x80000008u);

    QString name;
    int charset = 128;
    int height = -12; // pixels; negative: the character height without internal leading
    std::int32_t color = WindowTextColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const DialogFont&) const = default;
};

struct FontDialogOptions {
    bool scriptOnly = false;    // only fonts of the code page's script
    bool shiftJis = false;      // the code page is Shift-JIS: its script is Japanese
    bool showEffects = false;   // underline, strike-out and colour can be chosen
    bool installedOnly = false; // only an installed family is accepted
    int minPointSize = 0;       // 0: no limit
    int maxPointSize = 0;
    int pixelsPerInch = 96;     // for the size in points
};

class FontDialogService {
public:
    virtual ~FontDialogService() = default;
    // Shows the dialog on `font`, modal to `owner`. True on OK with `font` set to the choice;
    // false on Cancel with `font` untouched.
    virtual bool execute(DialogFont& font, const FontDialogOptions& options, QWidget* owner) = 0;
};

} // namespace pomira
