// What the main window is given when it is created: the application object, the command line and
// the services behind its commands (tests pass fakes).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

class TApplication;

struct MainFormServices {
    TApplication& application;
    // The program's arguments after its own name, as the shell passed them (bytes).
    std::vector<std::string> arguments;
    // Told the name of each start-up and close step just before it runs (see TMainForm::FormCreate
    // and TMainForm::FormClose); an exception thrown here fails that step.
    std::function<void(std::string_view step)> onStep;

    // Rooms add the services of their commands below (a null pointer means the real one).
};

} // namespace pomira
