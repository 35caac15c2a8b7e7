"""Synthesised sounds (16-bit mono WAV) and MIDI phrases (format 1: a tempo track and
one note track). Everything is computed, so the same definition gives the same bytes."""

import io
import math
import struct
import wave

RATE = 22050


def _noise(seed):
    state = seed
    while True:
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1.0


def tones(notes, length, peak=0.8, brightness=0.35, noise=0.0, seed=1):
    """Sums decaying tones. Each note is (start s, frequency Hz, decay time constant s,
    amplitude); `brightness` adds the second and third harmonic, `noise` a short burst
    at each onset (a clap or a knock). Normalised to `peak`."""
    count = int(length * RATE)
    samples = [0.0] * count
    source = _noise(seed)
    for start, freq, decay, amp in notes:
        first = int(start * RATE)
        for i in range(first, count):
            t = (i - first) / RATE
            env = amp * math.exp(-t / decay) * min(1.0, t / 0.004)
            if env < 1e-5 and t > 0.01:
                break
            phase = 2 * math.pi * freq * t
            value = math.sin(phase) + brightness * (0.5 * math.sin(2 * phase) + 0.25 * math.sin(3 * phase))
            if noise:
                value += noise * next(source) * math.exp(-t / 0.012)
            samples[i] += env * value
    # A short fade keeps the end free of a click.
    fade = int(0.02 * RATE)
    for k in range(fade):
        samples[count - 1 - k] *= k / fade
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def wav_bytes(samples, rate=RATE):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples))
    return buffer.getvalue()


def _semitones(base, *steps):
    return [base * 2 ** (s / 12) for s in steps]


def _arpeggio(freqs, spacing, decay, last_decay=None):
    notes = [(i * spacing, f, decay, 1.0) for i, f in enumerate(freqs)]
    if last_decay:
        start, f, _, a = notes[-1]
        notes[-1] = (start, f, last_decay, a)
    return notes


# The response sounds: what each tells the learner, as tones.
RESPONSES = {
    # 0 stars: a low falling pair, "not yet".
    "stars0.wav": tones([(0, 220, 0.12, 1), (0.16, 165, 0.25, 1)], 0.6),
    # 1 to 3 stars: one, two or three rising notes of a major chord.
    "stars1.wav": tones(_arpeggio(_semitones(440, 0), 0.12, 0.2), 0.5),
    "stars2.wav": tones(_arpeggio(_semitones(440, 0, 4), 0.12, 0.2), 0.6),
    "stars3.wav": tones(_arpeggio(_semitones(523.25, 0, 4, 7), 0.1, 0.18, 0.4), 0.8),
    "quizCorrect.wav": tones(_arpeggio([660, 880], 0.09, 0.15), 0.45),
    # A dull buzz: bright low tone.
    "quizIncorrect.wav": tones([(0, 150, 0.2, 1)], 0.45, brightness=1.2),
    "finishFail.wav": tones(_arpeggio(_semitones(392, 0, -3, -7), 0.15, 0.25), 0.9),
    "finishPass.wav": tones(_arpeggio(_semitones(392, 0, 4, 7), 0.13, 0.25, 0.5), 1.0),
    "finish100.wav": tones(_arpeggio(_semitones(392, 0, 4, 7, 12), 0.11, 0.25, 0.6), 1.2),
    # A fanfare and, for the certificate, a held chord that swells out.
    "milestone.wav": tones(_arpeggio(_semitones(349.23, 0, 0, 7, 12), 0.12, 0.2, 0.6), 1.2),
    "certificate.wav": tones([(0, f, 0.6, 1) for f in _semitones(261.63, 0, 4, 7, 12)], 1.4),
}

# The first generation's responses were applause: 0 to 3 claps.
OLD_RESPONSES = {
    "Response%dStars.mp3" % n: tones([(i * 0.14, 1200, 0.03, 1) for i in range(max(n, 1))],
                                     0.25 + 0.14 * max(n, 1), brightness=0, noise=3.0 if n else 0.5, seed=7 + n)
    for n in range(4)
}


def _var(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def _track(events):
    """events: (tick, bytes) sorted; ends with end-of-track at the last tick."""
    body = bytearray()
    last = 0
    for tick, data in events:
        body += _var(tick - last) + data
        last = tick
    body += _var(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


PPQ = 480


def midi_bytes(bpm, notes, channel=0):
    """A format-1 file: track 0 holds the tempo and a 4/4 time signature, track 1 the
    notes, given as (start beat, length in beats, note, velocity)."""
    tempo = int(round(60000000 / bpm))
    conductor = _track([(0, b"\xff\x58\x04\x04\x02\x18\x08"),
                        (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big"))])
    events = []
    for start, length, note, velocity in notes:
        on = int(round(start * PPQ))
        off = int(round((start + length) * PPQ))
        events.append((off, 0, bytes([0x80 | channel, note, 0])))
        events.append((on, 1, bytes([0x90 | channel, note, velocity])))
    events.sort(key=lambda e: (e[0], e[1], e[2][1]))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ)
    return header + conductor + _track([(tick, data) for tick, _, data in events])
