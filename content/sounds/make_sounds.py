#!/usr/bin/env python3
"""Synthesises the game's sounds into this folder: 16-bit mono 22050 Hz WAV files.

Standard library only, and deterministic: every sound draws from its own seeded generator, so running
it again writes the same files byte for byte. Run from anywhere:

    python3 content/sounds/make_sounds.py            # writes every sound
    python3 content/sounds/make_sounds.py meow purr  # only those

Loops (purr, shower, music, house_music, clock, birds, fridge) are made seamless by filtering their noise circularly and by folding any
tail that rings past the loop point back onto its start.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi
HERE = os.path.dirname(os.path.abspath(__file__))


# ----------------------------------------------------------------------------- building blocks

def seconds(n):
    return int(round(n * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def mix_into(out, part, start=0, gain=1.0, wrap=False):
    """Adds `part` into `out` from sample `start`; with `wrap`, what runs past the end goes to the front."""
    n = len(out)
    for i, x in enumerate(part):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        out[j] += x * gain


class Biquad:
    """Second-order filter (the usual audio-cookbook forms); `set` may be called per sample for sweeps."""

    def __init__(self, kind, freq, q):
        self.kind = kind
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(freq, q)

    def set(self, freq, q):
        freq = min(max(freq, 10.0), RATE * 0.45)
        w = TAU * freq / RATE
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / (2.0 * q)
        if self.kind == "low":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "high":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        else:  # band pass, 0 dB at the centre
            b0, b1, b2 = alpha, 0.0, -alpha
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cw / a0, (1 - alpha) / a0

    def __call__(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filtered(samples, *filters, circular=False):
    """Runs samples through filters in series. `circular` runs it twice and keeps the second pass, so
    the filter state at the start continues from the end: the result loops without a seam."""
    passes = 2 if circular else 1
    out = samples
    for f in filters:
        result = None
        for _ in range(passes):
            result = [f(x) for x in out]
        out = result
    return out


def envelope(n, attack, release, hold_level=1.0, curve=2.0):
    """Rises over `attack` s, holds, falls over the last `release` s."""
    a, r = max(1, seconds(attack)), max(1, seconds(release))
    env = []
    for i in range(n):
        if i < a:
            v = (i / a) ** (1.0 / curve)
        elif i >= n - r:
            v = ((n - i) / r) ** curve
        else:
            v = 1.0
        env.append(v * hold_level)
    return env


def smoothstep(a, b, t):
    t = min(max((t - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def curve_at(points, t):
    """Piecewise smooth interpolation through (t, value) points."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * smoothstep(t0, t1, t)
    return points[-1][1]


