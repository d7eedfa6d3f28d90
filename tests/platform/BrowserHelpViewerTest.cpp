// The desktop's help viewer as the program starts it, with an xdg-open of the test's own.
#include "platform/desktop/BrowserHelpViewer.h"

#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace pomira {
namespace {

// PATH holds only a folder with an xdg-open script that records its argument and ends with `code`
// (none at all when `code` is negative), for as long as the object lives.
class OwnOpener {
public:
    explicit OwnOpener(int code) : oldPath_(qgetenv("PATH"))
    {
        if (code >= 0) {
            const std::string script = "#!/bin/sh\necho \"$1\" > '" + dir_.file("opened") + "'\nexit " +
                                       std::to_string(code) + "\n";
            QFile::setPermissions(QString::fromStdString(dir_.write("xdg-open", script)),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QByteArray::fromStdString(dir_.path()));
    }
    ~OwnOpener() { qputenv("PATH", oldPath_); }
    OwnOpener(const OwnOpener&) = delete;
    OwnOpener& operator=(const OwnOpener&) = delete;

    std::string opened() const { return test::TempDir::read(dir_.file("opened")); }

private:
    test::TempDir dir_;
    QByteArray oldPath_;
};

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

TEST(BrowserHelpViewer, WithoutAnyOpenerNothingCanBeStarted)
{
    OwnOpener none(-1);
    BrowserHelpViewer viewer;
    EXPECT_FALSE(viewer.open(QUrl::fromLocalFile(QStringLiteral("/usr/share/pomira/help/index.html")), [] {}));
}

} // namespace
} // namespace pomira
