// The undo history: typing coalesces, groups undo as one step, redo replays what was undone.
#include "editor/text/UndoHistory.h"

#include <algorithm>

namespace pomira {

// Keeps edits as a list of actions whose removed, then inserted bytes lie one after another in
// store_. Actions below current_ can be undone, those from it on redone, and a new record first
// discards the latter. Undo and redo only move current_ and hand out the action; they change no
// text. Typing that starts where the last typed action ended extends it: ab typed at 10, then c at
// 12, becomes one action of three bytes, unless sealed_ is set or the group differs.
void UndoHistory::record(Pos position, std::string_view removed1, std::string_view removed2, std::string_view inserted,
                         Pos anchorBefore, Pos caretBefore, std::uint32_t group, bool typing)
{
    dropRedo();
    const Pos removedLength = static_cast<Pos>(removed1.size() + removed2.size());
    // Read after dropRedo, which may set it, then cleared: the seal holds back merging for one
    // record only.
    const bool sealed = sealed_;
    sealed_ = false;
    if (typing && removedLength == 0 && !actions_.empty() && !sealed) {
        Action& last = actions_.back();
        if (last.typing && last.group == group && last.position + last.insertedLength == position) {
            store_.append(inserted);
            last.insertedLength += static_cast<Pos>(inserted.size());
            return;
        }
    }
    const Pos offset = static_cast<Pos>(store_.size());
    store_.append(removed1);
    store_.append(removed2);
    store_.append(inserted);
    actions_.push_back({position, removedLength, static_cast<Pos>(inserted.size()), offset, anchorBefore, caretBefore,
                        group, typing, false});
    current_ = actions_.size();
}

void UndoHistory::dropRedo()
{
    if (current_ >= actions_.size())
        return;
    sealed_ = true;
    actions_.resize(current_);
    // Cuts the store after the last kept action's bytes: offset 10 with 2 removed and 3 inserted
    // leaves 15. Later typing relies on that action's bytes being last.
    store_.resize(actions_.empty() ? 0
                                   : static_cast<size_t>(actions_.back().storeOffset + actions_.back().removedLength +
                                                         actions_.back().insertedLength));
    while (!replaceAlls_.empty() && replaceAlls_.back().first >= current_)
        replaceAlls_.pop_back();
}

void UndoHistory::recordReplaceAll(std::unique_ptr<ReplaceAllEdit> edit, Pos anchorBefore, Pos caretBefore,
                                   std::uint32_t group)
{
    dropRedo();
    sealed_ = false;
    const Pos position = edit->firstPosition();
    // Reserving first means that emplace_back cannot fail for memory after the action was added,
    // which would leave it without its edit.
    replaceAlls_.reserve(replaceAlls_.size() + 1);
    actions_.push_back({position, 0, 0, static_cast<Pos>(store_.size()), anchorBefore, caretBefore, group, false, true});
    replaceAlls_.emplace_back(actions_.size() - 1, std::move(edit));
    current_ = actions_.size();
}

// The index comes from the address, so a must be the element in actions_ itself, not a copy, and
// one added by recordReplaceAll. Entries are in ascending index order, as the binary search needs.
const ReplaceAllEdit& UndoHistory::replaceAll(const Action& a) const
{
    const auto index = static_cast<std::size_t>(&a - actions_.data());
    const auto found = std::lower_bound(replaceAlls_.begin(), replaceAlls_.end(), index,
                                        [](const auto& entry, std::size_t i) { return entry.first < i; });
    return *found->second;
}

std::size_t UndoHistory::memoryBytes() const
{
    std::size_t bytes = actions_.capacity() * sizeof(Action) + store_.capacity();
    for (const auto& entry : replaceAlls_)
        bytes += entry.second->memoryBytes();
    return bytes;
}

const UndoHistory::Action* UndoHistory::undoOne()
{
    if (current_ == 0)
        return nullptr;
    // Typing after an undo or redo starts an action of its own.
    sealed_ = true;
    return &actions_[--current_];
}

// Continues a step begun by undoOne while the preceding action has the same group; group 0 means
// ungrouped and ends at once.
const UndoHistory::Action* UndoHistory::undoMore(std::uint32_t group)
{
    if (group == 0 || current_ == 0 || actions_[current_ - 1].group != group)
        return nullptr;
    return &actions_[--current_];
}

const UndoHistory::Action* UndoHistory::redoOne()
{
    if (current_ >= actions_.size())
        return nullptr;
    sealed_ = true;
    return &actions_[current_++];
}

const UndoHistory::Action* UndoHistory::redoMore(std::uint32_t group)
{
    if (group == 0 || current_ >= actions_.size() || actions_[current_].group != group)
        return nullptr;
    return &actions_[current_++];
}

void UndoHistory::clear()
{
    actions_.clear();
    actions_.shrink_to_fit();
    store_.clear();
    store_.shrink_to_fit();
    replaceAlls_.clear();
    current_ = 0;
}

} // namespace pomira
