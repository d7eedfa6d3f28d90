// What an edit, a caret move or a blink repaints: from what the last paint put where, only what it changed.
#pragma once

#include "editor/text/TextDocument.h"
#include "editor/view/ViewPainter.h"

#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace pomira {

class ViewRepaint {
public:
    explicit ViewRepaint(QWidget& viewport) : viewport_(viewport) {}

    // Where each paint tells what it put where.
    ViewPainter::Painted painted() { return {lines_, caretRect_}; }

    // After an edit: the columns of the changed line, and with line breaks changed also those to
    // its left; nothing for an edit before the first column shown (its lines only move). With
    // wrapping, `withinLine` may tell the part of the line's band that an edit inside it changed
    // when the line keeps its number of columns, so that the lines to its left stay.
    using WithinLine = std::function<std::optional<QRect>(const ViewPainter::PaintedLine&)>;
    void textChanged(const TextChange& change, bool wrap, const WithinLine& withinLine = {});
    // After the caret or the selection moved: round the old and the new caret, or everything
    // while a selection or a composition shows. `caretCell` is the caret's cell (empty out of view).
    void selectionChanged(bool hasSelection, bool composing, const QRectF& caretCell);
    // Round the caret's cell (everything when it is out of view): a blink, a caret shown again.
    void caret(const QRectF& caretCell);

private:
    QWidget& viewport_;
    std::vector<ViewPainter::PaintedLine> lines_;
    QRect caretRect_;
    bool hadSelection_ = false;
};

} // namespace pomira
