// The left button's selection: a press places the caret, a drag extends the selection and scrolls while it is outside the viewport.
#pragma once

#include "editor/view/ColumnGeometry.h"

#include <QBasicTimer>
#include <QObject>
#include <QPointF>

#include <functional>

class QWidget;

namespace pomira {

class DragSelection : public QObject {
public:
    // What the drag asks of the widget.
    struct Actions {
        // The caret to a boundary; with `extend` the selection from the anchor to it.
        std::function<void(const ColumnGeometry::Hit& hit, bool extend)> moveCaret;
        // The selection from the anchor to a boundary, without scrolling.
        std::function<void(const ColumnGeometry::Hit& hit)> selectTo;
        // Scrolls `columns` columns on (to the left), or `pixels` down the columns.
        std::function<void(int columns)> scrollColumns;
        std::function<void(int pixels)> scrollDown;
    };

    DragSelection(const ColumnGeometry& geometry, const QWidget& viewport, Actions actions)
        : geometry_(geometry), viewport_(viewport), actions_(std::move(actions))
    {
    }

    bool dragging() const { return dragging_; }
    // Viewport points of the press and of the pointer's moves with the button down.
    void press(QPointF point, bool extend);
    void move(QPointF point);
    // The button went up, or a double click took over.
    void end();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // Outside the viewport: one column (or one em down the column) towards the pointer, and the
    // selection to the boundary nearest to it inside.
    void autoScroll();

    const ColumnGeometry& geometry_;
    const QWidget& viewport_;
    Actions actions_;
    bool dragging_ = false;
    QPointF point_;
    QBasicTimer timer_;
};

} // namespace pomira
