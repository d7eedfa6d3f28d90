// Fuzz target for the vertical layout engine: random lines, wrapped and not, must give cells and
// columns that cover every byte once, in order, and hit-test back to their own boundaries; cut
// into small pieces they must show the columns of the whole line.
#include "editor/layout/EditorFont.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/LineLayoutCache.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pomira;

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, line, what);
    std::abort();
}
#define check(condition) ((condition) ? void(0) : fail(#condition, __LINE__))

constexpr double kEm = 16;
// Places are kept as floats.
constexpr double kSlack = 0.01;

// Pieces a line is built from when the input asks for pieces rather than raw bytes.
const char* const kPieces[] = {
    "あ", "漢", "、", "。", "「", "」", "ー", "ょ", "a", "Word", " ", "\t", "1", "１", "…", "―",
    "𠮷", "\xCC\x81" /* combining acute */, "\xE3\x82\x99" /* combining voiced mark */,
    "\xE2\x80\x8D" /* ZWJ */, "\xEF\xB8\x8F" /* VS16 */, "\xF0\x9F\x91\xA9" /* woman */,
    "\xF0\x9F\x8F\xBB" /* skin tone */, "\xF3\xA0\x84\x80" /* VS17 */, "\xE0\xA4\x95\xE0\xA5\x8D" /* ka virama */,
    "\xD8\xA7" /* alef */, "\x01", "\x7F", "\x1B", "\r", "\n", "\xC2\x85", "\xE2\x80\xA8", "\xEF\xBB\xBF",
    "\xED\xA0\x80" /* encoded surrogate */, "\xC0\x80", "\xFF", "\x80", "\xE3\x81", "\xF4\x90\x80\x80",
    "\x82\xA0" /* CP932 kana */, "\x81", "\xE0\x40", "\xA6" /* half-width kana */, "\xEF\xBF\xBD",
    "\xE2\x80\x8B", "\xE2\x80\xAE" /* right-to-left override */, "\xE3\x80\x80" /* ideographic space */,
};

