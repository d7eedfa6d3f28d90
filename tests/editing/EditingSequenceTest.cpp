// Seeded random sequences of editing commands checked against a plain byte string.
#include "editing/EditingCommands.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/LocaleService.h"
#include "platform/desktop/QtClipboard.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/fakes/FakeFontDialogService.h"
#include "tests/support/ClipboardLineBreaks.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pomira {
namespace {

// Runs seeded sequences of random editing commands on a VerticalTextEdit and mirrors their effect
// in three plain values: text, clip and history. The model takes the selection from the widget, so
// a step updates the model first and then issues the command, which moves the selection. After the
// command, the document's text, the clipboard, the caret and the enabled menu items are compared
// with the model as far as they apply to that command. The widget, the model and the system
// clipboard are emptied together at the start of a seed, so no state carries over.
TEST(EditingSequence, RandomCommandsAgreeWithAPlainString)
{
    QWidget window;
    auto* edit = new VerticalTextEdit(&window);
    QAction wordWrap(&window);
    wordWrap.setCheckable(true);
    wordWrap.setChecked(true);
    const CodePage& cp = edit->document().codePage();
    QtClipboard clipboard(cp);
    FakeFontDialogService fonts;
    FontDialog fontDialog(fonts);
    // Case 5 expects this moment as "2003/03/05 9:05:07", with no zero before the hour, so the two
    // must change together.
    const QDateTime now(QDate(2003, 3, 5), QTime(9, 5, 7));
    EditingCommands commands(*edit, wordWrap, window, clipboard, fontDialog, LocaleService::formatsFor("ja_JP"),
                             [&] { return now; }, [](QWidget*) {});
    QAction undo, cut, copy, paste, erase;
    const EditingMenuItems items{&undo, &cut, &copy, &paste, &erase};

    // Pieces of clipboard text and what each becomes in the document.
    struct Piece {
        QString text;
        std::string bytes;
    };
    // All three kinds of line break enter the document as CR LF. The NUL is built with a count
    // because a "\0" literal would convert to an empty string.
    const std::vector<Piece> pieces = {
        {QStringLiteral("a"), "a"},
        {QStringLiteral("あ"), cp.fromUnicode(u"あ")},
        {QStringLiteral("表"), cp.fromUnicode(u"表")},
        {QStringLiteral("\r\n"), "\r\n"},
        {QStringLiteral("\n"), "\r\n"},
        {QStringLiteral("\r"), "\r\n"},
        {QString(QChar(u'\0')), std::string(1, '\0')},
    };

    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        edit->document().setText({});
        std::string text;
        std::string clip; // the clipboard's text in the code page, NUL bytes included
        QGuiApplication::clipboard()->clear();
        // Whole-text snapshots, one taken before each modelled change; the last is what the next
        // undo must bring back.
        std::vector<std::string> history;

        // Character starts of the text, found by walking it as the plain string holds it.
        auto charStarts = [&] {
            std::vector<TextPos> starts;
            // The end of the text counts as a start, so even an empty text yields one and the
            // modulo in case 0 never divides by zero. The position after a CR that precedes an LF
            // is left out: "a\r\n" gives 0, 1 and 3.
            for (std::size_t p = 0; p <= text.size(); p = p < text.size() ? cp.nextCharStart(text, p) : p + 1) {
                if (p > 0 && text[p - 1] == '\r' && p < text.size() && text[p] == '\n')
                    continue;
                starts.push_back(static_cast<TextPos>(p));
            }
            return starts;
        };
        // Must run before the command it models, while the widget still has the old selection.
        // Replacing nothing with nothing adds no history entry, but removing a selection does,
        // even when the inserted text is empty.
        auto replaceSelection = [&](const std::string& with) {
            const TextPos start = edit->selectionStart();
            const TextPos length = edit->selectionLength();
            if (length == 0 && with.empty())
                return;
            history.push_back(text);
            text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), with);
        };

        for (int step = 0; step < 150; ++step) {
            const TextPos startBefore = edit->selectionStart();
            const int op = static_cast<int>(random() % 10);
            std::string inserted;
            bool insertion = false;
            // Worked out before the switch because a cut empties the selection it depends on.
            const bool copies = (op == 6 || op == 7) && edit->selectionLength() > 0;
            switch (op) {
            case 0: case 1: {
                const std::vector<TextPos> starts = charStarts();
                const TextPos a = starts[random() % starts.size()];
                const TextPos b = starts[random() % starts.size()];
                // Two equal draws give an empty selection, so this case also places a bare caret.
                edit->setSelectionStart(std::min(a, b));
                edit->setSelectionLength(std::max(a, b) - std::min(a, b));
                break;
            }
            case 2: {
                QString t;
                clip.clear();
                for (int n = static_cast<int>(random() % 6); n > 0; --n) {
                    // For a "\r" followed by "\n" the model would hold two breaks, "\r\n\r\n",
                    // while the clipboard text reads as one; the second piece therefore becomes
                    // "a".
                    const Piece* p = &pieces[random() % pieces.size()];
                    // A CR and an LF side by side are one line break, not two.
                    if (t.endsWith(u'\r') && p->text.startsWith(u'\n'))
                        p = &pieces[0];
                    t += p->text;
                    clip += p->bytes;
                }
                QGuiApplication::clipboard()->setText(t);
                break;
            }
            case 3:
                // A paste stops at the first NUL: "a", NUL, "b" inserts only "a". Without a NUL,
                // find() returns npos and substr() takes the whole clip.
                inserted = clip.substr(0, clip.find('\0'));
                replaceSelection(inserted);
                commands.paste();
                insertion = true;
                break;
            // Nothing is inserted, so the caret check below expects an empty selection at the old
            // start.
            case 4:
                replaceSelection({});
                commands.deleteSelection();
                insertion = true;
                break;
            case 5:
                inserted = "2003/03/05 9:05:07";
                replaceSelection(inserted);
                commands.insertDateTime();
                insertion = true;
                break;
            case 6:
                if (edit->selectionLength() > 0) {
                    // The clip has to be taken before replaceSelection() removes these bytes from
                    // the model. With no selection, clip keeps its earlier value.
                    clip = text.substr(static_cast<std::size_t>(edit->selectionStart()), static_cast<std::size_t>(edit->selectionLength()));
                    replaceSelection({});
                }
                commands.cut();
                break;
            case 7:
                if (edit->selectionLength() > 0)
                    clip = text.substr(static_cast<std::size_t>(edit->selectionStart()), static_cast<std::size_t>(edit->selectionLength()));
                commands.copy();
                break;
            case 8:
                // With an empty history the command is still issued and must leave the text
                // unchanged.
                if (!history.empty()) {
                    text = history.back();
                    history.pop_back();
                }
                commands.undo();
                break;
            case 9:
                // One time in three the wrap is toggled, after which nothing may be left to undo;
                // otherwise everything is selected for the steps that follow.
                if (random() % 3 == 0) {
                    history.clear();
                    commands.toggleWordWrap();
                } else {
                    commands.selectAll();
                    EXPECT_EQ(edit->selectionLength(), static_cast<TextPos>(text.size()));
                }
                break;
            }
            // A fatal check, because once text and document differ all later steps would fail as a
            // consequence.
            ASSERT_EQ(edit->document().text(), text) << "step " << step << " command " << op;
            if (copies) {
                // Other programs read the copied text with the system's line breaks (LF on Linux).
                std::string lf;
                // Drops a CR only when an LF follows it, so "a\r\nb" becomes "a\nb".
                for (std::size_t i = 0; i < clip.size(); ++i)
                    if (!(clip[i] == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n'))
                        lf += clip[i];
                EXPECT_EQ(QGuiApplication::clipboard()->text(), test::onClipboard(cp.toUnicode(lf))) << "step " << step;
            }
            if (insertion) {
                EXPECT_EQ(edit->selectionLength(), 0);
                EXPECT_EQ(edit->selectionStart(), startBefore + static_cast<TextPos>(inserted.size()));
            }
            commands.updateItems(items);
            EXPECT_EQ(undo.isEnabled(), !history.empty()) << "step " << step;
            EXPECT_EQ(cut.isEnabled(), edit->selectionLength() > 0);
            // A clip that begins with NUL would paste nothing, so the item is disabled for it; "a"
            // followed by NUL leaves it enabled.
            EXPECT_EQ(paste.isEnabled(), !clip.empty() && clip.front() != '\0') << "step " << step;
        }
    }
}

} // namespace
} // namespace pomira
