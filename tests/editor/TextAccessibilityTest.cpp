// Character offsets and the accessibility events of the editor, checked against a plain count and a copy kept from the events alone.
#include "editor/accessibility/CharacterOffsets.h"
#include "editor/accessibility/TextAccessibility.h"
#include "editor/view/VerticalTextEdit.h"
#include "editor/accessibility/VerticalTextEditAccessible.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

// The character starts of the document, stepped one character at a time by the document itself.
std::vector<TextPos> characterStarts(const TextDocument& doc)
{
    std::vector<TextPos> starts;
    for (TextPos p = 0; p < doc.length(); p = doc.nextCharStart(p))
        starts.push_back(p);
    return starts;
}

// What an update handler heard, as the reader's copy of the text would follow it.
struct Heard {
    QAccessible::Event type;
    int position;
    std::u32string removed;
    std::u32string inserted;
};
std::vector<Heard>* heard = nullptr;

std::u32string ucs4(const QString& s)
{
    const QList<uint> units = s.toUcs4();
    return std::u32string(units.begin(), units.end());
}

void record(QAccessibleEvent* event)
{
    if (heard == nullptr)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), {}, ucs4(e->textInserted())});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), ucs4(e->textRemoved()), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), ucs4(e->textRemoved()), ucs4(e->textInserted())});
        break;
    }
    case QAccessible::TextCaretMoved:
        heard->push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}, {}});
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        heard->push_back({e->type(), e->selectionStart(), {}, std::u32string(static_cast<size_t>(e->selectionEnd() - e->selectionStart()), U' ')});
        break;
    }
    default: break;
    }
}

class Accessibility : public ::testing::Test {
protected:
    static void TearDownTestSuite() { TextAccessibility::setEventSink(nullptr); }
    static void SetUpTestSuite()
    {
        VerticalTextEditAccessible::install();
        TextAccessibility::setEventSink(record);
    }
    void SetUp() override { heard = &events; }
    void TearDown() override { heard = nullptr; }

    std::vector<Heard> textEvents() const
    {
        std::vector<Heard> out;
        for (const Heard& h : events)
            if (h.type == QAccessible::TextInserted || h.type == QAccessible::TextRemoved || h.type == QAccessible::TextUpdated)
                out.push_back(h);
        return out;
    }

    std::vector<Heard> events;
};

struct Sample {
    CodePage::Kind kind;
    std::string bytes;
    std::u32string read; // as the reader reads it
};

TEST_F(Accessibility, OffsetsCountCharactersOfBothCodePages)
{
    const Sample samples[] = {
        {CodePage::Kind::Utf8, "a\xE3\x81\x82\r\nb", U"aあ\nb"},
        {CodePage::Kind::Utf8, "\xF0\xA0\xAE\xB7x", U"𠮷x"},                       // outside the BMP: one character
        {CodePage::Kind::Utf8, "\xE3\x81\r\n\x80\xFF", U"\uFFFD\uFFFD\n\uFFFD\uFFFD"}, // every invalid byte one
        {CodePage::Kind::Utf8, "\r\r\n\n", U"\r\n\n"},                                // lone CR and LF stay
        {CodePage::Kind::Cp932, "\x82\xA0\x82\xA2\r\n\xB1", U"あい\nｱ"},
        {CodePage::Kind::Cp932, "\x81\x81\x81", U"＝\uFFFD"},                           // pairs from the line start on
        {CodePage::Kind::Cp932, "\x82\r\n\x82", U"\uFFFD\n\uFFFD"},                   // a lead byte before CR LF
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.bytes);
        const CodePage codePage(s.kind);
        TextDocument doc(codePage);
        doc.setText(s.bytes);
        CharacterOffsets offsets(doc);
        const std::vector<TextPos> starts = characterStarts(doc);
        ASSERT_EQ(offsets.count(), static_cast<TextPos>(s.read.size()));
        ASSERT_EQ(starts.size(), s.read.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(offsets.byteOf(static_cast<TextPos>(i)), starts[i]);
            EXPECT_EQ(offsets.offsetOf(starts[i]), static_cast<TextPos>(i));
            const TextPos end = i + 1 < starts.size() ? starts[i + 1] : doc.length();
            for (TextPos inside = starts[i] + 1; inside < end; ++inside)
                EXPECT_EQ(offsets.offsetOf(inside), static_cast<TextPos>(i)) << "byte " << inside;
        }
        EXPECT_EQ(offsets.byteOf(offsets.count()), doc.length());
        EXPECT_EQ(ucs4(offsets.textOf(0, doc.length())), s.read);
    }
}

