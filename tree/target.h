#pragma once

#include <string>

namespace tokiro {

// The place a scan covers.
class Target {
public:
    enum class Kind { folder, wholeDisk, home, imported };

    static Target folder(std::string path) { return Target(Kind::folder, std::move(path)); }
    static Target wholeDisk() { return Target(Kind::wholeDisk, {}); }
    static Target home() { return Target(Kind::home, {}); }
    // Another machine's tree read from an export: `root` is the export's root path there,
    // `origin` a label for where it came from. It names no folder of this machine.
    static Target imported(std::string root, std::string origin) {
        Target t(Kind::imported, std::move(root));
        t.origin_ = std::move(origin);
        return t;
    }

    Kind kind() const { return kind_; }
    // The folder walked: a chosen folder exactly as chosen, the whole disk, or the home
    // folder as the environment reports it now; for an import, the root on the other machine.
    std::string path() const;
    // Empty but for an import.
    const std::string& origin() const { return origin_; }
    // For an import "origin：last component of the root".
    std::string rootTitle() const;

    friend bool operator==(const Target&, const Target&) = default;

private:
    Target(Kind kind, std::string path)
        : kind_(kind)
        , folder_(std::move(path)) {}
    Kind kind_;
    std::string folder_;
    std::string origin_;
};

} // namespace tokiro
