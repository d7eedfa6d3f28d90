// Saves that a kill or a power cut stopped, completed when the program starts or opens their file, and told.
#pragma once

#include <string>

namespace pomira {

class Application;

// At start, before any window: completes the saves that the cache folder knows of, one box for
// each, and removes what killed saves left.
void completeInterruptedSaves(Application& application);

// Before the file at `path` is opened: completes its interrupted save, if it has one, and says so.
void completeInterruptedSaveOf(const std::string& path, Application& application);

} // namespace pomira