def note_hz(name):
    """'A4' = 440 Hz; sharps as 'C#5'."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]] + (1 if "#" in name else 0) + 12 * (int(name[-1]) - 4)
    return 440.0 * 2.0 ** (semis / 12.0)


def partials_tone(freq, duration, partials, attack=0.005, fade=0.01):
    """A sum of sine partials, each (ratio, amplitude, decay time in s); decaying, bell- or pluck-like.
    The last `fade` seconds fade out so nothing stops mid-wave."""
    n = seconds(duration)
    out = [0.0] * n
    a = max(1, seconds(attack))
    for ratio, amp, decay in partials:
        f = freq * ratio
        if f >= RATE / 2:
            continue
        step = TAU * f / RATE
        k = math.exp(-1.0 / (decay * RATE))
        level = amp
        for i in range(n):
            out[i] += level * math.sin(step * i)
            level *= k
    for i in range(min(a, n)):
        out[i] *= i / a
    f = min(n, max(1, seconds(fade)))
    for i in range(f):
        out[n - 1 - i] *= i / f
    return out


def fade_in(samples, duration=0.001):
    """Ramps the first `duration` seconds up from silence, so a hit starts without a click."""
    n = min(len(samples), max(1, seconds(duration)))
    for i in range(n):
        samples[i] *= i / n
    return samples


def normalise(samples, peak):
    top = max(abs(x) for x in samples) or 1.0
    return [x * peak / top for x in samples]


def write(name, samples, peak):
    samples = normalise(samples, peak)
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, x)) * 32767))) for x in samples)
    path = os.path.join(HERE, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    print(f"{name}.wav  {len(samples) / RATE:.3f} s")


# ----------------------------------------------------------------------------- the sounds

ROLLOFF = [0.0] + [k ** -0.75 for k in range(1, 64)]


def meow_voice(seed, dur, pitch, formants, env_points, hum=0.16, breath=0.25):
    """A voiced source following the `pitch` curve (time fraction, Hz) through three formant filters
    moving along `formants` (time fraction, F1, F2, F3), opening from a closed-mouth hum that lasts
    until `hum` of the way through, under the loudness curve `env_points`."""
    rng = random.Random(seed)
    n = seconds(dur)
    f1 = [(p[0], p[1]) for p in formants]
    f2 = [(p[0], p[2]) for p in formants]
    f3 = [(p[0], p[3]) for p in formants]
    bands = [Biquad("band", 600, 5.0), Biquad("band", 1800, 8.0), Biquad("band", 3600, 10.0)]
    gains = [1.0, 0.75, 0.3]
    nasal = Biquad("low", 900, 0.7)
    phase = 0.0
    vib_phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        vib_phase += TAU * 6.0 / RATE
        f0 = curve_at(pitch, t) * (1.0 + 0.012 * math.sin(vib_phase)) * (1.0 + 0.004 * (rng.random() - 0.5))
        phase += TAU * f0 / RATE
        # Band-limited glottal-like source: harmonics falling off gently, so the formants have
        # something to shape above the fundamental.
        src = 0.0
        k = 1
        while k * f0 < RATE * 0.45:
            src += math.sin(k * phase) * ROLLOFF[k]
            k += 1
        src += breath * (rng.random() * 2 - 1)
        if i % 16 == 0:
            bands[0].set(curve_at(f1, t), 5.0)
            bands[1].set(curve_at(f2, t), 8.0)
            bands[2].set(curve_at(f3, t), 10.0)
        voiced = sum(g * b(src) for g, b in zip(gains, bands))
        # The closed-mouth onset is a muffled hum before the vowel opens.
        closed = 1.0 - smoothstep(0.02, hum, t)
        y = voiced * (1.0 - 0.7 * closed) + nasal(src) * 0.35 * closed
        out.append(y)
    env = [curve_at(env_points, i / n) for i in range(n)]
    return [x * e for x, e in zip(out, env)]


def meow():
    """A voiced source gliding up then down in pitch, through formants that open from a nasal 'm-i'
    to an open 'a' and close to 'ow'."""
    # (time fraction, F1, F2, F3) in Hz: a small animal's vocal tract puts them high.
    return meow_voice(1, 0.62, [(0.0, 560.0), (0.30, 820.0), (0.62, 700.0), (1.0, 470.0)],
                      [(0.0, 500, 1700, 3600), (0.22, 1050, 2100, 3900), (0.55, 950, 1700, 3500), (1.0, 560, 1000, 3000)],
                      [(0.0, 0.0), (0.06, 0.55), (0.25, 1.0), (0.7, 0.85), (1.0, 0.0)])


def meow2():
    """A short, bright 'mew': quick up, high, straight into a closed 'ew'."""
    return meow_voice(11, 0.34, [(0.0, 780.0), (0.35, 1050.0), (1.0, 820.0)],
                      [(0.0, 600, 1900, 3800), (0.3, 1150, 2400, 4100), (1.0, 700, 1500, 3300)],
                      [(0.0, 0.0), (0.08, 0.7), (0.3, 1.0), (0.75, 0.7), (1.0, 0.0)], hum=0.1, breath=0.2)


def meow3():
    """A long, low, asking 'mrrraow': starts low, rises late and falls away slowly."""
    return meow_voice(12, 0.95, [(0.0, 420.0), (0.25, 480.0), (0.55, 700.0), (0.8, 560.0), (1.0, 380.0)],
                      [(0.0, 450, 1400, 3300), (0.3, 800, 1700, 3500), (0.6, 1000, 1900, 3700), (1.0, 520, 900, 2900)],
                      [(0.0, 0.0), (0.1, 0.5), (0.45, 0.9), (0.62, 1.0), (0.85, 0.6), (1.0, 0.0)], hum=0.25, breath=0.3)


def meow4():
    """Two chirped notes, 'mrr-ow', the way a cat greets someone: a short rise, a dip, a falling call."""
    first = meow_voice(13, 0.2, [(0.0, 600.0), (1.0, 900.0)],
                       [(0.0, 550, 1800, 3600), (1.0, 1000, 2100, 3900)],
                       [(0.0, 0.0), (0.2, 0.8), (0.7, 0.7), (1.0, 0.0)], hum=0.3, breath=0.2)
    second = meow_voice(14, 0.46, [(0.0, 880.0), (0.3, 760.0), (1.0, 500.0)],
                        [(0.0, 1100, 2200, 3900), (0.5, 950, 1700, 3500), (1.0, 560, 1000, 3000)],
                        [(0.0, 0.0), (0.1, 1.0), (0.6, 0.8), (1.0, 0.0)], hum=0.06, breath=0.25)
    out = silence(0.72)
    mix_into(out, first, 0)
    mix_into(out, second, seconds(0.24))
    return out


def purr():
    """Low rumbling noise pulsed at 25 Hz, louder breathing out than in; one breath per loop."""
    rng = random.Random(2)
    n = seconds(1.0)
    noise = [rng.random() * 2 - 1 for _ in range(n)]
    rumble = filtered(noise, Biquad("low", 220, 0.9), Biquad("low", 320, 0.7), circular=True)
    out = []
    for i in range(n):
        t = i / RATE
        # 25 pulses per second (a whole number per loop, so the loop point falls between pulses).
        pulse = abs(math.sin(math.pi * 25.0 * t)) ** 3
        breath = 0.55 + 0.45 * (0.5 - 0.5 * math.cos(TAU * t))  # out-breath peaks mid-loop
        tone = 0.35 * math.sin(TAU * 50.0 * t)  # the throat's own hum under the noise
        out.append((rumble[i] * 4.0 + tone) * pulse * breath)
    return out


def click():
    """A short soft tock: two damped tones and a tiny filtered transient, 40 ms."""
    rng = random.Random(3)
    n = seconds(0.04)
    body = partials_tone(1900.0, 0.04, [(1.0, 1.0, 0.006), (1.85, 0.5, 0.004)], attack=0.0008)
    tick = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("band", 4200, 1.5))
    return [body[i] + tick[i] * math.exp(-i / (0.002 * RATE)) * 0.6 for i in range(n)]


BELL = [(1.0, 1.0, 0.32), (2.0, 0.45, 0.22), (2.76, 0.3, 0.14), (5.4, 0.12, 0.07), (8.93, 0.05, 0.04)]


def chime():
    """A rising arpeggio of bell tones: C6 E6 G6 C7."""
    out = silence(0.85)
    for k, name in enumerate(["C6", "E6", "G6", "C7"]):
        tone = partials_tone(note_hz(name), 0.85 - 0.09 * k, BELL, attack=0.002, fade=0.15)
        mix_into(out, tone, seconds(0.09 * k), gain=0.8 if k < 3 else 1.0)
    return out


def fail():
    """Two notes falling, G4 then D#4, soft and reedy, the second sagging in pitch."""
    out = silence(0.75)
    for start, dur, name, sag in [(0.0, 0.26, "G4", 0.0), (0.24, 0.5, "D#4", 0.06)]:
        n = seconds(dur)
        f = note_hz(name)
        env = envelope(n, 0.015, 0.2)
        lp = Biquad("low", 1400, 0.8)
        phase = 0.0
        tone = []
        for i in range(n):
            t = i / n
            freq = f * (1.0 - sag * t * t) * (1.0 + 0.008 * math.sin(TAU * 5.0 * i / RATE))
            phase += TAU * freq / RATE
            x = sum(math.sin(k * phase) / k for k in (1, 3, 5, 7))  # hollow, square-like
            tone.append(lp(x) * env[i])
        mix_into(out, tone, seconds(start))
    return out


