/*
 * Checks the ring layout and its hit test against a small fixed tree whose angles can be worked
 * out by hand. `sunburstTest` builds the tree, lays it out and prints the result, while
 * `sunburstChecks` judges a given list and appends its findings to a string. Checking goes on
 * after a failure, so one run reports every failed check before the verdict.
 */
#include "chart/self_check.h"

#include "chart/geometry.h"
#include "words/wording.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace tokiro {

using namespace Sunburst;

bool sunburstChecks(const std::vector<Arc>& arcs, std::string& out) {
    bool pass = true;
    const auto check = [&](bool ok, std::string_view name) {
        if (ok) return;
        pass = false;
        out += "NG: ";
        out += name;
        out += "\n";
    };
    // A segment that is missing fails its check rather than passing by default.
    const auto spans = [&](std::string_view name, int level, double a0, double a1) {
        // The first arc with this name and level decides. Remainders share one name, so the level
        // tells them apart.
        for (const Arc& a : arcs)
            if (a.name == name && a.level == level)
                return std::abs(a.a0 - a0) < 0.001 && std::abs(a.a1 - a1) < 0.001;
        return false;
    };
    const auto at = [&](double dx, double dy) -> std::string {
        // With four levels each ring is (100 - 27) / 4 = 18.25 wide, so ring 1 spans 27 to 45.25
        // and ring 2 ends at 63.5.
        const Hit h = hit(arcs, dx, dy, 100, 27);
        switch (h.kind) {
        case Hit::Kind::center:
            return "center";
        case Hit::Kind::none:
            return "none";
        case Hit::Kind::arc:
            break;
        }
        return h.arc->name + "@" + std::to_string(h.arc->level);
    };

    // Sizes 50, 40 and a remainder of 10 out of 100 take 180, 144 and 36 degrees. Inside "a", 30,
    // 10 and 10 out of 50 take 108, 36 and 36 of its 180.
    check(spans("a", 1, 0, 180), Wording::ringCheckA);
    check(spans("b", 1, 180, 324), Wording::ringCheckB);
    check(spans(remainderName, 1, 324, 360), Wording::ringCheckRest);
    check(spans("f", 2, 0, 108), Wording::ringCheckF);
    check(spans(remainderName, 2, 144, 180), Wording::ringCheckInnerRest);

    check(at(0, 0) == "center", Wording::ringCheckCenter);
    // Distance 36.4 at about 16 degrees; the next point is its mirror through the centre, at about
    // 196.
    check(at(10, -35) == "a@1", Wording::ringCheckHitA);
    check(at(-10, 35) == "b@1", Wording::ringCheckHitB);
    check(at(10, -55) == "f@2", Wording::ringCheckHitF);
    // Within the radius but on ring 4, while the tree fills only two rings.
    check(at(0, -99) == "none", Wording::ringCheckEmptyOuter);
    check(at(0, -150) == "none", Wording::ringCheckOutside);

    out += pass ? Wording::ringCheckOk : Wording::ringCheckNg;
    return pass;
}

bool sunburstTest() {
    // Sizes that do not add up on purpose: "/t" and "a" each keep 10 bytes no child accounts for.
    Node root("/t", true, Category::other, nullptr);
    root.size = 100;
    Node* a = root.addChild("a", true, Category::other);
    a->size = 50;
    a->addChild("f", false, Category::other)->size = 30;
    a->addChild("g", false, Category::other)->size = 10;
    root.addChild("b", false, Category::other)->size = 40;

    std::string out;
    // The arcs point into `root`, so they must not outlive this function.
    const bool pass = sunburstChecks(layout(root), out);
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return pass;
}

} // namespace tokiro
