// A Qt Widgets program that shows a window, loads the style and platform plugins a Windows build
// ships, paints text and prints a page to PDF; it exits with 0 only when all of that worked.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

namespace {
int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    check(QSysInfo::productType() == QLatin1String("windows"), "runs as a Windows program");
    check(QGuiApplication::platformName() == QLatin1String("offscreen"), "offscreen platform plugin");
    check(QStyleFactory::keys().contains(QLatin1String("windowsvista"), Qt::CaseInsensitive),
          "windowsvista style plugin");
    check(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(), "a Japanese font");

    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("縦書きの窓"));
    window.setCentralWidget(label);
    window.resize(320, 200);
    window.show();
    // The platform plugin tells of the exposure through the event loop.
    QElapsedTimer clock;
    clock.start();
    const auto exposed = [&] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    while (!exposed() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool shown = window.isVisible() && exposed();
    check(shown, "the window is shown");
    const QImage shot = window.grab().toImage();
    check(!shot.isNull() && shot.width() == 320, "the window paints");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter(&printer);
        check(painter.isActive(), "painting on a PDF printer");
        painter.drawText(QPointF(100, 100), QStringLiteral("縦書き"));
    }
    QFile file(pdf);
    check(file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-", "the PDF is written");

    std::printf("%s, Qt %s: %d failed\n", qPrintable(QSysInfo::prettyProductName()), qVersion(),
                failures);
    return failures == 0 ? 0 : 1;
}