def whoosh():
    """Noise through a band pass sweeping up then back down, swelling and fading."""
    rng = random.Random(4)
    n = seconds(0.55)
    bp = Biquad("band", 300, 1.2)
    bp2 = Biquad("band", 300, 1.2)
    out = []
    for i in range(n):
        t = i / n
        if i % 8 == 0:
            fc = curve_at([(0.0, 250), (0.45, 2600), (1.0, 500)], t)
            bp.set(fc, 1.2)
            bp2.set(fc, 1.2)
        x = bp2(bp(rng.random() * 2 - 1))
        out.append(x * math.sin(math.pi * t) ** 1.5)
    return out


def coin():
    """The classic pickup: a quick B5 then a ringing E6, bright and slightly square."""
    out = silence(0.42)
    square = [(1.0, 1.0, 0.25), (3.0, 0.33, 0.12), (5.0, 0.2, 0.07), (7.0, 0.12, 0.05)]
    mix_into(out, partials_tone(note_hz("B5"), 0.075, square, attack=0.002), 0)
    mix_into(out, partials_tone(note_hz("E6"), 0.34, square, attack=0.002), seconds(0.07))
    return out


def thump():
    """A kick: a sine dropping from 150 Hz to 45 Hz with a fast decay and a soft click on top."""
    rng = random.Random(5)
    n = seconds(0.35)
    phase = 0.0
    lp = Biquad("low", 2500, 0.7)
    out = []
    for i in range(n):
        t = i / RATE
        freq = 45.0 + 105.0 * math.exp(-t / 0.035)
        phase += TAU * freq / RATE
        body = math.sin(phase) * math.exp(-t / 0.11)
        hit = lp(rng.random() * 2 - 1) * math.exp(-t / 0.004) * 0.5
        out.append(body + hit)
    fade = seconds(0.02)
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


