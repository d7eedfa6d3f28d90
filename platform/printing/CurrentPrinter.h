// The current printer: one printer selection for the whole run, never stored.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace pomira {

class PrinterService;

class CurrentPrinter {
public:
    explicit CurrentPrinter(PrinterService& service);
    ~CurrentPrinter();
    CurrentPrinter(const CurrentPrinter&) = delete;
    CurrentPrinter& operator=(const CurrentPrinter&) = delete;

    // The current printer, set up from the system's default printer at its first use.
    // Raises Exception("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません") when there is none.
    QPrinter& qprinter();
    bool isEstablished() const { return printer_ != nullptr; }

    // Runs `dialog` on a copy of the current printer and its settings. When it returns true, the
    // copy with what the dialog put into it becomes the current printer (refused with "印刷中"
    // while a job is being produced, and with "選択されたﾌﾟﾘﾝﾀではｻﾎﾟｰﾄされていない機能です" for
    // a printer that cannot be used); when it returns false nothing changes.
    bool choose(const std::function<bool(QPrinter&)>& dialog);

    // True from beginJob until endJob: a job is being produced on the current printer.
    bool isPrinting() const { return printing_; }
    void beginJob() { printing_ = true; }
    void endJob() { printing_ = false; }
    // After a job: raises Exception(JobNotAccepted) when the printer or its spooler did not take it.
    void checkJob();

    static inline const QString JobNotAccepted = QStringLiteral("ﾌﾟﾘﾝﾀが印刷ｼﾞｮﾌﾞを受け付けませんでした");

    PrinterService& service() { return service_; }

    // Printer, paper, orientation, source, copies and the other settings a dialog starts from.
    static void copySettings(const QPrinter& from, QPrinter& to);
    // The queue's own options chosen in the print dialog (pages per sheet, the queue's choices such
    // as its paper source), as names and values; empty for a printer that is no CUPS queue.
    static QStringList queueOptions(const QPrinter& printer);
    static void setQueueOptions(QPrinter& printer, const QStringList& options);

private:
    PrinterService& service_;
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;
};

} // namespace pomira
