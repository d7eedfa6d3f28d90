// Seeded random edits, undos, redos and undo groups, checked against a plain byte string after every step.
#include "editor/text/TextDocument.h"
#include "tests/editor/TextModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

// Counts lines from the change notifications alone, as a view would.
class LineCounter : public TextDocument::Listener {
public:
    // The count is taken once here, after which only the callbacks move it. The counter keeps a
    // reference, so the document must outlive its use.
    explicit LineCounter(const TextDocument& doc) : doc_(doc), lines_(doc.lineCount()) {}
    void textChanged(const TextChange& c) override
    {
        // The document must already hold the new text when this is called, because the running
        // count and the first line are compared with its current state. A change that removes two
        // breaks and inserts one takes lines_ from 5 to 4.
        ++notices;
        lines_ += c.linesInserted - c.linesRemoved;
        EXPECT_EQ(lines_, doc_.lineCount());
        EXPECT_EQ(c.firstLine, doc_.lineOfPosition(c.position));
    }
    void documentReset() override
    {
        ++notices;
        lines_ = doc_.lineCount();
    }
    void textAboutToChange(TextPos, TextPos) override { ++notices; }
    void selectionChanged() override { ++notices; }

    int notices = 0;

private:
    const TextDocument& doc_;
    TextPos lines_;
};

// Can return an empty string, and neighbouring pieces can fuse: "\r" followed by "\n" becomes one
// line break. The list of pieces must not be empty, or size() - 1 wraps around.
std::string randomText(std::mt19937_64& rng, const std::vector<std::string>& pieces, int maxPieces)
{
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, maxPieces)(rng);
    for (int i = 0; i < n; ++i)
        s += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    return s;
}

// A failed ASSERT leaves only this function, so the caller has to look for a fatal failure itself.
void checkAgainst(const TextDocument& doc, const test::TextModel& model, std::mt19937_64& rng, int step)
{
    ASSERT_EQ(doc.text(), model.text) << "step " << step;
    const auto starts = model.lineStarts();
    ASSERT_EQ(doc.lineCount(), static_cast<TextPos>(starts.size())) << "step " << step;
    for (size_t i = 0; i < starts.size(); ++i)
        ASSERT_EQ(doc.lineStart(static_cast<TextPos>(i)), starts[i]) << "step " << step << " line " << i;
    for (int k = 0; k < 8; ++k) {
        const TextPos pos = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
        const auto line = std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1;
        ASSERT_EQ(doc.lineOfPosition(pos), line) << "step " << step << " pos " << pos;
    }
    // A search from a random place for a few bytes of the text, wherever the gap stands now.
    if (!model.text.empty()) {
        const size_t from = std::uniform_int_distribution<size_t>(0, model.text.size() - 1)(rng);
        // The pattern may begin or end inside a character, and substr shortens it at the end of
        // the text. The plain search below therefore accepts a hit only if both its ends are
        // character starts, and expects -1 if there is none.
        const std::string pattern = model.text.substr(from, std::uniform_int_distribution<size_t>(1, 3)(rng));
        const TextPos start = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
        TextPos expected = -1;
        for (size_t p = static_cast<size_t>(start); p + pattern.size() <= model.text.size(); ++p)
            if (model.text.compare(p, pattern.size(), pattern) == 0 && doc.isCharStart(static_cast<TextPos>(p)) &&
                doc.isCharStart(static_cast<TextPos>(p + pattern.size()))) {
                expected = static_cast<TextPos>(p);
                break;
            }
        ASSERT_EQ(doc.findText(pattern, start, -1, {false, true}), expected) << "step " << step;
    }
    ASSERT_EQ(doc.canUndo(), !model.past.empty()) << "step " << step;
    ASSERT_EQ(doc.canRedo(), !model.future.empty()) << "step " << step;
}