def swipe():
    """A paw cutting the air: a short, high swish of noise whose band sweeps down fast."""
    rng = random.Random(21)
    n = seconds(0.22)
    bp = Biquad("band", 3000, 1.5)
    out = []
    for i in range(n):
        t = i / n
        if i % 8 == 0:
            bp.set(curve_at([(0.0, 4200), (0.4, 2600), (1.0, 1200)], t), 1.5)
        x = bp(rng.random() * 2 - 1)
        out.append(x * curve_at([(0.0, 0.0), (0.18, 1.0), (0.5, 0.6), (1.0, 0.0)], t))
    return out


def clink():
    """A mug landing on a hard floor: the bright ring of thick china, a knock under it and a tiny rattle."""
    rng = random.Random(22)
    out = partials_tone(2350.0, 0.45, [(1.0, 0.8, 0.09), (1.47, 0.5, 0.06), (2.09, 0.35, 0.04), (2.96, 0.2, 0.03)],
                        attack=0.0008)
    knock = partials_tone(320.0, 0.08, [(1.0, 1.0, 0.018), (2.3, 0.4, 0.01)], attack=0.0005)
    mix_into(out, knock, 0, gain=0.9)
    # It settles with a second, smaller clink as it rocks on its rim.
    mix_into(out, partials_tone(2390.0, 0.2, [(1.0, 0.5, 0.05), (1.47, 0.3, 0.03)], attack=0.0008), seconds(0.09),
             gain=0.45)
    tick = filtered([rng.random() * 2 - 1 for _ in range(seconds(0.01))], Biquad("high", 3000, 0.7))
    mix_into(out, [x * 0.5 for x in tick], 0)
    return fade_in(out)


def clack():
    """A pen or a plastic toy on a wooden floor: a dry, hollow double tap."""
    rng = random.Random(23)
    out = silence(0.2)
    for start, gain in ((0.0, 1.0), (0.055, 0.45)):
        tap = partials_tone(1250.0, 0.06, [(1.0, 1.0, 0.012), (2.7, 0.5, 0.007), (4.1, 0.25, 0.004)], attack=0.0005)
        noise = filtered([rng.random() * 2 - 1 for _ in range(seconds(0.02))], Biquad("band", 3500, 1.2))
        for i in range(len(noise)):
            tap[i] += noise[i] * math.exp(-i / (0.003 * RATE)) * 0.6
        mix_into(out, tap, seconds(start), gain=gain)
    return fade_in(out)


