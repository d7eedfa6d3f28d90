// The settings kept between runs: opening the store, the first-run greeting, applying and writing.
#pragma once

#include "platform/Registry.h"
#include "platform/SettingsFile.h"

#include <QString>

#include <memory>

class QAction;

namespace pomira {

class Application;
class VerticalTextEdit;

// The program-wide store: empty until OpenSettings, empty again after a completed WriteSettings.
extern std::unique_ptr<SettingsFile> RegIni;

namespace Settings {
inline const QString Key = QStringLiteral("Software\\Tarvix\\Pomira");
inline const QString Section = QStringLiteral("Settings");
} // namespace Settings

// Opens RegIni on the program's key (created when missing) in `registry`, or in the user's hive.
void openSettings(Registry* registry = nullptr);

// The three greeting boxes, one after the other, captioned with the application title.
void showGreeting(Application& app);
// The greeting, while "First?" reads true.
void greetOnFirstRun(Application& app);

// The wrap setting (check mark of `wordWrap1`, then the editor) and the font, each change shown at
// once. A read error leaves the settings after it unapplied and reaches the caller.
void applyStoredSettings(QAction* wordWrap1, VerticalTextEdit& edit);

// Close: the seven values from the editor, then the store is released. Nothing when it is not open.
// On a write error the store stays open and the error reaches the caller.
void writeSettings(const VerticalTextEdit& edit);

// The screen's logical resolution that converts points and pixels (96 when there is no screen).
int screenPixelsPerInch(const VerticalTextEdit& edit);

// At most `maxBytes` bytes of `name` in the code page, never ending inside a character.
QString cutFontName(const QString& name, int maxBytes = 31);

} // namespace pomira
