// Renders the main window with the opening of a novel as PNG pictures, without a display:
//   pomira-screenshot OUTPUT.png [--size WIDTHxHEIGHT] [--font FACE] [--icon ICON.png]
// The window opens the passage as a file, so its caption is the program's own for a named file;
// the picture is the whole window (menu bar included) in a drawn frame with that caption, at
// WIDTHxHEIGHT with the frame. --font sets the editor's face (the default is the program's).
// The picture has the device pixel ratio of the screen (QT_SCALE_FACTOR=2 gives twice the pixels);
// --icon also writes the window icon as drawn at 32 × 32 on that screen.
#include "app/MainWindow.h"
#include "app/SystemServices.h"
#include "platform/desktop/Application.h"
#include "platform/text/CodePage.h"
#include "platform/fonts/FaceMatcher.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/fakes/FakeRegistryService.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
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

constexpr int titleHeight = 34;
constexpr int border = 1;

// A plain title bar over the grabbed window: icon, centred caption, and the three buttons.
QPixmap framed(const QPixmap& window, const QIcon& icon, const QString& caption)
{
    const qreal dpr = window.devicePixelRatio();
    const QSize logical = (QSizeF(window.size()) / dpr).toSize();
    const QSize outer(logical.width() + 2 * border, logical.height() + titleHeight + border);
    QPixmap picture(outer * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(QColor(0x9A, 0x9A, 0x9A));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect title(border, border, logical.width(), titleHeight - border);
    painter.fillRect(title, QColor(0xEB, 0xEB, 0xEB));
    painter.fillRect(QRect(border, titleHeight - 1, logical.width(), 1), QColor(0xC8, 0xC8, 0xC8));
    painter.drawPixmap(border, titleHeight, window);

    icon.paint(&painter, QRect(title.left() + 8, title.top() + (title.height() - 24) / 2, 24, 24));
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x2E, 0x34, 0x36));
    painter.drawText(title, Qt::AlignCenter, caption);

    QPen pen(QColor(0x2E, 0x34, 0x36), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const int mid = title.center().y() + 1;
    const int close = title.right() - 22;
    painter.drawLine(QPointF(close - 5, mid - 5), QPointF(close + 5, mid + 5));
    painter.drawLine(QPointF(close - 5, mid + 5), QPointF(close + 5, mid - 5));
    const int maximise = close - 36;
    painter.drawRect(QRectF(maximise - 5, mid - 5, 10, 10));
    const int minimise = maximise - 36;
    painter.drawLine(QPointF(minimise - 5, mid + 5), QPointF(minimise + 5, mid + 5));
    painter.end();
    return picture;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the user's own settings: a first run in an empty folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qt(argc, argv);

    QString output;
    QString iconOutput;
    QString face;
    QSize size(960, 600);
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--size") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(u'x');
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QStringLiteral("--icon") && i + 1 < args.size()) {
            iconOutput = QFileInfo(args[++i]).absoluteFilePath();
        } else if (args[i] == QStringLiteral("--font") && i + 1 < args.size()) {
            face = args[++i];
        } else {
            output = QFileInfo(args[i]).absoluteFilePath();
        }
    }
    const QSize windowSize(size.width() - 2 * border, size.height() - titleHeight - border);
    if (output.isEmpty() || windowSize.isEmpty()) {
        std::fprintf(stderr, "usage: pomira-screenshot OUTPUT.png [--size WIDTHxHEIGHT] [--font FACE] [--icon ICON.png]\n");
        return 2;
    }

    // The passage as a file in a folder of its own, opened by the name typed on a command line.
    QTemporaryDir folder;
    const QString fileName = QStringLiteral("吾輩は猫である.txt");
    QFile passage(QStringLiteral(":/screenshot/passage.txt"));
    QFile file(folder.filePath(fileName));
    if (!folder.isValid() || !passage.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(passage.readAll().replace("\n", "\r\n"));
    file.close();
    QDir::setCurrent(folder.path());

    static const pomira::CodePage utf8(pomira::CodePage::Kind::Utf8);
    pomira::FakeMessageService messages;
    pomira::Application application(messages);
    application.initialize();
    application.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
    // Settings of their own, past the first run, so the picture never depends on (or writes) the user's.
    pomira::FakeRegistryService registry;
    registry.put(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("First?"), pomira::RegValue::string(QStringLiteral("0")));
    pomira::SystemServices system(utf8);
    pomira::MainWindowServices services = system.services(application, {fileName.toStdString()});
    services.registry = &registry;
    pomira::MainWindow form(std::move(services));
    application.setMainWindow(&form);
    if (!face.isEmpty()) {
        pomira::EditorFont font = form.editor()->editorFont();
        font.name = face;
        form.editor()->setEditorFont(font);
    }
    form.editor()->setSelectionStart(0);
    const pomira::EditorFont& font = form.editor()->editorFont();
    std::fprintf(stderr, "pomira-screenshot: %s shown in %s\n", qPrintable(font.name),
                 qPrintable(pomira::FaceMatcher::match(font.name, font.charset, font.bold, font.italic).family));

    form.resize(windowSize);
    form.show();
    settle(300);
    const QPixmap picture = framed(form.grab(), form.windowIcon(), form.windowTitle());
    if (!picture.save(output, "PNG")) {
        std::fprintf(stderr, "pomira-screenshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    if (!iconOutput.isEmpty() &&
        !form.windowIcon().pixmap(QSize(32, 32), form.devicePixelRatioF()).save(iconOutput, "PNG"))
        return 1;
    return 0;
}
