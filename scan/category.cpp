/*
 * Supplies the Japanese title and hint of a category from one constant table indexed by the
 * category's raw value. Both lookups go through `id` and return views of string literals, so the
 * results stay valid for the whole run.
 */
#include "scan/category.h"

namespace tokiro {

namespace {
struct Texts {
    std::string_view title;
    std::string_view hint;
};

#ifdef __APPLE__
constexpr std::string_view systemHint = "macOSが使う場所。触らない";
#else
constexpr std::string_view systemHint = "Linuxが使う場所。触らない";
#endif

// Row n belongs to raw value n, so `trash` (10) takes the eleventh row. Swapped rows still compile
// and mislabel categories; a missing row leaves empty views at the end.
constexpr std::array<Texts, categoryCount> texts = {{
    {"アプリ", "インストールしたアプリ本体。使っていないものは消せる"},
    {"写真・画像", "写真ライブラリと画像ファイル"},
    {"動画", "動画ファイル。1本が大きいので効きやすい"},
    {"音楽・音声", "音楽と録音"},
    {"書類", "PDFやOffice、テキストなど"},
    {"圧縮・インストーラ", "zipやdmg。展開・インストール済みなら要らないことが多い"},
    {"開発の部品", "node_modulesなど。作り直せるものが多い"},
    {"キャッシュ・ログ", "一時的な保存。消しても作り直されるが、アプリを終了してから"},
    {"アプリのデータ", "アプリが保存しているデータ。むやみに消さない"},
    {"システム", systemHint},
    {"ゴミ箱", "空にすると、この分が空く"},
    {"その他", "上のどれにも当てはまらないもの"},
}};
} // namespace

std::string_view title(Category c) {
    return texts[static_cast<std::size_t>(id(c))].title;
}
std::string_view hint(Category c) {
    return texts[static_cast<std::size_t>(id(c))].hint;
}

} // namespace tokiro
