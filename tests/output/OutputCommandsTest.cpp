// The print, printer set-up, help and About commands driven through the platform fakes.
#include "editor/view/VerticalTextEdit.h"
#include "output/HelpFile.h"
#include "output/OutputCommands.h"
#include "output/PrintProgressWindow.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/Application.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "platform/fakes/FakeAboutService.h"
#include "platform/fakes/FakeHelpService.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/fakes/FakePrinterService.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pomira {
namespace {

using Command = void (OutputCommands::*)();

// Runs the real commands against fake services. A test sets the callbacks of `printers` to play
// the user's part in a dialog, runs a command through run(), and then looks at the recorded
// messages, the current printer and the PDF file. A callback returns true to confirm its dialog
// and false to cancel it.
class OutputCommandsTest : public ::testing::Test {
protected:
    OutputCommandsTest()
    {
        // The fake printer's jobs go to this file, so its existence is what printed() takes as
        // proof of a job. It stays there after a job, so printed() tells nothing about a second
        // one.
        printers.outputFile = QString::fromStdString(dir.file("job.pdf"));
        app.setMainWindow(&window);
        // The title comes back as the caption of the message boxes, which several tests compare.
        app.setTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    }

    // As the main window runs a handler: an exception goes to the error report.
    bool run(Command command)
    {
        // False means that an exception reached the guard and was reported. A command that deals
        // with its own error, such as showAbout(), still gives true.
        return app.guard([&] { (commands.*command)(); });
    }
    bool printed() const { return QFileInfo::exists(printers.outputFile); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : messages.shown)
            texts << box.text;
        return texts;
    }

    // The order of the members matters: `app` is built on `messages`, `printer` on `printers`, the
    // dialogs on `printer` and `window`, and `commands` on nearly all of them. They are destroyed
    // in the opposite order, so nothing outlives what it refers to.
    test::TempDir dir;
    FakeMessageService messages;
    Application app{messages};
    QWidget window;
    VerticalTextEdit edit{&window};
    FakePrinterService printers;
    CurrentPrinter printer{printers};
    PrintDialog printDialog{printer, &window};
    PrinterSetupDialog printerSetupDialog{printer, &window};
    FakeHelpService help;
    FakeAboutService about;
    // The commands get a function that reads this member and not its value, so a test can rename
    // the document between two prints.
    std::string fileName = toCodePage(QStringLiteral("無題"));
    OutputCommands commands{{app, edit, printer, printDialog, printerSetupDialog, help, about, [this] { return fileName; }}};
};

TEST_F(OutputCommandsTest, WithoutADefaultPrinterBothCommandsStopBeforeTheirDialog)
{
    // An empty name stands for a system without a default printer.
    printers.defaultPrinter.clear();
    for (Command command : {&OutputCommands::print, &OutputCommands::setUpPrinter}) {
        // Cleared on each round so that the count of one below belongs to this command alone.
        messages.shown.clear();
        EXPECT_FALSE(run(command));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません."));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.shown[0].caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    }
    // Neither count can be negative, so a sum of 0 shows that no dialog of either kind was opened.
    EXPECT_EQ(printers.printDialogs + printers.pageSetupDialogs, 0);
    EXPECT_FALSE(printed());

    // The program stays usable: once a printer exists, printing works.
    printers.defaultPrinter = QStringLiteral("Later");
    // The same CurrentPrinter that failed twice is used again, so a failed attempt must not leave
    // it in a state that blocks the next.
    EXPECT_TRUE(run(&OutputCommands::print));
    EXPECT_TRUE(printed());
}

TEST_F(OutputCommandsTest, CurrentPrinterIsSetUpOnceFromTheDefaultPrinter)
{
    // The print dialog is cancelled both times; the current printer is nevertheless established
    // and reused.
    printers.onPrintDialog = [](QPrinter&) { return false; };
    run(&OutputCommands::print);
    run(&OutputCommands::setUpPrinter);
    run(&OutputCommands::print);
    EXPECT_EQ(printers.printDialogs, 2);
    EXPECT_EQ(printers.pageSetupDialogs, 1);
    EXPECT_TRUE(printer.isEstablished());
    // The default printer is asked for once; later dialogs start from the current printer.
    printers.defaultPrinter.clear();
    // With the default printer gone, asking for it again would end in the error of the test above.
    // Success shows that the current printer was used.
    EXPECT_TRUE(run(&OutputCommands::setUpPrinter));
}

TEST_F(OutputCommandsTest, CancelledDialogsPrintNothingAndChangeNothing)
{
    // The callback changes the printer it is given and only then cancels, so the checks at the end
    // show that such edits don't reach the current printer.
    printers.onPrintDialog = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        p.setCopyCount(4);
        return false;
    };
    printers.onPageSetupDialog = [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::B5));
        return false;
    };
    // Cancelling isn't an error: the command returns normally and no box appears.
    EXPECT_TRUE(run(&OutputCommands::print));
    EXPECT_TRUE(run(&OutputCommands::setUpPrinter));
    EXPECT_FALSE(printed());
    EXPECT_TRUE(messages.shown.empty());
    // Portrait, A4 and one copy are the values from before the dialogs, not the landscape, B5 and
    // four copies set in the callbacks.
    EXPECT_EQ(printer.qprinter().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.qprinter().pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.qprinter().copyCount(), 1);
}

