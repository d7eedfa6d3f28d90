// Linked into every test program that is not about the real dialogs: the guard against them is on.
#include "tests/support/RealServiceGuard.h"

bool pomira::test::RealServiceGuard::realDialogsAllowed() { return false; }