const std::shared_ptr<FontSet>& fonts()
{
    static const std::shared_ptr<FontSet> set = [] {
        if (!QCoreApplication::instance()) {
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "fuzz_layout";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        EditorFont font;
        font.name = QStringLiteral("FixedSys");
        return std::make_shared<FontSet>(font, kEm);
    }();
    return set;
}

Shaper& shaper()
{
    static Shaper own;
    return own;
}

void checkLayout(std::string_view line, const CodePage& cp, double height, bool paint)
{
    LayoutOptions options;
    options.columnHeight = height;
    const auto layout = VerticalLayout::layout(line, cp, fonts(), options, shaper());
    check(layout != nullptr);
    check(layout->byteLength() == line.size());

    std::vector<char> isStart(line.size() + 1, 0);
    for (size_t i = 0; i < line.size(); i += static_cast<size_t>(cp.charLength(line.data() + i, line.size() - i)))
        isStart[i] = 1;
    isStart[line.size()] = 1;

    // Cells: in order, each starting a character, together covering every byte once.
    const int cells = layout->cellCount();
    check(cells >= 0 && static_cast<size_t>(cells) <= line.size());
    check(layout->cellStart(0) == 0);
    check(layout->cellStart(cells) == line.size());
    for (int i = 0; i < cells; ++i) {
        check(layout->cellStart(i) < layout->cellStart(i + 1));
        check(isStart[layout->cellStart(i)] != 0);
        check(layout->cellAt(layout->cellStart(i)) == i);
        check(layout->cellAt(layout->cellStart(i + 1) - 1) == i);
        check(layout->cellAdvance(i) >= 0);
        if (cells < 2048 || i % 64 == 0)
            check(i == 0 || layout->cellColumn(i) >= layout->cellColumn(i - 1));
    }
    check(layout->cellAt(static_cast<uint32_t>(line.size())) == cells);

    // Columns: one after another from the first byte to the last.
    const int columns = layout->columnCount();
    check(columns >= 1);
    if (height <= 0)
        check(columns == 1);
    check(layout->columnStart(0) == 0);
    check(layout->columnEnd(columns - 1) == line.size());
    const double longest = layout->longestColumn();
    for (int k = 0; k < columns; ++k) {
        const uint32_t from = layout->columnStart(k);
        const uint32_t to = layout->columnEnd(k);
        check(from <= to);
        check(k == 0 || from == layout->columnEnd(k - 1));
        check(k + 1 == columns || from < to);
        const double length = layout->columnLength(k);
        check(length >= 0 && length <= longest + kSlack);
        // Nothing passes the height but a cell taller than the column and what hangs below it.
        if (height > 0 && to > from) {
            double tallest = 0;
            for (int i = layout->cellAt(from); i < layout->cellAt(to); ++i)
                tallest = std::max(tallest, layout->cellAdvance(i));
            check(length <= std::max(height, tallest) + 2 * kEm);
        }
        // Hit-testing may look through the column, so long columns are checked at a sample.
        const uint32_t sample = std::max<uint32_t>(1, (to - from) / 256);
        uint32_t last = from;
        for (uint32_t b = from; b < to; b = layout->nextBoundary(b)) {
            check(b > last || b == from);
            last = b;
            if (b % sample != 0 && b != from)
                continue;
            check(layout->columnOf(b) == k);
            const double along = layout->alongOf(b, k);
            check(along >= -kSlack && along <= length + kSlack);
            // A cell with no advance (a lone joiner) shares its place with the next boundary.
            const uint32_t hit = layout->hitTest(k, along + 0.01);
            check(hit == b || std::abs(layout->alongOf(hit, k) - along) < 0.02);
            const uint32_t next = layout->nextBoundary(b);
            check(next > b && next <= line.size());
            check(layout->prevBoundary(next) == b);
            const auto [top, bottom] = layout->span(k, b, next);
            check(top <= bottom + kSlack);
        }
        bool atEnd = false;
        const uint32_t hit = layout->hitTest(k, length + 10 * kEm, &atEnd);
        check(hit >= from && hit <= to);
    }

    if (paint) {
        QImage image(48, 256, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int k = 0; k < columns && k < 4; ++k) {
            layout->paintColumn(painter, k, QPointF(24, 8), Qt::black);
            layout->paintSideLine(painter, k, QPointF(24, 8), 0, static_cast<uint32_t>(line.size()), 1, Qt::black);
        }
    }
}

// The line cut into small pieces as the view cuts long lines: wrapped, the pieces' columns are
// the whole line's; not wrapped, the pieces make one column as long as the whole line's.
void checkPieces(std::string_view line, const CodePage& cp, double height)
{
    LayoutOptions options;
    options.columnHeight = height;
    const auto whole = VerticalLayout::layout(line, cp, fonts(), options, shaper());
    const auto read = [&](TextPos from, TextPos n) { return std::string(line.substr(size_t(from), size_t(n))); };
    const auto length = static_cast<TextPos>(line.size());
    int k = 0;
    double along = 0;
    for (TextPos at = 0;;) {
        TextPos end = 0, reach = 0;
        options.startAlong = height > 0 ? 0 : along;
        const auto piece = LineLayoutCache::layoutPiece(read, length, at, cp, fonts(), options, 48, shaper(), &end, &reach);
        check(end > at || length == 0);
        check(reach >= end);
        check(piece->byteLength() == end - at);
        if (height > 0) {
            for (int j = 0; j < piece->columnCount(); ++j, ++k) {
                check(k < whole->columnCount());
                check(at + piece->columnStart(j) == whole->columnStart(k));
                check(at + piece->columnEnd(j) == whole->columnEnd(k));
                check(std::abs(piece->columnLength(j) - whole->columnLength(k)) < kSlack);
            }
        } else {
            check(piece->columnCount() == 1);
            along += piece->columnLength(0);
        }
        if (end >= length)
            break;
        at = end;
    }
    if (height > 0)
        check(k == whole->columnCount());
    else
        check(std::abs(along - whole->columnLength(0)) < 0.05);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const CodePage utf8(CodePage::Kind::Utf8);
    static const CodePage cp932(CodePage::Kind::Cp932);
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const CodePage& cp = (mode & 1) ? cp932 : utf8;
    std::string line;
    if (mode & 2) {
        // Pieces, with a run of combining marks now and then for very long clusters.
        for (size_t i = 1; i < size; ++i) {
            const uint8_t b = data[i];
            if (b >= 0xF8 && i + 1 < size) {
                line += "a";
                for (int n = 0; n < 64 * (b - 0xF7); ++n)
                    line += (n % 2) ? "\xCC\x81" : "\xE3\x82\x99";
                ++i;
                continue;
            }
            line += kPieces[b % std::size(kPieces)];
        }
    } else {
        line.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    const double heights[] = {0, kEm * 0.5, kEm * 3, kEm * 11.5};
    const bool paint = (mode & 4) != 0;
    for (double height : heights) {
        for (size_t at = 0; at < line.size() || at == 0;) {
            const size_t end = VerticalLayout::pieceEnd(line, cp, at);
            check(end >= at && end <= line.size() && (end > at || line.empty()));
            check(cp.isCharStart(line, end));
            checkLayout(std::string_view(line).substr(at, end - at), cp, height, paint && height != 0);
            if (end == line.size())
                break;
            at = end;
        }
        checkPieces(line, cp, height);
    }
    return 0;
}