TEST_F(OutputCommandsTest, SetUpChoicesArePreselectedInTheNextPrintDialogOfTheRunOnly)
{
    printers.onPageSetupDialog = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        p.setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    ASSERT_TRUE(run(&OutputCommands::setUpPrinter));
    EXPECT_FALSE(printed());

    QPageLayout seen;
    // This callback only looks: it copies the layout with which the dialog opens and cancels.
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = p.pageLayout();
        return false;
    };
    run(&OutputCommands::print);
    EXPECT_EQ(seen.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(seen.pageSize().id(), QPageSize::A5);

    // A new run starts again from the default printer and its own settings.
    CurrentPrinter nextRun(printers);
    EXPECT_EQ(nextRun.qprinter().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(nextRun.qprinter().pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(OutputCommandsTest, EachDialogOpensOnWhatTheLastConfirmedOneChoseAndTheJobUsesIt)
{
    // The settings that have to travel from one dialog to the next and into the job, gathered so
    // that they can be compared in one go.
    struct Settings {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        QPrinter::PaperSource source;
        int copies;
        bool collate;
        QPrinter::ColorMode color;
    };
    const auto read = [](const QPrinter& p) {
        return Settings{p.pageLayout().pageSize().id(), p.pageLayout().orientation(), p.paperSource(), p.copyCount(),
                        p.collateCopies(), p.colorMode()};
    };
    const auto write = [](const Settings& s) {
        // The settings are captured by value, because the returned callback runs later, when the
        // parameter is gone.
        return [s](QPrinter& p) {
            p.setPageSize(QPageSize(s.paper));
            p.setPageOrientation(s.orientation);
            p.setPaperSource(s.source);
            p.setCopyCount(s.copies);
            p.setCollateCopies(s.collate);
            p.setColorMode(s.color);
            return true;
        };
    };
    const auto same = [](const Settings& a, const Settings& b) {
        return a.paper == b.paper && a.orientation == b.orientation && a.source == b.source && a.copies == b.copies &&
               a.collate == b.collate && a.color == b.color;
    };
    // The two sets differ in all six fields, for example A5 against A3 and one copy against two,
    // so a single field left over from the other set makes same() false.
    const Settings setUp{QPageSize::A5, QPageLayout::Landscape, QPrinter::Manual, 1, true,
                         QPrinter::GrayScale};
    const Settings inPrintDialog{QPageSize::A3, QPageLayout::Portrait, QPrinter::Envelope, 2, false,
                                 QPrinter::Color};

    Settings seen{};
    const auto look = [&](QPrinter& p) {
        seen = read(p);
        return false;
    };
    // Set-up, then print: the print dialog opens on the set-up's choices and the job uses them.
    printers.onPageSetupDialog = write(setUp);
    ASSERT_TRUE(run(&OutputCommands::setUpPrinter));
    // Unlike `look`, this one confirms, so that a job is printed with exactly the settings the
    // dialog opened with.
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = read(p);
        return true;
    };
    ASSERT_TRUE(run(&OutputCommands::print));
    EXPECT_TRUE(same(seen, setUp));
    EXPECT_TRUE(same(read(printer.qprinter()), setUp));
    // Checks the file as well as the QPrinter: the pages themselves must have been made in A5.
    const QString pageSize = test::pdfInfo(printers.outputFile).value(QStringLiteral("Page size"));
    EXPECT_TRUE(pageSize.contains(QStringLiteral("A5"))) << pageSize.toStdString();

    // Choices made in the print dialog are where both dialogs open next, and stay after a cancel.
    printers.onPrintDialog = write(inPrintDialog);
    ASSERT_TRUE(run(&OutputCommands::print));
    printers.onPageSetupDialog = look;
    // `seen` still holds the A5 settings at this point, so the comparison holds only if the set-up
    // dialog really opened on the new ones.
    run(&OutputCommands::setUpPrinter);
    EXPECT_TRUE(same(seen, inPrintDialog));
    printers.onPrintDialog = look;
    run(&OutputCommands::print);
    EXPECT_TRUE(same(seen, inPrintDialog));
    // Opened once more after a cancelled dialog, which must have left the choices as they were.
    run(&OutputCommands::print);
    EXPECT_TRUE(same(seen, inPrintDialog));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputCommandsTest, AJobTheSpoolerRefusesIsReportedAndNotTakenForDone)
{
    // The fake now turns the job down, which the command must report as an error.
    printers.acceptsJobs = false;
    edit.document().setText("縦書きの文書");
    EXPECT_FALSE(run(&OutputCommands::print));
    EXPECT_EQ(boxTexts(), QStringList{CurrentPrinter::JobNotAccepted + QStringLiteral(".")});
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    // The printing state has to be cleared on failure too; the job that follows depends on it.
    EXPECT_FALSE(commands.isPrinting());

    // The next job, taken, is done without a word.
    printers.acceptsJobs = true;
    messages.shown.clear();
    EXPECT_TRUE(run(&OutputCommands::print));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputCommandsTest, CopiesChosenInThePrintDialogBecomeThePrintersCopyCount)
{
    // Three copies are set on the printer the dialog works on. After confirmation the current
    // printer must carry the same count.
    printers.onPrintDialog = [](QPrinter& p) {
        p.setCopyCount(3);
        return true;
    };
    ASSERT_TRUE(run(&OutputCommands::print));
    EXPECT_EQ(printer.qprinter().copyCount(), 3);
    EXPECT_TRUE(printed());
}

TEST_F(OutputCommandsTest, ConfirmingADialogWhileAJobIsProducedIsRefused)
{
    printers.onPageSetupDialog = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    // Both dialogs would switch to landscape and confirm, so a change that slipped through shows
    // in the orientation at the end.
    printers.onPrintDialog = printers.onPageSetupDialog;
    // The address is kept to show that a refused confirmation doesn't put another QPrinter in
    // place of the one the running job uses.
    QPrinter* const current = &printer.qprinter();
    // Marks a job as running without producing one, so both commands meet a busy printer. endJob()
    // below has to balance it.
    printer.beginJob();
    for (Command command : {&OutputCommands::setUpPrinter, &OutputCommands::print}) {
        messages.shown.clear();
        EXPECT_FALSE(run(command));
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("印刷中.")});
    }
    printer.endJob();
    EXPECT_EQ(&printer.qprinter(), current);
    EXPECT_EQ(printer.qprinter().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(printed());
}

TEST_F(OutputCommandsTest, AnUntitledDocumentPrintsAsMuDai)
{
    edit.document().setText("縦書きの文書");
    ASSERT_TRUE(run(&OutputCommands::print));
    EXPECT_EQ(printer.qprinter().docName(), QStringLiteral("無題"));
    // The name is checked in the finished PDF as well, so it must have been set before the
    // document was begun.
    EXPECT_EQ(test::pdfInfo(printers.outputFile).value(QStringLiteral("Title")), QStringLiteral("無題"));
    EXPECT_FALSE(printer.isPrinting());
}

TEST_F(OutputCommandsTest, TheJobIsNamedAfterTheDocumentReadAtEachPrint)
{
    // Changed after the commands were built and again between the two prints; a name stored at
    // construction would fail at the first check, one kept from the first job at the second.
    fileName = toCodePage(QStringLiteral("/tmp/メモ.txt"));
    ASSERT_TRUE(run(&OutputCommands::print));
    // The expected name goes through the same conversion as a path shown to the user: slashes stay
    // on Unix and become backslashes on Windows.
    EXPECT_EQ(printer.qprinter().docName(), QDir::toNativeSeparators(QStringLiteral("/tmp/メモ.txt")));
    fileName = toCodePage(QStringLiteral("/tmp/b.txt"));
    ASSERT_TRUE(run(&OutputCommands::print));
    EXPECT_EQ(printer.qprinter().docName(), QDir::toNativeSeparators(QStringLiteral("/tmp/b.txt")));
}

TEST_F(OutputCommandsTest, InShiftJisTheJobNameShowsAUtf8FileNameAsUtf8)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    // The editor has its own code page here, so the test doesn't depend on the one that is current
    // in the environment.
    VerticalTextEdit sjisEdit(&window, cp932);
    OutputCommands sjis{{app, sjisEdit, printer, printDialog, printerSetupDialog, help, about, [this] { return fileName; }}};
    const auto print = [&] { return app.guard([&] { sjis.print(); }); };
    // These are UTF-8 bytes although the editor works in CP932. Read as CP932 they would show as
    // other characters.
    fileName = "/tmp/日本語名.txt";
    ASSERT_TRUE(print());
    EXPECT_EQ(printer.qprinter().docName(), QDir::toNativeSeparators(QStringLiteral("/tmp/日本語名.txt")));
    // 95 5C is 表 in CP932. It can't be UTF-8, where 95 never begins a character, so it is read in
    // the editor's code page. Its second byte is also the ASCII backslash, so the name has to be
    // decoded before separators are touched.
    fileName = "/tmp/\x95\x5c.txt";
    ASSERT_TRUE(print());
    EXPECT_EQ(printer.qprinter().docName(), QDir::toNativeSeparators(QStringLiteral("/tmp/表.txt")));
}

