// Renders the main window with a sample Japanese text to a PNG file, without a display:
//   pomira-screenshot OUTPUT.png [--size WIDTHxHEIGHT] [--icon ICON.png]
// The picture has the device pixel ratio of the screen (QT_SCALE_FACTOR=2 gives twice the pixels);
// --icon also writes the window icon as drawn at 32 × 32 on that screen.
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/fakes/FakeMessageService.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never the user's own settings: a first run in an empty folder.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication qt(argc, argv);

    QString output;
    QString iconOutput;
    QSize size(900, 600);
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--size") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(u'x');
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QStringLiteral("--icon") && i + 1 < args.size()) {
            iconOutput = args[++i];
        } else {
            output = args[i];
        }
    }
    if (output.isEmpty() || size.isEmpty()) {
        std::fprintf(stderr, "usage: pomira-screenshot OUTPUT.png [--size WIDTHxHEIGHT] [--icon ICON.png]\n");
        return 2;
    }

    pomira::FakeMessageService messages;
    pomira::Application application(messages);
    application.initialize();
    application.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
    pomira::MainWindow form(pomira::MainWindowServices{application, {}, {}});
    application.setMainWindow(&form);

    QFile sample(QStringLiteral(":/screenshot/sample.txt"));
    if (!sample.open(QIODevice::ReadOnly))
        return 1;
    QString text = QString::fromUtf8(sample.readAll()).trimmed();
    text.replace(u'\n', QStringLiteral("\r\n"));
    pomira::TextDocument& document = form.editor()->document();
    document.setText(document.codePage().fromUnicode(text));
    form.editor()->setSelectionStart(0);

    form.resize(size);
    form.show();
    settle(300);
    const QPixmap picture = form.grab();
    if (!picture.save(output, "PNG")) {
        std::fprintf(stderr, "pomira-screenshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    if (!iconOutput.isEmpty() && !form.windowIcon().pixmap(QSize(32, 32), form.devicePixelRatioF()).save(iconOutput, "PNG"))
        return 1;
    return 0;
}
