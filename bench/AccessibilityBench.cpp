// What a screen reader costs the editor on large files: the first character count, typing near the
// caret with its events, the caret's offset after an edit far before it, and Replace All's one event.
#include "bench/BenchMain.h"
#include "editor/accessibility/CharacterOffsets.h"
#include "editor/accessibility/TextAccessibility.h"
#include "editor/file/DocumentFile.h"
#include "editor/view/VerticalTextEdit.h"

#include <QAccessible>

#include <benchmark/benchmark.h>

#include <string>

namespace pomira {
namespace {

const CodePage& codePageOf(bool cp932)
{
    static const CodePage utf8(CodePage::Kind::Utf8), sjis(CodePage::Kind::Cp932);
    return cp932 ? sjis : utf8;
}

// Events are built as for a reader, then dropped.
void discard(QAccessibleEvent*) {}

struct Loaded {
    explicit Loaded(const char* name, bool cp932) : edit(nullptr, codePageOf(cp932))
    {
        TextAccessibility::setEventSink(discard);
        edit.resize(800, 600);
        DocumentFile(edit.document()).load(bench::dataFile(name));
    }
    ~Loaded() { TextAccessibility::setEventSink(nullptr); }
    CharacterOffsets& offsets() { return TextAccessibility::of(edit).offsets(); }
    VerticalTextEdit edit;
};

const char* fileOf(int which)
{
    static const char* files[] = {"ja-100m-crlf-utf8.txt", "ja-100m-crlf-cp932.txt", "ja-1g-crlf-utf8.txt"};
    return files[which];
}

// The whole text counted once, as the first characterCount after a load does.
void FirstCharacterCount(benchmark::State& state)
{
    const char* name = fileOf(static_cast<int>(state.range(0)));
    if (bench::dataFileOrSkip(state, name).empty())
        return;
    Loaded loaded(name, state.range(0) == 1);
    TextPos count = 0;
    for (auto _ : state) {
        loaded.offsets().reset();
        count = loaded.offsets().count();
    }
    state.counters["characters"] = static_cast<double>(count);
    state.SetBytesProcessed(state.iterations() * loaded.edit.document().length());
}

// One character typed near the end: with a reader, once it has counted the text, the insertion
// and caret events; without one, what the editor itself spends.
void typeNearEnd(benchmark::State& state, bool reader)
{
    const char* name = fileOf(static_cast<int>(state.range(0)));
    if (bench::dataFileOrSkip(state, name).empty())
        return;
    Loaded loaded(name, state.range(0) == 1);
    TextDocument& doc = loaded.edit.document();
    if (reader)
        loaded.offsets().count();
    loaded.edit.setSelectionStart(doc.length() - 1000);
    for (auto _ : state)
        loaded.edit.replaceSelection("a");
}

void TypeNearEnd(benchmark::State& state) { typeNearEnd(state, true); }
void TypeNearEndWithoutReader(benchmark::State& state) { typeNearEnd(state, false); }

// An edit at the start, then the offset of the end: the anchors behind the edit move with it.
void CaretOffsetAfterEditAtStart(benchmark::State& state)
{
    const char* name = fileOf(static_cast<int>(state.range(0)));
    if (bench::dataFileOrSkip(state, name).empty())
        return;
    Loaded loaded(name, state.range(0) == 1);
    TextDocument& doc = loaded.edit.document();
    loaded.offsets().count();
    for (auto _ : state) {
        doc.replace(0, 0, "a");
        benchmark::DoNotOptimize(loaded.offsets().offsetOf(doc.length()));
    }
}

// A hundred thousand replacements in the update bracket and the one event at its end.
void BracketedReplacements(benchmark::State& state)
{
    const char* name = fileOf(0);
    if (bench::dataFileOrSkip(state, name).empty())
        return;
    Loaded loaded(name, false);
    TextDocument& doc = loaded.edit.document();
    loaded.offsets().count();
    for (auto _ : state) {
        loaded.edit.beginUpdate();
        for (TextPos at = 0; at + 3 < doc.length(); at += 1000)
            doc.replace(doc.nextCharStart(at), 0, "x");
        loaded.edit.endUpdate();
        state.PauseTiming();
        doc.undo();
        state.ResumeTiming();
    }
}

BENCHMARK(FirstCharacterCount)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TypeNearEnd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeNearEndWithoutReader)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaretOffsetAfterEditAtStart)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BracketedReplacements)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace pomira
