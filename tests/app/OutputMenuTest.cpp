// The print, printer set-up, help and About items of the main window, driven through the fakes.
#include "platform/text/CodePage.h"
#include "platform/fakes/FakeAboutService.h"
#include "platform/fakes/FakeHelpService.h"
#include "platform/fakes/FakePrinterService.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ShownNames.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

namespace pomira::test {
namespace {

// Triggers the window's output and information menu items by object name and reads the outcome
// from fakes rather than real dialogs or devices. The fixture hands the window the addresses of
// its own fakes, so a test arranges them and later reads their counters and records on the very
// objects the window used. A job prints to a PDF in a temporary directory, and the file's
// existence tells whether anything was printed. Errors arrive in the base fixture's list of
// message boxes. The last two tests run code in the middle of a job through a timer.
class OutputMenuTest : public MainWindowTest {
protected:
    // The directory is declared before the printer fake, and both exist when this body runs. The
    // path lies in the test's own directory, so an earlier job's file cannot make printed() true.
    OutputMenuTest() { printers.outputFile = QString::fromStdString(dir.file("job.pdf")); }

    MainWindow& createWithOutput(std::vector<std::string> arguments = {})
    {
        MainWindowServices s = services(std::move(arguments));
        // The three services have to be replaced before build() is given the struct, since it is
        // moved away there.
        s.printers = &printers;
        s.helpViewer = &help;
        s.aboutBox = &about;
        return build(std::move(s));
    }
    bool printed() const { return QFileInfo::exists(printers.outputFile); }

