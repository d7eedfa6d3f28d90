// Running pdfinfo and pdftoppm for the printing tests.
#include "tests/support/PdfFile.h"

#include <QProcess>
#include <QTemporaryDir>

namespace pomira::test {

// Runs poppler's command line tools on a PDF and measures the pictures they make. When a tool
// fails, nothing is thrown: pdfInfo gives an empty map and pdfPage a null image. A page from
// pdfPage can go to inkBounds to find where its dark pixels lie.
QMap<QString, QString> pdfInfo(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    process.waitForFinished(30000);
    QMap<QString, QString> fields;
    if (process.exitCode() != 0)
        return fields;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // Splits at the first colon only, so "CreationDate: 10:15" keeps the value "10:15".
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QImage pdfPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                               QString::number(page), QStringLiteral("-l"), QString::number(page),
                                               QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    process.waitForFinished(30000);
    // Loaded before dir is destroyed and takes the file with it; -singlefile keeps page numbers
    // out of the name.
    return QImage(prefix + QStringLiteral(".png"));
}

QRect inkBounds(const QImage& image)
{
    QRect bounds;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        // Dark pixels at (3,5) and (7,6) give x 3 to 7 and y 5 to 6.
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] < 128)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

} // namespace pomira::test
