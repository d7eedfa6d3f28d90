// Reading a regular file in pieces on a few threads, its line breaks made CR LF on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pomira {

// A first pass counts each piece's line breaks (so that a text too long for the limit is refused
// before any memory is taken, and each piece knows where its text goes), a second reads each piece
// straight to its place, making its breaks CR LF on the way. Each thread touches only its own part
// of the new memory, so that the page faults of a large file are taken in parallel. A piece never
// ends between the CR and LF of a pair.
class PieceLoader {
public:
    using Pos = std::int64_t;

    // The file open as fd, of `size` bytes, read in pieces of about pieceLength bytes, each in
    // reads of at most readLength bytes.
    PieceLoader(int fd, Pos size, Pos pieceLength, Pos readLength);

    // First pass. False when the file is shorter than its size or cannot be read.
    bool count();
    Pos breaks() const { return totalBreaks_; }
    // The bytes that making every line break CR LF adds.
    Pos added() const { return totalAdded_; }

    // Second pass into out (room for size + added bytes; starts has room for breaks + 1). False
    // when what it reads no longer agrees with the first pass: the file changed meanwhile.
    bool read(char* out, std::uint32_t* starts);

    // After both passes: true when the file has more bytes than its size told.
    bool grew() const;

private:
    struct Piece {
        Pos breaks = 0;
        Pos added = 0;
        Pos textStart = 0; // where its text starts in the document
        Pos lineIndex = 0; // the index of the line start its first break gives
    };

    // Reads up to n bytes at `at` (fewer only at the file's end); -1 on an error.
    Pos readAt(char* to, Pos n, Pos at) const;
    bool countPiece(std::size_t i, char* block);
    bool readPiece(std::size_t i, char* block);
    // Runs work(piece, block) for every piece on up to eight threads; false when any failed.
    template <typename Work>
    bool runPieces(Work work);

    const int fd_;
    const Pos size_;
    const Pos readLength_;
    std::vector<Pos> bounds_;
    std::vector<Piece> pieces_;
    Pos totalBreaks_ = 0;
    Pos totalAdded_ = 0;
    char* out_ = nullptr;
    std::uint32_t* starts_ = nullptr;
};

} // namespace pomira
