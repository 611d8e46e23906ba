// Rules the window's sources keep that no compiler here checks: the QML holds no Japanese text
// (every text comes from C++, where the wording lives), and every connect to a functor names a
// context object (Qt 6.4 does not yet refuse one without it).
#include <QChar>
#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, and the scanners below count '\n' alone. An empty file
// gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes a whole code point, not a UTF-16 unit: the last range lies above 0xFFFF, so a caller must
// join surrogate pairs first.
bool japanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF)       // CJK punctuation, hiragana, katakana
           || (c >= 0x31F0 && c <= 0x31FF)    // small katakana
           || (c >= 0x3400 && c <= 0x4DBF)    // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)    // CJK ideographs
           || (c >= 0xF900 && c <= 0xFAFF)    // compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF)    // full- and half-width forms
           || (c >= 0x20000 && c <= 0x3FFFF); // the supplementary ideographs
}

// A string literal's text as the engine reads it: \uXXXX is the character it names.
bool holdsJapanese(const std::string& literal) {
    const QString text = QString::fromUtf8(literal.data(), static_cast<qsizetype>(literal.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'u') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok && japanese(code)) return true;
            // Only the backslash is passed over; the u and the digits then go through as ordinary
            // characters, which are in none of the ranges.
            continue;
        }
        char32_t c = text[i].unicode();
        // An ideograph above 0xFFFF is two units in a QString. Both are consumed here, while a
        // high surrogate at the very end stays as it is and matches no range.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (japanese(c)) return true;
    }
    return false;
}

// The line is where the literal opens, counted from 1, also when the text runs over several lines.
// The text is what stands between the quotes, backslashes included.
struct Literal {
    int line;
    std::string text;
};

// The string literals of QML (or JavaScript) source, comments left out.
std::vector<Literal> literals(const std::string& source) {
    std::vector<Literal> out;
    int line = 1;
    // Each branch consumes its whole comment or literal, so a quote inside a comment opens nothing
    // and the // in "a//b" starts no comment.
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
        } else if (source.compare(i, 2, "//") == 0) {
            // Stops just before the newline, so that the next round of the outer loop counts it.
            while (i + 1 < source.size() && source[i + 1] != '\n')
                ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            for (i += 2; i + 1 < source.size() && source.compare(i, 2, "*/") != 0; ++i)
                line += source[i] == '\n';
            // i is on the closing star; this moves to the slash, and the outer loop's step goes
            // past it.
            ++i;
        } else if (c == '"' || c == '\'' || c == '`') {
            Literal literal{line, {}};
            for (++i; i < source.size() && source[i] != c; ++i) {
                // Adds the backslash and moves on to the escaped character, which is then added
                // without being compared with the closing quote: "a\"b" is one literal, not two.
                if (source[i] == '\\' && i + 1 < source.size()) literal.text += source[i++];
                line += source[i] == '\n';
                literal.text += source[i];
            }
            out.push_back(std::move(literal));
        }
    }
    return out;
}