TEST_F(OutputCommandsTest, WhileAJobRunsThePrinterIsBusyAndTheWindowKeepsRepainting)
{
    std::string text;
    // Enough text for more than one page, which the last check confirms; with a single page there
    // would be no pause between pages to observe.
    for (int i = 0; i < 120; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた事だけは記憶している。\r\n";
    edit.document().setText(text);
    bool busySeen = false;
    bool timerRan = false;
    // No event loop runs in this test, so the timer can fire only if the command itself processes
    // events while it prints. It then notes whether the printer counts as busy at that moment.
    QTimer::singleShot(0, [&] {
        timerRan = true;
        busySeen = commands.isPrinting();
    });
    ASSERT_TRUE(run(&OutputCommands::print));
    EXPECT_TRUE(timerRan) << "no events were processed between pages";
    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(commands.isPrinting());
    EXPECT_GT(test::pdfInfo(printers.outputFile).value(QStringLiteral("Pages")).toInt(), 1);
}

TEST_F(OutputCommandsTest, APrinterThatCannotStartTheJobIsReportedInJapanese)
{
    // The folder doesn't exist, so the PDF can't be opened and the job fails at its start, not at
    // its end as with a refusing spooler.
    printers.outputFile = QString::fromStdString(dir.file("missing/folder/job.pdf"));
    EXPECT_FALSE(run(&OutputCommands::print));
    // Asserted before the first text is read, since the list could be empty.
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].contains(QStringLiteral("印刷を開始できません"))) << boxTexts()[0].toStdString();
    EXPECT_FALSE(commands.isPrinting());
}