def thud():
    """A plant pot landing: a dull low knock of earthenware with a crumble of soil after it."""
    rng = random.Random(24)
    n = seconds(0.4)
    lp = Biquad("low", 900, 0.7)
    soil = Biquad("band", 2200, 0.9)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / RATE
        freq = 90.0 + 130.0 * math.exp(-t / 0.02)
        phase += TAU * freq / RATE
        body = math.sin(phase) * math.exp(-t / 0.07)
        knock = lp(rng.random() * 2 - 1) * math.exp(-t / 0.012)
        crumble = soil(rng.random() * 2 - 1) * (0.25 * math.exp(-((t - 0.09) / 0.06) ** 2)) * (rng.random() < 0.3)
        out.append(body + knock * 0.8 + crumble)
    fade = seconds(0.03)
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


def shower():
    """Running water: bright, steady noise with a slow wobble and scattered droplets; 2 s loop."""
    rng = random.Random(6)
    n = seconds(2.0)
    hiss = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("high", 900, 0.7), Biquad("low", 7000, 0.7),
                    circular=True)
    body = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("band", 2500, 0.8), circular=True)
    out = []
    for i in range(n):
        t = i / RATE
        # Wobbles with whole cycles per loop, so the loop point matches.
        wobble = 1.0 + 0.12 * math.sin(TAU * 1.5 * t) + 0.08 * math.sin(TAU * 3.5 * t + 1.0)
        out.append((hiss[i] * 0.7 + body[i] * 1.2) * wobble)
    # Droplets: short bright blips at random places, wrapped around the loop point.
    for _ in range(60):
        f = rng.uniform(1800, 4500)
        blip = partials_tone(f, 0.03, [(1.0, 1.0, 0.006)], attack=0.0005)
        mix_into(out, blip, rng.randrange(n), gain=rng.uniform(0.15, 0.45), wrap=True)
    return out


def music():
    """A gentle 16 s loop at 120 bpm: soft electric-piano chords, a round bass, a marimba tune and a
    quiet shaker. Eight bars: C Am F G C Am Dm G."""
    rng = random.Random(7)
    beat = 0.5
    bars = 8
    length = bars * 4 * beat
    out = silence(length)

    def at(bar, b):
        return seconds((bar * 4 + b) * beat)

    chords = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4"),
              ("C4", "E4", "G4"), ("A3", "C4", "E4"), ("D4", "F4", "A4"), ("G3", "B3", "D4")]
    roots = ["C3", "A2", "F2", "G2", "C3", "A2", "D3", "G2"]
    piano = [(1.0, 1.0, 1.2), (2.0, 0.28, 0.5), (3.0, 0.08, 0.3), (4.0, 0.03, 0.2)]
    for bar, chord in enumerate(chords):
        for b in (0, 2):
            for k, name in enumerate(chord):
                tone = partials_tone(note_hz(name), 2.2, piano, attack=0.02 + 0.008 * k)
                mix_into(out, tone, at(bar, b) + seconds(0.012 * k), gain=0.16, wrap=True)

    bass = [(1.0, 1.0, 0.7), (2.0, 0.35, 0.3), (3.0, 0.1, 0.15)]
    for bar, root in enumerate(roots):
        for b, g in ((0, 1.0), (1.5, 0.55), (2, 0.85), (3.5, 0.45)):
            mix_into(out, partials_tone(note_hz(root), 0.9, bass, attack=0.01), at(bar, b), gain=0.42 * g, wrap=True)

    # (bar, beat, note, beats): a pentatonic tune that answers itself in the second half.
    tune = [
        (0, 0, "E5", 1), (0, 1, "G5", 1), (0, 2, "A5", 1), (0, 3, "G5", 1),
        (1, 0, "E5", 2), (1, 2, "C5", 1), (1, 3, "D5", 1),
        (2, 0, "C5", 1), (2, 1, "D5", 1), (2, 2, "E5", 1), (2, 3, "G5", 0.5), (2, 3.5, "E5", 0.5),
        (3, 0, "D5", 3),
        (4, 0, "E5", 1), (4, 1, "G5", 1), (4, 2, "C6", 1), (4, 3, "A5", 1),
        (5, 0, "G5", 0.5), (5, 0.5, "A5", 0.5), (5, 1, "G5", 1), (5, 2, "E5", 2),
        (6, 0, "D5", 1), (6, 1, "E5", 1), (6, 2, "A5", 1), (6, 3, "G5", 1),
        (7, 0, "D5", 1), (7, 1, "B4", 1), (7, 2, "G4", 2),
    ]
    marimba = [(1.0, 1.0, 0.35), (3.93, 0.22, 0.06), (9.0, 0.05, 0.02)]
    for bar, b, name, beats in tune:
        dur = min(1.4, beats * beat + 0.6)
        mix_into(out, partials_tone(note_hz(name), dur, marimba, attack=0.003), at(bar, b), gain=0.5, wrap=True)

    shaker_filter = Biquad("high", 5000, 0.7)
    for bar in range(bars):
        for b in (0.5, 1.5, 2.5, 3.5):
            n = seconds(0.05)
            hit = [shaker_filter(rng.random() * 2 - 1) * math.exp(-i / (0.012 * RATE)) for i in range(n)]
            mix_into(out, hit, at(bar, b), gain=0.05, wrap=True)
    return out


