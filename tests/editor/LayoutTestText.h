// Laying a line of UTF-8 out at a 32 px em in a named face, for the layout tests.
#pragma once

#include "editor/layout/FontSet.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"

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

// Columns `heightInEm` em tall (0: no wrapping).
inline std::shared_ptr<LineLayout> lay(std::string_view text, double heightInEm = 0, const char* face = "FixedSys")
{
    LayoutOptions options;
    options.columnHeight = heightInEm * kEm;
    return VerticalLayout::layout(text, utf8(), fontsFor(face), options, shaper());
}

} // namespace pomira::test