void runRandomEdits(std::uint64_t seed, const CodePage& codePage, const std::vector<std::string>& pieces)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    TextDocument doc(codePage);
    test::TextModel model;
    model.text = randomText(rng, pieces, 40);
    doc.setText(model.text);
    LineCounter counter(doc);
    doc.addListener(&counter);
    // Declared after doc and counter, so an early return from a failed ASSERT closes an open group
    // while both still exist.
    std::unique_ptr<TextDocument::UndoGroup> group;
    for (int step = 0; step < 1500; ++step) {
        // One roll picks the action: 0-59 edits, 60-74 undoes, 75-84 redoes, 85-89 opens or closes
        // a group, 90 pastes, 91-93 does idle work and 94-99 selects. With a group open, 90 falls
        // through to the idle work.
        const int what = std::uniform_int_distribution<int>(0, 99)(rng);
        if (what < 60) {
            // Edits cluster near the previous one, as typing does, with jumps now and then.
            const TextPos len = static_cast<TextPos>(model.text.size());
            TextPos start = std::uniform_int_distribution<TextPos>(0, len)(rng);
            // Rolls below 40 stay within three bytes of the caret, clamped to the text. Positions
            // are plain bytes, so an edit may cut a character or a CR LF in two.
            if (what < 40 && !model.text.empty())
                start = std::clamp<TextPos>(doc.caret() + std::uniform_int_distribution<int>(-3, 3)(rng), 0, len);
            // Rolls below 20 only insert; the others remove up to six bytes, fewer near the end of
            // the text.
            const TextPos removed = std::min<TextPos>(len - start, std::uniform_int_distribution<int>(0, what < 20 ? 0 : 6)(rng));
            std::string with = randomText(rng, pieces, 4);
            // An edit that would neither remove nor insert anything gets an "x" instead.
            if (removed == 0 && with.empty())
                with = "x";
            const bool typing = what < 30;
            model.replace(static_cast<size_t>(start), static_cast<size_t>(removed), with, typing);
            doc.replace(start, removed, with, typing ? EditKind::Typing : EditKind::Other);
            ASSERT_EQ(doc.caret(), start + static_cast<TextPos>(with.size()));
        } else if (what < 75) {
            // The results are compared too, so with nothing to undo both sides must say so.
            ASSERT_EQ(doc.undo(), model.undo()) << "step " << step;
        } else if (what < 85) {
            ASSERT_EQ(doc.redo(), model.redo()) << "step " << step;
        } else if (what < 90) {
            if (group) {
                group.reset();
                model.inGroup = false;
            } else {
                group = std::make_unique<TextDocument::UndoGroup>(doc);
                model.inGroup = true;
                model.groupHasStep = false;
            }
            // Opening and closing a group both end the typing run, so typing on one side is not
            // joined to typing on the other.
            model.typingEnd = -1;
        } else if (what < 91 && !group) {
            // A large paste far away moves the gap and the line step a long way.
            std::string big;
            for (int i = 0; i < 200; ++i)
                big += pieces[static_cast<size_t>(i) % pieces.size()];
            const TextPos at = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
            model.replace(static_cast<size_t>(at), 0, big, false);
            doc.replace(at, 0, big);
        } else if (what < 94) {
            // Idle time brings the gap toward the caret or anywhere in bounded steps: nothing a
            // listener, undo, the flag or the typing to be joined could see.
            const TextPos to = what < 92 ? doc.editPosition() : std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
            // The model is left alone in this branch, so the check after the step also proves that
            // text, lines and undo state stayed the same.
            const int noticesBefore = counter.notices;
            const bool modifiedBefore = doc.modified();
            doc.prepareForEditAt(to, std::uniform_int_distribution<TextPos>(0, 64)(rng));
            ASSERT_EQ(counter.notices, noticesBefore);
            ASSERT_EQ(doc.modified(), modifiedBefore);
        } else {
            // Reading the selection and moving the caret must not change the text; a moved caret
            // ends the typing that later typing would join.
            const TextPos anchorBefore = doc.anchor(), caretBefore = doc.caret();
            doc.setSelection(std::uniform_int_distribution<TextPos>(0, doc.length())(rng),
                             std::uniform_int_distribution<TextPos>(0, doc.length())(rng));
            ASSERT_TRUE(doc.isCharStart(doc.anchor()));
            ASSERT_TRUE(doc.isCharStart(doc.caret()));
            ASSERT_EQ(doc.selText(), model.text.substr(static_cast<size_t>(doc.selStart()), static_cast<size_t>(doc.selLength())));
            // A selection that lands exactly where it was does not end the typing run, so the
            // model may forget it only after a real move.
            if (doc.anchor() != anchorBefore || doc.caret() != caretBefore)
                model.typingEnd = -1;
        }
        checkAgainst(doc, model, rng, step);
        if (testing::Test::HasFatalFailure())
            return;
    }
    // The last step can leave a group open. It is closed while the counter still listens, and the
    // counter is then removed before it goes out of scope.
    group.reset();
    doc.removeListener(&counter);
}

TEST(TextDocumentRandom, EditsUndoAndRedoMatchAPlainString)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const std::vector<std::string> pieces = {"a", "b", "\r\n", "\r", "\n", "あ", "表", " ", "\r\n\r\n", "xyz"};
    for (std::uint64_t seed = 1; seed <= 12; ++seed)
        runRandomEdits(seed, utf8, pieces);
}

