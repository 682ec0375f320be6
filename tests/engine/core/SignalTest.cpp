// Signals: connection order, and what a slot may do to the signal while it is being emitted.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"

using engine::Connection;
using engine::Signal;

namespace {

// Emits signals into lambdas that log their calls, then compares the log with the expected
// sequence. A slot stays connected as long as its Connection object lives, so the tests hold each
// one in a variable and end a connection by leaving a scope or by an explicit call.
TEST(SignalTest, SlotsRunInConnectionOrderUntilTheirConnectionGoes) {
    Signal<int> signal;
    std::vector<std::string> calls;
    Connection a = signal.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    {
        Connection b = signal.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
        signal.Emit(1);
    }
    signal.Emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(signal.SlotCount(), 1u);
}

TEST(SignalTest, ChangesDuringAnEmit) {
    // Each case: what the first of three slots does during the first emit, and the calls of two emits.
    struct Case {
        const char* what;
        std::vector<std::string> calls;
    };
    // A slot connected during an emit is first called in the next one, whereas a slot disconnected
    // before its turn is skipped in the running emit.
    const Case cases[] = {
        {"nothing", {"first", "second", "third", "first", "second", "third"}},
        {"connect a fourth", {"first", "second", "third", "first", "second", "third", "fourth"}},
        {"disconnect the second", {"first", "third", "first", "third"}},
        {"disconnect itself", {"first", "second", "third", "second", "third"}},
        {"disconnect all", {"first"}},
    };
    for (const Case& c : cases) {
        Signal<> signal;
        std::vector<std::string> calls;
        // Being optional, they can be captured by the first lambda before they are assigned.
        // Declared after signal, they are destroyed before it.
        std::optional<Connection> first, second, third, fourth;
        const std::string what = c.what;
        bool done = false;
        first = signal.Connect([&] {
            calls.push_back("first");
            // Limits the change to the first emit, so that the second shows its lasting effect.
            if (done) return;
            done = true;
            if (what == "connect a fourth") fourth = signal.Connect([&] { calls.push_back("fourth"); });
            if (what == "disconnect the second") second->Disconnect();
            // The lambda is still running here and reads its captures again on the next line, so
            // the callable has to outlive its own disconnection.
            if (what == "disconnect itself") first->Disconnect();
            if (what == "disconnect all") signal.DisconnectAll();
        });
        second = signal.Connect([&] { calls.push_back("second"); });
        third = signal.Connect([&] { calls.push_back("third"); });
        signal.Emit();
        signal.Emit();
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

}  // namespace
