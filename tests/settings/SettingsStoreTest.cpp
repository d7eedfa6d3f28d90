// Start-up and close with the settings store, on a hive file in a temporary folder.
#include "settings/SettingsStore.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/FileRegistry.h"
#include "platform/desktop/Application.h"
#include "platform/fonts/ScreenResolution.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/fakes/FakeRegistryService.h"
#include "tests/support/TempDir.h"
#include "tests/support/VerticalFlow.h"

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace pomira {
namespace {

using test::TempDir;

// The same key in two spellings: the registry calls take the path below HKEY_CURRENT_USER, the
// hive file names the root as well. Change both together.
const QString SettingsPath = QStringLiteral("Software\\Tarvix\\Pomira\\Settings");
const char* const SettingsKeyLine = "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n";

// Holds the pieces a start and a close need, without a main window. A test seeds the hive, calls
// startUp(), changes the editor if it wants to, calls close() and compares stored() with what it
// expects.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest()
    {
        application.setTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
        // The menu item starts checked, so a start that turns wrapping off has something to
        // change.
        wordWrap1.setCheckable(true);
        wordWrap1.setChecked(true);
    }

    // The hive holds the Settings key with these value lines.
    void seed(const std::string& valueLines)
    {
        // The whole file is given, header included, so each case in a loop starts from its own
        // lines and not from what an earlier close left.
        dir.write("hkcu.reg", std::string("REGEDIT4\n\n") + SettingsKeyLine + valueLines);
    }

    // Start-up steps 5 to 7 as the main window runs them; false when one failed.
    bool startUp(RegistryService* registry = nullptr)
    {
        // The order matters: the greeting and the settings are read through the store that open()
        // sets up. An error in one step skips the later ones, and guard shows it in a box and
        // returns false.
        return application.guard([&] {
            store.open(registry != nullptr ? registry : &hive);
            store.greetOnFirstRun(application);
            store.apply(&wordWrap1, edit);
        });
    }
    // Only the editor is handed over, so the wrap setting written comes from edit and not from the
    // menu item.
    bool close() { return application.guard([&] { store.write(edit); }); }

    // The values of the Settings key, as texts; a value of another type shows as "<type N>".
    std::map<std::string, std::string> stored()
    {
        // Parses the file itself instead of asking `hive`, so it shows what really reached the
        // disk.
        std::map<std::string, std::string> values;
        const auto parsed = RegFileFormat::parse(TempDir::read(hivePath));
        EXPECT_TRUE(parsed.ok());
        // EXPECT_TRUE does not stop the function, so it has to leave here before using the parsed
        // root.
        if (!parsed.ok())
            return values;
        const RegistryKey* key = parsed.root->find(SettingsPath);
        if (key == nullptr)
            return values;
        // A string's data ends with a NUL, which is cut off here. A string stored without one is
        // shown as a type too, so it cannot pass for a proper text.
        for (const auto& [name, value] : key->values())
            values[name.toStdString()] = value.type == RegType::Sz && value.data.endsWith('\0')
                ? value.data.first(value.data.size() - 1).toStdString()
                : "<type " + std::to_string(value.type) + ">";
        return values;
    }

    // The hive files kept aside in the folder.
    std::vector<std::string> keptAside() const
    {
        // Matches names that begin with the prefix, so the live hive and its lock file are not
        // counted.
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("hkcu.reg.broken-", 0) == 0)
                kept.push_back(entry.path().string());
        return kept;
    }
    static QString keptAsideText(const std::string& aside)
    {
        return u"設定ﾌｧｲﾙを読み取れなかったため、"_qs + QString::fromStdString(aside) + u" に名前を変えて残しました。"_qs;
    }

    std::vector<QString> texts() const
    {
        std::vector<QString> t;
        for (const auto& box : messages.shown)
            t.push_back(box.text);
        return t;
    }

    // The order of declaration matters: the path comes from dir, hive from the path, and
    // application refers to messages. Members are built in this order and destroyed in reverse.
    TempDir dir;
    std::string hivePath = dir.file("hkcu.reg");
    FileRegistry hive{hivePath};
    FakeMessageService messages;
    Application application{messages};
    QAction wordWrap1;
    SettingsStore store;
    VerticalTextEdit edit;
};

// One message box per entry, in this order.
const std::vector<QString> Greeting = {QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"),
                                       QStringLiteral("そんな貴方にこの「ポミラ」"),
                                       QStringLiteral("「メモ帳」の出来る限りのクローンに作られています。")};

