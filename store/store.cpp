#include "store/store.h"

#include "store/format.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "words/failure.h"
#include "words/wording.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tokiro {

namespace {

constexpr const char* indexName = "index.json";
// An index that could not be read, kept: it is the only list of the records it named, and while
// it is here no record counts as unlisted.
constexpr const char* keptIndexName = "index.json.unread";

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
constexpr const char* temporaryPrefix = ".tmp-";
// The mkstemp template's six letters.
constexpr std::size_t temporaryNameLength = 5 + 6;
constexpr double abandonedAfterSeconds = 3'600;
// What is read of a snapshot for its root's size when the index lacks it: the top object's keys
// before the root (the walk's unreadable places among them) and the root's first keys.
constexpr std::size_t rootSizeHeadBytes = 256 * 1024;

// The whole file, or nothing when it cannot be read or is larger than `limit`.
std::optional<std::string> readSmallFile(const std::string& path, std::int64_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string data;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (static_cast<std::int64_t>(data.size()) >= limit) break; // grew past the limit: stop
            data.resize(std::min<std::size_t>(data.size() + 4096, static_cast<std::size_t>(limit) + 1));
        }
        ssize_t n = ::read(fd, data.data() + have, data.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (static_cast<std::int64_t>(have) > limit) return std::nullopt;
    data.resize(have);
    return data;
}

// Whether a node lies more than `limit` levels below `root`. One step per level is kept, and the
// walk stops at the first node too deep.
bool deeperThan(const Node& root, std::size_t limit) {
    struct Step {
        const Node* node;
        std::size_t next;
    };
    std::vector<Step> path{{&root, 0}};
    while (!path.empty()) {
        Step& top = path.back();
        if (top.next == top.node->children.size()) {
            path.pop_back();
            continue;
        }
        const Node* child = top.node->children[top.next++];
        if (path.size() > limit) return true; // the child's depth is the path's length
        if (!child->children.empty()) path.push_back({child, 0});
    }
    return false;
}

// The root's size at the head of the snapshot `path`, as a trusted reader of it would take it.
std::optional<std::int64_t> rootSizeOf(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > Records::maxSnapshotBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Records::RootSizeReader reader;
    char buffer[16 * 1024];
    for (std::size_t total = 0; total < rootSizeHeadBytes;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !reader.feed({buffer, static_cast<std::size_t>(n)})) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return reader.size();
}

} // namespace

// The folder's lock, held from `take` until the object goes; one open file description of
// the lock file per holder, so that it also keeps two Stores of one process apart.
class Store::Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }

    // 0 once held, else the errno value. A file system without locks gives 0 and a lock that
    // is not `held`: the store then works as it did before it had one.
    int take(const std::string& directory) {
        const std::string path = Paths::join(directory, lockName);
        // Read-only is enough for flock; a link or anything but a file there is refused.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd_ < 0) return errno;
        struct stat st;
        if (::fstat(fd_, &st) != 0) return errno;
        if (!S_ISREG(st.st_mode)) return EINVAL;
        // Private like every file of the store, whatever the umask took from it.
        if ((st.st_mode & 07777) != 0600 && st.st_uid == ::geteuid()) ::fchmod(fd_, 0600);
        for (;;) {
            if (::flock(fd_, LOCK_EX) == 0) {
                held_ = true;
                return 0;
            }
            if (errno == EINTR) continue;
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP || errno == ENOSYS) return 0;
            return errno;
        }
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

StoreError StoreError::of(int code) {
    return StoreError{code, failureText(code)};
}

std::string Store::defaultDirectory() {
#ifdef __APPLE__
    return Paths::join(Paths::homeDirectory(),
                       "Library/Application Support/" + std::string(Wording::appName));
#else
    // Relative values are to be ignored, as the base-directory convention says.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return Paths::join(data, std::string(Wording::appName));
    return Paths::join(Paths::homeDirectory(), ".local/share/" + std::string(Wording::appName));
#endif
}

Store::Store(std::string directory, std::shared_ptr<const FileOps> ops)
    : directory_(std::move(directory))
    , ops_(ops ? std::move(ops) : std::make_shared<const FileOps>()) {}

