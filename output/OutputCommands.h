// The File menu's print and printer set-up commands and the Help menu's help and About commands.
#pragma once

#include <QString>

#include <functional>
#include <string>

namespace pomira {

class AboutService;
class HelpService;
class Application;
class PrintDialog;
class CurrentPrinter;
class PrinterSetupDialog;
class VerticalTextEdit;

class OutputCommands {
public:
    struct Parts {
        Application& application;
        VerticalTextEdit& edit;
        CurrentPrinter& printer;
        PrintDialog& printDialog;
        PrinterSetupDialog& printerSetupDialog;
        HelpService& helpViewer;
        AboutService& aboutBox;
        // The document's name in the code page ("無題" when untitled), read at each print.
        std::function<std::string()> fileName;
    };

    static inline const QString ProgramName = QStringLiteral("ﾎﾟﾐﾗ");
    static inline const QString VersionText = QStringLiteral("Ver2.00 縦書きテキストエディタ");
    // The error reports of a print job that the printer did not take, or that it stopped.
    static inline const QString CannotStartPrinting = QStringLiteral("印刷を開始できません");
    static inline const QString CannotGoOnPrinting = QStringLiteral("印刷を続けられません");
    // Shown, followed by the help document's path on a line of its own, when no viewer shows it.
    static inline const QString HelpNotShown =
        QStringLiteral("ﾍﾙﾌﾟを表示できません。次のﾌｧｲﾙをﾌﾞﾗｳｻﾞで開いてください:");

    explicit OutputCommands(Parts parts) : p_(std::move(parts)) {}

    // The print dialog; on OK the whole text is printed as a job named after the document.
    // Returns once the job is handed to the spooler. Errors are raised for the error report.
    void print();
    // The printer set-up dialog; its result is only the new current printer.
    void setUpPrinter();
    // The program's help document in the desktop's viewer; where none can show it, an error box
    // names the document's path.
    void showHelp();
    // The About box; any failure shows "何故？" instead.
    void showAbout();

    // A job is being produced: commands that change the text or end the program must wait.
    bool isPrinting() const;

private:
    Parts p_;
};

} // namespace pomira
