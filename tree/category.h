#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tokiro {

// The raw values are what record files store: never renumber.
enum class Category : std::uint8_t {
    apps = 0,
    photos = 1,
    videos = 2,
    music = 3,
    documents = 4,
    archives = 5,
    dev = 6,
    cache = 7,
    appData = 8,
    system = 9,
    trash = 10,
    other = 11,
};

inline constexpr int categoryCount = 12;

inline constexpr std::array<Category, categoryCount> allCategories = {
    Category::apps,      Category::photos,   Category::videos, Category::music,
    Category::documents, Category::archives, Category::dev,    Category::cache,
    Category::appData,   Category::system,   Category::trash,  Category::other,
};

constexpr int id(Category c) {
    return static_cast<int>(c);
}

// The case for 0…11, nothing for any other value.
constexpr std::optional<Category> categoryFromRaw(std::int64_t raw) {
    if (raw < 0 || raw >= categoryCount) return std::nullopt;
    return static_cast<Category>(raw);
}

std::string_view title(Category c);
std::string_view hint(Category c);

} // namespace tokiro
