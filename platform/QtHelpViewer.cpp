// Opens help in the desktop's browser or viewer; its result is not used.
#include "platform/QtHelpViewer.h"

#include <QDesktopServices>

namespace pomira {

void QtHelpViewer::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace pomira
