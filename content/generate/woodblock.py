"""The metronome's click, Audio/Woodblock.wav: a woodblock-like
knock made of four decaying resonances and a 2 ms noise burst, 120 ms of 16-bit mono at
44.1 kHz, peaking at 0.9. Deterministic: the same bytes on every run."""

import io
import math
import struct
import wave

RATE = 44100
LENGTH = int(0.120 * RATE)
PEAK = 0.9

# (frequency Hz, amplitude, decay time constant s): a hollow block's main mode and its
# inharmonic partners, the higher ones dying faster.
MODES = [(880.0, 1.0, 0.035), (1830.0, 0.5, 0.018), (2760.0, 0.25, 0.010), (4100.0, 0.12, 0.006)]


def noise():
    state = 12345
    while True:
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1.0


def render():
    source = noise()
    samples = []
    for i in range(LENGTH):
        t = i / RATE
        attack = min(1.0, i / (0.0005 * RATE))          # half a millisecond: a knock, not a click
        tone = sum(a * math.exp(-t / d) * math.sin(2 * math.pi * f * t) for f, a, d in MODES)
        burst = 0.3 * next(source) * math.exp(-t / 0.002)
        samples.append(attack * (tone + burst))
    top = max(abs(s) for s in samples)
    return [s * PEAK / top for s in samples]


def wav_bytes():
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in render()))
    return buffer.getvalue()
