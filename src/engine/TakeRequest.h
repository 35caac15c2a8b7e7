#pragma once

#include <atomic>

/** Takes a flag another thread raised to ask the audio thread for something: true once
    per raising. The plain load first keeps the audio thread off the locked exchange in
    the blocks where nothing is asked. */
inline bool takeRequest (std::atomic<bool>& flag) noexcept
{
    return flag.load (std::memory_order_relaxed) && flag.exchange (false);
}
