// The model's controllers on their own: the screen, the records and the walks, each over the
// others it needs and no Model.
#include "app/record_control.h"
#include "app/scan_control.h"
#include "app/screen.h"
#include "rig.h"
#include "words/wording.h"

#include <QSignalSpy>

namespace tokiro::test {
namespace {

// The controllers as the model puts them together, over a real store in a folder of its own.
struct Controllers : StandIns {
    QObject receiver; // where the jobs' outcomes are delivered, on this thread
    RecordJobs jobs{Store(data / "ときろ"), &receiver};
    DiskGate gate{answers, chooser, reveals, trasher, desk};
    Screen screen{gate};
    RecordControl records{jobs, screen, answers};
    Settings settings{QString::fromStdString(data / "exclude")};
    ScanControl scans{jobs, screen, records, gate, settings};
};

// root ─ a (folder) ─ b (folder) ─ f (4 MB); root ─ g (3 MB)
ScanResult deepTree() {
    ScanResult r;
    r.root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
    Node* a = r.root->addChild("a", true, std::nullopt);
    Node* b = a->addChild("b", true, std::nullopt);
    Node* f = b->addChild("f", false, Category::videos);
    Node* g = r.root->addChild("g", false, Category::music);
    f->size = 4'000'000;
    g->size = 3'000'000;
    b->size = a->size = f->size;
    r.root->size = a->size + g->size;
    return r;
}

TEST(ScreenAlone, AMoveTakesTheFolderSelectionAndSummaryAlongAndBackPassesOverIt) {
    Controllers p;
    ScanResult r = deepTree();
    Summary s(*r.root);
    p.screen.show(std::move(r), std::move(s), false, 0);
    Node* root = p.screen.result()->root.get();
    Node* a = child(root, "a");
    Node* b = child(a, "b");
    EXPECT_EQ(p.screen.category(), Category::videos) << "the largest category is chosen";
    p.screen.visit(a);
    p.screen.visit(b);
    p.screen.setSelected(child(b, "f"));
    ASSERT_TRUE(p.screen.canGoBack());

    QSignalSpy results(&p.screen, &Screen::resultChanged);
    p.screen.takeOut(a);
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(p.screen.folder(), root);
    EXPECT_EQ(p.screen.selected(), nullptr);
    EXPECT_EQ(root->size, 3'000'000);
    EXPECT_EQ(totalOf(*p.screen.summary()), 3'000'000);
    // Every folder visited lay inside what left.
    EXPECT_FALSE(p.screen.canGoBack());
    p.screen.back();
    EXPECT_EQ(p.screen.folder(), root);
    // A node of no tree on screen changes nothing.
    Node stray("x", false, std::nullopt, nullptr);
    p.screen.takeOut(&stray);
    EXPECT_EQ(root->size, 3'000'000);
}

TEST(ScreenAlone, TheGateFollowsTheTreeOnScreenAndWhereItCameFrom) {
    Controllers p;
    const std::string place = makePlace("parts-origin");
    struct Case {
        const char* label;
        bool fromRecord;
        bool imported;
        QString reveal; // the gate's answer for revealing the root
    } cases[] = {
        {"a scan", false, false, {}},
        {"a record", true, false, {}},
        {"another machine's", true, true, toQString(Wording::foreignTree)},
    };
    for (const auto& c : cases) {
        p.screen.setTarget(c.imported ? Target::imported(place, "box") : Target::folder(place));
        ScanResult r;
        r.root = std::make_unique<Node>(place, true, std::nullopt, nullptr);
        Summary s(*r.root);
        p.screen.show(std::move(r), std::move(s), c.fromRecord, 0);
        const auto refused = p.gate.refusal(DiskGate::Action::reveal, *p.screen.result()->root);
        EXPECT_EQ(refused ? toQString(*refused) : QString(), c.reveal) << c.label;
    }
    // Once no tree is on screen, the gate acts on none.
    p.screen.setResult(nullptr);
    EXPECT_EQ(p.gate.origin(), DiskGate::Origin::none);
}

TEST(RecordsAlone, ASavedScanBecomesTheCurrentRecordAndItsDeleteIsAsked) {
    Controllers p;
    const std::string place = makePlace("parts-records");
    p.scans.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return p.records.current() && p.records.changes(); }))
        << p.screen.message().toStdString();
    const HistoryEntry saved = *p.records.current();
    ASSERT_EQ(p.records.history(), std::vector<HistoryEntry>{saved});
    EXPECT_EQ(saved.size, p.screen.result()->root->size);
    EXPECT_TRUE(p.records.changes()->empty()) << "nothing earlier to compare with";

    // Answered "no", nothing goes; answered "yes", the record leaves the index and the screen stays.
    p.records.remove(saved);
    ASSERT_EQ(p.answers.asked.size(), 1u);
    EXPECT_EQ(p.answers.asked[0].confirmButton, "記録を消す");
    p.answers.answer = [](const Alert&) { return true; };
    p.records.remove(saved);
    ASSERT_TRUE(waitFor([&] { return p.records.history().empty(); }));
    EXPECT_EQ(p.screen.message(), toQString(Wording::deleted));
    EXPECT_TRUE(p.screen.hasResult());
}

TEST(WalksAlone, AWalkTheGateRefusesStartsNothingAndAStopEndsTheScan) {
    Controllers p;
    const std::string place = makePlace("parts-scan");
    QSignalSpy scanning(&p.scans, &ScanControl::scanningChanged);
    p.scans.start(Target::imported(place, "box"));
    EXPECT_EQ(p.screen.message(), toQString(Wording::foreignTree));
    EXPECT_FALSE(p.scans.scanning());
    EXPECT_EQ(scanning.count(), 0);

    p.scans.start(Target::folder(place));
    EXPECT_TRUE(p.scans.scanning());
    p.scans.stop();
    EXPECT_FALSE(p.scans.scanning());
    EXPECT_TRUE(p.jobs.cancel()->isCancelled());
    // The stopped walk's outcome is dropped: nothing lands on the screen.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.screen.hasResult());
    EXPECT_TRUE(p.records.history().empty());
}

} // namespace
} // namespace tokiro::test
