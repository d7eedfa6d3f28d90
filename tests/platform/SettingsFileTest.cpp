// SettingsFile's reading and writing rules, on an in-memory registry.
#include "platform/dialogs/FontDialogService.h"
#include "platform/Exception.h"
#include "platform/registry/SettingsFile.h"
#include "platform/fakes/FakeRegistryService.h"

#include <gtest/gtest.h>

namespace pomira {
namespace {

// Checks how SettingsFile turns registry values into texts, integers and booleans and back, and
// which message it gives when the registry does not play along. Apart from the conversion table,
// which calls the static parseInteger directly, each test makes a fresh FakeRegistryService first
// and then a SettingsFile over it, whose constructor already tries to create the key. Values are
// planted with registry.put and read through the SettingsFile, or written through it and looked up
// with registry.find, so reading and writing are checked apart. Failures are compared by their
// exact message through errorOf.
const QString Key = QStringLiteral("Software\\Tarvix\\Pomira");
const QString Section = QStringLiteral("Settings");
const QString SectionPath = Key + QStringLiteral("\\Settings");

// Gives a null QString when nothing is thrown, so comparing with QString() checks for success.
// Something thrown that is not an Exception passes through and fails the test.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

TEST(SettingsFileTest, ConvertsIntegersAsAWhole)
{
    // nullopt means "no integer", as distinct from 0. Decimals must fit a signed 32-bit integer,
    // while hexadecimal is taken as a 32-bit pattern: 2147483648 is refused, but $80000000, the
    // same magnitude, gives the minimum, and 0xffffffff gives -1.
    const std::pair<const char16_t*, std::optional<std::int32_t>> cases[] = {
        {u"14", 14},
        {u" 14", 14},
        {u"   -14", -14},
        {u"+14", 14},
        {u"14 ", std::nullopt},
        {u"\t14", std::nullopt},
        {u"1 4", std::nullopt},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u"true", std::nullopt},
        {u"１４", std::nullopt}, // full-width digits are no digits
        {u"0x0E", 14},
        {u"0X0e", 14},
        {u"$E", 14},
        {u"$e", 14},
        {u"$", std::nullopt},
        {u"0x", std::nullopt},
        {u"0X", std::nullopt},
        {u" 0x0E", std::nullopt}, // only a leading "0x" becomes "$"
        {u"-$1", std::nullopt},
        {u"+$1", std::nullopt},
        {u"$-1", std::nullopt},
        {u"0x-1", std::nullopt},
        {u"00x1", std::nullopt},
        {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"$7FFFFFFF", 2147483647},
        {u"$80000000", std::numeric_limits<std::int32_t>::min()},
        {u"$FFFFFFFF", -1},
        {u"0xffffffff", -1},
        {u"$00000000FF", 255}, // leading zeros do not count against 32 bits
        {u"$100000000", std::nullopt},
        {u"0014", 14},
        {u"$G", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsFile::parseInteger(text), expected) << QString::fromUtf16(text).toStdString();
}

TEST(SettingsFileTest, ReadsDefaultsEmptyTextAndTexts)
{
    FakeRegistryService registry;
    SettingsFile ini(registry, Key);
    EXPECT_TRUE(ini.hasKey());
    EXPECT_TRUE(registry.keyExists(Key)); // created by the constructor
    // The section does not exist yet, so each reader has to hand back its default. 12 and true
    // differ from a plain zero result, which would otherwise pass unnoticed.
    EXPECT_EQ(ini.readString(Section, QStringLiteral("FontName"), QStringLiteral("FixedSys")), QStringLiteral("FixedSys"));
    EXPECT_EQ(ini.readInteger(Section, QStringLiteral("FontSize"), 12), 12);
    EXPECT_TRUE(ini.readBool(Section, QStringLiteral("Return"), true));

    registry.put(SectionPath, QStringLiteral("Text"), RegValue::string(QStringLiteral("ＭＳ 明朝")));
    registry.put(SectionPath, QStringLiteral("Expand"), RegValue::string(QStringLiteral("%HOME%\\x"), RegType::ExpandSz));
    // The length is given because the literal holds a zero byte. The text ends at the first one:
    // of the six bytes only "ab" is read.
    registry.put(SectionPath, QStringLiteral("Cut"), {RegType::Sz, QByteArray("ab\0cd\0", 6)});
    // Three bytes with no closing zero: the data's length has to end the text here.
    registry.put(SectionPath, QStringLiteral("Unterminated"), {RegType::Sz, QByteArray("abc")});
    // Data of length zero read as empty text whatever their type, even Dword and Binary, which
    // fail as soon as they hold bytes. The value exists, so the default is not used either.
    registry.put(SectionPath, QStringLiteral("EmptySz"), {RegType::Sz, QByteArray()});
    registry.put(SectionPath, QStringLiteral("EmptyDword"), {RegType::Dword, QByteArray()});
    registry.put(SectionPath, QStringLiteral("EmptyBinary"), {RegType::Binary, QByteArray()});
    // The second entry asks for "text" where "Text" was stored: value names match without regard
    // to case.
    const std::pair<const char*, QString> reads[] = {
        {"Text", QStringLiteral("ＭＳ 明朝")}, {"text", QStringLiteral("ＭＳ 明朝")},
        {"Expand", QStringLiteral("%HOME%\\x")}, // returned unexpanded
        {"Cut", QStringLiteral("ab")},           {"Unterminated", QStringLiteral("abc")},
        {"EmptySz", QString()},                  {"EmptyDword", QString()}, {"EmptyBinary", QString()},
        {"Missing", QStringLiteral("default")},
    };
    for (const auto& [name, expected] : reads)
        EXPECT_EQ(ini.readString(Section, QString::fromUtf8(name), QStringLiteral("default")), expected) << name;
    // The value is there, but empty text is no integer, so the caller's 7 comes back.
    EXPECT_EQ(ini.readInteger(Section, QStringLiteral("EmptyDword"), 7), 7);
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("Text"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(SettingsFileTest, NonTextDataFailWithTheValueName)
{
    FakeRegistryService registry;
    SettingsFile ini(registry, Key);
    // Settings keep numbers as text, so even readInteger refuses a real DWORD.
    registry.put(SectionPath, QStringLiteral("FontSize"), RegValue::dword(14));
    registry.put(SectionPath, QStringLiteral("Blob"), {RegType::Binary, QByteArray("\x01", 1)});
    registry.put(SectionPath, QStringLiteral("Multi"), {RegType::MultiSz, QByteArray("a\0\0", 3)});
    registry.put(SectionPath, QStringLiteral("Big"), RegValue::qword(1));
    for (const char* name : {"FontSize", "Blob", "Multi", "Big"}) {
        const QString ident = QString::fromUtf8(name);
        // The half-width kana are part of the message and have to match exactly.
        const QString expected = u'\'' + ident + QStringLiteral("' のﾃﾞｰﾀ型が不正です");
        EXPECT_EQ(errorOf([&] { ini.readString(Section, ident, QString()); }), expected);
        // A wrong type is an error, not a missing value: the default must not hide it.
        EXPECT_EQ(errorOf([&] { ini.readInteger(Section, ident, 0); }), expected);
        EXPECT_EQ(errorOf([&] { ini.readBool(Section, ident, true); }), expected);
    }
}

// A read asks for the size first and for the data second. The afterQuery hook changes the value
// between the two: against the five characters of "Serif", the ten of "Sans Serif" no longer fit,
// while the single "S" does.
TEST(SettingsFileTest, DataThatVanishOrGrowBetweenTheTwoLooksFailToRead)
{
    enum class Change { Grow, Vanish, Shrink };
    for (const Change change : {Change::Grow, Change::Vanish, Change::Shrink}) {
        FakeRegistryService registry;
        SettingsFile ini(registry, Key);
        registry.put(SectionPath, QStringLiteral("FontName"), RegValue::string(QStringLiteral("Serif")));
        // Another copy of the program changes the value right after the size query.
        registry.afterQuery = [change](FakeRegistryService& r, QStringView, QStringView) {
            r.afterQuery = nullptr;
            RegistryKey& key = *r.root.find(SectionPath);
            if (change == Change::Vanish)
                key.removeValue(u"FontName");
            else
                key.setValue(QStringLiteral("FontName"),
                             RegValue::string(change == Change::Grow ? QStringLiteral("Sans Serif") : QStringLiteral("S")));
        };
        const QString error = errorOf([&] { ini.readString(Section, QStringLiteral("FontName"), QString()); });
        if (change == Change::Shrink)
            EXPECT_EQ(error, QString()); // what is left fits in the space that the size query gave
        else
            EXPECT_EQ(error, QStringLiteral("'FontName' の取得に失敗しました"));
    }
}

TEST(SettingsFileTest, WritesTextsAndNamesTheFailure)
{
    FakeRegistryService registry;
    SettingsFile ini(registry, Key);
    EXPECT_FALSE(registry.keyExists(SectionPath)); // the section appears with the first write
    ini.writeBool(Section, QStringLiteral("First?"), false);
    ini.writeBool(Section, QStringLiteral("Return"), true);
    // Written as signed decimal. -2147483640 lies just above the 32-bit minimum, so parseInteger's
    // range takes it back.
    ini.writeInteger(Section, QStringLiteral("FontColor"), DialogFont::WindowTextColor);
    ini.writeInteger(Section, QStringLiteral("Zero"), 0);
    // A null QString is stored as an empty text; the value is neither skipped nor removed.
    ini.writeString(Section, QStringLiteral("FontStyle"), QString());
    // Booleans and integers also go in as Sz texts, since the readers refuse a Dword.
    const std::pair<const char*, RegValue> expected[] = {
        {"First?", RegValue::string(QStringLiteral("0"))},
        {"Return", RegValue::string(QStringLiteral("1"))},
        {"FontColor", RegValue::string(QStringLiteral("-2147483640"))},
        {"Zero", RegValue::string(QStringLiteral("0"))},
        {"FontStyle", {RegType::Sz, QByteArray("", 1)}}, // the text and one zero byte
    };
    for (const auto& [name, value] : expected) {
        // ASSERT ends the test on a missing value, before the next line dereferences the pointer.
        ASSERT_NE(registry.find(SectionPath, QString::fromUtf8(name)), nullptr) << name;
        EXPECT_EQ(*registry.find(SectionPath, QString::fromUtf8(name)), value) << name;
    }

    // The section exists by now, so it is setting the value that fails, and the message names the
    // value.
    registry.refuseValue = QStringLiteral("FontSize");
    EXPECT_EQ(errorOf([&] { ini.writeInteger(Section, QStringLiteral("FontSize"), 12); }),
              QStringLiteral("'FontSize' の設定に失敗しました"));
    // "Other" has no key yet, so the write has to create it first. That step fails, and the
    // message names the section instead of the value "a".
    registry.refuseCreate = true;
    EXPECT_EQ(errorOf([&] { ini.writeString(QStringLiteral("Other"), QStringLiteral("a"), QStringLiteral("b")); }),
              QStringLiteral("ｷｰ Other の作成に失敗しました"));
}

TEST(SettingsFileTest, WithoutItsKeySectionsResolveUnderTheRoot)
{
    FakeRegistryService registry;
    // Planted directly under the root, without the Key prefix.
    registry.put(u"Settings", QStringLiteral("FontSize"), RegValue::string(QStringLiteral("20")));
    // Has to be set before the constructor runs, because that is where the key is created. The
    // refusal does not throw; it only shows in hasKey().
    registry.refuseCreate = true;
    SettingsFile ini(registry, Key);
    EXPECT_FALSE(ini.hasKey());
    EXPECT_FALSE(registry.keyExists(Key));
    // 20 instead of the default 12 proves that the section was looked up under the root.
    EXPECT_EQ(ini.readInteger(Section, QStringLiteral("FontSize"), 12), 20);
    // Creation works again, but the SettingsFile does not retry its key: the write below still
    // lands under the root, and Key stays absent.
    registry.refuseCreate = false;
    ini.writeString(Section, QStringLiteral("FontName"), QStringLiteral("Serif"));
    EXPECT_EQ(*registry.find(u"Settings", u"FontName"), RegValue::string(QStringLiteral("Serif")));
    EXPECT_FALSE(registry.keyExists(Key));
}

} // namespace
} // namespace pomira
