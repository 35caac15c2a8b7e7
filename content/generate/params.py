"""The synthesizer's parameter table as the generator needs it: IDs in index order,
ranges and defaults, the kind of control, the panel's detents and combo items, and the
order in which the preset writer lists the controls. The content tests check every
generated patch against the program's own table, so a drift here cannot go unnoticed."""

import struct

IDS = [
    "osc1On", "osc2On", "osc1Wave", "osc2Wave", "subWave", "osc1Semi", "osc2Semi",
    "osc1Fine", "osc2Fine", "osc1PW", "osc2PW", "oscMix", "fm", "subVol", "noise",
    "sync", "ring", "start", "filterType", "key", "cutoff", "res",
    "aFilEnv", "dFilEnv", "sFilEnv", "rFilEnv", "fEnvAmt",
    "aAmpEnv", "dAmpEnv", "sAmpEnv", "rAmpEnv",
    "aModEnv", "dModEnv", "mEnvAmt", "mEnvDest",
    "lfoMono", "lfoPoly", "lfoTrig", "lfoSync", "lfoWave", "lfoAmt", "lfoRate", "lfoDest",
    "mono", "legato", "poly", "porta", "mwDest", "mwAmt", "velDest", "velAmt", "pbRange",
    "unisonOn", "unisonVoice", "unisonDetune", "unisonSpread", "mainVol", "voiceCount",
    "distAmt", "phaserFeed", "phaserMix", "chorusRate", "chorusMix",
    "delayTime", "delayFeed", "delaySpread", "delayMix", "reverbSize", "reverbMix",
]

# (minimum, maximum, default) per parameter, in index order.
RANGES = [
    (0, 1, 1), (0, 1, 1), (1, 5, 1), (1, 5, 1), (2, 4, 2), (0, 36, 0), (0, 36, 0),
    (-30, 30, 0), (-30, 30, 0), (0.12, 0.5, 0.5), (0.12, 0.5, 0.5), (0, 1, 0), (0, 1700, 0),
    (-82, 6, -82), (-82, 6, -82), (0, 1, 0), (0, 1, 0), (0, 1, 1), (1, 4, 1), (0, 1, 0),
    (0, 0.96, 0.96), (0, 0.951, 0),
    (0, 10000, 0), (0, 10000, 1890), (0, 1, 1), (0, 10000, 10000), (0, 1, 0),
    (0, 10000, 0), (0, 10000, 1890), (0, 1, 1), (0, 10000, 15),
    (0, 10000, 0), (0, 10000, 0), (0, 1, 0.5), (1, 5, 1),
    (0, 1, 1), (0, 1, 0), (0, 1, 1), (0, 1, 1), (2, 6, 2), (0, 1, 1), (0, 5, 1), (1, 10, 1),
    (0, 1, 1), (0, 1, 0), (0, 1, 0), (0, 300, 0), (1, 5, 1), (0, 1, 0), (1, 4, 1), (0, 1, 0), (1, 25, 3),
    (0, 1, 0), (1, 2, 1), (0.001, 0.6, 0.09), (0, 1, 0), (-82, 6, -2), (1, 6, 1),
    (0, 50, 0), (0, 0.95, 0.8), (0, 1, 0), (0, 7, 1), (0, 1, 0),
    (0, 5, 2), (0, 1, 0.5), (0, 100, 0), (0, 1, 0), (0, 1, 0.5), (0, 1, 0),
]

# The preset writer's order: sliders, combo boxes, toggles (osc1Semi has no control).
SLIDERS = [7, 9, 8, 6, 10, 11, 13, 14, 12, 19, 20, 21, 26, 22, 23, 24, 25, 27, 28, 29, 30,
           31, 32, 33, 41, 40, 56, 46, 50, 48, 55, 54, 58, 62, 61, 60, 59, 66, 63, 64, 65, 68, 67]
COMBOS = [2, 3, 4, 18, 34, 39, 42, 57, 53, 47, 49, 51]
BUTTONS = [0, 1, 16, 15, 17, 35, 36, 37, 38, 52, 43, 44, 45]

_OSC2_SEMI = [s for s in range(37) if s not in (1, 2, 3, 4, 6, 8, 10, 11, 13, 20, 21, 23, 25, 32, 34, 35)]

