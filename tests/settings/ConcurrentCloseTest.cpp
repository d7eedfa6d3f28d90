// Many copies of the program closing at once against one hive file.
#include "platform/registry/RegFileFormat.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace pomira {
namespace {

using test::TempDir;

// The locking is under test, not the disk: a memory-backed folder keeps fsync from dominating.
std::unique_ptr<TempDir> fastTempDir()
{
    // The pointer belongs to the environment and setenv may invalidate it, so the text is copied
    // before TMPDIR changes.
    const char* saved = std::getenv("TMPDIR");
    const std::string keep = saved != nullptr ? saved : "";
    // Where /dev/shm is missing or not writable, TMPDIR stays as it is and the test runs in the
    // ordinary temporary folder.
    if (::access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    // TMPDIR is changed only while this object is constructed. It is put back straight after, so
    // the writer processes started later inherit the original value.
    auto dir = std::make_unique<TempDir>();
    if (saved != nullptr)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return dir;
}

// Runs 16 processes of 50 closes each, 800 in all, on one hive file, then checks that each close
// left its mark and that nothing but the hive and its lock file remains.
TEST(ConcurrentClose, SixteenCopiesNeverLoseValuesOrLeaveTemporaryFiles)
{
    constexpr int Copies = 16;
    constexpr int Closes = 50;
    const auto temp = fastTempDir();
    const TempDir& dir = *temp;
    const std::string hive = dir.file("pomira/hkcu.reg");
    std::vector<std::unique_ptr<QProcess>> writers;
    // All the processes are started before the first is waited for; waiting inside this loop would
    // run them one after another and test no locking.
    for (int id = 0; id < Copies; ++id) {
        auto process = std::make_unique<QProcess>();
        // Lets a writer's error output appear in the test's own, where it explains a bad exit
        // code.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(POMIRA_SETTINGS_WRITER),
                       {QString::fromStdString(hive), QString::number(id), QString::number(Closes)});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    const auto parsed = RegFileFormat::parse(TempDir::read(hive));
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    const RegistryKey* settings = parsed.root->find(u"Software\\Tarvix\\Pomira\\Settings");
    ASSERT_NE(settings, nullptr);
    // Gives a value as text without its trailing NUL. A missing value and one of another type both
    // become "<missing>", which matches none of the expected texts.
    const auto text = [&](const char* name) {
        const RegValue* value = settings->value(QString::fromUtf8(name));
        return value == nullptr || value->type != RegType::Sz ? QStringLiteral("<missing>")
                                                               : QString::fromUtf8(value->data.chopped(1));
    };
    // Which copy closes last is not fixed, so each shared setting may hold the text of any copy.
    // Copy 5, for example, contributes "Writer 5", "BB" (5 % 4 + 1 = 2), "105", "-1005" and "5".
    std::set<QString> names, styles, sizes, colors, charsets;
    for (int id = 0; id < Copies; ++id) {
        names.insert(QStringLiteral("Writer %1").arg(id));
        styles.insert(QString(id % 4 + 1, u'B'));
        sizes.insert(QString::number(100 + id));
        colors.insert(QString::number(-1000 - id));
        charsets.insert(QString::number(id));
        // Every close of every copy kept its own value: no write was lost to another copy's.
        int lost = 0;
        // Close n of a copy has a value name of its own and holds n + 1: Close3-49 must read "50".
        // Mismatches are counted, so a copy reports once instead of up to 50 times.
        for (int n = 0; n < Closes; ++n)
            lost += text(QStringLiteral("Close%1-%2").arg(id).arg(n).toUtf8().constData()) != QString::number(n + 1);
        EXPECT_EQ(lost, 0) << id;
    }
    EXPECT_EQ(text("First?"), QStringLiteral("0"));
    EXPECT_TRUE(text("Return") == QStringLiteral("0") || text("Return") == QStringLiteral("1"));
    EXPECT_TRUE(names.count(text("FontName"))) << text("FontName").toStdString();
    EXPECT_TRUE(charsets.count(text("FontCharset")));
    EXPECT_TRUE(sizes.count(text("FontSize")));
    EXPECT_TRUE(colors.count(text("FontColor")));
    EXPECT_TRUE(styles.count(text("FontStyle")));
    // The seven shared settings plus 16 * 50 close marks make 807; a higher count would mean stray
    // values.
    EXPECT_EQ(settings->values().size(), 7u + Copies * Closes);

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("pomira")))
        files.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
}

} // namespace
} // namespace pomira