// Random edits in both code pages, with the bytes that join and split characters (CR, LF, lead
// and trail bytes, invalid bytes), some inside update brackets: after each, the count and the
// map agree with a plain walk, and the copy that follows the events alone equals the text.
TEST_F(Accessibility, RandomEditsKeepOffsetsAndEventsTrue)
{
    const std::string pieces[] = {"\r", "\n", "\r\n", "a", "\x82", "\xA0", "\x81", "\xE3\x81\x82", "\xE3", "\x80", "\xF0\xA0\xAE\xB7", "x y"};
    for (const CodePage::Kind kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
        SCOPED_TRACE(kind == CodePage::Kind::Utf8 ? "UTF-8" : "CP932");
        const CodePage codePage(kind);
        VerticalTextEdit edit(nullptr, codePage);
        TextDocument& doc = edit.document();
        std::mt19937 random(19);
        std::string start;
        for (int i = 0; i < 25000; ++i)
            start += pieces[random() % std::size(pieces)];
        doc.setText(start); // longer than a few strides of the map
        CharacterOffsets& offsets = TextAccessibility::of(edit).offsets();
        std::u32string copy = ucs4(offsets.textOf(0, doc.length()));
        for (int step = 0; step < 300; ++step) {
            events.clear();
            const bool batch = random() % 5 == 0;
            const int edits = batch ? 1 + static_cast<int>(random() % 4) : 1;
            if (batch)
                edit.beginUpdate();
            const unsigned kind = random() % 10;
            // Replace All and the Undo of a step (a Replace All's among them) are one change too.
            if (kind == 0)
                doc.replaceAll(pieces[random() % std::size(pieces)], pieces[random() % std::size(pieces)],
                               static_cast<TextPos>(random() % static_cast<unsigned>(doc.length() + 1)), {});
            else if (kind == 1)
                doc.undo();
            for (int e = 0; kind >= 2 && e < edits; ++e) {
                const TextPos at = static_cast<TextPos>(random() % static_cast<unsigned>(doc.length() + 1));
                const TextPos removed = std::min<TextPos>(doc.length() - at, static_cast<TextPos>(random() % 6));
                std::string text;
                for (int k = static_cast<int>(random() % 3); k > 0; --k)
                    text += pieces[random() % std::size(pieces)];
                doc.replace(at, removed, text);
            }
            if (batch)
                edit.endUpdate();
            const std::vector<Heard> told = textEvents();
            ASSERT_LE(told.size(), 1U) << "step " << step;
            for (const Heard& h : told) {
                ASSERT_LE(static_cast<size_t>(h.position) + h.removed.size(), copy.size());
                copy.replace(static_cast<size_t>(h.position), h.removed.size(), h.inserted);
            }
            const std::vector<TextPos> starts = characterStarts(doc);
            ASSERT_EQ(offsets.count(), static_cast<TextPos>(starts.size())) << "step " << step;
            ASSERT_EQ(copy, ucs4(offsets.textOf(0, doc.length()))) << "step " << step;
            for (int probe = 0; probe < 5; ++probe) {
                const size_t i = random() % starts.size();
                ASSERT_EQ(offsets.byteOf(static_cast<TextPos>(i)), starts[i]);
                ASSERT_EQ(offsets.offsetOf(starts[i]), static_cast<TextPos>(i));
            }
        }
    }
}

TEST_F(Accessibility, TypingDeletingAndReplaceAllTellOneChangeEach)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    VerticalTextEdit edit(nullptr, utf8);
    edit.document().setText("猫\r\n猫と猫");
    QAccessible::queryAccessibleInterface(&edit); // a reader asks, and the editor starts telling
    edit.setSelectionStart(3);
    events.clear();

    edit.replaceSelection("い");
    ASSERT_EQ(textEvents().size(), 1U);
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextInserted);
    EXPECT_EQ(textEvents()[0].position, 1);
    EXPECT_EQ(textEvents()[0].inserted, U"い");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, QAccessible::TextCaretMoved);
    EXPECT_EQ(events.back().position, 2);

    // The line break: a CR LF goes as one "\n".
    events.clear();
    edit.document().replace(6, 2, {});
    ASSERT_EQ(textEvents().size(), 1U);
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextRemoved);
    EXPECT_EQ(textEvents()[0].position, 2);
    EXPECT_EQ(textEvents()[0].removed, U"\n");

    // Every hit replaced inside the update bracket: one change from the first hit to the last.
    events.clear();
    edit.beginUpdate();
    for (TextPos at = edit.findText("猫", 0, edit.document().length(), {}); at >= 0;
         at = edit.findText("猫", at + 3, edit.document().length() - at - 3, {}))
        edit.document().replace(at, 3, "犬");
    EXPECT_TRUE(textEvents().empty());
    edit.endUpdate();
    ASSERT_EQ(textEvents().size(), 1U);
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextUpdated);
    EXPECT_EQ(textEvents()[0].position, 0);
    EXPECT_EQ(textEvents()[0].removed.size(), 5U);
    EXPECT_EQ(textEvents()[0].inserted, U"犬い犬と犬");
}

TEST_F(Accessibility, CaretAndSelectionAreToldInCharacters)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    VerticalTextEdit edit(nullptr, cp932);
    edit.document().setText("\x82\xA0\x82\xA2\r\n\x82\xA4"); // あい / う
    QAccessible::queryAccessibleInterface(&edit);
    edit.setSelectionStart(6);
    events.clear();
    edit.setSelectionLength(2);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(events[0].position, 4);
    EXPECT_EQ(events[1].type, QAccessible::TextSelectionChanged);
    EXPECT_EQ(events[1].position, 3);
    EXPECT_EQ(events[1].inserted.size(), 1U); // one character selected

    // A caret that stays where it was is not told again; a selection that goes is.
    events.clear();
    edit.document().setSelection(8, 8);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].type, QAccessible::TextSelectionChanged);
}

} // namespace
} // namespace pomira
