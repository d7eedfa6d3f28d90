// The piece loader: two passes over the pieces of a file, each piece on whichever thread is free.
#include "editor/file/PieceLoader.h"

#include "editor/text/LineBreakScan.h"
#include "platform/files/FileHandle.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

namespace pomira {

// The block length is at most a piece and at most the file, but at least 1, so an empty file still
// gets a valid block. A readLength of 100 with pieces of 64 and a size of 10 gives 10.
PieceLoader::PieceLoader(int fd, Pos size, Pos pieceLength, Pos readLength)
    : fd_(fd), size_(size), readLength_(std::max<Pos>(1, std::min({readLength, pieceLength, size})))
{
    // Cuts fall every pieceLength bytes, which must be above 0, but move on by one where they
    // would split a CR LF. With pieces of 4, "abc\r\nde" is cut at 5, not 4: bounds 0, 5, 7.
    bounds_.push_back(0);
    for (Pos at = pieceLength; at < size; at += pieceLength) {
        char two[2];
        if (readAt(two, 2, at - 1) == 2 && two[0] == '\r' && two[1] == '\n')
            ++at;
        // A moved cut can land on the end of the file, where it would make an empty last piece.
        if (at < size)
            bounds_.push_back(at);
    }
    // An empty file gets the bounds 0, 0 and so one empty piece; runPieces needs at least one.
    bounds_.push_back(size);
    pieces_.resize(bounds_.size() - 1);
}

bool PieceLoader::count()
{
    if (!runPieces([this](size_t i, char* block) { return countPiece(i, block); }))
        return false;
    // Entry 0 of the line starts belongs to the text's first line, so breaks fill entries from 1.
    // Pieces with 2 and 3 breaks get the line indexes 1 and 3, and the total is 5.
    Pos line = 1;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        pieces_[k].textStart = bounds_[k] + totalAdded_;
        pieces_[k].lineIndex = line;
        totalAdded_ += pieces_[k].added;
        line += pieces_[k].breaks;
    }
    totalBreaks_ = line - 1;
    return true;
}

bool PieceLoader::read(char* out, std::uint32_t* starts)
{
    // Needs count() to have succeeded: its sums give each piece its own range of `out` and
    // `starts`, so the threads write without locks. `starts` needs one entry more than there are
    // breaks.
    out_ = out;
    starts_ = starts;
    starts[0] = 0;
    return runPieces([this](size_t i, char* block) { return readPiece(i, block); });
}

bool PieceLoader::grew() const
{
    // A failed read gives -1 and so counts as grown too.
    char c;
    return readAt(&c, 1, size_) != 0;
}

