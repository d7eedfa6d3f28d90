// The screen's logical resolution: the one at which the font's height in pixels and its size in points convert.
#pragma once

namespace pomira {

class ScreenResolution {
public:
    // The primary screen's logical dots per inch, rounded (96 without a screen). A stored font
    // height counts pixels at it: the settings and the font dialog turn points into pixels at it,
    // the editor draws that many pixels, and a printer scales from it to its own resolution.
    static int logicalDotsPerInch();
};

} // namespace pomira
