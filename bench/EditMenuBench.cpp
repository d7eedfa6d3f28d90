// Opening the Edit menu and pasting with a large document and a large clipboard text.
#include "editing/EditingCommands.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/QtClipboard.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/dialogs/FontDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace pomira;

// Size in MB of the document and of the clipboard text: POMIRA_BENCH_MB (default 100).
std::size_t megabytes()
{
    const char* mb = std::getenv("POMIRA_BENCH_MB");
    return static_cast<std::size_t>(mb ? std::max(1, std::atoi(mb)) : 100);
}

// Lines of Japanese and ASCII text of about 100 bytes each.
QString clipboardText(std::size_t bytes)
{
    const QString line = QStringLiteral("縦書きの文章を貼り付ける試験です。Vertical text paste test line 0123456789\n");
    QString text;
    const std::size_t lineBytes = static_cast<std::size_t>(line.toUtf8().size());
    text.reserve(static_cast<qsizetype>(bytes / lineBytes * static_cast<std::size_t>(line.size())));
    for (std::size_t done = 0; done < bytes; done += lineBytes)
        text += line;
    return text;
}

struct Setup {
    QWidget window;
    VerticalTextEdit* edit = new VerticalTextEdit(&window);
    QAction wordWrap{&window};
    QtClipboard clipboard{CodePage::current()};
    QtFontDialogs fonts;
    FontDialog fontDialog{fonts};
    EditingCommands commands{*edit, wordWrap, window, clipboard, fontDialog, {}, [] { return QDateTime(); },
                             [](QWidget*) {}};
    QAction undo, cut, copy, paste, erase;
    EditingMenuItems items{&undo, &cut, &copy, &paste, &erase};
};

// Refresh of the five items with the whole document selected and a large text on the clipboard.
void BM_EditMenuRefresh(benchmark::State& state)
{
    Setup s;
    const QString text = clipboardText(megabytes() * 1000 * 1000);
    s.edit->document().setText(s.edit->document().codePage().fromUnicode(text));
    s.edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        s.commands.updateItems(s.items);
        benchmark::DoNotOptimize(s.paste.isEnabled());
    }
    state.counters["document_MB"] = static_cast<double>(s.edit->document().length()) / 1e6;
}
BENCHMARK(BM_EditMenuRefresh)->Unit(benchmark::kMicrosecond);

// Paste of a large clipboard text (converted to the code page, LF to CR LF) into a large document.
void BM_PasteLargeText(benchmark::State& state)
{
    Setup s;
    const std::string document = s.edit->document().codePage().fromUnicode(clipboardText(megabytes() * 1000 * 1000));
    QGuiApplication::clipboard()->setText(clipboardText(megabytes() * 1000 * 1000 / 10));
    for (auto _ : state) {
        state.PauseTiming();
        s.edit->document().setText(document);
        s.edit->setSelectionStart(static_cast<TextPos>(document.size() / 2));
        state.ResumeTiming();
        s.commands.paste();
    }
    state.counters["pasted_MB"] = static_cast<double>(s.edit->document().length() - document.size()) / 1e6;
}
BENCHMARK(BM_PasteLargeText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
