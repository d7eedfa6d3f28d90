// Reading and writing the hive file's REGEDIT4 text.
#include "platform/registry/RegFileFormat.h"

#include <gtest/gtest.h>

#include <random>

namespace pomira {
namespace {

// Goes by path to the key, then by name to the value. A path with no key gives null rather than a
// dereference. Paths start below HKEY_CURRENT_USER, and an empty name asks for the key's default
// value, the one the file writes as @.
const RegValue* valueAt(const RegistryKey& root, const char* path, const char* name)
{
    const RegistryKey* key = root.find(QString::fromUtf8(path));
    return key == nullptr ? nullptr : key->value(QString::fromUtf8(name));
}

TEST(RegFileFormat, ReadsEveryValueKind)
{
    // The text starts with a UTF-8 byte order mark and has CRLF line ends. The parser must take
    // both, though serialize() writes neither.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "\r\n"
                             "; a comment\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\r\n"
                             "\"FontName\"=\"ＭＳ 明朝\"\r\n"
                             "\"Quote\\\"Back\\\\\"=\"say \\\"hi\\\" C:\\\\x\"\r\n"
                             "\"Size\"=dword:0000000E\r\n"
                             "@=\"default\"\r\n"
                             "\"Path\"=hex(2):25,41,25,00\r\n"
                             "\"Blob\"=hex:01,02,\\\r\n"
                             "  ff,  0a\r\n"
                             "\"Multi\"=hex(7):61,00,62,00,00\r\n"
                             "\"Big\"=hex(b):01,00,00,00,00,00,00,80\r\n"
                             "\"Nothing\"=hex(0):\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Empty]\r\n";
    const auto result = RegFileFormat::parse(text);
    // An assertion, not an expectation: the next line dereferences the root, which a failed parse
    // need not supply.
    ASSERT_TRUE(result.ok()) << result.error.toStdString() << " line " << result.line;
    const RegistryKey& root = *result.root;
    const char* settings = "software\\TARVIX\\Pomira\\Settings"; // found without regard to case
    EXPECT_EQ(*valueAt(root, settings, "FontName"), RegValue::string(QStringLiteral("ＭＳ 明朝")));
    EXPECT_EQ(*valueAt(root, settings, "Quote\"Back\\"), RegValue::string(QStringLiteral("say \"hi\" C:\\x")));
    // The digits are hexadecimal and may be upper case: 0000000E is 14. The name is found as
    // "size" though the file says "Size".
    EXPECT_EQ(*valueAt(root, settings, "size"), RegValue::dword(14));
    EXPECT_EQ(*valueAt(root, settings, ""), RegValue::string(QStringLiteral("default")));
    // hex(2) keeps its bytes as they are, so the final 00 counts as data. The size 4 is spelled
    // out because a plain literal would stop at that NUL.
    EXPECT_EQ(*valueAt(root, settings, "Path"), (RegValue{RegType::ExpandSz, QByteArray("%A%\0", 4)}));
    // A backslash after a comma joins the next line to this one, and the blanks before and between
    // the bytes are skipped: four bytes come from two lines.
    EXPECT_EQ(*valueAt(root, settings, "Blob"), (RegValue{RegType::Binary, QByteArray("\x01\x02\xff\x0a", 4)}));
    // The strings "a" and "b" each end with a NUL and one more NUL ends the list, so five bytes.
    // Characters take one byte here, not two as in UTF-16.
    EXPECT_EQ(*valueAt(root, settings, "Multi"), (RegValue{RegType::MultiSz, QByteArray("a\0b\0\0", 5)}));
    // The bytes run from the lowest to the highest: 01 comes first and gives the last digit, 80
    // comes last and gives the top bit.
    EXPECT_EQ(*valueAt(root, settings, "Big"), RegValue::qword(0x8000000000000001ull));
    // Nothing after the colon is valid for hex data and means zero bytes; an empty dword is
    // refused in the next test.
    EXPECT_EQ(*valueAt(root, settings, "Nothing"), (RegValue{RegType::None, QByteArray()}));
    ASSERT_NE(root.find(u"Empty"), nullptr);
    EXPECT_TRUE(root.find(u"Empty")->values().empty());
    // No header names this key by itself. Reading the longer Settings path has to make the keys on
    // the way.
    EXPECT_NE(root.find(u"Software\\Tarvix"), nullptr);
}

TEST(RegFileFormat, RejectsWhatItWouldNotHaveWritten)
{
    // A valid beginning with a key open, so that a case built on it fails by its value line and
    // not for want of a header or key.
    const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n";
    // HKEY_CURRENT_USERS begins with the accepted root name, so comparing just the prefix would
    // let it through. The NUL case passes its length, 10, because a std::string made from the bare
    // literal would end at the NUL and test an unterminated text instead.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"other header", "Windows Registry Editor Version 5.00\n"},
        {"value before a key", "REGEDIT4\n\"a\"=\"b\"\n"},
        {"other root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n"},
        {"root prefix only", "REGEDIT4\n[HKEY_CURRENT_USERS\\A]\n"},
        {"key deletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n"},
        {"empty path component", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n"},
        {"trailing backslash", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\]\n"},
        {"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n"},
        {"value deletion", head + "\"a\"=-\n"},
        {"unknown escape", head + "\"a\"=\"\\n\"\n"},
        {"unterminated text", head + "\"a\"=\"abc\n"},
        {"text after the value", head + "\"a\"=\"abc\" x\n"},
        {"missing =", head + "\"a\" \"b\"\n"},
        {"empty quoted name", head + "\"\"=\"b\"\n"},
        {"dword too long", head + "\"a\"=dword:000000001\n"},
        {"dword not hex", head + "\"a\"=dword:0000000g\n"},
        {"dword empty", head + "\"a\"=dword:\n"},
        {"three hex digits", head + "\"a\"=hex:001\n"},
        {"trailing comma", head + "\"a\"=hex:01,\n"},
        {"double comma", head + "\"a\"=hex:01,,02\n"},
        {"continuation without comma", head + "\"a\"=hex:01\\\n 02\n"},
        {"continuation at the end", head + "\"a\"=hex:01,\\\n"},
        {"bad type", head + "\"a\"=hex(q):01\n"},
        {"unknown data", head + "\"a\"=str:abc\n"},
        {"stray line", head + "abc\n"},
        {"NUL byte", head + std::string("\"a\"=\"b\0c\"\n", 10)},
        {"invalid UTF-8", head + "\"a\"=\"\xff\xfe\"\n"},
        {"control character in text", head + "\"a\"=\"a\x01\"\n"},
    };
    for (const auto& [what, text] : cases) {
        const auto result = RegFileFormat::parse(text);
        EXPECT_FALSE(result.ok()) << what;
        EXPECT_FALSE(result.error.isEmpty()) << what;
    }
}

TEST(RegFileFormat, WritesTheExportSyntax)
{
    RegistryKey root;
    // create() makes the missing keys along the path and returns the last one. The three parents
    // therefore appear in the output with headers of their own.
    RegistryKey& settings = *root.create(u"Software\\Tarvix\\Pomira\\Settings");
    settings.setValue(QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    settings.setValue(QStringLiteral("FontStyle"), RegValue::string(QString()));
    settings.setValue(QStringLiteral("Back\\"), RegValue::string(QStringLiteral("\"q\"")));
    settings.setValue(QStringLiteral("FontSize"), RegValue::dword(14));
    // A line break cannot stand inside a quoted text. This value is written as hex(1) instead:
    // 61,0a,62 for the characters and 00 for the terminator.
    settings.setValue(QStringLiteral("Lines"), RegValue::string(QStringLiteral("a\nb")));
    root.create(u"Empty");
    // Keys and values come out in the order they were added, not sorted: Software precedes Empty,
    // and FontSize follows Back\. A parent's header comes before its children's, and 14 is padded
    // to eight lower-case digits.
    EXPECT_EQ(RegFileFormat::serialize(root), "REGEDIT4\n\n"
                                              "[HKEY_CURRENT_USER\\Software]\n\n"
                                              "[HKEY_CURRENT_USER\\Software\\Tarvix]\n\n"
                                              "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira]\n\n"
                                              "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n"
                                              "\"First?\"=\"0\"\n"
                                              "\"FontStyle\"=\"\"\n"
                                              "\"Back\\\\\"=\"\\\"q\\\"\"\n"
                                              "\"FontSize\"=dword:0000000e\n"
                                              "\"Lines\"=hex(1):61,0a,62,00\n\n"
                                              "[HKEY_CURRENT_USER\\Empty]\n\n");
}

TEST(RegFileFormat, LongHexDataIsContinuedOnNextLines)
{
    RegistryKey root;
    // A hundred bytes need 299 characters with their commas, far more than one line may hold.
    root.create(u"K")->setValue(QStringLiteral("b"), RegValue{RegType::Binary, QByteArray(100, '\x5a')});
    const std::string text = RegFileFormat::serialize(root);
    EXPECT_NE(text.find(",\\\n  5a"), std::string::npos);
    // Measures each line without its newline. The text ends with a newline, so the last line is
    // measured too before find() returns npos and ends the loop.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u);
    const auto back = RegFileFormat::parse(text);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.root->sameAs(root));
}

// Random trees with awkward names and every kind of data come back exactly.
TEST(RegFileFormat, RandomTreesRoundTrip)
{
    // The seed is fixed and the standard defines this generator's sequence, so a failing tree
    // turns up again on the next run.
    std::mt19937 random(20261220);
    // Most pieces mean something in the file's syntax, where missing quoting would show. The
    // others take several bytes in UTF-8, and the last is a surrogate pair in a QString.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("\\"), QStringLiteral("\""),
                              QStringLiteral("]"), QStringLiteral("["), QStringLiteral(" "), QStringLiteral("="),
                              QStringLiteral("日本"), QStringLiteral("ｱ"), QStringLiteral("@"), QStringLiteral(";"),
                              QString::fromUcs4(U"\U0001F600", 1)};
    // Joins one to six pieces, so the name is not empty.
    const auto name = [&](bool key) {
        QString n;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) {
            QString piece = pieces[random() % std::size(pieces)];
            // A backslash separates the keys of a path, so a key name cannot contain one. Value
            // names may, and keep it.
            if (key && piece == QStringLiteral("\\"))
                piece = QStringLiteral("k");
            n += piece;
        }
        return n;
    };
    const std::uint32_t types[] = {RegType::None, RegType::Sz, RegType::ExpandSz, RegType::Binary,
                                   RegType::Dword, RegType::MultiSz, RegType::Qword, 0x12345678u};
    for (int round = 0; round < 200; ++round) {
        RegistryKey root;
        // The root is in the list, so it can receive values as well. The pointers are kept while
        // siblings are added, which relies on createSubkey() not moving keys it has already
        // returned.
        std::vector<RegistryKey*> keys{&root};
        // Each key goes below any earlier one, so a tree may be six siblings, a chain six deep or
        // something between.
        for (int k = 0; k < 6; ++k)
            keys.push_back(&keys[random() % keys.size()]->createSubkey(name(true)));
        for (int v = 0; v < 12; ++v) {
            RegValue value;
            value.type = types[random() % std::size(types)];
            // The length, 0 to 39, ignores the type. A Dword may thus have 7 bytes, or an Sz no
            // terminator; such data does not fit the plain form and must still survive.
            const int length = static_cast<int>(random() % 40);
            if (value.type == RegType::Sz && random() % 2) {
                value = RegValue::string(name(false));
            } else {
                for (int i = 0; i < length; ++i)
                    value.data.append(static_cast<char>(random() % 256));
            }
            // About one value in eight gets the empty name, which is the key's default value.
            keys[random() % keys.size()]->setValue(random() % 8 ? name(false) : QString(), value);
        }
        const std::string text = RegFileFormat::serialize(root);
        const auto back = RegFileFormat::parse(text);
        ASSERT_TRUE(back.ok()) << back.error.toStdString() << " line " << back.line << "\n" << text;
        EXPECT_TRUE(back.root->sameAs(root)) << text;
        // Writing the tree that was read must give the same bytes, so the order of keys and values
        // has to survive too.
        EXPECT_EQ(RegFileFormat::serialize(*back.root), text);
    }
}

