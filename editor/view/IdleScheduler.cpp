// Idle slices of the view: a few milliseconds each, resting after input, the gap's moves and the column refinement in turn.
#include "editor/view/IdleScheduler.h"

#include <QTimerEvent>

#include <chrono>

namespace pomira {

namespace {
constexpr int kSliceMs = 4;
constexpr int kRestMs = 150;
// The gap moves toward the edit position in steps of this many bytes until the slice is used
// up: a step takes about 0.1 ms, or a few ms where it first touches fresh pages of a gap.
constexpr TextPos kGapStepBytes = 1 << 20;
} // namespace

IdleScheduler::IdleScheduler(TextDocument& document, ColumnIndex& columns, LineLayoutCache& cache,
                             std::function<bool()> editing, std::function<void(bool)> refined)
    : document_(document), columns_(columns), cache_(cache), editing_(std::move(editing)), refined_(std::move(refined))
{
}

void IdleScheduler::columnsChanged()
{
    refineDone_ = false;
    if (!timer_.isActive())
        timer_.start(0, this);
}

void IdleScheduler::rest()
{
    timer_.start(kRestMs, this);
    resting_ = true;
}

void IdleScheduler::wakeAfterInput()
{
    if (timer_.isActive() || (!refining() && !gapWaits()))
        return;
    rest();
}

bool IdleScheduler::gapWaits() const { return !editing_() && !document_.isPreparedForEditAt(document_.editPosition()); }

void IdleScheduler::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (resting_) {
        resting_ = false;
        timer_.start(0, this);
        return;
    }
    runSlice();
}

void IdleScheduler::runSlice()
{
    if (gapWaits() && (gapTurn_ || !refining())) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
        while (!document_.prepareForEditAt(document_.editPosition(), kGapStepBytes) && std::chrono::steady_clock::now() < end) {
        }
    } else if (!refineDone_) {
        refineDone_ = !columns_.refine(kSliceMs);
        refined_(false);
    } else if (cache_.hasIslands()) {
        cache_.refine(kSliceMs);
        refined_(cache_.takeMoved());
    }
    gapTurn_ = !gapTurn_;
    if (!refining() && !gapWaits())
        timer_.stop();
}

} // namespace pomira