def paw_on_wood(seed):
    """A soft padded tap on a wooden floor: a muffled knock (two low damped tones, the board) under a
    short dull brush of noise (the pad), 90 ms. Each seed sets the board's pitch and the pad's grain."""
    rng = random.Random(seed)
    n = seconds(0.09)
    board = 190.0 + 60.0 * rng.random()
    lp = Biquad("low", 900 + 500 * rng.random(), 0.7)
    out = []
    for i in range(n):
        t = i / RATE
        knock = math.sin(TAU * board * t) * math.exp(-t / 0.018) + 0.4 * math.sin(TAU * board * 2.3 * t) * math.exp(-t / 0.008)
        pad = lp(rng.random() * 2 - 1) * math.exp(-t / 0.012)
        onset = min(1.0, i / seconds(0.002))
        out.append((0.8 * knock + 0.9 * pad) * onset)
    return out


def paw_on_grass(seed):
    """A paw pressing into grass: a quick swish of bright band-passed noise, blades brushing in a few
    crackles, and a faint soft thud under it, 140 ms."""
    rng = random.Random(seed)
    n = seconds(0.14)
    band = Biquad("band", 2800 + 1400 * rng.random(), 0.9)
    high = Biquad("high", 1200, 0.7)
    thud = Biquad("low", 250, 0.7)
    crackles = [seconds(0.01 + 0.09 * rng.random()) for _ in range(5)]
    out = []
    for i in range(n):
        t = i / RATE
        swish = band(high(rng.random() * 2 - 1)) * curve_at([(0.0, 0.0), (0.015, 1.0), (0.05, 0.55), (0.14, 0.0)], t)
        blip = sum(math.exp(-(i - c) / seconds(0.002)) for c in crackles if i >= c) * (rng.random() * 2 - 1) * 0.5
        low = thud(rng.random() * 2 - 1) * math.exp(-t / 0.02) * 0.8
        out.append(swish + blip + low)
def sustained_tone(freq, duration, partials, attack=0.06, release=0.2, vibrato=0.004, rate=5.0):
    """A held, breathy-free tone (flute- or pad-like): sine partials (ratio, amplitude) under one
    envelope, with a gentle vibrato that starts after the attack."""
    n = seconds(duration)
    env = envelope(n, attack, release, curve=1.5)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        depth = vibrato * smoothstep(attack, attack + 0.25, t)
        phase += TAU * freq * (1.0 + depth * math.sin(TAU * rate * t)) / RATE
        out[i] = env[i] * sum(amp * math.sin(phase * ratio) for ratio, amp in partials)
    return out