// What a close writes when the settings are all defaults. Other tests copy it and change only the
// entries they expect to differ. FontStyle is empty because no style is set.
const std::map<std::string, std::string> FirstClose = {
    {"First?", "0"},   {"Return", "1"},           {"FontName", "FixedSys"}, {"FontCharset", "128"},
    {"FontSize", "12"}, {"FontColor", "-2147483640"}, {"FontStyle", ""}};

TEST_F(SettingsStoreTest, FirstStartGreetsAndTheFirstCloseWritesTheSevenValues)
{
    // The font sizes in these tests are worked out at 96 dots per inch; at another resolution the
    // expected heights would not hold.
    ASSERT_EQ(ScreenResolution::logicalDotsPerInch(), 96);
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(hive.keyExists(u"Software\\Tarvix\\Pomira"));
    EXPECT_FALSE(hive.keyExists(SettingsPath)); // only the first close makes it
    EXPECT_EQ(texts(), Greeting);
    for (const auto& box : messages.shown) {
        EXPECT_EQ(box.caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));
        EXPECT_EQ(box.icon, MessageIcon::None);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }
    // With no stored values the editor keeps its default font, and wrapping is on.
    EXPECT_EQ(edit.editorFont(), EditorFont());
    EXPECT_TRUE(edit.wordWrap());
    EXPECT_TRUE(wordWrap1.isChecked());

    ASSERT_TRUE(close());
    // A successful write also closes the store; after a failed one it stays open, as later tests
    // check.
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(stored(), FirstClose);
    const std::string text = TempDir::read(hivePath);
    // The map compared above is sorted by name, so the order in which the values are written is
    // checked here on the raw text.
    EXPECT_NE(text.find(std::string(SettingsKeyLine) + "\"First?\"=\"0\"\n\"Return\"=\"1\"\n\"FontName\"=\"FixedSys\"\n"
                        "\"FontCharset\"=\"128\"\n\"FontSize\"=\"12\"\n\"FontColor\"=\"-2147483640\"\n\"FontStyle\"=\"\"\n"),
              std::string::npos)
        << text;

    messages.shown.clear();
    // The same store object is opened again, now on the hive with "First?" set to "0".
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(messages.shown.empty()); // greeted once
}

TEST_F(SettingsStoreTest, GreetingCaptionIsTheTitleOfTheOpenedFile)
{
    // The title is set before the start, as when a file is opened from the command line, and the
    // boxes must carry it instead of the untitled caption.
    application.setTitle(QStringLiteral("memo.txt - ﾎﾟﾐﾗ"));
    ASSERT_TRUE(startUp());
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].caption, QStringLiteral("memo.txt - ﾎﾟﾐﾗ"));
}

TEST_F(SettingsStoreTest, FirstRunFlag)
{
    // Only a text that reads as the number zero stops the greeting, with leading blanks and
    // hexadecimal allowed. Unreadable texts, other numbers and a missing value all greet; the
    // value's name matches in any case.
    const std::pair<const char*, bool> cases[] = {
        {"\"First?\"=\"0\"\n", false}, {"\"First?\"=\"1\"\n", true},  {"\"First?\"=\"-7\"\n", true},
        {"\"First?\"=\"true\"\n", true}, {"\"First?\"=\"\"\n", true},  {"\"First?\"=\" 0\"\n", false},
        {"\"First?\"=\"0x0\"\n", false}, {"\"first?\"=\"0\"\n", false}, {"\"Other\"=\"0\"\n", true},
    };
    for (const auto& [line, greets] : cases) {
        seed(line);
        messages.shown.clear();
        ASSERT_TRUE(startUp()) << line;
        EXPECT_EQ(!messages.shown.empty(), greets) << line;
    }
}

TEST_F(SettingsStoreTest, FontSizeTexts)
{
    // Leading blanks, a plus sign and the hexadecimal prefixes 0x, 0X and $ are accepted. A
    // trailing blank, a prefix without digits, an empty text and 2147483648, one more than a
    // 32-bit int holds, give the default 12.
    const std::pair<const char*, int> cases[] = {
        {" 14", 14}, {"14 ", 12}, {"0x0E", 14}, {"0X0e", 14}, {"$E", 14}, {"0x", 12}, {"+14", 14}, {"-$1", 12},
        {"2147483648", 12}, {"", 12}, {"9", 9}, {"72", 72},
    };
    for (const auto& [text, points] : cases) {
        seed(std::string("\"First?\"=\"0\"\n\"FontSize\"=\"") + text + "\"\n");
        ASSERT_TRUE(startUp()) << text;
        EXPECT_EQ(edit.editorFont().size(96), points) << text;
        // Adding 36, half of 72, rounds to the nearest pixel: 14 points give (1344 + 36) / 72 =
        // 19, so the height is -19. Heights are kept negative.
        EXPECT_EQ(edit.editorFont().height, -(points * 96 + 36) / 72) << text;
    }
}

