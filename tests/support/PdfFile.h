// What poppler's tools say about a PDF: its info fields and its pages as pictures.
#pragma once

#include <QImage>
#include <QMap>
#include <QString>

namespace pomira::test {

// pdfinfo's fields ("Pages", "Title", ...); empty when the file cannot be read.
QMap<QString, QString> pdfInfo(const QString& pdf);
// Page `page` (from 1) rendered at `dpi`.
QImage pdfPage(const QString& pdf, int page, int dpi);
// The smallest rectangle holding every pixel darker than mid-grey; null for a blank picture.
QRect inkBounds(const QImage& image);

} // namespace pomira::test