TEST(TextDocumentRandom, EditsInCp932MatchAPlainString)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    // Here "\x5c" is both a backslash and the second byte of two pairs, and "\x81" can lead or
    // trail. Removing one byte from a run of "\x81" shifts the pairing of those after it.
    const std::vector<std::string> pieces = {"a", "\r\n", "\r", "\n", "\x95\x5c", "\x83\x5c", "\x82\xa0", "\\", "\x81\x81"};
    for (std::uint64_t seed = 100; seed <= 106; ++seed)
        runRandomEdits(seed, cp932, pieces);
}

// Where the document's characters start, by a walk from the text's start (CR LF is one).
std::vector<bool> walkedStarts(const CodePage& codePage, const std::string& text)
{
    std::vector<bool> start(text.size() + 1, false);
    for (size_t i = 0; i < text.size();) {
        start[i] = true;
        i += text.compare(i, 2, "\r\n") == 0 ? 2 : static_cast<size_t>(std::max(1, codePage.charLength(text.data() + i, text.size() - i)));
    }
    start[text.size()] = true;
    return start;
}

// Lines of thousands of bytes that could each lead a pair, edited in and around their runs, undone
// and redone, with the gap anywhere: runs of backward steps and start tests at random places must
// say what a walk from the start says (the document remembers where long runs start).
TEST(TextDocumentRandom, Cp932StepsBackThroughLeadByteRunsAsAWalkFromTheStart)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    const std::vector<std::string> pieces = {"\x81\x81", "\x81", "\x89\xe0", "\xe0", "\x9f", "a", "\r\n", "\x82\xa0",
                                             "\x95\x5c", "\x80", "\xfd", "\x81\x81\x81\x81\x81\x81\x81"};
    std::mt19937_64 rng(31);
    const auto run = [&](size_t bytes) {
        std::string s;
        while (s.size() < bytes)
            s += static_cast<char>(rng() % 2 ? 0x81 + rng() % 0x1F : 0xE0 + rng() % 0x1D);
        return s;
    };
    TextDocument doc(cp932);
    test::TextModel model;
    model.text = "x" + run(3000) + "\r\n" + run(5001) + "a" + run(4000);
    doc.setText(model.text);
    for (int step = 0; step < 400; ++step) {
        const int what = static_cast<int>(rng() % 100);
        if (what < 15) {
            // The byte before a run becomes one that could lead a pair too: the run starts earlier.
            size_t p = static_cast<size_t>(std::uniform_int_distribution<TextPos>(1, std::max<TextPos>(1, doc.length() - 1))(rng));
            const auto canLead = [&](size_t i) { return cp932.isLeadByte(static_cast<unsigned char>(model.text[i])); };
            while (p < model.text.size() && (canLead(p - 1) || !canLead(p)))
                ++p;
            if (p >= model.text.size())
                continue;
            model.replace(p - 1, 1, "\x81", false);
            doc.replace(static_cast<TextPos>(p - 1), 1, "\x81");
        } else if (what < 55) {
            const TextPos at = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
            const TextPos len = std::min<TextPos>(doc.length() - at, static_cast<TextPos>(rng() % 4));
            std::string with = what < 5 ? run(1 + rng() % 700) : randomText(rng, pieces, 2);
            if (len == 0 && with.empty())
                with = "\x81";
            model.replace(static_cast<size_t>(at), static_cast<size_t>(len), with, false);
            doc.replace(at, len, with);
        } else if (what < 65) {
            ASSERT_EQ(doc.undo(), model.undo());
        } else if (what < 72) {
            ASSERT_EQ(doc.redo(), model.redo());
        } else {
            doc.prepareForEditAt(std::uniform_int_distribution<TextPos>(0, doc.length())(rng), 1 << 12);
        }
        ASSERT_EQ(doc.text(), model.text) << "step " << step;
        const std::vector<bool> start = walkedStarts(cp932, model.text);
        for (int k = 0; k < 3; ++k) {
            TextPos pos = std::uniform_int_distribution<TextPos>(0, doc.length())(rng);
            ASSERT_EQ(doc.isCharStart(pos), start[static_cast<size_t>(pos)]) << "step " << step << " pos " << pos;
            for (int back = 0; back < 40 && pos > 0; ++back) {
                TextPos expected = pos - 1;
                while (!start[static_cast<size_t>(expected)])
                    --expected;
                pos = doc.prevCharStart(pos);
                ASSERT_EQ(pos, expected) << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace pomira
