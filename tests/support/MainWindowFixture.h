// A main window on fake services only: built as a test asks, recording the start-up and close
// steps it runs, and handed files as a user would (Open, command line or drop).
#pragma once

#include "app/MainWindow.h"
#include "platform/Exception.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/text/CodePage.h"
#include "tests/support/FakeWindowServices.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace pomira::test {

// How a user hands the program a file.
enum class Route { Open, CommandLine, Drop };

inline const char* routeName(Route route)
{
    switch (route) {
    case Route::Open:
        return "Open";
    case Route::CommandLine:
        return "CommandLine";
    case Route::Drop:
        return "Drop";
    }
    return "?";
}

class MainWindowFixture {
public:
    MainWindowFixture() { application.setTitle(QStringLiteral("ﾎﾟﾐﾗ")); }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // Every service a fake; a test about one real service replaces that pointer before build().
    MainWindowServices services(std::vector<std::string> arguments = {})
    {
        MainWindowServices s = fakes.services(application, std::move(arguments));
        if (codePage)
            s.codePage = codePage.get();
        return s;
    }

    // Builds the window on `s` in place of the one before; the step named `failingStep` throws an
    // Exception with `failure` as its text.
    MainWindow& build(MainWindowServices s)
    {
        form.reset();
        s.onStep = [this](std::string_view step) {
            steps.emplace_back(step);
            if (step == failingStep)
                throw Exception(failure);
        };
        form = std::make_unique<MainWindow>(std::move(s));
        application.setMainWindow(form.get());
        return *form;
    }

    // Builds the window on the fakes.
    MainWindow& create(std::vector<std::string> arguments = {}) { return build(services(std::move(arguments))); }

    // Shows the window, makes it the active window and puts the focus in the editor.
    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->editor()->setFocus();
    }

    // Hands `path` to the program by `route`; for the command line a new window starts with it.
    void open(Route route, const std::string& path)
    {
        switch (route) {
        case Route::CommandLine:
            create({path});
            break;
        case Route::Open:
            if (!form)
                create();
            fileDialogs.answers = {path};
            form->findChild<QAction*>("openAction")->trigger();
            break;
        case Route::Drop: {
            if (!form)
                create();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(form.get(), &enter);
            QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(form.get(), &event);
            QCoreApplication::processEvents();
            break;
        }
        }
    }

    std::string text() const { return form->editor()->document().text(); }

    // Draws the window offscreen; true when something was drawn.
    bool paints()
    {
        form->resize(480, 360);
        form->show();
        QCoreApplication::processEvents();
        const QImage image = form->grab().toImage();
        return !image.isNull() && image.width() > 0;
    }

    static QString cannotOpen(const std::string& path)
    {
        return QStringLiteral("ﾌｧｲﾙ ") + QString::fromStdString(path) + QStringLiteral(" は開けません.");
    }

    // The code page the window is built with; the locale's while empty.
    std::unique_ptr<CodePage> codePage;
    FakeMessageService messages;
    Application application{messages};
    FakeWindowServices fakes;
    FakeRegistryService& registry = fakes.registry;
    FakeFileDialogService& fileDialogs = fakes.fileDialogs;
    std::vector<std::string> steps;
    std::string failingStep;
    QString failure = QStringLiteral("失敗しました");
    std::unique_ptr<MainWindow> form;
};

// The same window as the fixture of TEST_F.
class MainWindowTest : public ::testing::Test, public MainWindowFixture {};

} // namespace pomira::test
