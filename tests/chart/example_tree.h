#pragma once

#include "tree/node.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tokiro::test {

// "/t" (100) holding folder "a" (50: files "f" 30 and "g" 10) and file "b" (40). The sizes do not
// add up, so "/t" and "a" each get a remainder.
std::unique_ptr<Node> exampleTree();

Node* addFile(Node& parent, std::string name, std::int64_t size);
Node* addFolder(Node& parent, std::string name, std::int64_t size);

} // namespace tokiro::test
