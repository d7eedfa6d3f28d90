// The program's Qt file dialog: its settings, the folder check on save, and names kept byte for byte.
#include "platform/dialogs/FileDialogWindow.h"
#include "platform/QtInternals.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/fakes/FakeFileDialogService.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>


#include <gtest/gtest.h>

#include <map>

namespace pomira {
namespace {

// Drives the file dialog window with no user: a test fills a request, builds the window from it,
// and calls accept() in place of a click on the save button. The window is then asked for its
// settings, its result and the chosen name, which comes back as a plain byte string. Files and
// folders live in a temporary directory made by the test. Where a warning box must be answered, a
// timer is armed beforehand, because accept() does not return while the box is open. The last test
// puts a fake service behind the FileDialog component and inspects the requests it recorded.
const QString kFilter = QStringLiteral("ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*.*) (*)");

// An empty folder leaves the place to the path inside fileName. The overwrite prompt is on, so
// tests that accept a name use one that does not exist yet; otherwise a question box would block
// accept().
FileDialogRequest saveRequest(std::string fileName, std::string folder = {})
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.fileName = std::move(fileName);
    request.folder = std::move(folder);
    request.filter = kFilter;
    request.options.overwritePrompt = true;
    request.options.pathMustExist = true;
    request.options.hideReadOnly = true;
    return request;
}

// Answers the next message box that opens with OK and returns its text through `text`.
void answerNextBox(QString& text)
{
    // The timer repeats because the box opens later, inside a call the test has yet to make. It
    // has no parent and deletes itself after answering, so `text` must live until then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &text] {
        // The cast gives null while no message box is the active modal widget, and that tick does
        // nothing.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            // done() ends the box's own event loop. The timer is removed with deleteLater()
            // because this lambda is still running on its signal.
            box->done(QMessageBox::Ok);
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST(FileDialog, SettingsOfOpenAndSave)
{
    FileDialogRequest open;
    open.kind = FileDialogKind::Open;
    open.filter = kFilter;
    open.options.fileMustExist = true;
    FileDialogWindow openDialog(open, nullptr);
    EXPECT_TRUE(openDialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(openDialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(openDialog.fileMode(), QFileDialog::ExistingFile);
    // The filter string is split at ";;", and the second entry keeps both of its pattern groups.
    EXPECT_EQ(openDialog.nameFilters(), QStringList({u"ﾃｷｽﾄ文書 (*.txt)"_qs, u"すべてのﾌｧｲﾙ (*.*) (*)"_qs}));
    // Filter indexes count from 1, so a request that sets none starts on the first filter.
    EXPECT_EQ(openDialog.chosenFilterIndex(), 1);

    test::TempDir dir;
    FileDialogRequest save = saveRequest("無題.txt", dir.path());
    save.filterIndex = 2;
    FileDialogWindow saveDialog(save, nullptr);
    EXPECT_EQ(saveDialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(saveDialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
    // With a default suffix Qt would add an extension to a name typed without one.
    EXPECT_EQ(saveDialog.defaultSuffix(), QString());
    EXPECT_EQ(saveDialog.chosenFilterIndex(), 2);
    EXPECT_EQ(saveDialog.directory().absolutePath(), QString::fromStdString(dir.path()));
    // The bare name is joined to the folder, so the selection is an absolute path.
    EXPECT_EQ(saveDialog.selectedFiles(), QStringList(QString::fromStdString(dir.file("無題.txt"))));
}

TEST(FileDialog, SaveInsistsOnAnExistingFolder)
{
    test::TempDir dir;
    FileDialogWindow dialog(saveRequest("メモ.txt", dir.path()), nullptr);
    dialog.show();
    // The relative path is taken from the dialog's folder, and its subfolder 無い has not been made.
    dialog.selectFile(QStringLiteral("無い/メモ.txt")); // as typed into the name box
    QString warning;
    // Must come before accept(), which waits in the warning box until the timer answers it.
    answerNextBox(warning);
    dialog.accept();
    // The warning names the missing folder, not the file in it.
    EXPECT_EQ(warning, FileDialogWindow::missingFolderText(QString::fromStdString(dir.file("無い"))));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());

    dialog.selectFile(QString::fromStdString(dir.file("メモ.txt")));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFileName(), dir.file("メモ.txt"));
}

TEST(FileDialog, AProposalKeptUnchangedKeepsItsOwnBytes)
{
    test::TempDir dir;
    // Not UTF-8: Qt shows it with replacement marks and could not give these bytes back.
    const std::string odd = dir.file("\x95\x5c\xff.txt");
    // No folder is passed here: the full path in the proposal already holds it. The comparison
    // below is on bytes, so a name that went through QString and back would not match.
    FileDialogWindow dialog(saveRequest(odd), nullptr);
    dialog.show();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFileName(), odd);

    // A proposal whose folder is gone is made in the folder the dialog shows instead.
    FileDialogWindow moved(saveRequest(dir.file("gone/\xff.txt"), dir.path()), nullptr);
    moved.show();
    moved.accept();
    EXPECT_EQ(moved.chosenFileName(), dir.file("\xff.txt"));

    // A bare proposal is placed in the folder the dialog shows.
    FileDialogWindow bare(saveRequest("\xff.txt", dir.path()), nullptr);
    bare.show();
    bare.accept();
    EXPECT_EQ(bare.chosenFileName(), dir.file("\xff.txt"));
}

// Qt's Japanese texts for the length of a test, as the program installs them.
class JapaneseQt {
public:
    JapaneseQt()
    {
        // A failed load leaves loaded_ false, and then neither the constructor nor the destructor
        // touches the application's translators.
        loaded_ = translator_.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (loaded_)
            QCoreApplication::installTranslator(&translator_);
    }
    ~JapaneseQt()
    {
        if (loaded_)
            QCoreApplication::removeTranslator(&translator_);
    }
    // The application keeps a pointer to translator_, so the object must stay where it is while
    // installed.
    JapaneseQt(const JapaneseQt&) = delete;
    JapaneseQt& operator=(const JapaneseQt&) = delete;

private:
    QTranslator translator_;
    bool loaded_ = false;
};

TEST(FileDialog, DetailColumnsShowTheirWholeTextsWithJapaneseTypes)
{
    // Comes first, so that the texts of the dialogs made below are already looked up in Japanese.
    const JapaneseQt japanese;
    test::TempDir dir;
    dir.write("a.txt", "x");
    // 123456 bytes give a longer size text than the one-byte files, so the size column has
    // something to fit.
    dir.write("図.png", std::string(123456, 'p'));
    dir.write("README", "r");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.file("サブ"))));
    {
        // Qt keeps the columns of its last dialog in its own settings (the test's temporary ones)
        // and gives them to the next dialog: they must not undo the fitting.
        QFileDialog earlier;
        earlier.setOption(QFileDialog::DontUseNativeDialog, true);
        earlier.setViewMode(QFileDialog::Detail);
        // This dialog is destroyed at the end of the block, before the window under test is built.
        earlier.show();
    }

    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.folder = dir.path();
    // The pattern is a bare * so that README, which has no extension, is listed too.
    request.filter = QStringLiteral("すべてのﾌｧｲﾙ (*)");
    FileDialogWindow dialog(request, nullptr);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(560, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeView* tree = QtInternals::fileDialogDetailView(dialog);
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel* model = tree->model();

    // Maps each name to its type text. Whole maps are compared, so a missing or an extra row fails
    // as well.
    const std::map<std::string, std::string> types = {
        {"サブ", "フォルダー"}, {"a.txt", "テキスト ファイル"}, {"図.png", "PNG ファイル"}, {"README", "ファイル"}};
    // Reads the names from column 0 and the types from column 2, afresh at each call, because the
    // model fills in its rows while events run.
    auto shownTypes = [&] {
        std::map<std::string, std::string> shown;
        for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
            const QModelIndex name = model->index(row, 0, tree->rootIndex());
            shown[name.data().toString().toStdString()] = model->index(row, 2, tree->rootIndex()).data().toString().toStdString();
        }
        return shown;
    };
    (void)QTest::qWaitFor([&] { return shownTypes() == types; }, 5000);
    // The wait's own result is dropped because this comparison prints both maps when they differ.
    EXPECT_EQ(shownTypes(), types);

