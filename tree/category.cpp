#include "tree/category.h"

#include "words/wording.h"

namespace tokiro {

namespace {
struct Texts {
    std::string_view title;
    std::string_view hint;
};

constexpr std::array<Texts, categoryCount> texts = {{
    {Wording::categoryApps, Wording::categoryAppsHint},
    {Wording::categoryPhotos, Wording::categoryPhotosHint},
    {Wording::categoryVideos, Wording::categoryVideosHint},
    {Wording::categoryMusic, Wording::categoryMusicHint},
    {Wording::categoryDocuments, Wording::categoryDocumentsHint},
    {Wording::categoryArchives, Wording::categoryArchivesHint},
    {Wording::categoryDev, Wording::categoryDevHint},
    {Wording::categoryCache, Wording::categoryCacheHint},
    {Wording::categoryAppData, Wording::categoryAppDataHint},
    {Wording::categorySystem, Wording::categorySystemHint},
    {Wording::categoryTrash, Wording::categoryTrashHint},
    {Wording::categoryOther, Wording::categoryOtherHint},
}};
} // namespace

std::string_view title(Category c) {
    return texts[static_cast<std::size_t>(id(c))].title;
}
std::string_view hint(Category c) {
    return texts[static_cast<std::size_t>(id(c))].hint;
}

} // namespace tokiro
