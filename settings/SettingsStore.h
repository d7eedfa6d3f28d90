// The settings kept between runs: opening the store, the first-run greeting, applying and writing.
#pragma once

#include "platform/registry/RegistryService.h"
#include "platform/registry/SettingsFile.h"

#include <QString>

#include <memory>

class QAction;

namespace pomira {

class Application;
class CodePage;
class VerticalTextEdit;

namespace Settings {
inline const QString Key = QStringLiteral("Software\\Tarvix\\Pomira");
inline const QString Section = QStringLiteral("Settings");
} // namespace Settings

// The main window's stored settings: closed until open(), closed again after a completed write().
class SettingsStore {
public:
    // Opens the program's key (created when missing) in `registry`, or in the user's hive.
    void open(RegistryService* registry = nullptr);
    bool isOpen() const { return file_ != nullptr; }
    // The open file; nullptr while closed.
    SettingsFile* file() const { return file_.get(); }
    // Closes without writing.
    void discard() { file_.reset(); }

    // The box about a broken hive file kept aside (tellKeptAside), then the greeting while
    // "First?" reads true; no greeting while closed.
    void greetOnFirstRun(Application& app) const;
    // One box naming the hive files that could not be read and were renamed out of the way since
    // the last time it told (at the open, or by a write); nothing when there are none.
    void tellKeptAside(Application& app) const;
    // The wrap setting (check mark of `wordWrap`, then the editor) and the font, each change shown
    // at once. A read error leaves the settings after it unapplied and reaches the caller.
    void apply(QAction* wordWrap, VerticalTextEdit& edit) const;
    // Close: the seven values from the editor, then the store is closed. Nothing while closed.
    // On a write error the store stays open and the error reaches the caller.
    void write(const VerticalTextEdit& edit);

private:
    RegistryService* registry_ = nullptr;
    std::unique_ptr<SettingsFile> file_;
};

// The three greeting boxes, one after the other, captioned with the application title.
void showGreeting(Application& app);

// At most `maxBytes` bytes of `name` in the code page, never ending inside a character.
QString cutFontName(const QString& name, const CodePage& codePage, int maxBytes = 31);

} // namespace pomira
