// The CUPS library that Qt's print support on Linux loads, reached through the dynamic loader.
#include "platform/QtInternals.h"

#include <dlfcn.h>

namespace pomira {

std::optional<int> QtInternals::lastCupsStatus()
{
    // The copy of libcups that Qt's print support plugin loaded; this program does not link it.
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr)
        return std::nullopt;
    std::optional<int> status;
    if (auto* lastError = reinterpret_cast<int (*)()>(dlsym(cups, "cupsLastError")))
        status = lastError();
    dlclose(cups);
    return status;
}

} // namespace pomira
