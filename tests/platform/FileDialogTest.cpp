// The program's Qt file dialog: its settings, the folder check on save, and names kept byte for byte.
#include "platform/CheckedFileDialog.h"
#include "platform/TFileDialog.h"
#include "platform/fakes/FakeFileDialogService.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace pomira {
namespace {

const QString kFilter = QStringLiteral("ﾃｷｽﾄ文書 (*.txt);;すべてのﾌｧｲﾙ (*.*) (*)");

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
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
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
    CheckedFileDialog openDialog(open, nullptr);
    EXPECT_TRUE(openDialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(openDialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(openDialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(openDialog.nameFilters(), QStringList({u"ﾃｷｽﾄ文書 (*.txt)"_qs, u"すべてのﾌｧｲﾙ (*.*) (*)"_qs}));
    EXPECT_EQ(openDialog.chosenFilterIndex(), 1);

    test::TempDir dir;
    FileDialogRequest save = saveRequest("無題.txt", dir.path());
    save.filterIndex = 2;
    CheckedFileDialog saveDialog(save, nullptr);
    EXPECT_EQ(saveDialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(saveDialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_FALSE(saveDialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(saveDialog.defaultSuffix(), QString());
    EXPECT_EQ(saveDialog.chosenFilterIndex(), 2);
    EXPECT_EQ(saveDialog.directory().absolutePath(), QString::fromStdString(dir.path()));
    EXPECT_EQ(saveDialog.selectedFiles(), QStringList(QString::fromStdString(dir.file("無題.txt"))));
}

TEST(FileDialog, SaveInsistsOnAnExistingFolder)
{
    test::TempDir dir;
    CheckedFileDialog dialog(saveRequest("メモ.txt", dir.path()), nullptr);
    dialog.show();
    dialog.selectFile(QStringLiteral("無い/メモ.txt")); // as typed into the name box
    QString warning;
    answerNextBox(warning);
    dialog.accept();
    EXPECT_EQ(warning, CheckedFileDialog::missingFolderText(QString::fromStdString(dir.file("無い"))));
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
    CheckedFileDialog dialog(saveRequest(odd), nullptr);
    dialog.show();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFileName(), odd);

    // A proposal whose folder is gone is made in the folder the dialog shows instead.
    CheckedFileDialog moved(saveRequest(dir.file("gone/\xff.txt"), dir.path()), nullptr);
    moved.show();
    moved.accept();
    EXPECT_EQ(moved.chosenFileName(), dir.file("\xff.txt"));

    // A bare proposal is placed in the folder the dialog shows.
    CheckedFileDialog bare(saveRequest("\xff.txt", dir.path()), nullptr);
    bare.show();
    bare.accept();
    EXPECT_EQ(bare.chosenFileName(), dir.file("\xff.txt"));
}

TEST(FileDialog, ComponentKeepsTheChoiceAndItsFolderForTheNextCall)
{
    FakeFileDialogService service;
    TFileDialog dialog(FileDialogKind::Open, service);
    dialog.Filter = kFilter;
    dialog.FileName = "first.txt";
    EXPECT_FALSE(dialog.Execute()); // cancelled
    EXPECT_EQ(dialog.FileName, "first.txt");

    service.answers = {std::string("/home/kana/文書/a.txt")};
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/home/kana/文書/a.txt");
    service.answers = {std::string("/b.txt")};
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(service.shown.size(), 3u);
    EXPECT_EQ(service.shown[0].folder, "");
    EXPECT_EQ(service.shown[2].fileName, "/home/kana/文書/a.txt");
    EXPECT_EQ(service.shown[2].folder, "/home/kana/文書");
    EXPECT_EQ(service.shown[2].filter, kFilter);
}

} // namespace
} // namespace pomira
