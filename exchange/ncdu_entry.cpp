/*
 * Appends each entry to the caller's string piece by piece; the brackets and commas between
 * entries are the caller's to write.
 */
#include "exchange/ncdu_entry.h"

namespace tokiro::Exchange {

void appendName(std::string& out, std::string_view name) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // ncdu refuses these unescaped ("Invalid character") and writes them so itself.
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        } else {
            out += c;
        }
    }
}

void appendEntry(std::string& out, const ExportEntry& entry) {
    // The leading comma relies on the name having been written first.
    const auto number = [&](const char* key, std::int64_t value) {
        out += ",\"";
        out += key;
        out += "\":";
        out += std::to_string(value);
    };
    out += "{\"name\":\"";
    appendName(out, entry.name);
    out += '"';
    // Sizes of zero are left out, as ncdu leaves them out.
    if (entry.asize > 0) number("asize", entry.asize);
    if (entry.dsize > 0) number("dsize", entry.dsize);
    if (entry.dev) number("dev", *entry.dev);
    if (entry.nlink > 1) {
        number("ino", entry.ino);
        out += ",\"hlnkc\":true";
        number("nlink", entry.nlink);
    }
    if (entry.readError) out += ",\"read_error\":true";
    // At most one of `otherfs` and `pattern` may be set, since both write the key "excluded".
    if (entry.otherfs) out += ",\"excluded\":\"otherfs\"";
    if (entry.pattern) out += ",\"excluded\":\"pattern\"";
    if (entry.notreg) out += ",\"notreg\":true";
    out += '}';
}

} // namespace tokiro::Exchange
