// Linked into the test programs that are about the real print, file and message dialogs: the
// guard against real dialogs stays off in them.
#include "tests/support/RealServiceGuard.h"

bool pomira::test::RealServiceGuard::realDialogsAllowed() { return true; }
