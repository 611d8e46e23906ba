#pragma once

#include "app/disk_gate.h"
#include "app/screen.h"

#include <QString>
#include <vector>

namespace tokiro {

// Several items of the tree on screen to the Trash after one question, each through the gate:
// what moved or is gone leaves the tree in one patch, and the message names what did not move
// and why. Main thread only; the question runs a nested event loop, after which the nodes are
// reached again through handles, so a tree replaced meanwhile is not patched.
DiskGate::BatchOutcome trashTogether(DiskGate& gate, Screen& screen, const std::vector<Node*>& nodes);

// "ゴミ箱に入れた：3件（12.3 GB）。入れなかった 1件：a.bin（ここからは消せない）": empty when nothing
// was asked and nothing refused.
QString batchMessage(const DiskGate::BatchOutcome& outcome);

} // namespace tokiro
