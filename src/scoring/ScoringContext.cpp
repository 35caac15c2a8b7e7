#include "scoring/ScoringContext.h"

#include <cstdlib>

int ScoringContext::detentPosition (int paramIndex, float value) const
{
    const auto list = getFixedValues (paramIndex);

    for (int i = 0; i < list.size; ++i)
        if (list.values[i] == value)
            return i;

    return list.size;
}

int ScoringContext::detentDistance (int paramIndex, float a, float b) const
{
    return std::abs (detentPosition (paramIndex, a) - detentPosition (paramIndex, b));
}
