// The undo history: which records join into one step, and that undo and redo give back the bytes.
#include "editor/text/UndoHistory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pomira {
namespace {

using Pos = UndoHistory::Pos;

// One call of history.record in the table of cases below. With group 0 a record belongs to no
// group and can join the step before it only as typing. With sealBefore set, history.seal() runs
// just before the record, as when the caret moves between two keystrokes.
struct Record {
    Pos position;
    const char* removed;
    const char* inserted;
    std::uint32_t group = 0;
    bool typing = false;
    bool sealBefore = false;
};

// The steps undo finds, last first, each as the inserted bytes of its actions (last first).
std::vector<std::vector<std::string>> undoSteps(UndoHistory& history)
{
    // Undoes everything as it reads, so the history is left with all its steps on the redo side.
    std::vector<std::vector<std::string>> steps;
    while (const UndoHistory::Action* a = history.undoOne()) {
        std::vector<std::string> step{std::string(history.inserted(*a))};
        // The group of the step's last action tells undoMore which actions still belong to it. For
        // group 0 it must yield null at once, or two separate ungrouped edits would come out as
        // one step.
        const std::uint32_t group = a->group;
        while (const UndoHistory::Action* more = history.undoMore(group))
            step.emplace_back(history.inserted(*more));
        steps.push_back(step);
    }
    return steps;
}

TEST(UndoHistory, TypingJoinsAndGroupsAreOneStep)
{
    using Steps = std::vector<std::vector<std::string>>;
    // Expected steps are listed newest first. Joined typing comes back as one action, "abc", while
    // a group keeps its actions apart: "c", "b", "a". In the selection case "b" replaces "x" at 1
    // and so starts a step, then "c" at 2 = 1 + 1 removes nothing and joins it, giving "bc" and
    // "a".
    const struct {
        const char* name;
        std::vector<Record> records;
        Steps steps;
    } cases[] = {
        {"typing on from where it ended joins", {{0, "", "a", 0, true}, {1, "", "b", 0, true}, {2, "", "c", 0, true}},
         {{"abc"}}},
        {"typing elsewhere does not", {{0, "", "a", 0, true}, {5, "", "b", 0, true}}, {{"b"}, {"a"}}},
        {"typing over a selection is a step of its own",
         {{0, "", "a", 0, true}, {1, "x", "b", 0, true}, {2, "", "c", 0, true}}, {{"bc"}, {"a"}}},
        {"a seal (the caret moved) ends the typing", {{0, "", "a", 0, true}, {1, "", "b", 0, true, true}},
         {{"b"}, {"a"}}},
        {"other edits never join", {{0, "", "a"}, {1, "", "b"}}, {{"b"}, {"a"}}},
        {"typing does not join an other edit", {{0, "", "a"}, {1, "", "b", 0, true}}, {{"b"}, {"a"}}},
        {"a group is one step", {{0, "", "a", 3}, {9, "", "b", 3}, {2, "zz", "c", 3}}, {{"c", "b", "a"}}},
        {"two groups next to each other stay two", {{0, "", "a", 3}, {1, "", "b", 4}}, {{"b"}, {"a"}}},
        {"typing in a group joins only typing of that group",
         {{0, "", "a", 0, true}, {1, "", "b", 5, true}, {2, "", "c", 5, true}, {3, "", "d", 6, true}},
         {{"d"}, {"bc"}, {"a"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UndoHistory history;
        for (const Record& r : c.records) {
            if (r.sealBefore)
                history.seal();
            history.record(r.position, r.removed, "", r.inserted, 0, 0, r.group, r.typing);
        }
        EXPECT_EQ(undoSteps(history), c.steps);
        EXPECT_FALSE(history.canUndo());
        EXPECT_TRUE(history.canRedo());
    }
}

TEST(UndoHistory, TypingAfterAnUndoStartsAFreshStep)
{
    UndoHistory history;
    history.record(0, "", "", "a", 0, 0, 0, true);
    history.record(1, "", "", "b", 0, 0, 0, true);
    // One call takes back both letters, since the two typed records joined into the single action
    // "ab". Position 2 below is right where that typing ended, so only the seal keeps "c" apart.
    history.undoOne();
    history.redoOne();
    history.record(2, "", "", "c", 0, 0, 0, true); // joins nothing: undo and redo sealed the typing
    EXPECT_EQ(undoSteps(history), (std::vector<std::vector<std::string>>{{"c"}, {"ab"}}));
}

// Records real edits of a string (removals in two pieces, as the gap buffer hands them over),
// undoes and redoes parts of them, records again over the redo side, and checks that undoing
// everything gives back the first text and redoing everything the last.
TEST(UndoHistory, RandomEditsUndoAndRedoToTheSameTexts)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        UndoHistory history;
        std::string text = "start";
        const std::string first = text;
        const auto pick = [&](Pos lo, Pos hi) { return std::uniform_int_distribution<Pos>(lo, hi)(rng); };
        // Takes back one whole step, newest action first, because each position refers to the text
        // as it was right after that action. Returns false when nothing is left, which ends the
        // loops at the bottom.
        const auto undo = [&] {
            const UndoHistory::Action* a = history.undoOne();
            if (!a)
                return false;
            const std::uint32_t group = a->group;
            for (; a; a = history.undoMore(group)) {
                EXPECT_EQ(text.substr(static_cast<size_t>(a->position), static_cast<size_t>(a->insertedLength)),
                          history.inserted(*a));
                text.replace(static_cast<size_t>(a->position), static_cast<size_t>(a->insertedLength), history.removed(*a));
            }
            return true;
        };
        // Replays one step in the order it was recorded, so every action meets the text its
        // position was taken from.
        const auto redo = [&] {
            const UndoHistory::Action* a = history.redoOne();
            if (!a)
                return false;
            const std::uint32_t group = a->group;
            for (; a; a = history.redoMore(group))
                text.replace(static_cast<size_t>(a->position), static_cast<size_t>(a->removedLength), history.inserted(*a));
            return true;
        };
        std::uint32_t group = 0;
        Pos typingAt = -1;
        for (int step = 0; step < 300; ++step) {
            // 0 undoes, 1 redoes, 2 to 5 make other edits and 6 to 9 type. A 2 also opens or
            // closes a group before its edit.
            const int what = static_cast<int>(pick(0, 9));
            if (what == 0) {
                undo();
                typingAt = -1;
            } else if (what == 1) {
                redo();
                typingAt = -1;
            } else {
                if (what == 2)
                    group = group ? 0 : static_cast<std::uint32_t>(step + 1);
                // step + 1 is never 0 and differs for each step, so a new group can't be mistaken
                // for no group or for an earlier one.
                const bool typing = what >= 6;
                // Three times in four typing goes on where it last ended, so that joins are
                // common; otherwise the edit lands anywhere, the end included.
                const Pos at = typing && typingAt >= 0 && pick(0, 3) > 0 ? typingAt : pick(0, static_cast<Pos>(text.size()));
                // At most 6 bytes, and no more than follow the position: in "start" at 3 the limit
                // is 2.
                const Pos len = typing ? 0 : pick(0, std::min<Pos>(6, static_cast<Pos>(text.size()) - at));
                const std::string removed = text.substr(static_cast<size_t>(at), static_cast<size_t>(len));
                // Either piece may be empty, as split runs from 0 to len.
                const size_t split = static_cast<size_t>(pick(0, len));
                const std::string inserted(static_cast<size_t>(pick(typing ? 1 : 0, 4)), static_cast<char>('a' + step % 26));
                history.record(at, std::string_view(removed).substr(0, split), std::string_view(removed).substr(split),
                               inserted, 0, 0, group, typing);
                text.replace(static_cast<size_t>(at), static_cast<size_t>(len), inserted);
                typingAt = typing ? at + static_cast<Pos>(inserted.size()) : -1;
            }
        }
        // The random steps may stop with some edits undone, so redo them first to get the newest
        // text.
        while (redo()) {
        }
        const std::string newest = text;
        while (undo()) {
        }
        EXPECT_EQ(text, first);
        while (redo()) {
        }
        EXPECT_EQ(text, newest);
        history.clear();
        EXPECT_FALSE(history.canUndo());
        EXPECT_FALSE(history.canRedo());
    }
}

} // namespace
} // namespace pomira
