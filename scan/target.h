#pragma once

#include <string>

namespace tokiro {

// The place a scan covers.
class Target {
public:
    enum class Kind { folder, wholeDisk, home };

    static Target folder(std::string path) { return Target(Kind::folder, std::move(path)); }
    static Target wholeDisk() { return Target(Kind::wholeDisk, {}); }
    static Target home() { return Target(Kind::home, {}); }

    Kind kind() const { return kind_; }
    // The folder walked: a chosen folder exactly as chosen, the whole disk, or the home
    // folder as the environment reports it now.
    std::string path() const;
    std::string rootTitle() const;

    friend bool operator==(const Target&, const Target&) = default;

private:
    Target(Kind kind, std::string path)
        : kind_(kind)
        , folder_(std::move(path)) {}
    Kind kind_;
    std::string folder_;
};

} // namespace tokiro
