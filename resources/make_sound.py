#!/usr/bin/env python3
"""Writes sound.wav, the completion chime: two soft bell tones, mono 16-bit 22050 Hz."""
import math
import struct
import sys
import wave

RATE = 22050


def bell(freq, start, length, total):
    out = [0.0] * total
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.005)
        decay = math.exp(-t * 5.0)
        # a little of the octave and twelfth gives the tone its bell colour
        v = (math.sin(2 * math.pi * freq * t)
             + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
             + 0.12 * math.sin(2 * math.pi * 3 * freq * t))
        if first + i < total:
            out[first + i] = v * attack * decay
    return out


def main(path):
    total = int(0.9 * RATE)
    a = bell(880.0, 0.0, 0.9, total)
    b = bell(1318.5, 0.14, 0.76, total)
    mix = [x + y for x, y in zip(a, b)]
    peak = max(abs(v) for v in mix)
    frames = b"".join(struct.pack("<h", int(v / peak * 0.6 * 32767)) for v in mix)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sound.wav")
