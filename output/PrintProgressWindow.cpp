// The print job's progress window, shown over the active window once the job has run half a second.
#include "output/PrintProgressWindow.h"

#include <QApplication>
#include <QProgressDialog>

namespace pomira {

PrintProgressWindow::PrintProgressWindow(int delayMs) : delayMs_(delayMs) {}

// Defined here, where QProgressDialog is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
PrintProgressWindow::~PrintProgressWindow() = default;

void PrintProgressWindow::jobStarted() { clock_.start(); }

void PrintProgressWindow::pageStarting(int page, std::int64_t printed, std::int64_t total)
{
    // Tested only as a page starts, so a single long page never brings the window up.
    if (!window_ && clock_.isValid() && clock_.elapsed() > delayMs_) {
        window_ = std::make_unique<QProgressDialog>(QApplication::activeWindow());
        window_->setWindowTitle(QStringLiteral("印刷"));
        window_->setCancelButton(nullptr);
        window_->setRange(0, 1000);
        window_->setMinimumDuration(0);
        window_->show();
    }
    if (!window_)
        return;
    window_->setLabelText(QStringLiteral("%1 ﾍﾟｰｼﾞ目を印刷しています...").arg(page + 1));
    // In thousandths: 3 of 8 gives 375. A total of 0 divides by 1 instead.
    window_->setValue(static_cast<int>(printed * 1000 / std::max<std::int64_t>(1, total)));
    // Lets the window repaint while the job holds this thread; user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace pomira
