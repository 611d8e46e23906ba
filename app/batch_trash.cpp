#include "app/batch_trash.h"

#include "tree/paths.h"
#include "words/format.h"
#include "words/wording.h"

#include <algorithm>

namespace tokiro {

namespace {

QString said(std::string_view text) {
    return toQString(text);
}

} // namespace

QString batchMessage(const DiskGate::BatchOutcome& outcome) {
    using State = DiskGate::BatchItem::State;
    // They said no: nothing to tell, as after a single item's question.
    if (outcome.asked && !outcome.confirmed) return {};
    QStringList parts;
    const std::size_t moved = outcome.count(State::moved);
    if (moved == 1) {
        for (const auto& item : outcome.items)
            if (item.state == State::moved)
                parts << said(Wording::trashed) + QString::fromUtf8(Paths::display(item.path)) + "（" +
                             QString::fromStdString(tokiro::format(item.size)) + "）";
    } else if (moved > 1) {
        parts << said(Wording::trashed) + QString::number(moved) + said(Wording::batchCountClose) +
                     QString::fromStdString(tokiro::format(outcome.movedBytes)) + "）";
    }
    // Refused before the question, or failed, changed or gone after it.
    QStringList names;
    std::size_t left = 0;
    for (const auto& item : outcome.items) {
        if (item.state == State::moved) continue;
        ++left;
        constexpr int named = 3;
        if (names.size() < named)
            names << QString::fromUtf8(Paths::lastPathComponent(item.path)) + "（" +
                         QString::fromStdString(item.reason) + "）";
    }
    if (left > 0) {
        QString line = said(Wording::batchNotMoved) + QString::number(left) + said(Wording::batchNamesOpen) +
                       names.join(said(Wording::batchSeparator));
        if (left > static_cast<std::size_t>(names.size()))
            line += said(Wording::batchSeparator) + said(Wording::batchMoreOpen) +
                    QString::number(left - static_cast<std::size_t>(names.size())) +
                    said(Wording::batchMoreClose);
        parts << line;
    }
    return parts.join(said(Wording::sentenceEnd));
}

DiskGate::BatchOutcome trashTogether(DiskGate& gate, Screen& screen, const std::vector<Node*>& nodes) {
    std::vector<NodeRef> handles;
    std::vector<const Node*> judged;
    for (Node* node : nodes) {
        handles.push_back(screen.ref(node));
        judged.push_back(node);
    }
    auto outcome = gate.trashAll(judged);
    std::vector<Node*> out;
    using State = DiskGate::BatchItem::State;
    for (const auto& item : outcome.items)
        if (item.state == State::moved || item.state == State::gone)
            out.push_back(handles[item.index].node());
    // Items inside a moved folder went with it: the one patch takes them out too.
    screen.takeOut(out);
    // A move of them all is a thing done; any item left behind makes it a failure to see.
    const bool failed = std::any_of(outcome.items.begin(), outcome.items.end(), [](const auto& item) {
        return item.state != State::moved && item.state != State::gone;
    });
    if (const QString message = batchMessage(outcome); !message.isEmpty()) screen.setMessage(message, failed);
    return outcome;
}

} // namespace tokiro
