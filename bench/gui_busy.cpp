// How long the window's thread is kept busy after a scan: the model is driven without a window
// over a private store, FOLDER is scanned twice (the first scan leaves the record the second is
// compared with), and every event the main thread handles is timed, from the one that ends the
// second scan until its comparison is on screen. Beside it, as the peer, `du -s` of the same
// folder in the same run.
//
//   gui_busy FOLDER          (e.g. a tree of a million folders: tokiro_bench_make_tree tree DIR 100000
//   1000000)
//   gui_busy FOLDER --copies (e.g. tokiro_bench_make_copies DIR 200)
//
// With --copies it times the window's search for copies of the same file below FOLDER instead,
// from the call that starts it until its groups are on screen, beside `jdupes -r -q FOLDER`.
//
// Prints the nodes in the tree, the busy time (sum of handlers), the longest single handler,
// the wall time until the comparison shows, the peak and the remaining resident set, and ratios
// to du.
#include "app/model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tokiro;
using Clock = std::chrono::steady_clock;

namespace {

// Times each outermost event handler of the main thread; nested loops count once.
class TimedApp : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    struct Handled {
        Clock::time_point start;
        Clock::duration took;
    };

    bool notify(QObject* receiver, QEvent* event) override {
        const bool outermost = depth_++ == 0;
        const auto start = Clock::now();
        if (outermost) current_ = start;
        const bool done = QCoreApplication::notify(receiver, event);
        --depth_;
        if (outermost) handled.push_back({start, Clock::now() - start});
        return done;
    }

    // The start of the outermost handler now running.
    Clock::time_point current() const { return current_; }

    std::vector<Handled> handled;

private:
    int depth_ = 0;
    Clock::time_point current_;
};

struct No final : Confirmation, FolderChooser, Revealer, Trasher, Desktop {
    bool confirm(const Alert&) override { return false; }
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    bool reveal(const std::string&) override { return false; }
    std::optional<std::string> moveToTrash(const std::string&) override { return "no"; }
    bool open(const std::string&) override { return false; }
    void copy(const std::string&) override {}
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The resident set now, after the comparison: what stays while the result is on screen.
double residentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::size_t nodesOf(const Node& root) {
    std::size_t count = 0;
    std::vector<const Node*> work{&root};
    while (!work.empty()) {
        const Node* n = work.back();
        work.pop_back();
        ++count;
        for (const auto& c : n->children)
            work.push_back(c);
    }
    return count;
}

// Runs the loop until the scan is saved and its comparison has an outcome.
bool scanAndCompare(Model& m, const std::string& folder) {
    QEventLoop loop;
    auto check = [&] {
        if (!m.scanning() && m.current() && m.hasChanges()) loop.quit();
    };
    const auto a = QObject::connect(&m, &Model::changesChanged, &loop, check);
    const auto b = QObject::connect(&m, &Model::messageChanged, &loop, [&] {
        if (!m.message().isEmpty()) loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    m.start(Target::folder(folder));
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return m.current() && m.hasChanges();
}

// Busy time and the longest handler of the main thread since `from`.
std::pair<Clock::duration, Clock::duration> busySince(const TimedApp& app, Clock::time_point from) {
    Clock::duration busy{}, longest{};
    for (const auto& h : app.handled)
        if (h.start >= from) {
            busy += h.took;
            longest = std::max(longest, h.took);
        }
    return {busy, longest};
}

Clock::duration timed(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Clock::now() - start;
}

// The search for copies below the scanned folder, as the window starts it, beside jdupes.
int timeCopies(TimedApp& app, Model& m, const std::string& folder) {
    DupesControl& copies = *m.copies();
    QEventLoop loop;
    QObject::connect(&copies, &DupesControl::searchingChanged, &loop, [&] {
        if (!copies.searching()) loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    app.handled.clear();
    const auto from = Clock::now();
    m.findCopies(m.root());
    const auto started = Clock::now() - from;
    loop.exec();
    const auto shown = Clock::now();
    if (copies.searching() || !copies.shown()) {
        std::fprintf(stderr, "the search did not end\n");
        return 1;
    }
    auto [busy, longest] = busySince(app, from);
    busy += started;
    longest = std::max(longest, started);
    const auto peer = timed("jdupes -r -q '" + folder + "' > /dev/null");
    std::printf("nodes                      %zu\n", nodesOf(*m.result()->root));
    std::printf("groups shown               %d\n", copies.groups()->count());
    std::printf("GUI thread busy            %8.1f ms  (%.3f × jdupes)\n", ms(busy), ms(busy) / ms(peer));
    std::printf("longest handler            %8.1f ms  (%.3f × jdupes)\n", ms(longest),
                ms(longest) / ms(peer));
    std::printf("start → groups shown       %8.1f ms  (%.3f × jdupes)\n", ms(shown - from),
                ms(shown - from) / ms(peer));
    std::printf("jdupes -r -q (peer)        %8.1f ms\n", ms(peer));
    std::printf("peak resident              %8.1f MB\n", static_cast<double>(peakKilobytes()) / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool copies = argc == 3 && std::string(argv[2]) == "--copies";
    if (argc != 2 && !copies) {
        std::fprintf(stderr, "usage: gui_busy FOLDER [--copies]\n");
        return 2;
    }
    const std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().string();
    TimedApp app(argc, argv);
    const auto store =
        std::filesystem::temp_directory_path() / ("tokiro-gui-busy-" + std::to_string(::getpid()));
    No no;
    int status = 0;
    {
        Model m(Services{Store(store.string()), no, no, no, no, no});
        if (!scanAndCompare(m, folder)) {
            std::fprintf(stderr, "first scan: %s\n", m.message().toStdString().c_str());
            status = 1;
        } else if (copies) {
            status = timeCopies(app, m, folder);
        } else {
            Clock::time_point from{};
            QObject::connect(&m, &Model::scanningChanged, [&] {
                if (!m.scanning()) from = app.current();
            });
            app.handled.clear();
            const bool ok = scanAndCompare(m, folder);
            const auto shown = Clock::now();
            if (!ok || from == Clock::time_point{}) {
                std::fprintf(stderr, "second scan: %s\n", m.message().toStdString().c_str());
                status = 1;
            } else {
                const auto [busy, longest] = busySince(app, from);
                const double resident = residentMegabytes();
                const auto duTook = timed("du -s '" + folder + "' > /dev/null");
                std::printf("nodes                      %zu\n", nodesOf(*m.result()->root));
                std::printf("changes shown              %lld\n",
                            static_cast<long long>(m.changeList()->size()));
                std::printf("GUI thread busy            %8.1f ms  (%.3f × du -s)\n", ms(busy),
                            ms(busy) / ms(duTook));
                std::printf("longest handler            %8.1f ms  (%.3f × du -s)\n", ms(longest),
                            ms(longest) / ms(duTook));
                std::printf("scan end → comparison      %8.1f ms  (%.3f × du -s)\n", ms(shown - from),
                            ms(shown - from) / ms(duTook));
                std::printf("du -s (peer)               %8.1f ms\n", ms(duTook));
                std::printf("peak resident              %8.1f MB\n",
                            static_cast<double>(peakKilobytes()) / 1024);
                std::printf("resident once shown        %8.1f MB\n", resident);
            }
        }
    }
    std::filesystem::remove_all(store);
    return status;
}
