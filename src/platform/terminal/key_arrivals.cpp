/*
 * Two flags sort what arrives: one says a paste is open, the other whether its characters are
 * kept. Kept keys queue in kept_ until Next() takes them from the front.
 */
#include "platform/terminal/key_arrivals.h"

namespace af::platform::terminal {

std::optional<BiosKey> KeyArrivals::Take(Kind kind, BiosKey key, bool waitedFor) {
    switch (kind) {
        case Kind::kPasteStart:
            // A repeated start bracket leaves the first decision standing.
            if (!inPaste_) pasteKept_ = waitedFor;
            inPaste_ = true;
            return std::nullopt;
        case Kind::kPasteEnd:
            inPaste_ = false;
            return std::nullopt;
        case Kind::kKey:
            break;
    }
    if (inPaste_) {
        // Pasted text is characters only; what it holds besides is dropped,
        // with the paste when that came while the program was busy.
        constexpr std::uint8_t kFirstCharacter = 0x20;
        // waitedFor plays no part here. Enter (13) and extended keys (character 0) fail the test,
        // while 'A' (65) passes.
        if (pasteKept_ && key.ch >= kFirstCharacter) {
            key.pasted = true;
            kept_.push_back(key);
        }
        return std::nullopt;
    }
    if (!waitedFor) return key;
    kept_.push_back(key);
    return std::nullopt;
}

std::optional<BiosKey> KeyArrivals::Next() {
    if (kept_.empty()) return std::nullopt;
    const BiosKey key = kept_.front();
    kept_.pop_front();
    return key;
}

std::vector<BiosKey> KeyArrivals::DiscardKept() {
    std::vector<BiosKey> discarded(kept_.begin(), kept_.end());
    kept_.clear();
    // inPaste_ stays set, so the remaining characters are still swallowed as paste up to the end
    // bracket instead of acting as typed keys.
    pasteKept_ = false;
    return discarded;
}

void KeyArrivals::DiscardPaste() {
    // Typed keys stay queued in their order.
    std::erase_if(kept_, [](const BiosKey& key) { return key.pasted; });
    pasteKept_ = false;
}

}  // namespace af::platform::terminal
