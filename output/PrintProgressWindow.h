// The progress window of a print job that takes a while, titled 印刷 and naming the page being printed.
#pragma once

#include "editor/layout/PrintProgress.h"

#include <QElapsedTimer>

#include <memory>

class QProgressDialog;

namespace pomira {

class PrintProgressWindow : public PrintProgress {
public:
    // The window shows at the first page that starts more than `delayMs` after the job started.
    explicit PrintProgressWindow(int delayMs = 500);
    ~PrintProgressWindow() override;

    void jobStarted() override;
    void pageStarting(int page, std::int64_t printed, std::int64_t total) override;

    // The window, once it shows.
    QProgressDialog* window() const { return window_.get(); }

private:
    int delayMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> window_;
};

} // namespace pomira
