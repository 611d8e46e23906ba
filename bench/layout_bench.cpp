// The folder tab lays out its ring on every redraw. Its peer is the least any redraw must do
// with a folder of 100,000 children: one pass that sums their sizes. Prints the ratio.
#include "bench/ratio_reporter.h"
#include "chart/sunburst.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using tokiro::Category;
using tokiro::Node;

// 100,000 direct children in shuffled order: about a hundred wide enough to draw, the rest
// tiny; a few of the wide ones are folders nested four levels deep.
std::unique_ptr<Node> bigFolder() {
    constexpr int children = 100'000;
    constexpr int wide = 95;
    std::mt19937_64 rng(7);
    std::vector<int> order(children);
    for (int i = 0; i < children; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);

    auto root = std::make_unique<Node>("/big", true, Category::other, nullptr);
    std::int64_t total = 0;
    for (int i : order) {
        const bool isWide = i < wide;
        const bool isFolder = isWide && i % 10 == 0;
        Node* child = root->addChild("c" + std::to_string(i), isFolder, Category::other);
        child->size = isWide ? 1'000'000 + static_cast<std::int64_t>(rng() % 1000)
                             : 1 + static_cast<std::int64_t>(rng() % 50);
        Node* at = child;
        for (int depth = 1; isFolder && depth < 4; ++depth) {
            for (int k = 0; k < 20; ++k) {
                Node* sub = at->addChild("s" + std::to_string(k), k == 0, Category::other);
                sub->size = at->size / (k == 0 ? 3 : 40);
            }
            at = at->children.front();
        }
        total += child->size;
    }
    root->size = total;
    return root;
}

const Node& focus() {
    static const auto tree = bigFolder();
    return *tree;
}

void sumChildren(benchmark::State& state) {
    const Node& f = focus();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& c : f.children)
            sum += c->size;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(sumChildren);

void layout(benchmark::State& state) {
    const Node& f = focus();
    std::size_t arcs = 0;
    for (auto _ : state) {
        auto list = tokiro::Sunburst::layout(f);
        arcs = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["arcs"] = static_cast<double>(arcs);
}
BENCHMARK(layout);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("layout", "sumChildren", "sum of children");
    benchmark::Shutdown();
    return 0;
}