def house_music():
    """A calm 3/4 waltz in F major at 105 bpm for the house, distinct from the menu's 4/4 tune: a
    flute-like melody over harp-like chord plucks on beats two and three and a soft bass on one. Eight
    bars: F Dm Bb C F Am Bb C, the last bar leading back to the first."""
    beat = 60.0 / 105.0
    bars = 8
    out = silence(bars * 3 * beat)

    def at(bar, b):
        return seconds((bar * 3 + b) * beat)

    chords = [("F3", "A3", "C4"), ("D3", "F3", "A3"), ("A#2", "D3", "F3"), ("C3", "E3", "G3"),
              ("F3", "A3", "C4"), ("A2", "C3", "E3"), ("A#2", "D3", "F3"), ("C3", "E3", "G3")]
    roots = ["F2", "D2", "A#1", "C2", "F2", "A1", "A#1", "C2"]
    harp = [(1.0, 1.0, 0.6), (2.0, 0.35, 0.3), (3.0, 0.12, 0.15), (4.0, 0.05, 0.1)]
    bass = [(1.0, 1.0, 0.8), (2.0, 0.4, 0.35), (3.0, 0.12, 0.2)]
    for bar, chord in enumerate(chords):
        mix_into(out, partials_tone(note_hz(roots[bar]) * 2, 1.6, bass, attack=0.012), at(bar, 0), gain=0.5, wrap=True)
        for b in (1, 2):
            for k, name in enumerate(chord):
                tone = partials_tone(note_hz(name) * 2, 1.2, harp, attack=0.004)
                mix_into(out, tone, at(bar, b) + seconds(0.02 * k), gain=0.13, wrap=True)

    # (bar, beat, note, beats)
    tune = [
        (0, 0, "A4", 1), (0, 1, "C5", 1), (0, 2, "F5", 1),
        (1, 0, "E5", 2), (1, 2, "D5", 1),
        (2, 0, "D5", 1), (2, 1, "F5", 1), (2, 2, "D5", 1),
        (3, 0, "C5", 3),
        (4, 0, "A4", 1), (4, 1, "C5", 1), (4, 2, "F5", 1),
        (5, 0, "G5", 1.5), (5, 1.5, "F5", 0.5), (5, 2, "E5", 1),
        (6, 0, "D5", 1), (6, 1, "F5", 1), (6, 2, "A#4", 1),
        (7, 0, "C5", 2), (7, 2, "G4", 1),
    ]
    flute = [(1.0, 1.0), (2.0, 0.22), (3.0, 0.07)]
    for bar, b, name, beats in tune:
        dur = beats * beat + 0.12
        mix_into(out, sustained_tone(note_hz(name), dur, flute, release=min(0.25, dur * 0.4)), at(bar, b),
                 gain=0.34, wrap=True)
    return out


def clock():
    """A living-room wall clock: a wooden tick and a slightly lower tock, one a second, each ringing
    briefly in the case, over the faint whirr of the works. Two seconds, seamless."""
    rng = random.Random(11)
    n = seconds(2.0)
    whirr = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("band", 1800, 0.8), circular=True)
    out = [0.04 * x for x in whirr]
    for start, freq in ((0.0, 2600.0), (1.0, 2150.0)):
        body = partials_tone(freq, 0.16, [(1.0, 1.0, 0.012), (1.52, 0.6, 0.02), (2.9, 0.3, 0.006),
                                          (0.31, 0.5, 0.04)], attack=0.0006)
        tick = [rng.random() * 2 - 1 for _ in range(seconds(0.01))]
        tick = [x * math.exp(-i / (0.0015 * RATE)) for i, x in enumerate(filtered(tick, Biquad("high", 3000, 0.7)))]
        mix_into(out, body, seconds(start) + 8, wrap=True)
        mix_into(out, tick, seconds(start) + 8, gain=0.7, wrap=True)
    return out


