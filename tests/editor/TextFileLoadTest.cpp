// Loading document files: line-break rules, pieces read on several threads, refused files.
#include "editor/file/DocumentFile.h"
#include "editor/file/TextFileLoader.h"
#include "editor/text/TextDocument.h"
#include "tests/editor/TextFileTesting.h"
#include "tests/support/CrlfText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace pomira {
namespace {

using namespace filetest;

using test::crlfText;

std::vector<std::uint32_t> crlfLineStarts(std::string_view text)
{
    std::vector<std::uint32_t> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(static_cast<std::uint32_t>(i + 2));
    return starts;
}

TEST(TextFileLoad, LoadMakesEveryLineBreakCrLfAndKeepsAllOtherBytes)
{
    struct Case {
        std::string file;
        std::string text;
        TextPos lines;
    };
    const std::vector<Case> cases = {
        {"", "", 1},
        {"a\r\nb", "a\r\nb", 2},
        {"a\nb\n", "a\r\nb\r\n", 3},
        {"a\rb", "a\r\nb", 2},
        {"a\r", "a\r\n", 2},                            // CR as the last byte
        {"\n\r\r\n\r", "\r\n\r\n\r\n\r\n", 5},          // LF CR, CR LF, CR
        {"a\r\r\nb\n\nc", "a\r\n\r\nb\r\n\r\nc", 5},    // mixed
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5), 2}, // NUL is text
        {"\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\r\n", 2},    // a byte-order mark is text
        {"\x95\x5c\n\x83\r", "\x95\x5c\r\n\x83\r\n", 3},
    };
    test::TempDir dir;
    TextDocument doc(utf8());
    DocumentFile file(doc);
    for (const Case& c : cases) {
        const std::string path = dir.write("f.txt", c.file);
        doc.setText("old");
        doc.setSelText("x");
        file.load(path);
        EXPECT_EQ(doc.text(), c.text) << testing::PrintToString(c.file);
        EXPECT_EQ(doc.lineCount(), c.lines) << testing::PrintToString(c.file);
        EXPECT_FALSE(doc.modified());
        EXPECT_FALSE(doc.canUndo());
    }
}

TEST(TextFileLoad, LoadFindsLineBreaksAcrossItsScanBlocks)
{
    // Breaks at every offset around the 64-byte blocks of the scan, CR LF split between blocks.
    std::string raw;
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        const char* piece[] = {"a", "\r\n", "\n", "\r", "bb", "\xE3\x81\x82"};
        raw += piece[rng() % 6];
    }
    // A lone CR followed by a lone LF makes a CR LF in `raw`: the expectation goes by the rule.
    const std::string expected = crlfText(raw);
    test::TempDir dir;
    TextDocument doc(utf8());
    DocumentFile file(doc);
    file.load(dir.write("f.txt", raw));
    ASSERT_EQ(doc.text(), expected);
    TextPos lines = 1;
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        if (expected[i] == '\r' && expected[i + 1] == '\n') {
            ASSERT_EQ(doc.lineStart(lines), static_cast<TextPos>(i + 2));
            ++lines;
        }
    EXPECT_EQ(doc.lineCount(), lines);
}

TEST(TextFileLoad, RefusedFilesLeaveTheTextAlone)
{
    test::TempDir dir;
    const std::string missing = dir.file("missing.txt");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string sparse = dir.file("sparse.txt");
    {
        const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, TextDocument::MaxLength + 1), 0);
        ::close(fd);
    }
    TextDocument doc(utf8());
    DocumentFile file(doc);
    doc.setText("keep\r\nme");
    doc.setSelText("!");
    for (const std::string& path : {missing, dir.path(), fifo, std::string("/dev/null"), std::string("/dev/zero"), sparse}) {
        EXPECT_EQ(messageOf([&] { file.load(path); }), openMessage(path)) << path;
        EXPECT_EQ(doc.text(), "!keep\r\nme");
        EXPECT_EQ(doc.lineCount(), 2);
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(doc.canUndo());
    }
}

TEST(TextFileLoad, LoadRefusesATextThatItsLineBreaksWouldMakeTooLong)
{
    // Within the limit as a file, beyond it once every LF is CR LF (here with a limit of 100
    // bytes; documents use 2^30).
    test::TempDir dir;
    const std::string path = dir.write("lf.txt", std::string(80, 'x') + std::string(20, '\n'));
    for (const TextPos piece : {0, 1, 7, 64}) {
        const TextFileLoader::Options pieces{piece, piece};
        EXPECT_EQ(TextFileLoader::load(path, 120, pieces).bytes.length(), 120) << piece;
        EXPECT_EQ(messageOf([&] { TextFileLoader::load(path, 119, pieces); }), openMessage(path)) << piece;
        EXPECT_EQ(messageOf([&] { TextFileLoader::load(path, 99, pieces); }), openMessage(path)) << piece;
    }
}

