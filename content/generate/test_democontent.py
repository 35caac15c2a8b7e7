"""The generator refuses a definition that breaks a content rule, names the lesson and the
rule, and writes nothing."""

import copy
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import course  # noqa: E402
import democontent  # noqa: E402


def first_challenge():
    return course.LEVELS[0]["lessons"][0]


class Refusals(unittest.TestCase):
    def setUp(self):
        self.saved = {name: copy.deepcopy(getattr(course, name)) for name in ("LEVELS", "REMAKES", "PHRASES")}
        self.patches = democontent.PATCHES

    def tearDown(self):
        for name, value in self.saved.items():
            setattr(course, name, copy.deepcopy(value))
        democontent.PATCHES = self.patches

    def refused(self, lesson, rule):
        with self.assertRaises(democontent.DefinitionError) as raised:
            democontent.make_plan()
        self.assertIn(lesson, str(raised.exception))
        self.assertIn(rule, str(raised.exception))

    def test_the_definition_as_committed_is_accepted(self):
        plan = democontent.make_plan()
        self.assertIn("shared/Challenges/The Orlimar/Master.xml", plan.files)

    def test_cases(self):
        def unknown_control():
            first_challenge()["challenge"]["controls"]["osc9Wave"] = 1

        def missing_patch():
            first_challenge()["challenge"]["presets"][1]["source"] = "No Such Patch"

        def duplicate_lesson_id():
            course.LEVELS[1]["lessons"][1]["id"] = 100

        def duplicate_level_id():
            course.LEVELS[2]["id"] = 200

        def bad_hint_name():
            first_challenge()["challenge"]["hints"][0]["name"] = "wave choice"

        def upgrade_level_name():
            course.LEVELS[1]["title"] = "Repeating Movement"

        def upgrade_lesson_name():
            course.LEVELS[5]["lessons"][0]["name"] = "Oscillator Mutations"

        def phrase_too_slow():
            course.PHRASES["Melody"] = (60, 2, course.PHRASES["Melody"][2])

        def no_presets():
            course.LEVELS[4]["lessons"][0]["challenge"]["presets"] = []

        def unequal_resets():
            course.LEVELS[1]["lessons"][0]["challenge"]["resets"].pop()

        def japanese_outside_the_face():
            first_challenge()["video"]["subtitles"]["Japanese"][0] = (0.0, 0.8, "\u4e21\U00020b9f")

        def level_without_japanese():
            del course.LEVELS[1]["japanese"]

        def backward_cues():
            first_challenge()["video"]["subtitles"]["English"][1] = (0.5, 1.7, "overlaps")

        cases = [
            (unknown_control, "Saw and Pulse Waveforms", "unknown parameter ID osc9Wave"),
            (missing_patch, "Saw and Pulse Waveforms", "missing file"),
            (duplicate_lesson_id, "Group 3", "duplicate id 100"),
            (duplicate_level_id, "12. Shaping the Attack", "duplicate id 200"),
            (bad_hint_name, "Saw and Pulse Waveforms", "not a valid XML name"),
            (upgrade_level_name, "11. Repeating Movement", "upgrades"),
            (upgrade_lesson_name, "Oscillator Mutations", "upgrades"),
            (phrase_too_slow, "Saw and Pulse Waveforms", "90 to 120 bpm"),
            (no_presets, "Delay Time", "at least one preset"),
            (unequal_resets, "Cutoff and Resonance", "equal list lengths"),
            (japanese_outside_the_face, "Saw and Pulse Waveforms", "Japanese face"),
            (backward_cues, "Saw and Pulse Waveforms", "run forward"),
            (level_without_japanese, "11. Moving the Filter", "Japanese title"),
        ]
        for change, lesson, rule in cases:
            with self.subTest(rule=rule):
                self.tearDown()
                change()
                self.refused(lesson, rule)

    def test_a_hidden_value_between_detents_is_refused(self):
        folder = tempfile.mkdtemp()
        try:
            shutil.copytree(self.patches, os.path.join(folder, "patches"))
            democontent.PATCHES = os.path.join(folder, "patches")
            path = os.path.join(democontent.PATCHES, "Thin Pulse.xml")
            with open(path, "rb") as source:
                data = source.read()
            with open(path, "wb") as out:
                out.write(data.replace(b'osc1PW="0.12"', b'osc1PW="0.2"'))
            self.refused("Saw and Pulse Waveforms", "lies on no detent")
            with open(path, "wb") as out:
                out.write(data.replace(b'osc1PW="0.12"', b'osc1PW="0.6"'))
            self.refused("Saw and Pulse Waveforms", "value out of range")
            with open(path, "wb") as out:
                out.write(data.replace(b'osc1PW="0.12"', b'osc1PW="0.12" osc1Shape="2"'))
            self.refused("Saw and Pulse Waveforms", "unknown parameter ID osc1Shape")
        finally:
            shutil.rmtree(folder)

    def test_a_refused_build_writes_nothing(self):
        first_challenge()["challenge"]["controls"]["osc9Wave"] = 1
        folder = tempfile.mkdtemp()
        try:
            sys.argv = ["democontent.py", "build", "--out", folder]
            self.assertEqual(democontent.main(), 2)
            self.assertEqual(os.listdir(folder), [])
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
