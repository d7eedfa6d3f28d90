// The editor control (first version: text operations only; vertical drawing follows).
#include "editor/TRichEdit.h"

#include "editor/EditorPages.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace pomira {

// Passes text operations on to the control's TextDocument and asks for a viewport repaint after
// the calls that change what is shown. Each Lines object keeps nothing but a reference to its
// control, so both faces act on one document and one undo history. Typed and copied text crosses
// between Qt's Unicode strings and the document's bytes through the document's code page.
// BeginUpdate and EndUpdate must come in pairs, since painting stays off until the outermost pair
// closes.
void TRichEditLines::LoadFromFile(const std::string& fileName) { edit_.Document().loadFromFile(fileName); edit_.viewport()->update(); }
void TRichEditLines::SaveToFile(const std::string& fileName) const { edit_.Document().saveToFile(fileName); }
void TRichEditLines::Clear() { edit_.Document().clear(); edit_.viewport()->update(); }
TextPos TRichEditLines::Count() const { return edit_.Document().LinesCount(); }
void TRichEditLines::BeginUpdate() { edit_.BeginUpdate(); }
void TRichEditLines::EndUpdate() { edit_.EndUpdate(); }

TRichEdit::TRichEdit(QWidget* parent) : QAbstractScrollArea(parent), lines_(*this)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetVerticalLayout() { vertical_ = true; viewport()->update(); }
void TRichEdit::SetSelStart(TextPos pos) { document_.setSelStart(pos); }
void TRichEdit::SetSelLength(TextPos length) { document_.setSelLength(length); }
void TRichEdit::SetSelText(std::string_view text) { document_.setSelText(text); viewport()->update(); }
void TRichEdit::SelectAll() { document_.selectAll(); viewport()->update(); }

void TRichEdit::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    // Runs even when `wrap` equals the current setting, so a call that changes no flag still
    // empties the history.
    document_.clearUndo();
    viewport()->update();
}

void TRichEdit::SetFont(const EditorFont& font)
{
    font_ = font;
    viewport()->update();
}

void TRichEdit::CutToClipboard()
{
    // Returning here leaves the clipboard's earlier contents alone when nothing is selected.
    if (document_.selLength() == 0)
        return;
    // The copy must come first: the next step removes the very bytes it reads.
    CopyToClipboard();
    document_.setSelText({});
    viewport()->update();
}

void TRichEdit::CopyToClipboard()
{
    if (document_.selLength() == 0)
        return;
    QGuiApplication::clipboard()->setText(document_.codePage().toUnicode(document_.selText()));
}

void TRichEdit::Undo() { document_.undo(); viewport()->update(); }

void TRichEdit::Print(const QString& title, QPrinter& printer) { EditorPages::Print(document_, font_, title, printer); }

void TRichEdit::BeginUpdate()
{
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TRichEdit::EndUpdate()
{
    // The test for zero keeps an unmatched EndUpdate from driving the depth negative. After two
    // BeginUpdate calls, the first EndUpdate leaves depth 1 and painting off; the second turns it
    // on.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

bool TRichEdit::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const QKeySequence seq(key->keyCombination());
        // Qt sends ShortcutOverride before it matches shortcuts, and a widget that accepts it gets
        // the key as ordinary input. Ignoring it and skipping the base class leaves the key to the
        // menu.
        if (reserved_.contains(seq)) {
            e->ignore();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TRichEdit::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
}

void TRichEdit::keyPressEvent(QKeyEvent* e)
{
    // Keys whose text is a control character, such as Enter or Backspace, are not printable and go
    // to the base class.
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
        document_.setSelText(document_.codePage().fromUnicode(e->text()), EditKind::Typing);
        viewport()->update();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TRichEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        emit contextMenuRequested(e->globalPosition().toPoint());
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void TRichEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // A right click is already announced by mouseReleaseEvent, so only the keyboard case emits
    // here.
    if (e->reason() == QContextMenuEvent::Keyboard)
        emit contextMenuRequested(viewport()->mapToGlobal(QPoint(0, 0)));
    e->accept();
}

} // namespace pomira
