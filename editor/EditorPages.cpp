// Page cutting and the print job of the editor.
#include "editor/EditorPages.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pomira {

// Cuts the document into vertical columns and pages and sends them to a printer. Print() opens the
// job, builds an EditorPages for the printer's resolution and size and calls Run(), which walks
// the lines, has Layout split each one into columns and places these from the right edge to the
// left. The page feed and the progress display live in the callbacks given to Run(), so Run() also
// works without a painter, just to count pages or to locate columns.
QString EditorPages::JobName(const QString& title, const CodePage& codePage)
{
    const std::string bytes = codePage.fromUnicode(title);
    // end moves from one character boundary to the next, so a two-byte character is never split.
    // With a limit of 5 bytes and three two-byte characters, the boundaries are 2, 4 and 6, and 4
    // bytes stay.
    size_t end = 0;
    while (end < bytes.size()) {
        const size_t next = codePage.nextCharStart(bytes, end);
        if (next > size_t(MaxJobNameBytes))
            break;
        end = next;
    }
    return codePage.toUnicode(std::string_view(bytes).substr(0, end));
}

int EditorPages::ScreenDpi()
{
    // The result is a divisor in Layout, hence the lower bound of 1 and the value for a program
    // without a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return std::max(1, qRound(screen->logicalDotsPerInch()));
    return 96;
}

// One logical line cut into columns of the page's height, and their painting.
struct EditorPages::Layout {
    struct Piece {
        TextPos start = 0;  // byte offset in the line
        TextPos length = 0;
        std::vector<QString> clusters;
    };

    QFont font;
    QColor color;
    double cell = 0;  // one character cell along the column
    double pitch = 0; // from one column to the next

    Layout(const EditorFont& editorFont, int dpi)
    {
        font.setFamily(editorFont.name);
        font.setBold(editorFont.bold);
        font.setItalic(editorFont.italic);
        font.setUnderline(editorFont.underline);
        font.setStrikeOut(editorFont.strikeOut);
        font.setHintingPreference(QFont::PreferNoHinting);
        // The font height counts screen pixels, its sign does not matter, and it is scaled to the
        // device: 16 at 96 dpi on screen becomes 100 at 600 dpi.
        font.setPixelSize(std::max(1, qRound(std::abs(editorFont.height) * double(dpi) / ScreenDpi())));
        // Red is in the lowest byte. A value with the top bit set is not split into red, green and
        // blue but printed black.
        const auto rgb = static_cast<std::uint32_t>(editorFont.color);
        color = (rgb & 0x80000000u) ? QColor(Qt::black) : QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
        cell = font.pixelSize();
        pitch = QFontMetricsF(font).height() * 1.2;
    }

    std::vector<Piece> columns(const QString& text, const std::vector<uint32_t>& offsets, double height) const
    {
        // A height of 1000 and a cell of 48 give 20 clusters; a cell taller than the page still
        // gives one, so the cutting always gets on.
        const int perColumn = std::max(1, int(std::floor(height / cell)));
        // Starting with one empty piece gives an empty line a column of its own.
        std::vector<Piece> out(1);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype from = 0;
        for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
            // The new piece is opened only when a further cluster arrives, so a line that fills
            // its column exactly leaves no empty column behind it.
            if (int(out.back().clusters.size()) == perColumn) {
                Piece next;
                next.start = offsets[size_t(from)];
                out.push_back(next);
            }
            out.back().clusters.push_back(text.mid(from, to - from));
            // offsets maps UTF-16 positions to bytes and is also read at the end of the text, so
            // it needs an entry for that position.
            out.back().length = TextPos(offsets[size_t(to)]) - out.back().start;
            from = to;
        }
        return out;
    }

    void paint(QPainter& painter, const Piece& piece, const QRectF& rect) const
    {
        painter.setFont(font);
        painter.setPen(color);
        double y = rect.top();
        for (const QString& cluster : piece.clusters) {
            painter.drawText(QRectF(rect.left(), y, rect.width(), cell), Qt::AlignCenter, cluster);
            y += cell;
        }
    }
};

