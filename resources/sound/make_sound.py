#!/usr/bin/python3
"""Makes the installer's closing sound: a short bright chime, about 4 s.

A rising five-note arpeggio (C major with an added ninth) played on a
synthesised bell: each note is a handful of sine partials with their own
exponential decays, panned a little further right than the one before, plus
a soft cross-channel echo for width. Everything is computed from fixed
numbers, so every run writes the same bytes.

The file is a RIFF WAVE (PCM, 2 channels, 44100 Hz, 16-bit) whose "data"
chunk holds exactly 706,100 bytes, followed by a LIST/INFO chunk with the
title and credits, sized so that the whole file is exactly 707,838 bytes.

Usage: make_sound.py OUT.wav
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
CHANNELS = 2
BITS = 16
BLOCK = CHANNELS * BITS // 8              # 4 bytes per frame
DATA_BYTES = 706100                       # 176,525 frames, about 4.003 s
FILE_BYTES = 707838
LIST_BYTES = FILE_BYTES - 12 - (8 + 16) - (8 + DATA_BYTES)   # 1,694
PEAK = 0.55                               # loudest sample, as a share of full scale

# (start in seconds, frequency in Hz, loudness, pan -1 left .. +1 right)
NOTES = [
    (0.00, 523.25, 0.80, -0.45),   # C5
    (0.11, 659.26, 0.75, -0.20),   # E5
    (0.22, 783.99, 0.70, 0.05),    # G5
    (0.33, 1174.66, 0.55, 0.30),   # D6, the added ninth
    (0.50, 1046.50, 0.85, 0.10),   # C6, held out to the end
]
# Bell partials: (frequency ratio, loudness, decay time constant in seconds)
PARTIALS = [(1.0, 1.00, 1.10), (2.0, 0.30, 0.55), (3.01, 0.12, 0.30), (4.2, 0.05, 0.16)]
ATTACK = 0.004                             # seconds of fade-in, avoids a click
ECHO_DELAY, ECHO_GAIN = 0.13, 0.22


def synthesise(frames):
    left = [0.0] * frames
    right = [0.0] * frames
    for start, freq, loud, pan in NOTES:
        gain_l = loud * math.cos((pan + 1) * math.pi / 4)
        gain_r = loud * math.sin((pan + 1) * math.pi / 4)
        first = int(start * RATE)
        for i in range(first, frames):
            t = (i - first) / RATE
            env = min(1.0, t / ATTACK)
            v = 0.0
            for ratio, amp, tau in PARTIALS:
                v += amp * math.exp(-t / tau) * math.sin(2 * math.pi * freq * ratio * t)
            v *= env
            left[i] += v * gain_l
            right[i] += v * gain_r
    # A soft echo that swaps sides gives the chime some room.
    d = int(ECHO_DELAY * RATE)
    for i in range(frames - 1, d - 1, -1):
        left[i] += ECHO_GAIN * right[i - d]
        right[i] += ECHO_GAIN * left[i - d]
    # Fade the last half second to true silence so nothing is cut off.
    fade = int(0.5 * RATE)
    for k in range(fade):
        g = 0.5 * (1 + math.cos(math.pi * (k + 1) / fade))
        left[frames - fade + k] *= g
        right[frames - fade + k] *= g
    return left, right


def pcm_bytes(left, right):
    top = max(max(abs(x) for x in left), max(abs(x) for x in right))
    scale = PEAK * 32767 / top
    out = bytearray()
    for l, r in zip(left, right):
        out += struct.pack("<hh", int(round(l * scale)), int(round(r * scale)))
    return bytes(out)


def info_chunk(size):
    """LIST/INFO chunk of exactly `size` bytes, header included."""
    def sub(tag, text):
        data = text.encode("ascii") + b"\0"
        if len(data) % 2:
            data += b"\0"                      # keep every sub-chunk word-aligned
        return tag + struct.pack("<I", len(data)) + data

    body = b"INFO"
    body += sub(b"INAM", "Tallowin")
    body += sub(b"IPRD", "Tallowin Setup")
    body += sub(b"IART", "Corvane")
    body += sub(b"ICOP", "Corvane. Made for the Tallowin installer.")
    body += sub(b"IGNR", "Sound effect")
    body += sub(b"ISFT", "make_sound.py (Python, additive synthesis)")
    comment = ("Closing chime of the Tallowin installer: a rising C major arpeggio "
               "with an added ninth, played on a synthesised bell and left to ring out. "
               "Remake it with make_sound.py; the output is the same on every run.")
    room = size - 8 - len(body) - 8           # bytes left for the comment's data
    data = comment.encode("ascii") + b"\0"
    if room < len(data) or room % 2:
        raise SystemExit("make_sound: INFO texts do not fit %d bytes" % size)
    body += b"ICMT" + struct.pack("<I", room) + data + b"\0" * (room - len(data))
    chunk = b"LIST" + struct.pack("<I", len(body)) + body
    assert len(chunk) == size
    return chunk


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sound.py OUT.wav")
    out = sys.argv[1]
    frames = DATA_BYTES // BLOCK
    assert frames * BLOCK == DATA_BYTES
    samples = pcm_bytes(*synthesise(frames))
    assert len(samples) == DATA_BYTES

    fmt = struct.pack("<HHIIHH", 1, CHANNELS, RATE, RATE * BLOCK, BLOCK, BITS)
    body = (b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", DATA_BYTES) + samples
            + info_chunk(LIST_BYTES))
    blob = b"RIFF" + struct.pack("<I", len(body)) + body
    if len(blob) != FILE_BYTES:
        sys.exit("make_sound: %d bytes, expected %d" % (len(blob), FILE_BYTES))

    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(blob)

    # Read it back the way a player would.
    with wave.open(out, "rb") as w:
        ok = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()) \
            == (CHANNELS, BITS // 8, RATE, frames)
    if not ok or os.path.getsize(out) != FILE_BYTES:
        sys.exit("make_sound: %s does not read back as written" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