TEST(TextFileLoad, LoadInPiecesKeepsEveryByteWhereverThePiecesEnd)
{
    // Random files of line breaks of every kind, UTF-8 and CP932 characters and invalid bytes,
    // read in pieces and reads so short that their ends fall inside CR LF pairs and characters.
    const char* parts[] = {"a", "\r\n", "\n", "\r", "\xE3\x81\x82", "\x82\xA0", "\x95\x5c", "\xFF", "\x80",
                           "\0", "\xE3\x81", "bb"};
    const size_t partLengths[] = {1, 2, 1, 1, 3, 2, 2, 1, 1, 1, 2, 2};
    std::mt19937 rng(18);
    std::vector<std::string> files = {"", "\n", "\r", "\r\n", "x", std::string(300, '\n'), std::string(300, '\r')};
    for (int f = 0; f < 30; ++f) {
        // Half the files use CR LF only, so that whole pieces go without a lone break.
        const bool crlfOnly = f % 2 == 0;
        std::string raw;
        const int count = static_cast<int>(rng() % 400);
        for (int i = 0; i < count; ++i) {
            size_t k = rng() % std::size(parts);
            if (crlfOnly && (k == 2 || k == 3))
                k = 1;
            raw.append(parts[k], partLengths[k]);
        }
        files.push_back(raw);
    }
    const std::pair<TextPos, TextPos> pieces[] = {{1, 1}, {2, 1}, {3, 2}, {5, 5}, {7, 3}, {64, 16}, {100, 64}, {0, 0}};
    test::TempDir dir;
    TextDocument doc(utf8());
    for (const auto& [piece, read] : pieces) {
        const TextFileLoader::Options loading{piece, read};
        for (const std::string& raw : files) {
            const std::string path = dir.write("f.txt", raw);
            const std::string expected = crlfText(raw);
            TextFileLoader::Loaded loaded = TextFileLoader::load(path, 1 << 20, loading);
            const auto [a, b] = loaded.bytes.pieces(0, loaded.bytes.length());
            ASSERT_EQ(std::string(a) + std::string(b), expected)
                << "pieces " << piece << "/" << read << " of " << testing::PrintToString(raw);
            ASSERT_EQ(std::vector<std::uint32_t>(loaded.lineStarts.begin(), loaded.lineStarts.end()), crlfLineStarts(expected))
                << "pieces " << piece << "/" << read << " of " << testing::PrintToString(raw);
            EXPECT_TRUE(loaded.stamp.known);
            // Nothing was read again whole: the pieces agreed with their counts.
            EXPECT_FALSE(loaded.reread);
            // The text takes edits like any other: the gap reserved behind it.
            DocumentFile(doc, loading).load(path);
            doc.replace(doc.length(), 0, "\r\nz");
            ASSERT_EQ(doc.text(), expected + "\r\nz");
            ASSERT_EQ(doc.lineCount(), static_cast<TextPos>(crlfLineStarts(expected).size()) + 1);
        }
    }
}

TEST(TextFileLoad, FilesThatTellNoSizeAreReadToTheirEnd)
{
    // The kernel's own files give a size of 0 whatever they hold.
    const std::string path = "/proc/self/limits";
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 0);
    const std::string expected = crlfText(test::TempDir::read(path));
    ASSERT_FALSE(expected.empty());
    const TextFileLoader::Loaded loaded = TextFileLoader::load(path, 1 << 24);
    const auto [a, b] = loaded.bytes.pieces(0, loaded.bytes.length());
    EXPECT_EQ(std::string(a) + std::string(b), expected);
    EXPECT_EQ(std::vector<std::uint32_t>(loaded.lineStarts.begin(), loaded.lineStarts.end()), crlfLineStarts(expected));
}

TEST(TextFileLoad, LoadRefusesATooLongTextBeforeTakingMemoryForIt)
{
    // A sparse file of NUL bytes just within the limit whose eleven LFs would take the text
    // one byte past it once they are CR LF: refused after counting, the document kept, and
    // the gigabyte never taken.
    test::TempDir dir;
    const std::string path = dir.file("sparse-lf.txt");
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        const off_t size = TextDocument::MaxLength - 10;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        for (int i = 0; i < 11; ++i)
            ASSERT_EQ(::pwrite(fd, "\n", 1, size / 11 * i + 7), 1);
        ::close(fd);
    }
    TextDocument doc(utf8());
    DocumentFile file(doc);
    doc.setText("keep\r\nme");
    doc.setSelText("!");
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(messageOf([&] { file.load(path); }), openMessage(path));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "KiB of peak memory taken by a refused load";
    EXPECT_EQ(doc.text(), "!keep\r\nme");
    EXPECT_EQ(doc.lineCount(), 2);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(doc.canUndo());
}

TEST(TextFileLoad, UnreadableFileIsRefused)
{
    SharedDir shared;
    const std::string path = shared.write("secret.txt", "x", 0000);
    EXPECT_EQ(runHelper({"load", path}), openMessage(path));
}

TEST(TextFileLoad, OpenAndSaveGiveBackTheSameBytesApartFromLineBreaks)
{
    std::string raw;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            raw += static_cast<char>(b);
    raw += "\r\n\x95\x5c\xEF\xBB\xBF";
    raw += std::string(3, '\0');
    test::TempDir dir;
    const std::string path = dir.write("all.bin", raw);
    for (const CodePage::Kind kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        const CodePage codePage(kind);
        TextDocument doc(codePage);
        DocumentFile file(doc);
        file.load(path);
        file.save(path);
        EXPECT_EQ(test::TempDir::read(path), raw);
    }
    dir.write("lf.txt", "a\nb\rc");
    TextDocument doc(utf8());
    DocumentFile file(doc);
    file.load(dir.file("lf.txt"));
    file.save(dir.file("lf.txt"));
    EXPECT_EQ(test::TempDir::read(dir.file("lf.txt")), "a\r\nb\r\nc");
}

} // namespace
} // namespace pomira
