#pragma once

/** What the on-screen wheels need of the synth: their moves, handed to the audio
    thread's next block. Message thread only. */
class WheelInput
{
public:
    virtual ~WheelInput() = default;

    /** The pitch wheel: every voice bends (0 to 16383, centre 8192). */
    virtual void postPitchWheel (int value) noexcept = 0;

    /** A controller value (the mod wheel is controller 1); only the latest value of
        each controller is kept. */
    virtual void postControllerValue (int controller, int value) noexcept = 0;
};
