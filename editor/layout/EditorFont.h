// The editor's font as the program stores it: face, character set, height, colour and styles.
#pragma once

#include <QString>

#include <cstdint>

namespace pomira {

// A colour value: 0x00BBGGRR for RGB, 0x80000000 + index for a system colour.
using ColorRef = std::int32_t;
constexpr ColorRef kWindowTextColor = static_cast<ColorRef>(0x80000008u);
constexpr int kShiftJisCharset = 128;

struct EditorFont {
    QString name = QStringLiteral("FixedSys");
    int charset = kShiftJisCharset;
    // Pixels; negative means the character height without internal leading (the usual case).
    int height = -16;
    ColorRef color = kWindowTextColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // Whole points at `pixelsPerInch`: -(height * 72 / ppi), halves away from zero.
    int size(int pixelsPerInch) const;
    // height := -(points * ppi / 72), halves away from zero.
    void setSize(int points, int pixelsPerInch);

    bool operator==(const EditorFont&) const = default;
};

} // namespace pomira
