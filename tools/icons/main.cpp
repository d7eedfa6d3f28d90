// Writes the program's icon files: pomira-icons <folder> makes <folder>/pomira.xpm (the 32 × 32
// 16-colour picture), <folder>/hicolor/<n>x<n>/apps/pomira.png and hicolor/scalable/apps/pomira.svg.
#include "tools/icons/IconDesign.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // It only draws into files, so it needs no display unless told to use one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pomira-icons <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const pomira::IconDesign design;
    QFile xpm(root + QStringLiteral("/pomira.xpm"));
    // The steps run left to right and stop at the first that fails; the file counts as written
    // when at least one byte went in.
    bool ok = QDir().mkpath(root) && xpm.open(QIODevice::WriteOnly) && xpm.write(design.Xpm()) > 0;
    xpm.close();
    for (int size : pomira::IconDesign::Sizes()) {
        // Both %2 take the size: 48 gives hicolor/48x48/apps below root.
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        // ok stands last here and below, so the work is done even after an earlier failure, the
        // remaining files are still tried, and a failure once noted is not cleared.
        ok = QDir().mkpath(dir) && ok;
        // At 32 the PNG shows the same picture as the XPM; the other sizes come from Render.
        const QImage image = size == 32 ? design.Picture16().convertToFormat(QImage::Format_ARGB32) : design.Render(size);
        ok = image.save(dir + QStringLiteral("/pomira.png"), "PNG") && ok;
    }
    const QString scalable = root + QStringLiteral("/hicolor/scalable/apps");
    ok = QDir().mkpath(scalable) && ok;
    QFile svg(scalable + QStringLiteral("/pomira.svg"));
    ok = svg.open(QIODevice::WriteOnly) && svg.write(design.Svg().toUtf8()) > 0 && ok;
    if (!ok)
        std::fprintf(stderr, "pomira-icons: could not write every file under %s\n", argv[1]);
    return ok ? 0 : 1;
}
