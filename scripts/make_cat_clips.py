#!/usr/bin/env python3
"""Writes the cat's rest, ear and landing clips into content/animation, and the tail of its walk, run
and fall. Run from anywhere after changing it; the output is the same each time.

Poses are Euler degrees in the clips' convention: +X pitches a node's forward (+Z) down, so a leg (its
segment hanging along -Y) swings back with +X and forward with -X, and a tail segment (along +Y) points
straight up at 0 and straight back at -90. Heights are metres in the model's frame (feet at 0).
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ANIM = os.path.join(HERE, "..", "content", "animation")
T = "Model/Torso/"
LEGS = ["LegFL", "LegFR", "LegBL", "LegBR"]
TAIL = ["Tail1", "Tail1/Tail2", "Tail1/Tail2/Tail3", "Tail1/Tail2/Tail3/Tail4"]
EAR_L_REST, EAR_R_REST = [0, 0, -15], [0, 0, 15]


def num(x):
    # Integers stay integers and floats floats, so rewriting a clip changes only what was recomputed.
    return x if isinstance(x, int) else round(float(x), 4)


def vec(v):
    return [num(c) for c in v]


def dump(doc):
    """The layout of the other clips: two-space indentation, one key per line."""
    out = ["{"]
    out.append('  "length": %s,' % json.dumps(num(doc["length"])))
    out.append('  "loop": %s,' % json.dumps(doc["loop"]))
    out.append('  "interpolation": "%s",' % doc["interpolation"])
    out.append('  "tracks": [')
    for ti, track in enumerate(doc["tracks"]):
        out.append("    {")
        keys = [k for k in ("localPosition", "localRotation", "localScale") if k in track]
        out.append('      "path": "%s",' % track["path"])
        for ki, k in enumerate(keys):
            out.append('      "%s": [' % k)
            rows = track[k]
            for ri, (t, v) in enumerate(rows):
                out.append("        [%s, %s]%s" % (json.dumps(num(t)), json.dumps(vec(v)), "," if ri + 1 < len(rows) else ""))
            out.append("      ]%s" % ("," if ki + 1 < len(keys) else ""))
        out.append("    }%s" % ("," if ti + 1 < len(doc["tracks"]) else ""))
    out.append("  ]")
    out.append("}")
    return "\n".join(out) + "\n"


def write(name, doc):
    with open(os.path.join(ANIM, name + ".clip.json"), "w") as f:
        f.write(dump(doc))
    print(name)


def clip(length, loop, tracks):
    return {"length": length, "loop": loop, "interpolation": "hermite", "tracks": tracks}


def track(path, **channels):
    t = {"path": path}
    for k, keys in channels.items():
        t[{"pos": "localPosition", "rot": "localRotation", "scale": "localScale"}[k]] = keys
    return t


def keys(*pairs):
    return [[t, list(v)] for t, v in pairs]


def lerp(a, b, s):
    return [x + (y - x) * s for x, y in zip(a, b)]


def sampled(length, steps, fn):
    """Keys of fn(t) at `steps` even steps over the clip (both ends included)."""
    return [[length * i / steps, fn(length * i / steps)] for i in range(steps + 1)]


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def blend_poses(poses, t):
    """poses: [(time, pose)], pose a dict path -> value; smooth between neighbours, held at the ends."""
    if t <= poses[0][0]:
        return poses[0][1]
    for (t0, p0), (t1, p1) in zip(poses, poses[1:]):
        if t <= t1:
            s = ease((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
            return {k: lerp(p0[k], p1[k], s) for k in p0}
    return poses[-1][1]


# ----------------------------------------------------------------------------- poses

STAND = {
    "torso_pos": [0, 0.25, 0], "torso_rot": [0, 0, 0],
    "head_rot": [0, 0, 0],
    "LegFL": [0, 0, 0], "LegFR": [0, 0, 0], "LegBL": [0, 0, 0], "LegBR": [0, 0, 0],
    "LegFL/Knee": [4, 0, 0], "LegFR/Knee": [4, 0, 0], "LegBL/Knee": [4, 0, 0], "LegBR/Knee": [4, 0, 0],
    "Tail1": [-50, 0, 0], "Tail1/Tail2": [25, 0, 0], "Tail1/Tail2/Tail3": [20, 0, 0], "Tail1/Tail2/Tail3/Tail4": [25, 0, 0],
    "EarL": EAR_L_REST, "EarR": EAR_R_REST,
}

# Sitting: haunches on the floor, the body raised 30 degrees at the front on straight forelegs, hind
# legs folded under, the tail laid round to the side.
SIT = dict(STAND)
SIT.update({
    "torso_pos": [0, 0.18, -0.01], "torso_rot": [-30, 0, 0],
    "head_rot": [24, 0, 0],
    "LegFL": [30, 0, 0], "LegFR": [30, 0, 0], "LegFL/Knee": [0, 0, 0], "LegFR/Knee": [0, 0, 0],
    "LegBL": [-52, -8, 0], "LegBR": [-52, 8, 0], "LegBL/Knee": [118, 0, 0], "LegBR/Knee": [118, 0, 0],
    "Tail1": [-95, 0, 0], "Tail1/Tail2": [36, 0, 38], "Tail1/Tail2/Tail3": [2, 0, 42], "Tail1/Tail2/Tail3/Tail4": [2, 0, 40],
})

# Washing: sitting, the right forepaw raised to the mouth, the head bowed and turned to it.
WASH_UP = dict(SIT)
WASH_UP.update({
    "LegFR": [-62, 0, 14], "LegFR/Knee": [-96, 0, 0],
    "head_rot": [34, 16, -8],
})

# Stretching: the play bow, forelegs reaching out along the floor, chest down, rump and tail high.
BOW = dict(STAND)
BOW.update({
    "torso_pos": [0, 0.2, 0.03], "torso_rot": [25, 0, 0],
    "head_rot": [-38, 0, 0],
    "LegFL": [-82, 0, 0], "LegFR": [-82, 0, 0], "LegFL/Knee": [2, 0, 0], "LegFR/Knee": [2, 0, 0],
    "LegBL": [-25, 0, 0], "LegBR": [-25, 0, 0], "LegBL/Knee": [0, 0, 0], "LegBR/Knee": [0, 0, 0],
    "Tail1": [-32, 0, 0], "Tail1/Tail2": [6, 0, 0], "Tail1/Tail2/Tail3": [10, 0, 0], "Tail1/Tail2/Tail3/Tail4": [18, 0, 0],
    "EarL": [-14, 0, -24], "EarR": [-14, 0, 24],
})


def pose_tracks(length, steps, pose_at):
    """Tracks for every posed node, sampled from pose_at(t) -> pose dict."""
    samples = [(length * i / steps, pose_at(length * i / steps)) for i in range(steps + 1)]
    tracks = [track("Model/Torso", pos=[[t, p["torso_pos"]] for t, p in samples], rot=[[t, p["torso_rot"]] for t, p in samples]),
              track(T + "Head", rot=[[t, p["head_rot"]] for t, p in samples])]
    for leg in LEGS:
        tracks.append(track(T + leg, rot=[[t, p[leg]] for t, p in samples]))
        tracks.append(track(T + leg + "/Knee", rot=[[t, p[leg + "/Knee"]] for t, p in samples]))
    for seg in TAIL:
        tracks.append(track(T + seg, rot=[[t, p[seg]] for t, p in samples]))
    tracks.append(track(T + "Head/EarL", rot=[[t, p["EarL"]] for t, p in samples]))
    tracks.append(track(T + "Head/EarR", rot=[[t, p["EarR"]] for t, p in samples]))
    return tracks


def with_breath(p, t, depth=1.0):
    """A slow breath on the body and a lazy curl running down the tail."""
    q = dict(p)
    q["torso_pos"] = lerp(p["torso_pos"], [p["torso_pos"][0], p["torso_pos"][1] + 0.003, p["torso_pos"][2]], 0.5 + 0.5 * math.sin(t * 2.4))
    for i, seg in enumerate(TAIL[1:], 1):
        v = list(p[seg])
        v[2] += depth * 7.0 * math.sin(t * 1.6 - i * 0.9)
        q[seg] = v
    return q


def sit_clip():
    length = 6.0

    def at(t):
        p = blend_poses([(0.0, STAND), (0.7, SIT)], t)
        p = with_breath(p, t, ease(t / 0.7))
        # Looks round the room once while sitting.
        look = math.sin(max(0.0, t - 1.5) / 3.5 * math.pi) * 28 if 1.5 < t < 5.0 else 0.0
        p["head_rot"] = [p["head_rot"][0], look, 0]
        return p
    return clip(length, False, pose_tracks(length, 48, at))


def wash_clip():
    length = 6.4

    def at(t):
        p = blend_poses([(0.0, STAND), (0.7, SIT), (1.2, SIT), (1.7, WASH_UP), (4.6, WASH_UP), (5.1, SIT)], t)
        p = with_breath(p, t, ease(t / 0.7))
        if 1.7 < t < 4.6:
            # Licking: the head bobs down the paw and back three times a second, the paw rocking with it.
            s = math.sin((t - 1.7) * 2 * math.pi * 3.0)
            fade = min(1.0, (t - 1.7) / 0.25, (4.6 - t) / 0.25)
            h = p["head_rot"]
            p["head_rot"] = [h[0] + 9 * s * fade, h[1] + 3 * s * fade, h[2]]
            k = p["LegFR/Knee"]
            p["LegFR/Knee"] = [k[0] - 6 * s * fade, k[1], k[2]]
        return p
    return clip(length, False, pose_tracks(length, 96, at))


def stretch_clip():
    length = 3.2

    def at(t):
        p = blend_poses([(0.0, STAND), (0.7, BOW), (2.2, BOW), (2.9, STAND)], t)
        if 0.7 < t < 2.2:
            # Trembling a little at full reach.
            s = math.sin((t - 0.7) * 2 * math.pi * 5.0) * min(1.0, (t - 0.7) / 0.3, (2.2 - t) / 0.3)
            r = p["torso_rot"]
            p["torso_rot"] = [r[0] + 1.2 * s, r[1], r[2]]
        return p
    return clip(length, False, pose_tracks(length, 48, at))


def ear_twitch(side):
    rest = EAR_L_REST if side == "L" else EAR_R_REST
    sign = 1 if side == "L" else -1
    # A flick back and out, half back, a second smaller flick, rest.
    flick = [-18, -34 * sign, -32 * sign]
    half = [-4, -8 * sign, -19 * sign]
    small = [-10, -20 * sign, -26 * sign]
    rows = [(0.0, rest), (0.05, flick), (0.13, half), (0.2, small), (0.34, rest)]
    return clip(0.34, False, [track(T + "Head/Ear" + side, rot=keys(*rows))])


def land(squash, ears):
    """A squash of the whole body about the feet, a stretch back past rest, and settling; `squash` is
    how much of its height it loses at the bottom. With `ears`, they are pressed flat and come back."""
    wide = 1 + squash * 0.7
    rows = [(0.0, [1, 1, 1]), (0.07, [wide, 1 - squash, 1 + squash * 0.45]),
            (0.19, [1 - squash * 0.2, 1 + squash * 0.35, 1 - squash * 0.1]),
            (0.33, [1 + squash * 0.06, 1 - squash * 0.08, 1]), (0.46, [1, 1, 1]), (0.6, [1, 1, 1])]
    tracks = [track("Model", scale=keys(*rows))]
    if ears:
        flat_l, flat_r = [-48, -18, -62], [-48, 18, 62]
        tracks.append(track(T + "Head/EarL", rot=keys((0.0, EAR_L_REST), (0.05, flat_l), (0.32, flat_l), (0.6, EAR_L_REST))))
        tracks.append(track(T + "Head/EarR", rot=keys((0.0, EAR_R_REST), (0.05, flat_r), (0.32, flat_r), (0.6, EAR_R_REST))))
    return clip(0.6, False, tracks)


# ----------------------------------------------------------------------------- the tail of the gaits

def set_tail(name, base, sway, phase_lag, loops=1):
    """Rewrites the tail tracks of an existing clip: `base` the four segments' rest pitch, `sway` the
    side-to-side swing of each (degrees), travelling down the tail `phase_lag` of a cycle per segment."""
    path = os.path.join(ANIM, name + ".clip.json")
    with open(path) as f:
        doc = json.load(f)
    length = doc["length"]
    for i, seg in enumerate(TAIL):
        def at(t, i=i):
            a = 2 * math.pi * (loops * t / length - phase_lag * i)
            return [base[i], 0, sway[i] * math.sin(a)]
        rows = sampled(length, 16, at)
        for tr in doc["tracks"]:
            if tr["path"] == T + seg:
                tr["localRotation"] = rows
    with open(path, "w") as f:
        f.write(dump(doc))
    print(name, "(tail)")


def stand_clip():
    """The cat's own standing idle: CatIdle without its two fixed ear flicks (the controller twitches
    the ears at random instead) and with half its tail sway, a gentle one at rest."""
    with open(os.path.join(ANIM, "CatIdle.clip.json")) as f:
        doc = json.load(f)
    for tr in doc["tracks"]:
        if tr["path"] in [T + seg for seg in TAIL]:
            tr["localRotation"] = [[t, [v[0], v[1], v[2] * 0.5]] for t, v in tr["localRotation"]]
        if tr["path"] == T + "Head/EarL":
            tr["localRotation"] = keys((0, EAR_L_REST), (doc["length"], EAR_L_REST))
        if tr["path"] == T + "Head/EarR":
            tr["localRotation"] = keys((0, EAR_R_REST), (doc["length"], EAR_R_REST))
    return doc


def main():
    write("CatStand", stand_clip())
    write("CatSit", sit_clip())
    write("CatWash", wash_clip())
    write("CatStretch", stretch_clip())
    write("CatEarTwitchL", ear_twitch("L"))
    write("CatEarTwitchR", ear_twitch("R"))
    write("CatLandSoft", land(0.05, False))
    write("CatLandMedium", land(0.14, False))
    write("CatLandHard", land(0.24, True))
    # Walking: the tail held high with its tip hooked forward, swaying once a stride.
    set_tail("CatWalk", [-14, 4, 12, 28], [7, 9, 11, 13], 0.12)
    # Running: raised and streaming back, a quicker flick each bound.
    set_tail("CatRun", [-38, -8, -4, 6], [4, 6, 8, 10], 0.1)
    # Falling: the tail drops below the body.
    set_tail("CatJumpFall", [-112, -8, -6, -4], [2, 3, 4, 5], 0.15)
    set_tail("CatLeapFall", [-108, -8, -6, -4], [2, 3, 4, 5], 0.15)


if __name__ == "__main__":
    main()
