/*
 * Checks that a file with several hard links is counted once, at the link that comes first in
 * pre-order, whatever order the links were reported in. Each case builds a fresh small tree,
 * spreads its sightings over two collections, merges them and settles the result. The tree is then
 * searched folder by folder for the one place that kept the bytes.
 */
#include "scan/hard_links.h"

#include <gtest/gtest.h>

using namespace tokiro;
using namespace tokiro::Scanner;

namespace {

// root ─ [0] early ─ [4] inner
//      └ [1] late
// Pre-order: early's entries, then inner's, then late's, whatever the order of the sightings.
struct Fixture {
    Node root{"/r", true, std::nullopt, nullptr};
    Node* early = root.addChild("early", true, std::nullopt);
    Node* late = root.addChild("late", true, std::nullopt);
    Node* inner = early->addChild("inner", true, std::nullopt);
    // The second argument is the folder's position in its parent's listing. As inner sits at 4 in
    // early, early's entry 3 comes before inner's entries and its entry 5 after them.
    FrameRef rootFrame = Frame::make({}, 0, 1);
    FrameRef earlyFrame = Frame::make(rootFrame, 0, 2);
    FrameRef lateFrame = Frame::make(rootFrame, 1, 3);
    FrameRef innerFrame = Frame::make(earlyFrame, 4, 4);

    const Frame* frameOf(const Node* folder) const {
        if (folder == early) return earlyFrame.get();
        if (folder == late) return lateFrame.get();
        if (folder == inner) return innerFrame.get();
        return rootFrame.get();
    }
};

struct Sighting {
    // A member pointer rather than a node, because the table is built before the fixture that each
    // run creates.
    Node* Fixture::*folder;
    std::uint64_t position;
};

} // namespace

// In the first row, late's entry 0 is met before early's entry 9. The folders' own positions in
// root decide, 0 for early against 1 for late, so the second sighting wins.
TEST(HardLinks, TheFirstSightingInPreorderKeepsTheFileWhoeverSawItFirst) {
    struct Case {
        const char* why;
        std::vector<Sighting> sightings; // in the order the threads met them
        std::size_t keep;                // the one that counts
    } cases[] = {
        {"a later folder seen first", {{&Fixture::late, 0}, {&Fixture::early, 9}}, 1},
        {"a deeper folder before a later sibling", {{&Fixture::late, 0}, {&Fixture::inner, 7}}, 1},
        {"the folder's own entry before its sub-folder's", {{&Fixture::inner, 0}, {&Fixture::early, 3}}, 1},
        {"the sub-folder's entry before a later one of its parent",
         {{&Fixture::early, 5}, {&Fixture::inner, 0}, {&Fixture::late, 0}},
         1},
        {"within one folder by listing position", {{&Fixture::late, 8}, {&Fixture::late, 2}}, 1},
        {"three folders, the first seen first",
         {{&Fixture::early, 1}, {&Fixture::late, 0}, {&Fixture::inner, 0}},
         0},
        {"a single sighting", {{&Fixture::late, 3}}, 0},
    };
    for (const auto& c : cases) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (large ? ", large" : ", small"));
            Fixture fx;
            // Split over two collections, as two threads would.
            HardLinks first, second;
            std::vector<Node*> nodes;
            for (std::size_t i = 0; i < c.sightings.size(); ++i) {
                Node* folder = fx.*c.sightings[i].folder;
                Node* node = nullptr;
                // A large file has a node of its own in the tree. A small one is added with a null
                // node and shows up only in its folder's loose bytes.
                if (large) {
                    node = folder->addChild("f" + std::to_string(c.sightings[i].position), false,
                                            Category::videos);
                    node->size = 4'000'000;
                }
                nodes.push_back(node);
                (i % 2 ? second : first)
                    .add(42, fx.frameOf(folder), c.sightings[i].position, folder, node, Category::videos,
                         large ? 4'000'000 : 4096);
            }
            // Another inode in the same folders is settled on its own.
            first.add(43, fx.lateFrame.get(), 1, fx.late, nullptr, Category::music, 100);
            // Both collections must be joined before settling, as the sightings of inode 42 are
            // spread over them.
            first.take(second);
            // The walk lets go of its frames before the settling: the sightings keep what they need.
            fx.rootFrame = fx.earlyFrame = fx.lateFrame = fx.innerFrame = {};
            first.settle();

            const Node* keeper = fx.*c.sightings[c.keep].folder;
            for (const Node* folder : {&fx.root, fx.early, fx.late, fx.inner}) {
                std::vector<const Node*> files;
                for (const auto& child : folder->children)
                    if (!child->isDirectory) files.push_back(child);
                // Only the winning folder may still hold a file node, and it must be the very node
                // made for that sighting. The size is asserted first so that files[0] exists.
                if (large && folder == keeper) {
                    ASSERT_EQ(files.size(), 1u) << folder->name;
                    EXPECT_EQ(files[0], nodes[c.keep]);
                } else {
                    EXPECT_TRUE(files.empty()) << folder->name;
                }
                EXPECT_EQ(folder->loose.get(Category::videos), !large && folder == keeper ? 4096 : 0)
                    << folder->name;
            }
            // Inode 43 has a single sighting, so its 100 bytes stay in late even where late loses
            // inode 42.
            EXPECT_EQ(fx.late->loose.get(Category::music), 100);
        }
    }
}
