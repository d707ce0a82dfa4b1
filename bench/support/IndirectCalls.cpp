/*
 * Calls handlers in array order; a count of zero reads no pointer.
 */
#include "IndirectCalls.h"
#include "game/core/UpdateOptimizer.h"

namespace bench_support {

void TickEach(game::IUpdateOptimizer* const* handlers, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) handlers[i]->TickUpdate();
}

} // namespace bench_support