TEST_F(SettingsStoreTest, StoredFontIsAppliedAndWrittenBack)
{
    // `written` lists only differences from FirstClose, so an empty map means that the close
    // replaces the odd text with the default one.
    struct Case {
        const char* lines;
        EditorFont expected;
        std::map<std::string, std::string> written; // the values that differ from a first close
    };
    EditorFont boldStrike;
    boldStrike.bold = boldStrike.strikeOut = true;
    EditorFont all = boldStrike;
    all.italic = all.underline = true;
    EditorFont charset;
    charset.charset = 128;
    EditorFont lowCharset;
    lowCharset.charset = 1;
    EditorFont mincho;
    mincho.name = QStringLiteral("ＭＳ 明朝");
    mincho.color = 255;
    mincho.setSize(10, 96);
    // Styles are the capital letters B, I, U and S: others are ignored, repeats count once, and
    // they are written back in that order. The character set keeps its low byte: 384 - 256 = 128
    // and 257 - 256 = 1. An empty face name leaves the default.
    const Case cases[] = {
        {"\"FontStyle\"=\"SB\"\n", boldStrike, {{"FontStyle", "BS"}}},
        {"\"FontStyle\"=\"bold\"\n", EditorFont(), {}},
        {"\"FontStyle\"=\"xSUxIBBS\"\n", all, {{"FontStyle", "BIUS"}}},
        {"\"FontCharset\"=\"384\"\n", charset, {}},
        {"\"FontCharset\"=\"257\"\n", lowCharset, {{"FontCharset", "1"}}},
        {"\"FontName\"=\"\"\n", EditorFont(), {}},
        {"\"FontName\"=\"ＭＳ 明朝\"\n\"FontColor\"=\"255\"\n\"FontSize\"=\"10\"\n", mincho,
         {{"FontName", "ＭＳ 明朝"}, {"FontColor", "255"}, {"FontSize", "10"}}},
    };
    for (const Case& c : cases) {
        seed(std::string("\"First?\"=\"0\"\n") + c.lines);
        ASSERT_TRUE(startUp()) << c.lines;
        EXPECT_EQ(edit.editorFont(), c.expected) << c.lines;
        ASSERT_TRUE(close()) << c.lines;
        // A fresh copy for each case, since the entries changed for one must not carry over to the
        // next.
        auto expected = FirstClose;
        for (const auto& [name, text] : c.written)
            expected[name] = text;
        EXPECT_EQ(stored(), expected) << c.lines;
    }
}

TEST_F(SettingsStoreTest, WrapOffLeavesTheCheckMarkOff)
{
    // Both the menu item and the editor have to follow the stored "0"; the item was checked by the
    // fixture beforehand.
    seed("\"First?\"=\"0\"\n\"Return\"=\"0\"\n");
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(wordWrap1.isChecked());
    EXPECT_FALSE(edit.wordWrap());
    edit.resize(300, 200);
    // Tests the effect and not just the flag: with wrapping off the second character must still
    // follow the first down the column.
    edit.document().setText("ab");
    EXPECT_TRUE(test::flowsDownTheColumn(edit, 0, 1));
    ASSERT_TRUE(close());
    EXPECT_EQ(stored()["Return"], "0");
}

