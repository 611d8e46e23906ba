// What the MIME database costs the walk: every file name under FOLDER classified as the walk does
// (the built-in lists, then this machine's database), beside the lists alone (an empty
// database: the answer without one), in alternating rounds. Prints the median nanoseconds per
// name of each, their ratio, the first lookup's load time and how many names changed category.
#include "scan/classify.h"
#include "scan/mime_globs.h"
#include "tree/category.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <vector>

namespace {

// nftw hands its callback no argument of the caller's, so the list to fill is reached through this
// pointer; main must set it before the walk.
std::vector<std::string>* collected = nullptr;

int collect(const char* path, const struct stat*, int type, struct FTW* ftw) {
    // ftw->base is the offset of the last component: for "/a/b.txt" it is 3, which leaves "b.txt".
    // Returning 0 keeps the walk going.
    if (type == FTW_F || type == FTW_SL) collected->emplace_back(path + ftw->base);
    return 0;
}

using Clock = std::chrono::steady_clock;

// Times one pass over all names and returns the mean per name, so names must not be empty. Adding
// each result to sink keeps the compiler from dropping the calls being measured.
template <typename F>
double nanosPerName(const std::vector<std::string>& names, F&& classify, unsigned& sink) {
    const auto start = Clock::now();
    for (const auto& n : names)
        sink += static_cast<unsigned>(classify(n));
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    return took.count() / static_cast<double>(names.size());
}

// Sorts its own copy, so the caller's rounds keep their order. An even count yields the upper
// middle value: of 4 values, index 2. The list must hold at least one.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tokiro_bench_classify FOLDER [ROUNDS]\n");
        return 2;
    }
    // atoi turns text that is no number into 0, which is raised to 1 so that both medians have a
    // value.
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 15;
    std::vector<std::string> names;
    collected = &names;
    if (nftw(argv[1], collect, 64, FTW_PHYS | FTW_MOUNT) != 0 || names.empty()) {
        std::fprintf(stderr, "no file names under %s\n", argv[1]);
        return 1;
    }

    const auto loadStart = Clock::now();
    // Fetched before the rounds so that its load time is measured here and does not land in the
    // first of them.
    const auto& shared = tokiro::MimeGlobs::shared();
    const std::chrono::duration<double, std::milli> load = Clock::now() - loadStart;
    const tokiro::MimeGlobs::Table none;

    auto lists = [&](const std::string& n) { return tokiro::Classify::file(n, none); };
    auto database = [&](const std::string& n) { return tokiro::Classify::file(n); };
    unsigned sink = 0;
    std::vector<double> withLists, withDatabase;
    // Both variants run in every round, so a slow spell of the machine tends to weigh on both.
    for (int r = 0; r < rounds; ++r) {
        withLists.push_back(nanosPerName(names, lists, sink));
        withDatabase.push_back(nanosPerName(names, database, sink));
    }

    std::array<long, tokiro::categoryCount> moved{};
    long changed = 0, unknown = 0;
    for (const auto& n : names) {
        const auto before = lists(n), after = database(n);
        unknown += before == tokiro::Category::other;
        if (before != after) {
            ++changed;
            // Counted under the category the database gives, not the one the lists gave.
            ++moved[static_cast<std::size_t>(tokiro::id(after))];
        }
    }
    const double a = median(withLists), b = median(withDatabase);
    std::printf("%zu names, %ld left at その他 by the lists, %ld of them classified by the database "
                "(%zu globs, loaded in %.2f ms)\n",
                names.size(), unknown, changed, shared.size(), load.count());
    for (auto c : tokiro::allCategories)
        if (moved[static_cast<std::size_t>(tokiro::id(c))])
            std::printf("  → %.*s %ld\n", static_cast<int>(tokiro::title(c).size()), tokiro::title(c).data(),
                        moved[static_cast<std::size_t>(tokiro::id(c))]);
    // Printing a digit of sink gives the summed results a visible use.
    std::printf("lists alone %.1f ns/name, with the database %.1f ns/name, ratio %.2f (%d rounds, sink %u)\n",
                a, b, b / a, rounds, sink % 10);
    return 0;
}
