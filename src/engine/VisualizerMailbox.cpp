#include "engine/VisualizerMailbox.h"

VisualizerMailbox::VisualizerMailbox()
    : reports (new VisualizerReport[(size_t) capacity])
{
}

void VisualizerMailbox::post (const VisualizerReport& report) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 > 0)
        reports[(size_t) scope.startIndex1] = report;
    else if (scope.blockSize2 > 0)
        reports[(size_t) scope.startIndex2] = report;
    else
        overflowed.store (true, std::memory_order_relaxed);
}
