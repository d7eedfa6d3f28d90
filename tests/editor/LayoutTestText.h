// Laying a line of UTF-8 out at a 32 px em in a named face, for the layout tests.
#pragma once

#include "editor/layout/FontSet.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"

#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QImage>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

#include <memory>
#include <string_view>

namespace pomira::test {

constexpr double kEm = 32;

inline std::shared_ptr<FontSet> fontsFor(const char* name)
{
    EditorFont font;
    font.name = QString::fromUtf8(name);
    return std::make_shared<FontSet>(font, kEm);
}

// The shaper of the test's thread.
inline Shaper& shaper()
{
    thread_local Shaper own;
    return own;
}

inline const CodePage& utf8()
{
    static CodePage cp(CodePage::Kind::Utf8);
    return cp;
}

// Noto Color Emoji (fonts-noto-color-emoji) made known to fontconfig and to Qt; false without the
// file. (Windows' system font collection takes no font for one program alone: the cases that
// need it are Linux's.)
inline bool loadColourEmoji()
{
#ifdef _WIN32
    return false;
#else
    static const bool loaded = [] {
        const char* const file = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
        if (!QFile::exists(QString::fromLatin1(file)))
            return false;
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    return loaded;
#endif
}

// The pixels of `image` in a clearly coloured (saturated, not dark) hue.
inline int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 100 && c.value() > 100)
                ++count;
        }
    return count;
}

// Columns `heightInEm` em tall (0: no wrapping).
inline std::shared_ptr<LineLayout> lay(std::string_view text, double heightInEm = 0, const char* face = "FixedSys")
{
    LayoutOptions options;
    options.columnHeight = heightInEm * kEm;
    return VerticalLayout::layout(text, utf8(), fontsFor(face), options, shaper());
}

} // namespace pomira::test
