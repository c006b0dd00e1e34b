"""Turns a character's key tables into compact clip JSON; shared by the
hero's and the guards' generators.

A clip entry is a dict: length, keys [(t, pose, extra bones)], optional loop
and curve ("smooth" unless "linear"),
root motion (a velocity or [t, [x, y, z], yaw] keys) and strikes
(kind, on, off). A pose name starting with "~" is the pose mirrored;
"mirror_of" makes a clip the left-right image of another.
"""
import glob
import os

from make_mannequin import dump

MIRROR_KIND = {0: 1, 1: 0, 2: 3, 3: 2}


def side_swap(name):
    if name.startswith("left"):
        return "right" + name[4:]
    if name.startswith("right"):
        return "left" + name[5:]
    return name


def mirror_bones(bones):
    """The left-right image, as the clip loader's mirror does it: X flips, so yaw and roll change sign."""
    out = {}
    for name, v in bones.items():
        if isinstance(v, dict):
            m = {}
            if "rot" in v:
                m["rot"] = [v["rot"][0], -v["rot"][1], -v["rot"][2]]
            if "pos" in v:
                m["pos"] = [-v["pos"][0], v["pos"][1], v["pos"][2]]
            out[side_swap(name)] = m
        else:
            out[side_swap(name)] = [v[0], -v[1], -v[2]]
    return out


def num(v):
    if isinstance(v, dict):
        return {k: num(e) for k, e in v.items()}
    if isinstance(v, list):
        return [num(e) for e in v]
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    return v


def mirrored(entry):
    """A clip entry's left-right image."""
    keys = []
    for k in entry["keys"]:
        t, pose = k[0], k[1]
        extra = mirror_bones(k[2]) if len(k) > 2 else {}
        keys.append((t, pose[1:] if pose.startswith("~") else "~" + pose, extra))
    out = dict(entry, keys=keys)
    root = entry.get("root")
    if isinstance(root, list):
        out["root"] = [[t, [-p[0], p[1], p[2]], -yaw] for t, p, yaw in root]
    if "strikes" in entry:
        out["strikes"] = [(MIRROR_KIND.get(k, k), on, off) for k, on, off in entry["strikes"]]
    return out


def key_pose(k, poses):
    """A key's bones: its pose (mirrored for "~"), then its extra bones on top."""
    pose = poses[k[1].lstrip("~")]
    bones = mirror_bones(pose) if k[1].startswith("~") else dict(pose)
    for name, v in (k[2] if len(k) > 2 else {}).items():
        bones[name] = dict(bones.get(name, {}), **v) if isinstance(v, dict) else v
    return bones


def clip_json(name, entry, clips, poses):
    """Every key names every bone the clip moves (a bone a key leaves out would
    take its neighbours' angle, not the rest pose)."""
    if "mirror_of" in entry:
        entry = mirrored(clips[entry["mirror_of"]])
    keyed = [key_pose(k, poses) for k in entry["keys"]]
    moved = sorted({b for p in keyed for b in p})
    keys = []
    for k, pose in zip(entry["keys"], keyed):
        bones = {}
        for b in moved:
            v = pose.get(b, {} if b == "hips" else [0, 0, 0])
            if b == "hips":
                v = {"pos": v.get("pos", [0, 1, 0]), "rot": v.get("rot", [0, 0, 0])}
            bones[b] = v
        keys.append({"t": k[0], "bones": bones})
    out = {"name": name, "length": entry["length"], "loop": entry.get("loop", False),
           "curve": entry.get("curve", "smooth"), "keys": keys}
    root = entry.get("root")
    if isinstance(root, list):
        out["rootMotion"] = {"keys": root}
    elif root:
        out["rootMotion"] = root
    events = []
    for kind, on, off in entry.get("strikes", []):
        assert on < off < entry["length"], name + ": a strike must end inside the clip"
        events += [{"t": on, "method": "HitZoneOn", "arg": kind}, {"t": off, "method": "HitZoneOff", "arg": kind}]
    if events:
        out["events"] = sorted(events, key=lambda e: e["t"])
    return num(out)


def write(folder, rel, data, header, note=""):
    """Writes data as `rel` below `folder`, headed by the generator's note; returns rel."""
    path = os.path.join(folder, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(header + note + dump(data) + "\n")
    return rel


def write_in_place_clips(assets, folder, clips, poses, header):
    """Writes one file per clip, named after it, into assets/folder and removes
    the clips there that no table names. For the NPCs: they play clips by name
    and the navigation agent moves them, so no clip moves the root or calls events."""
    written = set()
    for name, entry in clips.items():
        assert "root" not in entry and "strikes" not in entry, name + ": no root motion or clip events here"
        written.add(write(assets, os.path.join(folder, name + ".clip.json"),
                          clip_json(name, entry, clips, poses), header))
    for old in glob.glob(os.path.join(assets, folder, "*.clip.json")):
        if os.path.relpath(old, assets) not in written:
            os.remove(old)
    return len(written)
