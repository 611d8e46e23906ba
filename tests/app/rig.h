#pragma once
// The model over a real store and the real Trash of the test's $HOME, with stand-ins for the
// user's answers.
#include "app/model.h"
#include "app/trasher.h"
#include "support/fixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tokiro::test {

inline const QString noEarlier =
    QStringLiteral("比べられる前の記録がまだない。もう一度調べると、ここに差が出る。");

struct Answers final : Confirmation {
    std::vector<Alert> asked;
    std::function<bool(const Alert&)> answer = [](const Alert&) { return false; };
    bool confirm(const Alert& alert) override {
        asked.push_back(alert);
        return answer(alert);
    }
};

struct Chooser final : FolderChooser {
    std::optional<std::string> pick;
    std::vector<std::string> labels;
    std::optional<std::string> chooseFolder(const std::string& label) override {
        labels.push_back(label);
        return pick;
    }
    std::optional<std::string> exportPick;
    std::optional<std::string> chooseExport() override { return exportPick; }
};

struct Reveals final : Revealer {
    std::vector<std::string> paths;
    bool answers = true; // false: as when no file manager and no launcher is there
    bool reveal(const std::string& path) override {
        paths.push_back(path);
        return answers;
    }
};

struct Desk final : Desktop {
    std::vector<std::string> opened;
    std::vector<std::string> copied;
    bool answers = true;
    bool open(const std::string& path) override {
        opened.push_back(path);
        return answers;
    }
    void copy(const std::string& text) override { copied.push_back(text); }
};

inline std::string home() {
    return ::getenv("HOME");
}

// The platform as a test stands in for it: a data folder of its own, the user's answers, the file
// manager and the desktop, and the real Trash of the test's $HOME.
struct StandIns {
    TempDir data;
    Answers answers;
    Chooser chooser;
    Reveals reveals;
    SystemTrasher trasher;
    Desk desk;
};

// A model over a real store in its own folder.
struct Rig : StandIns {
    explicit Rig(std::string storeDir = {}) {
        if (storeDir.empty()) storeDir = data / "ときろ";
        model = std::make_unique<Model>(Services{Store(storeDir), answers, chooser, reveals, trasher, desk,
                                                 QString::fromStdString(data / "config/exclude")});
    }
    std::unique_ptr<Model> model;
    Model& m() { return *model; }
};

inline bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    return QTest::qWaitFor(done, ms);
}

// Returns once the model has done all it would do unprompted: every job it queued has run, every
// outcome has reached it, and the last round of them queued nothing more. A check that something
// did not happen comes after this. Not while a test holds one of the queues.
inline void settle(Model& m) {
    struct Counter final : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent*) override {
            ++seen;
            return false;
        }
    } delivered;
    QCoreApplication::instance()->installEventFilter(&delivered);
    do {
        delivered.seen = 0;
        m.storeQueue().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    } while (delivered.seen > 0);
    QCoreApplication::instance()->removeEventFilter(&delivered);
}

// An empty folder of that name in $HOME, whatever an earlier test left there.
inline std::string emptyPlace(const std::string& name) {
    const std::string root = home() + "/" + name;
    std::filesystem::remove_all(root);
    makeDir(root);
    return root;
}

// A place in $HOME: three files big enough to stay nodes, one small file folded into its folder.
inline std::string makePlace(const std::string& name) {
    const std::string root = emptyPlace(name);
    makeDir(root + "/sub");
    writeFile(root + "/big.bin", 3'000'000);
    writeFile(root + "/sub/a.bin", 2'000'000);
    writeFile(root + "/sub/b.bin", 2'000'000);
    writeFile(root + "/sub/small.txt", 1000);
    return root;
}

inline Node* child(Node* parent, const std::string& name) {
    for (auto& c : parent->children)
        if (c->name == name) return c;
    return nullptr;
}

// Scans, and waits until the record is saved and its first comparison has an outcome.
inline void scanAndSave(Model& m, const std::string& path) {
    m.start(Target::folder(path));
    ASSERT_TRUE(waitFor([&] { return !m.scanning() && m.current() && m.hasChanges(); }))
        << m.message().toStdString();
}

inline QStringList listOf(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

inline std::int64_t totalOf(const Summary& s) {
    std::int64_t sum = 0;
    for (const auto& [c, bytes] : s.totals)
        sum += bytes;
    return sum;
}

inline ScanResult treeOf(std::initializer_list<std::pair<Category, std::int64_t>> files) {
    ScanResult r;
    r.root = std::make_unique<Node>("/x", true, std::nullopt, nullptr);
    int i = 0;
    for (auto [c, size] : files) {
        Node* n = r.root->addChild("f" + std::to_string(i++), false, c);
        n->size = size;
        r.root->size += size;
    }
    return r;
}

} // namespace tokiro::test
