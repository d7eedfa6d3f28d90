// The registry on Windows: values written and read back through the Win32 calls, their types as
// the system's own reg.exe lists them, and the failures the settings rely on.
#include "platform/Exception.h"
#include "platform/registry/SettingsFile.h"
#include "platform/registry/WinRegistry.h"
#include "platform/text/CodePage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

namespace pomira {
namespace {

// A key of its own under HKEY_CURRENT_USER\Software\Tarvix, removed with everything in it after the test.
class WinRegistryTest : public ::testing::Test {
protected:
    // Id128 writes the UUID as 32 hex digits without braces or hyphens. GoogleTest builds a new
    // fixture for each test, so two tests or two parallel runs do not share a key. Nothing is
    // created here; a test that needs the key calls createKey itself.
    WinRegistryTest() : key(QStringLiteral("Software\\Tarvix\\PomiraTest-") + QUuid::createUuid().toString(QUuid::Id128)) {}
    // Runs after a failed ASSERT too, and takes subkeys such as 設定 along. The result is ignored
    // because a test may end before the key exists.
    ~WinRegistryTest() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, key.toStdWString().c_str()); }

    // What the system itself finds under the key: the type and data of `name`, as RegGetValueW
    // gives them, without our conversions.
    std::pair<DWORD, std::wstring> stored(const QString& path, const QString& name) const
    {
        // Starts as REG_NONE's value; RegGetValueW fills it in on both calls.
        DWORD type = 0;
        DWORD size = 0;
        const std::wstring p = path.toStdWString();
        const std::wstring n = name.toStdWString();
        // With a null buffer this call only asks for the type and the size in bytes. RRF_NOEXPAND
        // leaves a text such as %TEMP% as it was stored and its type as REG_EXPAND_SZ.
        if (::RegGetValueW(HKEY_CURRENT_USER, p.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return {REG_NONE, {}};
        // The size counts bytes, terminator included, and the string counts wchar_t units: "12"
        // with its terminator is 6 bytes, so 3 units, plus one spare that stays zero.
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        ::RegGetValueW(HKEY_CURRENT_USER, p.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
        // Cuts at the first NUL, so the terminator does not take part in comparisons. For a
        // REG_MULTI_SZ this would leave the first string alone, and for binary data the text means
        // nothing; use the type there.
        data.resize(wcsnlen(data.c_str(), data.size()));
        return {type, data};
    }

    // `reg query` of the key, its output decoded from the console's code page (CP932 on Japanese Windows).
    QString regQuery(const QString& path) const
    {
        QProcess reg;
        reg.start(QStringLiteral("reg.exe"), {QStringLiteral("query"), QStringLiteral("HKCU\\") + path});
        // Waits at most a minute. The result is not checked here: if reg.exe fails to run, the
        // listing comes back without the expected lines and the caller's expectations fail.
        reg.waitForFinished(60000);
        const QByteArray out = reg.readAllStandardOutput();
        // Only 932 is told apart; under another OEM code page the output is read as UTF-8.
        const CodePage cp(::GetOEMCP() == 932 ? CodePage::Kind::Cp932 : CodePage::Kind::Utf8);
        return cp.toUnicode(std::string_view(out.constData(), static_cast<size_t>(out.size())));
    }

    // Relative to HKEY_CURRENT_USER, which is how both the WinRegistry calls and the raw Win32
    // calls take it.
    const QString key;
    WinRegistry registry;
};

TEST_F(WinRegistryTest, StringsAreStoredAsRegSzInUtf16AndReadBack)
{
    // Neither this subkey nor its parent exists yet, so createKey has to make the missing levels
    // in between as well.
    const QString path = key + QStringLiteral("\\設定");
    ASSERT_FALSE(registry.keyExists(path));
    ASSERT_TRUE(registry.createKey(path));
    EXPECT_TRUE(registry.keyExists(path));

    // Full-width letters, half-width katakana and 𠮷, which lies outside the BMP and needs a
    // surrogate pair in UTF-16, so a conversion that loses any of them shows.
    const QString text = QStringLiteral("ＭＳ 明朝 𠮷野 ｶﾀｶﾅ");
    ASSERT_TRUE(registry.setValue(path, QStringLiteral("FontName"), RegValue::string(text)));
    const auto [type, data] = stored(path, QStringLiteral("FontName"));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(QString::fromStdWString(data), text);

    // Asked for in lower case although it was written as "FontName": registry value names match
    // without regard to case.
    const std::optional<RegValue> back = registry.queryValue(path, QStringLiteral("fontname"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, RegValue::string(text));
}

TEST_F(WinRegistryTest, RegQueryListsTheValuesWithTheirTypes)
{
    ASSERT_TRUE(registry.createKey(key));
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("FontName"), RegValue::string(QStringLiteral("ＭＳ ゴシック"))));
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("FontSize"), RegValue::string(QStringLiteral("12"))));
    // reg.exe prints a REG_DWORD in hexadecimal, so 14 is looked for as 0xe below.
    ASSERT_TRUE(registry.setValue(key, QStringLiteral("Count"), RegValue::dword(14)));