TEST_F(SettingsStoreTest, EachFontChangeReachesTheEditorAtOnce)
{
    seed("\"First?\"=\"0\"\n\"FontName\"=\"Serif\"\n\"FontSize\"=\"20\"\n\"FontStyle\"=\"BI\"\n");
    // What the editor shows at each look at the store.
    std::vector<EditorFont> seen;
    // Forwards each call to the real hive and calls onQuery before each read, so the test can look
    // at the editor between two settings.
    struct Spy : RegistryService {
        RegistryService& inner;
        std::function<void()> onQuery;
        explicit Spy(RegistryService& r) : inner(r) {}
        bool keyExists(QStringView p) override { return inner.keyExists(p); }
        bool createKey(QStringView p) override { return inner.createKey(p); }
        std::optional<RegValue> queryValue(QStringView p, QStringView n) override
        {
            onQuery();
            return inner.queryValue(p, n);
        }
        bool setValue(QStringView p, QStringView n, const RegValue& v) override { return inner.setValue(p, n, v); }
        void beginBatch() override { inner.beginBatch(); }
        bool commitBatch() override { return inner.commitBatch(); }
    } spy(hive);
    // Taken before the read is answered, so each entry shows the result of the reads before it.
    spy.onQuery = [&] { seen.push_back(edit.editorFont()); };
    ASSERT_TRUE(startUp(&spy));
    const auto any = [&](auto&& predicate) { return std::any_of(seen.begin(), seen.end(), predicate); };
    // The new face with the old size of 12 proves that the name was applied before the size was
    // read; the next line shows the same for size 20 before the bold style.
    EXPECT_TRUE(any([](const EditorFont& f) { return f.name == QStringLiteral("Serif") && f.size(96) == 12; }));
    EXPECT_TRUE(any([](const EditorFont& f) { return f.size(96) == 20 && !f.bold; }));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().bold && seen.back().italic); // before the last read of FontStyle, for "S"
    EXPECT_TRUE(edit.editorFont().bold && edit.editorFont().italic && !edit.editorFont().strikeOut);
}

TEST_F(SettingsStoreTest, LongFontNamesAreCutAtACharacterBoundary)
{
    // The limit is 31 bytes in the editor's code page, not 31 characters, so the same name may be
    // cut at different places in UTF-8 and CP932.
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    EXPECT_EQ(cutFontName(QString(40, u'a'), utf8), QString(31, u'a'));
    EXPECT_EQ(cutFontName(QString(31, u'a'), utf8), QString(31, u'a'));
    const QString kanji = QString(20, u'明');
    EXPECT_EQ(cutFontName(kanji, utf8), QString(10, u'明')); // 3 bytes each: 30, not 31 with half a character
    // One byte and eight characters of 4 bytes make 33. Seven of them make 29, and the eighth
    // would pass 31, so it goes whole, with both halves of its surrogate pair.
    EXPECT_EQ(cutFontName(QStringLiteral("a") + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), utf8),
              QStringLiteral("a") + QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"));
    EXPECT_EQ(cutFontName(kanji, cp932), QString(15, u'明')); // 2 bytes each
    // 1 + 15 * 2 = 31 bytes fills the limit exactly, so the same number of kanji fits as without
    // the leading letter.
    EXPECT_EQ(cutFontName(QStringLiteral("a") + kanji, cp932), QStringLiteral("a") + QString(15, u'明'));

    // The same cut has to happen to a name read from the hive; 40 letters become 31.
    seed("\"First?\"=\"0\"\n\"FontName\"=\"" + std::string(40, 'F') + "\"\n");
    ASSERT_TRUE(startUp());
    EXPECT_EQ(edit.editorFont().name, QString(31, u'F'));
}

TEST_F(SettingsStoreTest, PureRedChosenBeforeTheCloseIsWrittenAs255)
{
    seed("\"First?\"=\"0\"\n");
    ASSERT_TRUE(startUp());
    EditorFont font = edit.editorFont();
    // 0x0000FF is 255 and is written as that decimal text.
    font.color = 0x0000FF;
    font.bold = true;
    font.setSize(9, 96);
    edit.setEditorFont(font);
    // Changed on the editor alone, without the menu item, which is enough for the close to write
    // "0".
    edit.setWordWrap(false);
    ASSERT_TRUE(close());
    auto expected = FirstClose;
    expected["FontColor"] = "255";
    expected["FontStyle"] = "B";
    expected["FontSize"] = "9";
    expected["Return"] = "0";
    EXPECT_EQ(stored(), expected);
}

