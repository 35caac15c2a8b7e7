"""The demo course "The Orlimar" and everything around it, as data. democontent.py checks
this definition against the content rules and writes the files.

Every hidden patch is a file in patches/ saved in the preset writer's format; the comment
where a lesson uses it says what it should sound like."""

LINK = '[url="https://example.com/orlimar/%s"]%s[/url]'
WRAPS = ("This bullet is long on purpose, so that the summary panel has to wrap it onto a second line "
         "and keep the continuation indented under the bullet text")


# ---------------------------------------------------------------------------------------
# Phrases: (beats per minute, bars, notes as (start beat, length in beats, note, velocity))

def _line(notes, step, length, velocity=100, start=0.0):
    return [(start + i * step, length, n, velocity) for i, n in enumerate(notes)]


PHRASES = {
    # A walking line over an octave: shows the waveform on every note.
    "Melody": (100, 2, _line([60, 62, 64, 67, 69, 67, 64, 62], 1.0, 0.9)),
    # The same, played slower and legato.
    "Melody Slow": (90, 2, _line([60, 64, 67, 64], 2.0, 1.9)),
    # One note per letter for the quiz's auditions, each at its own pitch.
    "Note A": (110, 1, _line([57, 60, 64, 60], 1.0, 0.8)),
    "Note B": (110, 1, _line([60, 64, 67, 64], 1.0, 0.8)),
    "Note C": (110, 1, _line([64, 67, 71, 67], 1.0, 0.8)),
    # Bass notes for the filter lessons, where the resonance is easiest to hear.
    "Bass Line": (105, 2, _line([36, 36, 43, 41, 36, 48, 46, 43], 1.0, 0.7)),
    # Short notes with rests, so the filter envelope starts over on every note.
    "Plucks": (115, 2, _line([48, 55, 60, 55, 51, 58, 63, 58], 1.0, 0.4)),
    # Long notes with gaps: the attack and the release are both heard.
    "Swells": (90, 2, [(0, 1.5, 60, 100), (2, 1.5, 64, 100), (4, 1.5, 67, 100), (6, 1.5, 72, 100)]),
    # Held notes for the unison and chorus lessons.
    "Held Notes": (96, 2, [(0, 3.5, 48, 100), (4, 3.5, 55, 100)]),
    "Chords": (96, 2, [(0, 3.5, n, 90) for n in (60, 64, 67)] + [(4, 3.5, n, 90) for n in (57, 60, 64)]),
    # Sparse short notes that leave room for the echoes.
    "Echo Hits": (100, 2, [(0, 0.25, 67, 110), (3, 0.25, 72, 110), (4, 0.25, 64, 110)]),
    "Lead Phrase": (112, 2, _line([67, 70, 72, 74, 72, 70, 67, 65], 1.0, 0.75)),
    "Bell Hits": (100, 1, [(0, 0.5, 72, 110), (1.5, 0.5, 79, 110)]),
}


# ---------------------------------------------------------------------------------------
# Texts beside the videos

def subtitles(*cues):
    """(start s, end s, text) per cue."""
    return list(cues)


def summary(*groups):
    """Each group: a title line, then bullet lines."""
    return [list(g) for g in groups]


def english_video_texts(title, topic):
    return {
        "subtitles": {"English": subtitles((0.0, 0.9, title), (1.0, 1.9, "Listen to the " + topic + "."),
                                           (2.0, 2.4, "Now it is your turn."))},
        "summaries": {"English": summary(
            ("What you hear", "The " + topic + " changes the sound.", WRAPS + "."),
            ("Read more", "See " + LINK % (topic.replace(" ", "-"), "the notes on " + topic) + " for details."),
        )},
    }


# ---------------------------------------------------------------------------------------
# The core pack

def patch(file_name, midi=None, source=None):
    """A hidden patch: its file name in the lesson's Presets, its phrase and the file in
    patches/ it is copied from (the same name when not given)."""
    return {"name": file_name, "source": source or file_name, "midi": midi}


