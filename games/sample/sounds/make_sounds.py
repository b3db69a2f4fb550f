#!/usr/bin/env python3
"""Synthesises the sample game's sounds.

  make_sounds.py      writes coin.wav and music.ogg beside this script

- coin.wav: a 0.2 s chime (two quick rising notes, each dying away),
  22,050 Hz 16-bit mono PCM. The game plays it when the walker collects a
  coin and when Space changes the walker's tint.
- music.ogg: an 8 s tune (a bass line under an arpeggio, 120 beats a
  minute) that ends where it began, so that it loops without a seam;
  synthesised as 22,050 Hz mono and encoded with oggenc (Debian package
  vorbis-tools) at quality 1.

Made for the project; the sounds are under the project's licence. Only the
Python standard library and oggenc are needed.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def note(frequency):
    """The frequency of a note name such as 'A4' or 'C#5' (A4 = 440 Hz)."""
    names = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}
    semitone = names[frequency[0]]
    rest = frequency[1:]
    if rest.startswith('#'):
        semitone += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


def tone(samples, start, length, frequency, level, decay, harmonics=(1.0,)):
    """Adds a tone with a short attack and an exponential decay, ending at 0."""
    count = int(length * RATE)
    first = int(start * RATE)
    attack = int(0.005 * RATE)
    release = int(0.01 * RATE)
    for i in range(count):
        t = i / RATE
        envelope = math.exp(-t / decay)
        if i < attack:
            envelope *= i / attack
        if i > count - release:
            envelope *= (count - i) / release
        value = sum(h * math.sin(2 * math.pi * frequency * (n + 1) * t) for n, h in enumerate(harmonics))
        samples[first + i] += level * envelope * value


def write_wav(path, samples):
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frames = b''.join(struct.pack('<h', max(-32767, min(32767, round(s * 32767)))) for s in samples)
        out.writeframes(frames)


def coin():
    samples = [0.0] * int(0.2 * RATE)
    tone(samples, 0.0, 0.07, note('B5'), 0.35, 0.05, (1.0, 0.3))
    tone(samples, 0.06, 0.14, note('E6'), 0.4, 0.06, (1.0, 0.3))
    return samples


def music():
    beat = 0.5
    samples = [0.0] * int(16 * beat * RATE)
    # Four bars of four beats: C, A minor, F, G.
    chords = [('C3', ['C4', 'E4', 'G4', 'C5']), ('A2', ['A3', 'C4', 'E4', 'A4']),
              ('F2', ['F3', 'A3', 'C4', 'F4']), ('G2', ['G3', 'B3', 'D4', 'G4'])]
    for bar, (bass, arpeggio) in enumerate(chords):
        start = bar * 4 * beat
        for b in range(4):
            tone(samples, start + b * beat, beat, note(bass), 0.22, 0.4, (1.0, 0.5, 0.25))
        for step in range(8):
            name = arpeggio[step % 4] if step < 4 else arpeggio[3 - step % 4]
            tone(samples, start + step * beat / 2, beat / 2, note(name), 0.16, 0.15, (1.0, 0.2))
    return samples


def main():
    write_wav(os.path.join(HERE, 'coin.wav'), coin())
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'music.wav')
        write_wav(source, music())
        subprocess.run(['oggenc', '--quiet', '-q', '1', '-o', os.path.join(HERE, 'music.ogg'), source], check=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
