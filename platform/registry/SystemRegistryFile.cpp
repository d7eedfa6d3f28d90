// The current user's registry on Linux: the hive file.
#include "platform/registry/FileRegistry.h"

namespace pomira {

RegistryService& RegistryService::currentUser() { return FileRegistry::currentUser(); }

} // namespace pomira
