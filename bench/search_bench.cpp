// The search by name over a tree of a million nodes: one keystroke's answers from the folded
// index, beside two peers in the same run, each a plain linear scan of the names: one that folds
// every name for every query (the same answers without an index), and one that only looks for
// the query's bytes in the raw names (no folding, so not the same answers: the floor of a scan).
// Each query is timed as the median of its runs; the index is made once, as the window makes it.
#include "app/name_index.h"
#include "tree/tree.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tokiro;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// 1000 folders of 999 files: names from a mix of ASCII words, Japanese in NFC and NFD, and
// half-width kana, with digits, as a home folder holds them.
std::unique_ptr<Node> generate() {
    const std::vector<std::string> words = {
        "report",
        "photo",
        "IMG_",
        "Holiday",
        "invoice",
        "draft",
        "node_modules",
        "build",
        "cache",
        "backup",
        "Final",
        "movie",
        "song",
        "ガイド",
        "写真",
        "請求書",
        "資料",
        "\xef\xbd\xb6\xef\xbe\x9e\xef\xbd\xb2\xef\xbe\x84\xef\xbe\x9e" /* ｶﾞｲﾄﾞ */,
        "\xe3\x82\xab\xe3\x82\x99\xe3\x82\xa4\xe3\x83\x89" /* ガイド, NFD */,
        "Übersicht",
        "données",
        "data",
        "log"};
    const std::vector<std::string> ends = {".jpg", ".pdf", ".txt", ".mkv", ".zip", ".json", "", ".tar.gz"};
    std::mt19937 random(7);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto root = std::make_unique<Node>("/home/me", true, std::nullopt, nullptr);
    for (int f = 0; f < 1000; ++f) {
        Node* folder = root->addChild(pick(words) + "-" + std::to_string(f), true, std::nullopt);
        for (int i = 0; i < 999; ++i) {
            Node* n = folder->addChild(pick(words) + "_" + pick(words) + std::to_string(random() % 100000) +
                                           pick(ends),
                                       false, Category::other);
            n->size = 1'000'000 + static_cast<std::int64_t>(random() % 1'000'000'000);
            folder->size += n->size;
        }
        root->size += folder->size;
    }
    return root;
}

// The largest `limit` of `found`, largest first: what every way of searching ends with.
void keepLargest(std::vector<Node*>& found, std::size_t limit) {
    const auto cut = found.begin() + static_cast<std::ptrdiff_t>(std::min(limit, found.size()));
    std::partial_sort(found.begin(), cut, found.end(),
                      [](const Node* a, const Node* b) { return a->size > b->size; });
    found.erase(cut, found.end());
}

template <class F> double median(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(ms(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    auto root = generate();
    const auto t0 = Clock::now();
    const auto names = NameIndex::gather(*root);
    const auto t1 = Clock::now();
    const NameIndex index(names);
    const auto t2 = Clock::now();
    std::printf("tree: %zu nodes below the root\n", index.size());
    std::printf("index: gathered on the tree's thread in %.1f ms, folded on the pool in %.1f ms\n\n",
                ms(t1 - t0), ms(t2 - t1));

    const std::vector<const char*> queries = {"a",     "re",        "report", "ガイド",
                                              "ｶﾞｲﾄﾞ", "Übersicht", "zzqx",   "2024"};
    std::printf("| query | answers (of 200) | matches | index ms | fold-each scan ms | ratio | raw-bytes "
                "scan ms | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const char* q : queries) {
        const QString query = QString::fromUtf8(q);
        std::vector<Node*> answers;
        const double indexed = median(9, [&] {
            answers = index.find(query, 200, [&](const Node* n) { return Tree::attached(n, root.get()); });
        });
        std::size_t matches = 0;
        const double foldEach = median(3, [&] {
            const QByteArray bytes = query.toUtf8();
            const std::string needle = NameIndex::fold(std::string_view(bytes.constData(), bytes.size()));
            std::vector<Node*> found;
            for (std::size_t i = 0; i < names.nodes.size(); ++i)
                if (NameIndex::fold(names.name(i)).find(needle) != std::string::npos)
                    found.push_back(names.nodes[i]);
            matches = found.size();
            keepLargest(found, 200);
        });
        const double raw = median(9, [&] {
            const std::string needle(q);
            std::vector<Node*> found;
            for (std::size_t i = 0; i < names.nodes.size(); ++i)
                if (names.name(i).find(needle) != std::string_view::npos) found.push_back(names.nodes[i]);
            keepLargest(found, 200);
        });
        std::printf("| %s | %zu | %zu | %.2f | %.1f | %.0f× | %.2f | %.1f× |\n", q, answers.size(), matches,
                    indexed, foldEach, foldEach / indexed, raw, raw / indexed);
    }
    return 0;
}
