// A real CUPS queue of its own, on a local socket, receives the print job under its name.
#include "editor/layout/EditorPages.h"
#include "editor/view/VerticalTextEdit.h"
#include "output/OutputCommands.h"
#include "platform/text/CodePage.h"
#include "platform/printing/PrinterSetupWindow.h"
#include "platform/printing/CupsPrinter.h"
#include "platform/desktop/Application.h"
#include "platform/QtInternals.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "platform/fakes/FakeAboutService.h"
#include "platform/fakes/FakeHelpService.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace pomira {
namespace {

// The child process prints the title it finds here to the default queue of CUPS_SERVER.
constexpr char childTitleVariable[] = "POMIRA_CUPS_JOB_TITLE";
// And it plays the scenario named here.
constexpr char childScenarioVariable[] = "POMIRA_CUPS_SCENARIO";
// The queue name is shared by both sides: start() creates the queue and makes it the default, and
// the child compares it with the printer name that the application picked up.
const QString queue = QStringLiteral("PDF");
const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// cupsd with its configuration, spool and socket in a temporary folder, stopped when destroyed.
class LocalCups {
public:
    LocalCups() = default;
    // Stopping in the destructor body means that cupsd has been asked to end before any member
    // goes, while its spool folder and socket path still exist.
    ~LocalCups() { stop(); }

    // The scheduler goes away, as when the service is stopped.
    void stop()
    {
        // A second call finds the process not running and does nothing, so a test may stop the
        // server early and leave the destructor to run as usual. cupsd gets 10 s to end by itself
        // before it is killed.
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
        // These are checked before anything is created, so the caller gets the name of the first
        // absent program as its reason. start() itself doesn't run lpq; the test of the job's
        // title does.
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsdisable", "/usr/bin/lpq",
                                 "/usr/lib/cups/backend/cups-pdf"})
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                return QStringLiteral("%1 is missing (packages cups, cups-client, cups-bsd, printer-driver-cups-pdf)")
                    .arg(QString::fromLatin1(tool));
        if (!QFileInfo::exists(ppd))
            return ppd + QStringLiteral(" is missing");

