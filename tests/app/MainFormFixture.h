// A main window built with fake services, recording the start-up and close steps it runs.
#pragma once

#include "app/Main.h"
#include "platform/Exception.h"
#include "platform/TApplication.h"
#include "platform/fakes/FakeFileDialogService.h"
#include "platform/fakes/FakeMessageService.h"
#include "platform/fakes/FakeRegistry.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pomira::test {

class MainFormFixture : public ::testing::Test {
protected:
    MainFormFixture()
    {
        application.SetTitle(QStringLiteral("ﾎﾟﾐﾗ"));
        // Not a first run: no greeting boxes unless a test asks for them.
        registry.put(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    }

    // Builds the form; the step named `failingStep` throws an Exception with `failure` as its text.
    TMainForm& create(std::vector<std::string> arguments = {})
    {
        MainFormServices services{application, std::move(arguments), {}};
        services.registry = &registry;
        services.fileDialogs = &fileDialogs;
        services.onStep = [this](std::string_view step) {
            steps.emplace_back(step);
            if (step == failingStep)
                throw Exception(failure);
        };
        form = std::make_unique<TMainForm>(std::move(services));
        application.SetMainWindow(form.get());
        return *form;
    }

    // Shows the form, makes it the active window and puts the focus in the editor.
    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Edit->setFocus();
    }

    FakeMessageService messages;
    FakeFileDialogService fileDialogs; // answers cancel unless told otherwise
    TApplication application{messages};
    FakeRegistry registry;
    std::vector<std::string> steps;
    std::string failingStep;
    QString failure = QStringLiteral("失敗しました");
    std::unique_ptr<TMainForm> form;
};

} // namespace pomira::test
