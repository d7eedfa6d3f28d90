// Qt's file dialog set up from a request, with the folder check that Qt leaves out.
#include "platform/dialogs/FileDialogWindow.h"

#include "platform/QtInternals.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/dialogs/FileTypeIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>

namespace pomira {

namespace {

// "Name (patterns)" → "Name": what the dialog shows when it hides the patterns.
QString shownFilterName(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    if (open <= 0 || !filter.endsWith(u')'))
        return filter;
    return filter.left(open).trimmed();
}

// Qt sizes the detail columns for English texts, so サイズ, 種類 and 更新日時 were cut off and stayed
// so when the dialog grew: they now follow their contents and the name column takes the rest.
void fitDetailColumns(QFileDialog& dialog)
{
    QTreeView* tree = QtInternals::fileDialogDetailView(dialog);
    if (tree == nullptr)
        return;
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < header->count(); ++i)
        header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
}

// Qt's dialog leaves its folder and file-type lists without a buddy, so a screen reader does not
// tie them to their labels and the labels cannot focus them.
void labelLists(QFileDialog& dialog)
{
    for (const auto& [label, list] : QtInternals::fileDialogLists(dialog))
        if (label != nullptr && list != nullptr && label->buddy() == nullptr)
            label->setBuddy(list);
}

// One for every dialog of the run: the model's worker thread may still ask it while a dialog goes.
FileTypeIconProvider& typeNames()
{
    static auto* provider = new FileTypeIconProvider;
    return *provider;
}

} // namespace

FileDialogWindow::FileDialogWindow(const FileDialogRequest& request, QWidget* owner)
    : QFileDialog(owner), request_(request)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setOption(QFileDialog::DontConfirmOverwrite, !request.options.overwritePrompt);
    setOption(QFileDialog::ReadOnly, false);
    setIconProvider(&typeNames());
    fitDetailColumns(*this);
    labelLists(*this);
    if (request.kind == FileDialogKind::Open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(request.options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
    const QStringList filters = request.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        setNameFilters(filters);
        const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        selectNameFilter(filters.at(index - 1));
    }

    if (!request.folder.empty())
        setDirectory(fileSystemDisplayName(request.folder));
    if (!request.fileName.empty()) {
        const QString shown = fileSystemDisplayName(request.fileName);
        const QFileInfo info(shown);
        if (shown.contains(u'/') && info.absoluteDir().exists())
            setDirectory(info.absolutePath());
        selectFile(info.fileName());
        proposedPath_ = directory().absoluteFilePath(info.fileName());
    }
}

QString FileDialogWindow::missingFolderText(const QString& folder)
{
    return QStringLiteral("フォルダ %1 が見つかりません。\nフォルダ名を確認してください。").arg(folder);
}

void FileDialogWindow::accept()
{
    if (request_.options.pathMustExist) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo info(files.first());
            if (!info.isDir() && !info.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(), missingFolderText(info.absolutePath()));
                return;
            }
        }
    }
    QFileDialog::accept();
}

std::string FileDialogWindow::chosenFileName() const
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return {};
    const QString chosen = QDir::cleanPath(files.first());
    if (!proposedPath_.isEmpty() && chosen == QDir::cleanPath(proposedPath_)) {
        // The proposal kept as it was: its own bytes, which may not survive the trip through Qt.
        const QString whole = QDir::cleanPath(QFileInfo(fileSystemDisplayName(request_.fileName)).absoluteFilePath());
        if (request_.fileName.starts_with('/') && whole == chosen)
            return request_.fileName;
        const size_t slash = request_.fileName.rfind('/');
        const std::string name = slash == std::string::npos ? request_.fileName : request_.fileName.substr(slash + 1);
        std::string folder = fileSystemPath(QFileInfo(chosen).absolutePath());
        if (!folder.ends_with('/'))
            folder += '/';
        return folder + name;
    }
    return fileSystemPath(chosen);
}

int FileDialogWindow::chosenFilterIndex() const
{
    const QStringList filters = nameFilters();
    const QString selected = selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters.at(i) == selected || shownFilterName(filters.at(i)) == selected)
            return static_cast<int>(i) + 1;
    return 1;
}

} // namespace pomira
