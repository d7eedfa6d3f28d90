// Text model (simple first version: one contiguous string; to be replaced by a gap buffer).
#include "editor/TextDocument.h"

#include "platform/Exception.h"
#include "platform/Format.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pomira {

namespace {
// Holds the document as one byte string and answers line questions by scanning it for CR LF, so
// there is no line index to keep in step with edits. Edits from replace, undo and redo meet in
// applyReplace, which changes the bytes and tells the listeners; its callers look after the undo
// stacks and the modified flag, then settle the selection and announce it last. Whole-text changes
// (setText, loadFromFile, clear) bypass that path: they put the caret at 0, drop the history and
// send a reset instead.
TextPos countBreaks(std::string_view s)
{
    TextPos n = 0;
    // Written as i + 1 < size because size - 1 would wrap around for an empty view.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n')
            ++n;
    return n;
}

std::string normaliseBreaks(std::string_view in)
{
    std::string out;
    out.reserve(in.size() + in.size() / 32);
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r') {
            out += "\r\n";
            // Skip the LF of a pair so it does not yield a second break: "\r\r\n" gives two
            // breaks, not three.
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QString openError(const std::string& path) { return Format(u"ﾌｧｲﾙ %s は開けません", {fromCodePage(path)}); }
QString createError(const std::string& path) { return Format(u"ﾌｧｲﾙ %s を作成できません", {fromCodePage(path)}); }
} // namespace

TextDocument::TextDocument(const CodePage& codePage) : codePage_(codePage) {}
TextDocument::~TextDocument() = default;

TextPos TextDocument::length() const { return static_cast<TextPos>(bytes_.size()); }
char TextDocument::byteAt(TextPos pos) const { return bytes_[static_cast<size_t>(pos)]; }

std::string TextDocument::text(TextPos start, TextPos len) const
{
    start = std::clamp<TextPos>(start, 0, length());
    len = std::clamp<TextPos>(len, 0, length() - start);
    return bytes_.substr(static_cast<size_t>(start), static_cast<size_t>(len));
}

std::string TextDocument::text() const { return bytes_; }

void TextDocument::setText(std::string_view text)
{
    // The bytes are taken as given, without normalising breaks; a lone CR or LF would not count as
    // a line end.
    bytes_.assign(text);
    anchor_ = caret_ = 0;
    modified_ = false;
    clearUndo();
    notifyReset();
}

TextPos TextDocument::lineCount() const { return countBreaks(bytes_) + 1; }

TextPos TextDocument::LinesCount() const
{
    const TextPos n = lineCount();
    return lineStart(n - 1) == length() ? n - 1 : n;
}

TextPos TextDocument::lineStart(TextPos line) const
{
    if (line < 0)
        return -1;
    TextPos pos = 0;
    for (TextPos l = 0; l < line; ++l) {
        // Each pass steps over one break, so the cost grows with the distance from the start of
        // the text. After a final CR LF, pos equals the length and is still a valid line start.
        const size_t f = bytes_.find("\r\n", static_cast<size_t>(pos));
        if (f == std::string::npos)
            return -1;
        pos = static_cast<TextPos>(f) + 2;
    }
    return pos;
}

TextPos TextDocument::lineEnd(TextPos line) const
{
    const TextPos s = lineStart(line);
    if (s < 0)
        return -1;
    const size_t f = bytes_.find("\r\n", static_cast<size_t>(s));
    return f == std::string::npos ? length() : static_cast<TextPos>(f);
}

TextPos TextDocument::lineOfPosition(TextPos pos) const
{
    pos = std::clamp<TextPos>(pos, 0, length());
    return countBreaks(std::string_view(bytes_).substr(0, static_cast<size_t>(std::min(pos + 1, length()))));
}

bool TextDocument::isCharStart(TextPos pos) const
{
    if (pos <= 0 || pos >= length())
        return pos == 0 || pos == length();
    // Must come before the line lookup: lineOfPosition puts this LF on the next line, whose start
    // is past pos, and pos - ls would be negative.
    if (bytes_[pos] == '\n' && bytes_[pos - 1] == '\r')
        return false;
    // Whether a byte begins a character can depend on the bytes before it, so the code page is
    // given the text from the line start, a known boundary.
    const TextPos ls = lineStart(lineOfPosition(pos));
    return codePage_.isCharStart(std::string_view(bytes_).substr(ls), static_cast<size_t>(pos - ls));
}

TextPos TextDocument::nextCharStart(TextPos pos) const
{
    if (pos >= length())
        return length();
    if (bytes_[pos] == '\r' && pos + 1 < length() && bytes_[pos + 1] == '\n')
        return pos + 2;
    return pos + codePage_.charLength(bytes_.data() + pos, bytes_.size() - pos);
}

TextPos TextDocument::prevCharStart(TextPos pos) const
{
    if (pos <= 0)
        return 0;
    pos = std::min(pos, length());
    if (pos >= 2 && bytes_[pos - 1] == '\n' && bytes_[pos - 2] == '\r')
        return pos - 2;
    // Looking up pos - 1 finds the line holding the previous character; a break just before pos
    // was dealt with above.
    const TextPos ls = lineStart(lineOfPosition(pos - 1));
    return ls + static_cast<TextPos>(codePage_.prevCharStart(std::string_view(bytes_).substr(ls), pos - ls));
}

TextPos TextDocument::selStart() const { return std::min(anchor_, caret_); }
TextPos TextDocument::selLength() const { return std::abs(caret_ - anchor_); }

void TextDocument::setSelStart(TextPos pos)
{
    pos = std::clamp<TextPos>(pos, 0, length());
    anchor_ = caret_ = pos;
    notifySelection();
}

void TextDocument::setSelLength(TextPos len)
{
    const TextPos s = selStart();
    anchor_ = s;
    caret_ = std::clamp<TextPos>(s + len, 0, length());
    notifySelection();
}

void TextDocument::setSelection(TextPos anchor, TextPos caret)
{
    anchor_ = std::clamp<TextPos>(anchor, 0, length());
    caret_ = std::clamp<TextPos>(caret, 0, length());
    notifySelection();
}

std::string TextDocument::selText() const { return text(selStart(), selLength()); }

void TextDocument::setSelText(std::string_view text, EditKind kind) { replace(selStart(), selLength(), text, kind); }

void TextDocument::selectAll() { setSelection(0, length()); }

void TextDocument::replace(TextPos start, TextPos len, std::string_view text, EditKind kind)
{
    start = std::clamp<TextPos>(start, 0, length());
    len = std::clamp<TextPos>(len, 0, length() - start);
    // Nothing to change: only the caret moves, and the redo history and modified flag stay as they
    // are.
    if (len == 0 && text.empty()) {
        setSelStart(start);
        return;
    }
    // Built before the bytes change, since it copies the text about to be removed and the
    // selection that undo will restore.
    UndoRecord rec{start, bytes_.substr(start, len), std::string(text), anchor_, caret_, openGroup_,
                   kind == EditKind::Typing};
    redo_.clear();
    // Typing joins the last record only when it removes nothing, starts where that record's
    // insertion ends and has the same group. After "a" typed at 5, "b" at 6 fits (5 + 1 == 6) and
    // the record becomes "ab", keeping the selection from before "a".
    const bool coalesce = rec.typing && !undo_.empty() && undo_.back().typing && len == 0 &&
                          undo_.back().position + static_cast<TextPos>(undo_.back().inserted.size()) == start &&
                          undo_.back().group == openGroup_;
    if (coalesce)
        undo_.back().inserted += text;
    else
        undo_.push_back(std::move(rec));
    applyReplace(start, len, text);
    anchor_ = caret_ = start + static_cast<TextPos>(text.size());
    modified_ = true;
    notifySelection();
}

void TextDocument::applyReplace(TextPos start, TextPos len, std::string_view text)
{
    TextChange change;
    change.position = start;
    change.removedLength = len;
    change.insertedLength = static_cast<TextPos>(text.size());
    // The line figures describe the old text, so they are taken before the bytes are replaced.
    change.firstLine = lineOfPosition(start);
    change.linesRemoved = countBreaks(std::string_view(bytes_).substr(start, len));
    change.linesInserted = countBreaks(text);
    bytes_.replace(static_cast<size_t>(start), static_cast<size_t>(len), text);
    // Listeners run while anchor and caret still hold their old values, which may lie past the new
    // end; selectionChanged follows once they are set.
    for (Listener* l : listeners_)
        l->textChanged(change);
}

bool TextDocument::canUndo() const { return !undo_.empty(); }
bool TextDocument::canRedo() const { return !redo_.empty(); }

bool TextDocument::undo()
{
    if (undo_.empty())
        return false;
    const int group = undo_.back().group;
    // Group 0 means no group and undoes one record. Otherwise records go newest first while the id
    // matches, so the selection left is the one from before the group's first edit, and redo_ ends
    // with that edit on top, ready to be replayed in order.
    do {
        UndoRecord rec = std::move(undo_.back());
        undo_.pop_back();
        applyReplace(rec.position, static_cast<TextPos>(rec.inserted.size()), rec.removed);
        anchor_ = rec.anchorBefore;
        caret_ = rec.caretBefore;
        redo_.push_back(std::move(rec));
    } while (group != 0 && !undo_.empty() && undo_.back().group == group);
    modified_ = true;
    notifySelection();
    return true;
}

bool TextDocument::redo()
{
    if (redo_.empty())
        return false;
    const int group = redo_.back().group;
    do {
        UndoRecord rec = std::move(redo_.back());
        redo_.pop_back();
        applyReplace(rec.position, static_cast<TextPos>(rec.removed.size()), rec.inserted);
        anchor_ = caret_ = rec.position + static_cast<TextPos>(rec.inserted.size());
        undo_.push_back(std::move(rec));
    } while (group != 0 && !redo_.empty() && redo_.back().group == group);
    modified_ = true;
    notifySelection();
    return true;
}

void TextDocument::clearUndo()
{
    undo_.clear();
    redo_.clear();
}

void TextDocument::beginUndoGroup()
{
    // Only the outermost begin takes a new id, so nested groups merge into one step.
    if (groupDepth_++ == 0)
        openGroup_ = nextGroup_++;
}

void TextDocument::endUndoGroup()
{
    // An end without a begin is ignored, and the depth never goes negative.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        openGroup_ = 0;
}

void TextDocument::loadFromFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular-file test
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Exception(openError(path));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxLength) {
        ::close(fd);
        throw Exception(openError(path));
    }
    std::string raw(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < raw.size()) {
        const ssize_t n = ::read(fd, raw.data() + done, raw.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank after fstat ends early; this cuts off the unused zero bytes.
    raw.resize(done);
    bytes_ = normaliseBreaks(raw);
    anchor_ = caret_ = 0;
    clearUndo();
    notifyReset();
}

void TextDocument::saveToFile(const std::string& path) const
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Exception(createError(path));
    size_t done = 0;
    // write may accept only part of the data, so the loop continues from the bytes already
    // written.
    while (done < bytes_.size()) {
        const ssize_t n = ::write(fd, bytes_.data() + done, bytes_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            throw Exception(QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました"));
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a delayed write error only on close.
    if (::close(fd) != 0)
        throw Exception(QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました"));
}

void TextDocument::clear()
{
    bytes_.clear();
    anchor_ = caret_ = 0;
    modified_ = false;
    clearUndo();
    notifyReset();
}

TextPos TextDocument::findText(std::string_view text, TextPos start, TextPos len, SearchOptions options) const
{
    if (text.empty())
        return -1;
    start = std::clamp<TextPos>(start, 0, length());
    const TextPos end = std::clamp<TextPos>(start + len, start, length());
    auto fold = [&](char c) {
        // The cast is required: std::tolower is undefined for negative values other than EOF,
        // which bytes from 0x80 up would be where char is signed.
        return options.matchCase ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    for (TextPos p = start; p + static_cast<TextPos>(text.size()) <= end; ++p) {
        bool same = true;
        for (size_t i = 0; i < text.size() && same; ++i)
            same = fold(bytes_[p + i]) == fold(text[i]);
        // In a double-byte code page a trail byte can equal an ASCII byte, so a match of bytes
        // counts only if both its ends fall on character boundaries.
        if (same && isCharStart(p) && isCharStart(p + static_cast<TextPos>(text.size())))
            return p;
    }
    return -1;
}

// The pointer is not owned: a listener must be removed before it is destroyed, and must not add or
// remove listeners during a notification, as that would invalidate the running loop.
void TextDocument::addListener(Listener* listener) { listeners_.push_back(listener); }

void TextDocument::removeListener(Listener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TextDocument::notifySelection()
{
    for (Listener* l : listeners_)
        l->selectionChanged();
}

void TextDocument::notifyReset()
{
    for (Listener* l : listeners_)
        l->documentReset();
}

} // namespace pomira
