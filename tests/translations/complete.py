#!/usr/bin/env python3
"""Fails when a text of the program has no translation in one of its languages.

lupdate finds the texts marked for translation and those of the interface files; the texts
given straight to Localization::string are found here, since lupdate knows that lookup under
no context. Usage: complete.py <lupdate> <source folder>
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LANGUAGES = ("de", "fr", "es")
FOLDERS = ("app", "help", "table", "update", "platform", "playback", "library", "intake",
           "directory")
LOOKUP = re.compile(r'Localization::string\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def looked_up_texts(root):
    texts = set()
    for folder in FOLDERS:
        for path in glob.glob(os.path.join(root, folder, "**", "*.cpp"), recursive=True):
            with open(path, encoding="utf-8") as f:
                for match in LOOKUP.finditer(f.read()):
                    # Adjacent literals are one text, as the compiler joins them.
                    texts.add("".join(LITERAL.findall(match.group(1))))
    return texts


def main():
    lupdate, root = sys.argv[1], sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        copies = []
        for language in LANGUAGES:
            source = os.path.join(root, "resources", "translations", f"velmora_{language}.ts")
            if not os.path.exists(source):
                faults.append(f"{language}: no file {source}")
                continue
            copies.append((language, shutil.copy(source, work)))
        inputs = [os.path.join(root, f) for f in FOLDERS]
        inputs += glob.glob(os.path.join(root, "resources", "*.ui"))
        subprocess.run([lupdate, "-silent", "-locations", "none", *inputs, "-ts",
                        *(path for _, path in copies)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        needed = looked_up_texts(root)
        for language, path in copies:
            translated = {}
            for context in ET.parse(path).getroot().iter("context"):
                name = context.findtext("name")
                for message in context.iter("message"):
                    source = message.findtext("source")
                    translation = message.find("translation")
                    kind = translation.get("type")
                    if kind in ("vanished", "obsolete"):
                        translated[(name, source)] = translation.text
                        continue
                    if kind == "unfinished" or not translation.text:
                        faults.append(f"{language}: {name}: not translated: {source!r}")
                        continue
                    translated[(name, source)] = translation.text
                    # A menu's keyboard letter must survive the translation.
                    if re.search(r"&[^&]", source) and not re.search(r"&[^&]", translation.text):
                        faults.append(f"{language}: {name}: lost its mnemonic: {source!r}")
            for text in sorted(needed):
                if not translated.get(("Velmora", text)):
                    faults.append(f"{language}: Velmora: not translated: {text!r}")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
