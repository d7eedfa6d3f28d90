// Program entry: the application object, the main window, the message loop.
#include "app/Main.h"
#include "platform/CodePage.h"
#include "platform/QtMessageService.h"
#include "platform/TApplication.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Qt takes its own options (-geometry, -style ...) out of argv; the rest is ours.
    QApplication qt(argc, argv);
    pomira::CodePage::current();
    pomira::QtMessageService messages;
    pomira::TApplication application(messages);
    application.Initialize();
    application.SetTitle(QStringLiteral("ﾎﾟﾐﾗ"));

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    auto form = std::make_unique<pomira::TMainForm>(pomira::MainFormServices{application, std::move(arguments), {}});
    application.SetMainWindow(form.get());
    if (!application.Terminated())
        form->show();
    application.Run();
    form.reset();
    return 0;
}
