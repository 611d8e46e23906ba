#pragma once

#include "scan/exclusions.h"
#include "tree/category.h"
#include "tree/node.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Walking one folder of a scanned tree again and putting the new walk in place of its subtree,
// so that a change on disk shows without a walk of the whole place.
namespace tokiro::Rescan {

// What the walk of one folder needs from its tree, taken on the thread that owns the tree.
struct Request {
    std::string path;                  // the folder, spelled as the whole walk spelled it
    std::string rootPath;              // the scanned place as the whole walk was given it
    std::vector<std::string> names;    // the folders from the place down to this one, this one last
    std::optional<Category> inherited; // the category of the folder holding it
    Scanner::Exclusions exclude;       // what the walk of the whole place left out
};
Request request(const Node& folder);

// Why a folder was not walked again, for the window: a fixed text.
struct Refusal {
    std::string_view reason;
};

// The walk of the folder; a refusal; or nothing (monostate) when the folder could not be walked
// or the walk was cancelled.
using Outcome = std::variant<std::monostate, ScanResult, Refusal>;

// The folder walked alone by the same scanner and rules as the whole place: classified under
// the category it inherits there, and, like the whole walk, not entered when it lies on another
// device than the scanned place (then it is a folder of its own allocation only) nor past
// Tree::maxDepth in the tree's terms (the folder at that depth is an unreadable place). A file
// with several links is counted once within the folder, whatever links lie outside it.
// The way is the tree's, never a link: the place is opened as the whole walk opened it (links on
// the way to it followed, as the user gave it), then each folder below it with openat, links not
// followed, down to the folder, which is walked from that descriptor. Refused with
// Wording::rescanWayChanged when a folder on the way (the place or one between it and the
// folder) is now a link, no folder or gone, or one between lies on another device than the
// place: what is there is not the folder the tree shows. Nothing when the folder itself is gone
// or no folder (a link included), the way cannot be opened for another reason (no permission,
// no descriptor), the folder cannot be walked, or the walk was cancelled.
Outcome walk(const Request& request, const CancelFlag& cancel);

// Puts `fresh`, a walk of `folder` (a folder of `result`'s tree), in place of the folder's
// contents: the folder node stays (handles to it stay good), its size, loose bytes, category
// and children become the walk's, the size difference is carried to the root, and the
// unreadable places below the folder are the walk's. Entries, folders, duration and the count
// of entries left out no longer describe one walk and become unknown (none, 0), unless the
// folder is the root. The caller makes the
// summary again. Returns a node that holds the folder's former children: handles may still
// point into them, so the caller keeps it while the tree is shown. They stay in the tree's
// arena until the tree is freed, so the node must not outlive the tree.
std::unique_ptr<Node> graft(ScanResult& result, Node& folder, ScanResult fresh);

} // namespace tokiro::Rescan
