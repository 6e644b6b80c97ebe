#!/usr/bin/env python3
"""Writes the slider tick: a 30 ms click of a 2.4 kHz tone and a little noise, decaying fast.

Usage: make_tick.py OUT.wav  (the committed file is app/services_system/assets/audio/tick.wav)
"""
import math
import random
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.030


def main(path):
    rng = random.Random(73)  # fixed, so the file is the same on every run
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        t = i / RATE
        envelope = math.exp(-t / 0.004)
        sample = 0.7 * math.sin(2 * math.pi * 2400 * t) + 0.3 * (rng.random() * 2 - 1)
        frames += struct.pack('<h', int(max(-1.0, min(1.0, sample * envelope)) * 0.8 * 32767))
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == '__main__':
    main(sys.argv[1])