std::optional<StoreError> Store::makeDirectory() const {
    if (directory_.empty()) return StoreError::of(ENOENT);
    // Each missing folder on the way is made 0700; folders already there are left as they are.
    for (std::size_t pos = 1;; ++pos) {
        pos = directory_.find('/', pos);
        std::string part = directory_.substr(0, pos);
        int rc = ops_->makeDirectory(part, 0700);
        if (rc != 0 && rc != EEXIST) return StoreError::of(rc);
        // A restrictive umask would leave even us without access to a folder just made.
        if (rc == 0) ops_->setMode(part, 0700);
        if (pos == std::string::npos) break;
    }
    struct stat st;
    if (::stat(directory_.c_str(), &st) != 0) return StoreError::of(errno);
    if (!S_ISDIR(st.st_mode)) return StoreError::of(ENOTDIR);
    makePrivate();
    return std::nullopt;
}

void Store::makePrivate() const {
    struct stat seen;
    // A link is never followed: what it leads to is not the user's store folder to change.
    if (::lstat(directory_.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return;
    if (seen.st_uid != ::geteuid() || (seen.st_mode & 07777) == 0700) return;
    int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    // The folder opened must be the one looked at, not one put in its place meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == seen.st_dev &&
        st.st_ino == seen.st_ino && st.st_uid == ::geteuid())
        ::fchmod(fd, 0700);
    ::close(fd);
}

std::variant<std::string, StoreError> Store::writeTemporary(const std::string& data) const {
    std::string path = Paths::join(directory_, std::string(temporaryPrefix) + "XXXXXX");
    int fd = -1;
    if (int rc = ops_->createTemporary(path, fd)) return StoreError::of(rc);
    int rc = ops_->write(fd, data.data(), data.size());
    if (rc == 0) rc = ops_->sync(fd);
    int closed = ops_->close(fd);
    if (rc == 0) rc = closed;
    if (rc != 0) {
        ops_->remove(path);
        return StoreError::of(rc);
    }
    return path;
}

std::variant<HistoryEntry, StoreError> Store::save(const ScanResult& result, const Target& target,
                                                   const DiskSpace& space) const {
    using namespace std::chrono;
    double now = duration<double>(system_clock::now().time_since_epoch()).count();
    return save(result, target, space, now);
}

std::variant<HistoryEntry, StoreError> Store::save(const ScanResult& result, const Target& target,
                                                   const DiskSpace& space, double now) const {
    // A record that readers would refuse, or an entry they would leave out, is not written.
    const std::string kindText = kind(target);
    const std::string place = Records::storedText(target.kind() == Target::Kind::imported
                                                      ? Records::importPlace(target.origin(), target.path())
                                                      : target.path());
    if (!result.root || !Records::isValidPath(Records::storedText(result.root->name)) ||
        !Records::isValidPlace(kindText, place))
        return StoreError::of(EINVAL);
    // A tree deeper than readers take would not read back: refused before anything is written.
    static_assert(Tree::maxDepth == 512, "the refusal's text names the limit");
    if (deeperThan(*result.root, static_cast<std::size_t>(Tree::maxDepth)))
        return StoreError{EINVAL, std::string(Wording::recordTooDeep)};
    if (auto error = makeDirectory()) return *error;
    if (!Records::fileName(now)) return StoreError::of(EINVAL);
    removeAbandonedTemporaries(now);

    // A record larger than readers take could never be opened again: refused, the others kept.
    const std::string snapshot = Records::encodeSnapshot(result);
    static_assert(Records::maxSnapshotBytes == 64'000'000, "the refusal's text names the limit");
    if (static_cast<std::int64_t>(snapshot.size()) > Records::maxSnapshotBytes)
        return StoreError{EFBIG, std::string(Wording::recordTooLarge)};
    // Written and synced under a temporary name before the lock: another process waits for no
    // more than the renames and the index.
    auto temporary = writeTemporary(snapshot);
    if (auto* error = std::get_if<StoreError>(&temporary)) return *error;
    const std::string& temp = std::get<std::string>(temporary);

    // From taking the record's name to pruning: no other save or delete reads the index before
    // this one has written it, and no record is named that no index lists.
    Lock lock;
    if (int rc = lock.take(directory_)) {
        ops_->remove(temp);
        return StoreError::of(rc);
    }

    // Taking the name by a rename that never replaces makes "first name not taken" hold even
    // against another process saving at the same second.
    std::string name;
    for (int suffix = 1;; ++suffix) {
        auto candidate = Records::fileName(now, suffix);
        int rc = suffix > 100'000 ? EEXIST : ops_->renameNoReplace(temp, Paths::join(directory_, *candidate));
        if (rc == 0) {
            name = *candidate;
            break;
        }
        if (rc != EEXIST || suffix > 100'000) {
            ops_->remove(temp);
            return StoreError::of(rc);
        }
    }
    std::string file = Paths::join(directory_, name);
    ops_->setMode(file, 0600);
    ops_->syncDirectory(directory_); // durability only; the file is complete either way

    // The path as the index will give it back, so that this entry counts with the place's others.
    HistoryEntry entry{name, now, kindText, place, space.total, space.free, result.root->size};
    auto read = readIndexFile();
    const bool indexRead = read.has_value();
    const std::string indexPath = Paths::join(directory_, indexName);
    const std::string keptPath = Paths::join(directory_, keptIndexName);
    if (!indexRead && exists(indexPath) && !exists(keptPath)) ops_->rename(indexPath, keptPath);
    std::vector<HistoryEntry> entries = read ? std::move(*read) : std::vector<HistoryEntry>{};
    fillSizes(entries);
    // The name was free, so an entry that lists it named a file that was gone.
    std::erase_if(entries, [&](const HistoryEntry& e) { return e.id == name; });
    entries.push_back(entry);
    Records::sortNewestFirst(entries);

    std::vector<HistoryEntry> kept;
    std::vector<std::string> pruned;
    std::unordered_map<std::string, int> perPlace;
    for (auto& e : entries) {
        if (++perPlace[e.path] <= keep)
            kept.push_back(std::move(e));
        else
            pruned.push_back(std::move(e.id));
    }
    // Beyond what the index keeps in all, entries are dropped from the list but their files
    // stay for now: only a place's own oldest records are removed by the save that pushes them
    // out; the others go with the unlisted files, an hour later.
    if (kept.size() > Records::maxIndexEntries) kept.resize(Records::maxIndexEntries);
    if (auto error = replaceIndex(kept)) return *error;
    // A file still listed by an entry that stays is not removed, whatever else lists it.
    std::unordered_set<std::string_view> listed;
    for (const auto& e : kept)
        listed.insert(e.id);
    for (const auto& id : pruned)
        if (Records::isRecordName(id) && listed.insert(id).second) ops_->remove(Paths::join(directory_, id));
    // Only after an index that was read: when it was missing or refused, every record is unlisted.
    if (lock.held() && indexRead && !exists(keptPath)) removeUnlistedRecords(now, kept);
    return entry;
}

void Store::removeAbandonedTemporaries(double now) const {
    DIR* dir = ::opendir(directory_.c_str());
    if (!dir) return;
    std::vector<std::string> abandoned;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (name.size() != temporaryNameLength || !name.starts_with(temporaryPrefix)) continue;
        struct stat st;
        // Only plain files: a link or folder under such a name is nothing we wrote.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (static_cast<double>(st.st_mtime) < now - abandonedAfterSeconds)
            abandoned.push_back(Paths::join(directory_, std::string(name)));
    }
    ::closedir(dir);
    for (const auto& path : abandoned)
        ops_->remove(path);
}

