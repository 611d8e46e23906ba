/*
 * Builds the folder of copies that the duplicate tests search, and reshapes results so that they
 * can be compared. File contents come from a seeded generator, so equal length and seed mean equal
 * bytes. The tree gives its sets of copies differing lengths, which keeps them from merging. The
 * comparison helpers turn groups of paths either into sets of inodes or into paths relative to the
 * folder.
 */
#include "copies.h"

#include "support/fixture.h"

#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro::test {

// `flip` must be below `length`; a negative value changes nothing. Two calls that differ only in
// `flip` give files that differ in exactly one byte.
void writeContent(const std::string& path, std::int64_t length, unsigned seed, std::int64_t flip) {
    std::mt19937_64 random(seed);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // Fills whole 8-byte words: for 999,999 bytes that is 124,999 words, or 999,992 bytes.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t w = random();
        std::memcpy(bytes.data() + i, &w, 8);
    }
    // Clearing the low three bits finds where the words stopped; the remaining 7 bytes of 999,999
    // take one draw each.
    for (std::size_t i = bytes.size() & ~std::size_t{7}; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(random());
    // XOR with a nonzero value changes the byte whatever it was.
    if (flip >= 0) bytes[static_cast<std::size_t>(flip)] ^= 0x5a;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot write " + path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

CopiesTree makeCopiesTree(const std::string& base) {
    CopiesTree t;
    t.folder = base + "/in";
    t.outside = base + "/outside";
    const std::string& in = t.folder;
    // The empty name comes first: it makes the folder that holds the others.
    for (const char* d :
         {"", "/three", "/two", "/near", "/links", "/pair", "/small", "/edge", "/odd", "/locked"})
        makeDir(in + d);
    makeDir(t.outside);
    for (const char* name : {"/three/a", "/three/b", "/three/c"})
        writeContent(in + name, 3'000'000, 1);
    // The locked file has the same bytes as the pair, so a reader that can open it sees three
    // copies and any other sees two. Its mode is cleared only after its content is written.
    for (const char* name : {"/two/x", "/two/y", "/locked/secret"})
        writeContent(in + name, 2'000'000, 2);
    ::chmod((in + "/locked/secret").c_str(), 0);
    constexpr std::int64_t nearLength = 2'500'000;
    writeContent(in + "/near/orig", nearLength, 3);
    writeContent(in + "/near/copy", nearLength, 3);
    // The flipped offsets are 0, 1,250,000 and 2,499,999, so each of the three differs from the
    // original and from the others.
    writeContent(in + "/near/start", nearLength, 3, 0);
    writeContent(in + "/near/middle", nearLength, 3, nearLength / 2);
    writeContent(in + "/near/end", nearLength, 3, nearLength - 1);
    // One name outside: deleting the copy inside frees its blocks, deleting this one would not.
    writeContent(in + "/links/a", 1'200'000, 4);
    writeContent(in + "/links/b", 1'200'000, 4);
    makeHardLink(in + "/links/a", t.outside + "/a-link");
    // Two names of one file are no copies.
    writeContent(in + "/pair/p", 1'300'000, 5);
    makeHardLink(in + "/pair/p", in + "/pair/q");
    // One byte longer than the small pair below, so the two pairs stand on either side of the
    // minimum length.
    writeContent(in + "/edge/m1", 1'000'000, 6);
    writeContent(in + "/edge/m2", 1'000'000, 6);
    writeContent(in + "/small/s1", 999'999, 7);
    writeContent(in + "/small/s2", 999'999, 7);
    writeContent(in + "/small/tiny1", 100, 7);
    writeContent(in + "/small/tiny2", 100, 7);
    writeContent(in + "/small/empty1", 0, 7);
    writeContent(in + "/small/empty2", 0, 7);
    // The bytes 0xff and 0xfe never occur in valid UTF-8.
    writeContent(in + "/odd/\xff\xfe name", 1'100'000, 8);
    writeContent(in + "/odd/plain", 1'100'000, 8);

    makeDir(in + "/reflink");
    writeContent(in + "/reflink/orig", 1'400'000, 9);
    int status = 0;
    // With "always", cp fails where it cannot share blocks instead of quietly making a plain copy,
    // so the status tells which happened.
    const std::string out = run("cp --reflink=always " + shellQuoted(in + "/reflink/orig") + " " +
                                    shellQuoted(in + "/reflink/clone") + " 2>&1",
                                &status);
    t.reflinked = status == 0;
    // A failed cp can leave a file at the destination, so it is removed and the tree holds no
    // stray clone.
    if (!t.reflinked) {
        t.reflinkSkip = "no reflink copy on this file system: " + out;
        ::unlink((in + "/reflink/clone").c_str());
    }
    return t;
}

// Hard links collapse in the set: pair/p and pair/q are one inode, so a group of just those two is
// dropped.
InodeGroups inodeGroups(const std::vector<std::vector<std::string>>& groups) {
    InodeGroups out;
    for (const auto& g : groups) {
        std::set<std::pair<dev_t, ino_t>> inodes;
        for (const auto& path : g) {
            const struct stat st = statOf(path);
            inodes.insert({st.st_dev, st.st_ino});
        }
        if (inodes.size() >= 2) out.insert(inodes);
    }
    return out;
}

// Flattens each group's files into one list of paths; the overload above then folds the links
// together again.
InodeGroups inodeGroups(const Dupes::Result& result) {
    std::vector<std::vector<std::string>> groups;
    for (const auto& g : result.groups) {
        groups.emplace_back();
        for (const auto& f : g.files)
            groups.back().insert(groups.back().end(), f.paths.begin(), f.paths.end());
    }
    return inodeGroups(groups);
}

// The slash is part of the prefix, so a sibling whose name merely starts like the folder keeps its
// full path.
std::vector<std::vector<std::string>> relativeGroups(const Dupes::Result& result, const std::string& folder) {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : result.groups) {
        out.emplace_back();
        for (const auto& f : g.files)
            for (const auto& p : f.paths)
                out.back().push_back(p.starts_with(folder + "/") ? p.substr(folder.size() + 1) : p);
    }
    return out;
}

} // namespace tokiro::test