        const QString root = QString::fromStdString(dir_.path());
        // cupsd runs helper programs under an unprivileged account, which has to be able to enter
        // this folder to reach the files below it.
        chmod(dir_.path().c_str(), 0755);
        // Five of these are named in cups-files.conf below. "ppd" lies under ServerRoot, where
        // cupsd keeps the queues' PPD files, and "home" becomes HOME in environment().
        for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "home"})
            mkdir((dir_.path() + "/" + sub).c_str(), 0755);
        // A path instead of host and port makes this a local domain socket, both in Listen and in
        // CUPS_SERVER, so no TCP port is taken and a system cupsd can go on running beside this
        // one.
        socket_ = root + QStringLiteral("/cups.sock");
        // DirtyCleanInterval 0 has cupsd write changed state as soon as it can instead of
        // collecting it, which matters because the tests read the jobs' control files from the
        // spool. The policy asks for no login, so lpadmin and the other tools run without a
        // password prompt.
        dir_.write("cupsd.conf", QStringLiteral("LogLevel warn\nListen %1\nBrowsing No\nWebInterface No\n"
                                                "DirtyCleanInterval 0\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow localhost\n"
                                                "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                                "  </Limit>\n</Policy>\n")
                                     .arg(socket_)
                                     .toStdString());
        // arg() replaces every %1 at once, so with a root of /tmp/x the spool is /tmp/x/spool and
        // the error log /tmp/x/log/error_log. RequestRoot has to stay the folder that spooled()
        // lists.
        dir_.write("cups-files.conf", QStringLiteral("SystemGroup root\nServerRoot %1\nRequestRoot %1/spool\n"
                                                     "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                                                     "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                                     "PageLog %1/log/page_log\nSandboxing Relaxed\n")
                                          .arg(root)
                                          .toStdString());
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground. Otherwise it would detach, and daemon_ would
        // watch a parent that has already ended and could no longer stop the server.
        daemon_.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!daemon_.waitForStarted(10000))
            return QStringLiteral("cupsd does not start: ") + daemon_.errorString();
        // A started process isn't yet a listening one, and lpadmin would fail without the socket.
        // The loop looks for it every 20 ms for up to 10 s, and the reason returned on failure
        // carries cupsd's own output and its error log.
        for (QDeadlineTimer deadline(10000); !QFileInfo::exists(socket_);) {
            if (deadline.hasExpired() || daemon_.state() == QProcess::NotRunning)
                return QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(daemon_.readAll()) +
                       QString::fromStdString(test::TempDir::read(dir_.file("log/error_log")));
            QThread::msleep(20);
        }
        QString out;
        // The order matters: the queue must exist before -d can make it the default. -E after -p
        // enables it and lets it accept jobs; cupsdisable then stops the printing but not the
        // accepting, so jobs stay in the spool for the tests to read. The first failing tool ends
        // the chain, and `out` holds its output.
        if (!tool(QStringLiteral("/usr/sbin/lpadmin"),
                  {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                   QStringLiteral("-P"), ppd},
                  &out) ||
            !tool(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), queue}, &out) ||
            !tool(QStringLiteral("/usr/sbin/cupsdisable"), {queue}, &out))
            return QStringLiteral("the queue could not be set up: ") + out;
        return {};
    }

    // This server and nothing else: another CUPS_SERVER, a default destination in the user's
    // lpoptions or in LPDEST or PRINTER must not take the jobs elsewhere.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The value is the socket's path; the CUPS library takes a name that starts with a slash
        // as a local socket. start() must have run before, because socket_ is empty until then.
        env.insert(QStringLiteral("CUPS_SERVER"), socket_);
        // The library looks for the user's lpoptions below HOME, and this folder is created empty.
        env.insert(QStringLiteral("HOME"), QString::fromStdString(dir_.file("home")));
        env.remove(QStringLiteral("LPDEST"));
        env.remove(QStringLiteral("PRINTER"));
        return env;
    }

    // The spooled jobs' files, oldest first: 'c' for their attributes, 'd' for their documents.
    QStringList spooled(char kind) const
    {
        QDir spool(QString::fromStdString(dir_.file("spool")));
        QStringList files;
        // For 'c' the pattern is "c*". CUPS puts the job number, padded with zeros, right after
        // the letter, so sorting by name gives the order in which the jobs were made.
        for (const QString& name : spool.entryList({QStringLiteral("%1*").arg(QLatin1Char(kind))}, QDir::Files, QDir::Name))
            files << spool.filePath(name);
        return files;
    }

    // Runs a CUPS tool against this server; its output goes to `out`.
    bool tool(const QString& program, const QStringList& arguments, QString* out) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // This blocks for at most 20 s. A program that can't be started also gives false here, and
        // the function then reports failure with whatever output there was.
        const bool finished = process.waitForFinished(20000);
        *out = QString::fromLocal8Bit(process.readAll());
        // All three are needed: a tool that hangs, one that crashes and one that ends with an
        // error code count as failures alike.
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    // Declared first, so destroyed last: the folder outlives the process object that works in it.
    test::TempDir dir_;
    QString socket_;
    QProcess daemon_;
};

// The first value of the attribute `name` in an IPP message such as a job's control file.
QByteArray ippValue(const QByteArray& message, const QByteArray& name)
{
    // IPP numbers are big-endian: the bytes 00 0A give 0 << 8 | 10 = 10. The caller has to make
    // sure that both bytes exist.
    const auto u16 = [&](qsizetype at) { return (uchar(message[at]) << 8) | uchar(message[at + 1]); };
    // The first 8 bytes are the header: version (2), operation or status (2) and request id (4).
    // After it an attribute is a tag, a name length, the name, a value length and the value.
    // "media" with the value "A5" takes 1 + 2 + 5 + 2 + 2 = 12 bytes.
    for (qsizetype at = 8; at < message.size();) {
        const uchar tag = uchar(message[at++]);
        // Such a tag stands alone, without name or value, so the next byte is already another tag.
        if (tag < 0x10)
            continue; // the start or end of a group of attributes
        if (at + 2 > message.size())
            break;
        const int nameLength = u16(at);
        at += 2;
        // The two extra bytes are the value's length, which is read right after the name.
        if (at + nameLength + 2 > message.size())
            break;
        const QByteArray attribute = message.mid(at, nameLength);
        at += nameLength;
        const int valueLength = u16(at);
        at += 2;
        // Further values of the same attribute carry an empty name, so the match is on the first
        // value. It is returned as raw bytes: a keyword as its text, an integer as four big-endian
        // bytes.
        if (attribute == name)
            return message.mid(at, valueLength);
        at += valueLength;
    }
    // A caller can't tell a missing attribute from one with an empty value; both give an empty
    // array.
    return {};
}

// exitCode keeps its -1 when the child has to be killed, so a run that timed out can't be taken
// for a passed one.
struct ChildRun {
    QString output;
    int exitCode = -1;
};

