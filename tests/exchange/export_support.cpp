/*
 * Runs an export in memory and takes its JSON apart for the export tests. exportOf() yields the
 * text, parseExport() the document, entriesOf() flattens its tree by path, and totalOf() sums that
 * map.
 */
#include "export_support.h"

#include <cstdio>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tokiro::test {

Exported exportOf(const std::string& folder, const Exchange::ExportOptions& options) {
    std::FILE* file = std::tmpfile();
    if (!file) throw std::runtime_error("tmpfile");
    Exported out;
    out.outcome = Exchange::writeNcduExport(folder, ::fileno(file), options);
    // The export wrote through the descriptor, which shares its offset with the stream, so reading
    // has to start again from the beginning.
    std::rewind(file);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.text.append(buffer, n);
    std::fclose(file);
    return out;
}

boost::json::value parseExport(const std::string& text) {
    boost::json::parse_options options;
    options.allow_invalid_utf8 = true;
    boost::json::error_code error;
    auto value = boost::json::parse(text, error, {}, options);
    if (error) throw std::runtime_error("not JSON: " + error.message());
    return value;
}

namespace {
void collect(const boost::json::array& folder, const std::string& path,
             std::map<std::string, boost::json::object>& out) {
    out[path] = folder.at(0).as_object();
    for (std::size_t i = 1; i < folder.size(); ++i) {
        const auto& item = folder[i];
        const auto& info = item.is_array() ? item.as_array().at(0).as_object() : item.as_object();
        const std::string name(info.at("name").as_string());
        // The root's path is empty, so its children get "a", not "/a", and theirs "a/b".
        const std::string child = path.empty() ? name : path + "/" + name;
        if (item.is_array())
            collect(item.as_array(), child, out);
        else
            out[child] = info;
    }
}
} // namespace

std::map<std::string, boost::json::object> entriesOf(const boost::json::value& document) {
    std::map<std::string, boost::json::object> out;
    // The root folder is the fourth element, after two version numbers and the metadata object.
    collect(document.as_array().at(3).as_array(), "", out);
    return out;
}

std::int64_t totalOf(const boost::json::value& document) {
    std::int64_t total = 0;
    std::set<std::int64_t> seen;
    for (const auto& [path, info] : entriesOf(document)) {
        if (info.contains("excluded")) continue;
        // insert() reports false for an inode already seen: two links with ino 7 and dsize 4096
        // add 4096, not 8192.
        if (info.contains("hlnkc") && !seen.insert(info.at("ino").to_number<std::int64_t>()).second) continue;
        // An entry without dsize adds nothing.
        if (const auto* d = info.if_contains("dsize")) total += d->to_number<std::int64_t>();
    }
    return total;
}

} // namespace tokiro::test
