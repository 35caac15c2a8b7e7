#!/usr/bin/env python3
"""Writes the demo content: the course "The Orlimar", its add-on packs, the Remakes pack,
sounds, help videos and languages.

    democontent.py build [--out DIR]   writes DIR/shared, DIR/online and DIR/open-lesson
                                      (DIR defaults to the content folder)
    democontent.py check              builds into a temporary folder and compares it with
                                      the content folder; fails on any difference

The definition (course.py) is checked against the content rules first; a definition that
breaks one is refused with the lesson and the rule, and nothing is written. The script
writes only below its output folder. Needs python3 and ffmpeg."""

import argparse
import concurrent.futures
import os
import re
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True   # writes nothing beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import course  # noqa: E402
import kxml  # noqa: E402
import media  # noqa: E402
import params  # noqa: E402
import patchfile  # noqa: E402
import sounds  # noqa: E402
import woodblock  # noqa: E402

CONTENT = os.path.dirname(HERE)
GENERATED = ["shared", "online", "open-lesson"]
PATCHES = os.path.join(HERE, "patches")

VIDEO_SECONDS = 2.5
BUDGET_TOTAL = 3 * 1024 * 1024
BUDGET_FILE = 150 * 1024

# Names the user-file upgrades look for: a lesson tree holding them would be changed, or
# given lessons that have no content.
UPGRADE_LEVELS = {
    "5. Brightness, Press and Release", "6. Echos", "7. Changing Volume While Holding",
    "8. Smearing and Pulsating", "9. Changing Brightness While Holding", "10. Bottom End",
    "11. Repeating Movement", "12. Point", "13. So Many Notes!", "14. Bigger Is Better",
    "15. Putting Your Sound in a Room", "16. Smooth and Connected", "17. Expanding Your Pallete",
    "18. Smearing, Pulsating and Widening", "19. Changing Pitch Over Time", "20. Grinding Your Sound",
    "21. Cutting Lows and Highs", "22. Making Your Sound Metallic", "23. Noise",
    "24. Highs and Lows Over Time", "25. Dirtying Up Your Sound", "26. A Different Kind of Metallic",
    "27. Trippy Swirl", "28. Repeating with More Control", "29. The Mod Wheel", "30. Balancing Brightness",
    "31. How Hard You Hit The Key", "32. The Pitch Wheel", "33. Final Challenges",
}
UPGRADE_LESSONS = {
    "Distortion and Waveforms", "Distortion and Oscillators", "Quiz 32", "Quiz 34", "Quiz 35", "Quiz 36",
    "Quiz 37", "Group 27", "Group 28", "Group 29", "Group 30", "On Your Own 27", "On Your Own 28",
    "On Your Own 29", "On Your Own 30", "On Your Own 31", "On Your Own 33", "Chorus Rate",
    "Ring Mod and Waveforms", "Oscillator Mutations",
}

# Core-pack folders the download window counts as installed with the program.
KEPT_FOLDERS = ["01 Your Basic Sound", "02 Brightness", "03 Volume, Press and Release",
                "04 Expanding Your Basic Sound"]

XML_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.-]*$")

COMBO_FLAGS = {
    "osc1Wave": {4: "osc1Tri", 5: "osc1Sine"}, "osc2Wave": {4: "osc2Tri", 5: "osc2Sine"},
    "filterType": {3: "highPass", 4: "bandPass"},
    "lfoDest": {4: "lfoPitchOsc2"}, "mEnvDest": {3: "mEnvDestOsc2", 5: "mEnvDestFM"},
    "mwDest": {2: "mwCutoff", 3: "mwRes", 4: "mwLFOAmt", 5: "mwLFORate"},
    "velDest": {2: "velDestVol", 3: "velDestCutoff", 4: "velDestEnv"},
}
REBUILT_COMBOS = {"osc1Wave": [1, 2, 4, 5], "osc2Wave": [1, 2, 4, 5], "filterType": [1, 3, 4],
                  "lfoWave": [2, 3, 5, 6], "lfoDest": [1, 2, 4, 5, 8, 9, 10], "mEnvDest": [1, 4, 3, 5],
                  "mwDest": [1, 2, 3, 4, 5], "velDest": [1, 2, 3, 4]}