// Runs one of the CupsQueueChild scenarios against `cups`. `onSignal` is called whenever the child
// prints a line starting with "POMIRA-CUPS:"; the child then waits for a line on its input.
ChildRun runChild(LocalCups& cups, const char* scenario, const QString& title = QStringLiteral("メモ.txt"),
                  const std::function<void()>& onSignal = {})
{
    QProcess child;
    QProcessEnvironment env = cups.environment();
    env.insert(QString::fromLatin1(childTitleVariable), title);
    env.insert(QString::fromLatin1(childScenarioVariable), QString::fromLatin1(scenario));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test program. The filter selects its one test, whose DISABLED_ prefix
    // keeps it out of ordinary runs and makes the second option necessary.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=CupsQueueChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildRun run;
    // The 90 s cover the whole scenario, dialogs included. The short wait below returns at least
    // every 100 ms, so that the end of the child and the deadline are both noticed.
    for (QDeadlineTimer deadline(90000); child.state() != QProcess::NotRunning && !deadline.hasExpired();) {
        child.waitForReadyRead(100);
        // Only whole lines are taken, so a signal that arrives in two pieces is still recognised.
        // An unfinished last line is picked up by readAll() after the loop.
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine());
            run.output += line;
            if (line.startsWith(QStringLiteral("POMIRA-CUPS:"))) {
                // The callback runs to its end before the answer is written. The child is blocked
                // in signalParent() meanwhile, so whatever the callback changes is in place when
                // the child goes on.
                if (onSignal)
                    onSignal();
                // The answer is sent even without a callback; otherwise the child would wait for
                // its input until the deadline.
                child.write("go\n");
            }
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        run.output += QStringLiteral("\n(the child did not finish)");
        return run;
    }
    run.output += QString::fromLocal8Bit(child.readAll());
    run.exitCode = child.exitCode();
    return run;
}

