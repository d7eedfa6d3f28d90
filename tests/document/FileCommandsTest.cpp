// Open, Save, Save As, New and drops against real files: names, captions, bytes on disk, failures.
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pomira::test {
namespace {

using FileCommands = DocumentFixture;

// Tells, at the moment the editor's text is replaced, whether the window was drawing.
class DrawingProbe : public TextDocument::Listener {
public:
    explicit DrawingProbe(QWidget& window) : window_(window) {}
    // Called by the document when its whole text is replaced. It only takes note, so the checks
    // can run after the load is over.
    void documentReset() override { drawingDuringLoad.push_back(window_.updatesEnabled()); }
    // One entry for each reset, so the length also tells how often the text was replaced.
    std::vector<bool> drawingDuringLoad;

private:
    // Not owned; the window must outlive the probe.
    QWidget& window_;
};

TEST_F(FileCommands, OpenLoadsWithDrawingLockedAndNamesTheDocument)
{
    const std::string path = dir.write("メモ.txt", "一行目\r\n二行目");
    DrawingProbe probe(form);
    edit.document().addListener(&probe);
    dialogs.answers = {path};

    ASSERT_TRUE(run([&] { doc.open(); }));

    // The probe is a local and is destroyed before the fixture's editor, so the document must not
    // keep a pointer to it.
    edit.document().removeListener(&probe);
    // Exactly one reset, with drawing off. A second reset would fail this too, as the list would
    // have two entries.
    EXPECT_EQ(probe.drawingDuringLoad, std::vector<bool>{false});
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(edit.document().text(), "一行目\r\n二行目");
    EXPECT_EQ(doc.fileName(), path);
    EXPECT_EQ(form.windowTitle(), test::shown(path) + u" - ﾎﾟﾐﾗ"_qs);
    EXPECT_EQ(app.title(), u"メモ.txt - ﾎﾟﾐﾗ");
    EXPECT_FALSE(edit.isModified());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].filter, u"ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*.*) (*)");
    EXPECT_TRUE(dialogs.shown[0].options.fileMustExist);
    EXPECT_TRUE(dialogs.shown[0].options.hideReadOnly);
}

TEST_F(FileCommands, FailedOpenOrDropReportsAndKeepsEverything)
{
    const std::string path = openChanged("a.txt", "old");
    const QString caption = form.windowTitle();
    const std::string missing = dir.file("ない.txt");
    const std::string folder = dir.path();
    struct Case {
        std::string name;
        bool drop;
    };
    // Each case relies on the one before it having left the named, changed document untouched;
    // nothing is set up again between them.
    for (const Case& c : {Case{missing, false}, Case{missing, true}, Case{folder, false}, Case{folder, true}}) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // The text is changed, so the user is first asked about saving. No lets the command go on
        // to the file that cannot be opened.
        messages.answers = {MessageAnswer::No};
        if (c.drop) {
            EXPECT_FALSE(run([&] { doc.openDroppedFiles({c.name}); }));
        } else {
            dialogs.answers = {c.name};
            EXPECT_FALSE(run([&] { doc.open(); }));
        }
        // The save prompt is recorded among the boxes as well, so only those with the error icon
        // are counted.
        const auto errors = errorBoxes();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(c.name) + u" は開けません."_qs);
        EXPECT_EQ(errors[0].caption, u"a.txt - ﾎﾟﾐﾗ");
        // Drawing is locked during a load, so a load that fails must unlock it on its way out;
        // otherwise the window would stay frozen.
        EXPECT_TRUE(form.updatesEnabled()) << "drawing stays locked after a failed load";
        EXPECT_EQ(doc.fileName(), path);
        EXPECT_EQ(form.windowTitle(), caption);
        EXPECT_EQ(edit.document().text(), "old+");
        EXPECT_TRUE(edit.isModified());
    }
}

