// The reference walk alone, for timing against the parallel one: prints the size and node count.
#include "scan/scanner.h"

#include <cstdio>

namespace {
long countNodes(const tokiro::Node& n) {
    long count = 1;
    for (const auto& c : n.children)
        count += countNodes(*c);
    return count;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "serial" && std::string(argv[1]) != "parallel")) {
        std::fprintf(stderr, "usage: walk serial|parallel PATH\n");
        return 2;
    }
    tokiro::CancelFlag flag;
    auto result = std::string(argv[1]) == "serial" ? tokiro::Scanner::scanSerial(argv[2], flag)
                                                   : tokiro::Scanner::scanParallel(argv[2], flag);
    if (!result) return 1;
    std::printf("%lld bytes, %ld nodes, %lld unreadable\n", static_cast<long long>(result->root->size),
                countNodes(*result->root), static_cast<long long>(result->unreadable));
    return 0;
}
