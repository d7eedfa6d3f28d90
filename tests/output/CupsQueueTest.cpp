// A real CUPS queue of its own, on a local socket, receives the print job under its name.
#include "editor/EditorPages.h"
#include "editor/TRichEdit.h"
#include "output/OutputCommands.h"
#include "platform/CodePage.h"
#include "platform/PrinterSetupWindow.h"
#include "platform/QtPrinterService.h"
#include "platform/TApplication.h"
#include "platform/TPrintDialog.h"
#include "platform/TPrinter.h"
#include "platform/TPrinterSetupDialog.h"
#include "platform/fakes/FakeAboutBox.h"
#include "platform/fakes/FakeHelpViewer.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pomira {
namespace {

// The child process prints the title it finds here to the default queue of CUPS_SERVER.
constexpr char childTitleVariable[] = "POMIRA_CUPS_JOB_TITLE";
const QString queue = QStringLiteral("PDF");
const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// cupsd with its configuration, spool and socket in a temporary folder, stopped when destroyed.
class LocalCups {
public:
    LocalCups() = default;
    ~LocalCups()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }
    LocalCups(const LocalCups&) = delete;
    LocalCups& operator=(const LocalCups&) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString start()
    {
        if (geteuid() != 0)
            return QStringLiteral("cupsd can only run its own queue here as root");
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable", "/usr/bin/lpq",
                                 "/usr/lib/cups/backend/cups-pdf"})
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                return QStringLiteral("%1 is missing (packages cups, cups-client, cups-bsd, printer-driver-cups-pdf)")
                    .arg(QString::fromLatin1(tool));
        if (!QFileInfo::exists(ppd))
            return ppd + QStringLiteral(" is missing");

        const QString root = QString::fromStdString(dir_.path());
        chmod(dir_.path().c_str(), 0755);
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd"})
            mkdir((dir_.path() + "/" + sub).c_str(), 0755);
        socket_ = root + QStringLiteral("/cups.sock");
        dir_.write("cupsd.conf", QStringLiteral("LogLevel warn\nListen %1\nBrowsing No\nWebInterface No\n"
                                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow localhost\n"
                                                "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                "  </Limit>\n</Policy>\n")
                                     .arg(socket_)
                                     .toStdString());
        dir_.write("cups-files.conf", QStringLiteral("SystemGroup root\nServerRoot %1\nRequestRoot %1/spool\n"
                                                     "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                                                     "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                                     "PageLog %1/log/page_log\nSandboxing Relaxed\n")
                                          .arg(root)
                                          .toStdString());
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!daemon_.waitForStarted(10000))
            return QStringLiteral("cupsd does not start: ") + daemon_.errorString();
        for (QDeadlineTimer deadline(10000); !QFileInfo::exists(socket_);) {
            if (deadline.hasExpired() || daemon_.state() == QProcess::NotRunning)
                return QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(daemon_.readAll()) +
                       QString::fromStdString(test::TempDir::read(dir_.file("log/error_log")));
            QThread::msleep(20);
        }
        QString out;
        if (!tool(QStringLiteral("/usr/sbin/lpadmin"),
                  {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                   QStringLiteral("-P"), ppd},
                  &out) ||
            !tool(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), queue}, &out) ||
            !tool(QStringLiteral("/usr/sbin/cupsdisable"), {queue}, &out))
            return QStringLiteral("the queue could not be set up: ") + out;
        return {};
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket_);
        return env;
    }

    // Runs a CUPS tool against this server; its output goes to `out`.
    bool tool(const QString& program, const QStringList& arguments, QString* out) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool finished = process.waitForFinished(20000);
        *out = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    test::TempDir dir_;
    QString socket_;
    QProcess daemon_;
};

TEST(CupsQueue, TheJobReachesTheQueueUnderTheDocumentsNameCutOnAWholeCharacter)
{
    LocalCups cups;
    const QString reason = cups.start();
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();

    // 41 bytes in UTF-8, 29 in CP932.
    const QString title = QStringLiteral("/tmp/縦書きの長い名前の文書.txt");
    const QString jobName = EditorPages::JobName(title, CodePage::current());

    QProcess child;
    QProcessEnvironment env = cups.environment();
    env.insert(QString::fromLatin1(childTitleVariable), title);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CupsQueueChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString childOutput = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << childOutput.toStdString();
    ASSERT_TRUE(childOutput.contains(QStringLiteral("[  PASSED  ] 1 test"))) << childOutput.toStdString();

    QString listing;
    ASSERT_TRUE(cups.tool(QStringLiteral("/usr/bin/lpq"), {QStringLiteral("-l"), QStringLiteral("-P"), queue}, &listing))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains(jobName)) << listing.toStdString();
    if (jobName != title) {
        EXPECT_FALSE(listing.contains(title)) << listing.toStdString();
    }
}

// Calls `look` with the first modal dialog that opens, then confirms it.
void confirmFirstModal(const std::function<void(QDialog&)>& look)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            look(*dialog);
            dialog->accept();
        }
    });
    poll->start();
}

// Run only by the test above, in a process of its own so that CUPS_SERVER takes effect.
TEST(CupsQueueChild, DISABLED_PrintsTheTitledDocumentOnTheDefaultPrinter)
{
    const char* title = std::getenv(childTitleVariable);
    if (title == nullptr)
        GTEST_SKIP() << "run by CupsQueue with a local server";

    QtPrinterService printers;
    FakeMessageService messages;
    TApplication app(messages);
    QWidget window;
    TRichEdit edit(&window);
    edit.Document().setText("縦に印刷される一行");
    TPrinter printer(printers);
    TPrintDialog printDialog(printer, &window);
    TPrinterSetupDialog printerSetupDialog(printer, &window);
    FakeHelpViewer help;
    FakeAboutBox about;
    const std::string fileName = toCodePage(QString::fromUtf8(title));
    OutputCommands commands({app, edit, printer, printDialog, printerSetupDialog, help, about, [&] { return fileName; }});

    // The real dialogs, answered as a user would: landscape in the set-up, then Print.
    QString setUpPrinter;
    confirmFirstModal([&](QDialog& dialog) {
        auto* window = qobject_cast<PrinterSetupWindow*>(&dialog);
        ASSERT_NE(window, nullptr);
        setUpPrinter = window->printerBox()->currentText();
        window->landscapeButton()->setChecked(true);
    });
    EXPECT_TRUE(app.Guard([&] { commands.PrintSetup1Click(); }));
    EXPECT_EQ(setUpPrinter, queue);
    EXPECT_EQ(printer.Printer().pageLayout().orientation(), QPageLayout::Landscape);

    confirmFirstModal([&](QDialog& dialog) { EXPECT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr); });
    EXPECT_TRUE(app.Guard([&] { commands.Print1Click(); }));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
    EXPECT_EQ(printer.Printer().printerName(), queue);
    EXPECT_EQ(printer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

} // namespace
} // namespace pomira
