// Replace All in one pass: seeded random texts against plain strings and against one replacement after another, undo and redo back to the bytes.
#include "editor/text/GapBuffer.h"
#include "editor/text/LineIndex.h"
#include "editor/text/ReplaceAllEdit.h"
#include "editor/text/TextDocument.h"
#include "tests/editor/TextModel.h"

#include <gtest/gtest.h>

#include <random>

namespace pomira {
namespace {

// Every change told, to check that one Replace All is one change that says what it did.
class ChangeLog : public TextDocument::Listener {
public:
    void textChanged(const TextChange& c) override { changes.push_back(c); }
    std::vector<TextChange> changes;
};

// Only a CR LF pair breaks a line here; a lone CR or LF stays inside its line. "a\r\nb" gives {0,
// 3}, an empty text gives {0}, and a text that ends in CR LF gets a last start equal to its size.
std::vector<TextPos> lineStartsOf(const std::string& text)
{
    std::vector<TextPos> starts{0};
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(static_cast<TextPos>(i + 2));
    return starts;
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next check.
void expectLines(const TextDocument& doc, const std::string& text)
{
    const auto starts = lineStartsOf(text);
    ASSERT_EQ(doc.lineCount(), static_cast<TextPos>(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i)
        ASSERT_EQ(doc.lineStart(static_cast<TextPos>(i)), starts[i]) << "line " << i;
}

// The one change turns the text before into the text after, with the right line counts.
void expectOneChange(const ChangeLog& log, const std::string& before, const std::string& after)
{
    ASSERT_EQ(log.changes.size(), 1u);
    const TextChange& c = log.changes[0];
    std::string applied = before;
    // Bytes before the position are the same in both texts, so one offset serves both. For "xaxa"
    // turned into "xbbxbb", position 1 with 3 bytes removed and 5 inserted passes; so would a
    // wider span, as long as it covers every difference.
    applied.replace(static_cast<size_t>(c.position), static_cast<size_t>(c.removedLength),
                    after.substr(static_cast<size_t>(c.position), static_cast<size_t>(c.insertedLength)));
    ASSERT_EQ(applied, after);
    const auto startsBefore = lineStartsOf(before);
    const auto startsAfter = lineStartsOf(after);
    // Both lists hold one start more than the text has breaks, so the extra one cancels out and
    // the difference is that of the line breaks.
    ASSERT_EQ(static_cast<TextPos>(startsBefore.size()) - c.linesRemoved + c.linesInserted,
              static_cast<TextPos>(startsAfter.size()));
    ASSERT_EQ(c.firstLine, std::upper_bound(startsAfter.begin(), startsAfter.end(), c.position) - startsAfter.begin() - 1);
}

// The text with its buffer's gap at `gap`, no undo step and the flag clear.
void setTextWithGap(TextDocument& doc, const std::string& text, TextPos gap)
{
    doc.setText(text);
    // At the end of the text there is no byte to replace, so the gap then stays where setText left
    // it.
    if (gap < doc.length()) {
        // Replacing a byte by itself makes the buffer work at that place and leaves the text
        // equal.
        doc.replace(gap, 1, text.substr(static_cast<size_t>(gap), 1));
        // The replacement above is an edit like others. Its undo step and modified flag must go,
        // or the checks for a Replace All that found nothing would fail.
        doc.clearUndo();
        doc.setModified(false);
    }
}

// Where characters start when the text is read from its first byte: CR LF is one character,
// a lead byte takes the next byte with it (Shift_JIS), UTF-8 sequences are whole.
std::vector<bool> characterStarts(const std::string& text, bool cp932)
{
    // One entry more than there are bytes, since the end of the text is also a place where a match
    // may end.
    std::vector<bool> starts(text.size() + 1, false);
    // The body advances i by a whole character. The text has to be well formed in UTF-8, as a
    // stray trail byte would be counted as a lead byte.
    for (size_t i = 0; i < text.size();) {
        starts[i] = true;
        const auto b = static_cast<unsigned char>(text[i]);
        size_t n = 1;
        // In CP932, the bytes 95 5C 5C start characters at 0 and 2 only, so a search for a
        // backslash must skip the one at 1.
        if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            n = 2;
        else if (cp932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
            n = 2;
        else if (!cp932)
            n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        i += n;
    }
    // Without this mark a match that reaches the last byte would be refused.
    starts[text.size()] = true;
    return starts;
}

// Replace All on a plain string: the first occurrence from `from` that begins and ends at
// character starts is replaced, the next search begins after the replacement.
struct Replaced {
    std::string text;
    int count = 0;
    // End of the last replacement, in the new text; like firstHit it means something only when
    // count is above zero.
    size_t caret = 0;
    // An offset in the old text as well as the new, since nothing before the first hit changes.
    size_t firstHit = 0;
};
// The find text must not be empty: an empty one would match at the same place again and again and
// the loop would not end. The callers draw at least one piece for it.
Replaced replaceAllInString(std::string text, size_t from, const std::string& f, const std::string& r, bool cp932)
{
    Replaced out;
    size_t pos = from;
    for (;;) {
        // Computed afresh for each search because a replacement can join its neighbours. Removing
        // "a" from "\ra\n" leaves "\r\n", one character, and the position 1 to search from is now
        // inside it.
        const auto starts = characterStarts(text, cp932);
        size_t hit = std::string::npos;
        for (size_t p = pos; p + f.size() <= text.size() && hit == std::string::npos; ++p)
            if (starts[p] && starts[p + f.size()] && text.compare(p, f.size(), f) == 0)
                hit = p;
        if (hit == std::string::npos)
            break;
        if (out.count++ == 0)
            out.firstHit = hit;
        text.replace(hit, f.size(), r);
        // Going on after the inserted text keeps it from being searched again. Replacing "a" with
        // "aa" in "aa" hits 0, then 2, and ends with "aaaa", a count of 2 and the caret at 4.
        pos = out.caret = hit + r.size();
    }
    out.text = std::move(text);
    return out;
}

struct Alphabet {
    CodePage::Kind kind;
    std::vector<std::string> characters;
};

// Draws the number of pieces first, both bounds included, then each piece. Another order or number
// of draws changes all later texts of the same seed. The standard leaves the distributions to the
// library, so texts can also differ between standard libraries.
std::string randomCharacters(std::mt19937_64& rng, const std::vector<std::string>& pieces, int least, int most)
{
    std::string s;
    for (int n = std::uniform_int_distribution<int>(least, most)(rng); n > 0; --n)
        s += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    return s;
}

TEST(ReplaceAll, MatchCaseAgainstAPlainStringThenUndoAndRedoToTheBytes)
{
    const std::vector<Alphabet> alphabets = {
        {CodePage::Kind::Utf8, {"あ", "ああ", "猫", "犬", "a", "A", "\r\n", "\r", "\n", "\xF0\x9F\x90\x88"}},
        // あ, 表 and ソ (whose trail bytes are a backslash), 日 and 亜 (trail bytes that can lead), "\"
        {CodePage::Kind::Cp932,
         {"\x82\xa0", "\x82\xa0\x82\xa0", "\x95\x5c", "\x83\x5c", "\x93\xfa", "\x88\x9f", "\\", "a", "\r\n", "\r", "\n"}},
    };
    std::mt19937_64 rng(18042026);
    for (const Alphabet& alphabet : alphabets) {
        const CodePage codePage(alphabet.kind);
        const bool cp932 = alphabet.kind == CodePage::Kind::Cp932;
        // Find texts from the alphabet, and single bytes that often sit inside a character.
        std::vector<std::string> findPieces = alphabet.characters;
        // 0xFA is the second byte of 93 FA, and 0x81 the middle byte of あ (E3 81 82). A search by
        // bytes alone would find them there and tear the character apart.
        findPieces.push_back(cp932 ? "\xfa" : "\x81");
        for (int round = 0; round < 1500; ++round) {
            const std::string text = randomCharacters(rng, alphabet.characters, 0, 40);
            const std::string f = randomCharacters(rng, findPieces, 1, 2);
            const std::string r = randomCharacters(rng, alphabet.characters, 0, 3);
            const auto starts = characterStarts(text, cp932);
            TextPos from = std::uniform_int_distribution<TextPos>(0, static_cast<TextPos>(text.size()))(rng);
            // Stops at 0 at the latest, since the first entry is true even for an empty text.
            while (!starts[static_cast<size_t>(from)])
                --from;
            const auto gap = std::uniform_int_distribution<TextPos>(0, static_cast<TextPos>(text.size()))(rng);
            SCOPED_TRACE(testing::Message() << "round " << round << " text " << testing::PrintToString(text) << " find "
                                            << testing::PrintToString(f) << " with " << testing::PrintToString(r)
                                            << " from " << from << " gap " << gap);
            const Replaced expected = replaceAllInString(text, static_cast<size_t>(from), f, r, cp932);

            TextDocument doc(codePage);
            setTextWithGap(doc, text, gap);
            doc.setSelection(from, from);
            ChangeLog log;
            doc.addListener(&log);
            ASSERT_EQ(doc.replaceAll(f, r, from, {false, true}), expected.count);
            ASSERT_EQ(doc.text(), expected.text);
            // A Replace All without a hit must leave no trace: no change told, no undo step, no
            // modified flag, and the caret where it was.
            if (expected.count == 0) {
                ASSERT_TRUE(log.changes.empty());
                ASSERT_FALSE(doc.canUndo());
                ASSERT_FALSE(doc.modified());
                ASSERT_EQ(doc.caret(), from);
                // The log is declared after the document and so destroyed before it; it is taken
                // off while both still live.
                doc.removeListener(&log);
                continue;
            }
            expectOneChange(log, text, expected.text);
            expectLines(doc, expected.text);
            ASSERT_EQ(doc.caret(), static_cast<TextPos>(expected.caret));
            ASSERT_EQ(doc.anchor(), doc.caret());
            ASSERT_TRUE(doc.modified());

            // Emptied before each operation, because expectOneChange wants exactly one entry.
            log.changes.clear();
            ASSERT_TRUE(doc.undo());
            ASSERT_EQ(doc.text(), text);
            expectOneChange(log, expected.text, text);
            expectLines(doc, text);
            // setTextWithGap left no undo step, so an empty undo list after one undo shows that
            // all the replacements were a single step.
            ASSERT_FALSE(doc.canUndo());
            // As after undoing one replacement after another: the first occurrence is selected.
            ASSERT_EQ(doc.anchor(), static_cast<TextPos>(expected.firstHit));
            ASSERT_EQ(doc.caret(), static_cast<TextPos>(expected.firstHit + f.size()));

            log.changes.clear();
            ASSERT_TRUE(doc.redo());
            ASSERT_EQ(doc.text(), expected.text);
            expectOneChange(log, text, expected.text);
            expectLines(doc, expected.text);
            ASSERT_EQ(doc.caret(), static_cast<TextPos>(expected.caret));
            ASSERT_FALSE(doc.canRedo());
            // A second undo shows that redo put back a step that can be undone again to the same
            // bytes.
            ASSERT_TRUE(doc.undo());
            ASSERT_EQ(doc.text(), text);
            doc.removeListener(&log);
        }
    }
}

// The way Replace All used to go: one search, one selection and one replacement after another.
std::int64_t replaceOneAfterAnother(TextDocument& doc, const std::string& f, const std::string& r, SearchOptions options)
{
    // Lives until the return, so that the caller takes back all the replacements with one undo.
    TextDocument::UndoGroup group(doc);
    std::int64_t count = 0;
    for (;;) {
        // The end of the selection is the right place to go on from, whether setSelText leaves the
        // new text selected or the caret behind it.
        const TextPos start = doc.selStart() + doc.selLength();
        const TextPos found = doc.findText(f, start, doc.length() - start, options);
        // start is not negative, so this also catches the negative result of a search that found
        // nothing.
        if (found < start)
            return count;
        doc.setSelStart(found);
        // Takes a match to be as many bytes long as the find text even when case is ignored, as
        // with "ａ" and "Ａ", three bytes each in UTF-8.
        doc.setSelLength(static_cast<TextPos>(f.size()));
        doc.setSelText(r);
        ++count;
    }
}

// replaceAllInString knows neither case folding, whole words nor malformed bytes, so the yardstick
// here is a second document driven through findText. The test shows that both ways agree on text,
// caret, selection and undo, and leaves what counts as a match to findText.
TEST(ReplaceAll, AnyCaseWholeWordsAndStrayBytesAsOneReplacementAfterAnother)
{
    const std::vector<Alphabet> alphabets = {
        {CodePage::Kind::Utf8,
         {"a", "A", "b", "B", " ", "あ", "猫", "ｱ", "Ａ", "ａ", "ß", "\r\n", "\r", "\n", "\x80", "\xE3\x81", "\xFF", "."}},
        {CodePage::Kind::Cp932,
         {"a", "A", " ", "\x82\x60", "\x82\x81", "\x82\xa0", "\x95\x5c", "\\", "\x81", "\x93\xfa", "\r\n", "\r", "\n",
          "\xb1", "."}},
    };
    std::mt19937_64 rng(20261220);
    for (const Alphabet& alphabet : alphabets) {
        const CodePage codePage(alphabet.kind);
        for (int round = 0; round < 800; ++round) {
            const std::string text = randomCharacters(rng, alphabet.characters, 0, 40);
            const std::string f = randomCharacters(rng, alphabet.characters, 1, 2);
            const std::string r = randomCharacters(rng, alphabet.characters, 0, 3);
            // Braces evaluate their items from left to right, which fixes the order of the two
            // draws.
            const SearchOptions options{rng() % 3 == 0, rng() % 2 == 0};
            // Any byte offset, even one inside a character, unlike in the test above.
            const auto from = std::uniform_int_distribution<TextPos>(0, static_cast<TextPos>(text.size()))(rng);
            const auto gap = std::uniform_int_distribution<TextPos>(0, static_cast<TextPos>(text.size()))(rng);
            SCOPED_TRACE(testing::Message() << "round " << round << " text " << testing::PrintToString(text) << " find "
                                            << testing::PrintToString(f) << " with " << testing::PrintToString(r)
                                            << " from " << from << " whole word " << options.wholeWord
                                            << " match case " << options.matchCase);
            TextDocument before(codePage);
            before.setText(text);
            before.setSelection(from, from);
            const std::int64_t count = replaceOneAfterAnother(before, f, r, options);

            TextDocument doc(codePage);
            setTextWithGap(doc, text, gap);
            doc.setSelection(from, from);
            // Starts from the caret the document settled on, not from the drawn offset, so both
            // documents begin at the same place.
            ASSERT_EQ(doc.replaceAll(f, r, doc.caret(), options), count);
            ASSERT_EQ(doc.text(), before.text());
            expectLines(doc, before.text());
            ASSERT_EQ(doc.caret(), before.caret());
            ASSERT_EQ(doc.canUndo(), before.canUndo());
            if (count == 0)
                continue;
            before.undo();
            ASSERT_TRUE(doc.undo());
            ASSERT_EQ(doc.text(), text);
            expectLines(doc, text);
            ASSERT_EQ(doc.anchor(), before.anchor());
            ASSERT_EQ(doc.caret(), before.caret());
            before.redo();
            ASSERT_TRUE(doc.redo());
            ASSERT_EQ(doc.text(), before.text());
            ASSERT_EQ(doc.caret(), before.caret());
        }
    }
}

TEST(ReplaceAll, AmongOtherEditsUndoAndRedoFollowAPlainString)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const std::vector<std::string> pieces = {"a", "b", "ab", "\r\n", "\r", "\n", "あ"};
    std::mt19937_64 rng(7);
    for (int sequence = 0; sequence < 40; ++sequence) {
        TextDocument doc(utf8);
        test::TextModel model;
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step);
            // Two in five steps are a Replace All; an ordinary edit, undo and redo get one in five
            // each.
            switch (rng() % 5) {
            case 0:
            case 1: {
                const std::string f = randomCharacters(rng, pieces, 1, 2);
                const std::string r = randomCharacters(rng, pieces, 0, 2);
                const auto from = static_cast<size_t>(std::uniform_int_distribution<TextPos>(0, doc.length())(rng));
                // Worked out from the model before either side changes.
                const Replaced expected = replaceAllInString(model.text, from, f, r, false);
                // The model takes the whole result as one step. With no hit it must take none, or
                // it would hold an undo step that the document lacks.
                if (expected.count > 0)
                    model.replace(0, model.text.size(), expected.text, false);
                ASSERT_EQ(doc.replaceAll(f, r, static_cast<TextPos>(from), {false, true}), expected.count);
                break;
            }
            case 2: {
                const std::string with = randomCharacters(rng, pieces, 0, 3);
                auto start = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
                auto length = std::uniform_int_distribution<TextPos>(0, doc.length() - start)(rng);
                // Whole characters only, as the editor's own edits take them.
                if (!doc.isCharStart(start) || !doc.isCharStart(start + length) || (length == 0 && with.empty()))
                    break;
                // Only a pure insertion can count as typing. Model and document get the same
                // answer, so that they group undo steps alike.
                const bool typing = length == 0 && rng() % 2 == 0;
                model.replace(static_cast<size_t>(start), static_cast<size_t>(length), with, typing);
                doc.replace(start, length, with, typing ? EditKind::Typing : EditKind::Other);
                break;
            }
            case 3:
                // The return values are compared too, which covers an undo with nothing left to
                // undo.
                ASSERT_EQ(doc.undo(), model.undo());
                break;
            default:
                ASSERT_EQ(doc.redo(), model.redo());
                break;
            }
            ASSERT_EQ(doc.text(), model.text);
            expectLines(doc, model.text);
            ASSERT_EQ(doc.canUndo(), !model.past.empty());
            ASSERT_EQ(doc.canRedo(), !model.future.empty());
        }
    }
}

// Drives ReplaceAllEdit on a bare GapBuffer, where the limit can be a few bytes, and compares
// bytes and line starts after run, undo and redo.
TEST(ReplaceAll, ReplacementsPastTheLengthLimitAreCutAndUndoneWhole)
{
    // Growing replacements are whole until the limit leaves less room than they need.
    using Pos = ReplaceAllEdit::Pos;
    struct Case {
        std::string text, f, r;
        Pos maxLength;
    };
    const std::vector<Case> cases = {
        {"xaxaxaxa", "a", "bcd", 12},   // two whole, then one byte of room: "b"
        {"aaaaaa", "a", "\r\nz", 10},   // the cut ends inside the inserted line break
        {"a\r\na\r\na", "a", "QQQQ", 9},
        {"abab", "ab", "", 4},          // shrinking is never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.f + " / " + c.r);
        std::string expected = c.text;
        std::vector<size_t> hitsBefore;
        for (size_t pos = 0;;) {
            const size_t hit = expected.find(c.f, pos);
            if (hit == std::string::npos)
                break;
            // Room is what the limit leaves once the hit is gone. In the first case it is 12 - 7 =
            // 5, then 12 - 9 = 3, then 12 - 11 = 1 twice, which gives "xbcdxbcdxbxb". As no
            // insertion exceeds its room, the text stays within the limit and the subtraction
            // cannot wrap.
            const size_t room = static_cast<size_t>(c.maxLength) - (expected.size() - c.f.size());
            const std::string with = c.r.substr(0, std::min(room, c.r.size()));
            expected.replace(hit, c.f.size(), with);
            pos = hit + with.size();
        }

        GapBuffer bytes;
        bytes.allocate(16);
        bytes.replace(0, 0, c.text);
        const auto readAll = [&bytes] {
            std::string s(static_cast<size_t>(bytes.length()), '\0');
            bytes.copy(0, bytes.length(), s.data());
            return s;
        };
        // Reads the buffer anew at each call, so it sees the replacements made so far, and turns
        // npos into the -1 that stands for no hit.
        const auto find = [&](Pos from) {
            const size_t hit = readAll().find(c.f, static_cast<size_t>(from));
            return hit == std::string::npos ? Pos(-1) : static_cast<Pos>(hit);
        };
        // substr clamps a room larger than the replacement to the whole of it. The view points
        // into the case's own string, which outlives the edit.
        const auto fit = [&](Pos room) { return std::string_view(c.r).substr(0, static_cast<size_t>(room)); };
        RawVector<std::uint32_t> startsBefore;
        for (TextPos s : lineStartsOf(c.text))
            startsBefore.push_back(static_cast<std::uint32_t>(s));
        // Copied before the next line moves the vector away; it is the yardstick for the line
        // starts after undo.
        const RawVector<std::uint32_t> startsWithout = startsBefore;
        LineIndex linesBefore(std::move(startsBefore));

        ReplaceAllEdit edit(c.f, c.r);
        edit.run(bytes, 0, c.maxLength, find, fit);
        EXPECT_EQ(readAll(), expected);
        EXPECT_LE(bytes.length(), c.maxLength);
        // Takes the line index from before the step together with the bytes from after it, so run
        // or undo has to come first. The flag is false after run and true after undo.
        const auto startsWith = edit.lineStarts(linesBefore, bytes, false);
        EXPECT_EQ(std::vector<TextPos>(startsWith.begin(), startsWith.end()), lineStartsOf(expected));

        // startsWith is const and cannot be moved from, hence the copy.
        RawVector<std::uint32_t> copy = startsWith;
        LineIndex linesWith(std::move(copy));
        edit.undo(bytes);
        EXPECT_EQ(readAll(), c.text);
        EXPECT_EQ(edit.lineStarts(linesWith, bytes, true), startsWithout);
        // Undo and redo get neither find nor fit, so they must work from what the edit itself
        // keeps, cut replacements included.
        edit.redo(bytes);
        EXPECT_EQ(readAll(), expected);
    }
}

} // namespace
} // namespace pomira
