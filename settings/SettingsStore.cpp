// Reading the settings at start-up and writing them at close.
#include "settings/SettingsStore.h"

#include "editor/TRichEdit.h"
#include "platform/CodePage.h"
#include "platform/TApplication.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace pomira {

std::unique_ptr<TRegIniFile> RegIni;

void OpenSettings(Registry* registry)
{
    RegIni = registry != nullptr ? TRegIniFile::Create(Settings::Key, *registry) : TRegIniFile::Create(Settings::Key);
}

void ShowGreeting(TApplication& app)
{
    app.ShowMessage(QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"));
    app.ShowMessage(QStringLiteral("そんな貴方にこの「ポミラ」"));
    app.ShowMessage(QStringLiteral("「メモ帳」の出来る限りのクローンに作られています。"));
}

int ScreenPixelsPerInch(const TRichEdit& edit)
{
    const QScreen* screen = edit.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 96;
    const long ppi = std::lround(screen->logicalDotsPerInch());
    return ppi > 0 ? static_cast<int>(ppi) : 96;
}

QString CutFontName(const QString& name, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype length = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate() ? 2 : 1;
        bytes += static_cast<int>(toCodePage(name.mid(end, length)).size());
        if (bytes > maxBytes)
            break;
        end += length;
    }
    return name.left(end);
}

void GreetOnFirstRun(TApplication& app)
{
    if (RegIni && RegIni->ReadBool(Settings::Section, QStringLiteral("First?"), true))
        ShowGreeting(app);
}

void ApplyStoredSettings(QAction* wordWrap1, TRichEdit& edit)
{
    if (!RegIni)
        return;
    TRegIniFile& ini = *RegIni;
    const QString& s = Settings::Section;

    const bool wrap = ini.ReadBool(s, QStringLiteral("Return"), true);
    if (wordWrap1 != nullptr)
        wordWrap1->setChecked(wrap);
    edit.SetWordWrap(wrap);

    const int ppi = ScreenPixelsPerInch(edit);
    auto change = [&edit](auto&& apply) {
        EditorFont font = edit.Font();
        apply(font);
        edit.SetFont(font);
    };
    const QString name = ini.ReadString(s, QStringLiteral("FontName"), QStringLiteral("FixedSys"));
    if (!name.isEmpty())
        change([&](EditorFont& f) { f.name = CutFontName(name); });
    const std::int32_t charset = ini.ReadInteger(s, QStringLiteral("FontCharset"), SHIFTJIS_CHARSET);
    change([&](EditorFont& f) { f.charset = charset & 0xFF; });
    const std::int32_t size = ini.ReadInteger(s, QStringLiteral("FontSize"), 12);
    change([&](EditorFont& f) { f.setSize(size, ppi); });
    const std::int32_t color = ini.ReadInteger(s, QStringLiteral("FontColor"), clWindowText);
    change([&](EditorFont& f) { f.color = color; });

    change([](EditorFont& f) { f.bold = f.italic = f.underline = f.strikeOut = false; });
    const struct {
        QChar letter;
        bool EditorFont::*style;
    } styles[] = {{u'B', &EditorFont::bold}, {u'I', &EditorFont::italic}, {u'U', &EditorFont::underline},
                  {u'S', &EditorFont::strikeOut}};
    for (const auto& [letter, style] : styles)
        if (ini.ReadString(s, QStringLiteral("FontStyle"), QString()).contains(letter))
            change([style = style](EditorFont& f) { f.*style = true; });
}

void WriteSettings(const TRichEdit& edit)
{
    if (!RegIni)
        return;
    TRegIniFile& ini = *RegIni;
    const QString& s = Settings::Section;
    const EditorFont& font = edit.Font();
    ini.WriteBool(s, QStringLiteral("First?"), false);
    ini.WriteBool(s, QStringLiteral("Return"), edit.WordWrap());
    ini.WriteString(s, QStringLiteral("FontName"), font.name);
    ini.WriteInteger(s, QStringLiteral("FontCharset"), font.charset & 0xFF);
    ini.WriteInteger(s, QStringLiteral("FontSize"), font.size(ScreenPixelsPerInch(edit)));
    ini.WriteInteger(s, QStringLiteral("FontColor"), font.color);
    QString letters;
    if (font.bold)
        letters += u'B';
    if (font.italic)
        letters += u'I';
    if (font.underline)
        letters += u'U';
    if (font.strikeOut)
        letters += u'S';
    ini.WriteString(s, QStringLiteral("FontStyle"), letters);
    RegIni->Free();
    RegIni.reset();
}

} // namespace pomira
