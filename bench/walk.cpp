// The reference walk alone, for timing against the parallel one: prints the size and node count.
// `parallel PATH THREADS` runs the parallel walk with that many threads instead of its own choice.
#include "scan/scanner.h"

#include <cstdio>
#include <cstdlib>

namespace {
long countNodes(const tokiro::Node& n) {
    long count = 1;
    for (const auto& c : n.children)
        count += countNodes(*c);
    return count;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (std::string(argv[1]) != "serial" && std::string(argv[1]) != "parallel")) {
        std::fprintf(stderr, "usage: walk serial|parallel PATH [THREADS]\n");
        return 2;
    }
    tokiro::CancelFlag flag;
    auto result = std::string(argv[1]) == "serial"
                      ? tokiro::Scanner::scanSerial(argv[2], flag)
                      : tokiro::Scanner::scanParallel(
                            argv[2], flag, {}, argc == 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 0);
    if (!result) return 1;
    std::printf("%lld bytes, %ld nodes, %lld unreadable\n", static_cast<long long>(result->root->size),
                countNodes(*result->root), static_cast<long long>(result->unreadable));
    return 0;
}
