// The editor's text cut into printed pages: vertical columns from the top right of each page.
#pragma once

#include "editor/layout/EditorFont.h"
#include "editor/text/TextDocument.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace pomira {

class CodePage;
class PrintProgress;

class EditorPages {
public:
    // The longest job name, in bytes of the code page, that the spooler is given.
    static constexpr int MaxJobNameBytes = 31;
    // `title` cut to at most MaxJobNameBytes bytes, never inside a character.
    static QString jobName(const QString& title, const CodePage& codePage);

    // One column as placed on a page, in the page's device pixels.
    struct Column {
        int page = 0;
        TextPos start = 0;  // first byte of the column in the document
        TextPos length = 0; // its bytes, without the line break
        QRectF rect;
    };

    // The layout of `document` in `font` (its size as on screen) at `dpi` dots per inch, on pages
    // whose printable area is `pageSize` device pixels.
    EditorPages(const TextDocument& document, const EditorFont& font, int dpi, QSizeF pageSize);
    ~EditorPages();
    EditorPages(const EditorPages&) = delete;
    EditorPages& operator=(const EditorPages&) = delete;

    // Lays the text out from its start, page after page, until all of it is placed. Each column
    // is painted with `painter` when one is given and told to `onColumn`; `nextPage` runs
    // between two pages. Returns the number of pages (at least one).
    int run(QPainter* painter, const std::function<void(const Column&)>& onColumn,
            const std::function<void(int nextPage)>& nextPage);
    // The bytes a piece of a long line holds about (tests use small pieces; the columns stay the same).
    void SetPieceBytes(size_t bytes) { pieceBytes_ = bytes; }

    // The whole text as one job titled jobName(title) on `printer`, from the top right of the
    // printable area of each page. Between pages the window goes on repainting while user input
    // waits until the job is handed to the spooler, and `progress` (when given) is told. Raises
    // PrintFailure when the printer cannot start the job or refuses a page.
    static void print(const TextDocument& document, const EditorFont& font, const QString& title, QPrinter& printer,
                      PrintProgress* progress = nullptr);

private:
    struct Layout;
    const TextDocument& document_;
    QSizeF pageSize_;
    std::unique_ptr<Layout> layout_;
    size_t pieceBytes_;
};

} // namespace pomira
