#!/usr/bin/env python3
"""Writes the people of the house: content/prefabs/{Mum,Dad,Child,Baby}.json, their controllers and the
shared clips in content/animation. Every person has the same skeleton (so the clips are shared); the
build, the colours and the clothes differ. Run from the repository root after changing it."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def mesh(name, shape, color, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, shadows=True):
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "components": [{"type": "MeshRenderer", "fields": {"mesh": shape, "color": color}}]}
    if not shadows:
        o["components"][0]["fields"]["castShadows"] = False
    if rot:
        o["rotation"] = list(rot)
    return o


def joint(name, pos, children, rot=None, components=None, active=None):
    o = {"name": name, "position": list(pos), "children": children}
    if rot:
        o["rotation"] = list(rot)
    if components:
        o["components"] = components
    if active is not None:
        o["active"] = active
    return o


# ---------------------------------------------------------------------------------------------- looks

PEOPLE = {
    "Mum": dict(scale=0.93, skin="#F2C9A5", top="#E0607E", sleeve="#E0607E", legs="#F2C9A5", shoe="#8E3B46",
                hair="#7A3B22", skirt="#E0607E", lips="#C94C5C", camera=(0, 1.5, 0.05), default="Cooking", viewAngle=200, viewRadius=2.5,
                bodyWidth=0.32, radius=0.24),
    "Dad": dict(scale=1.0, skin="#E8B48C", top="#3E7CC4", sleeve="#3E7CC4", legs="#3B4256", shoe="#3A2A22",
                hair="#3B2A1E", beard=True, glasses=True, camera=(0, 1.27, 0.1), default="Reading", viewAngle=100, viewRadius=3,
                bodyWidth=0.4, radius=0.28),
    "Child": dict(scale=0.62, skin="#F5CFA8", top="#F4C430", sleeve="#F4C430", legs="#3F6FB5", shoe="#E23B3B",
                  hair="#A0612D", cap="#E23B3B", camera=(0, 0.55, 0.05), default="Playing", viewAngle=140, viewRadius=3, bodyWidth=0.34,
                  radius=0.16),
    "Baby": dict(scale=0.42, skin="#F7D6BA", top="#FFC857", sleeve="#FFC857", legs="#FFC857", shoe="#FFF1D0",
                 hair="#D9A066", baby=True, camera=(0, 0.08, -0.1), default="Sleeping", viewAngle=160, viewRadius=2, bodyWidth=0.36,
                 radius=0.1),
}

EYE_WHITE, PUPIL = "#FFFFFF", "#2B2B35"


def head(p):
    kids = []
    big = 1.35 if p.get("baby") else 1.0
    kids.append(mesh("HeadMesh", "Sphere", p["skin"], (0, 0.12, 0), (0.22 * big, 0.25 * big, 0.23 * big)))
    kids.append(mesh("Nose", "Sphere", p["skin"], (0, 0.09 * big, 0.115 * big), (0.04, 0.05, 0.045)))
    kids.append(mesh("Mouth", "Cube", p.get("lips", "#B5525C"), (0, 0.045 * big + 0.01, 0.107 * big), (0.06, 0.012, 0.01)))
    kids.append(mesh("EarL", "Sphere", p["skin"], (-0.11 * big, 0.12, 0), (0.04, 0.065, 0.035)))
    kids.append(mesh("EarR", "Sphere", p["skin"], (0.11 * big, 0.12, 0), (0.04, 0.065, 0.035)))
    for side, x in (("L", -0.046), ("R", 0.046)):
        kids.append(joint("Eye" + side, (x * big, 0.14 * big - 0.005, 0.097 * big), [
            mesh("White", "Sphere", EYE_WHITE, (0, 0, 0), (0.052, 0.052, 0.03)),
            mesh("Pupil", "Sphere", PUPIL, (0, 0, 0.013), (0.03, 0.03, 0.014), shadows=False)]))
        kids.append(mesh("Brow" + side, "Cube", p["hair"], (x * big, 0.185 * big, 0.1 * big), (0.055, 0.012, 0.012)))
    hair = p["hair"]
    if p.get("baby"):
        kids.append(mesh("Tuft", "Sphere", hair, (0, 0.27 * big, 0.02), (0.06, 0.05, 0.06)))
    elif "cap" in p:
        kids.append(mesh("HairBack", "Sphere", hair, (0, 0.13, -0.03), (0.235, 0.22, 0.22)))
        kids.append(mesh("Cap", "Sphere", p["cap"], (0, 0.19, -0.005), (0.245, 0.17, 0.245)))
        kids.append(mesh("Brim", "Cube", p["cap"], (0, 0.19, 0.13), (0.2, 0.015, 0.12), rot=(-8, 0, 0)))
    elif "skirt" in p:  # long hair: a cap of hair, a fall down the back and a ponytail
        kids.append(mesh("HairTop", "Sphere", hair, (0, 0.16, -0.015), (0.24, 0.2, 0.24)))
        kids.append(mesh("HairFall", "Capsule", hair, (0, 0.03, -0.07), (0.23, 0.15, 0.13)))
        kids.append(mesh("Fringe", "Sphere", hair, (0, 0.225, 0.06), (0.2, 0.07, 0.11)))
        kids.append(mesh("Ponytail", "Capsule", hair, (0, 0.02, -0.15), (0.08, 0.13, 0.08), rot=(20, 0, 0)))
    else:  # short hair
        kids.append(mesh("HairTop", "Sphere", hair, (0, 0.175, -0.02), (0.235, 0.17, 0.235)))
        kids.append(mesh("HairBack", "Sphere", hair, (0, 0.11, -0.045), (0.225, 0.17, 0.17)))
    if p.get("beard"):
        kids.append(mesh("Beard", "Sphere", hair, (0, 0.035, 0.065), (0.19, 0.11, 0.14)))
        kids.append(mesh("Moustache", "Cube", hair, (0, 0.065, 0.112), (0.08, 0.02, 0.02)))
    if p.get("glasses"):
        for side, x in (("L", -0.046), ("R", 0.046)):
            kids.append(mesh("Rim" + side, "Cylinder", "#2B2B35", (x, 0.135, 0.113), (0.064, 0.003, 0.064), rot=(90, 0, 0), shadows=False))
            kids.append(mesh("Lens" + side, "Cylinder", "#D8ECF5", (x, 0.135, 0.116), (0.05, 0.002, 0.05), rot=(90, 0, 0), shadows=False))
        kids.append(mesh("Bridge", "Cube", "#2B2B35", (0, 0.14, 0.118), (0.035, 0.008, 0.008), shadows=False))
    if p.get("baby"):
        kids.append(mesh("Dummy", "Sphere", "#7CC3A0", (0, 0.06, 0.13 * big), (0.05, 0.04, 0.02)))
    return joint("Head", (0, 0.08, 0), kids)


def arm(p, side):
    x = -1 if side == "L" else 1
    c = 1.5 if p.get("baby") else 1.0
    thumb = joint("Thumb", (-0.022 * x * -1 * -1, -0.035, 0.022), [mesh("ThumbMesh", "Sphere", p["skin"], (0, -0.02, 0), (0.022, 0.045, 0.022))],
                  rot=(0, 0, 25 * x))
    hand = joint("Hand" + side, (0, -0.255, 0), [
        mesh("Palm", "Sphere", p["skin"], (0, -0.04, 0), (0.035, 0.08, 0.055)),
        joint("Fingers", (0, -0.075, 0), [mesh("FingersMesh", "Sphere", p["skin"], (0, -0.025, 0), (0.03, 0.06, 0.05))]),
        thumb],
        components=[{"type": "FingerPoser", "enabled": False}])
    fore = joint("Forearm" + side, (0, -0.27, 0), [
        mesh("ForearmMesh", "Capsule", p["skin"] if not p.get("baby") else p["sleeve"], (0, -0.12, 0), (0.075 * c, 0.13, 0.075 * c)), hand])
    upper = joint("UpperArm" + side, (0.2 * x * p["bodyWidth"] / 0.34, 0.15, 0), [
        mesh("UpperArmMesh", "Capsule", p["sleeve"], (0, -0.12, 0), (0.095 * c, 0.15, 0.095 * c)), fore], rot=(0, 0, 7 * x))
    return upper


def leg(p, side):
    x = -1 if side == "L" else 1
    c = 1.45 if p.get("baby") else 1.0
    foot = joint("Foot" + side, (0, -0.4, 0), [mesh("Shoe", "Cube", p["shoe"], (0, -0.025, 0.05), (0.1, 0.06, 0.22))])
    shin = joint("Shin" + side, (0, -0.41, 0), [mesh("ShinMesh", "Capsule", p["legs"], (0, -0.2, 0), (0.1 * c, 0.21, 0.1 * c)), foot])
    thigh_colour = p["legs"] if "skirt" not in p else p["skin"]
    return joint("Thigh" + side, (0.095 * x, -0.05, 0), [
        mesh("ThighMesh", "Capsule", thigh_colour, (0, -0.2, 0), (0.135 * c, 0.22, 0.135 * c)), shin])


def props(p):
    """Things held in actions, shown by the actions that use them. Grip nodes are the hand targets."""
    book = joint("Book", (0, 0.93, 0.33), [
        mesh("Cover", "Cube", "#C0392B", (0, 0, 0), (0.26, 0.32, 0.03)),
        mesh("Pages", "Cube", "#FFF8E7", (0, 0, -0.018), (0.24, 0.3, 0.012)),
        joint("GripL", (-0.13, -0.02, 0.01), []), joint("GripR", (0.13, -0.02, 0.01), [])],
        rot=(-55, 0, 0), active=False)
    spoon = joint("Spoon", (0.13, 1.0, 0.3), [
        mesh("Handle", "Cylinder", "#B07A47", (0, -0.02, 0.12), (0.018, 0.13, 0.018), rot=(70, 0, 0)),
        mesh("Scoop", "Sphere", "#B07A47", (0, -0.07, 0.25), (0.05, 0.02, 0.06))], active=False)
    bowl = joint("Bowl", (-0.15, 0.93, 0.22), [
        mesh("BowlMesh", "Cylinder", "#F5EBD7", (0, 0, 0), (0.2, 0.05, 0.2)),
        mesh("Batter", "Cylinder", "#F2D27A", (0, 0.045, 0), (0.17, 0.01, 0.17), shadows=False),
        joint("Rim", (-0.09, 0.02, 0), [])], active=False)
    toy = joint("Toy", (0, 0.42, 0.36), [
        mesh("Body", "Sphere", "#C58B52", (0, 0, 0), (0.16, 0.18, 0.14)),
        mesh("ToyHead", "Sphere", "#C58B52", (0, 0.13, 0), (0.12, 0.12, 0.11)),
        mesh("EarA", "Sphere", "#A86F3D", (-0.05, 0.19, 0), (0.045, 0.045, 0.03)),
        mesh("EarB", "Sphere", "#A86F3D", (0.05, 0.19, 0), (0.045, 0.045, 0.03)),
        joint("GripL", (-0.09, 0, 0), []), joint("GripR", (0.09, 0, 0), [])], active=False)
    return joint("Props", (0, 0, 0), [book, spoon, bowl, toy])


def model(p):
    waist = mesh("WaistMesh", "Capsule", p["top"], (0, 0.07, 0), (p["bodyWidth"] * 0.92, 0.14, 0.2))
    torso = mesh("TorsoMesh", "Capsule", p["top"], (0, 0.01, 0), (p["bodyWidth"], 0.2, 0.21))
    chest_kids = [torso]
    if p.get("beard"):  # a tummy under the shirt
        chest_kids.append(mesh("Tummy", "Sphere", p["top"], (0, -0.1, 0.04), (p["bodyWidth"] * 0.9, 0.26, 0.22)))
    if p.get("baby"):
        chest_kids.append(mesh("Bib", "Sphere", "#FFFFFF", (0, 0.1, 0.07), (0.16, 0.1, 0.06)))
    chest_kids += [joint("Neck", (0, 0.24, 0), [mesh("NeckMesh", "Cylinder", p["skin"], (0, 0.03, 0), (0.08, 0.05, 0.08)), head(p)]),
                   arm(p, "L"), arm(p, "R")]
    spine = joint("Spine", (0, 0.08, 0), [waist, joint("Chest", (0, 0.2, 0), chest_kids)])
    hips_kids = [mesh("Pelvis", "Sphere", p["legs"] if "skirt" not in p else p["skirt"], (0, -0.02, 0), (p["bodyWidth"] * 0.95, 0.2, 0.21))]
    if "skirt" in p:
        hips_kids.append(mesh("Skirt", "Cone", p["skirt"], (0, -0.14, 0), (0.42, 0.34, 0.34)))
    hips_kids += [leg(p, "L"), leg(p, "R"), spine]
    return joint("Model", (0, 0, 0), [joint("Hips", (0, 0.9, 0), hips_kids), props(p)])


def person(name, p):
    s = p["scale"]
    M = name + "/Model/Hips/Spine/Chest"
    actions = []

    def action(state, ik=None, shows=()):
        comps = [{"type": "ActionTrigger", "fields": {
            "ActionToPerform": state, "Behavior": "@" + name + ":HumanoidBehavior",
            "OnActionStart": [{"target": "@" + name + "/Model/Props/" + s_, "operation": "SetActive", "argument": True} for s_ in shows],
            "OnActionEnd": [{"target": "@" + name + "/Model/Props/" + s_, "operation": "SetActive", "argument": False} for s_ in shows]}}]
        if ik:
            fields = {"Body": "@" + name + ":BipedIK",
                      "RightHandPoser": "@" + M + "/UpperArmR/ForearmR/HandR:FingerPoser",
                      "LeftHandPoser": "@" + M + "/UpperArmL/ForearmL/HandL:FingerPoser",
                      "RightHandPoseTransfrom": "@" + name + "/Poses/GripR",
                      "LeftHandPoseTransForm": "@" + name + "/Poses/GripL"}
            fields.update({k: "@" + name + "/Model/Props/" + v for k, v in ik.items()})
            comps.append({"type": "StateIK", "fields": fields})
            comps[0]["fields"]["Ik"] = "@" + name + "/Actions/" + state + ":StateIK"
        actions.append({"name": state, "components": comps})

    action("None")
    action("Idle")
    action("Reading", {"LeftHand": "Book/GripL", "RightHand": "Book/GripR"}, ["Book"])
    action("Cooking", {"LeftHand": "Bowl/Rim", "RightHand": "Spoon"}, ["Spoon", "Bowl"])
    action("Playing", {"LeftHand": "Toy/GripL", "RightHand": "Toy/GripR"}, ["Toy"])
    action("Sleeping")
    action("Walking")
    action("Calling")

    chain = ["Model/Hips/Spine", "Model/Hips/Spine/Chest", "Model/Hips/Spine/Chest/Neck", "Model/Hips/Spine/Chest/Neck/Head"]
    arm_path = lambda side, part: {"upper": "Model/Hips/Spine/Chest/UpperArm" + side,
                                   "fore": "Model/Hips/Spine/Chest/UpperArm%s/Forearm%s" % (side, side),
                                   "hand": "Model/Hips/Spine/Chest/UpperArm%s/Forearm%s/Hand%s" % (side, side, side)}[part]
    ref = lambda path: "@" + name + "/" + path
    root = {
        "name": name,
        "layer": "Characters",
        "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
            {"type": "CapsuleCollider", "fields": {"center": [0, 0.85 * s, 0], "radius": p["radius"], "height": 1.7 * s}},
            {"type": "Animator", "fields": {"controller": name}},
            {"type": "HumanoidBehavior", "fields": {"CharacterName": name, "DefaultAction": "@%s/Actions/%s:ActionTrigger" % (name, p["default"])}},
            {"type": "LookAtIK", "fields": {
                "weight": 0, "bones": [ref(c) for c in chain], "boneWeights": [0.15, 0.25, 0.4, 1],
                "maxAngles": [10, 15, 35, 45], "eyes": [ref(chain[-1] + "/EyeL"), ref(chain[-1] + "/EyeR")], "eyesMaxAngle": 20}},
            {"type": "BipedIK", "fields": {
                "leftUpperArm": ref(arm_path("L", "upper")), "leftForearm": ref(arm_path("L", "fore")), "leftHand": ref(arm_path("L", "hand")),
                "rightUpperArm": ref(arm_path("R", "upper")), "rightForearm": ref(arm_path("R", "fore")), "rightHand": ref(arm_path("R", "hand"))}},
            {"type": "NPC_LookAtHandler", "fields": {"viewAngle": p["viewAngle"], "viewRadius": p["viewRadius"]}},
        ],
        "children": [
            dict(model(p), scale=[s, s, s]),
            {"name": "CameraTarget", "position": list(p["camera"])},
            {"name": "Actions", "children": actions},
            # Reference hands for the finger matchers: a closed grip, thumb across.
            {"name": "Poses", "children": [
                {"name": "GripL", "children": [{"name": "Fingers", "rotation": [-75, 0, 0]}, {"name": "Thumb", "rotation": [-40, 0, -10]}]},
                {"name": "GripR", "children": [{"name": "Fingers", "rotation": [-75, 0, 0]}, {"name": "Thumb", "rotation": [-40, 0, 10]}]}]},
        ],
    }
    return {"objects": [root]}


# ---------------------------------------------------------------------------------------------- clips

H = "Model/Hips"
SP = H + "/Spine"
CH = SP + "/Chest"
NK = CH + "/Neck"
HD = NK + "/Head"
UL, UR = CH + "/UpperArmL", CH + "/UpperArmR"
FL, FR = UL + "/ForearmL", UR + "/ForearmR"
TL, TR = H + "/ThighL", H + "/ThighR"
SL, SR = TL + "/ShinL", TR + "/ShinR"


def rot(path, keys):
    return {"path": path, "localRotation": [[t, list(v)] for t, v in keys]}


def pos(path, keys):
    return {"path": path, "localPosition": [[t, list(v)] for t, v in keys]}


def steady(path, v, length):
    return rot(path, [(0, v), (length, v)])


def clip(length, tracks, loop=True):
    merged = {}  # one track per node: position, rotation and scale keys of a node go together
    for t in tracks:
        merged.setdefault(t["path"], {"path": t["path"]}).update({k: v for k, v in t.items() if k != "path"})
    return {"length": length, "loop": loop, "interpolation": "hermite", "tracks": list(merged.values())}


def breathe(length, base=(0, 0, 0), amount=1.5):
    b = list(base)
    return rot(CH, [(0, b), (length / 2, (b[0] - amount, b[1], b[2])), (length, b)])


CLIPS = {
    "PersonIdle": clip(4, [breathe(4), steady(UL, (0, 0, -7), 4), steady(UR, (0, 0, 7), 4),
                           rot(HD, [(0, (0, 0, 0)), (2, (2, 4, 0)), (4, (0, 0, 0))])]),
    # Seated, a book in both hands (the hands' targets are on the book), head bent to read.
    "PersonReading": clip(5, [
        pos(H, [(0, (0, 0.6, -0.04)), (5, (0, 0.6, -0.04))]),
        steady(TL, (-86, 0, -4), 5), steady(TR, (-86, 0, 4), 5), steady(SL, (84, 0, 0), 5), steady(SR, (84, 0, 0), 5),
        steady(SP, (-4, 0, 0), 5), breathe(5),
        rot(HD, [(0, (18, 0, 0)), (2.5, (20, -5, 0)), (5, (18, 0, 0))]),
        steady(UL, (-35, 0, -12), 5), steady(UR, (-35, 0, 12), 5), steady(FL, (-70, 0, 0), 5), steady(FR, (-70, 0, 0), 5),
        rot("Model/Props/Book", [(0, (-55, 0, 0)), (2.5, (-52, 0, 2)), (5, (-55, 0, 0))]),
    ]),
    # At the hob: the spoon goes round (the right hand follows it), the left hand holds the bowl.
    "PersonCooking": clip(1.6, [
        breathe(1.6, amount=0.8), steady(SP, (4, 0, 0), 1.6), rot(HD, [(0, (22, 0, 0)), (0.8, (22, 6, 0)), (1.6, (22, 0, 0))]),
        steady(UL, (-30, 0, -15), 1.6), steady(FL, (-75, 0, 0), 1.6), steady(UR, (-40, 0, 10), 1.6), steady(FR, (-55, 0, 0), 1.6),
        pos("Model/Props/Spoon", [(0, (0.13, 1.0, 0.3)), (0.4, (0.17, 1.0, 0.34)), (0.8, (0.13, 1.0, 0.38)), (1.2, (0.09, 1.0, 0.34)), (1.6, (0.13, 1.0, 0.3))]),
    ]),
    # Sitting on the floor, legs out, lifting a teddy up and down.
    "PersonPlaying": clip(2, [
        pos(H, [(0, (0, 0.13, 0)), (2, (0, 0.13, 0))]),
        steady(TL, (-88, 0, -8), 2), steady(TR, (-88, 0, 8), 2), steady(SL, (4, 0, 0), 2), steady(SR, (4, 0, 0), 2),
        rot(SP, [(0, (-4, 0, 0)), (1, (0, 0, 0)), (2, (-4, 0, 0))]), breathe(2),
        rot(HD, [(0, (-5, 0, 0)), (1, (5, 0, 4)), (2, (-5, 0, 0))]),
        steady(UL, (-50, 0, -10), 2), steady(UR, (-50, 0, 10), 2), steady(FL, (-40, 0, 0), 2), steady(FR, (-40, 0, 0), 2),
        pos("Model/Props/Toy", [(0, (0, 0.42, 0.36)), (1, (0, 0.56, 0.33)), (2, (0, 0.42, 0.36))]),
        rot("Model/Props/Toy", [(0, (0, 0, -12)), (1, (0, 0, 12)), (2, (0, 0, -12))]),
    ]),
    # On the back, arms by the sides, breathing slowly, eyes shut.
    "PersonSleeping": clip(4, [
        pos(H, [(0, (0, 0.12, 0.55)), (4, (0, 0.12, 0.55))]),
        steady(H, (-90, 0, 0), 4),
        rot(CH, [(0, (0, 0, 0)), (2, (-3, 0, 0)), (4, (0, 0, 0))]),
        steady(HD, (0, 15, 0), 4),
        steady(UL, (0, 0, -18), 4), steady(UR, (0, 0, 18), 4), steady(FL, (-30, 0, 0), 4), steady(FR, (-30, 0, 0), 4),
        {"path": HD + "/EyeL", "localScale": [[0, [1, 0.12, 1]], [4, [1, 0.12, 1]]]},
        {"path": HD + "/EyeR", "localScale": [[0, [1, 0.12, 1]], [4, [1, 0.12, 1]]]},
    ]),
    "PersonWalking": clip(1.1, [
        pos(H, [(0, (0, 0.9, 0)), (0.275, (0, 0.92, 0)), (0.55, (0, 0.9, 0)), (0.825, (0, 0.92, 0)), (1.1, (0, 0.9, 0))]),
        rot(TL, [(0, (-25, 0, 0)), (0.55, (25, 0, 0)), (1.1, (-25, 0, 0))]),
        rot(TR, [(0, (25, 0, 0)), (0.55, (-25, 0, 0)), (1.1, (25, 0, 0))]),
        rot(SL, [(0, (5, 0, 0)), (0.3, (10, 0, 0)), (0.7, (45, 0, 0)), (1.1, (5, 0, 0))]),
        rot(SR, [(0, (40, 0, 0)), (0.3, (5, 0, 0)), (0.55, (5, 0, 0)), (0.85, (10, 0, 0)), (1.1, (40, 0, 0))]),
        rot(UL, [(0, (22, 0, -7)), (0.55, (-22, 0, -7)), (1.1, (22, 0, -7))]),
        rot(UR, [(0, (-22, 0, 7)), (0.55, (22, 0, 7)), (1.1, (-22, 0, 7))]),
        steady(FL, (-15, 0, 0), 1.1), steady(FR, (-15, 0, 0), 1.1),
    ]),
    # A hand cupped at the mouth, the other waving high.
    "PersonCalling": clip(1.2, [
        breathe(1.2), rot(HD, [(0, (-10, 0, 0)), (0.6, (-12, 8, 0)), (1.2, (-10, 0, 0))]),
        steady(UL, (-55, 0, -25), 1.2), steady(FL, (-120, 0, 0), 1.2),
        steady(UR, (-10, 0, 150), 1.2),
        rot(FR, [(0, (0, 0, 25)), (0.3, (0, 0, -10)), (0.6, (0, 0, 25)), (0.9, (0, 0, -10)), (1.2, (0, 0, 25))]),
    ]),
}

STATES = [("None", None), ("Idle", "PersonIdle"), ("Reading", "PersonReading"), ("Cooking", "PersonCooking"),
          ("Playing", "PersonPlaying"), ("Sleeping", "PersonSleeping"), ("Walking", "PersonWalking"), ("Calling", "PersonCalling")]


def controller():
    states = []
    for name, c in STATES:
        s = {"name": name}
        if c:
            s["clip"] = c
        states.append(s)
    return {"parameters": [], "layers": [{"name": "Base", "defaultState": "None", "states": states}]}


def write(path, doc, header):
    with open(path, "w") as f:
        f.write(header + "\n")
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    for name, p in PEOPLE.items():
        write(os.path.join(ROOT, "prefabs", name + ".json"), person(name, p),
              "// %s, one of the people of the house (written by scripts/make_people.py: change it there)." % name)
        write(os.path.join(ROOT, "animation", name + ".controller.json"), controller(),
              "// %s's actions: \"None\" (standing, the animation off) and one state per action (scripts/make_people.py)." % name)
    for name, c in CLIPS.items():
        write(os.path.join(ROOT, "animation", name + ".clip.json"), c, "// Shared by every person (scripts/make_people.py).")


if __name__ == "__main__":
    main()
