#include "cli/dispatch.h"

#include <algorithm>
#include <sys/stat.h>

namespace tokiro::cli {

Mode dispatch(const std::vector<std::string>& arguments) {
    const auto begin = arguments.size() > 1 ? arguments.begin() + 1 : arguments.end();
    auto has = [&](const char* word) { return std::find(begin, arguments.end(), word) != arguments.end(); };
    // The index of the first occurrence of `word` when `count` arguments follow it, else 0.
    auto withOperands = [&](const char* word, std::size_t count) -> std::size_t {
        auto it = std::find(begin, arguments.end(), word);
        if (it == arguments.end()) return 0;
        auto i = static_cast<std::size_t>(it - arguments.begin());
        return i + count < arguments.size() ? i : 0;
    };

    Mode mode;
    if (has("--self-test")) {
        mode.kind = Mode::Kind::selfTest;
        return mode;
    }
    if (auto i = withOperands("--scan", 1)) {
        mode.kind = Mode::Kind::scan;
        mode.operands = {arguments[i + 1]};
        mode.saveTest = has("--save-test");
        return mode;
    }
    if (auto i = withOperands("--snapshot", 2)) {
        mode.kind = Mode::Kind::snapshot;
        mode.operands = {arguments[i + 1], arguments[i + 2]};
        mode.tab = has("--folders") ? 1 : 0;
        mode.light = has("--light");
        return mode;
    }
    if (auto i = withOperands("--make-icon", 1)) {
        mode.kind = Mode::Kind::makeIcon;
        mode.operands = {arguments[i + 1]};
        return mode;
    }
    // Last of the modes: the word meant nothing before it, so no older combination changes.
    if (auto i = withOperands("--export", 2)) {
        mode.kind = Mode::Kind::exportNcdu;
        mode.operands = {arguments[i + 1], arguments[i + 2]};
        return mode;
    }
    // Only where no mode applies, so that they change no combination that already had a meaning.
    if (has("--help") || has("--version")) {
        mode.kind = has("--help") ? Mode::Kind::help : Mode::Kind::version;
        return mode;
    }
    // The window, on an export when a word names one.
    for (auto it = begin; it != arguments.end(); ++it) {
        struct stat st;
        if (it->size() > 5 && it->ends_with(".json") && ::stat(it->c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode)) {
            mode.operands = {*it};
            break;
        }
    }
    return mode;
}

} // namespace tokiro::cli
