// In-memory console and scripted keyboard, for driving the program from tests.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <stdexcept>
#include <vector>

#include "platform/console.h"

namespace af::testing {


struct ToneRecord {
    int hertz;
    int milliseconds;
};

class MemoryConsole final : public platform::Console {
public:
    explicit MemoryConsole(bool colour = true) : colour_(colour) {}
    bool IsColour() const override { return colour_; }
    void Tone(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
    void Present() override { ++presents; }
    void PresentThrottled() override {}
    void RouteStandardOutput(std::function<void(std::string_view)> toScreen) override {
        standardOutput_ = std::move(toScreen);
    }
    // Text the program writes to its standard output, once it is routed.
    void WriteStandardOutput(std::string_view text) {
        if (standardOutput_) standardOutput_(text);
    }

    std::vector<ToneRecord> tones;
    int presents = 0;

private:
    bool colour_;
    std::function<void(std::string_view)> standardOutput_;
};

// Thrown when the program waits for a key that the script does not have.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Keys fed to the program in order. A key marked as typed ahead is already
// waiting in the buffer when the program next asks, so a flush discards it;
// an unmarked key arrives only after the program has started waiting. A key
// of a burst came in one bundle with the key before it while the program
// waited: a flush keeps it, a new box or screen discards it (so does the end
// of a field, when it was pasted).
class ScriptedKeys final : public platform::KeyInput {
public:
    struct Entry {
        platform::BiosKey key;
        bool typedAhead;
        bool endRequest = false;  // no key: the program is asked to end while it waits
        bool burst = false;       // came with the key before it
    };

    ScriptedKeys& Char(std::uint8_t c) { return Add({c, 0}, false); }
    ScriptedKeys& Text(std::string_view s) {
        for (char c : s) Char(static_cast<std::uint8_t>(c));
        return *this;
    }
    ScriptedKeys& Extended(std::uint8_t scanCode) { return Add({0, scanCode}, false); }
    ScriptedKeys& Ahead(platform::BiosKey k) { return Add(k, true); }
    ScriptedKeys& Burst(platform::BiosKey k) {
        entries_.push_back({k, false, false, true});
        return *this;
    }
    ScriptedKeys& BurstText(std::string_view s) {
        for (char c : s) Burst({static_cast<std::uint8_t>(c), 0});
        return *this;
    }
    // Text pasted in one bundle with the key before it.
    ScriptedKeys& Pasted(std::string_view s) {
        for (char c : s) Burst({static_cast<std::uint8_t>(c), 0, true});
        return *this;
    }
    // The wait for the next key ends in a request to end (a termination signal).
    ScriptedKeys& EndRequest() {
        entries_.push_back({{}, false, true});
        return *this;
    }
    ScriptedKeys& Add(platform::BiosKey k, bool typedAhead) {
        entries_.push_back({k, typedAhead});
        return *this;
    }

    platform::BiosKey ReadKey() override {
        if (entries_.empty()) throw ScriptExhausted();
        Entry e = entries_.front();
        entries_.pop_front();
        if (e.endRequest) throw platform::EndRequested();
        ++keysRead;
        if (e.key.ch == 0 && e.key.scan == platform::scan::kIns) FlipInsert();
        return e.key;
    }
    void FlushKeys() override {
        while (!entries_.empty() && entries_.front().typedAhead) {
            if (entries_.front().key.ch == 0 && entries_.front().key.scan == platform::scan::kIns) FlipInsert();
            entries_.pop_front();
            ++keysFlushed;
        }
    }
    void DiscardKeptKeys() override {
        while (!entries_.empty() && entries_.front().burst) {
            if (entries_.front().key.ch == 0 && entries_.front().key.scan == platform::scan::kIns) FlipInsert();
            entries_.pop_front();
            ++keysDiscarded;
        }
    }
    void DiscardPaste() override {
        while (!entries_.empty() && entries_.front().burst && entries_.front().key.pasted) {
            entries_.pop_front();
            ++keysDiscarded;
        }
    }
    std::vector<platform::KeypadStandIn> KeypadStandIns() const override { return keypadStandIns; }
    bool Empty() const { return entries_.empty(); }

    // What the keyboard says stands in for the keys it lacks.
    std::vector<platform::KeypadStandIn> keypadStandIns;
    int keysRead = 0;
    int keysFlushed = 0;
    int keysDiscarded = 0;  // by DiscardKeptKeys and DiscardPaste

private:
    std::deque<Entry> entries_;
};

}  // namespace af::testing