void Store::removeUnlistedRecords(double now, const std::vector<HistoryEntry>& listed) const {
    std::unordered_set<std::string_view> names;
    for (const auto& e : listed)
        names.insert(e.id);
    DIR* dir = ::opendir(directory_.c_str());
    if (!dir) return;
    std::vector<std::string> unlisted;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        // Only names the store gives its snapshots: never the index, the lock or anything else.
        if (!Records::isRecordName(name) || names.count(name)) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A version without the lock may be between naming its record and listing it.
        if (static_cast<double>(st.st_mtime) < now - abandonedAfterSeconds)
            unlisted.push_back(Paths::join(directory_, std::string(name)));
    }
    ::closedir(dir);
    for (const auto& path : unlisted)
        ops_->remove(path);
}

std::optional<std::vector<HistoryEntry>> Store::readIndexFile() const {
    auto text = readSmallFile(Paths::join(directory_, indexName), Records::maxSnapshotBytes);
    if (!text) return std::nullopt;
    return Records::readIndex(*text);
}

void Store::fillSizes(std::vector<HistoryEntry>& entries) const {
    for (auto& e : entries)
        if (!e.size && Records::isRecordName(e.id)) e.size = rootSizeOf(Paths::join(directory_, e.id));
}

std::vector<HistoryEntry> Store::loadIndex() const {
    auto entries = readIndexFile();
    if (!entries) return {};
    fillSizes(*entries);
    return std::move(*entries);
}

