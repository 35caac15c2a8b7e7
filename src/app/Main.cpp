#include "app/KelvoraApplication.h"

START_JUCE_APPLICATION (KelvoraApplication)
