#pragma once

#include "patch/ParamIndex.h"

#include <cmath>

/** Small helpers shared by the scorer's passes. Thresholds stay double constants compared
    with the float widened to double; arithmetic is single precision unless cast. */
namespace ScorerMath
{
    /** Truncation toward zero, as buttons and combo boxes are tested; values beyond an int
        (which no control holds) count as 0 instead of overflowing. */
    inline int whole (float v) noexcept   { return (v > -1.0e9f && v < 1.0e9f) ? (int) v : 0; }

    inline bool isOn (float v) noexcept   { return whole (v) != 0; }

    /** |a - b| taken in single precision, below a double tolerance. */
    inline bool near (float a, float b, double tolerance) noexcept   { return std::abs (a - b) < tolerance; }

    inline bool isOneOf (float v, float a, float b) noexcept   { return v == a || v == b; }
}
