// Undo and redo records: flat actions whose bytes live in one append-only store; a Replace All keeps a record of its own.
#pragma once

#include "editor/text/ReplaceAllEdit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomira {

class UndoHistory {
public:
    using Pos = std::int64_t;

    struct Action {
        Pos position;
        Pos removedLength;
        Pos insertedLength;
        Pos storeOffset; // removed bytes, then inserted bytes
        Pos anchorBefore;
        Pos caretBefore;
        std::uint32_t group; // 0: a step of its own; otherwise the actions of one group are one step
        bool typing;
        // A Replace All: its hits are in replaceAll(action), its lengths here are 0.
        bool replaceAll = false;
    };

    bool canUndo() const { return current_ > 0; }
    bool canRedo() const { return current_ < actions_.size(); }

    // Records a change; drops everything that could have been redone. `removed` may come in two pieces.
    void record(Pos position, std::string_view removed1, std::string_view removed2, std::string_view inserted,
                Pos anchorBefore, Pos caretBefore, std::uint32_t group, bool typing);

    // Records a Replace All that has been made.
    void recordReplaceAll(std::unique_ptr<ReplaceAllEdit> edit, Pos anchorBefore, Pos caretBefore, std::uint32_t group);
    const ReplaceAllEdit& replaceAll(const Action& a) const;

    // The next typing starts a step of its own instead of joining the typing before it.
    void seal() { sealed_ = true; }

    // The actions of the step to undo, last first; each is moved to the redo side.
    const Action* undoOne();
    // The next action of the same undo step, or null.
    const Action* undoMore(std::uint32_t group);
    const Action* redoOne();
    const Action* redoMore(std::uint32_t group);

    std::string_view removed(const Action& a) const
    {
        return std::string_view(store_).substr(static_cast<size_t>(a.storeOffset), static_cast<size_t>(a.removedLength));
    }
    std::string_view inserted(const Action& a) const
    {
        return std::string_view(store_).substr(static_cast<size_t>(a.storeOffset + a.removedLength),
                                               static_cast<size_t>(a.insertedLength));
    }

    void clear();
    std::size_t memoryBytes() const;

private:
    void dropRedo();

    std::vector<Action> actions_;
    // The Replace All records by the index of their action, increasing.
    std::vector<std::pair<std::size_t, std::unique_ptr<ReplaceAllEdit>>> replaceAlls_;
    std::size_t current_ = 0; // actions_[0, current_) can be undone, the rest redone
    std::string store_;
    bool sealed_ = false;
};

} // namespace pomira
