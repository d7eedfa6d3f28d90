// A main window built on fake services only, recording the start-up and close steps it runs.
#pragma once

#include "app/MainWindow.h"
#include "platform/Exception.h"
#include "platform/desktop/Application.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/FakeWindowServices.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pomira::test {

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() { application.setTitle(QStringLiteral("ﾎﾟﾐﾗ")); }

    // Every service a fake; a test about one real service replaces that pointer before build().
    MainWindowServices services(std::vector<std::string> arguments = {})
    {
        return fakes.services(application, std::move(arguments));
    }

    // Builds the form on `s`; the step named `failingStep` throws an Exception with `failure` as its text.
    MainWindow& build(MainWindowServices s)
    {
        s.onStep = [this](std::string_view step) {
            steps.emplace_back(step);
            if (step == failingStep)
                throw Exception(failure);
        };
        form = std::make_unique<MainWindow>(std::move(s));
        application.setMainWindow(form.get());
        return *form;
    }

    // Builds the form on the fakes.
    MainWindow& create(std::vector<std::string> arguments = {}) { return build(services(std::move(arguments))); }

    // Shows the form, makes it the active window and puts the focus in the editor.
    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->editor()->setFocus();
    }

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

} // namespace pomira::test