TEST_F(SettingsStoreTest, NumberStoredAsDwordStopsStartUpAndTheNextCloseRewritesIt)
{
    // The dword 0e is 14, a perfectly usable size, yet the type alone makes the read fail; it is
    // neither converted nor replaced by the default.
    seed("\"First?\"=\"0\"\n\"Return\"=\"0\"\n\"FontName\"=\"Serif\"\n\"FontCharset\"=\"1\"\n"
         "\"FontSize\"=dword:0000000e\n\"FontColor\"=\"255\"\n\"FontStyle\"=\"B\"\n");
    EXPECT_FALSE(startUp());
    ASSERT_EQ(messages.shown.size(), 1u);
    // The box shows the exception's message with a full stop added; the message itself carries
    // none.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'FontSize' のﾃﾞｰﾀ型が不正です."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    // Applied before the failing read: wrap, face and character set; not the size, colour or styles.
    EXPECT_FALSE(edit.wordWrap());
    EditorFont expected;
    expected.name = QStringLiteral("Serif");
    expected.charset = 1;
    EXPECT_EQ(edit.editorFont(), expected);

    ASSERT_TRUE(store.isOpen()); // the store stays open, so the close rewrites everything as text
    ASSERT_TRUE(close());
    // FontSize, FontColor and FontStyle return to their defaults: the start stopped before
    // applying them, and the close writes what the editor has, not what the file had.
    auto written = FirstClose;
    written["Return"] = "0";
    written["FontName"] = "Serif";
    written["FontCharset"] = "1";
    EXPECT_EQ(stored(), written);
    messages.shown.clear();
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsStoreTest, BrokenHiveIsKeptAsideToldOnceAndReadsAsAFirstStart)
{
    // The last value has no closing quote and the file ends there, as after a write cut short.
    const std::string broken = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n\"First?\"=\"0";
    dir.write("hkcu.reg", broken);
    ASSERT_TRUE(startUp());
    const std::vector<std::string> kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(TempDir::read(kept[0]), broken);
    // One box first, then the greeting of a first start.
    std::vector<QString> expected{keptAsideText(kept[0])};
    expected.insert(expected.end(), Greeting.begin(), Greeting.end());
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(edit.editorFont(), EditorFont());
    messages.shown.clear();
    ASSERT_TRUE(close());
    // The notice was already given during the start, so asking again after the close must show
    // nothing.
    store.tellKeptAside(application);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(stored(), FirstClose);
    EXPECT_EQ(keptAside().size(), 1u);
}

TEST_F(SettingsStoreTest, HiveBrokenWhileRunningIsKeptAsideByTheCloseAndToldThen)
{
    seed("\"First?\"=\"0\"\n");
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(messages.shown.empty());
    // The file is replaced between start and close, so the damage can only be noticed when the
    // close reads the hive again.
    dir.write("hkcu.reg", "garbage from another program");
    ASSERT_TRUE(close());
    store.tellKeptAside(application);
    const std::vector<std::string> kept = keptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(texts(), std::vector<QString>{keptAsideText(kept[0])});
    // The settings come from the editor, so the file written in place of the garbage is complete.
    EXPECT_EQ(stored(), FirstClose);
}

