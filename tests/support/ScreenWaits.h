#pragma once

#include "video/MyVideoComponent.h"

/** How long a test waits for a screen that shows a video: the player's own pre-roll limit, which
    the thread sanitizer's build stretches, and the screen's load around it. */
constexpr int videoScreenWaitMs = MyVideoComponent::defaultPrerollTimeoutMs + 20000;