    const QString listed = regQuery(key);
    // The columns are matched with \s+ because only the order of name, type and data matters, not
    // the width of the gaps.
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("FontName\\s+REG_SZ\\s+ＭＳ ゴシック")))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("FontSize\\s+REG_SZ\\s+12")))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("Count\\s+REG_DWORD\\s+0xe")))) << listed.toStdString();
}

TEST_F(WinRegistryTest, OtherTypesKeepTheirTypeAndBytes)
{
    ASSERT_TRUE(registry.createKey(key));
    // The lengths are given explicitly because the data holds NUL bytes. The MultiSz is UTF-8
    // here: 3 bytes for 一, a NUL, 3 for 二, a NUL and the closing NUL make 9.
    const RegValue values[] = {
        RegValue::dword(0x12345678),
        RegValue::qword(0x0102030405060708ull),
        {RegType::Binary, QByteArray("\x00\xFF\x10", 3)},
        RegValue::string(QStringLiteral("%TEMP%\\メモ"), RegType::ExpandSz),
        {RegType::MultiSz, QByteArray("一\0二\0\0", 9)},
    };
    int n = 0;
    for (const RegValue& value : values) {
        const QString name = QStringLiteral("v%1").arg(n++);
        ASSERT_TRUE(registry.setValue(key, name, value));
        // Compares type and data together; an empty optional, from a value that was not found,
        // compares unequal.
        EXPECT_EQ(registry.queryValue(key, name), value) << name.toStdString();
    }
    // v3 is the fourth entry, the ExpandSz text. The type is asked of the system itself, since a
    // mapping wrong in both directions would still pass the round trip above.
    EXPECT_EQ(stored(key, QStringLiteral("v3")).first, static_cast<DWORD>(REG_EXPAND_SZ));
}

TEST_F(WinRegistryTest, MissingKeysAndValuesFail)
{
    const QString missing = key + QStringLiteral("\\無い");
    EXPECT_FALSE(registry.keyExists(missing));
    EXPECT_FALSE(registry.queryValue(missing, QStringLiteral("x")).has_value());
    // A write needs an existing key: it reports failure instead of creating the path, so callers
    // must call createKey first.
    EXPECT_FALSE(registry.setValue(missing, QStringLiteral("x"), RegValue::string(QStringLiteral("1"))));
    EXPECT_FALSE(registry.keyExists(missing)) << "a write must not create the key";

    ASSERT_TRUE(registry.createKey(key));
    // The key now exists, so this failure comes from the missing value alone, unlike the one
    // above.
    EXPECT_FALSE(registry.queryValue(key, QStringLiteral("x")).has_value());
    EXPECT_TRUE(registry.keyExists(QString())) << "the empty path is HKEY_CURRENT_USER itself";
}

TEST_F(WinRegistryTest, SettingsFileWritesEveryValueAsTextAndReadsItsRules)
{
    std::unique_ptr<SettingsFile> settings = SettingsFile::create(key, registry);
    ASSERT_TRUE(settings->hasKey());
    // Both writes go into one batch, and the values are looked at only after writeBatch has
    // returned.
    settings->writeBatch(QStringLiteral("Settings"), [&] {
        settings->writeInteger(QStringLiteral("Settings"), QStringLiteral("FontSize"), 12);
        settings->writeBool(QStringLiteral("Settings"), QStringLiteral("Return"), true);
    });
    // writeInteger stores 12 as the REG_SZ text "12", not as a REG_DWORD; stored() checks this
    // without going through SettingsFile's own reading.
    EXPECT_EQ(stored(key + QStringLiteral("\\Settings"), QStringLiteral("FontSize")),
              (std::pair<DWORD, std::wstring>(REG_SZ, L"12")));
    EXPECT_EQ(settings->readInteger(QStringLiteral("Settings"), QStringLiteral("FontSize"), 0), 12);
    EXPECT_TRUE(settings->readBool(QStringLiteral("Settings"), QStringLiteral("Return"), false));

    // A number stored as REG_DWORD (as QSettings would write it) is a wrong data type.
    ASSERT_TRUE(registry.setValue(key + QStringLiteral("\\Settings"), QStringLiteral("FontColor"), RegValue::dword(255)));
    // The read has to throw rather than convert 255 or fall back to the default 0, so simply
    // returning counts as the failure.
    try {
        settings->readInteger(QStringLiteral("Settings"), QStringLiteral("FontColor"), 0);
        ADD_FAILURE() << "no error for a REG_DWORD";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'FontColor' のﾃﾞｰﾀ型が不正です"));
    }
}

} // namespace
} // namespace pomira