// C++ source without its comments and with its string and character literals emptied.
std::string code(const std::string& source) {
    // Newlines inside comments are kept, so that a line counted in the result is still the line in
    // the source.
    std::string out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (source.compare(i, 2, "//") == 0) {
            while (i + 1 < source.size() && source[i + 1] != '\n')
                ++i;
        } else if (source.compare(i, 2, "/*") == 0) {
            for (i += 2; i + 1 < source.size() && source.compare(i, 2, "*/") != 0; ++i)
                if (source[i] == '\n') out += '\n';
            ++i;
        } else if (c == '"' || c == '\'') {
            // The quotes stay and the content goes: f("a, b") becomes f(""). Commas, brackets and
            // calls written in a text can then not mislead the argument splitting in
            // contextlessConnects.
            out += c;
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == '\\') ++i;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

bool identifierChar(char c) {
    // isalnum is undefined for negative values, which a plain char can have for the bytes of
    // non-ASCII text.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The lines of the connect calls that give a functor without a context object: three
// arguments, the third neither a SLOT nor a SIGNAL.
std::vector<int> contextlessConnects(const std::string& source) {
    const std::string text = code(source);
    std::vector<int> out;
    const std::string word = "connect(";
    // The search goes on one character after the match, not after the whole call, so a connect
    // inside another one's lambda is looked at too.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // In "disconnect(" the match is preceded by an s and dropped; in "QObject::connect(" it is
        // preceded by a colon and kept.
        if (at > 0 && identifierChar(text[at - 1])) continue;
        std::vector<std::string> args(1);
        // Only commas outside nested brackets separate arguments. In connect(a, &A::s, [&, this] {
        // f(1, 2); }) the commas of the capture and of f lie at depth 1 or more, which leaves
        // three arguments.
        int depth = 0;
        for (std::size_t i = at + word.size(); i < text.size(); ++i) {
            const char c = text[i];
            // Tested before the depth is lowered: a closing parenthesis at depth 0 is the one that
            // ends the call.
            if (depth == 0 && c == ')') break;
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (depth == 0 && c == ',')
                args.emplace_back();
            else
                args.back() += c;
        }
        if (args.size() != 3) continue;
        // The argument still has the blanks or line break that followed its comma; without
        // dropping them the prefix tests below would miss SLOT and SIGNAL.
        const std::string third = args[2].substr(args[2].find_first_not_of(" \t\n"));
        if (third.rfind("SLOT(", 0) == 0 || third.rfind("SIGNAL(", 0) == 0) continue;
        out.push_back(1 +
                      static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')));
    }
    return out;
}

// Extensions are given with their dot, as extension() returns them. The iterator throws when dir
// does not exist, so a folder that may be absent has to be checked before the call.
std::vector<fs::path> filesUnder(const fs::path& dir, const std::vector<std::string>& extensions) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        for (const auto& ext : extensions)
            if (entry.is_regular_file() && entry.path().extension() == ext) out.push_back(entry.path());
    return out;
}

const fs::path sources = TOKIRO_SOURCE_DIR;

TEST(Sources, JapaneseIsFoundInStringLiteralsOnly) {
    struct Case {
        const char* what;
        std::string qml;
        bool found;
    };
    const std::vector<Case> cases = {
        {"a double-quoted text", R"(text: "空き")", true},
        {"a single-quoted text", "text: '記録'", true},
        {"a template text", "text: `${n} 件`", true},
        {"full-width punctuation alone", R"(text: "（")", true},
        {"an escaped kana", R"(text: "\u3042")", true},
        {"a line comment", "// 空き\ntext: \"free\"", false},
        {"a block comment over lines", "/* 空き\n記録 */ text: \"\"", false},
        {"a slash pair inside a text", R"(text: "a//b" + "c")", false},
        {"an escaped quote inside a text", R"(text: "a\"b" // "空き")", false},
        {"symbols that are not Japanese", R"(text: "⌘ → … · ±")", false},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& literal : literals(c.qml))
            found = found || holdsJapanese(literal.text);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(Sources, TheQmlHoldsNoJapaneseText) {
    const auto files = filesUnder(sources / "ui/qml", {".qml", ".js"});
    // With no files found the loops below would pass without having checked anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files)
        for (const auto& literal : literals(readAll(file)))
            EXPECT_FALSE(holdsJapanese(literal.text))
                << file.filename().string() << ":" << literal.line << ": \"" << literal.text << "\"";
}

// Words, not the punctuation that joins them: a full-width parenthesis around a path is glue.
bool holdsWords(const std::string& literal) {
    const QString text = QString::fromUtf8(literal.data(), static_cast<qsizetype>(literal.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+30FB, the middle dot, and U+30FC, the long vowel mark, are left out although they lie
        // in the kana range. Full-width parentheses and the comma U+3001 are outside both ranges,
        // so "（%1）" passes while "空き" does not.
        if ((u >= 0x3041 && u <= 0x30ff && u != 0x30fb && u != 0x30fc) || (u >= 0x4e00 && u <= 0x9fff))
            return true;
    }
    return false;
}

// Every sentence the program can say is written once, in the words file; C++ sources elsewhere
// name them, so that no text hides in the code that uses it.
TEST(Sources, NoCodeOutsideTheWordsHoldsJapaneseText) {
    std::vector<fs::path> files;
    for (const char* folder :
         {"scan", "json", "guard", "store", "chart", "exchange", "icon", "app", "ui", "cli"})
        if (fs::exists(sources / folder))
            for (auto& f : filesUnder(sources / folder, {".cpp", ".h"}))
                if (f != sources / "words/wording.h") files.push_back(std::move(f));
    // Folders that do not exist are skipped silently above, so this lower bound is what notices a
    // wrong root or a large part of the sources gone.
    ASSERT_GT(files.size(), 50u);
    for (const auto& file : files)
        for (const auto& literal : literals(readAll(file)))
            EXPECT_FALSE(holdsWords(literal.text)) << fs::relative(file, sources).string() << ":"
                                                   << literal.line << ": \"" << literal.text << "\"";
}

TEST(Sources, AConnectToAFunctorWithoutContextIsFound) {
    struct Case {
        const char* what;
        std::string cpp;
        std::vector<int> lines;
    };
    const std::vector<Case> cases = {
        {"a lambda alone", "connect(a, &A::s, [] {});", {1}},
        {"a qualified call over lines", "x;\nQObject::connect(a, &A::s,\n  [&, this] { f(1, 2); });", {2}},
        {"a lambda with its context", "connect(a, &A::s, this, [] {});", {}},
        {"a member slot", "connect(a, &A::s, b, &B::t);", {}},
        {"the string form", "connect(a, SIGNAL(s()), SLOT(t()));", {}},
        {"a disconnect", "disconnect(a, nullptr, this);", {}},
        {"a commented-out call", "// connect(a, &A::s, [] {});", {}},
        {"a call inside a text", "log(\"connect(a, b, c)\");", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contextlessConnects(c.cpp), c.lines) << c.what;
}

TEST(Sources, EveryConnectToAFunctorInTheWindowNamesItsContext) {
    std::vector<fs::path> files = filesUnder(sources / "ui", {".cpp", ".h"});
    // The tests are held to the same rule. The sample calls above do not trip it, as they stand in
    // string literals, which code() empties.
    const auto tests = filesUnder(sources / "tests/ui", {".cpp", ".h"});
    files.insert(files.end(), tests.begin(), tests.end());
    for (const auto& file : files)
        for (int line : contextlessConnects(readAll(file)))
            ADD_FAILURE() << file.filename().string() << ":" << line << ": connect without a context object";
}

} // namespace
