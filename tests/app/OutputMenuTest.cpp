// The print, printer set-up, help and About items of the main window, driven through the fakes.
#include "platform/CodePage.h"
#include "platform/fakes/FakeAboutBox.h"
#include "platform/fakes/FakeHelpViewer.h"
#include "platform/fakes/FakePrinterService.h"
#include "tests/app/MainFormFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

namespace pomira::test {
namespace {

class OutputMenuTest : public MainFormFixture {
protected:
    OutputMenuTest() { printers.outputFile = QString::fromStdString(dir.file("job.pdf")); }

    TMainForm& createWithOutput(std::vector<std::string> arguments = {})
    {
        MainFormServices s = services(std::move(arguments));
        s.printers = &printers;
        s.helpViewer = &help;
        s.aboutBox = &about;
        return build(std::move(s));
    }
    bool printed() const { return QFileInfo::exists(printers.outputFile); }

    TempDir dir;
    FakePrinterService printers;
    FakeHelpViewer help;
    FakeAboutBox about;
};

TEST_F(OutputMenuTest, PrintingAnUntitledDocumentMakesAJobNamedMuDai)
{
    TMainForm& f = createWithOutput();
    f.Edit->Document().setText("縦書き");
    QPrinter* seen = nullptr;
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = &p;
        return true;
    };
    f.Print1->trigger();
    EXPECT_EQ(printers.printDialogs, 1);
    EXPECT_TRUE(printed());
    ASSERT_NE(seen, nullptr);
    // The printer the dialog was shown on became the current one and carries the job's name.
    EXPECT_EQ(seen->docName(), QStringLiteral("無題"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputMenuTest, APrintedFileIsNamedAfterItsPathCutToWholeCharacters)
{
    const std::string path = dir.write("縦書きの長い名前の文書ファイル.txt", "本文");
    TMainForm& f = createWithOutput({path});
    QPrinter* seen = nullptr;
    printers.onPrintDialog = [&](QPrinter& p) {
        seen = &p;
        return true;
    };
    f.Print1->trigger();
    ASSERT_TRUE(printed());
    ASSERT_NE(seen, nullptr);
    const CodePage& codePage = CodePage::current();
    const std::string name = codePage.fromUnicode(seen->docName());
    const std::string whole = f.FileName();
    ASSERT_GT(whole.size(), 31u);
    EXPECT_LE(name.size(), 31u);
    EXPECT_EQ(whole.compare(0, name.size(), name), 0) << "not the start of the path";
    EXPECT_GT(codePage.nextCharStart(whole, name.size()), 31u) << "cut shorter than needed";
}

TEST_F(OutputMenuTest, WithoutAPrinterBothFileMenuPrintItemsReportItAndTheWindowStaysUsable)
{
    printers.defaultPrinter.clear();
    TMainForm& f = createWithOutput();
    for (QAction* item : {f.Print1, f.PrintSetup1})
        item->trigger();
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const MessageBoxRequest& box : messages.shown) {
        EXPECT_EQ(box.text, QStringLiteral("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません."));
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    EXPECT_EQ(printers.printDialogs + printers.pageSetupDialogs, 0);
    f.Edit->SetSelText("まだ書ける");
    EXPECT_EQ(f.Edit->Document().text(), "まだ書ける");
}

TEST_F(OutputMenuTest, CtrlPOpensThePrintDialog)
{
    TMainForm& f = createWithOutput();
    showActive();
    printers.onPrintDialog = [](QPrinter&) { return false; };
    QTest::keyClick(f.Edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printers.printDialogs, 1);
    EXPECT_FALSE(printed());
}

TEST_F(OutputMenuTest, HelpAndAboutGoToTheViewerAndTheBox)
{
    TMainForm& f = createWithOutput();
    f.SearchforHelpOn1->trigger();
    ASSERT_EQ(help.opened.size(), 1u);
    EXPECT_TRUE(help.opened[0].toLocalFile().endsWith(QStringLiteral("index.html")));

    f.About1->trigger();
    ASSERT_EQ(about.shown.size(), 1u);
    EXPECT_EQ(about.shown[0].name, QStringLiteral("ﾎﾟﾐﾗ"));
    EXPECT_TRUE(about.shown[0].version.startsWith(QStringLiteral("Ver2.00")));
    EXPECT_FALSE(about.shown[0].icon.isNull()) << "the program's icon";
    EXPECT_EQ(about.owners[0], &f);

    about.failWith = QStringLiteral("x");
    f.About1->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("何故？"));
}

TEST_F(OutputMenuTest, ACloseAskedForDuringAJobWaitsUntilTheJobIsSpooled)
{
    TMainForm& f = createWithOutput();
    showActive();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた。\r\n";
    f.Edit->Document().setText(text);
    bool visibleAfterClose = false;
    bool printingAtClose = false;
    QTimer::singleShot(0, &f, [&] {
        printingAtClose = f.Printing();
        f.close();
        visibleAfterClose = f.isVisible();
    });
    f.Print1->trigger();
    EXPECT_TRUE(printingAtClose) << "no events ran during the job";
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(printed());
    EXPECT_TRUE(f.isVisible());
    // Once the job is handed over, the close goes ahead.
    QTest::qWait(50);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(OutputMenuTest, AFileDroppedDuringAJobOpensAfterIt)
{
    TMainForm& f = createWithOutput();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた。\r\n";
    f.Edit->Document().setText(text);
    const std::string dropped = dir.write("dropped.txt", "落とされた");
    std::string textDuringJob;
    QTimer::singleShot(0, &f, [&] {
        f.WMDropFiles({dropped});
        textDuringJob = f.Edit->Document().text();
    });
    f.Print1->trigger();
    EXPECT_EQ(textDuringJob, text);
    EXPECT_EQ(f.Edit->Document().text(), text);
    QTest::qWait(50);
    EXPECT_EQ(f.Edit->Document().text(), "落とされた");
    EXPECT_EQ(f.FileName(), dropped);
}

} // namespace
} // namespace pomira::test