TEST_F(FileCommands, DropOpensOnlyTheFirstFile)
{
    const std::string first = dir.write("1.txt", "first");
    const std::string second = dir.write("2.txt", "second");
    ASSERT_TRUE(run([&] { doc.openDroppedFiles({first, second}); }));
    EXPECT_EQ(doc.fileName(), first);
    EXPECT_EQ(edit.document().text(), "first");
    EXPECT_EQ(app.title(), u"1.txt - ﾎﾟﾐﾗ");

    // A drop with no files does nothing, not even when the text is changed.
    type("!");
    // The text is changed here, so an empty drop that went as far as the save prompt would leave a
    // box in the list.
    ASSERT_TRUE(run([&] { doc.openDroppedFiles({}); }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(edit.document().text(), "first!");
}

TEST_F(FileCommands, SaveOfANamedDocumentWritesInPlace)
{
    const std::string path = openChanged("a.txt", "old");
    ASSERT_TRUE(run([&] { doc.save(); }));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(TempDir::read(path), "old+");
    EXPECT_FALSE(edit.isModified());
    EXPECT_EQ(doc.fileName(), path);
}

TEST_F(FileCommands, SaveOfAnUntitledDocumentAsksForAName)
{
    type("本文");
    const QString caption = form.windowTitle();

    // No answer is queued, so the dialog counts as cancelled. That is not an error, and run still
    // returns true.
    ASSERT_TRUE(run([&] { doc.save(); })); // cancelled in the dialog
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const FileDialogRequest& request = dialogs.shown[0];
    EXPECT_EQ(request.kind, FileDialogKind::Save);
    // The proposal is the untitled name with .txt added; the document itself goes on being
    // untitled.
    EXPECT_EQ(request.fileName, "無題.txt");
    EXPECT_TRUE(request.options.overwritePrompt);
    EXPECT_TRUE(request.options.pathMustExist);
    EXPECT_TRUE(request.options.hideReadOnly);
    EXPECT_FALSE(request.options.fileMustExist);
    EXPECT_TRUE(doc.isUntitled());
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(form.windowTitle(), caption);

    const std::string chosen = dir.file("本文.txt");
    dialogs.answers = {chosen};
    // The same command again, now with a name chosen. It works only because the cancelled save
    // kept the text and the changed mark.
    ASSERT_TRUE(run([&] { doc.save(); }));
    EXPECT_EQ(TempDir::read(chosen), "本文");
    EXPECT_EQ(doc.fileName(), chosen);
    EXPECT_EQ(app.title(), u"本文.txt - ﾎﾟﾐﾗ");
    EXPECT_FALSE(edit.isModified());
}

TEST_F(FileCommands, SaveAsProposesTheNameWithAnExtensionAndRenames)
{
    const std::string bare = dir.write("memo", "x");
    dialogs.answers = {bare};
    run([&] { doc.open(); });
    // Drops the record of the open dialog, so that the first entry below is the save dialog.
    dialogs.shown.clear();

    const std::string renamed = dir.file("renamed.txt");
    dialogs.answers = {renamed};
    ASSERT_TRUE(run([&] { doc.saveAs(); }));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The file has no extension, so .txt is added to the full path: "memo" is proposed as
    // "memo.txt" in the same folder.
    EXPECT_EQ(dialogs.shown[0].fileName, bare + ".txt");
    EXPECT_EQ(TempDir::read(renamed), "x");
    EXPECT_EQ(doc.fileName(), renamed);
    EXPECT_EQ(app.title(), u"renamed.txt - ﾎﾟﾐﾗ");

    // With an extension the name itself is proposed; cancel changes nothing.
    type("y");
    // The queued name was used up by the first save, so this dialog is cancelled.
    ASSERT_TRUE(run([&] { doc.saveAs(); }));
    EXPECT_EQ(dialogs.shown.back().fileName, renamed);
    EXPECT_EQ(TempDir::read(renamed), "x");
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(doc.fileName(), renamed);
}

TEST_F(FileCommands, SavingOverAReadOnlyFileFailsAndTheDocumentStaysChanged)
{
    const std::string path = openChanged("ro.txt", "keep");
    ::chmod(path.c_str(), 0444);
    // Both commands must fail alike. Save As gets the document's own path as its answer, so the
    // two try to write the same file.
    for (bool saveAs : {false, true}) {
        messages.shown.clear();
        if (saveAs)
            dialogs.answers = {path};
        EXPECT_FALSE(run([&] { saveAs ? doc.saveAs() : doc.save(); }));
        const auto errors = errorBoxes();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(path) + u" を作成できません."_qs);
        // The old content must survive, so the file may not be emptied before it is known that it
        // can be written.
        EXPECT_EQ(TempDir::read(path), "keep");
        EXPECT_TRUE(edit.isModified());
        EXPECT_EQ(doc.fileName(), path);
    }
}

TEST_F(FileCommands, SavingIntoAMissingFolderFailsAndKeepsTheUntitledDocument)
{
    type("text");
    // The fake dialog hands this name back although its folder does not exist, so the failure has
    // to come from writing the file, not from the dialog.
    const std::string target = dir.file("no-such-folder/a.txt");
    dialogs.answers = {target};
    EXPECT_FALSE(run([&] { doc.save(); }));
    const auto errors = errorBoxes();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(target) + u" を作成できません."_qs);
    EXPECT_EQ(errors[0].caption, u"無題 - ﾎﾟﾐﾗ");
    // The chosen name must not be taken over before the write succeeds, or a later save would go
    // to a file that was never made.
    EXPECT_TRUE(doc.isUntitled());
    EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_TRUE(edit.isModified());
}