TEST(PrintProgressWindow, ShowsThePageBeingPrintedOnceTheJobHasRunItsDelay)
{
    // A delay of -1 has already passed when the job starts, so the window appears at the first
    // page after that and the test doesn't have to wait.
    PrintProgressWindow progress(-1);
    progress.pageStarting(1, 10, 100);
    EXPECT_EQ(progress.window(), nullptr) << "shown before the job started";
    progress.jobStarted();
    // Pages are counted from 0 here and from 1 in the text, so 1 is shown as page 2. 250 out of
    // 1000 puts the bar at 250.
    progress.pageStarting(1, 250, 1000);
    ASSERT_NE(progress.window(), nullptr);
    EXPECT_EQ(progress.window()->windowTitle(), QStringLiteral("印刷"));
    EXPECT_EQ(progress.window()->labelText(), QStringLiteral("2 ﾍﾟｰｼﾞ目を印刷しています..."));
    EXPECT_EQ(progress.window()->value(), 250);
    // The window is updated in place. 999 stays below the total of 1000; a QProgressDialog that
    // reaches its maximum resets itself by default.
    progress.pageStarting(2, 999, 1000);
    EXPECT_EQ(progress.window()->labelText(), QStringLiteral("3 ﾍﾟｰｼﾞ目を印刷しています..."));
    EXPECT_EQ(progress.window()->value(), 999);
}

