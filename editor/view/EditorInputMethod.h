// The editor's side of the input method: the preedit text and its marks, the replaced range, and the answers to the input method's queries.
#pragma once

#include "editor/view/ColumnGeometry.h"

#include <QInputMethodEvent>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace pomira {

class EditorInputMethod {
public:
    // The preedit laid out in the caret's piece.
    struct Preedit {
        ColumnRef first;                    // the piece's first column
        std::shared_ptr<LineLayout> layout; // the piece with the preedit in it
        uint32_t at = 0;                    // offset of the preedit in the piece
        uint32_t length = 0;                // its bytes
        uint32_t cursor = 0;                // the input method's cursor, from `at`
        double base = 0;                    // where the piece starts down the column (wrapping off)
        // Its parts the input method highlights (the clause being converted), bytes from `at`.
        std::vector<std::pair<uint32_t, uint32_t>> highlighted;
    };

    EditorInputMethod(const TextDocument& document, LineLayoutCache& cache, const ColumnGeometry& geometry,
                      const QWidget& viewport)
        : document_(document), cache_(cache), geometry_(geometry), viewport_(viewport)
    {
    }

    bool composing() const { return !text_.isEmpty(); }
    const QString& text() const { return text_; }

    // The document range around the caret that the event replaces (when it replaces text and
    // nothing is selected).
    std::optional<std::pair<TextPos, TextPos>> replacementRange(const QInputMethodEvent& event) const;
    // Keeps the event's preedit text and attributes.
    void setPreedit(const QInputMethodEvent& event);

    // The preedit laid out at the caret; false when there is none.
    bool layout(Preedit* out) const;
    // Where the input method's candidate list belongs while composing (empty without a
    // preedit): beside the segment being converted, in the column to its left, which holds
    // only text after the preedit. Lists open below a rectangle's bottom left (above its top
    // where the screen ends), so they stand beside the segment, not over the text before it.
    // Viewport coordinates.
    QRectF candidateRect() const;
    // The answer to an input method query, or none for those the widget's base class answers.
    // `caretAffinity` places the caret at a wrap.
    std::optional<QVariant> query(Qt::InputMethodQuery query, Affinity caretAffinity) const;

private:
    uint32_t bytesBefore(int units) const;
    // The part of the preedit being converted, bytes from its start: the highlighted part that
    // holds the input method's cursor (else the first one), or all of it when none is.
    std::pair<uint32_t, uint32_t> segment(const Preedit& preedit) const;

    const TextDocument& document_;
    LineLayoutCache& cache_;
    const ColumnGeometry& geometry_;
    const QWidget& viewport_;
    QString text_;
    QList<QInputMethodEvent::Attribute> attributes_;
};

} // namespace pomira