TEST_F(SettingsStoreTest, UnwritableFolderFallsBackToTheRootAndTheCloseFails)
{
    // A regular file stands where the path needs a folder, so the hive's folder cannot be created,
    // whatever rights the test runs with.
    dir.write("file", "x");
    FileRegistry unwritable(dir.file("file/pomira/hkcu.reg"));
    ASSERT_TRUE(startUp(&unwritable));
    ASSERT_TRUE(store.isOpen());
    // The store is open but has no program key, and start-up still succeeds with the defaults and
    // the greeting.
    EXPECT_FALSE(store.file()->hasKey());
    EXPECT_EQ(texts(), Greeting);
    EXPECT_EQ(edit.editorFont(), EditorFont());

    messages.shown.clear();
    EXPECT_FALSE(close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｷｰ Settings の作成に失敗しました."));
    EXPECT_TRUE(store.isOpen()); // kept for the next close
}

TEST_F(SettingsStoreTest, RefusedValueAbandonsTheCloseAndKeepsWhatWasWritten)
{
    FakeRegistryService registry;
    registry.put(SettingsPath, QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    ASSERT_TRUE(startUp(&registry));
    // Set after the start, so that only the close meets the refusal.
    registry.refuseValue = QStringLiteral("FontSize");
    EXPECT_FALSE(close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'FontSize' の設定に失敗しました."));
    EXPECT_TRUE(store.isOpen());
    // Values are written in a fixed order. FontCharset comes before the refused FontSize and
    // stays; FontColor comes after it and is never reached.
    EXPECT_NE(registry.find(SettingsPath, u"FontCharset"), nullptr);
    EXPECT_EQ(registry.find(SettingsPath, u"FontColor"), nullptr);

    registry.refuseValue.clear();
    // The store stayed open, so a second close writes the values again from the beginning.
    EXPECT_TRUE(close());
    EXPECT_FALSE(store.isOpen());
    EXPECT_NE(registry.find(SettingsPath, u"FontStyle"), nullptr);
    EXPECT_TRUE(close()); // nothing open, nothing written
}

TEST_F(SettingsStoreTest, TheCloseIsOneChangeOfTheStore)
{
    FakeRegistryService registry;
    registry.put(SettingsPath, QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    ASSERT_TRUE(startUp(&registry));
    ASSERT_TRUE(close());
    // Counts from the start on: opening commits no batch, and the close puts its values into a
    // single one.
    EXPECT_EQ(registry.commits, 1);
    EXPECT_FALSE(registry.inBatch());
    EXPECT_NE(registry.find(SettingsPath, u"FontStyle"), nullptr);

    // A store that takes none of it: the error of the first step, nothing written, the store kept.
    FakeRegistryService refusing;
    ASSERT_TRUE(startUp(&refusing));
    // Refused only from here on, so the start itself can still set up the store.
    refusing.refuseCommit = true;
    messages.shown.clear();
    EXPECT_FALSE(close());
    ASSERT_EQ(messages.shown.size(), 1u);
    // It is the commit that fails, but the error names the first step of the batch, creating the
    // Settings key.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｷｰ Settings の作成に失敗しました."));
    EXPECT_EQ(refusing.find(SettingsPath, u"First?"), nullptr);
    EXPECT_FALSE(refusing.inBatch());
    EXPECT_TRUE(store.isOpen());
}

TEST_F(SettingsStoreTest, HiveLinkedToTheNullDeviceIsAFirstStartEveryTime)
{
    // Reading the null device gives an empty file and writing to it succeeds without keeping
    // anything, so the second run must look just like the first.
    std::filesystem::create_symlink("/dev/null", hivePath);
    for (int run = 0; run < 2; ++run) {
        messages.shown.clear();
        ASSERT_TRUE(startUp());
        EXPECT_EQ(texts(), Greeting) << run;
        EXPECT_TRUE(close()) << run;
        EXPECT_FALSE(store.isOpen());
    }
    // The link itself must survive: saving by renaming a new file over hivePath would replace it
    // with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(hivePath));
}

TEST_F(SettingsStoreTest, HiveLinkedToAFifoFailsTheCloseAndStaysAsItIs)
{
    // Opening a FIFO for reading normally blocks until a writer appears, so a start that simply
    // opened the hive would hang here.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("fifo"), hivePath);
    ASSERT_TRUE(startUp());
    EXPECT_EQ(texts(), Greeting);
    messages.shown.clear();
    EXPECT_FALSE(close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｷｰ Settings の作成に失敗しました."));
    // Neither the FIFO nor the link may be replaced by a regular file, even though the close has
    // failed.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(std::filesystem::is_symlink(hivePath));
}

TEST_F(SettingsStoreTest, HiveLinkedToAUsersFileElsewhereFailsTheCloseAndLeavesTheFileAlone)
{
    // The user's own file, which is no hive: never read, renamed or written.
    TempDir elsewhere;
    const std::string notes = elsewhere.write("notes.txt", "my notes");
    std::filesystem::create_symlink(notes, hivePath);
    ASSERT_TRUE(startUp());
    EXPECT_EQ(texts(), Greeting);
    messages.shown.clear();
    EXPECT_FALSE(close());
    store.tellKeptAside(application);
    // One box, the failed close; tellKeptAside adds none because the file was not renamed.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｷｰ Settings の作成に失敗しました."));
    EXPECT_EQ(TempDir::read(notes), "my notes");
    // Counts the entries of the other folder: notes.txt must be alone there, without a lock file,
    // a temporary file or a renamed copy beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(hivePath));
}

TEST_F(SettingsStoreTest, FallbackReadsAndWritesTheRootSettingsKey)
{
    FakeRegistryService registry;
    registry.put(u"Settings", QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    registry.put(u"Settings", QStringLiteral("FontSize"), RegValue::string(QStringLiteral("20")));
    // The program's key cannot be created, so opening falls back to the Settings key directly
    // under the root, where "First?" and the size of 20 are found.
    registry.refuseCreate = true;
    ASSERT_TRUE(startUp(&registry));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(edit.editorFont().size(96), 20);
    // Creation works again before the close, yet the store must go on using the place it was
    // opened on and not move to the program's key.
    registry.refuseCreate = false;
    ASSERT_TRUE(close());
    EXPECT_FALSE(registry.keyExists(u"Software\\Tarvix\\Pomira"));
    EXPECT_EQ(*registry.find(u"Settings", u"FontSize"), RegValue::string(QStringLiteral("20")));
    EXPECT_EQ(*registry.find(u"Settings", u"FontColor"), RegValue::string(QStringLiteral("-2147483640")));
}

} // namespace
} // namespace pomira
