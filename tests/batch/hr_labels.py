"""The names of an HR diagram, as a browser lays them out, never overlap and
stay inside the frame. Opens each SVG in headless Chromium and measures
every name of the names group (the first group of 11 px text).

Usage: /usr/bin/python3 hr_labels.py FILE.svg...   Prints one line a file:
the number of names; exits 1 on an overlap or a name outside the frame.
"""
import os
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

MEASURE = """
const svg = document.documentElement;
const groups = Array.from(svg.querySelectorAll('g')).filter(g => g.getAttribute('font-size') === '11');
const frame = Array.from(svg.querySelectorAll('rect')).find(r => r.getAttribute('fill') === 'none'
    && r.getAttribute('stroke') === 'black').getBBox();
const boxes = Array.from(groups[0].querySelectorAll('text')).map(t => {
    const b = t.getBBox();
    return [t.textContent, b.x, b.y, b.x + b.width, b.y + b.height];
});
return [[frame.x, frame.y, frame.x + frame.width, frame.y + frame.height], boxes];
"""


def main(paths):
    options = Options()
    for flag in ["--headless", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--window-size=900,700"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    profile = tempfile.mkdtemp(prefix="hr-labels-")
    options.add_argument("--user-data-dir=" + profile)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    bad = 0
    try:
        for path in paths:
            driver.get("file://" + os.path.abspath(path))
            frame, boxes = driver.execute_script(MEASURE)
            for name, x0, y0, x1, y1 in boxes:
                if x0 < frame[0] or y0 < frame[1] or x1 > frame[2] or y1 > frame[3]:
                    print(f"{path}: {name!r} leaves the frame", file=sys.stderr)
                    bad += 1
            for i, a in enumerate(boxes):
                for b in boxes[i + 1:]:
                    if a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]:
                        print(f"{path}: {a[0]!r} overlaps {b[0]!r}", file=sys.stderr)
                        bad += 1
            print(len(boxes))
    finally:
        driver.quit()
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