// dpi and pageSize must belong to the same device, because cell and pitch are measured against the
// page in its pixels.
EditorPages::EditorPages(const TextDocument& document, const EditorFont& font, int dpi, QSizeF pageSize)
    : document_(document), pageSize_(pageSize), layout_(std::make_unique<Layout>(font, dpi))
{
}

// Defined here, where Layout is complete, as the unique_ptr needs that to delete it.
EditorPages::~EditorPages() = default;

int EditorPages::Run(QPainter* painter, const std::function<void(const Column&)>& onColumn,
                     const std::function<void(int nextPage)>& nextPage)
{
    const CodePage& codePage = document_.codePage();
    const double pitch = layout_->pitch;
    // Pages count from 0 and the result is one more, so an empty document still gives one page.
    int page = 0;
    double right = pageSize_.width(); // the right edge of the next column
    const TextPos lines = document_.lineCount();
    for (TextPos line = 0; line < lines; ++line) {
        const TextPos start = document_.lineStart(line);
        const std::string bytes = document_.text(start, document_.lineEnd(line) - start);
        std::vector<uint32_t> offsets;
        const QString text = codePage.toUnicode(bytes, &offsets);
        // The empty line after a final line break is where a caret could go, not printed text.
        if (line + 1 == lines && line > 0 && text.isEmpty())
            break;
        for (const Layout::Piece& piece : layout_->columns(text, offsets, pageSize_.height())) {
            // A page holds at least one column, however narrow it is.
            if (right - pitch < 0 && right < pageSize_.width()) {
                ++page;
                // Called before anything of the new page is painted, and not for the first page.
                if (nextPage)
                    nextPage(page);
                right = pageSize_.width();
            }
            const Column column{page, start + piece.start, piece.length, QRectF(right - pitch, 0, pitch, pageSize_.height())};
            if (painter)
                layout_->paint(*painter, piece, column.rect);
            if (onColumn)
                onColumn(column);
            // With a width of 1000 and a pitch of 300 the columns end at 1000, 700 and 400; the
            // next would end at 100 and reach past the left edge, so it opens a page.
            right -= pitch;
        }
    }
    return page + 1;
}

void EditorPages::Print(const TextDocument& document, const EditorFont& font, const QString& title, QPrinter& printer)
{
    // The name has to be set before begin() starts the job.
    printer.setDocName(JobName(title, document.codePage()));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("印刷を開始できません"));
    EditorPages pages(document, font, printer.resolution(), QSizeF(printer.width(), printer.height()));

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    TextPos done = 0;
    // At least 1, since the progress is divided by it.
    const TextPos total = std::max<TextPos>(1, document.length());
    const auto onColumn = [&done](const Column& column) { done = column.start + column.length; };
    const auto nextPage = [&](int page) {
        if (!printer.newPage())
            throw Exception(QStringLiteral("印刷を続けられません"));
        // Repaints and timers go on; keys and clicks wait until the job is spooled, so the text
        // cannot change under it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // This is reached only at a page change, so a job of one page shows no dialog however long
        // it takes.
        if (!progress && clock.elapsed() > 500) {
            progress = std::make_unique<QProgressDialog>(QApplication::activeWindow());
            progress->setWindowTitle(QStringLiteral("印刷"));
            progress->setCancelButton(nullptr);
            progress->setRange(0, 1000);
            // Without this QProgressDialog would apply its own delay before it appears.
            progress->setMinimumDuration(0);
            progress->show();
        }
        if (progress) {
            progress->setLabelText(QStringLiteral("%1 ﾍﾟｰｼﾞ目を印刷しています...").arg(page + 1));
            // In thousandths: 2500 of 10000 bytes give 250.
            progress->setValue(int(done * 1000 / total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    pages.Run(&painter, onColumn, nextPage);
    // Ending the painter finishes the job, so a failure here is reported like one between pages.
    if (!painter.end())
        throw Exception(QStringLiteral("印刷を続けられません"));
}

} // namespace pomira