PieceLoader::Pos PieceLoader::readAt(char* to, Pos n, Pos at) const
{
    Pos done = 0;
    // A read may return fewer bytes than asked for, so it is repeated; a result below n means the
    // file ended, -1 an error.
    while (done < n) {
        const std::int64_t r = FileHandle::readSomeAt(fd_, to + done, static_cast<size_t>(n - done), at + done);
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

bool PieceLoader::countPiece(size_t i, char* block)
{
    LineBreakScan::Counts total;
    // Carries the last byte over to the next block, so that a CR LF split between two reads counts
    // as a pair. Starting at 0 is right because no piece begins inside a pair.
    char before = 0;
    for (Pos at = bounds_[i]; at < bounds_[i + 1];) {
        const Pos n = std::min(readLength_, bounds_[i + 1] - at);
        if (readAt(block, n, at) != n)
            return false;
        total += LineBreakScan::count(block, n, before);
        before = block[n - 1];
        at += n;
    }
    // A pair is one break and keeps its length; a lone CR or LF is one break and grows by a byte.
    // "a\rb\nc\r\n" has 2 CRs, 2 LFs and 1 pair: 3 breaks, 2 bytes added.
    pieces_[i].breaks = total.crs + total.lfs - total.pairs;
    pieces_[i].added = total.crs + total.lfs - 2 * total.pairs;
    return true;
}

// Each piece is read through `block` (a read straight into fresh memory takes its page faults
// in the kernel's copy, which is slower): a piece without a lone CR or LF is copied whole and
// only searched for its line starts, any other is copied with each break made CR LF.
bool PieceLoader::readPiece(size_t i, char* block)
{
    const Piece& p = pieces_[i];
    char* const begin = out_ + p.textStart;
    // The file may change between the passes, so what is read now is checked against the counted
    // end and breaks; a mismatch fails the load instead of writing into the next piece.
    char* const end = begin + (bounds_[i + 1] - bounds_[i]) + p.added;
    std::uint32_t* line = starts_ + p.lineIndex;
    std::uint32_t* const lineEnd = line + p.breaks;
    char* to = begin;
    bool prevCr = false;
    Pos crs = 0;
    for (Pos at = bounds_[i]; at < bounds_[i + 1];) {
        const Pos n = std::min(readLength_, bounds_[i + 1] - at);
        if (p.added == 0) {
            if (readAt(block, n, at) != n)
                return false;
            std::memcpy(to, block, static_cast<size_t>(n));
            crs += LineBreakScan::count(block, n, 0).crs;
            for (Pos g = 0; g < n; g += 64) {
                std::uint64_t cr, lf;
                LineBreakScan::masks(block + g, std::min<Pos>(64, n - g), cr, lf);
                // Takes the set bits from the lowest up; `lf &= lf - 1` clears the one just
                // handled.
                for (; lf; lf &= lf - 1) {
                    // Looks back in the copied text, not the block, so a CR that ended the
                    // previous block is still seen.
                    char* const q = to + g + __builtin_ctzll(lf);
                    if (q == begin || q[-1] != '\r' || line == lineEnd)
                        return false;
                    *line++ = static_cast<std::uint32_t>(q + 1 - out_);
                }
            }
            to += n;
        } else {
            if (readAt(block, n, at) != n)
                return false;
            const char* s = block;
            const char* last = s; // the first byte not yet copied
            for (Pos g = 0; g < n; g += 64) {
                std::uint64_t cr, lf;
                LineBreakScan::masks(s + g, std::min<Pos>(64, n - g), cr, lf);
                for (std::uint64_t m = cr | lf; m; m &= m - 1) {
                    const char* q = s + g + __builtin_ctzll(m);
                    // The LF of a pair adds nothing, as its CR has already written the whole
                    // break. At the start of a block, prevCr stands in for the byte before.
                    const bool pairedLf = *q == '\n' && (q > s ? q[-1] == '\r' : prevCr);
                    const auto run = static_cast<size_t>(q - last);
                    if (end - to < static_cast<Pos>(run) + (pairedLf ? 0 : 2))
                        return false;
                    std::memcpy(to, last, run);
                    to += run;
                    last = q + 1;
                    if (pairedLf)
                        continue;
                    if (line == lineEnd)
                        return false;
                    to[0] = '\r';
                    to[1] = '\n';
                    to += 2;
                    *line++ = static_cast<std::uint32_t>(to - out_);
                }
            }
            const auto run = static_cast<size_t>(s + n - last);
            if (end - to < static_cast<Pos>(run))
                return false;
            std::memcpy(to, last, run);
            to += run;
            prevCr = s[n - 1] == '\r';
        }
        at += n;
    }
    // The loop above looks only at LFs; a lone CR that has appeared since the count shows up here
    // as one CR too many.
    if (p.added == 0 && crs != p.breaks)
        return false;
    return to == end && line == lineEnd;
}

template <typename Work>
bool PieceLoader::runPieces(Work work)
{
    constexpr size_t MaxThreads = 8;
    // hardware_concurrency() may return 0, hence the lower bound of 1; more threads than pieces
    // would have nothing to do.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min(MaxThreads, pieces_.size()));
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t t = 0; t < threads; ++t)
        blocks.push_back(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(readLength_)));
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto run = [&](char* block) {
        // fetch_add hands each piece to exactly one thread. The relaxed load only stops the work
        // early; the result is read after the joins.
        for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < pieces_.size();)
            if (!work(i, block))
                failed = true;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (size_t t = 1; t < threads; ++t) {
        // An exception leaving here would destroy running threads unjoined, which ends the
        // program.
        try {
            helpers.emplace_back(run, blocks[t].get());
        } catch (const std::exception&) {
            break; // fewer threads: the pieces are shared out all the same
        }
    }
    // The calling thread works as well, so the pieces get done even if no helper started.
    run(blocks[0].get());
    for (std::thread& h : helpers)
        h.join();
    return !failed;
}

} // namespace pomira