// The exit code alone isn't enough, since it is also 0 when the child's test is skipped or the
// filter matches nothing. The text shows that one test ran and passed. `run` is evaluated several
// times, so pass a variable and not a call.
#define EXPECT_CHILD_PASSED(run)                                                                                   \
    do {                                                                                                           \
        EXPECT_EQ((run).exitCode, 0) << (run).output.toStdString();                                                \
        EXPECT_TRUE((run).output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << (run).output.toStdString();   \
    } while (false)

// In CI (CI=true) the server must start, so that a broken set-up fails instead of hiding.
inline bool inContinuousIntegration()
{
    // The null check comes first because a string_view can't be made from a null pointer. Only the
    // exact text "true" counts; CI=1 gives false.
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// FAIL and GTEST_SKIP return from the function they stand in, so this belongs directly in a test
// body. It also declares `reason`, which allows one use per scope; a test with two servers needs a
// block for each.
#define START_CUPS_OR_SKIP(cups)                                                                                   \
    const QString reason = (cups).start();                                                                         \
    if (!reason.isEmpty()) {                                                                                       \
        if (inContinuousIntegration())                                                                             \
            FAIL() << "cupsd did not start: " << reason.toStdString();                                             \
        GTEST_SKIP() << reason.toStdString();                                                                      \
    }

TEST(CupsQueue, TheJobReachesTheQueueUnderTheDocumentsNameCutOnAWholeCharacter)
{
    LocalCups cups;
    START_CUPS_OR_SKIP(cups);

    // 41 bytes in UTF-8, 29 in CP932.
    const QString title = QStringLiteral("/tmp/縦書きの長い名前の文書.txt");
    // The expectation is worked out in this process, with its current code page, and compared
    // below with what the scheduler lists for the child's job.
    const QString jobName = EditorPages::jobName(title, CodePage::current());
    const ChildRun run = runChild(cups, "title", title);
    EXPECT_CHILD_PASSED(run);

    QString listing;
    // The job is still listed although the child has ended, because start() left the queue
    // disabled and nothing is printed from it.
    ASSERT_TRUE(cups.tool(QStringLiteral("/usr/bin/lpq"), {QStringLiteral("-l"), QStringLiteral("-P"), queue}, &listing))
        << listing.toStdString();
    EXPECT_TRUE(listing.contains(jobName)) << listing.toStdString();
    // Where the name fits uncut both strings are equal and this check would contradict the one
    // above. Where it is cut, the absence of the full title proves that the short name was sent.
    if (jobName != title) {
        EXPECT_FALSE(listing.contains(title)) << listing.toStdString();
    }
}

TEST(CupsQueue, ThePaperChosenInEitherDialogIsThePaperOfTheJobsThatFollow)
{
    LocalCups cups;
    START_CUPS_OR_SKIP(cups);
    const ChildRun run = runChild(cups, "paper");
    EXPECT_CHILD_PASSED(run);

    // Set-up A5, then A3 and two pages a sheet in the print dialog's properties, then the print
    // dialog with its properties cancelled, then with them confirmed as they open.
    const QStringList jobs = cups.spooled('c');
    const QStringList documents = cups.spooled('d');
    // Both counts are asserted before the loop, which uses the same index for the two lists and
    // the two arrays of four.
    ASSERT_EQ(jobs.size(), 4) << run.output.toStdString();
    ASSERT_EQ(documents.size(), 4);
    const char* expected[] = {"A5", "A3", "A3", "A3"};
    // The length is given because the data begins with zero bytes, at which a plain C string would
    // end. 00 00 00 02 is the IPP integer 2.
    const QByteArray two("\0\0\0\2", 4);
    const QByteArray perSheet[] = {QByteArray("\0\0\0\1", 4), two, two, two};
    for (int i = 0; i < 4; ++i) {
        QFile control(jobs[i]);
        ASSERT_TRUE(control.open(QIODevice::ReadOnly));
        const QByteArray attributes = control.readAll();
        EXPECT_EQ(ippValue(attributes, "media"), QByteArray(expected[i])) << "job " << i + 1;
        // Compared as hex so that a failure prints readable digits.
        EXPECT_EQ(ippValue(attributes, "number-up").toHex(), perSheet[i].toHex()) << "job " << i + 1;
        // The control file shows what was asked of the printer, and this shows the size at which
        // the pages were drawn. A paper choice that reached only one of them would fail here.
        EXPECT_TRUE(test::pdfInfo(documents[i]).value(QStringLiteral("Page size")).contains(QString::fromLatin1(expected[i])))
            << "job " << i + 1 << ": " << test::pdfInfo(documents[i]).value(QStringLiteral("Page size")).toStdString();
    }
}

TEST(CupsQueue, AJobTheSchedulerDoesNotTakeReachesTheErrorReport)
{
    // A queue that refuses jobs.
    {
        LocalCups cups;
        START_CUPS_OR_SKIP(cups);
        QString out;
        // start() left the queue accepting jobs, so the refusal has to be switched on after it.
        ASSERT_TRUE(cups.tool(QStringLiteral("/usr/sbin/cupsreject"), {queue}, &out)) << out.toStdString();
        const ChildRun run = runChild(cups, "refused");
        EXPECT_CHILD_PASSED(run);
        EXPECT_TRUE(cups.spooled('c').isEmpty());
    }
    // The scheduler stopped while the print dialog is open.
    {
        LocalCups cups;
        START_CUPS_OR_SKIP(cups);
        bool stopped = false;
        const ChildRun run = runChild(cups, "refused", QStringLiteral("メモ.txt"), [&] {
            // stop() waits for cupsd to end, and the child is answered only afterwards, so its
            // dialog was opened with a running scheduler and is confirmed without one.
            cups.stop();
            stopped = true;
        });
        // Without this check the test could pass although the child never signalled and the
        // scheduler was never stopped.
        EXPECT_TRUE(stopped);
        EXPECT_CHILD_PASSED(run);
    }
}

// Calls `look` with the first modal dialog other than `other` that opens, then confirms it, or
// cancels it when `cancel` is set.
void confirmFirstModal(const std::function<void(QDialog&)>& look, QWidget* other = nullptr, bool cancel = false)
{
    // Call this before the command that opens the dialog: the command blocks in the dialog's own
    // event loop, and the timer fires there. It is on the heap because it outlives this function,
    // and it keeps polling until a fitting dialog appears. Locals that `look` refers to must live
    // until then.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look, other, cancel] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // When one dialog opens a second, the first is still the active modal one at the early
        // ticks. Passing it as `other` keeps the inner poll from closing it by mistake.
        if (dialog && dialog != other) {
            // Stopped before `look` runs, because `look` may open another dialog, whose event loop
            // would let this timer fire again on it. deleteLater() is used since the timer is
            // still delivering its signal.
            poll->stop();
            poll->deleteLater();
            // A failed ASSERT inside `look` leaves only that function. The dialog is still closed
            // below, so the command returns and the child doesn't hang.
            look(*dialog);
            if (cancel)
                dialog->reject();
            else
                dialog->accept();
        }
    });
    poll->start();
}

