// The folder tab lays out its tiles on every change of the focus, the tree or the size. Its peer
// is the ring's layout of the same tree, which the tab does on the same occasions: a tree of a
// million nodes, laid out at the tab's size and at one far larger than any screen, where many
// more of the nodes get a tile, and beside a walk of every node. Prints the ratios and the tiles
// each layout made.
#include "bench/ratio_reporter.h"
#include "chart/sunburst.h"
#include "chart/treemap.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

using tokiro::Category;
using tokiro::Node;

constexpr int nodeCount = 1'000'000;

// Folders of 2 to 40 children, a third of them folders, down to 8 levels; file sizes spread
// over four orders of magnitude, so a few large files stand among many small ones.
std::unique_ptr<Node> millionNodes() {
    std::mt19937_64 rng(11);
    auto root = std::make_unique<Node>("/big", true, Category::other, nullptr);
    int made = 1;
    std::vector<std::pair<Node*, int>> open{{root.get(), 0}};
    for (std::size_t at = 0; at < open.size() && made < nodeCount; ++at) {
        auto [folder, depth] = open[at];
        const int n = 2 + static_cast<int>(rng() % 39);
        for (int i = 0; i < n && made < nodeCount; ++i, ++made) {
            const bool isFolder = depth < 8 && rng() % 3 == 0;
            Node* c = folder->addChild("n" + std::to_string(i), isFolder, Category::other);
            if (isFolder)
                open.emplace_back(c, depth + 1);
            else
                c->size = 1'000'000 * (1 + static_cast<std::int64_t>(rng() % 10)) *
                          (std::int64_t{1} << (rng() % 14));
        }
    }
    // Sizes up from the leaves: the folders came in breadth-first order.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        std::int64_t sum = 0;
        for (const auto& c : it->first->children)
            sum += c->size;
        it->first->size = sum;
    }
    return root;
}

const Node& tree() {
    static const auto root = millionNodes();
    return *root;
}

// The floor of a layout that meets every node: one walk of the tree summing the sizes.
std::int64_t sumAll(const Node& n) {
    std::int64_t sum = n.size;
    for (const auto& c : n.children)
        sum += sumAll(*c);
    return sum;
}

void walk(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sumAll(tree()));
}
BENCHMARK(walk)->Unit(benchmark::kMillisecond);

void ring(benchmark::State& state) {
    std::size_t arcs = 0;
    for (auto _ : state) {
        auto list = tokiro::Sunburst::layout(tree());
        arcs = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["parts"] = static_cast<double>(arcs);
}
BENCHMARK(ring)->Unit(benchmark::kMillisecond);

void tiles(benchmark::State& state) {
    const auto side = static_cast<double>(state.range(0));
    std::size_t count = 0;
    for (auto _ : state) {
        auto list = tokiro::Treemap::layout(tree(), {0, 0, side, side});
        count = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["parts"] = static_cast<double>(count);
}
// The tab's size, and 8192 pixels square: 7 million square pixels for every tile of 9.
BENCHMARK(tiles)->Arg(440)->Arg(8192)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("%d nodes\n", nodeCount);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"tiles/440", "tiles/8192"})
        reporter.printRatio(name, "ring", "ring");
    reporter.printRatio("tiles/8192", "walk", "walk of every node");
    benchmark::Shutdown();
    return 0;
}
