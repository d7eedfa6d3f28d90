// Reading and writing the clipboard's plain text through QClipboard.
#include "platform/desktop/QtClipboard.h"

#include "platform/desktop/DesktopConventions.h"
#include "platform/text/CodePage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pomira {

namespace {

// Other programs on this system end lines with LF; the document's lines end with CR LF, so a
// lone LF or a lone CR becomes CR LF as it does when a file is read.
std::string withCrLf(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QtClipboard::QtClipboard(const CodePage& codePage) : codePage_(codePage) {}

std::optional<std::string> QtClipboard::textOf(const QMimeData* data, std::size_t maxBytes) const
{
    // QMimeData::hasText() is also true for a bare list of URLs, which is no text here.
    if (data == nullptr ||
        !(data->hasFormat(QStringLiteral("text/plain")) || data->hasFormat(QStringLiteral("text/plain;charset=utf-8"))))
        return std::nullopt;
    QString text = data->text();
    // Every character gives at least one byte, so one unit more than the bytes wanted is enough
    // (the extra unit settles a CR LF or a surrogate pair at the cut).
    if (maxBytes != AllBytes && static_cast<std::size_t>(text.size()) > maxBytes + 1)
        text.truncate(static_cast<qsizetype>(maxBytes + 1));
    std::string bytes = withCrLf(codePage_.fromUnicode(text));
    if (bytes.size() > maxBytes)
        bytes.resize(maxBytes);
    return bytes;
}

std::optional<std::string> QtClipboard::text(std::size_t maxBytes)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return std::nullopt;
    return textOf(clipboard->mimeData(QClipboard::Clipboard), maxBytes);
}

QString QtClipboard::toClipboardText(std::string_view bytes, const CodePage& codePage)
{
    QString text = codePage.toUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return withClipboardLineBreaks(std::move(text));
}

void QtClipboard::setText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(toClipboardText(text, codePage_), QClipboard::Clipboard);
}

} // namespace pomira
