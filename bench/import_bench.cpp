// Imports one ncdu or gdu export and prints its size, the time, the rate and the tree's nodes,
// or only parses it with Boost.JSON's DOM parser (`--parse`), the floor an import is read against.
//   tokiro_bench_import [--parse] FILE
#include "exchange/ncdu_import.h"
#include "tree/tree.h"

#include <boost/json/parse.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <variant>

namespace {

// Walks with its own stack instead of recursion, so a deep tree cannot exhaust the call stack. The
// root counts too: a root with two leaves gives 3.
std::size_t nodes(const tokiro::Node& root) {
    std::size_t n = 0;
    std::vector<const tokiro::Node*> stack{&root};
    while (!stack.empty()) {
        const tokiro::Node* node = stack.back();
        stack.pop_back();
        ++n;
        for (const auto& c : node->children)
            stack.push_back(c);
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    // The option counts only with a file after it; a lone "--parse" is taken as the file name.
    const bool parseOnly = argc == 3 && std::strcmp(argv[1], "--parse") == 0;
    if (argc != 2 && !parseOnly) {
        std::fprintf(stderr, "usage: tokiro_bench_import [--parse] FILE\n");
        return 2;
    }
    const std::string path = argv[argc - 1];
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    // Started before the file is opened, so both modes include reading it; the import's time also
    // covers counting its nodes.
    const auto begin = std::chrono::steady_clock::now();
    std::size_t count = 0;
    if (parseOnly) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        boost::json::parse_options opt;
        opt.allow_invalid_utf8 = true;
        // Boost.JSON stops at 32 levels by default, and each nested folder in an export opens
        // another array.
        opt.max_depth = 1'000;
        boost::json::error_code ec;
        auto value = boost::json::parse(text.str(), ec, {}, opt);
        if (ec) return 1;
        count = value.as_array().size();
    } else {
        // Nothing here sets this flag, so the import is not cancelled from this side.
        tokiro::CancelFlag never;
        auto got = tokiro::Exchange::importFile(path, never);
        if (auto* e = std::get_if<tokiro::Exchange::ImportError>(&got)) {
            std::fprintf(stderr, "%s\n", tokiro::Exchange::failureText(*e).c_str());
            return 1;
        }
        count = nodes(*std::get<tokiro::Exchange::Imported>(got).result.root);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Megabytes are decimal: 50,000,000 bytes in 0.5 s print as 50.0 MB and 100 MB/s.
    const double mb = static_cast<double>(st.st_size) / 1e6;
    std::printf("%.1f MB in %.3f s: %.0f MB/s, %zu nodes\n", mb, seconds, mb / seconds, count);
    return 0;
}
