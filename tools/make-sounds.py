#!/usr/bin/env python3
"""Synthesises the game's short sound effects into assets/sounds/ (16-bit mono WAV).

Run from anywhere: python3 tools/make-sounds.py. The output is deterministic, so the committed
files change only when this script does.
"""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds"))


def tone(freq, seconds, volume=0.5, attack=0.004, decay=8.0, harmonics=((1, 1.0),), glide=0.0):
    """A plucked tone: fast attack, exponential decay, a few harmonics, optional pitch glide."""
    n = int(RATE * seconds)
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq * (1 + glide * t / seconds)
        env = min(1.0, t / attack) * math.exp(-decay * t)
        # A short fade at the very end so no sample is cut off mid-wave (no click).
        env *= min(1.0, (n - i) / (RATE * 0.004))
        s = 0.0
        for k, (mult, amp) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            s += amp * math.sin(phase[k])
        out.append(volume * env * s / sum(a for _, a in harmonics))
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def concat(*parts):
    return [s for p in parts for s in p]


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        peak = max(1e-9, max(abs(s) for s in samples))
        gain = min(1.0, 0.9 / peak)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))
    print(path, len(samples) / RATE, "s")


def main():
    os.makedirs(OUT, exist_ok=True)
    soft = ((1, 1.0), (2, 0.25), (3, 0.08))
    # A button press: a very short, bright tick.
    write("click", tone(1800, 0.045, volume=0.35, attack=0.001, decay=90, harmonics=((1, 1.0), (2.7, 0.3))))
    # A digit placed: a soft wooden knock.
    write("digit", tone(660, 0.12, volume=0.5, decay=35, harmonics=soft))
    # A pencil note: lighter and higher than a digit.
    write("note", tone(1320, 0.08, volume=0.3, decay=50, harmonics=((1, 1.0), (2, 0.15))))
    # Pencil mode on rises, off falls.
    write("pencil_on", concat(tone(880, 0.06, 0.35, decay=40, harmonics=soft), tone(1175, 0.09, 0.35, decay=30, harmonics=soft)))
    write("pencil_off", concat(tone(1175, 0.06, 0.35, decay=40, harmonics=soft), tone(880, 0.09, 0.35, decay=30, harmonics=soft)))
    # The win: a rising major arpeggio ending on a held chord.
    notes = [523.25, 659.25, 783.99]
    arpeggio = concat(*[concat(tone(f, 0.11, 0.45, decay=12, harmonics=soft)) for f in notes])
    chord = mix(*[tone(f * 2, 0.7, 0.3, decay=4, harmonics=soft) for f in notes])
    write("win", concat(arpeggio, chord, silence(0.02)))


if __name__ == "__main__":
    main()
