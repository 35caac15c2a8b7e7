"""Patch files in the preset writer's exact bytes: root "Kelvora", the sliders in six
significant digits, combo boxes and toggles as integers, then "version"."""

import xml.etree.ElementTree as ET

import kxml
import params

VERSION = 2


def preset_bytes(values):
    element = kxml.Element("Kelvora")
    for i in params.SLIDERS:
        element.set(params.IDS[i], "%g" % params.as_float32(values[params.IDS[i]]))
    for i in params.COMBOS:
        element.set(params.IDS[i], str(int(values[params.IDS[i]])))
    for i in params.BUTTONS:
        element.set(params.IDS[i], "1" if values[params.IDS[i]] else "0")
    element.set("version", str(VERSION))
    return element.document()


def read(path):
    """The values of a patch file and the attribute names it holds, as written."""
    root = ET.parse(path).getroot()
    if root.tag != "Kelvora":
        raise ValueError("not a patch file (root %s)" % root.tag)
    values = params.defaults()
    names = []
    for name, text in root.attrib.items():
        names.append(name)
        if name in params.INDEX:
            values[name] = float(text)
    return values, names
