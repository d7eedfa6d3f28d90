// Start-up and close with the settings store on Windows, in the registry itself: the greeting, the
// seven REG_SZ values as the system reads them, and a value of the wrong type.
#include "settings/SettingsStore.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/registry/WinRegistry.h"

#include <QAction>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

#include <map>

namespace pomira {
namespace {

// The real registry with the program's key moved under a key of the test's own, so that the
// settings of the program itself stay as they are.
class MovedKeyRegistry : public RegistryService {
public:
    explicit MovedKeyRegistry(QString base) : base_(std::move(base)) {}

    bool keyExists(QStringView path) override { return real_.keyExists(moved(path)); }
    bool createKey(QStringView path) override { return real_.createKey(moved(path)); }
    std::optional<RegValue> queryValue(QStringView path, QStringView name) override
    {
        return real_.queryValue(moved(path), name);
    }
    bool setValue(QStringView path, QStringView name, const RegValue& value) override
    {
        return real_.setValue(moved(path), name, value);
    }
    // Batches carry no path, so these two go straight through; the writes between them are still
    // moved one by one.
    void beginBatch() override { real_.beginBatch(); }
    bool commitBatch() override { return real_.commitBatch(); }

    // With base `B`, `Software\X` becomes `B\Software\X`. An empty path gives `B` itself, without
    // a trailing backslash.
    QString moved(QStringView path) const { return path.isEmpty() ? base_ : base_ + u'\\' + path.toString(); }

private:
    QString base_;
    WinRegistry real_;
};

// Each test builds its own fixture, hence its own base key, and starts with no stored settings.
// Members are built in declaration order: `base` must stand before `registry`, and `messages`
// before `application`.
class WinRegistrySettings : public ::testing::Test {
protected:
    WinRegistrySettings()
    {
        application.setTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
        // A QAction reports itself unchecked until it is checkable, whatever state it is given.
        wordWrap.setCheckable(true);
    }
    // Removes the base key with everything below it. The result is ignored, since a test may end
    // before any key was made.
    ~WinRegistrySettings() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, base.toStdWString().c_str()); }

    // Runs the start-up steps in order on the shared store; false when one of them fails, as with
    // a value of the wrong type.
    bool startUp()
    {
        return application.guard([&] {
            store.open(&registry);
            store.greetOnFirstRun(application);
            store.apply(&wordWrap, edit);
        });
    }
    // Writes through the registry that startUp() opened, so startUp() must run first, even if it
    // then fails.
    bool close() { return application.guard([&] { store.write(edit); }); }

    // The Settings key's values as RegEnumValueW lists them: text for REG_SZ, else "<type N>".
    std::map<std::string, std::string> stored() const
    {
        std::map<std::string, std::string> values;
        HKEY key = nullptr;
        // This call goes past MovedKeyRegistry, so the base must be put in front here. A key that
        // doesn't open gives an empty map.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, registry.moved(SettingsPath).toStdWString().c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // RegEnumValueW overwrites both lengths, so they are set afresh for each value. The
            // name's length counts characters, the data's counts bytes.
            DWORD nameLength = 256;
            wchar_t data[1024];
            DWORD size = sizeof data;
            DWORD type = 0;
            if (::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
                ERROR_SUCCESS)
                break;
            const std::string n = QString::fromWCharArray(name, static_cast<int>(nameLength)).toStdString();
            // A REG_DWORD shows as "<type 4>", so a number of the wrong type can't pass for its
            // text.
            values[n] = type == REG_SZ ? QString::fromWCharArray(data).toStdString() : "<type " + std::to_string(type) + ">";
        }
        ::RegCloseKey(key);
        return values;
    }

    const QString SettingsPath = QStringLiteral("Software\\Tarvix\\Pomira\\Settings");
    // Id128 gives 32 hex digits without braces or hyphens; a new id per fixture keeps concurrent
    // runs apart.
    const QString base = QStringLiteral("Software\\Tarvix\\PomiraTest-") + QUuid::createUuid().toString(QUuid::Id128);
    MovedKeyRegistry registry{base};
    FakeMessageService messages;
    Application application{messages};
    QAction wordWrap;
    SettingsStore store;
    VerticalTextEdit edit;
};

TEST_F(WinRegistrySettings, FirstStartGreetsAndTheCloseWritesSevenStrings)
{
    ASSERT_TRUE(startUp());
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"));
    EXPECT_FALSE(registry.keyExists(SettingsPath)); // only the first close makes it

    ASSERT_TRUE(close());
    const std::map<std::string, std::string> firstClose = {
        {"First?", "0"},    {"Return", "1"},           {"FontName", "FixedSys"}, {"FontCharset", "128"},
        {"FontSize", "12"}, {"FontColor", "-2147483640"}, {"FontStyle", ""}};
    // The whole map is compared, so an extra value fails as surely as a missing one or one that
    // isn't REG_SZ.
    EXPECT_EQ(stored(), firstClose);

    messages.shown.clear();
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(messages.shown.empty()); // greeted once
}

TEST_F(WinRegistrySettings, StoredJapaneseFontComesBackFromTheRegistry)
{
    ASSERT_TRUE(startUp());
    // Starts from the current font, so only the name and the bold flag differ from what start-up
    // set.
    EditorFont font = edit.editorFont();
    font.name = QStringLiteral("ＭＳ 明朝");
    font.bold = true;
    edit.setEditorFont(font);
    ASSERT_TRUE(close());
    EXPECT_EQ(stored().at("FontName"), QStringLiteral("ＭＳ 明朝").toStdString());
    EXPECT_EQ(stored().at("FontStyle"), "B");

    // A new editor and store hold nothing from the first pair, so the font can only come from the
    // registry.
    VerticalTextEdit again;
    SettingsStore second;
    ASSERT_TRUE(application.guard([&] {
        second.open(&registry);
        second.apply(&wordWrap, again);
    }));
    EXPECT_EQ(again.editorFont().name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_TRUE(again.editorFont().bold);
}

TEST_F(WinRegistrySettings, NumberStoredAsDwordStopsStartUpAndTheCloseWritesItAsText)
{
    ASSERT_TRUE(registry.createKey(SettingsPath));
    // Marks the first run as done; otherwise greeting boxes would add to the single error box
    // counted below.
    ASSERT_TRUE(registry.setValue(SettingsPath, QStringLiteral("First?"), RegValue::string(QStringLiteral("0"))));
    ASSERT_TRUE(registry.setValue(SettingsPath, QStringLiteral("FontSize"), RegValue::dword(14)));
    EXPECT_FALSE(startUp());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'FontSize' のﾃﾞｰﾀ型が不正です."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);

    // The failed start-up left the editor at size 12, so the close replaces the DWORD 14 with the
    // text "12".
    ASSERT_TRUE(close());
    EXPECT_EQ(stored().at("FontSize"), "12");
}

} // namespace
} // namespace pomira
