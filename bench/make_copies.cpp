// Writes the tree bench/duplicates.sh times the copy finders on: for each of a few lengths, files
// that are unique, copies (in pairs and threes) and near-copies that differ from their original in
// one byte late in the file, where only a reading of the whole file tells them apart.
//   tokiro_bench_make_copies FOLDER [FILES_PER_LENGTH]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A deterministic stream of bytes per seed, fast enough that the disk sets the pace.
void write(const std::string& path, std::int64_t length, std::uint64_t seed, std::int64_t flip) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
    for (std::int64_t at = 0; at < length;) {
        for (auto& w : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        const std::int64_t blockBytes = static_cast<std::int64_t>(block.size() * sizeof block[0]);
        const std::int64_t n = std::min(blockBytes, length - at);
        if (flip >= at && flip < at + n) reinterpret_cast<unsigned char*>(block.data())[flip - at] ^= 0xa5;
        if (std::fwrite(block.data(), 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n)) {
            std::perror(path.c_str());
            std::exit(1);
        }
        at += n;
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [FILES_PER_LENGTH]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const int perLength = argc > 2 ? std::atoi(argv[2]) : 500;
    const std::int64_t lengths[] = {1'200'000, 1'600'000, 2'000'000, 3'000'000};
    ::mkdir(root.c_str(), 0755);
    std::uint64_t seed = 1;
    for (std::int64_t length : lengths) {
        const std::string folder = root + "/" + std::to_string(length);
        ::mkdir(folder.c_str(), 0755);
        // Per ten files: two unique, an original with a copy, an original with two copies,
        // and two near-copies of the last original (one byte differs at 90 % of the length).
        for (int i = 0; i + 10 <= perLength; i += 10) {
            auto name = [&](int k) { return folder + "/f" + std::to_string(i + k); };
            write(name(0), length, seed++, -1);
            write(name(1), length, seed++, -1);
            const std::uint64_t pair = seed++;
            write(name(2), length, pair, -1);
            write(name(3), length, pair, -1);
            const std::uint64_t three = seed++;
            for (int k = 4; k < 7; ++k)
                write(name(k), length, three, -1);
            write(name(7), length, three, length * 9 / 10);
            write(name(8), length, three, length * 9 / 10 + 1);
            write(name(9), length, three, length / 2);
        }
    }
    return 0;
}
