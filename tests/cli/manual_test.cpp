/*
 * Keeps the manual pages free of groff warnings and in step with the help text. modes() cuts the
 * help into synopses and descriptions, and these are searched for in the rendered pages. Both
 * sides lose their spaces first, so line filling cannot hide a match.
 */
#include "cli/usage.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace tokiro;

namespace {

const std::string english = std::string(TOKIRO_MAN_DIR) + "/tokiro.1";
const std::string japanese = std::string(TOKIRO_MAN_DIR) + "/ja/tokiro.1";

// The modes of the help text as (synopsis, description).
std::vector<std::pair<std::string, std::string>> modes() {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in{std::string(cli::usage)};
    for (std::string line; std::getline(in, line);) {
        // Two spaces and the program name start a mode, and lines indented by six spaces or more
        // continue its description, joined without a separator.
        if (line.rfind("  tokiro", 0) == 0)
            out.push_back({line.substr(2), ""});
        else if (line.rfind("      ", 0) == 0 && !out.empty())
            out.back().second += line.substr(6);
    }
    return out;
}

// Rendered as man shows it, with the spaces and line breaks left out: they are the layout's.
std::string rendered(const std::string& page) {
    // -P-cbou makes the terminal driver leave out colour, bold and underline sequences, which
    // would otherwise split the words searched for.
    const auto text = test::run("groff -man -Tutf8 -K utf8 -P-cbou -rLL=200n " + test::shellQuoted(page));
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\n') packed += c;
    return packed;
}

std::string packed(std::string s) {
    std::erase(s, ' ');
    return s;
}

} // namespace

TEST(ManualPage, RendersWithoutAWarningAtAnyWidth) {
    for (const auto& page : {english, japanese})
        for (const char* width : {"40n", "78n", "120n"}) {
            int status = -1;
            // -z drops the formatted page, so with -ww whatever is left in the output is a warning
            // or an error.
            const auto out = test::run("groff -man -Tutf8 -K utf8 -ww -z -rLL=" + std::string(width) + " " +
                                           test::shellQuoted(page) + " 2>&1",
                                       &status);
            ASSERT_NE(status, 127) << "groff is missing: run scripts/deps";
            EXPECT_EQ(status, 0) << page << " " << width;
            EXPECT_EQ(out, "") << page << " " << width;
        }
}

TEST(ManualPage, SaysWhatTheHelpSays) {
    const auto ja = rendered(japanese);
    const auto en = rendered(english);
    const auto all = modes();
    // Without this, a changed help layout that yields no modes would let the loop pass unrun.
    ASSERT_GE(all.size(), 2u);
    for (const auto& [synopsis, description] : all) {
        EXPECT_NE(ja.find(packed(synopsis)), std::string::npos) << synopsis;
        EXPECT_NE(ja.find(packed(description)), std::string::npos) << description;
        // The English page is held to the synopses only, since the descriptions are matched
        // against the Japanese one.
        EXPECT_NE(en.find(packed(synopsis)), std::string::npos) << synopsis;
    }
    EXPECT_NE(ja.find("--self-testはどこにあっても一番に効く"), std::string::npos);
}
