// A loop of virtual calls compiled apart from the classes it calls, so every call stays indirect.
#pragma once
#include <cstddef>

namespace game {
class IUpdateOptimizer;
}

namespace bench_support {

// Calls TickUpdate on each handler through its vtable. Defined in its own translation unit: the
// compiler sees neither the handlers' final types nor their bodies here, so it can neither guess the
// target and inline it nor drop the call.
void TickEach(game::IUpdateOptimizer* const* handlers, std::size_t count);

} // namespace bench_support
