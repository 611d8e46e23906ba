// Builds a deterministic tree for the scan benchmark.
//   make_tree tree ROOT FILES FOLDERS   files spread over folders a few levels deep
//   make_tree flat ROOT FILES           every file in one folder
// About one file in 400 is above 1 MB (allocated without writing), one in 200 is a hard link to
// an earlier file in another folder and one in 300 a symbolic link.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

void makeFile(const std::string& path, long bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die(path);
    static const std::string data(16384, 'x');
    if (bytes > 1'000'000) {
        if (::posix_fallocate(fd, 0, bytes) != 0) die("fallocate " + path);
    } else if (bytes > 0 && ::write(fd, data.data(), static_cast<std::size_t>(bytes)) != bytes) {
        die("write " + path);
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_tree tree ROOT FILES FOLDERS | flat ROOT FILES\n");
        return 2;
    }
    const std::string kind = argv[1], root = argv[2];
    const long files = std::atol(argv[3]);
    const long folderCount = kind == "flat" ? 1 : std::atol(argv[4]);
    std::mt19937 rng(20240601);
    const char* exts[] = {".txt", ".jpg", ".mp4", ".c", ".zip", ".mp3", "", ".pdf"};

    if (::mkdir(root.c_str(), 0755) != 0) die(root);
    std::vector<std::string> folders{root};
    // Folders: each new one goes below a random earlier one, which gives a few levels of depth.
    for (long i = 1; i < folderCount; ++i) {
        const std::string& parent = folders[rng() % std::min<std::size_t>(folders.size(), 1 + i / 3)];
        std::string path = parent + "/dir" + std::to_string(i);
        if (::mkdir(path.c_str(), 0755) != 0) die(path);
        folders.push_back(std::move(path));
    }
    std::vector<std::string> made;
    for (long i = 0; i < files; ++i) {
        const std::string& folder = folders[static_cast<std::size_t>(i) % folders.size()];
        std::string path = folder + "/file" + std::to_string(i) + exts[rng() % 8];
        if (i % 200 == 199 && !made.empty()) {
            if (::link(made[rng() % made.size()].c_str(), path.c_str()) != 0) die("link " + path);
        } else if (i % 300 == 299 && !made.empty()) {
            if (::symlink(made[rng() % made.size()].c_str(), path.c_str()) != 0) die("symlink " + path);
        } else {
            makeFile(path, i % 400 == 0 ? 1'500'000 + static_cast<long>(rng() % 4'000'000)
                                        : static_cast<long>(rng() % 12'000));
            if (i % 7 == 0) made.push_back(path);
        }
    }
    return 0;
}
