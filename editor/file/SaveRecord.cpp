// Redo records: a head, the hashes of the old text's 512-byte blocks, the new text and a checksum.
#include "editor/file/SaveRecord.h"

#include "editor/file/FileError.h"
#include "editor/file/InPlaceWriter.h"
#include "platform/files/ContentHash.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pomira {

namespace {

// Lets a save that overwrites its file be finished after it was cut short. write() hashes the old
// blocks, puts head, paths, hashes, text and checksum into a locked "-part" file, flushes it and
// renames it. complete() takes the lock, reads the record back through readRecord(), lets
// stateOf() compare the file block by block, and writes the text again only for a file cut short.
// The lock is what keeps the two apart: a record still held by its save is reported as InUse.
constexpr char Magic[16] = {'P', 'O', 'M', 'I', 'R', 'A', ' ', 'R', 'E', 'D', 'O', ' ', '1', '\n', '\0', '\0'};
constexpr std::uint64_t BlockSize = 512;
constexpr std::uint64_t HasOldHashes = 1;
constexpr std::size_t WordCount = 10;
// 16 bytes of Magic and ten words of 8 bytes make a head of 96 bytes; the target path starts right
// behind it.
constexpr std::size_t HeadSize = sizeof Magic + 8 * WordCount;
constexpr std::uint64_t MaxPathLength = 1 << 16;
constexpr std::uint64_t MaxTextLength = std::uint64_t(1) << 40;
// 64 KiB is 128 blocks, so a block's start within a chunk is also a block's start in the file.
// oldBlockHashes() and stateOf() both rely on this to cut the same blocks.
constexpr std::size_t ChunkSize = 64 << 10; // a whole number of blocks

// The order of the fields is the order on disk. headBytes() lists them and headOf() fills them by
// position, so a change here must be made in both, and in WordCount.
struct Head {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t flags = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newHash = 0;
    std::uint64_t blockSize = BlockSize;
    std::uint64_t blockCount = 0;
    std::uint64_t targetLength = 0;
    std::uint64_t userLength = 0;
};

// Words are stored little-endian, so that a record reads the same on any machine.
void putWord(std::string& out, std::uint64_t v)
{
    // The lowest byte goes first: 0x0102 is stored as 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>(v >> (8 * i));
}

std::uint64_t wordAt(const char* p)
{
    std::uint64_t v = 0;
    // Starts at the highest byte, the last one stored. The cast to unsigned char keeps a byte of
    // 0x80 or more from being sign-extended over the bits already gathered.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

std::string headBytes(const Head& h)
{
    std::string out(Magic, sizeof Magic);
    for (const std::uint64_t w : {h.device, h.inode, h.oldSize, h.flags, h.newSize, h.newHash, h.blockSize, h.blockCount,
                                  h.targetLength, h.userLength})
        putWord(out, w);
    return out;
}

std::optional<Head> headOf(const char* p)
{
    if (std::memcmp(p, Magic, sizeof Magic) != 0)
        return std::nullopt;
    const char* w = p + sizeof Magic;
    Head h{wordAt(w), wordAt(w + 8), wordAt(w + 16), wordAt(w + 24), wordAt(w + 32),
           wordAt(w + 40), wordAt(w + 48), wordAt(w + 56), wordAt(w + 64), wordAt(w + 72)};
    // Rounded up, as the last block may be short: an old size of 1300 gives 1811 / 512 = 3 blocks.
    // Without the flag the count must be 0.
    const std::uint64_t blocks = (h.flags & HasOldHashes) ? (h.oldSize + BlockSize - 1) / BlockSize : 0;
    // These limits also keep the sums of lengths in readRecord() far from overflowing. An empty
    // target path is refused, an empty user path is not.
    if (h.blockSize != BlockSize || h.blockCount != blocks || h.newSize > MaxTextLength || h.oldSize > MaxTextLength ||
        h.targetLength == 0 || h.targetLength > MaxPathLength || h.userLength > MaxPathLength)
        return std::nullopt;
    return h;
}

// Everything a record holds.
struct Contents {
    Head head;
    SaveRecord::Target target;
    std::vector<std::uint64_t> oldHashes;
    std::string text;
};

// A record file of this user's: read whole when `whole` is set (its checksum checked), else its
// head and paths only.
std::optional<Contents> readRecord(const FileHandle& file, bool whole)
{
    const FileStatus st = FileStatus::of(file);
    if (!st.isRegular() || !file.isOwnedByUser())
        return std::nullopt;
    char head[HeadSize];
    if (!file.readAt(head, HeadSize, 0))
        return std::nullopt;
    const std::optional<Head> h = headOf(head);
    if (!h)
        return std::nullopt;
    const std::uint64_t pathsEnd = HeadSize + h->targetLength + h->userLength;
    const std::uint64_t textStart = pathsEnd + 8 * h->blockCount;
    // The size must fit exactly before memory is taken for the paths, hashes and text, so a
    // damaged length cannot ask for more than the file holds. With paths of 30 bytes, 3 hashes and
    // 2000 bytes of text it is 96 + 30 + 24 + 2000 + 8 = 2158.
    if (static_cast<std::uint64_t>(st.size) != textStart + h->newSize + 8)
        return std::nullopt;
    Contents c;
    c.head = *h;
    std::string paths(static_cast<size_t>(h->targetLength + h->userLength), '\0');
    if (!file.readAt(paths.data(), paths.size(), HeadSize))
        return std::nullopt;
    c.target = {h->device, h->inode, paths.substr(0, static_cast<size_t>(h->targetLength)),
                paths.substr(static_cast<size_t>(h->targetLength))};
    if (!whole)
        return c;
    std::string hashes(static_cast<size_t>(8 * h->blockCount), '\0');
    c.text.resize(static_cast<size_t>(h->newSize));
    char sum[8];
    if (!file.readAt(hashes.data(), hashes.size(), static_cast<std::int64_t>(pathsEnd)) ||
        !file.readAt(c.text.data(), c.text.size(), static_cast<std::int64_t>(textStart)) ||
        !file.readAt(sum, sizeof sum, static_cast<std::int64_t>(textStart + h->newSize)))
        return std::nullopt;
    // The same bytes in the same order as in write(), but divided otherwise: there the head and
    // paths are one piece and the text is two. The comparison needs a ContentHash that depends on
    // the bytes alone, not on how they are split.
    ContentHash checksum;
    checksum.add(std::string_view(head, HeadSize));
    checksum.add(paths);
    checksum.add(hashes);
    checksum.add(c.text);
    if (checksum.value() != wordAt(sum) || ContentHash::of(c.text) != h->newHash)
        return std::nullopt;
    c.oldHashes.reserve(static_cast<size_t>(h->blockCount));
    for (size_t i = 0; i < hashes.size(); i += 8)
        c.oldHashes.push_back(wordAt(hashes.data() + i));
    return c;
}

// The hashes of the 512-byte blocks of the file at `target`, which must be the file `st` tells
// of; nothing when it cannot be read.
std::optional<std::string> oldBlockHashes(const std::string& target, const FileStamp& st)
{
    const FileHandle reader = FileHandle::openForReading(target);
    if (!reader.isOpen())
        return std::nullopt;
    const FileStamp same = FileStamp::ofOpen(reader.get());
    // The name is opened a second time here, so it may by now lead to another file, whose hashes
    // would describe the wrong text.
    if (!same.known || same.device != st.device || same.inode != st.inode)
        return std::nullopt;
    std::string hashes;
    std::vector<char> chunk(ChunkSize);
    const auto size = static_cast<std::uint64_t>(st.size);
    // An empty file gives an empty string, not nullopt: the old text is then known, with no
    // blocks.
    for (std::uint64_t at = 0; at < size; at += ChunkSize) {
        const auto n = static_cast<size_t>(std::min<std::uint64_t>(ChunkSize, size - at));
        if (!reader.readAt(chunk.data(), n, static_cast<std::int64_t>(at)))
            return std::nullopt;
        // The last block is hashed at its real length: 1300 bytes give blocks of 512, 512 and 276.
        // stateOf() must use the same lengths.
        for (size_t b = 0; b < n; b += BlockSize)
            putWord(hashes, ContentHash::of(std::string_view(chunk.data() + b, std::min<size_t>(BlockSize, n - b))));
    }
    return hashes;
}

// Bytes that a reservation leaves past the old end: zeros, or the new text where it reaches.
bool reserved(const char* p, std::uint64_t n, std::uint64_t at, std::string_view text)
{
    // `at` is the place of p[0] in the file, and so in the new text. Zeros pass anywhere; another
    // byte passes only when it equals the new text's byte at the same place.
    for (std::uint64_t i = 0; i < n; ++i)
        if (p[i] != 0 && (at + i >= text.size() || p[i] != text[at + i]))
            return false;
    return true;
}

enum class State { New, Old, CutShort, Other, Unreadable };

// What the file of `size` bytes holds: every 512-byte block is the new text's or the old text's
// (or, past the old end, what a reservation leaves), apart from at most the one block that a
// write was stopped in; and the size is one a save passes through.
State stateOf(const FileHandle& file, std::uint64_t size, const Contents& c)
{
    const Head& h = c.head;
    const bool knowsOld = (h.flags & HasOldHashes) != 0;
    bool allNew = size == h.newSize;
    bool allOld = knowsOld && size == h.oldSize;
    int mixed = 0;
    std::vector<char> chunk(ChunkSize);
    for (std::uint64_t at = 0; at < size; at += ChunkSize) {
        const auto n = static_cast<size_t>(std::min<std::uint64_t>(ChunkSize, size - at));
        if (!file.readAt(chunk.data(), n, static_cast<std::int64_t>(at)))
            return State::Unreadable;
        for (size_t b = 0; b < n; b += BlockSize) {
            const char* block = chunk.data() + b;
            const std::uint64_t p = at + b;
            const size_t length = std::min<size_t>(BlockSize, n - b);
            // A block that reaches past the new text's end is not new, even if its first part is.
            // When 1300 bytes shrink to 1000 and the cut comes before the truncation, the block at
            // 512 holds both texts and is the one mixed block, while the block at 1024 still
            // matches its old hash.
            const bool isNew = p + length <= h.newSize && std::memcmp(block, c.text.data() + p, length) == 0;
            bool isOld = false;
            if (knowsOld) {
                // How much of this block the old text filled. With an old size of 1300 and a file
                // lengthened to 2000, the block at 1024 has 276 old bytes to hash and 236 for
                // reserved(); the block at 1536 has none, and the test for 0 below then keeps p /
                // BlockSize from running past the end of oldHashes.
                const std::uint64_t oldLength = p < h.oldSize ? std::min<std::uint64_t>(BlockSize, h.oldSize - p) : 0;
                isOld = length >= oldLength &&
                        (oldLength == 0 || ContentHash::of(std::string_view(block, static_cast<size_t>(oldLength))) ==
                                               c.oldHashes[static_cast<size_t>(p / BlockSize)]) &&
                        reserved(block + oldLength, length - oldLength, p + oldLength, c.text);
            }
            allNew = allNew && isNew;
            allOld = allOld && isOld;
            mixed += !isNew && !isOld;
        }
    }
    if (allNew)
        return State::New;
    if (allOld)
        return State::Old;
    // A growing save passes through sizes from the old up to the new one, a shrinking save from
    // the new up to the old one.
    const bool sizeOfTheSave = size >= std::min(h.oldSize, h.newSize) && size <= std::max(h.oldSize, h.newSize);
    // Without old hashes each block not yet overwritten counts as mixed, so the number says
    // nothing and the size alone decides.
    return sizeOfTheSave && (mixed <= 1 || !knowsOld) ? State::CutShort : State::Other;
}

// Renames a written record to its name without "-part", never over another file.
bool publish(const std::string& part, const std::string& record)
{
    return FilePath::renameWithoutReplacing(part, record);
}

} // namespace

AtomicFile::TemporaryName SaveRecord::besideName(const std::string& targetName, bool part)
{
    std::string prefix = ".";
    // Cut to 200 bytes so that the dots, the six random characters and ".redo-part" still fit the
    // usual limit of 255 bytes for a file name. Long names that begin alike may share a prefix;
    // complete() tells their files apart by device and inode.
    prefix.append(targetName, 0, std::min<size_t>(targetName.size(), 200));
    prefix += '.';
    return {prefix, part ? ".redo-part" : ".redo"};
}

AtomicFile::TemporaryName SaveRecord::cacheName(bool part) { return {"", part ? ".redo-part" : ".redo"}; }

SaveRecord SaveRecord::write(const std::string& path, const std::string& target, const FileHandle& file,
                             std::string_view first, std::string_view second, const std::string& cacheFolder,
                             const WriteHooks& hooks)
{
    const FileStamp st = FileStamp::ofOpen(file.get());
    if (!st.known)
        throw FileError(FileError::Kind::Create, path);
    // An old text that cannot be read does not stop the save: the record is then written without
    // hashes and with the flag clear.
    const std::optional<std::string> hashes = oldBlockHashes(target, st);
    ContentHash newHash;
    newHash.add(first);
    newHash.add(second);
    Head h;
    h.device = st.device;
    h.inode = st.inode;
    h.oldSize = static_cast<std::uint64_t>(st.size);
    h.flags = hashes ? HasOldHashes : 0;
    h.newSize = first.size() + second.size();
    h.newHash = newHash.value();
    h.blockCount = hashes ? hashes->size() / 8 : 0;
    h.targetLength = target.size();
    h.userLength = path.size();
    const std::string head = headBytes(h) + target + path;
    const std::string_view hashBytes = hashes ? std::string_view(*hashes) : std::string_view();

    // Tried in this order. A failure at any step in the first place, a full disk for instance,
    // moves on to the cache folder, and the error is raised only when both have failed.
    const struct {
        std::string folder;
        AtomicFile::TemporaryName part;
    } places[] = {{FilePath::folderOf(target), besideName(FilePath::nameOf(target), true)},
                  {cacheFolder, cacheName(true)}};
    for (const auto& place : places) {
        if (place.folder.empty() || !FilePath::makeFolders(place.folder, 0700))
            continue;
        std::string part;
        FileHandle record = AtomicFile::createUnique(place.folder, place.part, 0600, part);
        if (!record.isOpen())
            continue;
        ContentHash checksum;
        // Locked while it still has its "-part" name, so that the record is already held when its
        // final name appears. The lock then passes to the returned object with the handle.
        bool written = record.tryLock();
        for (const std::string_view piece : {std::string_view(head), hashBytes, first, second}) {
            written = written && record.writeAll(piece, hooks);
            checksum.add(piece);
        }
        std::string sum;
        putWord(sum, checksum.value());
        const std::string name = part.substr(0, part.size() - std::strlen("-part"));
        // The flush must come before the rename: a name ending in ".redo" then stands for a record
        // whose content has reached the disk. The checksum goes last, as it covers all the pieces
        // before it.
        written = written && record.writeAll(sum, hooks) && record.flush(hooks) && publish(part, name);
        hooks.stepDone();
        if (!written) {
            FilePath::remove(part);
            continue;
        }
        // The rename itself lasts through a power cut only once the folder is flushed too, and the
        // caller overwrites the file after this returns.
        if (const FileHandle folder = FileHandle::openFolder(place.folder); folder.isOpen())
            folder.flush(hooks);
        return SaveRecord(std::move(record), name);
    }
    throw FileError(FileError::Kind::Create, path);
}

void SaveRecord::remove(const WriteHooks& hooks)
{
    // The name goes before the lock. The other way round, complete() could lock a record whose
    // save is already finished.
    FilePath::remove(path_);
    hooks.stepDone();
    file_.close();
}

std::optional<SaveRecord::Target> SaveRecord::targetOf(const std::string& recordPath)
{
    const FileHandle file = FileHandle::openForReading(recordPath);
    if (!file.isOpen())
        return std::nullopt;
    // Reads the head and paths without taking the lock or checking the checksum, so this also
    // answers for a record that a running save holds.
    const std::optional<Contents> c = readRecord(file, false);
    if (!c)
        return std::nullopt;
    return c->target;
}

SaveRecord::Outcome SaveRecord::complete(const std::string& recordPath, const std::string& file, const WriteHooks& hooks,
                                         Target* target)
{
    const FileHandle record = FileHandle::openForReading(recordPath);
    if (!record.isOpen() || !record.tryLock())
        return Outcome::InUse;
    // Another look at the name: a save that finished meanwhile removed the record before its
    // lock went.
    const FileStamp opened = FileStamp::ofOpen(record.get());
    const FileStamp named = FileStamp::ofName(recordPath);
    if (!opened.known || !named.known || opened.inode != named.inode || opened.device != named.device)
        return Outcome::InUse;
    const std::optional<Contents> c = readRecord(record, true);
    // Runs while `record` still holds the lock, so no other start can take up the record between
    // the verdict and its removal.
    const auto drop = [&](Outcome outcome) {
        FilePath::remove(recordPath);
        hooks.stepDone();
        return outcome;
    };
    // A record that belongs to another user is reported as Broken too, but left where it is.
    if (!c)
        return record.isOwnedByUser() ? drop(Outcome::Broken) : Outcome::Broken;
    if (target)
        *target = c->target;
    const FileHandle saved = FileHandle::openForUpdate(file.empty() ? c->target.path : file);
    if (!saved.isOpen())
        return Outcome::Unreachable;
    const FileStatus st = FileStatus::of(saved);
    if (!st.exists())
        return Outcome::Unreachable;
    const FileStamp savedStamp = FileStamp::ofOpen(saved.get());
    // The path alone does not prove that this is the file: one replaced through a rename keeps its
    // name but has another inode, and the record's text must not be written over it.
    if (!st.isRegular() || savedStamp.device != c->head.device || savedStamp.inode != c->head.inode)
        return drop(Outcome::NotItsFile);
    switch (stateOf(saved, static_cast<std::uint64_t>(st.size), *c)) {
    // Old means that the save had not changed the file yet, New that it was done but its record
    // had not gone. Neither needs a write.
    case State::New:
    case State::Old:
        return drop(Outcome::Whole);
    case State::Other:
        return drop(Outcome::NotItsFile);
    case State::Unreadable:
        return Outcome::Unreachable;
    case State::CutShort:
        break;
    }
    FileStamp stamp;
    // Writes the whole text again, not just the missing blocks. The record is dropped only after
    // this succeeds, so a failure here leaves it for another try.
    if (InPlaceWriter::write(saved, c->text, {}, hooks, stamp) != InPlaceWriter::Result::Written)
        return Outcome::Unreachable;
    return drop(Outcome::Completed);
}

} // namespace pomira