// Tells the parent test where the child is, and waits until it answers.
void signalParent(const char* what)
{
    std::printf("POMIRA-CUPS: %s\n", what);
    // Standard output is a pipe here and therefore buffered. Without the flush the line would stay
    // in the child while parent and child wait for each other.
    std::fflush(stdout);
    std::string answer;
    std::getline(std::cin, answer);
}

// The print dialog's button that opens the printer's properties.
QAbstractButton* propertiesButton(QDialog& dialog)
{
    auto* print = qobject_cast<QPrintDialog*>(&dialog);
    // Null for any other kind of dialog, so callers check the result before they click.
    return print ? QtInternals::printDialogPropertiesButton(*print) : nullptr;
}

int paperIndex(QComboBox& box, QPageSize::PageSizeId id)
{
    const QString name = QPageSize(id).name();
    // An entry matches by its visible name or by the QPageSize stored with it, whichever the list
    // provides. -1 means that the paper isn't offered.
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i) == name || box.itemData(i).value<QPageSize>().id() == id)
            return i;
    return -1;
}

// Run only by the tests above, in a process of their own so that CUPS_SERVER takes effect.
TEST(CupsQueueChild, DISABLED_PrintsOnTheDefaultPrinterOfTheLocalServer)
{
    const char* title = std::getenv(childTitleVariable);
    const char* scenarioVariable = std::getenv(childScenarioVariable);
    // Both variables come from runChild(). Someone who runs the disabled tests directly has no
    // local server, so nothing is printed to a real default printer.
    if (title == nullptr || scenarioVariable == nullptr)
        GTEST_SKIP() << "run by CupsQueue with a local server";
    const std::string scenario = scenarioVariable;

    // The printer service is the real one, while messages, help and About are fakes, so an error
    // report is recorded instead of opening a box that nobody would close.
    CupsPrinter printers;
    FakeMessageService messages;
    Application app(messages);
    QWidget window;
    VerticalTextEdit edit(&window);
    edit.document().setText("縦に印刷される一行");
    CurrentPrinter printer(printers);
    PrintDialog printDialog(printer, &window);
    PrinterSetupDialog printerSetupDialog(printer, &window);
    FakeHelpService help;
    FakeAboutService about;
    // The commands take the file name as bytes in the application's code page, so the title from
    // the environment is converted first.
    const std::string fileName = toCodePage(QString::fromUtf8(title));
    OutputCommands commands({app, edit, printer, printDialog, printerSetupDialog, help, about, [&] { return fileName; }});
    const auto shown = [&] {
        QStringList texts;
        for (const MessageBoxRequest& box : messages.shown)
            texts << box.text;
        return texts.join(u'|').toStdString();
    };

    if (scenario == "title") {
        // The real dialogs, answered as a user would: landscape in the set-up, then Print.
        QString setUpPrinter;
        confirmFirstModal([&](QDialog& dialog) {
            auto* window = qobject_cast<PrinterSetupWindow*>(&dialog);
            ASSERT_NE(window, nullptr);
            // Only noted here and compared after the command has returned.
            setUpPrinter = window->printerBox()->currentText();
            window->landscapeButton()->setChecked(true);
        });
        EXPECT_TRUE(app.guard([&] { commands.setUpPrinter(); }));
        EXPECT_EQ(setUpPrinter, queue);
        EXPECT_EQ(printer.qprinter().pageLayout().orientation(), QPageLayout::Landscape);

        confirmFirstModal([&](QDialog& dialog) { EXPECT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr); });
        EXPECT_TRUE(app.guard([&] { commands.print(); }));
        EXPECT_TRUE(messages.shown.empty()) << shown();
        // The print dialog was confirmed untouched, so queue and landscape must have come from the
        // set-up before it.
        EXPECT_EQ(printer.qprinter().printerName(), queue);
        EXPECT_EQ(printer.qprinter().pageLayout().orientation(), QPageLayout::Landscape);
    } else if (scenario == "paper") {
        confirmFirstModal([&](QDialog& dialog) {
            auto* window = qobject_cast<PrinterSetupWindow*>(&dialog);
            ASSERT_NE(window, nullptr);
            const int a5 = paperIndex(*window->paperBox(), QPageSize::A5);
            ASSERT_GE(a5, 0);
            window->paperBox()->setCurrentIndex(a5);
            // The printer's own page settings open on that paper, and OK there keeps it.
            QString setUpPaperShown;
            // Armed before click() below, which doesn't return until the inner dialog is closed.
            // The set-up window is passed as the dialog to leave alone.
            confirmFirstModal(
                [&](QDialog& pageSetup) {
                    QApplication::processEvents();
                    // Without a paper list the string stays empty and the comparison after click()
                    // fails.
                    if (auto* paper = QtInternals::paperList(pageSetup))
                        setUpPaperShown = paper->currentText();
                },
                &dialog);
            window->propertiesButton()->click();
            EXPECT_EQ(setUpPaperShown, QPageSize(QPageSize::A5).name());
            EXPECT_EQ(window->choice().pageSize.id(), QPageSize::A5);
        });
        EXPECT_TRUE(app.guard([&] { commands.setUpPrinter(); }));
        EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::A5);

        // Job 1 confirms the dialog as it opens, so its A5 can only come from the set-up.
        confirmFirstModal([](QDialog&) {});
        EXPECT_TRUE(app.guard([&] { commands.print(); }));
        EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::A5);

        // A3 and two pages a sheet in the print dialog's own properties.
        QString paperShown;
        confirmFirstModal([&](QDialog& dialog) {
            auto* properties = propertiesButton(dialog);
            ASSERT_NE(properties, nullptr);
            confirmFirstModal(
                [&](QDialog& propertiesDialog) {
                    auto* paper = QtInternals::paperList(propertiesDialog);
                    ASSERT_NE(paper, nullptr);
                    // Read before the change to A3, to show that the properties opened on the
                    // paper of the set-up.
                    paperShown = paper->currentText();
                    const int a3 = paperIndex(*paper, QPageSize::A3);
                    ASSERT_GE(a3, 0);
                    paper->setCurrentIndex(a3);
                    auto* perSheet = QtInternals::pagesPerSheetList(propertiesDialog);
                    ASSERT_NE(perSheet, nullptr);
                    // The second entry is the one for two pages a sheet; the parent finds it again
                    // as number-up 2 in the job's control file.
                    perSheet->setCurrentIndex(1);
                },
                &dialog);
            // The inner dialog is accepted while click() runs, and the print dialog only after
            // this function returns, so the properties are settled before job 2 starts.
            properties->click();
        });
        EXPECT_TRUE(app.guard([&] { commands.print(); }));
        EXPECT_EQ(paperShown, QPageSize(QPageSize::A5).name());
        EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::A3);

        // The next dialog opens on A3; its properties looked at and cancelled change nothing.
        paperShown.clear();
        confirmFirstModal([&](QDialog& dialog) {
            auto* properties = propertiesButton(dialog);
            ASSERT_NE(properties, nullptr);
            confirmFirstModal(
                [&](QDialog& propertiesDialog) {
                    if (auto* paper = QtInternals::paperList(propertiesDialog))
                        paperShown = paper->currentText();
                },
                &dialog, true);
            properties->click();
        });
        EXPECT_TRUE(app.guard([&] { commands.print(); }));
        EXPECT_EQ(paperShown, QPageSize(QPageSize::A3).name());

        // Confirmed as they open, they keep both.
        QString perSheetShown;
        confirmFirstModal([&](QDialog& dialog) {
            auto* properties = propertiesButton(dialog);
            ASSERT_NE(properties, nullptr);
            confirmFirstModal(
                [&](QDialog& propertiesDialog) {
                    if (auto* perSheet = QtInternals::pagesPerSheetList(propertiesDialog))
                        perSheetShown = perSheet->currentText();
                },
                &dialog);
            properties->click();
        });
        EXPECT_TRUE(app.guard([&] { commands.print(); }));
        // Only the start is compared, as the rest of the entry's text isn't of interest. This is
        // job 4, which the parent expects with A3 and two pages a sheet.
        EXPECT_TRUE(perSheetShown.startsWith(QStringLiteral("2 ("))) << perSheetShown.toStdString();
        EXPECT_TRUE(messages.shown.empty()) << shown();
    } else if (scenario == "refused") {
        // The job is sent only after the parent has answered. With a queue that rejects jobs there
        // is no callback and the answer comes at once.
        confirmFirstModal([](QDialog&) { signalParent("print dialog open"); });
        EXPECT_FALSE(app.guard([&] { commands.print(); }));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, CurrentPrinter::JobNotAccepted + QStringLiteral("."));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        // A failed job must also end the printing state, or later commands would be turned away as
        // busy.
        EXPECT_FALSE(printer.isPrinting());
    }
}

} // namespace
} // namespace pomira