TEST_F(OutputCommandsTest, AboutShowsIconNameAndVersionModalToTheWindow)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    // Given an icon of its own, so that the check for a non-null icon below has something to find.
    window.setWindowIcon(QIcon(pixmap));
    // Called without the guard, so an exception would fail the test directly instead of becoming a
    // message.
    commands.showAbout();
    ASSERT_EQ(about.shown.size(), 1u);
    EXPECT_EQ(about.shown[0].name, QStringLiteral("ﾎﾟﾐﾗ"));
    // Only the beginning is compared, so whatever follows the number may change.
    EXPECT_TRUE(about.shown[0].version.startsWith(QStringLiteral("Ver2.00")));
    EXPECT_FALSE(about.shown[0].icon.isNull());
    EXPECT_EQ(about.owners[0], &window);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputCommandsTest, AnErrorWhileShowingAboutShowsNaze)
{
    about.failWith = QStringLiteral("壊れた");
    // True, because the command catches the error itself and shows its own short message, without
    // an error icon. The guard's report would have given false.
    EXPECT_TRUE(run(&OutputCommands::showAbout));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("何故？"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));
}

TEST_F(OutputCommandsTest, HelpOpensTheHelpDocumentInTheViewerAndSaysWhereItIsWhenNoViewerShowsIt)
{
    const QUrl document = QUrl::fromLocalFile(HelpFile::locate());
    // The message has two lines: that the help isn't shown, and the path where the user can find
    // it.
    const QStringList whereItIs{OutputCommands::HelpNotShown + QStringLiteral("\n") + HelpFile::locate()};

    EXPECT_TRUE(run(&OutputCommands::showHelp));
    ASSERT_EQ(help.opened.size(), 1u);
    EXPECT_EQ(help.opened[0], document);
    EXPECT_TRUE(messages.shown.empty());
    // The viewer that started gives up later (xdg-open finding no program for the document).
    ASSERT_TRUE(help.laterFailures[0]);
    // The failure arrives after showHelp() has returned, so the command has to leave behind a
    // callback that can still show the message.
    help.laterFailures[0]();
    EXPECT_EQ(boxTexts(), whereItIs);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));

    // No viewer can be started at all.
    messages.shown.clear();
    help.starts = false;
    // Still true: a viewer that doesn't start is reported by the command itself, with the same
    // text as the late failure.
    EXPECT_TRUE(run(&OutputCommands::showHelp));
    // The failed attempt is recorded as well, hence two.
    EXPECT_EQ(help.opened.size(), 2u);
    EXPECT_EQ(boxTexts(), whereItIs);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
}

TEST(HelpFile, IsFoundFromTheProgramsOwnFolderWhereTheBuildTreeHasACopy)
{
#ifdef _WIN32
    // The Windows folder has the help beside the program.
    EXPECT_EQ(HelpFile::besideProgram(QStringLiteral("C:/Pomira")), QStringLiteral("C:/Pomira/help/index.html"));
#else
    // The help is found relative to the program's folder: one level up from bin, then down into
    // share. An installation can therefore be moved as a whole.
    EXPECT_EQ(HelpFile::besideProgram(QStringLiteral("/opt/pomira/bin")), QStringLiteral("/opt/pomira/share/pomira/help/index.html"));
#endif
    const char* binaryDir = std::getenv("POMIRA_BINARY_DIR");
    // The variable has to be set by whoever runs the tests; without it the build tree can't be
    // found and the test fails instead of passing unchecked.
    ASSERT_NE(binaryDir, nullptr);
    // The folder "app" in the build tree is treated as the program's folder, so the same rule as
    // for an installed program must lead to the copy.
    QFile copy(HelpFile::besideProgram(QString::fromLocal8Bit(binaryDir) + QStringLiteral("/app")));
    QFile source(QStringLiteral(POMIRA_HELP_SOURCE));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
    // Compared byte for byte, so a copy that wasn't renewed after a change to the source is
    // noticed.
    EXPECT_EQ(copy.readAll(), source.readAll());
}

TEST(HelpFile, TheHelpDocumentDescribesEveryCommand)
{
    QFile file(QStringLiteral(POMIRA_HELP_SOURCE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("lang=\"ja\"")));
    // The captions are listed here by hand, so a new command needs an entry in this list as well
    // as a section in the help.
    for (const char* caption : {"新規作成", "開く", "上書き保存", "名前を付けて保存", "ﾍﾟｰｼﾞ設定", "印刷",
                                "ﾎﾟﾐﾗの終了", "元に戻す", "切り取り", "ｺﾋﾟｰ", "貼り付け", "削除", "すべて選択",
                                "日付と時刻", "下端で折り返す", "ﾌｫﾝﾄ", "検索", "次を検索", "置換",
                                "ﾄﾋﾟｯｸの検索", "ﾊﾞｰｼﾞｮﾝ情報"})
        EXPECT_TRUE(html.contains(QStringLiteral("<h3>") + QString::fromUtf8(caption))) << caption;
}

} // namespace
} // namespace pomira