CONTROL_KEYS = {"osc2SemiBetween", "aAmp2", "osc1Tri", "osc1Sine", "osc2Tri", "osc2Sine", "highPass", "bandPass",
                "lfoTriOnly", "lfoPitchOsc2", "mEnvDestOsc2", "mEnvDestFM", "mwCutoff", "mwRes", "mwLFOAmt",
                "mwLFORate", "velDestVol", "velDestCutoff", "velDestEnv", "modWheel", "pitchWheel", "velColor"}
RANDOMIZER_NAMES = {"voiceMode", "lfoVoiceMode", "osc2WaveTransposed", "guaranteedEffect"}


class DefinitionError(Exception):
    pass


def refuse(where, rule):
    raise DefinitionError("%s: %s" % (where, rule))


def level_name(level):
    return "%d. %s" % (level["number"], level["title"])


def level_path(level):
    return "%02d %s" % (level["number"], level["title"])


def lesson_path(lesson):
    return "%02d %s" % (lesson["id"] // 100, lesson["name"])


def japanese_ok(text):
    """Only what the program's embedded Japanese face holds: kana, JIS X 0208 ideographs,
    Latin and the common punctuation."""
    for ch in text:
        cp = ord(ch)
        if cp < 0x7F or 0x3000 <= cp <= 0x30FF or 0x31F0 <= cp <= 0x31FF or 0xFF00 <= cp <= 0xFFEF:
            continue
        if 0x4E00 <= cp <= 0x9FFF:
            try:
                ch.encode("shift_jis")
                continue
            except UnicodeEncodeError:
                return False
        return False
    return True


class Plan:
    """Every file to write, collected and checked before anything is written."""

    def __init__(self):
        self.files = {}        # relative path -> bytes
        self.videos = {}       # relative path -> (title, frequency)
        self.mp3s = {}         # relative path -> samples

    def add(self, path, data, where="content"):
        if path in self.files or path in self.videos or path in self.mp3s:
            refuse(where, "the file %s is written twice" % path)
        self.files[path] = data

    def mp3(self, path, samples):
        if path in self.mp3s or path in self.files:
            refuse(path, "the sound %s is written twice" % path)
        self.mp3s[path] = samples

    def video(self, path, title):
        if path in self.videos or path in self.files:
            refuse(title, "the video %s is written twice" % path)
        self.videos[path] = title


# ---------------------------------------------------------------------------------------
# Reading and checking the definition

def read_patch(where, name):
    path = os.path.join(PATCHES, name + ".xml")
    if not os.path.isfile(path):
        refuse(where, "missing file: the patch %s is not in content/generate/patches" % name)
    with open(path, "rb") as source:
        data = source.read()
    try:
        values, names = patchfile.read(path)
    except Exception as error:  # noqa: BLE001 - any parse failure is the same refusal
        refuse(where, "the patch %s is not a patch file (%s)" % (name, error))
    for attribute in names:
        if attribute != "version" and attribute not in params.INDEX:
            refuse(where, "unknown parameter ID %s in the patch %s" % (attribute, name))
    for pid, value in values.items():
        low, high, _ = params.RANGES[params.INDEX[pid]]
        if not low <= value <= high:
            refuse(where, "value out of range: %s = %g in the patch %s" % (pid, value, name))
    if patchfile.preset_bytes(values) != data:
        refuse(where, "the patch %s is not in the preset writer's format" % name)
    return values, data


def check_controls(where, controls):
    for key, value in controls.items():
        if key in params.INDEX or key in params.SECTION_TITLES:
            if not isinstance(value, int) or value < 0:
                refuse(where, "value out of range: the control %s must be 0, 1 or another whole number" % key)
        elif key not in CONTROL_KEYS:
            refuse(where, "unknown parameter ID %s in the lesson's controls" % key)


def check_hidden_values(where, controls, values, patch_name):
    """A shown control's hidden value must be one the learner can set exactly."""
    for pid, flag in controls.items():
        if pid not in params.INDEX or flag == 0:
            continue
        value = values[pid]
        kind = params.kind(pid)
        if kind == "slider":
            if not any(params.same_value(value, d) for d in params.detents_for(pid, controls)):
                refuse(where, "the hidden value %s = %g of %s lies on no detent the lesson leaves" % (pid, value, patch_name))
        elif kind == "comboBox" and pid in REBUILT_COMBOS:
            offered = [i for i in REBUILT_COMBOS[pid]
                       if i not in COMBO_FLAGS.get(pid, {}) or controls.get(COMBO_FLAGS[pid][i])]
            if pid == "lfoWave" and controls.get("lfoTriOnly"):
                offered = [2]
            if int(value) not in offered:
                refuse(where, "the hidden value %s = %g of %s is not offered by the lesson" % (pid, value, patch_name))
        elif kind == "comboBox" and int(value) not in params.COMBO_ITEMS[pid]:
            refuse(where, "value out of range: %s = %g in %s" % (pid, value, patch_name))


def check_phrase(where, name):
    if name not in course.PHRASES:
        refuse(where, "missing file: no phrase named %s" % name)
    bpm, bars, notes = course.PHRASES[name]
    if not 90 <= bpm <= 120 or not 1 <= bars <= 4:
        refuse(where, "the phrase %s must be 1 to 4 bars at 90 to 120 bpm" % name)
    if not notes or any(s < 0 or s + n > bars * 4 or not 0 <= k < 128 or not 0 < v < 128 for s, n, k, v in notes):
        refuse(where, "the phrase %s needs notes inside its bars" % name)
    return sounds.midi_bytes(bpm, notes)


def challenge_files(where, spec, folder, plan):
    """Index.xml, Presets and Midi of one challenge below `folder`."""
    attributes = dict(spec.get("attributes", {}))
    controls = spec["controls"]
    check_controls(where, controls)
    presets, bonus = spec.get("presets", []), spec.get("bonus", [])
    if not presets:
        refuse(where, "a challenge needs at least one preset")
    if bonus and len(bonus) != len(presets):
        refuse(where, "equal list lengths: the bonus presets must match the presets")
    resets = spec.get("resets", [])
    if attributes.get("customReset") == "true":
        if len(resets) != len(presets):
            refuse(where, "equal list lengths: customReset needs one reset per preset")
    elif resets:
        refuse(where, "resets are read only with customReset")
    same_names = attributes.get("sameNames") == "true"

    root = kxml.Element("challenge", attributes)
    element = root.add(kxml.Element("controls"))
    for key, value in controls.items():
        element.set(key, value)

    def list_element(tag, names):
        listed = root.add(kxml.Element(tag))
        for i, name in enumerate(names):
            listed.set("p%d" % i, name)

    list_element("presets", [p["name"] for p in presets])
    if bonus:
        list_element("presetsBonus", [p["name"] for p in bonus])
    if resets:
        list_element("resets", resets)
    if any(b["midi"] != p["midi"] for p, b in zip(presets, bonus)):
        refuse(where, "a bonus patch plays the phrase of the patch at its position")
    if not same_names:
        list_element("midiseqs", [p["name"] for p in presets])
    if spec.get("primary"):
        for pid in spec["primary"]:
            if pid not in params.INDEX:
                refuse(where, "unknown parameter ID %s in primary" % pid)
        list_element("primary", spec["primary"])
    if spec.get("hints"):
        hints = root.add(kxml.Element("hints"))
        for hint in spec["hints"]:
            names = [hint["name"]] + [b["name"] for b in hint["bubbles"] if "name" in b]
            for name in names:
                if not XML_NAME.match(name):
                    refuse(where, "the hint or bubble name %r is not a valid XML name" % name)
            element = hints.add(kxml.Element("hint", {k: v for k, v in hint.items() if k != "bubbles"}))
            for bubble in hint["bubbles"]:
                element.add(kxml.Element("bubble", bubble))
    if spec.get("randomizerWeights"):
        weights = root.add(kxml.Element("randomizerWeights"))
        for name, entries in spec["randomizerWeights"]:
            if name.lower() != "oscillator" and name not in RANDOMIZER_NAMES and name not in params.INDEX:
                refuse(where, "unknown parameter ID %s in randomizerWeights" % name)
            entry = weights.add(kxml.Element("entry", {"name": name}))
            for value, weight in entries:
                sub = entry.add(kxml.Element("value", {"name": value}))
                if weight is not None:
                    sub.set("weight", weight)
    if spec.get("randomizerExcludedRules"):
        rules = root.add(kxml.Element("randomizerExcludedRules"))
        for rule in spec["randomizerExcludedRules"]:
            rules.add(kxml.Element("rule", {"id": rule}))
    plan.add(folder + "/Index.xml", root.document(), where)

    reset_values = {}
    for name in resets:
        values, data = read_patch(where, name)
        reset_values[name] = values
        plan.add(folder + "/Presets/" + name, data, where)
    for p in presets + bonus:
        values, data = read_patch(where, p["source"])
        check_hidden_values(where, controls, values, p["name"])
        plan.add(folder + "/Presets/" + p["name"], data, where)
    # Each patch's phrase is named after it (a bonus patch plays the phrase of its position).
    for p in presets:
        plan.add(folder + "/Midi/" + p["name"] + ".mid", check_phrase(where, p["midi"]), where)
    return root


def quiz_files(where, lesson, folder, plan):
    root = kxml.Element("quiz")
    patches_needed, midi_needed = set(), set()
    for number, question in enumerate(lesson["quiz"], 1):
        if question.get("answer") not in ("a", "b", "c", "d") or not question.get(question.get("answer")):
            refuse(where, "question %d needs an answer a to d that is offered" % number)
        root.add(kxml.Element("question", question))
        if question.get("type") != "audio":
            continue
        letters = [k for k in "abcd" if question.get(k)]
        for letter in letters:
            patches_needed.add(question[letter].replace("/", " ") + question.get("pSuffix", ""))
        suffix = question.get("mSuffix", "")
        if question.get("addLetterToMidiPath") == "true":
            midi_needed.update("Midi %s%s" % (letter, suffix) for letter in letters)
        else:
            midi_needed.add("Midi" + suffix)
    plan.add(folder + "/Index.xml", root.document(), where)
    missing = patches_needed - set(lesson.get("quizPatches", []))
    if missing:
        refuse(where, "missing file: the quiz plays the patches %s" % ", ".join(sorted(missing)))
    for name in lesson.get("quizPatches", []):
        plan.add(folder + "/Presets/" + name, read_patch(where, name)[1], where)
    phrases = lesson.get("quizMidi", {})
    missing = midi_needed - set(phrases)
    if missing:
        refuse(where, "missing file: the quiz plays the phrases %s" % ", ".join(sorted(missing)))
    for name, phrase in phrases.items():
        plan.add(folder + "/Midi/" + name + ".mid", check_phrase(where, phrase), where)


def srt(cues):
    def stamp(seconds):
        ms = int(round(seconds * 1000))
        return "%02d:%02d:%02d,%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
    blocks = ["%d\n%s --> %s\n%s\n" % (i, stamp(a), stamp(b), text) for i, (a, b, text) in enumerate(cues, 1)]
    return "\n".join(blocks).encode("utf-8")


def video_files(where, title, texts, folder, plan, file_name="Demo.mp4"):
    plan.video(folder + "/" + file_name, title)
    for language, cues in texts.get("subtitles", {}).items():
        if any(b <= a for a, b, _ in cues) or any(cues[i + 1][0] < cues[i][1] for i in range(len(cues) - 1)):
            refuse(where, "subtitle cues must run forward")
        if any(b > VIDEO_SECONDS for _, b, _ in cues):
            refuse(where, "a subtitle cue ends after the video")
        if language == "Japanese" and not all(japanese_ok(t) for _, _, t in cues):
            refuse(where, "a Japanese subtitle holds a character the program's Japanese face lacks")
        plan.add(folder + "/" + language + ".srt", srt(cues), where)
    for language, groups in texts.get("summaries", {}).items():
        if not 2 <= len(groups) <= 3:
            refuse(where, "a summary has 2 or 3 groups")
        if language == "Japanese" and not all(japanese_ok(line) for g in groups for line in g):
            refuse(where, "a Japanese summary holds a character the program's Japanese face lacks")
        root = kxml.Element("summary")
        for group in groups:
            root.add(kxml.Element("group", children=["\n".join(group)]))
        plan.add(folder + "/" + language + "Summary.xml", root.document(), where)


def lesson_element(lesson, extra=None):
    attributes = {"name": lesson["name"], "path": lesson_path(lesson), "type": lesson["type"],
                  "id": str(lesson["id"])}
    attributes.update(extra or {})
    attributes.update({"finished": "false", "score": "0", "ul": lesson.get("ul", "false")})
    if "useHelpVideoPlayer" in lesson:
        attributes["useHelpVideoPlayer"] = lesson["useHelpVideoPlayer"]
    return kxml.Element("lesson", attributes)


def lesson_files(where, lesson, challenges, demonstrations, plan):
    """The files of one lesson, by its type."""
    if lesson["type"] == "chal":
        challenge_files(where, lesson["challenge"], challenges, plan)
        if lesson.get("noVid"):
            if "video" in lesson:
                refuse(where, "a noVid lesson has no video")
        else:
            if "video" not in lesson:
                refuse(where, "missing file: a challenge needs Demo.mp4 (or noVid)")
            video_files(where, lesson["name"], lesson["video"], demonstrations, plan)
    elif lesson["type"] == "quiz":
        quiz_files(where, lesson, challenges, plan)
    elif lesson["type"] == "task":
        if "video" not in lesson:
            refuse(where, "missing file: a task needs Demo.mp4")
        video_files(where, lesson["name"], lesson["video"], demonstrations, plan)
    else:
        refuse(where, "unknown lesson type %s" % lesson["type"])


def core_pack(plan):
    pack = course.CORE_PACK
    master = kxml.Element("master")
    section = master.add(kxml.Element("section", {"name": pack}))
    level_ids = set()
    for level in course.LEVELS:
        name = level_name(level)
        if level["id"] in level_ids:
            refuse(name, "duplicate id %d" % level["id"])
        level_ids.add(level["id"])
        if name in UPGRADE_LEVELS:
            refuse(name, "the level name is one the user-file upgrades look for")
        path = level_path(level)
        for kept in KEPT_FOLDERS:
            if kept[:2] == path[:2] and kept != path:
                refuse(name, "the level folder must be named %s, as the download window expects" % kept)
        element = section.add(kxml.Element("level", {"name": name, "path": path, "id": str(level["id"])}))
        lesson_ids = set()
        for lesson in level["lessons"]:
            where = "%s / %s" % (name, lesson["name"])
            if lesson["id"] in lesson_ids:
                refuse(where, "duplicate id %d" % lesson["id"])
            lesson_ids.add(lesson["id"])
            if lesson["name"] in UPGRADE_LESSONS:
                refuse(where, "the lesson name is one the user-file upgrades look for")
            element.add(lesson_element(lesson))
            relative = "%s/%s/%s" % (pack, path, lesson_path(lesson))
            lesson_files(where, lesson, "shared/Challenges/" + relative, "shared/Demonstrations/" + relative, plan)
    plan.add("shared/Challenges/%s/Master.xml" % pack, master.document(), pack)
    return master


def add_on_pack(pack, top, plan):
    """An integrated pack: its master file and its lessons in the host's level folders."""
    hosts = {level["id"]: level for level in course.LEVELS}
    master = kxml.Element("master", dict({"name": pack["name"]}, **pack["attributes"]))
    for level_id, lessons in pack["levels"]:
        if level_id not in hosts:
            refuse(pack["name"], "no host level with id %d" % level_id)
        host = hosts[level_id]
        level = master.add(kxml.Element("level", {"name": level_name(host), "id": str(level_id)}))
        for lesson in lessons:
            where = "%s / %s" % (pack["name"], lesson["name"])
            if lesson["type"] == "task":
                refuse(where, "no task lessons in add-on packs")
            if lesson["name"] in UPGRADE_LESSONS:
                refuse(where, "the lesson name is one the user-file upgrades look for")
            taken = [lesson_path(l) for l in host["lessons"]]
            if lesson_path(lesson) in taken:
                refuse(where, "the lesson folder is the host lesson's own")
            if lesson.get("integration") == "swap" and lesson["id"] not in [l["id"] for l in host["lessons"]]:
                refuse(where, "a swap lesson needs a host lesson with its id")
            extra = {"integration": lesson["integration"]} if "integration" in lesson else {}
            level.add(lesson_element(lesson, extra))
            relative = "%s/%s/%s" % (pack["attributes"]["trueLessonPack"], level_path(host), lesson_path(lesson))
            lesson_files(where, lesson, top + "/Challenges/" + relative, top + "/Demonstrations/" + relative, plan)
    plan.add("%s/Challenges/%s/Master.xml" % (top, pack["name"]), master.document(), pack["name"])
    plan.video("%s/Demonstrations/%s/Launch.mp4" % (top, pack["name"]), pack["name"])


def remakes(plan):
    root = kxml.Element("remakes")
    items = root.add(kxml.Element("Items"))
    for remake in course.REMAKES:
        item = items.add(kxml.Element("Item"))
        item.add(kxml.Element("Name", children=[remake["name"]]))
        item.add(kxml.Element("WebPage", children=["https://example.com/remakes/" + remake["web"]]))
        for tag in ("PrimaryGenre", "PatchType", "OrlimarLevel", "Decade"):
            if tag in remake:
                item.add(kxml.Element(tag, children=[remake[tag]]))
        if remake["OrlimarLevel"] not in [level_name(l) for l in course.LEVELS]:
            refuse(remake["name"], "OrlimarLevel names no level of the course")
        challenge_files("Remakes / " + remake["name"], remake["challenge"],
                        "shared/Remakes/%s/Challenge" % remake["name"], plan)
    plan.add("shared/Remakes/Index.xml", root.document(), "Remakes")
    plan.add("shared/RemakesVersion.txt", b"1\n", "Remakes")


def everything_else(plan):
    plan.add("shared/Challenges/Reset", patchfile.preset_bytes(params.defaults()))
    for name, samples in sounds.RESPONSES.items():
        plan.add("shared/Audio/" + name, sounds.wav_bytes(samples))
    for name, samples in sounds.OLD_RESPONSES.items():
        plan.mp3("shared/Audio/" + name, samples)
    for name in course.HELP_VIDEOS:
        texts = {}
        if name == "Overview":
            texts = {"subtitles": {"English": [(0.0, 1.0, "Welcome to Kelvora."), (1.2, 2.4, "This is the overview.")]}}
        video_files(name, name, texts, "shared/Help Videos/" + name, plan, name + ".mp4")
    plan.video("shared/Misc Videos/certificate.mp4", "Certificate")

    # The sidebar translates a level's whole name, number included.
    translations = list(course.JAPANESE)
    for level in course.LEVELS:
        if not level.get("japanese"):
            refuse(level_name(level), "a level needs its Japanese title")
        translations.append((level_name(level), "%d. %s" % (level["number"], level["japanese"])))

    lines = ["language: Japanese", "countries: jp"]
    for english, japanese in translations:
        if not japanese_ok(japanese):
            refuse("Languages/Japanese.txt", "%s holds a character the program's Japanese face lacks" % japanese)
        lines.append('"%s" = "%s"' % (english, japanese))
    plan.add("shared/Languages/Japanese.txt", ("\n".join(lines) + "\n").encode("utf-8"))

    sample = course.OPEN_LESSON
    challenge_files(sample["name"], sample["challenge"], "open-lesson/%s/Challenge" % sample["name"], plan)
    plan.video("open-lesson/%s/Demonstration/Demo.mp4" % sample["name"], sample["name"])


# ---------------------------------------------------------------------------------------
# The pack catalogue the content server answers with, and the core pack's local list

VIDEO_MB_GUESS = 0.05     # videos are encoded after the plan; each counts this much


def megabytes_below(plan, top, relative):
    """The catalogue size of an install item: its files' bytes in MB, one decimal, at least 0.1."""
    prefix = "%s/%s" % (top, relative)
    total = sum(len(data) for path, data in plan.files.items() if path == prefix or path.startswith(prefix + "/"))
    videos = sum(1 for path in plan.videos if path == prefix or path.startswith(prefix + "/"))
    return "%.1f" % max(0.1, round(total / 1e6 + videos * VIDEO_MB_GUESS, 1))


def install_item(plan, top, group_path, name, extension=""):
    leaf = name + ("." + extension if extension else "")
    relative = "/".join(p for p in (group_path, leaf) if p)
    attributes = {"name": name, "size": megabytes_below(plan, top, relative)}
    if extension:
        attributes["fileExtension"] = extension
    return kxml.Element("installItem", attributes)


def core_pack_item(plan):
    pack = course.CORE_PACK
    folders = [level_path(level) for level in course.LEVELS]
    kept = [f for f in folders if f in KEPT_FOLDERS]
    ordered = kept + [f for f in folders if f not in kept]
    item = kxml.Element("pack", {"name": pack, "displayName": pack, "version": "1", "minimumKelvoraVersion": "2.3.000",
                                 "description": "The complete course, from your basic sound to the final round."})
    demos = item.add(kxml.Element("installGroup", {"dir": "library", "path": "Demonstrations/" + pack}))
    for folder in ordered:
        demos.add(install_item(plan, "shared", "Demonstrations/" + pack, folder))
    challenges = item.add(kxml.Element("installGroup", {"dir": "library", "path": "Challenges/" + pack}))
    challenges.add(install_item(plan, "shared", "Challenges/" + pack, "Master", "xml"))
    for folder in ordered:
        challenges.add(install_item(plan, "shared", "Challenges/" + pack, folder))
    return item


def add_on_pack_item(plan, pack, top):
    """An add-on pack: its master and launch video in its own folders, its lessons in the
    host's level folders, one group per level folder naming each lesson, so that removal
    takes only them. Every group names a folder: a group without a path is refused."""
    name = pack["name"]
    item = kxml.Element("pack", dict({"name": name}, **{k: v for k, v in pack["attributes"].items()
                                                        if k != "trueLessonPack"}))
    master = item.add(kxml.Element("installGroup", {"dir": "library", "path": "Challenges/" + name}))
    master.add(install_item(plan, top, "Challenges/" + name, "Master", "xml"))
    launch = item.add(kxml.Element("installGroup", {"dir": "library", "path": "Demonstrations/" + name}))
    launch.add(install_item(plan, top, "Demonstrations/" + name, "Launch", "mp4"))
    hosts = {level["id"]: level for level in course.LEVELS}
    host_pack = pack["attributes"]["trueLessonPack"]
    for level_id, level_lessons in pack["levels"]:
        for kind in ("Challenges", "Demonstrations"):
            folder = "%s/%s/%s" % (kind, host_pack, level_path(hosts[level_id]))
            lessons = item.add(kxml.Element("installGroup", {"dir": "library", "path": folder}))
            for lesson in level_lessons:
                lessons.add(install_item(plan, top, folder, lesson_path(lesson)))
    return item


def catalogue(plan):
    root = kxml.Element("downloadAll")
    servers = root.add(kxml.Element("servers"))
    servers.add(kxml.Element("primary", {"type": "archive", "prefix": "{BASE}/packs/",
                                         "spaceReplacer": "%20", "commaReplacer": "%2C"}))
    servers.add(kxml.Element("backup", {"type": "retrieveFromAPI", "url": "{BASE}/scripts/app/packRetriever.php"}))
    core = root.add(core_pack_item(plan))
    bright = root.add(add_on_pack_item(plan, course.BRIGHT_CORNERS, "shared"))
    root.add(add_on_pack_item(plan, course.NIGHT_DRIVE, "online"))
    plan.add("online/downloadAll.xml", root.document(), "catalogue")

    # The packs the program installs itself: the download window counts their items as
    # theirs, and nothing else it finds on disk.
    local = kxml.Element("downloadAll")
    local.add(core)
    local.add(bright)
    plan.add("shared/downloadAllInfo3.xml", local.document(), "catalogue")


def make_plan():
    plan = Plan()
    plan.add("shared/Audio/Woodblock.wav", woodblock.wav_bytes())
    core_pack(plan)
    add_on_pack(course.BRIGHT_CORNERS, "shared", plan)
    add_on_pack(course.NIGHT_DRIVE, "online", plan)
    remakes(plan)
    everything_else(plan)
    catalogue(plan)
    return plan


# ---------------------------------------------------------------------------------------
# Writing

def write(plan, out):
    scratch = os.path.join(out, ".democontent-scratch")
    os.makedirs(scratch, exist_ok=True)
    try:
        for top in GENERATED:
            shutil.rmtree(os.path.join(out, top), ignore_errors=True)
        for path, data in sorted(plan.files.items()):
            target = os.path.join(out, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as output:
                output.write(data)
        # One frequency per video, in path order, so a recording tells which one played.
        # Each encode runs on one thread; several run side by side.
        def encode(job):
            number, (path, title) = job
            target = os.path.join(out, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            own_scratch = os.path.join(scratch, str(number))
            os.makedirs(own_scratch)
            media.video(target, title, 300 + 20 * number, VIDEO_SECONDS, own_scratch)

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            list(pool.map(encode, enumerate(sorted(plan.videos.items()))))
        for path, samples in sorted(plan.mp3s.items()):
            source = os.path.join(scratch, "sound.wav")
            with open(source, "wb") as output:
                output.write(sounds.wav_bytes(samples))
            media.mp3(os.path.join(out, path), source)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def files_below(folder):
    found = {}
    for top in GENERATED:
        for directory, _, names in os.walk(os.path.join(folder, top)):
            for name in names:
                path = os.path.join(directory, name)
                found[os.path.relpath(path, folder)] = path
    return found


def budget_problems(folder):
    problems, total = [], 0
    for directory, _, names in os.walk(folder):
        for name in names:
            size = os.path.getsize(os.path.join(directory, name))
            total += size
            if size > BUDGET_FILE:
                problems.append("%s is %d bytes, above %d" % (os.path.join(directory, name), size, BUDGET_FILE))
    if total >= BUDGET_TOTAL:
        problems.append("the content folder holds %d bytes, not under %d" % (total, BUDGET_TOTAL))
    return problems


def compare(built, committed):
    problems = []
    new, old = files_below(built), files_below(committed)
    for path in sorted(set(new) ^ set(old)):
        problems.append("%s: %s" % (path, "missing from content/" if path in new else "not made by the script"))
    for path in sorted(set(new) & set(old)):
        with open(new[path], "rb") as a, open(old[path], "rb") as b:
            if a.read() == b.read():
                continue
        # Another ffmpeg encodes other bytes: then duration, picture size and streams must agree.
        if path.endswith((".mp4", ".mp3")) and media.probe(new[path]) == media.probe(old[path]):
            continue
        problems.append("%s: differs" % path)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["build", "check"])
    parser.add_argument("--out", default=CONTENT, help="output folder for build")
    arguments = parser.parse_args()

    try:
        plan = make_plan()
    except DefinitionError as error:
        print("refused, nothing written: %s" % error, file=sys.stderr)
        return 2

    if arguments.command == "build":
        os.makedirs(arguments.out, exist_ok=True)
        write(plan, arguments.out)
        return 0

    built = tempfile.mkdtemp(prefix="democontent-")
    try:
        write(plan, built)
        problems = compare(built, CONTENT) + budget_problems(CONTENT)
    finally:
        shutil.rmtree(built, ignore_errors=True)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("content/ is not what democontent.py builds; run: content/generate/democontent.py build",
              file=sys.stderr)
        return 1
    print("content/ matches the generator (%d files)" % len(files_below(CONTENT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