    TempDir dir;
    FakePrinterService printers;
    FakeHelpService help;
    FakeAboutService about;
};

TEST_F(OutputMenuTest, PrintingAnUntitledDocumentMakesAJobNamedMuDai)
{
    MainWindow& f = createWithOutput();
    f.editor()->document().setText("縦書き");
    QPrinter* seen = nullptr;
    // The callback's result is the user's answer: true accepts the dialog and lets the job run,
    // false cancels it.
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = &p;
        return true;
    };
    f.findChild<QAction*>("printAction")->trigger();
    EXPECT_EQ(printers.printDialogs, 1);
    EXPECT_TRUE(printed());
    ASSERT_NE(seen, nullptr);
    // The printer the dialog was shown on became the current one and carries the job's name.
    EXPECT_EQ(seen->docName(), QStringLiteral("無題"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputMenuTest, APrintedFileIsNamedAfterItsPathCutToWholeCharacters)
{
    // The 15 Japanese characters and ".txt" take at least 34 bytes when each character needs two
    // or more, so the name alone passes the 31-byte limit whatever the directory.
    const std::string path = dir.write("縦書きの長い名前の文書ファイル.txt", "本文");
    MainWindow& f = createWithOutput({path});
    QPrinter* seen = nullptr;
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = &p;
        return true;
    };
    f.findChild<QAction*>("printAction")->trigger();
    ASSERT_TRUE(printed());
    ASSERT_NE(seen, nullptr);
    const CodePage& codePage = CodePage::current();
    // The limit counts bytes in the code page, not UTF-16 units, so both names are converted
    // before they are measured.
    const std::string name = codePage.fromUnicode(seen->docName());
    // The path as the job's name shows it (with "\" on Windows).
    const std::string whole = codePage.fromUnicode(test::shown(f.fileName()));
    ASSERT_GT(whole.size(), 31u);
    EXPECT_LE(name.size(), 31u);
    EXPECT_EQ(whole.compare(0, name.size(), name), 0) << "not the start of the path";
    // One more character must overshoot the limit. With two-byte characters a cut at 30 passes, as
    // the next ends at 32, while a cut at 29 fails, as the next would end at 31.
    EXPECT_GT(codePage.nextCharStart(whole, name.size()), 31u) << "cut shorter than needed";
}

TEST_F(OutputMenuTest, WithoutAPrinterBothFileMenuPrintItemsReportItAndTheWindowStaysUsable)
{
    printers.defaultPrinter.clear();
    MainWindow& f = createWithOutput();
    for (QAction* item : {f.findChild<QAction*>("printAction"), f.findChild<QAction*>("printSetupAction")})
        item->trigger();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const MessageBoxRequest& box : messages.shown) {
        EXPECT_EQ(box.text, QStringLiteral("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません."));
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    EXPECT_EQ(printers.printDialogs + printers.pageSetupDialogs, 0);
    f.editor()->replaceSelection("まだ書ける");
    EXPECT_EQ(f.editor()->document().text(), "まだ書ける");
}

TEST_F(OutputMenuTest, CtrlPOpensThePrintDialog)
{
    MainWindow& f = createWithOutput();
    // Qt delivers a shortcut only in the active window, so the window has to be active before the
    // key is sent.
    showActive();
    printers.onPrintDialog = [](QPrinter&) { return false; };
    QTest::keyClick(f.editor(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printers.printDialogs, 1);
    EXPECT_FALSE(printed());
}

TEST_F(OutputMenuTest, HelpAndAboutGoToTheViewerAndTheBox)
{
    MainWindow& f = createWithOutput();
    f.findChild<QAction*>("helpTopicsAction")->trigger();
    ASSERT_EQ(help.opened.size(), 1u);
    EXPECT_TRUE(help.opened[0].toLocalFile().endsWith(QStringLiteral("index.html")));

    f.findChild<QAction*>("aboutAction")->trigger();
    ASSERT_EQ(about.shown.size(), 1u);
    EXPECT_EQ(about.shown[0].name, QStringLiteral("ﾎﾟﾐﾗ"));
    // Only the start is fixed, which leaves the rest of the version string free to change.
    EXPECT_TRUE(about.shown[0].version.startsWith(QStringLiteral("Ver2.00")));
    EXPECT_FALSE(about.shown[0].icon.isNull()) << "the program's icon";
    EXPECT_EQ(about.owners[0], &f);

    about.failWith = QStringLiteral("x");
    f.findChild<QAction*>("aboutAction")->trigger();
    // A count of one also shows that the first, successful About raised no box. The text differs
    // from the "x" the service failed with, so the window reports words of its own.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("何故？"));
}

TEST_F(OutputMenuTest, ACloseAskedForDuringAJobWaitsUntilTheJobIsSpooled)
{
    MainWindow& f = createWithOutput();
    showActive();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた。\r\n";
    f.editor()->document().setText(text);
    bool visibleAfterClose = false;
    bool printingAtClose = false;
    // trigger() does not return until the job ends, so this zero timer can fire inside it only if
    // the job processes events. Otherwise it would wait for qWait() and the flag would still be
    // false when checked.
    QTimer::singleShot(0, &f, [&] {
        printingAtClose = f.isPrinting();
        f.close();
        visibleAfterClose = f.isVisible();
    });
    f.findChild<QAction*>("printAction")->trigger();
    EXPECT_TRUE(printingAtClose) << "no events ran during the job";
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(printed());
    EXPECT_TRUE(f.isVisible());
    // Once the job is handed over, the close goes ahead.
    QTest::qWait(50);
    // The postponed close needs a turn of the event loop, which is why the window was still
    // visible right after trigger() returned.
    EXPECT_FALSE(f.isVisible());
}

TEST_F(OutputMenuTest, AFileDroppedDuringAJobOpensAfterIt)
{
    MainWindow& f = createWithOutput();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた。\r\n";
    f.editor()->document().setText(text);
    const std::string dropped = dir.write("dropped.txt", "落とされた");
    std::string textDuringJob;
    QTimer::singleShot(0, &f, [&] {
        f.openDroppedFiles({dropped});
        // Read straight after the drop, while the job still runs, to show that the document being
        // printed is not replaced under it.
        textDuringJob = f.editor()->document().text();
    });
    f.findChild<QAction*>("printAction")->trigger();
    EXPECT_EQ(textDuringJob, text);
    EXPECT_EQ(f.editor()->document().text(), text);
    QTest::qWait(50);
    EXPECT_EQ(f.editor()->document().text(), "落とされた");
    EXPECT_EQ(f.fileName(), dropped);
}

} // namespace
} // namespace pomira::test