TEST(RegFileFormat, CopesWithHugeAndDeepInput)
{
    // A megabyte-long text value.
    const std::string big(1 << 20, 'x');
    auto result = RegFileFormat::parse("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"" + big + "\"\n");
    ASSERT_TRUE(result.ok());
    // The added one is the terminating NUL: 1048576 characters are stored as 1048577 bytes.
    EXPECT_EQ(result.root->find(u"A")->value(u"v")->data.size(), static_cast<qsizetype>(big.size() + 1));

    // Deeper than the registry allows: refused, not recursed into.
    std::string deep = "REGEDIT4\n[HKEY_CURRENT_USER";
    for (int i = 0; i < 100000; ++i)
        deep += "\\k";
    EXPECT_FALSE(RegFileFormat::parse(deep + "]\n").ok());

    // Many siblings and many values are found by index, not by scanning.
    std::string wide = "REGEDIT4\n";
    for (int i = 0; i < 50000; ++i)
        wide += "[HKEY_CURRENT_USER\\k" + std::to_string(i) + "]\n\"v" + std::to_string(i) + "\"=dword:1\n";
    result = RegFileFormat::parse(wide);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.root->subkeys().size(), 50000u);
    // The capitals show that the lookup ignores case in a large tree too, for keys and for values.
    EXPECT_EQ(*result.root->find(u"K49999")->value(u"V49999"), RegValue::dword(1));
}

} // namespace
} // namespace pomira
