// Page cutting and the print job of the editor.
#include "editor/layout/EditorPages.h"

#include "editor/layout/ColumnRenderer.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/LineLayoutCache.h"
#include "editor/layout/PrintFailure.h"
#include "editor/layout/PrintProgress.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <vector>

namespace pomira {

// Cuts a document into vertical columns, places them right to left across pages, and sends the
// result to a printer as one job. print() opens the painter, builds an EditorPages at the
// printer's resolution and drives run(), which lays out each document line in pieces and reports
// columns and page changes through callbacks. The layout options, fonts and shaper live in Layout,
// made once by the constructor and reused for every piece. run() keeps its position in local
// variables, so each call starts again at the first line.
QString EditorPages::jobName(const QString& title, const CodePage& codePage)
{
    const std::string bytes = codePage.fromUnicode(title);
    size_t end = 0;
    // `end` moves by whole characters: with 30 bytes taken and a two-byte character next, `next`
    // is 32, above 31, and the name stays at 30 bytes.
    while (end < bytes.size()) {
        const size_t next = codePage.nextCharStart(bytes, end);
        if (next > size_t(MaxJobNameBytes))
            break;
        end = next;
    }
    return codePage.toUnicode(std::string_view(bytes).substr(0, end));
}

// The screen's layout engine and fonts at the printer's resolution, columns as tall as the page.
struct EditorPages::Layout {
    // Members are initialised in declaration order and `pitch` reads `fonts`, so `fonts` must stay
    // declared before it.
    std::shared_ptr<FontSet> fonts;
    QColor colour;
    double pitch = 0;
    LayoutOptions options;
    Shaper shaper;

    Layout(const EditorFont& font, int dpi, double columnHeight)
        : fonts(std::make_shared<FontSet>(font, FontSet::pixelSizeFor(font, dpi))),
          colour(ColumnRenderer::colourOf(font.color, nullptr)), pitch(VerticalLayout::columnPitch(fonts->pixelSize()))
    {
        options.columnHeight = columnHeight;
    }
};

EditorPages::EditorPages(const TextDocument& document, const EditorFont& font, int dpi, QSizeF pageSize)
    : document_(document), pageSize_(pageSize), layout_(std::make_unique<Layout>(font, dpi, pageSize.height())),
      pieceBytes_(VerticalLayout::kPieceBytes)
{
}

// Defined here, where Layout is complete, because unique_ptr needs the whole type to delete it.
EditorPages::~EditorPages() = default;

int EditorPages::run(QPainter* painter, const std::function<void(const Column&)>& onColumn,
                     const std::function<void(int nextPage)>& nextPage)
{
    const CodePage& codePage = document_.codePage();
    const double pitch = layout_->pitch;
    std::optional<ColumnRenderer> renderer;
    // Without a painter the placement below is the same and only the painting is skipped.
    if (painter)
        renderer.emplace(*painter, ColumnRenderer::Colours{layout_->colour, {}, {}});
    int page = 0;
    // Carried across pieces and lines, so a new line goes on in the next free column of the same
    // page.
    double right = pageSize_.width(); // the right edge of the next column
    const TextPos lines = document_.lineCount();
    for (TextPos line = 0; line < lines; ++line) {
        const TextPos lineStart = document_.lineStart(line);
        const std::string bytes = document_.text(lineStart, document_.lineEnd(line) - lineStart);
        // The empty line after a final line break is where a caret could go, not printed text.
        if (line + 1 == lines && line > 0 && bytes.empty())
            break;
        const auto read = [&bytes](TextPos from, TextPos n) { return bytes.substr(size_t(from), size_t(n)); };
        // For an empty line the first test is 0 < 0; `at == 0` still runs the body once, and the
        // `end` test below then leaves the loop.
        for (TextPos at = 0; at < TextPos(bytes.size()) || at == 0;) {
            TextPos end = 0, reach = 0;
            const auto laidOut = LineLayoutCache::layoutPiece(read, TextPos(bytes.size()), at, codePage, layout_->fonts,
                                                              layout_->options, pieceBytes_, layout_->shaper, &end, &reach);
            for (int k = 0; k < laidOut->columnCount(); ++k) {
                // A page holds at least one column, however narrow it is.
                if (right - pitch < 0 && right < pageSize_.width()) {
                    // The page turns only when a column is waiting, so a text that just fills a
                    // page adds no blank one. With width 100 and pitch 30, columns start at right
                    // = 100, 70 and 40; at 10 the next one opens a new page.
                    ++page;
                    if (nextPage)
                        nextPage(page);
                    right = pageSize_.width();
                }
                // Three offsets add up: the line in the document, the piece in the line, the
                // column in the piece. A line at 1000, a piece at 200 and a column at 40 give
                // 1240.
                const TextPos start = lineStart + at + laidOut->columnStart(k);
                const Column column{page, start, TextPos(laidOut->columnEnd(k) - laidOut->columnStart(k)),
                                    QRectF(right - pitch, 0, pitch, pageSize_.height())};
                if (renderer)
                    renderer->paintColumn(*laidOut, k, QPointF(column.rect.center().x(), 0));
                if (onColumn)
                    onColumn(column);
                right -= pitch;
            }
            if (end >= TextPos(bytes.size()))
                break;
            // Each piece must end past `at`, or this loop would not finish.
            at = end;
        }
    }
    return page + 1;
}

void EditorPages::print(const TextDocument& document, const EditorFont& font, const QString& title, QPrinter& printer,
                        PrintProgress* progress)
{
    // The name must be set before begin() makes the printer active.
    printer.setDocName(jobName(title, document.codePage()));
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintFailure(PrintFailure::Reason::CannotStart);
    if (progress)
        progress->jobStarted();
    EditorPages pages(document, font, printer.resolution(), QSizeF(printer.width(), printer.height()));

    TextPos done = 0;
    // At least 1, so an empty document does not give `progress` a total of zero.
    const TextPos total = std::max<TextPos>(1, document.length());
    const auto onColumn = [&done](const Column& column) { done = column.start + column.length; };
    const auto nextPage = [&](int page) {
        // The exception leaves through run(), so no column is painted after a refused page.
        if (!printer.newPage())
            throw PrintFailure(PrintFailure::Reason::CannotContinue);
        // Repaints and timers go on; keys and clicks wait until the job is spooled, so the text
        // cannot change under it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (progress)
            progress->pageStarting(page, done, total);
    };
    pages.run(&painter, onColumn, nextPage);
    if (!painter.end())
        throw PrintFailure(PrintFailure::Reason::CannotContinue);
}

} // namespace pomira
