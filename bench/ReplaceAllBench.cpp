// Replace All over a large document with a million hits, against sed doing the same replacement on the same file.
#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/MessageService.h"
#include "platform/desktop/Application.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"
#include "search/SearchCommands.h"
#include "bench/BenchMain.h"
#include "bench/SilentMessages.h"

#include <QCheckBox>

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using pomira::bench::SilentMessages;

// Size of the document in MB and the number of hits: POMIRA_BENCH_MB (default 100), one hit
// per 100-byte line.
std::size_t documentBytes()
{
    const char* mb = std::getenv("POMIRA_BENCH_MB");
    return static_cast<std::size_t>(mb ? std::max(1, std::atoi(mb)) : 100) * 1000 * 1000;
}

constexpr std::size_t lineBytes = 100;
const std::string needle = "needle";
const std::string replacement = "pin";

// Lines of Japanese and ASCII filler, each holding the needle once at a varying place and ending
// in CR LF; near-misses ("needlx", "nEedl") keep the search honest.
std::string generate(std::size_t bytes)
{
    static const char* pieces[] = {"吾輩は", "猫である。", "名前は", "まだ無い。", "needlx", "nEedl", " text ", "、", "ソ表"};
    std::mt19937 rng(42);
    std::string out;
    out.reserve(bytes + lineBytes);
    std::string line;
    while (out.size() + lineBytes <= bytes) {
        line.clear();
        const std::size_t at = rng() % (lineBytes - 20);
        while (line.size() < at)
            line += pieces[rng() % std::size(pieces)];
        line += needle;
        while (line.size() < lineBytes - 2)
            line += pieces[rng() % std::size(pieces)];
        line.resize(lineBytes - 2, '.');
        // A cut may leave half a character at the end; end the filler on an ASCII dot instead.
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0x80) != 0)
            line.back() = '.';
        out += line;
        out += "\r\n";
    }
    return out;
}

const std::string& documentText()
{
    static const std::string text = generate(documentBytes());
    return text;
}

std::size_t expectedHits()
{
    std::size_t n = 0;
    for (std::size_t at = documentText().find(needle); at != std::string::npos; at = documentText().find(needle, at + needle.size()))
        ++n;
    return n;
}

// Best times in seconds, [0] letter case ignored, [1] letter case significant.
double bestReplaceAll[2] = {0, 0};
double bestSed[2] = {0, 0};

void keepBest(double& best, double seconds) { best = best == 0 ? seconds : std::min(best, seconds); }

void BM_ReplaceAll(benchmark::State& state)
{
    SilentMessages messages;
    pomira::Application app(messages);
    QWidget window;
    auto* edit = new pomira::VerticalTextEdit(&window);
    auto* findDialog = new pomira::FindDialog(edit->document().codePage(), &window);
    auto* replaceDialog = new pomira::ReplaceDialog(edit->document().codePage(), &window);
    window.resize(800, 600);
    edit->resize(800, 600);
    window.show();
    const bool matchCase = state.range(0) != 0;
    // The box counts once the dialog has reported it, here by closing.
    replaceDialog->execute();
    replaceDialog->matchCaseBox()->setChecked(matchCase);
    replaceDialog->closeDialog();
    pomira::SearchCommands commands(app, window, *edit, *findDialog, *replaceDialog);
    const std::size_t hits = expectedHits();
    for (auto _ : state) {
        state.PauseTiming();
        edit->document().setText(documentText());
        edit->setSelectionStart(0);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const std::int64_t count = commands.replaceAll(needle, replacement);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        keepBest(bestReplaceAll[matchCase], s);
        if (static_cast<std::size_t>(count) != hits)
            state.SkipWithError("wrong number of replacements");
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["MB"] = static_cast<double>(documentText().size()) / 1e6;
}
BENCHMARK(BM_ReplaceAll)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Sed(benchmark::State& state)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp ? tmp : "/tmp";
    const std::string in = dir + "/pomira-replace-all-in.txt";
    const std::string out = dir + "/pomira-replace-all-out.txt";
    {
        std::ofstream file(in, std::ios::binary);
        file.write(documentText().data(), static_cast<std::streamsize>(documentText().size()));
    }
    const bool matchCase = state.range(0) != 0;
    const std::string command = "LC_ALL=C sed 's/" + needle + "/" + replacement + (matchCase ? "/g" : "/gI") + "' '" + in +
                                "' > '" + out + "'";
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sed failed");
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        keepBest(bestSed[matchCase], s);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}
BENCHMARK(BM_Sed)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The ratios to sed, printed after all the figures.
[[maybe_unused]] const bool summary = pomira::bench::printAfterBenchmarks([] {
    for (int matchCase : {1, 0}) {
        if (bestReplaceAll[matchCase] > 0 && bestSed[matchCase] > 0)
            std::printf("%s: Replace All %.3f s, sed %.3f s, ratio %.2f (%zu hits in %.0f MB)\n",
                        matchCase ? "match case (sed s///g)" : "any case (sed s///gI)", bestReplaceAll[matchCase],
                        bestSed[matchCase], bestReplaceAll[matchCase] / bestSed[matchCase], expectedHits(),
                        static_cast<double>(documentText().size()) / 1e6);
    }
});

} // namespace
