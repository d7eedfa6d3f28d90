// The view's idle work in short slices: refining the column count's estimates, laying long lines out from their starts towards the places jumped to, and moving the text's gap to the next edit.
#pragma once

#include "editor/layout/ColumnIndex.h"
#include "editor/layout/LineLayoutCache.h"
#include "editor/text/TextDocument.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>

namespace pomira {

// Slices run one after the other from the event loop, the gap's moves and the refinement taking
// turns, and rest for a moment after the user's input, so that a key or a click is handled and
// painted before the next slice starts.
class IdleScheduler : public QObject {
public:
    // `editing` is true while the gap must stay where it is (a bulk update, a composition);
    // `refined` runs after each refinement slice (the scroll bars follow the estimates), told
    // whether a long line's pieces that may be in view were cut again from its start.
    IdleScheduler(TextDocument& document, ColumnIndex& columns, LineLayoutCache& cache, std::function<bool()> editing,
                  std::function<void(bool)> refined);

    // The column count has work again: slices run from now on until nothing waits (already
    // running: no change).
    void columnsChanged();
    // The same inside a bulk update: the slices come back with wakeAfterInput() at its end.
    void columnsChangedDuringUpdate() { refineDone_ = false; }
    // Holds the slices back for a moment after the user's input; also when no work is waiting:
    // the input may start some, which waits the rest out too.
    void rest();
    // After input: brings the slices back after a rest when the gap stands away from where the
    // next edit will be, or the column count has work left (after a bulk update).
    void wakeAfterInput();
    // Whether a slice would move the gap: it stands away from the edit position and no edit
    // holds it.
    bool gapWaits() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void runSlice();

    // Refinement left: the column count's, or a long line's pieces towards an island.
    bool refining() const { return !refineDone_ || cache_.hasIslands(); }

    TextDocument& document_;
    ColumnIndex& columns_;
    LineLayoutCache& cache_;
    std::function<bool()> editing_;
    std::function<void(bool)> refined_;
    QBasicTimer timer_;
    bool resting_ = false;    // the timer waits out the rest after input before the next slice
    bool refineDone_ = false; // the refinement has nothing left until the next change
    bool gapTurn_ = true;     // the next slice moves the gap (when it waits), the one after refines
};

} // namespace pomira
