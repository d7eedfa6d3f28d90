// Cutting a long document into printed pages, and printing it to a PDF file.
#include "editor/layout/EditorPages.h"
#include "editor/text/TextDocument.h"
#include "platform/text/CodePage.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace pomira;

// About `lines` lines of 60 to 100 bytes of Japanese prose with some digits and Latin letters.
std::string novel(int lines)
{
    const char* sentences[] = {"吾輩は猫である。", "名前はまだ無い。", "どこで生れたかとんと見当がつかぬ。",
                               "「ちょっと待って」と言った。", "第12章 Chapter 12", "何でも薄暗いじめじめした所で"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        for (int k = 0; k < 3 + i % 3; ++k)
            text += sentences[(i * 7 + k) % 6];
        text += "\r\n";
    }
    return text;
}

// Page cutting only: the layout of every line at 600 dpi on A4, no painting.
void BM_CutPages(benchmark::State& state)
{
    TextDocument document(CodePage::current());
    document.setText(novel(int(state.range(0))));
    const EditorFont font;
    int pages = 0;
    for (auto _ : state) {
        EditorPages cut(document, font, 600, QSizeF(4500, 6600));
        pages = cut.run(nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.SetBytesProcessed(int64_t(state.iterations()) * document.length());
}
BENCHMARK(BM_CutPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole job into a PDF at 1200 dpi (the resolution of a CUPS queue).
void BM_PrintToPdf(benchmark::State& state)
{
    TextDocument document(CodePage::current());
    document.setText(novel(int(state.range(0))));
    const EditorFont font;
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
        printer.setResolution(1200);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EditorPages::print(document, font, QStringLiteral("bench"), printer);
        state.PauseTiming();
        pages = EditorPages(document, font, printer.resolution(), QSizeF(printer.width(), printer.height())).run(nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintToPdf)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