# The panel's detents per slider.
DETENTS = {
    "osc1Fine": [0, 1, 3, 9, 15, 22, 30], "osc1PW": [0.12, 0.25, 0.5], "osc2Semi": _OSC2_SEMI,
    "osc2Fine": [-30, -22, -15, -9, -3, 0], "osc2PW": [0.12, 0.25, 0.5], "oscMix": [0, 0.3, 0.5, 0.7, 1],
    "fm": [0, 280, 560, 850, 1275, 1700], "subVol": [-82, -8, 0, 6], "noise": [-82, -12.5, -8, -4, 0, 6],
    "cutoff": [0, 0.25, 0.38, 0.5, 0.58, 0.67, 0.775, 0.85, 0.96], "res": [0, 0.428, 0.732, 0.951],
    "fEnvAmt": [0, 0.25, 0.5, 0.74, 1], "aFilEnv": [0, 75, 1000, 2500, 10000],
    "dFilEnv": [0, 250, 750, 1890, 5000, 10000], "sFilEnv": [0, 1],
    "rFilEnv": [0, 250, 750, 1890, 5000, 10000], "aAmpEnv": [0, 2, 150, 1000, 2500, 10000],
    "dAmpEnv": [0, 250, 650, 1890, 5000, 10000], "sAmpEnv": [0, 0.2, 1],
    "rAmpEnv": [0, 15, 200, 650, 1890, 5000, 10000], "aModEnv": [0, 150, 1000, 2500, 10000],
    "dModEnv": [0, 188, 650, 1890, 5000, 10000], "mEnvAmt": [0, 0.3, 0.5, 0.75, 1],
    "lfoAmt": [0, 0.03, 0.12, 0.3, 0.6, 1], "lfoRate": [0, 1, 2, 3, 4, 5],
    "mainVol": [-82, -30, -20, -14, -10, -6, -2, 2, 6], "key": [0, 0.25, 0.5, 1], "porta": [0, 70, 150, 300],
    "mwAmt": [0, 0.25, 0.5, 0.75, 1], "velAmt": [0, 0.27, 0.5, 0.7, 1],
    "unisonDetune": [0.001, 0.03, 0.09, 0.17, 0.26, 0.4, 0.6], "unisonSpread": [0, 1],
    "distAmt": [0, 10, 50], "phaserFeed": [0, 0.57, 0.8, 0.95], "phaserMix": [0, 0.5, 1],
    "chorusRate": [0, 1, 3, 7], "chorusMix": [0, 0.5, 1], "delayTime": [0, 1, 2, 3, 4, 5],
    "delayFeed": [0, 0.2, 0.5, 0.75, 1], "delaySpread": [0, 10, 100],
    "delayMix": [0, 0.13, 0.3, 0.5, 0.75, 1], "reverbSize": [0, 0.5, 0.7, 0.85, 1],
    "reverbMix": [0, 0.17, 0.31, 0.5, 0.75, 1],
}

# Item ids per combo box.
COMBO_ITEMS = {
    "osc1Wave": [1, 2, 4, 5], "osc2Wave": [1, 2, 4, 5], "subWave": [2, 4], "filterType": [1, 3, 4],
    "mEnvDest": [1, 3, 4, 5], "lfoWave": [2, 3, 5, 6], "lfoDest": [1, 2, 4, 5, 8, 9, 10],
    "voiceCount": [1, 2, 3, 4, 5, 6], "unisonVoice": [1, 2], "mwDest": [1, 2, 3, 4, 5],
    "velDest": [1, 2, 3, 4], "pbRange": list(range(1, 26)),
}

# Section titles a lesson can show.
SECTION_TITLES = ["osc1Label", "osc2Label", "subLabel", "filterLabel", "aEnvLabel", "mEnvLabel",
                  "lfoLabel", "voicesLabel", "perfLabel", "distLabel", "unisonLabel", "chorusLabel",
                  "phaserLabel", "delayLabel", "reverbLabel", "visualizerLabel"]

INDEX = {name: i for i, name in enumerate(IDS)}


def kind(name):
    i = INDEX[name]
    if i in BUTTONS:
        return "button"
    if i in COMBOS:
        return "comboBox"
    return "slider"


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]


def same_value(a, b):
    """Whether two values are one control position (compared as the program stores them)."""
    return as_float32(a) == as_float32(b)


def defaults():
    return {name: RANGES[i][2] for i, name in enumerate(IDS)}


def detents_for(name, controls):
    """The detents left after a lesson's narrowing of the lists."""
    values = list(DETENTS[name])
    if name == "osc2Semi" and not controls.get("osc2SemiBetween"):
        values = [v for v in values if v in (0, 7, 12, 19, 24, 31, 36)]
    if name == "aAmpEnv" and not controls.get("aAmp2"):
        values = [v for v in values if v != 2]
    return values