LEVELS = [
    {
        "id": 100, "title": "Your Basic Sound", "number": 1, "japanese": "基本の音",
        "lessons": [
            {
                "id": 100, "name": "Saw and Pulse Waveforms", "type": "chal", "ul": "true",
                "challenge": {
                    "controls": {"osc1Label": 1, "osc1Wave": 1, "osc1PW": 1},
                    "presets": [
                        # A hollow, clarinet-like square: odd harmonics only, the top softened a little.
                        patch("Hollow Square", "Melody"),
                        # A thin, nasal, reedy pulse: the narrowest width.
                        patch("Thin Pulse", "Melody"),
                    ],
                    "hints": [
                        # Right of the wave box: below it the bubble would cover the width knob.
                        {"name": "waveChoice", "trigger": "firstShown",
                         "bubbles": [{"message": "Choose the waveform here.", "direction": "left", "delay": 500,
                                      "controlId": 2, "width": 170}]},
                        # Both bubbles keep the hint's name: a bubble named on its own counts as
                        # another hint, and the panel takes down the first as the second comes up.
                        {"name": "pulseWidth", "trigger": "control", "triggerControlId": 2, "triggerControlValue": 2,
                         "bubbles": [{"message": "A pulse has a width: try it.", "direction": "left", "controlId": 9,
                                      "width": 180},
                                     {"message": "Then listen again.", "direction": "none",
                                      "x": 300, "y": 200, "width": 150, "height": 40}]},
                    ],
                },
                "video": {
                    "subtitles": {
                        "English": subtitles((0.0, 0.8, "A saw wave is bright and buzzy."),
                                             (0.9, 1.7, "A pulse wave sounds hollow."),
                                             (1.8, 2.4, "Narrow pulses sound thin.")),
                        "Japanese": subtitles((0.0, 0.8, "ノコギリ波は明るい音です。"),
                                              (0.9, 1.7, "パルス波はうつろな音です。"),
                                              (1.8, 2.4, "細いパルスはうすい音です。")),
                    },
                    "summaries": {
                        "English": summary(
                            ("Two waveforms", "Saw: every harmonic, bright and buzzy.",
                             "Pulse: a square at full width, thinner as it narrows.", WRAPS + "."),
                            ("Listen for", "The hollow middle of the square wave.",
                             "More on " + LINK % ("waveforms", "waveforms and harmonics") + "."),
                            ("Next", "Rebuild both patches in the challenge."),
                        ),
                        "Japanese": summary(
                            ("二つの波形", "ノコギリ波はすべての倍音をふくみ、明るくてにぎやかな音になり、"
                             "パルス波は幅によって音色が変わり、四角い波は奇数の倍音だけをふくみ、"
                             "細いパルスは鼻にかかったうすい音になり、フィルターでさらに形を変えられます。"),
                            ("くわしく", LINK % ("waveforms", "波形と倍音") + "を見てください。"),
                        ),
                    },
                },
            },
            {
                "id": 200, "name": "Quiz 1", "type": "quiz",
                "quiz": [
                    # Each answer has its own phrase: the letter is part of the MIDI file's name.
                    {"question": "Which waveform is playing?", "type": "audio", "answer": "b",
                     "addLetterToMidiPath": "true",
                     "a": "Bright Saw", "b": "Hollow Square", "c": "Thin Pulse"},
                    # With the metronome, at a low click volume.
                    {"question": "Listen along with the click: which sound is it?", "type": "audio", "answer": "a",
                     "metro": "true", "metroVol": "0.5", "a": "Bright Saw", "b": "Thin Pulse"},
                    # Suffixes pick a slower phrase and the soft versions of the patches.
                    {"question": "A softer version: which waveform now?", "type": "audio", "answer": "b",
                     "mSuffix": " Slow", "pSuffix": " Soft", "a": "Bright Saw", "b": "Hollow Square"},
                    # An answer with a slash names the patch with a blank in its place.
                    {"question": "Two oscillators together: which pair?", "type": "audio", "answer": "a",
                     "a": "Saw/Square Mix", "b": "Thin Pulse", "c": "Bright Saw"},
                    # A text question whose answer C is left empty (not offered).
                    {"question": "Which waveform holds only the odd harmonics?", "answer": "b",
                     "a": "Saw", "b": "Square", "c": "", "d": "Both of them"},
                ],
                "quizMidi": {"Midi a": "Note A", "Midi b": "Note B", "Midi c": "Note C", "Midi": "Melody",
                             "Midi Slow": "Melody Slow"},
                # An open, bright saw; the soft versions start slowly through a half-closed
                # filter; the mix adds a square on osc 2 at half level to the saw.
                "quizPatches": ["Bright Saw", "Hollow Square", "Thin Pulse", "Bright Saw Soft",
                                "Hollow Square Soft", "Saw Square Mix"],
            },
            {
                "id": 300, "name": "On Your Own 1", "type": "task",
                "video": english_video_texts("On your own", "waveform"),
            },
        ],
    },
    {
        "id": 200, "title": "Moving the Filter", "number": 11, "japanese": "フィルターを動かす",
        "lessons": [
            {
                "id": 100, "name": "Cutoff and Resonance", "type": "chal", "noVid": True,
                "challenge": {
                    "attributes": {"customReset": "true", "noVid": "true"},
                    "controls": {"filterLabel": 1, "cutoff": 1, "res": 1},
                    "presets": [
                        # A warm low pass with a slight vocal bump at the cutoff.
                        patch("Warm Low Pass", "Bass Line"),
                        # A dark, peaky filter: the resonance whistles on every bass note.
                        patch("Squelchy Peak", "Bass Line"),
                    ],
                    # The first patch starts from a closed filter, the second from an open one.
                    "resets": ["Filter Reset Closed", "Filter Reset Open"],
                },
            },
            {
                "id": 700, "name": "Group 3", "type": "chal",
                "challenge": {
                    "attributes": {"isGroup": "true"},
                    "controls": {"filterLabel": 1, "cutoff": 1, "res": 1, "fEnvAmt": 1, "dFilEnv": 1},
                    "presets": [
                        # A short resonant blip on each note: the envelope opens and falls fast.
                        patch("Pluck Sweep", "Plucks"),
                        # A slow wah: a deep envelope that takes two seconds to close.
                        patch("Slow Bloom", "Plucks"),
                        # A bright snap without resonance, closing within a beat.
                        patch("Bright Snap", "Plucks"),
                    ],
                    "bonus": [
                        # A dripping, strongly resonant pluck.
                        patch("Bonus Resonant Drip", "Plucks"),
                        # Half open, a long gentle sweep down.
                        patch("Bonus Wide Open", "Plucks"),
                        # A very short full-depth blip.
                        patch("Bonus Tight Blip", "Plucks"),
                    ],
                },
                "video": english_video_texts("Group 3", "filter envelope"),
            },
        ],
    },
    {
        "id": 300, "title": "Shaping the Attack", "number": 12, "japanese": "アタックを形づくる",
        "lessons": [
            {
                "id": 100, "name": "Attack and Release", "type": "chal",
                "challenge": {
                    "attributes": {"sameNames": "true", "displayPatchFileName": "true", "metroOn": "true"},
                    "controls": {"aEnvLabel": 1, "aAmpEnv": 1, "rAmpEnv": 1},
                    "presets": [
                        # A pad-like swell over a second, with a long tail after each note.
                        patch("Slow Swell", "Swells"),
                        # A softened start and a medium fade.
                        patch("Gentle Fade In", "Swells"),
                    ],
                },
                "video": english_video_texts("Attack and Release", "attack"),
            },
            {
                "id": 200, "name": "On Your Own 12", "type": "task", "useHelpVideoPlayer": "true",
                "video": english_video_texts("On your own", "envelope"),
            },
        ],
    },
    {
        "id": 400, "title": "Wide and Detuned", "number": 22, "japanese": "広がりとデチューン",
        "lessons": [
            {
                "id": 100, "name": "Unison Width", "type": "chal",
                "challenge": {
                    "attributes": {"disable": "true"},
                    # The saw and the unison voice count are shown but locked (and dimmed).
                    "controls": {"unisonLabel": 1, "osc1Label": 2, "unisonOn": 1, "unisonDetune": 1,
                                 "unisonSpread": 1, "unisonVoice": 2, "osc1Wave": 2},
                    "primary": ["unisonDetune"],
                    "presets": [
                        # A wide, shimmering supersaw spread across the stereo field.
                        patch("Wide Supersaw", "Held Notes"),
                        # Barely detuned, in the middle: just a thicker saw.
                        patch("Gentle Thickening", "Held Notes"),
                    ],
                },
                "video": english_video_texts("Unison Width", "unison detune"),
            },
            {
                "id": 700, "name": "Detune and Chorus", "type": "chal",
                "challenge": {
                    "controls": {"osc2Label": 1, "chorusLabel": 1, "oscMix": 1, "osc2Fine": 1,
                                 "chorusMix": 1, "chorusRate": 1},
                    "presets": [
                        # A slowly beating two-saw pad with a gentle chorus.
                        patch("Lush Chorus Pad", "Chords"),
                        # Faster beating and a full, quick chorus: a shimmering pad.
                        patch("Shimmer Detune", "Chords"),
                    ],
                },
                "video": english_video_texts("Detune and Chorus", "chorus"),
            },
        ],
    },
    {
        "id": 500, "title": "Echo Space", "number": 23, "japanese": "エコーの空間",
        "lessons": [
            {
                "id": 100, "name": "Delay Time", "type": "chal",
                "challenge": {
                    "controls": {"delayLabel": 1, "delayMix": 1, "delayTime": 1, "delayFeed": 1},
                    "presets": [
                        # Plucked notes with a quarter-note echo that repeats a few times.
                        patch("Quarter Echo", "Echo Hits"),
                        # A loud, short eighth-note slapback that dies at once.
                        patch("Eighth Slapback", "Echo Hits"),
                    ],
                    "randomizerWeights": [
                        ("delayTime", [("2", "2/6"), ("3", "1/6")]),
                        ("filterType", [("3", "0/5")]),
                        ("oscillator", [("DETUNED", "1/4")]),
                        ("guaranteedEffect", [("delay", None)]),
                    ],
                    "randomizerExcludedRules": ["r015", "r023opt1"],
                },
                "video": english_video_texts("Delay Time", "delay time"),
            },
        ],
    },
    {
        "id": 600, "title": "Final Round", "number": 33, "japanese": "さいごの仕上げ",
        "lessons": [
            {
                "id": 400, "name": "Last Patch", "type": "chal",
                "challenge": {
                    "controls": {"osc1Label": 1, "filterLabel": 1, "aEnvLabel": 1, "delayLabel": 1,
                                 "osc1Wave": 1, "cutoff": 1, "res": 1, "aAmpEnv": 1, "rAmpEnv": 1,
                                 "delayMix": 1},
                    "presets": [
                        # A soft square lead: half-closed resonant filter, gentle attack, an echo behind.
                        patch("Night Lead", "Lead Phrase"),
                    ],
                },
                "video": english_video_texts("Last Patch", "lead sound"),
            },
            {
                "id": 500, "name": "Quiz 2", "type": "quiz",
                "quiz": [
                    {"question": "Which control sets how fast a sound starts?", "answer": "a",
                     "a": "Attack", "b": "Release", "c": "Cutoff"},
                    {"question": "Which effect repeats the sound after a while?", "answer": "c",
                     "a": "Chorus", "b": "Unison", "c": "Delay", "d": "Resonance"},
                ],
            },
        ],
    },
]

