#!/usr/bin/env python3
"""Writes alarm.wav, the sound of the alarm example: two tones, high and low,
a quarter of a second each, 8-bit mono at 8000 samples a second (about 4 KB).
Run it in this folder to make the file again: python3 make_alarm_wav.py"""

import math
import wave

RATE = 8000
TONES = [(880.0, 0.25), (660.0, 0.25)]  # (hertz, seconds)
FADE = 0.01  # seconds of fade in and out, so that no tone clicks


def tone(hertz, seconds):
    count = int(RATE * seconds)
    fade = int(RATE * FADE)
    samples = bytearray()
    for i in range(count):
        level = min(1.0, i / fade, (count - 1 - i) / fade)
        value = 0.6 * level * math.sin(2 * math.pi * hertz * i / RATE)
        samples.append(128 + round(127 * value))  # unsigned 8-bit
    return samples


with wave.open("alarm.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(1)
    out.setframerate(RATE)
    out.writeframes(b"".join(bytes(tone(h, s)) for h, s in TONES))
