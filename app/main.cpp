// Program entry: the application object, the main window, the message loop.
#include "app/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/MessageBoxes.h"
#include "platform/Application.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Qt takes its own options (-geometry, -style ...) out of argv; the rest is ours.
    QApplication qt(argc, argv);
    pomira::CodePage::current();
    pomira::MessageBoxes messages;
    pomira::Application application(messages);
    application.initialize();
    application.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    auto form = std::make_unique<pomira::MainWindow>(pomira::MainWindowServices{application, std::move(arguments), {}});
    application.setMainWindow(form.get());
    if (!application.isTerminated())
        form->show();
    application.run();
    form.reset();
    return 0;
}