TEST_F(FileCommands, FileFormatOnTheWayInAndOut)
{
    struct Case {
        const char* what;
        std::string name;
        std::string onDisk;
        std::string inEditor;
        std::string savedBack;
    };
    // The bytes ff fe are not valid UTF-8. They stand between valid characters to show that they
    // are neither dropped nor replaced on either way.
    const std::string crlf = "縦書き\r\n\r\n二行目\t\xff\xfe末尾";
    const std::string rtf = "{\\rtf1\\ansi {\\b bold}\\par\r\n}";
    // Loading turns each lone CR or LF into CR LF, and saving writes the editor's text as it is.
    // "a\nb\n\nc" therefore grows from 6 bytes to 9, while text that has only CR LF keeps its
    // size. NUL rows give their length, as a plain literal would stop at the first NUL.
    const Case cases[] = {
        {"LF alone becomes CR LF", "lf.txt", "a\nb\n\nc", "a\r\nb\r\n\r\nc", "a\r\nb\r\n\r\nc"},
        {"CR alone becomes CR LF", "cr.txt", "a\rb", "a\r\nb", "a\r\nb"},
        {"CR LF, odd bytes and no final break come back unchanged", "same.txt", crlf, crlf, crlf},
        {"an rtf file is plain text", "doc.rtf", rtf, rtf, rtf},
        {"a byte-order mark is text", "bom.txt", "\xef\xbb\xbfx", "\xef\xbb\xbfx", "\xef\xbb\xbfx"},
        {"an empty file", "empty.txt", "", "", ""},
        {"NUL bytes are kept", "zeros.bin", std::string("a\0b\0", 4), std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
        {"a CR at the very end is a line break", "cr-end.txt", "a\r", "a\r\n", "a\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the changed mark along with the text, so opening the next file brings up no save
        // prompt that would need an answer.
        fresh();
        const std::string path = dir.write(c.name, c.onDisk);
        dialogs.answers = {path};
        ASSERT_TRUE(run([&] { doc.open(); }));
        EXPECT_EQ(edit.document().text(), c.inEditor);
        // Nothing was typed, but the save still writes: the rows with converted breaks expect a
        // file that differs from the one opened.
        ASSERT_TRUE(run([&] { doc.save(); }));
        EXPECT_EQ(TempDir::read(path), c.savedBack);
    }
}

TEST_F(FileCommands, NamesThatAreNotTextInTheCodePageStillOpenAndSave)
{
    const std::string path = dir.write("\x82\xa0\xff.txt", "bytes");
    ASSERT_TRUE(run([&] { doc.openDroppedFiles({path}); }));
    EXPECT_EQ(doc.fileName(), path);
    // None of the three bytes before ".txt" is valid UTF-8 here, so each shows as one U+FFFD. This
    // affects only the display; the name keeps its bytes, so the save below reaches the same file.
    EXPECT_EQ(app.title(), u"\uFFFD\uFFFD\uFFFD.txt - ﾎﾟﾐﾗ");
    type("!");
    ASSERT_TRUE(run([&] { doc.save(); }));
    EXPECT_EQ(TempDir::read(path), "bytes!");
}

TEST_F(FileCommands, NewEmptiesTheDocumentAndMakesItUntitled)
{
    openChanged("a.txt", "old");
    // No to the save prompt throws the typed change away and lets the command go on.
    messages.answers = {MessageAnswer::No};
    ASSERT_TRUE(run([&] { doc.newDocument(); }));
    EXPECT_TRUE(doc.isUntitled());
    EXPECT_EQ(edit.document().length(), 0);
    EXPECT_FALSE(edit.isModified());
    // The undo history goes too, or an undo in the new document could bring back the old file's
    // text.
    EXPECT_FALSE(edit.canUndo());
    EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_EQ(app.title(), u"無題 - ﾎﾟﾐﾗ");
}

TEST_F(FileCommands, InShiftJisNamesAreShiftJisBytes)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    // A second set of commands over the fixture's own window, editor and dialogs, with its own
    // file name and code page. `cp932` is declared first and so outlives it.
    DocumentCommands sjis(form, edit, app, openDialog, saveDialog, cp932);
    // The fixture's constructor did this only for `doc`; the new object needs its own untitled
    // name, in its own code page.
    sjis.markUntitled();
    EXPECT_EQ(sjis.fileName(), "\x96\xb3\x91\xe8");
    EXPECT_TRUE(sjis.isUntitled());
    EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");

    type("abc");
    // The second byte of this character is 5c, the ASCII backslash. Code that looks at single
    // bytes could take it for a separator or an escape.
    const std::string chosen = dir.file("\x95\x5c.txt"); // 表.txt
    dialogs.answers = {chosen};
    ASSERT_TRUE(run([&] { sjis.save(); }));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].fileName, "\x96\xb3\x91\xe8.txt");
    EXPECT_EQ(TempDir::read(chosen), "abc");
    EXPECT_EQ(app.title(), u"表.txt - ﾎﾟﾐﾗ");
    EXPECT_EQ(form.windowTitle(), test::shown(dir.file("表.txt")) + u" - ﾎﾟﾐﾗ"_qs);

    type("d");
    messages.answers = {MessageAnswer::Cancel};
    // Called without run, as only the answer matters: Cancel must keep the document open.
    EXPECT_FALSE(sjis.closeQuery());
    EXPECT_EQ(messages.shown.back().text,
              QStringLiteral("ﾌｧｲﾙ ") + test::shown(dir.file("表.txt")) + u" の内容が変更されています。\r\r変更を保存しますか？"_qs);
}

