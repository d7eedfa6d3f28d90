// Reading the settings at start-up and writing them at close.
#include "settings/SettingsStore.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/Application.h"
#include "platform/fonts/ScreenResolution.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/registry/RegistryService.h"
#include "platform/text/Format.h"

#include <QAction>
#include <QStringList>

#include <cmath>

namespace pomira {

// Carries the wrap flag, the editor's font and the first-run flag between a settings file in the
// registry and the editor. open() creates the file object that the later reads and the final write
// share; while there is none, apply() and write() return at once. A null argument selects the
// current user's registry, and the pointer is kept because tellKeptAside() still needs it when the
// file is closed. write() ends the cycle by dropping the file, so open() must run again before
// further reads.
void SettingsStore::open(RegistryService* registry)
{
    registry_ = registry != nullptr ? registry : &RegistryService::currentUser();
    file_ = SettingsFile::create(Settings::Key, *registry_);
}

void showGreeting(Application& app)
{
    app.showMessage(QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"));
    app.showMessage(QStringLiteral("そんな貴方にこの「ポミラ」"));
    app.showMessage(QStringLiteral("「メモ帳」の出来る限りのクローンに作られています。"));
}

// Adds up the encoded size character by character and stops before the one that would pass the
// limit. With a limit of 31 and two-byte characters, 15 take 30 bytes and the 16th would make 32,
// so 15 are kept.
QString cutFontName(const QString& name, const CodePage& codePage, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        // A surrogate pair is measured and kept as one character; an unpaired half counts as a
        // single unit.
        const qsizetype length = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate() ? 2 : 1;
        bytes += static_cast<int>(codePage.fromUnicode(name.mid(end, length)).size());
        if (bytes > maxBytes)
            break;
        end += length;
    }
    return name.left(end);
}

void SettingsStore::tellKeptAside(Application& app) const
{
    if (registry_ == nullptr)
        return;
    QStringList names;
    for (const std::string& path : registry_->takeKeptAside())
        names << fileSystemDisplayName(path);
    if (!names.isEmpty())
        app.showMessage(formatMessage(u"設定ﾌｧｲﾙを読み取れなかったため、%s に名前を変えて残しました。", {names.join(u"、")}));
}

void SettingsStore::greetOnFirstRun(Application& app) const
{
    // Comes before the test of file_, so renamed files are told even when the store is closed.
    tellKeptAside(app);
    // A missing value reads as true, so the greeting returns at each start until write() has
    // stored false.
    if (file_ && file_->readBool(Settings::Section, QStringLiteral("First?"), true))
        showGreeting(app);
}

void SettingsStore::apply(QAction* wordWrap, VerticalTextEdit& edit) const
{
    if (!file_)
        return;
    SettingsFile& ini = *file_;
    const QString& s = Settings::Section;

    const bool wrap = ini.readBool(s, QStringLiteral("Return"), true);
    if (wordWrap != nullptr)
        wordWrap->setChecked(wrap);
    // Set directly, because the action may be null and setChecked() signals nothing when the state
    // stays the same.
    edit.setWordWrap(wrap);

    const int ppi = ScreenResolution::logicalDotsPerInch();
    // Each call changes one field of the current font and sets it back whole, so fields applied
    // earlier survive a later read error.
    auto change = [&edit](auto&& apply) {
        EditorFont font = edit.editorFont();
        apply(font);
        edit.setEditorFont(font);
    };
    const QString name = ini.readString(s, QStringLiteral("FontName"), QStringLiteral("FixedSys"));
    if (!name.isEmpty())
        change([&](EditorFont& f) { f.name = cutFontName(name, edit.document().codePage()); });
    const std::int32_t charset = ini.readInteger(s, QStringLiteral("FontCharset"), kShiftJisCharset);
    // Only the low byte counts: a stored 384 (0x180) becomes 128 (0x80).
    change([&](EditorFont& f) { f.charset = charset & 0xFF; });
    const std::int32_t size = ini.readInteger(s, QStringLiteral("FontSize"), 12);
    change([&](EditorFont& f) { f.setSize(size, ppi); });
    const std::int32_t color = ini.readInteger(s, QStringLiteral("FontColor"), kWindowTextColor);
    change([&](EditorFont& f) { f.color = color; });

    // The loop below only switches styles on, so they are cleared first; "BU" then gives bold and
    // underline alone.
    change([](EditorFont& f) { f.bold = f.italic = f.underline = f.strikeOut = false; });
    const struct {
        QChar letter;
        bool EditorFont::*style;
    } styles[] = {{u'B', &EditorFont::bold}, {u'I', &EditorFont::italic}, {u'U', &EditorFont::underline},
                  {u'S', &EditorFont::strikeOut}};
    for (const auto& [letter, style] : styles)
        if (ini.readString(s, QStringLiteral("FontStyle"), QString()).contains(letter))
            change([style = style](EditorFont& f) { f.*style = true; });
}

void SettingsStore::write(const VerticalTextEdit& edit)
{
    if (!file_)
        return;
    SettingsFile& ini = *file_;
    const QString& s = Settings::Section;
    const EditorFont& font = edit.editorFont();
    ini.writeBatch(s, [&] {
        ini.writeBool(s, QStringLiteral("First?"), false);
        ini.writeBool(s, QStringLiteral("Return"), edit.wordWrap());
        ini.writeString(s, QStringLiteral("FontName"), font.name);
        ini.writeInteger(s, QStringLiteral("FontCharset"), font.charset & 0xFF);
        ini.writeInteger(s, QStringLiteral("FontSize"), font.size(ScreenResolution::logicalDotsPerInch()));
        ini.writeInteger(s, QStringLiteral("FontColor"), font.color);
        QString letters;
        if (font.bold)
            letters += u'B';
        if (font.italic)
            letters += u'I';
        if (font.underline)
            letters += u'U';
        if (font.strikeOut)
            letters += u'S';
        // Written even when no style is set, so that old letters do not stay in the store.
        ini.writeString(s, QStringLiteral("FontStyle"), letters);
    });
    // Reached only when the batch threw nothing.
    file_->release();
    file_.reset();
}

} // namespace pomira
