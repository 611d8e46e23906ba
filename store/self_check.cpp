#include "store/self_check.h"

#include "store/compare.h"
#include "store/store.h"
#include "tree/paths.h"
#include "tree/summary.h"
#include "words/wording.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace tokiro {

namespace {

// Sizes must add up by hand: 5,004,096 + 5,096 + 780 loose leaves 4,096 for the root itself.
// `grow` goes into big.bin and both its ancestors, keeping the sums consistent.
std::unique_ptr<Node> tree(std::int64_t grow) {
    auto root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
    root->size = 5'014'068 + grow;
    root->loose.set(Category::photos, 780);
    Node* a = root->addChild("a", true, Category::dev);
    a->size = 5'004'096 + grow;
    Node* big = a->addChild("big.bin", false, Category::other);
    big->size = 5'000'000 + grow;
    Node* small = root->addChild("small", true, Category::cache);
    small->size = 5'096;
    small->loose.set(Category::cache, 1'000);
    return root;
}

// The names in a folder; none when it cannot be listed.
std::set<std::string> namesIn(const std::string& path) {
    std::set<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(std::move(name));
    }
    ::closedir(dir);
    return names;
}

// The ids the index file lists, in its order, read from its own text: every entry of the
// array, also those the store's reader would leave out. Nothing when the file is missing or no
// array of entries.
std::optional<std::vector<std::string>> listedIds(const std::string& indexFile) {
    std::ifstream in(indexFile, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    boost::json::error_code error;
    const boost::json::value index = boost::json::parse(text, error);
    if (error || !index.is_array()) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& entry : index.get_array()) {
        const auto* object = entry.if_object();
        const auto* id = object ? object->if_contains("id") : nullptr;
        if (!id || !id->is_string()) return std::nullopt;
        ids.emplace_back(id->get_string());
    }
    return ids;
}

class Checks {
public:
    void check(bool condition, const std::string& name) {
        if (condition) return;
        fail(name);
    }
    void fail(const std::string& name) {
        passed_ = false;
        std::fputs(("NG: " + name + "\n").c_str(), stdout);
    }
    bool passed() const { return passed_; }

private:
    // Once false it stays false.
    bool passed_ = true;
};

} // namespace

bool storeTest() {
    return storeTest([](const Store& store, const ScanResult& result, const Target& target,
                        const DiskSpace& space,
                        double now) { return store.save(result, target, space, now); });
}

bool storeTest(const SaveRecord& save) {
    // A new private folder: a fixed name in the shared temporary folder may already be
    // someone else's folder, or a link to one.
    std::string folder = Paths::temporaryDirectory() + "tokiro-test-XXXXXX";
    if (!::mkdtemp(folder.data())) folder.clear(); // every save then fails, and says so
    Store store(folder);
    Checks checks;

    auto oldTree = tree(0);
    auto newTree = tree(30'000'000);
    Summary before(*oldTree);

    ScanResult result{std::move(oldTree), 3};
    std::vector<HistoryEntry> saved;
    for (int i = 0; i < 7; ++i) {
        auto outcome = save(store, result, Target::folder("/t"), DiskSpace{1'000, 400}, 1'000'000.0 + i);
        if (auto* entry = std::get_if<HistoryEntry>(&outcome)) saved.push_back(*entry);
    }
    checks.check(saved.size() == 7, std::string(Wording::checkSaves));

    // What the saves should have left: the five newest records (all of one place) and the index.
    std::set<std::string> newest;
    for (std::size_t i = saved.size() > 5 ? saved.size() - 5 : 0; i < saved.size(); ++i)
        newest.insert(saved[i].id);
    const auto listed = listedIds(Paths::join(store.directory(), "index.json"));
    const std::size_t listedCount = listed ? listed->size() : 0;
    checks.check(listed && listedCount == 5 &&
                     std::set<std::string>(listed->begin(), listed->end()) == newest,
                 std::string(Wording::checkFivePerPlace) + std::to_string(listedCount) +
                     std::string(Wording::checkFivePerPlaceClose));
    auto index = store.loadIndex();
    bool sameNewest = (index.empty() && saved.empty()) ||
                      (!index.empty() && !saved.empty() && index.front().id == saved.back().id);
    checks.check(sameNewest, std::string(Wording::checkNewestFirst));
    // Five records, the index and the lock file.
    std::set<std::string> left = newest;
    left.insert("index.json");
    left.insert(".lock");
    checks.check(newest.size() == 5 && namesIn(store.directory()) == left,
                 std::string(Wording::checkOldRemoved));

    std::optional<ScanResult> opened;
    if (!index.empty()) opened = store.load(index.front());
    if (opened && opened->root) {
        checks.check(opened->root->size == result.root->size, std::string(Wording::checkSameTotal));
        checks.check(opened->unreadable == 3, std::string(Wording::checkUnreadableKept));
        checks.check(opened->root->children.size() == 1, std::string(Wording::checkSmallFolded));
        checks.check(Summary(*opened->root).totals == before.totals,
                     std::string(Wording::checkSameCategories));
    } else {
        checks.fail(std::string(Wording::checkOpens));
    }

    auto changes = Records::diff(*result.root, *newTree);
    checks.check(changes.size() == 1 && changes[0].path == "/t/a/big.bin" && changes[0].delta() == 30'000'000,
                 std::string(Wording::checkDeepestChange));
    checks.check(Records::diff(*result.root, *result.root).empty(), std::string(Wording::checkNoChange));

    std::fputs(checks.passed() ? Wording::recordCheckOk.data() : Wording::recordCheckNg.data(), stdout);
    std::fflush(stdout);
    // Only what the saves wrote; the folder goes only when that leaves it empty.
    if (!folder.empty()) {
        for (const auto& entry : saved)
            ::unlink(Paths::join(folder, entry.id).c_str());
        ::unlink(Paths::join(folder, "index.json").c_str());
        ::unlink(Paths::join(folder, Store::lockName).c_str());
        ::rmdir(folder.c_str());
    }
    return checks.passed();
}

} // namespace tokiro
