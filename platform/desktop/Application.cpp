// The application object over QApplication.
#include "platform/desktop/Application.h"

#include "platform/Exception.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pomira {

// Ties the program's title, message boxes, error report and message loop together. Every box goes
// through the message service with the main window as owner. guard() runs a handler and passes a
// standard exception to showException(), while terminate() sets a flag that run() checks before it
// enters the loop.
Application::Application(MessageService& messages) : messages_(messages) {}

void Application::initialize()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ja", "qt_ja"}) {
        // The application owns the translator, as installing it does not transfer ownership and it
        // must outlive this call.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), dir))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void Application::setTitle(const QString& title)
{
    title_ = title;
    if (onTitleChanged)
        onTitleChanged(title_);
}

void Application::showMessage(const QString& text)
{
    messages_.show({text, title_, MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok}, mainWindow_);
}

MessageAnswer Application::messageBox(const QString& text, const QString& caption, MessageButtons buttons,
                                       MessageIcon icon, MessageAnswer defaultButton)
{
    return messages_.show({text, caption, buttons, icon, defaultButton}, mainWindow_);
}

QString Application::errorReportText(const QString& message)
{
    QString text = message;
    // "Disk full" becomes "Disk full.", while "Stop!" stays, since "!" sorts before ".".
    if (!text.isEmpty() && text.back() > u'.')
        text += u'.';
    return text;
}

void Application::showException(const std::exception& error)
{
    const auto* own = dynamic_cast<const Exception*>(&error);
    // The program's own exceptions carry a QString; the bytes of others are decoded in the local
    // encoding.
    const QString message = own ? own->message() : QString::fromLocal8Bit(error.what());
    messages_.show({errorReportText(message), title_, MessageButtons::Ok, MessageIcon::Error, MessageAnswer::Ok},
                   mainWindow_);
}

bool Application::guard(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        showException(error);
    }
    return false;
}

int Application::run()
{
    // quit() has no effect before the loop runs, so an earlier terminate() is honoured here.
    if (terminated_)
        return 0;
    QApplication::exec();
    return 0;
}

void Application::terminate()
{
    terminated_ = true;
    QCoreApplication::quit();
}

} // namespace pomira