TEST_F(FileCommands, InShiftJisAUtf8NameIsShownAsUtf8AndKeptAsItsBytes)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    DocumentCommands sjis(form, edit, app, openDialog, saveDialog, cp932);
    sjis.markUntitled();
    const QString folder = QString::fromStdString(dir.path());

    // Save As under a UTF-8 name: the file has exactly those bytes, every text shows them as UTF-8.
    type("abc");
    const std::string utf8Name = dir.file("日本語名.txt");
    dialogs.answers = {utf8Name};
    ASSERT_TRUE(run([&] { sjis.saveAs(); }));
    EXPECT_EQ(TempDir::read(utf8Name), "abc");
    // The name is held as the bytes the dialog gave; it is not converted to the document's code
    // page.
    EXPECT_EQ(sjis.fileName(), utf8Name);
    EXPECT_EQ(app.title(), u"日本語名.txt - ﾎﾟﾐﾗ");
    EXPECT_EQ(form.windowTitle(), test::shown(folder + u"/日本語名.txt - ﾎﾟﾐﾗ"_qs));
    type("d");
    messages.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(sjis.closeQuery());
    EXPECT_EQ(messages.shown.back().text,
              test::shown(u"ﾌｧｲﾙ "_qs + folder + u"/日本語名.txt の内容が変更されています。\r\r変更を保存しますか？"_qs));
    // The save prompt carries the bare application name, while the error box further down carries
    // the document's title.
    EXPECT_EQ(messages.shown.back().caption, u"ﾎﾟﾐﾗ");

    // A file that cannot be written: the error box names it as the caption does.
    ::chmod(utf8Name.c_str(), 0444);
    messages.shown.clear();
    // The cancelled close left the "d" unsaved, and the file is now read-only, so this save has to
    // fail.
    EXPECT_FALSE(run([&] { sjis.save(); }));
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(errorBoxes()[0].text, test::shown(u"ﾌｧｲﾙ "_qs + folder + u"/日本語名.txt を作成できません."_qs));
    EXPECT_EQ(errorBoxes()[0].caption, u"日本語名.txt - ﾎﾟﾐﾗ");

    // A dropped Shift-JIS name next to it still shows as Shift-JIS, and opening a missing UTF-8
    // name reports it in UTF-8.
    edit.setModified(false);
    const std::string sjisName = dir.write("\x95\x5c.txt", "表");
    ASSERT_TRUE(run([&] { sjis.openDroppedFiles({sjisName}); }));
    EXPECT_EQ(sjis.fileName(), sjisName);
    // The same object showed a UTF-8 name just before, so the encoding must be judged for each
    // name, not fixed once for the document.
    EXPECT_EQ(app.title(), u"表.txt - ﾎﾟﾐﾗ");
    messages.shown.clear();
    EXPECT_FALSE(run([&] { sjis.openDroppedFiles({dir.file("無い.txt")}); }));
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(errorBoxes()[0].text, test::shown(u"ﾌｧｲﾙ "_qs + folder + u"/無い.txt は開けません."_qs));
    // After the failed drop the document still has its earlier name, in its original Shift-JIS
    // bytes.
    EXPECT_EQ(sjis.fileName(), sjisName);
}

} // namespace
} // namespace pomira::test
