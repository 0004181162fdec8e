// A keyboard that hands on a script's keys, for test keyboards that look at
// the screen before each key. Both sides keep one Insert toggle, whichever
// of them saw the Ins.
#pragma once

#include "memory_console.h"

namespace af::testing {

class ForwardingKeys : public platform::KeyInput {
public:
    void FlushKeys() override {
        script_.SetInsertToggle(InsertToggle());
        script_.FlushKeys();
        SetInsertToggle(script_.InsertToggle());
    }
    void DiscardKeptKeys() override {
        script_.SetInsertToggle(InsertToggle());
        script_.DiscardKeptKeys();
        SetInsertToggle(script_.InsertToggle());
    }
    void DiscardPaste() override { script_.DiscardPaste(); }
    std::vector<platform::KeypadStandIn> KeypadStandIns() const override { return script_.KeypadStandIns(); }

protected:
    explicit ForwardingKeys(testing::ScriptedKeys& script) : script_(script) {}

    // The script's next key.
    platform::BiosKey NextScriptedKey() {
        script_.SetInsertToggle(InsertToggle());
        const platform::BiosKey k = script_.ReadKey();
        SetInsertToggle(script_.InsertToggle());
        return k;
    }

    testing::ScriptedKeys& script_;
};

}  // namespace af::testing