    // Every text of サイズ, 種類 and 更新日時, and their headings, fits its cell.
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    QHeaderView* header = tree->header();
    // Pending events run first so that a resize has reached the columns before they are measured.
    auto expectAllFit = [&](const char* when) {
        QCoreApplication::processEvents();
        // Starts at 1: the name column takes the room that is left and may be too narrow for its
        // texts.
        for (int column = 1; column < header->count(); ++column) {
            const QString heading = model->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(heading)) << when << " " << heading.toStdString();
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
                const QModelIndex cell = model->index(row, column, tree->rootIndex());
                const QString text = cell.data().toString();
                // With a frame margin of 2 pixels, `margin` is 2 * (2 + 1) = 6, so a text 50
                // pixels wide needs a cell of at least 56.
                EXPECT_GE(tree->visualRect(cell).width(), tree->fontMetrics().horizontalAdvance(text) + margin)
                    << when << " " << text.toStdString();
            }
        }
    };
    expectAllFit("at first");

    // A wider dialog gives the room to the names, and the columns still fill the view.
    const int nameWidth = header->sectionSize(0);
    dialog.resize(900, 400);
    // The columns follow the new size through events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(0) > nameWidth; }, 5000));
    expectAllFit("widened");
    // Equal lengths mean neither an empty strip at the right nor a need to scroll sideways.
    EXPECT_EQ(header->length(), tree->viewport()->width());
}

TEST(FileDialog, ComponentKeepsTheChoiceAndItsFolderForTheNextCall)
{
    FakeFileDialogService service;
    FileDialog dialog(FileDialogKind::Open, service);
    dialog.filter = kFilter;
    dialog.fileName = "first.txt";
    // The fake has no answer queued, which counts as a cancel, and the name must stay as it was.
    EXPECT_FALSE(dialog.execute()); // cancelled
    EXPECT_EQ(dialog.fileName, "first.txt");

    service.answers = {std::string("/home/kana/文書/a.txt")};
    ASSERT_TRUE(dialog.execute());
    EXPECT_EQ(dialog.fileName, "/home/kana/文書/a.txt");
    service.answers = {std::string("/b.txt")};
    ASSERT_TRUE(dialog.execute());
    // The cancelled call is recorded too, which makes three. The size is asserted because the
    // lines below index the list.
    ASSERT_EQ(service.shown.size(), 3u);
    EXPECT_EQ(service.shown[0].folder, "");
    // The third request was recorded before "/b.txt" came back, so it proposes the second call's
    // choice, and its folder is that path without the file name.
    EXPECT_EQ(service.shown[2].fileName, "/home/kana/文書/a.txt");
    EXPECT_EQ(service.shown[2].folder, "/home/kana/文書");
    EXPECT_EQ(service.shown[2].filter, kFilter);
}

} // namespace
} // namespace pomira
