// What the window keeps after rescans: the model is driven without a window over a private
// store, as the window drives it (the scan on a pool thread, the save on the store queue, the
// comparison on the pool, each outcome applied on this thread), and FOLDER is scanned RUNS
// times (default 10), each time until the comparison shows. Prints the resident set after each
// and the last as a multiple of the first; the memory a freed tree leaves inside the allocator
// shows as growth.
//
//   rescan_memory FOLDER [RUNS]
#include "app/model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tokiro;

namespace {

struct No final : Confirmation, FolderChooser, Revealer, Trasher, Desktop {
    bool confirm(const Alert&) override { return false; }
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    bool reveal(const std::string&) override { return false; }
    std::optional<std::string> moveToTrash(const std::string&) override { return "no"; }
    bool open(const std::string&) override { return false; }
    void copy(const std::string&) override {}
};

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// What the allocator holds for live blocks and keeps free, in MB; zero where it cannot say.
std::pair<double, double> allocatorMegabytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = ::mallinfo2();
    return {static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024),
            static_cast<double>(info.fordblks) / (1024 * 1024)};
#else
    return {0, 0};
#endif
}

// Runs the loop until the scan is saved and compared (or, the first time, saved with nothing
// to compare with), then until every job has let go of its trees.
bool rescan(Model& m, const std::string& folder) {
    QEventLoop loop;
    auto check = [&] {
        if (!m.scanning() && m.current() && m.hasChanges()) loop.quit();
    };
    const auto a = QObject::connect(&m, &Model::changesChanged, &loop, check);
    const auto b = QObject::connect(&m, &Model::currentEntryChanged, &loop, check);
    const auto c = QObject::connect(&m, &Model::messageChanged, &loop, [&] {
        if (!m.message().isEmpty()) loop.quit();
    });
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    m.start(Target::folder(folder));
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    m.storeQueue().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return m.current() && m.message().isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: rescan_memory FOLDER [RUNS]\n");
        return 2;
    }
    const std::string folder = std::filesystem::absolute(argv[1]).lexically_normal().string();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 10;
    QCoreApplication app(argc, argv);
    const auto store =
        std::filesystem::temp_directory_path() / ("tokiro-rescan-memory-" + std::to_string(::getpid()));
    No no;
    int status = 0;
    {
        Model m(Services{Store(store.string()), no, no, no, no, no});
        double first = 0;
        std::printf("before      %8.1f MB\n", residentMegabytes());
        for (int i = 1; i <= runs; ++i) {
            if (!rescan(m, folder)) {
                std::fprintf(stderr, "scan %d: %s\n", i, m.message().toStdString().c_str());
                status = 1;
                break;
            }
            const double now = residentMegabytes();
            if (i == 1) first = now;
            const auto [used, free] = allocatorMegabytes();
            std::printf(
                "scan %2d     %8.1f MB  (%.2f × the first)  allocator: %.1f MB in use, %.1f MB free\n", i,
                now, now / first, used, free);
        }
    }
    std::filesystem::remove_all(store);
    return status;
}
