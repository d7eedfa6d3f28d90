// Program entry: the application object, the main window, the message loop.
#include "editor/TRichEdit.h"
#include "platform/QtMessageService.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    pomira::QtMessageService messages;
    pomira::TApplication app(messages);
    app.Initialize();
    app.SetTitle(QStringLiteral("ﾎﾟﾐﾗ"));
    QMainWindow window;
    auto* edit = new pomira::TRichEdit(&window);
    edit->SetVerticalLayout();
    window.setCentralWidget(edit);
    window.setWindowTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    window.show();
    return app.Run();
}
