#!/usr/bin/env python3
"""Prints how much energy a recording of single notes holds in its even harmonics against
its odd ones (2nd + 4th over 1st + 3rd, the median over its loud frames): near 0.28 for a
saw, near 0 for a square, whatever the note. Also prints the loud frames it used.
    harmonics.py <raw s16le mono file> <rate>"""
import cmath, math, struct, sys

N = 4096

def fft(x):
    n = len(x)
    if n == 1:
        return x
    even, odd = fft(x[0::2]), fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k], out[k + n // 2] = even[k] + t, even[k] - t
    return out

data = open(sys.argv[1], "rb").read()
rate = int(sys.argv[2])
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
window = [0.5 - 0.5 * math.cos(2 * math.pi * i / N) for i in range(N)]
ratios = []

for start in range(0, len(samples) - N, N // 2):
    frame = samples[start : start + N]
    if math.sqrt(sum(v * v for v in frame) / N) < 300:
        continue
    power = [abs(c) ** 2 for c in fft([v * w for v, w in zip(frame, window)])[: N // 2]]
    lo, hi = int(100 * N / rate), int(1000 * N / rate)
    f0 = max(range(lo, hi), key=lambda k: power[k])
    band = lambda h: sum(power[max(0, h * f0 - 3) : h * f0 + 4]) if h * f0 + 4 < N // 2 else 0.0
    odd = band(1) + band(3)
    if odd > 0:
        ratios.append((band(2) + band(4)) / odd)

ratios.sort()
print("%.4f %d" % (ratios[len(ratios) // 2] if ratios else -1.0, len(ratios)))