CORE_PACK = "The Orlimar"

# ---------------------------------------------------------------------------------------
# Add-on packs: their lessons live in the host's level folders.

BRIGHT_CORNERS = {
    "name": "Bright Corners",
    "attributes": {"trueLessonPack": CORE_PACK, "minimumKelvoraVersion": "2.3.000", "version": "1",
                   "displayName": "Bright Corners", "description": "Two extra lessons on filters and chorus."},
    "levels": [
        (200, [{"id": 150, "name": "Bright Sweep", "type": "chal",
                "challenge": {"controls": {"filterLabel": 1, "cutoff": 1, "res": 1},
                              # A bright saw with a ringing resonance near the top.
                              "presets": [patch("Bright Sweep", "Bass Line")]},
                "video": english_video_texts("Bright Sweep", "resonance")}]),
        (400, [{"id": 700, "name": "Stereo Chorus", "type": "chal", "integration": "swap",
                "challenge": {"controls": {"chorusLabel": 1, "chorusMix": 1, "chorusRate": 1},
                              # Decaying keys chords with a quick, wide chorus.
                              "presets": [patch("Stereo Chorus Keys", "Chords")]},
                "video": english_video_texts("Stereo Chorus", "chorus rate")}]),
    ],
}

NIGHT_DRIVE = {
    "name": "Night Drive",
    "attributes": {"trueLessonPack": CORE_PACK, "minimumKelvoraVersion": "2.3.000", "version": "1",
                   "displayName": "Night Drive", "description": "One long echo for late hours."},
    "levels": [
        (500, [{"id": 200, "name": "Night Drive, Slow Echo", "type": "chal",
                "challenge": {"controls": {"delayLabel": 1, "delayMix": 1, "delayFeed": 1},
                              # A dark saw with a loud whole-note echo that keeps coming back.
                              "presets": [patch("Night Drive Echo", "Echo Hits")]},
                "video": english_video_texts("Night Drive", "long echo")}]),
    ],
}