def birds():
    """A garden: a few small birds chirping at different pitches and rhythms over a soft breeze in
    the leaves. Six seconds, seamless (everything that rings past the end wraps to the start)."""
    rng = random.Random(12)
    length = 6.0
    n = seconds(length)
    leaves = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("high", 900, 0.6), Biquad("low", 5000, 0.7),
                      circular=True)
    out = [0.05 * x * (0.7 + 0.3 * math.sin(TAU * t / length)) for x, t in ((leaves[i], i / RATE) for i in range(n))]

    def chirp(f0, f1, dur, wobble):
        m = seconds(dur)
        res, phase = [], 0.0
        for i in range(m):
            u = i / m
            f = f0 + (f1 - f0) * u + wobble * math.sin(TAU * 28.0 * u * dur)
            phase += TAU * f / RATE
            env = math.sin(math.pi * u) ** 1.5
            res.append(env * (math.sin(phase) + 0.12 * math.sin(2 * phase)))
        return res

    # Each bird: base pitch, a phrase of chirps, when its phrases start.
    singers = [(3600.0, [0.35, 2.6, 4.4]), (2700.0, [1.2, 3.7]), (4600.0, [0.05, 2.0, 5.1])]
    for base, starts in singers:
        for start in starts:
            t = start
            for _ in range(rng.randint(2, 5)):
                dur = rng.uniform(0.05, 0.11)
                up = rng.random() < 0.6
                f0 = base * rng.uniform(0.85, 1.0)
                f1 = f0 * (rng.uniform(1.15, 1.45) if up else rng.uniform(0.7, 0.85))
                mix_into(out, chirp(f0, f1, dur, base * 0.03), seconds(t), gain=rng.uniform(0.45, 0.8), wrap=True)
                t += dur + rng.uniform(0.03, 0.12)
    return out


def fridge():
    """A kitchen fridge's hum: mains hum and its harmonics under a soft rush of the compressor, with a
    slow swell. Two seconds, seamless (whole cycles and circular filtering)."""
    rng = random.Random(13)
    n = seconds(2.0)
    rush = filtered([rng.random() * 2 - 1 for _ in range(n)], Biquad("low", 400, 0.8), Biquad("high", 60, 0.7),
                    circular=True)
    out = []
    for i in range(n):
        t = i / RATE
        hum = (math.sin(TAU * 50 * t) + 0.6 * math.sin(TAU * 100 * t) + 0.25 * math.sin(TAU * 150 * t) +
               0.12 * math.sin(TAU * 300 * t))
        swell = 0.85 + 0.15 * math.sin(TAU * t / 2.0)
        out.append((0.5 * hum + 1.6 * rush[i]) * swell)
    return out


SOUNDS = {
    "meow": (meow, 0.85),
    "meow2": (meow2, 0.8),
    "meow3": (meow3, 0.85),
    "meow4": (meow4, 0.8),
    "purr": (purr, 0.6),
    "click": (click, 0.7),
    "chime": (chime, 0.8),
    "fail": (fail, 0.6),
    "whoosh": (whoosh, 0.7),
    "coin": (coin, 0.65),
    "thump": (thump, 0.9),
    "shower": (shower, 0.5),
    "swipe": (swipe, 0.55),
    "clink": (clink, 0.7),
    "clack": (clack, 0.7),
    "thud": (thud, 0.8),
    "music": (music, 0.5),
    "step_wood1": (lambda: paw_on_wood(11), 0.45),
    "step_wood2": (lambda: paw_on_wood(12), 0.45),
    "step_wood3": (lambda: paw_on_wood(13), 0.45),
    "step_grass1": (lambda: paw_on_grass(21), 0.4),
    "step_grass2": (lambda: paw_on_grass(22), 0.4),
    "step_grass3": (lambda: paw_on_grass(23), 0.4),
    "house_music": (house_music, 0.5),
    "clock": (clock, 0.6),
    "birds": (birds, 0.55),
    "fridge": (fridge, 0.45),
}


def main(names):
    for name in names or SOUNDS:
        if name not in SOUNDS:
            sys.exit(f"unknown sound {name!r}; known: {', '.join(SOUNDS)}")
        make, peak = SOUNDS[name]
        write(name, make(), peak)


if __name__ == "__main__":
    main(sys.argv[1:])
