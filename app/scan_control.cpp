/*
 * Runs scans, imports and walks of single folders on the global thread pool and brings their
 * outcomes back to the window's thread. Each job fills a shared outcome in the background and
 * posts a closure through the outbox; that closure looks at the cancel flag before it touches the
 * screen or the records. A scan or an import renews the flag and so cancels what ran before, while
 * a folder walk borrows the current one. The target must be set before a tree is shown, because
 * the screen derives the tree's origin and disk space from it.
 */
#include "app/scan_control.h"

#include "app/memory.h"
#include "exchange/ncdu_import.h"
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "words/wording.h"

#include <QThreadPool>
#include <chrono>
#include <utility>

namespace tokiro {

namespace {

// A copy of the tree with everything the walk found out about it.
std::shared_ptr<const ScanResult> copyOf(const ScanResult& r) {
    // The constructor takes only the root and the unreadable part; the rest is copied field by
    // field, so a field added to ScanResult needs a line here or the saved record lacks it.
    ScanResult copy(Tree::clone(*r.root), r.unreadable);
    copy.entries = r.entries;
    copy.folders = r.folders;
    copy.seconds = r.seconds;
    copy.places = r.places;
    copy.placesCut = r.placesCut;
    copy.exclusions = r.exclusions;
    copy.excluded = r.excluded;
    return Memory::share(std::move(copy));
}

} // namespace

ScanControl::ScanControl(RecordJobs& jobs, Screen& screen, RecordControl& records, DiskGate& gate,
                         const Settings& settings, QObject* parent)
    : QObject(parent)
    , jobs_(jobs)
    , screen_(screen)
    , records_(records)
    , gate_(gate)
    , settings_(settings) {}

// Clears the progress figures only; no flag is touched, so a job underway goes on.
void ScanControl::reset() {
    setScanning(false);
    setScanned(0, 0, {});
}

namespace {
// The folder reached from `root` by `names`, or null when one of them is no longer there.
Node* folderAt(Node* root, const std::vector<std::string>& names) {
    // Goes down one level per name, through directories only: {"a", "b"} gives root/a/b, or null
    // if either is gone. An empty list gives the root itself.
    Node* at = root;
    for (const auto& name : names) {
        Node* next = nullptr;
        for (Node* child : at->children)
            if (child->isDirectory && child->name == name) next = child;
        if (!next) return nullptr;
        at = next;
    }
    return at;
}
} // namespace

void ScanControl::start(const Target& target, std::vector<std::string> within) {
    // Asked before anything changes, so a refusal leaves the running job and the tree on screen as
    // they were.
    if (auto refused = gate_.walkRefusal(target)) {
        screen_.setMessage(toQString(*refused));
        return;
    }
    screen_.setTarget(target);
    auto flag = jobs_.renewCancel();
    setScanning(true);
    setScanned(0, 0, {});
    // The old tree goes before the walk starts, so its memory can be given back first; a failed or
    // stopped scan therefore leaves no tree on screen.
    screen_.setResult(nullptr);
    screen_.setSummary(std::nullopt);
    records_.forget();
    screen_.setMessage({});

    // The start time and the exclusions are taken here, on the window's thread, so the job never
    // reads the settings. It uses `this` only inside posted closures.
    launch(*QThreadPool::globalInstance(), [this, outbox = jobs_.outbox(), flag, target, began = secondsNow(),
                                            exclude = settings_.exclude(), within = std::move(within)] {
        auto progress = [this, &outbox, &flag](std::int64_t count, std::int64_t bytes,
                                               const std::string& folder) {
            outbox->post([this, flag, count, bytes, folder] {
                // Reports still queued when the flag is cancelled arrive later and would overwrite
                // the figures of a newer scan.
                if (!flag->isCancelled()) setScanned(count, bytes, folder);
            });
        };
        auto found = Scanner::scan(target.path(), *flag, progress, std::nullopt, exclude);
        struct Outcome {
            std::optional<ScanResult> result;
            std::optional<Summary> summary;
            std::shared_ptr<const ScanResult> copy;
        };
        auto outcome = std::make_shared<Outcome>();
        if (found && found->root && !flag->isCancelled()) {
            // The summary is built from the tree before the tree is moved into the outcome below,
            // which leaves `found` without it.
            outcome->summary.emplace(*found->root);
            // Copied here, while this job still owns the tree: once posted, the window's thread
            // may patch it, and copying it there would hold the window.
            outcome->copy = copyOf(*found);
            outcome->result = std::move(found);
        }
        outbox->post([this, flag, target, outcome, began, within] {
            // Scanning is not cleared here, because whoever cancelled has set it already: start()
            // to true, stop() and importFile() to false. Clearing it could switch off a newer
            // scan's state.
            if (flag->isCancelled()) return;
            setScanning(false);
            if (outcome->result && outcome->summary) {
                screen_.show(std::move(*outcome->result), std::move(*outcome->summary), false, began);
                // show() has just put the root on screen, so the earlier folder is looked up by
                // name in the new tree; nodes of the old one are of no use.
                if (Node* again = folderAt(screen_.shown()->result.root.get(), within);
                    again && !within.empty())
                    screen_.setFolder(again);
                // The screen gets its share of the copy first, since the save below moves the
                // pointer away.
                screen_.scanned(outcome->copy);
                records_.save(std::move(outcome->copy), target);
            } else {
                screen_.setMessage(toQString(Wording::cannotScan));
            }
        });
    });
}

void ScanControl::stop() {
    // The flag is cancelled but not renewed, so an import or a folder walk holding it is dropped
    // too.
    jobs_.cancel()->cancel();
    setScanning(false);
}

void ScanControl::importFile(const std::string& path) {
    // Like an open: it stops a scan or an open underway, and a later one drops it.
    auto flag = jobs_.renewCancel();
    // A scan cancelled by the line above returns early from its closure and would leave the
    // scanning state on.
    setScanning(false);
    screen_.setNotice(toQString(Wording::importing));
    launch(*QThreadPool::globalInstance(), [this, outbox = jobs_.outbox(), flag, path] {
        struct Outcome {
            std::optional<ScanResult> result;
            std::optional<Summary> summary;
            std::shared_ptr<const ScanResult> copy;
            std::optional<Target> target;
            std::optional<double> date;
            std::string failure;
        };
        auto outcome = std::make_shared<Outcome>();
        auto read = Exchange::importFile(path, *flag);
        if (auto* error = std::get_if<Exchange::ImportError>(&read)) {
            // The result stays empty on this branch, which is how the posted closure knows to show
            // the failure and leave the tree alone.
            outcome->failure = Exchange::failureText(*error);
        } else {
            auto& imported = std::get<Exchange::Imported>(read);
            outcome->summary.emplace(*imported.result.root);
            outcome->copy =
                Memory::share(ScanResult(Tree::clone(*imported.result.root), imported.result.unreadable));
            // Reads the root's name, so it has to come before the result is moved out at the end
            // of this branch.
            outcome->target = Target::imported(imported.result.root->name.str(), Exchange::originLabel(path));
            // The record's time is when the other machine was scanned, so that exports imported
            // out of order still compare oldest to newest.
            if (imported.timestamp > 0 && Records::isValidDate(imported.timestamp))
                outcome->date = imported.timestamp;
            outcome->result = std::move(imported.result);
        }
        outbox->post([this, flag, outcome] {
            if (flag->isCancelled()) return;
            if (!outcome->result) {
                screen_.setMessage(toQString(outcome->failure));
                return;
            }
            // Has to precede show(): with another target still set, the gate would be told that
            // this tree comes from a record, not from another machine.
            screen_.setTarget(*outcome->target);
            // Its names are another machine's: nothing here may be acted on by them.
            screen_.show(std::move(*outcome->result), std::move(*outcome->summary), true, secondsNow());
            // Set directly and not through scanned(), which would also stamp the tree with the
            // present time as its scan time.
            screen_.shown()->copy = outcome->copy;
            records_.forget();
            screen_.setMessage({});
            records_.save(std::move(outcome->copy), *outcome->target, outcome->date);
        });
    });
}

void ScanControl::rescanFolder(Node* folder) {
    if (!folder) return;
    auto allowed = gate_.rescan(*folder);
    if (auto* refused = std::get_if<std::string_view>(&allowed)) {
        screen_.setMessage(toQString(*refused));
        return;
    }
    // The raw pointer may dangle by the time the walk ends. The handle carries a weak reference to
    // its tree, and `on` tells whether that tree is still the one shown.
    const NodeRef handle = screen_.ref(folder);
    std::weak_ptr<ShownTree> on = screen_.shown();
    auto request = std::get<Rescan::Request>(allowed);
    // The patterns the tree was walked with, whatever the settings say now: the tree stays one count.
    if (screen_.result()) request.exclude = Scanner::Exclusions(screen_.result()->exclusions);
    // A new scan or record open cancels this flag, and so this walk.
    auto flag = jobs_.cancel();
    // A count and not a flag, since several folders may be walked at once.
    ++rescanning_;
    emit rescanningChanged();
    launch(*QThreadPool::globalInstance(), [this, outbox = jobs_.outbox(), flag, handle, on,
                                            request = std::move(request), began = secondsNow()] {
        auto fresh = std::make_shared<Rescan::Outcome>(Rescan::walk(request, *flag));
        outbox->post([this, flag, handle, on, fresh, began, path = request.path] {
            // Comes before every early return, so a cancelled or refused walk is counted down as
            // well.
            --rescanning_;
            emit rescanningChanged();
            const auto still = on.lock();
            // Being alive is not enough: a job may still hold a tree that the screen has replaced,
            // so it is also compared with the one shown.
            if (flag->isCancelled() || !still || still != screen_.shown()) return;
            Node* live = handle.node();
            // Taken out meanwhile (a Trash move, or a walk of a folder above it).
            if (!live || !screen_.owns(live)) return;
            if (const auto* refused = std::get_if<Rescan::Refusal>(fresh.get())) {
                screen_.setMessage(toQString(refused->reason));
                return;
            }
            auto* walked = std::get_if<ScanResult>(fresh.get());
            if (!walked) {
                screen_.setMessage(toQString(Wording::cannotRescan));
                return;
            }
            // Read before the graft changes the node's size; 500 before and 300 after is reported
            // as a fall of 200.
            const std::int64_t before = live->size;
            screen_.graft(*live, std::move(*walked), began);
            screen_.setNotice(toQString(Wording::rescanned) + QString::fromUtf8(Paths::display(path)) + "（" +
                              RecordTexts::signedSize(subtractSizes(live->size, before)) + "）");
            // The graft cleared the kept comparisons, so an open difference tab needs a new one.
            if (screen_.tab() == Screen::differenceTab) records_.loadDiff();
        });
    });
}

void ScanControl::setScanning(bool value) {
    // Signals only on a real change, so callers may set the state without checking it first.
    if (value == scanning_) return;
    scanning_ = value;
    emit scanningChanged();
}

void ScanControl::setScanned(std::int64_t count, std::int64_t bytes, const std::string& path) {
    // Each figure has its own signal: going from 10 items and 4096 bytes to 11 items and 4096
    // bytes in the same folder announces the count alone.
    if (count != scannedCount_) {
        scannedCount_ = count;
        emit scannedCountChanged();
    }
    if (bytes != scannedBytes_) {
        scannedBytes_ = bytes;
        emit scannedBytesChanged();
    }
    if (path != scannedPath_) {
        scannedPath_ = path;
        emit scannedPathChanged();
    }
}

} // namespace tokiro