# ---------------------------------------------------------------------------------------
# Remakes

REMAKES = [
    {"name": "Glass Organ", "web": "glass-organ", "PrimaryGenre": "Ambient", "PatchType": "Keys",
     "OrlimarLevel": "1. Your Basic Sound", "Decade": "1980s",
     "challenge": {"controls": {"osc1Label": 1, "filterLabel": 1, "osc1Wave": 1, "osc1PW": 1, "cutoff": 1},
                   # A glassy quarter-width pulse organ, chords.
                   "presets": [patch("Glass Organ", "Chords")]}},
    {"name": "Rubber Bass", "web": "rubber-bass", "PrimaryGenre": "Funk", "PatchType": "Bass",
     "OrlimarLevel": "11. Moving the Filter", "Decade": "1970s",
     "challenge": {"controls": {"filterLabel": 1, "cutoff": 1, "res": 1, "fEnvAmt": 1},
                   # A squelchy, elastic bass: resonant envelope blips over a sub.
                   "presets": [patch("Rubber Bass", "Bass Line")]}},
    {"name": "Sunset Strings", "web": "sunset-strings", "PrimaryGenre": "Pop",
     "OrlimarLevel": "22. Wide and Detuned", "Decade": "1980s",
     "challenge": {"controls": {"unisonLabel": 1, "aEnvLabel": 1, "unisonOn": 1, "aAmpEnv": 1, "rAmpEnv": 1},
                   # Slow, wide unison string chords.
                   "presets": [patch("Sunset Strings", "Chords")]}},
    {"name": "Echo Bells", "web": "echo-bells", "PrimaryGenre": "Ambient", "PatchType": "Bell",
     "OrlimarLevel": "23. Echo Space", "Decade": "1990s",
     "challenge": {"controls": {"delayLabel": 1, "reverbLabel": 1, "delayMix": 1, "delayTime": 1, "reverbMix": 1},
                   # Soft triangle bells with an eighth-note echo in a small room.
                   "presets": [patch("Echo Bells", "Bell Hits")]}},
]

# ---------------------------------------------------------------------------------------
# Help and other videos, the open-lesson sample, the interface language

HELP_VIDEOS = ["Overview", "Lessons", "Standalone Synth and Ostrel", "What's New in V2", "Intro"]

OPEN_LESSON = {
    "name": "Sample Lesson",
    "challenge": {"controls": {"filterLabel": 1, "cutoff": 1, "fEnvAmt": 1},
                  # A plucked saw whose filter snaps shut.
                  "presets": [patch("Sample Pluck", "Plucks")]},
}

JAPANESE = [
    ("Quiz", "クイズ"),
    ("Group", "グループ"),
    ("On Your Own", "ひとりで"),
    ("Challenge", "チャレンジ"),
    ("Demonstration", "デモ"),
    ("Next Lesson", "次のレッスン"),
    ("Saw and Pulse Waveforms", "ノコギリ波とパルス波"),
    ("Cutoff and Resonance", "カットオフとレゾナンス"),
    ("Attack and Release", "アタックとリリース"),
    ("Unison Width", "ユニゾンの広がり"),
    ("Detune and Chorus", "デチューンとコーラス"),
    ("Delay Time", "ディレイタイム"),
    ("Last Patch", "さいごのパッチ"),
]
