#include "cli/dispatch.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <sys/stat.h>

namespace tokiro::cli {

namespace {

constexpr std::array ourWords = {"--self-test",  "--scan",      "--snapshot", "--make-icon", "--export",
                                 "--import",     "--save-test", "--folders",  "--light",     "--bytes",
                                 "-q",           "--help",      "-h",         "--version",   "-V",
                                 "--duplicates", "--tiles"};

// The window's toolkit reads these from the same arguments (with one dash or two); the first
// list takes the next word as its value, unless given as "-option=value".
constexpr std::array toolkitValued = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title"};
constexpr std::array toolkitFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger"};

// How many words a toolkit option at `word` spans (1 or 2), or 0 when it is none.
int toolkitOption(std::string_view word, bool hasNext) {
    if (!word.starts_with('-')) return 0;
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    const auto eq = word.find('=');
    const std::string_view name = word.substr(0, eq);
    const bool valued = std::ranges::find(toolkitValued, name) != toolkitValued.end();
    if (eq != std::string_view::npos) return valued || name == "qmljsdebugger" ? 1 : 0;
    if (valued) return hasNext ? 2 : 1;
    return std::ranges::find(toolkitFlags, name) != toolkitFlags.end() ? 1 : 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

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

    // The exclusions of a mode whose operands are the `count` words after index `at`.
    auto exclusions = [&](Mode& m, std::size_t at, std::size_t count) {
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (i > at && i <= at + count) continue;
            const bool fromFile = arguments[i] == "--exclude-from";
            if (arguments[i] != "--exclude" && !fromFile) continue;
            if (i + 1 >= arguments.size()) {
                m.exclusionCut = true;
                break;
            }
            m.exclusions.emplace_back(fromFile, arguments[++i]);
        }
    };

    Mode mode;
    mode.bytes = has("--bytes");
    mode.quiet = has("-q");
    if (has("--self-test")) {
        mode.kind = Mode::Kind::selfTest;
        return mode;
    }
    if (auto i = withOperands("--scan", 1)) {
        mode.kind = Mode::Kind::scan;
        mode.operands = {arguments[i + 1]};
        mode.saveTest = has("--save-test");
        exclusions(mode, i, 1);
        return mode;
    }
    if (auto i = withOperands("--snapshot", 2)) {
        mode.kind = Mode::Kind::snapshot;
        mode.operands = {arguments[i + 1], arguments[i + 2]};
        // The tiles are the folder tab's: asking for them shows that tab.
        mode.tiles = has("--tiles");
        mode.tab = has("--folders") || mode.tiles ? 1 : 0;
        mode.light = has("--light");
        return mode;
    }
    if (auto i = withOperands("--make-icon", 1)) {
        mode.kind = Mode::Kind::makeIcon;
        mode.operands = {arguments[i + 1]};
        return mode;
    }
    // The newer modes come last: their words meant nothing before, so no older combination changes.
    if (auto i = withOperands("--export", 2)) {
        mode.kind = Mode::Kind::exportNcdu;
        mode.operands = {arguments[i + 1], arguments[i + 2]};
        exclusions(mode, i, 2);
        return mode;
    }
    if (auto i = withOperands("--import", 1)) {
        mode.kind = Mode::Kind::importRecord;
        mode.operands = {arguments[i + 1]};
        return mode;
    }
    if (auto i = withOperands("--duplicates", 1)) {
        mode.kind = Mode::Kind::duplicates;
        mode.operands = {arguments[i + 1]};
        return mode;
    }
    // Only where no mode applies, so that they change no combination that already had a meaning.
    const bool help = has("--help") || has("-h");
    if (help || has("--version") || has("-V")) {
        mode.kind = help ? Mode::Kind::help : Mode::Kind::version;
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
    // The rest are words of ours that apply to no mode here, the toolkit's options, and operands.
    std::vector<std::string> rest;
    std::size_t operands = 0;
    for (auto it = begin; it != arguments.end(); ++it) {
        if (!mode.operands.empty() && *it == mode.operands[0]) continue;
        if (std::ranges::find(ourWords, *it) != ourWords.end()) continue;
        if (const int span = toolkitOption(*it, it + 1 != arguments.end())) {
            it += span - 1;
            continue;
        }
        if (!it->starts_with('-') || *it == "-") ++operands;
        rest.push_back(*it);
    }
    if (mode.operands.empty() && operands == 1) {
        auto only =
            std::ranges::find_if(rest, [](const std::string& w) { return !w.starts_with('-') || w == "-"; });
        if (isFolder(*only)) {
            mode.operands = {*only};
            mode.folder = true;
            rest.erase(only);
        }
    }
    mode.unknown = std::move(rest);
    return mode;
}

} // namespace tokiro::cli
