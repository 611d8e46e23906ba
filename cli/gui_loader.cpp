/*
 * Finds the running executable, loads the window module from the same folder and calls its entry
 * point with the request. A failed load or lookup is reported on standard error and gives the
 * caller's failure status.
 */
#include "cli/gui_loader.h"

#include "words/wording.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace tokiro::cli {

namespace {
std::string executablePath() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    // With size 0 this call fails but stores the length needed for the buffer.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
    char resolved[PATH_MAX];
    return ::realpath(buf.data(), resolved) ? resolved : buf.data();
#else
    std::vector<char> buf(PATH_MAX + 1, '\0');
    // readlink adds no terminator, so the string is built from the returned length.
    const auto n = ::readlink("/proc/self/exe", buf.data(), PATH_MAX);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
#endif
}
} // namespace

std::string guiModulePath(const std::string& executable) {
    // "/opt/a/prog" gives "/opt/a"; a path without a slash, even an empty one, gives ".".
    const auto slash = executable.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : executable.substr(0, slash);
    return folder + "/" + tokiroGuiModule;
}

int runGui(const TokiroGuiRequest& request, int failureStatus) {
    const std::string path = guiModulePath(executablePath());
    // RTLD_NOW makes unresolved functions fail here, where the reason can still be told.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        std::fprintf(stderr, Wording::guiModuleMissing.data(), path.c_str(), why ? why : "");
        return failureStatus;
    }
    auto entry = reinterpret_cast<TokiroGuiMain>(::dlsym(module, "tokiro_gui_main"));
    if (!entry) {
        std::fprintf(stderr, Wording::guiModuleBroken.data(), path.c_str());
        return failureStatus;
    }
    // The module stays loaded until the process ends: Qt's objects live in it to the last.
    return entry(&request);
}

} // namespace tokiro::cli
