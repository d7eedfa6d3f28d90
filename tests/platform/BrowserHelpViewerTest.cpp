// The desktop's help viewer as the program starts it, with an xdg-open of the test's own.
#include "platform/desktop/BrowserHelpViewer.h"

#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace pomira {
namespace {

// PATH holds only a folder with an xdg-open script that records its argument and ends with `code`
// (none at all when `code` is negative), for as long as the object lives. One that `waits` ends
// only after release(), as xdg-open waits for a browser it started, and records that it did.
class OwnOpener {
public:
    explicit OwnOpener(int code, bool waits = false) : oldPath_(qgetenv("PATH"))
    {
        if (code >= 0) {
            std::string script = "#!/bin/sh\necho \"$1\" > '" + dir_.file("opened") + "'\n";
            if (waits)
                script += "while [ ! -e '" + dir_.file("release") + "' ]; do /bin/sleep 0.05; done\necho > '" +
                          dir_.file("ended") + "'\n";
            script += "exit " + std::to_string(code) + "\n";
            QFile::setPermissions(QString::fromStdString(dir_.write("xdg-open", script)),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QByteArray::fromStdString(dir_.path()));
    }
    ~OwnOpener() { qputenv("PATH", oldPath_); }
    OwnOpener(const OwnOpener&) = delete;
    OwnOpener& operator=(const OwnOpener&) = delete;

    std::string openedFile() const { return dir_.file("opened"); }
    std::string opened() const { return test::TempDir::read(openedFile()); }
    void release() const { dir_.write("release", ""); }
    bool ended() const { return QFile::exists(QString::fromStdString(dir_.file("ended"))); }

private:
    test::TempDir dir_;
    QByteArray oldPath_;
};

// Set, to the file its opener writes, for the program that the quitting test starts.
constexpr char quittingChildVariable[] = "POMIRA_HELP_QUITTING_CHILD";

// Runs events until `done` or `ms` milliseconds have passed.
template <typename Done> void waitFor(int ms, Done done)
{
    for (QDeadlineTimer deadline(ms); !done() && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

TEST(BrowserHelpViewer, AnOpenerThatGivesUpIsReportedAndOneThatShowsTheDocumentIsNot)
{
    const QUrl document = QUrl::fromLocalFile(QStringLiteral("/usr/share/pomira/help/index.html"));
    for (const int code : {0, 3, 4}) {
        OwnOpener opener(code);
        BrowserHelpViewer viewer;
        bool failed = false;
        EXPECT_TRUE(viewer.open(document, [&] { failed = true; }));
        waitFor(10000, [&] { return failed || !opener.opened().empty(); });
        // Time for the script to end and its end to be told.
        waitFor(1000, [&] { return failed; });
        EXPECT_EQ(opener.opened(), document.toString().toStdString() + "\n") << code;
        EXPECT_EQ(failed, code != 0) << code;
    }
}

TEST(BrowserHelpViewer, AnOpenerStillRunningAtTheEndIsLetGoAndTellsNothingMore)
{
    OwnOpener opener(3, true);
    bool failed = false;
    {
        BrowserHelpViewer viewer;
        EXPECT_TRUE(viewer.open(QUrl::fromLocalFile(QStringLiteral("/usr/share/pomira/help/index.html")),
                                [&] { failed = true; }));
        waitFor(10000, [&] { return !opener.opened().empty(); });
        ASSERT_FALSE(opener.opened().empty());
    }
    opener.release();
    waitFor(10000, [&] { return opener.ended(); });
    EXPECT_TRUE(opener.ended());
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed);
}

TEST(BrowserHelpViewer, QuittingWhileAnOpenerRunsLeavesItRunningAndLeaksNothing)
{
    OwnOpener opener(0, true);
    // The program quits in a process of its own, with this opener on its PATH; under the leak
    // checker an opener object left behind fails that process.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(quittingChildVariable), QString::fromStdString(opener.openedFile()));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=BrowserHelpViewerChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    opener.release();
    waitFor(10000, [&] { return opener.ended(); });
    EXPECT_TRUE(opener.ended());
}

// Run only by the test above: opens help, then ends the program while the opener still runs.
TEST(BrowserHelpViewerChild, DISABLED_QuitsWhileTheOpenerRuns)
{
    if (qEnvironmentVariableIsEmpty(quittingChildVariable))
        GTEST_SKIP() << "run by BrowserHelpViewer.QuittingWhileAnOpenerRunsLeavesItRunningAndLeaksNothing";
    const QString opened = qEnvironmentVariable(quittingChildVariable);
    BrowserHelpViewer viewer;
    EXPECT_TRUE(viewer.open(QUrl::fromLocalFile(QStringLiteral("/usr/share/pomira/help/index.html")), [] {}));
    waitFor(10000, [&] { return QFileInfo(opened).size() > 0; });
    EXPECT_GT(QFileInfo(opened).size(), 0);
}

TEST(BrowserHelpViewer, WithoutAnyOpenerNothingCanBeStarted)
{
    OwnOpener none(-1);
    BrowserHelpViewer viewer;
    EXPECT_FALSE(viewer.open(QUrl::fromLocalFile(QStringLiteral("/usr/share/pomira/help/index.html")), [] {}));
}

} // namespace
} // namespace pomira
