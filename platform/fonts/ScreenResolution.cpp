// The primary screen's logical resolution through QGuiApplication.
#include "platform/fonts/ScreenResolution.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pomira {

// Rounds the primary screen's value to the nearest whole number, so 119.6 gives 120; no screen, or
// a result of 0 or less, gives 96.
int ScreenResolution::logicalDotsPerInch()
{
    constexpr int kWithoutScreen = 96;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const long dpi = screen != nullptr ? std::lround(screen->logicalDotsPerInch()) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : kWithoutScreen;
}

} // namespace pomira
