// Cost of the settings store at start-up (the reads) and at close (the seven writes) on a real hive.
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/FileRegistry.h"
#include "platform/registry/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace pomira;

// Makes a new directory under the system's temporary path on each call, so no two benchmarks share
// a hive. The returned file does not exist yet; the caller removes its parent directory when done.
std::string scratchHive()
{
    // mkdtemp overwrites the six X's in place, so they must stay at the end of the name.
    std::string dir = (std::filesystem::temp_directory_path() / "pomira-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        std::abort();
    return dir + "/hkcu.reg";
}

const QString Section = QStringLiteral("Settings");

// Three values depend on `n`, so consecutive numbers never write the same set: n = 1 gives Return
// false, FontSize 13, FontStyle "B"; n = 2 gives true, 14 and an empty style. The other four stay
// constant.
void writeSeven(SettingsFile& ini, int n)
{
    ini.writeBool(Section, QStringLiteral("First?"), false);
    ini.writeBool(Section, QStringLiteral("Return"), n % 2 == 0);
    ini.writeString(Section, QStringLiteral("FontName"), QStringLiteral("FixedSys"));
    ini.writeInteger(Section, QStringLiteral("FontCharset"), 128);
    ini.writeInteger(Section, QStringLiteral("FontSize"), 12 + n % 3);
    ini.writeInteger(Section, QStringLiteral("FontColor"), -2147483640);
    ini.writeString(Section, QStringLiteral("FontStyle"), n % 2 ? QStringLiteral("B") : QString());
}

// Open, then the reads of a start-up: First?, Return, FontName, FontCharset, FontSize, FontColor
// and FontStyle four times.
void BM_StartUpReads(benchmark::State& state)
{
    const std::string path = scratchHive();
    FileRegistry hive(path);
    {
        // Seeds the hive before timing and closes this `ini` with the block, so the loop reads
        // stored values: First? is stored false, though its default below is true.
        SettingsFile ini(hive, QStringLiteral("Software\\Tarvix\\Pomira"));
        writeSeven(ini, 0);
    }
    for (auto _ : state) {
        // Constructed inside the loop, so opening the store counts in every iteration, while
        // `hive` is shared by them all.
        SettingsFile ini(hive, QStringLiteral("Software\\Tarvix\\Pomira"));
        benchmark::DoNotOptimize(ini.readBool(Section, QStringLiteral("First?"), true));
        benchmark::DoNotOptimize(ini.readBool(Section, QStringLiteral("Return"), true));
        benchmark::DoNotOptimize(ini.readString(Section, QStringLiteral("FontName"), QStringLiteral("FixedSys")));
        benchmark::DoNotOptimize(ini.readInteger(Section, QStringLiteral("FontCharset"), 128));
        benchmark::DoNotOptimize(ini.readInteger(Section, QStringLiteral("FontSize"), 12));
        benchmark::DoNotOptimize(ini.readInteger(Section, QStringLiteral("FontColor"), -2147483640));
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(ini.readString(Section, QStringLiteral("FontStyle"), QString()));
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_StartUpReads);

// A completed close: seven locked, re-read, fsync'd replacements of the file.
void BM_CloseWrites(benchmark::State& state)
{
    const std::string path = scratchHive();
    FileRegistry hive(path);
    int n = 0;
    for (auto _ : state) {
        SettingsFile ini(hive, QStringLiteral("Software\\Tarvix\\Pomira"));
        // The increment comes first, so the first close writes the set for n = 1.
        writeSeven(ini, ++n);
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_CloseWrites)->Unit(benchmark::kMillisecond);

// Parsing a hive of `range` keys with a few values each.
void BM_ParseHive(benchmark::State& state)
{
    RegistryKey root;
    for (int k = 0; k < state.range(0); ++k) {
        // The number in the path keeps the keys distinct: k = 0 makes
        // Software\Vendor0\Program\Settings.
        RegistryKey& key = *root.create(QStringLiteral("Software\\Vendor%1\\Program\\Settings").arg(k));
        key.setValue(QStringLiteral("Name"), RegValue::string(QStringLiteral("値 %1").arg(k)));
        key.setValue(QStringLiteral("Size"), RegValue::dword(static_cast<std::uint32_t>(k)));
        key.setValue(QStringLiteral("Blob"), {RegType::Binary, QByteArray(64, 'x')});
    }
    // Serialized once, outside the loop, so that only the parsing is timed.
    const std::string text = RegFileFormat::serialize(root);
    for (auto _ : state)
        benchmark::DoNotOptimize(RegFileFormat::parse(text));
    // Total bytes parsed, from which the library derives a throughput comparable between the two
    // sizes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseHive)->Arg(10)->Arg(1000);

} // namespace