std::optional<StoreError> Store::writeIndex(const std::vector<HistoryEntry>& entries) const {
    Lock lock;
    if (int rc = lock.take(directory_)) return StoreError::of(rc);
    return replaceIndex(entries);
}

std::optional<StoreError> Store::replaceIndex(const std::vector<HistoryEntry>& entries) const {
    auto text = Records::encodeIndex(entries);
    if (!text) return StoreError::of(EINVAL);
    auto temporary = writeTemporary(*text);
    if (auto* error = std::get_if<StoreError>(&temporary)) return *error;
    const std::string& temp = std::get<std::string>(temporary);
    std::string file = Paths::join(directory_, indexName);
    if (int rc = ops_->rename(temp, file)) {
        ops_->remove(temp);
        return StoreError::of(rc);
    }
    ops_->setMode(file, 0600);
    ops_->syncDirectory(directory_);
    return std::nullopt;
}

std::optional<ScanResult> Store::load(const HistoryEntry& entry) const {
    // Parsed in pieces: the text is never held whole beside the tree it becomes.
    Records::SnapshotReader reader;
    if (!read(entry, [&](std::string_view piece) { return reader.feed(piece); })) return std::nullopt;
    return reader.finish();
}

bool Store::read(const HistoryEntry& entry, const std::function<bool(std::string_view)>& feed) const {
    if (!Records::isRecordName(entry.id)) return false;
    int fd = ::open(Paths::join(directory_, entry.id).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Anything but a regular file (a FIFO would block a reader forever) is no record.
    if (::fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > Records::maxSnapshotBytes)) {
        ::close(fd);
        return false;
    }
    std::string buffer(1 << 20, '\0');
    std::int64_t total = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        total += n;
        if (total > Records::maxSnapshotBytes || !feed({buffer.data(), static_cast<std::size_t>(n)})) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

std::optional<StoreError> Store::remove(const HistoryEntry& entry) const {
    // Only snapshot names of ours: never index.json, a temporary or anything else in the folder.
    if (!Records::isRecordName(entry.id)) return std::nullopt;
    makePrivate();
    Lock lock;
    if (int rc = lock.take(directory_)) return StoreError::of(rc);
    auto entries = loadIndex();
    std::erase_if(entries, [&](const HistoryEntry& e) { return e.id == entry.id; });
    if (auto error = replaceIndex(entries)) return error;
    ops_->remove(Paths::join(directory_, entry.id));
    return std::nullopt;
}

std::string Store::kind(const Target& target) {
    switch (target.kind()) {
    case Target::Kind::wholeDisk:
        return "whole";
    case Target::Kind::home:
        return "home";
    case Target::Kind::folder:
        return "folder";
    case Target::Kind::imported:
        return std::string(Records::importKind);
    }
    return "folder";
}

Target Store::target(const HistoryEntry& entry) {
    if (entry.kind == "whole") return Target::wholeDisk();
    if (entry.kind == "home") return Target::home();
    // An import never becomes a local folder, even from an entry the index would not list.
    if (entry.kind == Records::importKind) {
        if (auto parts = Records::splitImportPlace(entry.path))
            return Target::imported(std::move(parts->second), std::move(parts->first));
        return Target::imported(entry.path, {});
    }
    return Target::folder(entry.path);
}

} // namespace tokiro
