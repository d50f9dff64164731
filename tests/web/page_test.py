#!/usr/bin/python3
"""The browser page, used as a person would in headless Chromium.

For a table of stars the form is filled field by field and "Model" pressed;
the summary is checked against the pelor.txt that the console program writes
for the same dialogue answers, its displayed text against its values, and
the downloaded report, profile CSV and plot against the console program's
files, byte for byte (the report's date line aside). 200 seeded random stars
are held to the console program the same way. Refused values are compared
with the batch's messages for the same values; links and the browser
history, the model's flags, the HR diagram's layers and labels, a phone's
width, a name with markup and the keyboard are checked too; the screenshots
and the timings are written to --out.

    page_test.py --page build-web/index.html --pelor build/pelor --kv kv --out DIR
"""
import argparse
import base64
import concurrent.futures
import csv
import functools
import http.server
import io
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError as e:
    sys.exit("page_test: selenium for /usr/bin/python3 is missing (Debian package python3-selenium): %s" % e)

ARGS = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'

# Stars in the page's query form (the batch columns). Between them: every
# distance column, temperature and spectral entry, every chemistry, both
# structures, the option menus, a luminosity that trips the check, markup.
STARS = [
    dict(name='Sun', distance_ly='1.581395349e-5', vmag='-26.74', teff='5772', chemistry='5', structure='3'),
    dict(name='Proxima_Cen', distance_ly='4.244', vmag='11.13', teff='3042', chemistry='5', structure='1.5'),
    dict(name='Arcturus', distance_ly='36.7', vmag='-0.05', spectral='K1.5', **{'class': 'III'},
         chemistry='5', structure='3'),
    dict(name='Hot_B', distance_pc='3.2', vmag='4.2', spectral='B0', **{'class': 'V'}, chemistry='1',
         structure='3', opacity='2', mix='1', masslaw='1'),
    dict(name='Sirius_B', parallax_mas='379.21', vmag='8.44', teff='25200', chemistry='6', structure='3'),
    dict(name='Custom_G2', parallax_arcsec='0.2', vmag='5.5', spectral='G2', **{'class': 'ZAMS'},
         chemistry='custom', x='0.7', y='0.28', xcno='0.01', structure='1.5'),
    dict(name='<b>&"Vega"</b>', distance_au='1583527', vmag='0.03', spectral='A0', **{'class': 'IV'},
         chemistry='2', structure='3', opacity='3', mix='3', masslaw='2'),
    dict(name='Far_O', distance_ly='1e6', vmag='2', teff='45000', chemistry='4', structure='3'),
]

# Values the batch's row checker refuses (or, where it accepts them, the
# page must model them too), given as link parameters over BASE: the field
# whose message the page must show. The message itself is the batch's, read
# from `pelor --batch` on the same values.
BAD_VALUES = [
    ([('parallax_arcsec', '0')], 'distance'),
    ([('distance_pc', '-5')], 'distance'),
    ([('distance_ly', 'abc')], 'distance'),
    ([('distance_ly', '8.6'), ('parallax_mas', '379')], 'distance'),
    ([('vmag', 'inf')], 'vmag'),
    ([('vmag', '')], 'vmag'),
    ([('spectral', 'G11')], 'spectral'),
    ([('spectral', 'W2')], 'spectral'),
    ([('teff', '5772'), ('class', 'III')], 'teff'),
    ([('teff', '5772'), ('spectral', 'G2')], 'teff'),
    ([('teff', '0')], 'teff'),
    ([('teff', '-5000')], 'teff'),
    ([('chemistry', 'custom'), ('x', '1.5'), ('y', '0'), ('xcno', '0')], 'x'),
    ([('chemistry', 'custom'), ('x', '0.7'), ('y', '0.4'), ('xcno', '0.01')], 'y'),
    ([('chemistry', 'custom'), ('x', '0.7'), ('y', '-0.1'), ('xcno', '0.01')], 'y'),
    ([('chemistry', 'custom'), ('x', '0.7'), ('y', '0.28'), ('xcno', '0.03')], 'xcno'),
    ([('chemistry', 'custom'), ('x', '0.7'), ('y', '0.28'), ('xcno', '-0.01')], 'xcno'),
    ([('chemistry', '7')], 'chemistry'),
    ([('structure', '2')], 'structure'),
    ([('NAME', 'Other')], 'name'),  # a second name column, in capitals
]
PAGE_SUN = dict(name='Sun', distance_ly='1.581395349e-5', vmag='-26.74', teff='5772', chemistry='5', structure='3')
BASE = dict(name='Test', distance_ly='10', vmag='5', spectral='G2', chemistry='5', structure='3', **{'class': 'V'})

# The form control that carries each field's refusal.
FIELD_ID = {'distance': 'distance', 'vmag': 'vmag', 'spectral': 'spectral_sub', 'teff': 'teff', 'x': 'x', 'y': 'y',
            'xcno': 'xcno', 'chemistry': 'chemistry', 'structure': 'structure_3', 'name': 'name'}

CLASS_MENU = {'I': '1', 'II': '2', 'III': '3', 'IV': '4', 'ZAMS': '5', 'VI': '6', 'VII': '7', 'V': '8'}
DISTANCE_MENU = {'distance_ly': '1', 'distance_pc': '2', 'parallax_arcsec': '3', 'parallax_mas': '3',
                 'distance_au': '4'}


def random_stars(count, seed):
    """Seeded random stars in the page's query form, every input kind and option
    between them: each distance column, spectral types of every letter and class
    or a temperature, every chemistry (custom too), both structures, option menus."""
    rng = random.Random(seed)
    stars = []
    for i in range(count):
        star = {'name': 'Star_%d' % i}
        unit = DISTANCE_COLUMNS[i % len(DISTANCE_COLUMNS)]
        star[unit] = {'distance_ly': lambda: '%.4g' % rng.uniform(1, 3000),
                      'distance_pc': lambda: '%.4g' % rng.uniform(0.5, 900),
                      'parallax_arcsec': lambda: '%.4g' % rng.uniform(0.001, 0.8),
                      'parallax_mas': lambda: '%.5g' % rng.uniform(1, 800),
                      'distance_au': lambda: '%.6g' % rng.uniform(2e5, 2e8)}[unit]()
        star['vmag'] = '%.2f' % rng.uniform(-2, 15)
        if rng.random() < 0.4:
            star['teff'] = str(rng.randrange(2000, 45000, 10))
        else:
            star['spectral'] = rng.choice('OBAFGKM') + rng.choice(['0', '1', '2', '2.5', '5', '7', '9', '9.5', '10'])
            star['class'] = rng.choice(list(CLASS_MENU))
        star['chemistry'] = rng.choice(['1', '2', '4', '5', '6', 'custom'])
        if star['chemistry'] == 'custom':
            x = round(rng.uniform(0.5, 0.78), 3)
            z = round(rng.uniform(0.001, 0.04), 4)
            star['x'], star['y'], star['xcno'] = '%.3f' % x, '%.4f' % (1 - x - z), '%.4f' % (z * rng.uniform(0, 0.9))
        star['structure'] = rng.choice(['3', '1.5'])
        for key, values, initial in (('opacity', '123', '1'), ('mix', '1234', '4'), ('masslaw', '0123', '0')):
            if rng.random() < 0.3:
                v = rng.choice(values)
                if v != initial:
                    star[key] = v
        stars.append(star)
    return stars


DISTANCE_COLUMNS = ['distance_ly', 'distance_pc', 'parallax_arcsec', 'parallax_mas', 'distance_au']


def nan_sign_free(data):
    """The bytes with the sign of a printed NaN taken out: the one difference
    left between the builds is the sign the processor gives a NaN made by
    arithmetic, which the program prints as -nan or nan."""
    return re.sub(rb'-(nan|NaN|NAN)', rb'\1', data)


def dialogue(star):
    """The console answers for a star, as a person would type them."""
    t = []
    for key, entry, initial in (('opacity', '15', '1'), ('mix', '16', '4'), ('masslaw', '17', '0')):
        if star.get(key, initial) != initial:
            t += [entry, star[key], '0']
    unit = next(k for k in DISTANCE_MENU if k in star)
    distance = repr(float(star[unit]) / 1000.0) if unit == 'parallax_mas' else star[unit]
    t += ['2', DISTANCE_MENU[unit], distance, star['name'], '1' if star['structure'] == '1.5' else '0',
          star['vmag']]
    if 'teff' in star:
        t += ['1', star['teff']]
    else:
        t += ['2', star['spectral'][0], star['spectral'][1:], CLASS_MENU[star['class']]]
    chem = star['chemistry']
    t += ['3', star['x'], star['y'], star['xcno']] if chem == 'custom' else ['6', '30'] if chem == '6' else [chem]
    # The luminosity check, when it asks, takes the "1"; 18 leaves the menu.
    return t + ['1', '18', '18']


def console_run(star):
    """Runs the console program in a scratch folder; returns its stdout and files."""
    work = tempfile.mkdtemp(prefix='pelor-web-')
    try:
        shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
        env = dict(os.environ, SOURCE_DATE_EPOCH='0')
        run = subprocess.run([ARGS.pelor, '--profiles'], cwd=work, env=env, capture_output=True,
                             input='\n'.join(dialogue(star)).encode() + b'\n', timeout=60, check=True)
        files = {}
        for f in ('pelor.txt', 'pelor-profiles.csv', 'pelor-profiles.svg', 'pelor-summary.csv'):
            path = os.path.join(work, f)
            if os.path.exists(path):
                with open(path, 'rb') as fh:
                    files[f] = fh.read()
        return run.stdout, files
    finally:
        shutil.rmtree(work)


def batch_message(pairs):
    """The message `pelor --batch` gives a row of these (column, value) pairs,
    or '' when it models the row."""
    work = tempfile.mkdtemp(prefix='pelor-web-batch-')
    try:
        shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
        with open(os.path.join(work, 'in.csv'), 'w', newline='') as fh:
            w = csv.writer(fh, lineterminator='\n')
            w.writerow([k for k, _ in pairs])
            w.writerow([v for _, v in pairs])
        run = subprocess.run([ARGS.pelor, '--batch', 'in.csv', '--out', 'out.csv'], cwd=work,
                             capture_output=True, timeout=60)
        out = os.path.join(work, 'out.csv')
        if not os.path.exists(out):
            # The header itself refused: the batch says why on standard error.
            text = run.stderr.decode().strip().splitlines()
            return re.sub(r'^pelor: (in\.csv: )?', '', text[0]) if text else 'no output'
        with open(out, newline='') as fh:
            row = next(csv.DictReader(fh))
        return '' if row['status'] == 'ok' else row['message']
    finally:
        shutil.rmtree(work)


def batch_report(pairs):
    """The report `pelor --batch --reports` writes for a one-row catalogue of these pairs."""
    work = tempfile.mkdtemp(prefix='pelor-web-report-')
    try:
        shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
        with open(os.path.join(work, 'in.csv'), 'w', newline='') as fh:
            w = csv.writer(fh, lineterminator='\n')
            w.writerow([k for k, _ in pairs])
            w.writerow([v for _, v in pairs])
        os.mkdir(os.path.join(work, 'reports'))
        subprocess.run([ARGS.pelor, '--batch', 'in.csv', '--out', 'out.csv', '--reports', 'reports'], cwd=work,
                       capture_output=True, timeout=60, check=True)
        (name,) = os.listdir(os.path.join(work, 'reports'))
        with open(os.path.join(work, 'reports', name), encoding='latin-1') as fh:
            return fh.read()
    finally:
        shutil.rmtree(work)


def batch_sampled(pairs, samples, seed, options=()):
    """What `pelor --batch --samples N --seed S` writes for a one-row catalogue of
    these (column, value) pairs: (the result row by column name, None) or, when
    the run stops on an option, (None, its message)."""
    work = tempfile.mkdtemp(prefix='pelor-web-samples-')
    try:
        shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
        with open(os.path.join(work, 'in.csv'), 'w', newline='') as fh:
            w = csv.writer(fh, lineterminator='\n')
            w.writerow([k for k, _ in pairs])
            w.writerow([v for _, v in pairs])
        run = subprocess.run([ARGS.pelor, '--batch', 'in.csv', '--out', 'out.csv', '--samples', samples,
                              '--seed', seed] + list(options), cwd=work, capture_output=True, timeout=120)
        out = os.path.join(work, 'out.csv')
        if not os.path.exists(out):
            return None, re.sub(r'^pelor: ', '', run.stderr.decode().splitlines()[0])
        with open(out, newline='') as fh:
            return next(csv.DictReader(fh)), None
    finally:
        shutil.rmtree(work)


def shown_number(text, digits=4):
    """A summary value as the page shows it (neither a share nor BC): four
    significant digits (or `digits`) written out, thousands grouped by commas
    from 10,000 up as a person writes them ("16,400"); outside 0.01 to 1e5 a
    mantissa and ' x 10' followed by the exponent (raised, so its text follows)."""
    v = float(text)
    if v == 0 or 0.01 <= abs(v) < 1e5:
        t = '%.*f' % (max(0, digits - 1 - math.floor(math.log10(abs(float('%.*g' % (digits, v)))))) if v else 0,
                      float('%.*g' % (digits, v)))
        if '.' in t:
            t = t.rstrip('0').rstrip('.')
        return '{:,}'.format(int(t)) if abs(v) >= 10000 and t.lstrip('-').isdigit() else t
    mantissa, exponent = ('%.*e' % (digits - 1, v)).split('e')
    return mantissa + ' \u00d7 10' + str(int(exponent))


def interval_digits(p16, p84):
    """The digits an interval is shown to: the fewest, four or more, at which its ends differ."""
    for digits in range(4, 17):
        if shown_number(p16, digits) != shown_number(p84, digits):
            return digits
    return 17


def without_date(report):
    """The report's lines with its date line (the second line) taken out."""
    lines = report.split(b'\n')
    assert re.match(rb'^\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$', lines[1]), lines[1]
    return lines[:1] + lines[2:]


def first_difference(page, console):
    """The first line where the page's file differs from the console program's,
    as (line number, page line, console line), or None when they are the same
    byte for byte (a report's date line aside)."""
    if page.startswith(b'PELOR:'):
        a, b = without_date(page), without_date(console)
    else:
        a, b = page.split(b'\n'), console.split(b'\n')
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return (i + 1, x.decode('latin-1')[:160], y.decode('latin-1')[:160])
    if len(a) != len(b):
        return ('%d and %d lines' % (len(a), len(b)), '', '')
    return None


# Summary rows against the console program's report: the line that prints
# the quantity and the format it is printed with.
AFTER_BC = r'After bolometric corrections, the LMR quantities are:\nL/Lsun = (\S+), M/Msun = (\S+), R/Rsun = (\S+)\.'
REPORT_VALUES = {
    'L_Lsun': (AFTER_BC, 1, '%f'),
    'M_Msun': (AFTER_BC, 2, '%f'),
    'R_Rsun': (AFTER_BC, 3, '%f'),
    'Teff_K': (r'Surface temperature(?:\[spect\.type\] = | was specified as = )(\S+) deg', 1, '%e'),
    'BC': (r'Bolometric Correction = (\S+)\.\n', 1, '%f'),
    'rho_mean_kg_m3': (r'Average density = (\S+) kg', 1, '%e'),
    'rho_c_kg_m3': (r'Central density = (\S+) kg', 1, '%e'),
    'P_c_N_m2': (r'Central pressure = (\S+) Newtons', 1, '%e'),
    'T_c_K': (r'Central temperature = (\S+) degrees', 1, '%e'),
    'beta': (r'beta = (\S+)\.\n', 1, '%e'),
    'L_nuc_Lsun': (r'Total nuclear L:  L_tot/Lsun = ([^,\s]+),', 1, '%e'),
    'lifetime_ms_yr': (r'Stellar M\.S\. lifetime = \S+ = (\S+) yrs', 1, '%e'),
    'lifetime_zombeck_yr': (r'Zombeck lifetime = \S+ = (\S+) yrs', 1, '%e'),
    'lifetime_varnel_yr': (r"Varnel's 1st M\.S\.lifetime = \S+ = (\S+) yrs", 1, '%e'),
    'lifetime_hk_yr': (r'Helmholtz-Kelvin gamma=4/3 contraction lifetime = (\S+) yrs', 1, '%e'),
    'lifetime_h_burning_yr': (r'Total Main-Sequence Lifetime until core collapse: = (\S+) yr', 1, '%e'),
    'age_clayton_yr': (r'Clayton Star age = (\S+) yr', 1, '%e'),
}
VERDICTS = {
    'supernova_progenitor': r'Star Type II pre-supernova',
    'white_dwarf': r'White Dwarf detected!',
    'red_giant': r'Red giant detected!',
}


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in (CHROMIUM, CHROMEDRIVER):
            if not os.access(tool, os.X_OK):
                raise RuntimeError('page_test: %s is missing (Debian packages chromium, chromium-driver)' % tool)
        cls.downloads = tempfile.mkdtemp(prefix='pelor-web-dl-')
        options = Options()
        options.binary_location = CHROMIUM
        cls.profile = tempfile.mkdtemp(prefix='pelor-web-profile-')
        for a in ('--headless=new', '--disable-gpu', '--disable-dev-shm-usage', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--no-first-run', '--user-data-dir=' + cls.profile,
                  '--window-size=1280,1000', '--lang=en-US'):
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.add_experimental_option('prefs', {'download.default_directory': cls.downloads,
                                                  'download.prompt_for_download': False})
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                   {'behavior': 'allow', 'downloadPath': cls.downloads})
        cls.url = 'file://' + os.path.abspath(ARGS.page)
        cls.timings = {}

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)
        shutil.rmtree(cls.profile, ignore_errors=True)
        with open(os.path.join(ARGS.out, 'timings.json'), 'w') as fh:
            json.dump(cls.timings, fh, indent=1)
        print('page timings:', json.dumps(cls.timings))

    def setUp(self):
        # Each test starts with an empty HR diagram: the page keeps its stars
        # in the browser's storage, across reloads.
        self.open()
        self.driver.execute_script('localStorage.clear()')
        self.open()

    def tearDown(self):
        self.driver.execute_cdp_cmd('Page.setBypassCSP', {'enabled': False})

    def allow_reading(self):
        """The page's own policy allows it no connections, blob: ones
        included; tests that read the bytes behind its download links set
        that policy aside for the pages they open next (until the test ends)."""
        self.driver.execute_cdp_cmd('Page.setBypassCSP', {'enabled': True})

    # --- helpers -----------------------------------------------------------

    def page_files(self, ids):
        """The bytes behind the page's download links (after allow_reading)."""
        return [base64.b64decode(b) for b in self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                Promise.all(arguments[0].map((id) => fetch(document.getElementById(id).href).then((r) => r.arrayBuffer())))
                  .then((bufs) => done(bufs.map((b) => {
                    let s = ''; const u = new Uint8Array(b);
                    for (let i = 0; i < u.length; i += 8192) s += String.fromCharCode(...u.subarray(i, i + 8192));
                    return btoa(s); })));""", ids)]

    def open(self, query=None):
        d = self.driver
        d.get(self.url + ('?' + urllib.parse.urlencode(query) if query else ''))
        WebDriverWait(d, 20).until(lambda d: d.execute_script('return document.body.dataset.ready'))

    def open_pairs(self, pairs):
        d = self.driver
        d.get(self.url + '?' + urllib.parse.urlencode(pairs))
        WebDriverWait(d, 20).until(lambda d: d.execute_script('return document.body.dataset.ready'))

    def el(self, id_):
        return self.driver.find_element(By.ID, id_)

    def type(self, id_, text):
        field = self.el(id_)
        field.clear()
        field.send_keys(text)

    def fill(self, star):
        """Fills the form the way a person does: typing, choosing, clicking."""
        unit = next(k for k in DISTANCE_MENU if k in star)
        self.type('name', star['name'])
        Select(self.el('distance_unit')).select_by_value(unit)
        self.type('distance', star[unit])
        self.type('vmag', star['vmag'])
        if 'teff' in star:
            self.el('entry_teff').click()
            self.type('teff', star['teff'])
        else:
            self.el('entry_spectral').click()
            Select(self.el('spectral_letter')).select_by_value(star['spectral'][0])
            self.type('spectral_sub', star['spectral'][1:])
            Select(self.el('class')).select_by_value(star['class'])
        Select(self.el('chemistry')).select_by_value(star['chemistry'])
        if star['chemistry'] == 'custom':
            for k in ('x', 'y', 'xcno'):
                self.type(k, star[k])
        self.el('structure_15' if star['structure'] == '1.5' else 'structure_3').click()
        if not self.el('options').get_attribute('open'):
            self.el('options').find_element(By.TAG_NAME, 'summary').click()
        for key, initial in (('opacity', '1'), ('mix', '4'), ('masslaw', '0')):
            Select(self.el(key)).select_by_value(star.get(key, initial))

    def press_model(self):
        d = self.driver
        before = d.execute_script('return Number(document.body.dataset.models || 0)')
        self.el('model').click()
        WebDriverWait(d, 30).until(
            lambda d: d.execute_script('return Number(document.body.dataset.models || 0)') > before)
        return float(d.execute_script('return document.body.dataset.modelMs'))

    def summary(self):
        rows = self.driver.find_elements(By.CSS_SELECTOR, '#summary tbody tr')
        return {r.get_attribute('data-key'): r.get_attribute('data-value') for r in rows}

    def download(self, link_id):
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        link = self.el(link_id)
        name = link.get_attribute('download')
        link.click()
        path = os.path.join(self.downloads, name)
        deadline = time.time() + 20
        while time.time() < deadline:
            if os.path.exists(path) and not any(f.endswith('.crdownload') for f in os.listdir(self.downloads)):
                with open(path, 'rb') as fh:
                    return fh.read()
            time.sleep(0.05)
        self.fail('no download of %s' % name)

    def check_summary(self, star, shown, report):
        text = report.decode('latin-1')
        self.assertIn('L_Lsun', shown)
        for key, value in shown.items():
            if key in REPORT_VALUES:
                pattern, group, fmt = REPORT_VALUES[key]
                m = re.search(pattern, text)
                if key == 'beta' and m is None:
                    # n = 1.5 prints no beta: the gas carries the whole pressure.
                    self.assertEqual(float(value), 1.0)
                    continue
                self.assertIsNotNone(m, key)
                self.assertEqual(fmt % float(value), m.group(group), '%s of %s' % (key, star['name']))
            elif key in VERDICTS:
                self.assertEqual(value, '1' if re.search(VERDICTS[key], text) else '0', key)
        shares = [float(shown[k]) for k in ('pp_share', 'CNO_share', '3alpha_share') if k in shown]
        if len(shares) == 3:
            self.assertAlmostEqual(sum(shares), 1.0, places=5)

    def check_displayed_text(self):
        """Each summary row's shown text stands for its value: four significant
        digits (powers of ten written x 10 with a raised exponent), shares in
        per cent with three, BC with three decimals, yes or no for the verdicts."""
        rows = self.driver.execute_script("""
            return [...document.querySelectorAll('#summary tbody tr')].map((tr) =>
              [tr.dataset.key, tr.dataset.value, tr.cells[0].textContent,
               [...tr.cells[0].childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join(''),
               tr.cells[0] ? tr.cells[0].nextElementSibling.textContent : '',
               (tr.cells[0].nextElementSibling.querySelector('sup') || {}).textContent || null]);""")
        for key, value, _, label, text, exponent in rows:
            with self.subTest(row=key):
                self.assertTrue(label.strip())
                if key in ('supernova_progenitor', 'white_dwarf', 'red_giant', 'luminosity_warning'):
                    self.assertEqual(text, 'yes' if value == '1' else 'no')
                    continue
                if key in ('pp_share', 'CNO_share', '3alpha_share') and 0 < 100 * float(value) < 1e-6:
                    self.assertEqual(text, '< 0.000001 %')
                    continue
                if key == 'spectral_type' or not re.match(r'^-?[\d.]', text):
                    self.assertEqual(text.split(' ')[0], value)
                    continue
                v = float(value)
                if exponent is not None:
                    mantissa = text[:text.index(' \u00d7 10')]
                    number = float(mantissa) * 10 ** int(exponent)
                    self.assertTrue(text.startswith(mantissa + ' \u00d7 10' + exponent), text)
                else:
                    number = float(text.split(' ')[0].replace(',', ''))
                    if abs(number) >= 10000:
                        self.assertRegex(text.split(' ')[0], r'^-?\d{1,3}(,\d{3})+(\.\d+)?$')
                if key in ('pp_share', 'CNO_share', '3alpha_share'):
                    self.assertTrue(text.endswith(' %'), text)
                    self.assertNotIn('\u00d7', text)
                    self.assertAlmostEqual(number / 100, v, delta=abs(v) * 5e-3 + 1e-300)
                elif key == 'BC':
                    self.assertEqual(text, '%.3f mag' % v)
                else:
                    self.assertAlmostEqual(number, v, delta=abs(v) * 5e-4)

    def check_hr_layout(self, modelled):
        """The HR diagram's layers: real stars behind, the main sequence, the
        modelled stars with the last one ringed; the legend below the axes;
        no label overlapping another label, a point or the frame."""
        d = self.driver
        info = d.execute_script("""
            const svg = document.querySelector('#hr svg');
            const frame = svg.querySelectorAll('rect')[1].getBBox();
            const box = (e) => { const b = e.getBBox(); return [b.x, b.y, b.width, b.height]; };
            return {
              frame: [frame.x, frame.y, frame.width, frame.height],
              background: (svg.querySelector('#hr-background path').getAttribute('d').match(/M/g) || []).length,
              sequence: svg.querySelector('#hr-sequence polyline').getAttribute('points').trim().split(/\s+/).length,
              stars: svg.querySelectorAll('#hr-stars g.hrstar').length,
              current: svg.querySelectorAll('#hr-stars g.current').length,
              legend: box(svg.querySelector('#hr-legend')),
              labels: [...svg.querySelectorAll('#hr-labels text')].map(box),
              dots: [...svg.querySelectorAll('#hr-stars g.hrstar circle:first-child')].map(box),
            };""")
        fx, fy, fw, fh = info['frame']
        # every background star of the shipped hrstars.js is drawn
        with open(os.path.join(os.path.dirname(os.path.abspath(ARGS.page)), 'hrstars.js')) as stars:
            shipped = re.search(r'HR_BACKGROUND = \[([-0-9,]*)\]', stars.read()).group(1).count(',') // 2 + 1
        self.assertEqual(info['background'], shipped)
        self.assertGreaterEqual(info['sequence'], 10)
        self.assertEqual(info['stars'], modelled)
        self.assertEqual(info['current'], 1)
        self.assertGreaterEqual(info['legend'][1], fy + fh, 'legend inside the plotting area')
        over = lambda a, b: a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
        labels = info['labels']
        for i, a in enumerate(labels):
            self.assertTrue(fx <= a[0] and a[0] + a[2] <= fx + fw and fy <= a[1] and a[1] + a[3] <= fy + fh, a)
            for b in labels[i + 1:]:
                self.assertFalse(over(a, b), 'labels overlap: %s %s' % (a, b))
        # A label covers no point but, at most, its own star's.
        for a in labels:
            self.assertLessEqual(sum(over(a, dot) for dot in info['dots']), 1, a)

    # --- tests -------------------------------------------------------------

    def test_stars_against_console_program(self):
        """Each star of the table, entered in the form, gives the console program's files."""
        self.open()
        self.timings['page_ready_ms'] = float(self.driver.execute_script('return document.body.dataset.ready'))
        names = []
        for star in STARS:
            with self.subTest(star=star['name']):
                self.fill(star)
                ms = self.press_model()
                if star['name'] == 'Sun':
                    self.timings['sun_click_to_results_ms'] = ms
                self.timings.setdefault('click_to_results_ms', {})[star['name']] = ms
                names.append(star['name'])
                stdout, files = console_run(star)
                stem = 'pelor-' + re.sub(r'[^A-Za-z0-9._-]', '_', star['name'])
                self.assertEqual([self.el(i).get_attribute('download') for i in ('dl-report', 'dl-csv', 'dl-svg', 'dl-summary')],
                                 [stem + '.txt', stem + '-profiles.csv', stem + '-profiles.svg', stem + '-summary.csv'])
                report = self.download('dl-report')
                summary = self.download('dl-summary')
                for name, page in (('pelor.txt', report), ('pelor-profiles.csv', self.download('dl-csv')),
                                   ('pelor-profiles.svg', self.download('dl-svg')),
                                   ('pelor-summary.csv', summary)):
                    self.assertIsNone(first_difference(page, files[name]),
                                      '%s of %s' % (name, star['name']))
                shown_console = self.el('console').get_attribute('textContent')
                self.assertEqual(shown_console, stdout.decode('utf-8', 'replace'))
                warned = b'May cause numeric exception!' in stdout
                self.assertEqual(warned, star['name'] == 'Far_O')
                shown = self.summary()
                self.check_summary(star, shown, files['pelor.txt'])
                # The table shows the values of the summary file it offers.
                row = next(csv.DictReader(io.StringIO(summary.decode())))
                self.assertEqual(shown, {k: row[k] for k in shown})
                self.check_displayed_text()
                self.assertTrue(self.el('profiles').get_attribute('src').startswith('blob:'))
        # Every model is a point on the HR diagram, labelled with its name as
        # typed (labels are placed newest first).
        labels = [t.get_attribute('textContent') for t in self.driver.find_elements(By.CSS_SELECTOR, '#hr-labels text')]
        self.assertEqual(labels, names[::-1])
        self.check_hr_layout(len(names))
        self.screenshots()

    def test_random_stars_against_console_program(self):
        """200 seeded random stars: the page's files are the console program's bytes."""
        stars = random_stars(200, 20261225)
        with concurrent.futures.ThreadPoolExecutor(6) as pool:
            console = list(pool.map(console_run, stars))
        self.allow_reading()
        self.open()
        d = self.driver
        differ = []
        for star, (_, files) in zip(stars, console):
            self.set_form(star)
            self.press_model()
            page = self.page_files(['dl-report', 'dl-csv', 'dl-svg', 'dl-summary'])
            for name, data in zip(('pelor.txt', 'pelor-profiles.csv', 'pelor-profiles.svg', 'pelor-summary.csv'), page):
                got = nan_sign_free(data)
                diff = first_difference(got, nan_sign_free(files[name]))
                if diff is not None:
                    differ.append((star, name, diff))
        self.assertEqual(differ[:3], [], '%d of %d files differ' % (len(differ), 4 * len(stars)))

    def set_form(self, star):
        """Sets every field as a person would leave it, in one script (the 200
        stars would take minutes typed key by key), then lets the page react."""
        self.driver.execute_script("""
            const star = arguments[0];
            const set = (id, v) => { const e = document.getElementById(id); e.value = v;
              e.dispatchEvent(new Event('change', { bubbles: true })); };
            const units = ['distance_ly', 'distance_pc', 'parallax_arcsec', 'parallax_mas', 'distance_au'];
            const unit = units.find((u) => star[u] !== undefined);
            set('name', star.name); set('distance_unit', unit); set('distance', star[unit]); set('vmag', star.vmag);
            const teff = star.teff !== undefined;
            document.getElementById(teff ? 'entry_teff' : 'entry_spectral').click();
            if (teff) set('teff', star.teff);
            else { set('spectral_letter', star.spectral[0]); set('spectral_sub', star.spectral.slice(1)); set('class', star['class']); }
            set('chemistry', star.chemistry);
            if (star.chemistry === 'custom') { set('x', star.x); set('y', star.y); set('xcno', star.xcno); }
            document.getElementById(star.structure === '1.5' ? 'structure_15' : 'structure_3').click();
            set('opacity', star.opacity || '1'); set('mix', star.mix || '4'); set('masslaw', star.masslaw || '0');
        """, star)

    def wait_models(self, count):
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script('return Number(document.body.dataset.models || 0)') >= count)

    def query_of(self, url):
        return dict(urllib.parse.parse_qsl(urllib.parse.urlparse(url).query))

    def test_links_and_history(self):
        d = self.driver
        self.fill(STARS[0])
        self.press_model()
        self.fill(STARS[2])
        self.press_model()
        # The address and the link carry the whole form and run=1.
        self.assertEqual(self.query_of(d.current_url), dict(STARS[2], run='1'))
        self.assertEqual(self.query_of(self.el('sharelink').get_attribute('href')), dict(STARS[2], run='1'))
        # Back and Forward step through the stars modelled.
        d.back()
        WebDriverWait(d, 30).until(lambda d: self.el('summary-caption').text == 'Sun (n = 3)')
        self.assertEqual(self.query_of(d.current_url), dict(STARS[0], run='1'))
        self.assertEqual(self.el('name').get_attribute('value'), 'Sun')
        d.forward()
        WebDriverWait(d, 30).until(lambda d: self.el('summary-caption').text == 'Arcturus (n = 3)')
        # A reload shows the same result again, and the HR diagram kept its stars.
        shown = self.summary()
        d.refresh()
        self.wait_models(1)
        self.assertEqual(self.summary(), shown)
        # Each star once, however often it was shown again.
        self.assertEqual([t.get_attribute('textContent') for t in d.find_elements(By.CSS_SELECTOR, '#hr-labels text')],
                         ['Arcturus', 'Sun'])
        # A shared link opened afresh shows the result at once, scrolled into view.
        link = self.el('sharelink').get_attribute('href')
        self.open()
        d.get(link)
        self.wait_models(1)
        self.assertEqual(self.summary(), shown)
        # Downloads of the diagram, then Clear empties it for good.
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.el('hr-svg').click()
        self.el('hr-png').click()
        deadline = time.time() + 20
        while time.time() < deadline and not all(
                os.path.exists(os.path.join(self.downloads, f)) for f in ('pelor-hr.svg', 'pelor-hr.png')):
            time.sleep(0.1)
        with open(os.path.join(self.downloads, 'pelor-hr.svg'), 'rb') as fh:
            self.assertIn(b'id="hr-background"', fh.read())
        with open(os.path.join(self.downloads, 'pelor-hr.png'), 'rb') as fh:
            self.assertEqual(fh.read(8), b'\x89PNG\r\n\x1a\n')
        self.el('hrclear').click()
        d.get(self.url)
        WebDriverWait(d, 20).until(lambda d: d.execute_script('return document.body.dataset.ready'))
        self.assertEqual(d.execute_script("return localStorage.getItem('pelor-hr-stars')"), '[]')
        self.assertIsNotNone(self.el('hrsection').get_attribute('hidden'))

    def test_flags_shown(self):
        """Proxima Cen's nuclear luminosity (some 1e137 Lsun) and its degenerate
        centre are said above the results, when the summary has its flags; its
        white-dwarf verdict, at a tenth of a solar radius, is no flag."""
        proxima = dict(name='Proxima_Cen', distance_ly='4.244', vmag='11.13', teff='3042', chemistry='5',
                       structure='1.5')
        self.allow_reading()
        self.open(dict(proxima, run='1'))
        self.wait_models(1)
        summary = self.page_files(['dl-summary'])[0].decode()
        header = next(csv.reader(io.StringIO(summary)))
        if 'flags' not in header:
            self.assertIsNotNone(self.el('flags').get_attribute('hidden'))
            self.skipTest('pelor-summary.csv has no flags column in this build: the notice is not shown')
        flags = [li.get_attribute('data-flag') for li in self.driver.find_elements(By.CSS_SELECTOR, '#flags li')]
        self.assertIn('nuclear_mismatch', flags)
        self.assertIn('degenerate_centre', flags)
        self.assertNotIn('not_main_sequence', flags)
        self.assertTrue(self.el('flags').is_displayed())
        self.assertIn('more than a quarter hotter or a fifth cooler', self.el('flags').text)
        # The guide is in the page: each link's target is there, and a click shows it.
        for link in self.driver.find_elements(By.CSS_SELECTOR, '#flags a'):
            target = urllib.parse.urlparse(link.get_attribute('href'))
            self.assertEqual(target._replace(fragment='').geturl(), self.driver.current_url.split('#')[0])
            self.assertTrue(self.driver.find_elements(By.ID, target.fragment), target.fragment)
        self.el('flags-link').click()
        self.assertTrue(self.el('flag-nuclear_mismatch').is_displayed())
        # The guide gives the rule in force (the factor's window), not the
        # old window of the luminosity ratio.
        guide = self.el('flags-guide').text
        self.assertIn('outside 0.8 to 1.25', guide)
        self.assertNotIn('below 0.1 or above 10', guide)

    def test_flags_guide_is_the_batch_guides(self):
        """Every flag the batch can write (its flags column's order) has the
        batch guide's entry in the page's guide, word for word, and a sentence
        of its own above the results."""
        with open(os.path.join(ROOT, 'batch', 'columns.cpp')) as fh:
            table = fh.read().split('outputflags()', 1)[1]
        words = re.findall(r'\{"([a-z0-9_]+)",', table)
        self.assertGreaterEqual(len(words), 11)
        with open(os.path.join(ROOT, 'docs', 'batch.md')) as fh:
            section = fh.read().split('\n## Flags\n', 1)[1].split('\n## ', 1)[0]
        entries = {}
        for paragraph in section.split('\n\n'):
            m = re.match(r'`(\w+)`[^:]*: (.*)', ' '.join(paragraph.split()), re.S)
            if m:
                entries[m.group(1)] = m.group(2).replace('`', '')
        self.open(dict(PAGE_SUN, run='1'))
        self.wait_models(1)
        self.el('flags-guide').find_element(By.TAG_NAME, 'summary').click()
        sentences = self.driver.execute_script('return FLAG_TEXT')
        for word in words:
            with self.subTest(flag=word):
                self.assertIn(word, entries)
                term = self.el('flag-' + word)
                self.assertTrue(term.is_displayed())
                said = term.find_element(By.XPATH, 'following-sibling::dd[1]').text
                self.assertEqual(' '.join(said.split()).lower(), entries[word].lower())
                self.assertTrue(sentences.get(word), word)
        self.assertEqual(sorted(entries), sorted(words))

    def test_screening_salpeter(self):
        """The Options' screening is the batch's --screening: the Sun with
        salpeter gives `pelor --batch --screening salpeter`'s nuclear
        luminosity, not the default's; the summary and the report say which
        was in force, and the share link keeps it."""
        sun = list(PAGE_SUN.items())
        rows = {}
        for screening in ('specified', 'salpeter'):
            row, why = batch_sampled(sun, '1', '0', ('--screening', screening))
            self.assertIsNone(why)
            rows[screening] = row
        self.assertNotEqual(rows['salpeter']['L_nuc_Lsun'], rows['specified']['L_nuc_Lsun'])
        self.assertEqual(self.el('screening').get_attribute('value'), 'specified')
        self.fill(dict(PAGE_SUN))
        for screening in ('salpeter', 'specified'):
            with self.subTest(screening=screening):
                Select(self.el('screening')).select_by_value(screening)
                self.press_model()
                shown = self.summary()
                self.assertEqual(shown['screening'], screening)
                self.assertEqual(shown['L_nuc_Lsun'], rows[screening]['L_nuc_Lsun'])
                report = self.el('report').get_attribute('textContent')
                self.assertEqual('Screening: Salpeter weak screening' in report, screening == 'salpeter')
                query = self.query_of(self.el('sharelink').get_attribute('href'))
                self.assertEqual(query.get('screening'), 'salpeter' if screening == 'salpeter' else None)
        # The link of the salpeter model opens it again.
        self.open(dict(PAGE_SUN, screening='salpeter', run='1'))
        self.wait_models(1)
        self.assertEqual(self.el('screening').get_attribute('value'), 'salpeter')
        self.assertEqual(self.summary()['L_nuc_Lsun'], rows['salpeter']['L_nuc_Lsun'])
        # A value the batch refuses is refused with its words, nothing run.
        _, why = batch_sampled(sun, '1', '0', ('--screening', 'strong'))
        self.assertIsNotNone(why)
        self.open(dict(PAGE_SUN, screening='strong', run='1'))
        WebDriverWait(self.driver, 10).until(lambda d: 'nothing was run' in self.el('status').text)
        self.assertIn(why, self.el('status').text)

    def test_phone(self):
        """At 375 px: plot text of 11 px or more, no field cut off, results in view after a link."""
        d = self.driver
        d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                          {'width': 375, 'height': 740, 'deviceScaleFactor': 1, 'mobile': True})
        try:
            self.open(dict(STARS[3], run='1'))
            self.wait_models(1)
            time.sleep(0.3)
            top = d.execute_script("return document.getElementById('results').getBoundingClientRect().top")
            self.assertTrue(-2 <= top < 200, 'results start %s px down the screen' % top)
            sizes = d.execute_script("""
                const svg = document.querySelector('#hr svg');
                const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
                const hr = [...svg.querySelectorAll('text')].map((t) =>
                  parseFloat(getComputedStyle(t).fontSize) * scale);
                const img = document.getElementById('profiles');
                return { hr: Math.min(...hr), profile: 10 * img.getBoundingClientRect().width / 960 };""")
            self.assertGreaterEqual(sizes['hr'], 11)
            # The profile plot's smallest text is 10 of its 960 units wide.
            self.assertGreaterEqual(sizes['profile'], 11)
            cut = d.execute_script("""
                const form = document.getElementById('starform').getBoundingClientRect();
                return [...document.querySelectorAll('#starform input, #starform select')]
                  .filter((e) => e.offsetParent !== null)
                  .filter((e) => { const r = e.getBoundingClientRect();
                    return r.left < form.left || r.right > form.right + 0.5 || r.right > window.innerWidth; })
                  .map((e) => e.id);""")
            self.assertEqual(cut, [])
            # Every choice of every menu is shown whole in its field.
            cut = d.execute_script("""
                const ctx = document.createElement('canvas').getContext('2d');
                const out = [];
                for (const sel of document.querySelectorAll('#starform select')) {
                  if (sel.offsetParent === null) continue;
                  const style = getComputedStyle(sel);
                  ctx.font = style.fontSize + ' ' + style.fontFamily;
                  const room = sel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
                  for (const o of sel.options)
                    if (ctx.measureText(o.text).width > room) out.push(sel.id + ': ' + o.text);
                }
                return out;""")
            self.assertEqual(cut, [])
            self.el('chemistry').find_element(By.XPATH, "option[@value='custom']").click()
            cut = d.execute_script("""
                return [...document.querySelectorAll('#custom_fields input')].filter((e) =>
                  e.getBoundingClientRect().right > window.innerWidth).map((e) => e.id);""")
            self.assertEqual(cut, [])
            self.assertLessEqual(d.execute_script('return document.documentElement.scrollWidth - window.innerWidth'), 0)
        finally:
            d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_print_layout(self):
        """Printed: the summary, both plots and the whole report, not the form."""
        d = self.driver
        self.open(dict(STARS[0], run='1'))
        self.wait_models(1)
        d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': 'print'})
        try:
            shown = d.execute_script("""
                const visible = (id) => { const e = document.getElementById(id);
                  return e.offsetParent !== null && e.getBoundingClientRect().height > 0; };
                const report = document.getElementById('report');
                return { form: visible('starform'), summary: visible('summary'), profiles: visible('profiles'),
                         hr: visible('hr'), report: visible('report'),
                         clipped: report.scrollHeight - report.clientHeight };""")
        finally:
            d.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': ''})
        self.assertEqual(shown, dict(form=False, summary=True, profiles=True, hr=True, report=True, clipped=0))

    def screenshots(self):
        d = self.driver
        for width, height in ((1280, 3400), (375, 2000)):
            d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                              {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': width < 500})
            d.execute_script('window.scrollTo(0, 0)')
            time.sleep(0.2)
            # The page never scrolls sideways; the report scrolls in its own box.
            overflow = d.execute_script('return document.documentElement.scrollWidth - window.innerWidth')
            self.assertLessEqual(overflow, 0, 'page scrolls sideways at %d px' % width)
            if width < 500:
                box = d.execute_script("const r = document.getElementById('report'); "
                                       "return [r.scrollWidth, r.clientWidth];")
                self.assertGreater(box[0], box[1], 'the report scrolls inside its own box')
            d.save_screenshot(os.path.join(ARGS.out, 'page-%d.png' % width))
        d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_markup_in_name_shows_as_text(self):
        star = STARS[6]
        self.open(dict(star, run='1'))
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertEqual(self.el('summary-caption').text, star['name'] + ' (n = 3)')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, 'main b'), [])
        self.assertIn('Starname = %s.' % star['name'], self.el('report').get_attribute('textContent'))
        hr = self.driver.find_element(By.CSS_SELECTOR, '#hr-labels text').get_attribute('textContent')
        self.assertEqual(hr, star['name'])

    def test_refused_values_as_the_batch_refuses_them(self):
        """The page refuses what the batch refuses, with the batch's message beside the field."""
        for bad, field in BAD_VALUES:
            keys = {k.lower() for k, _ in bad}
            pairs = [(k, v) for k, v in BASE.items()
                     if k not in keys and not (keys & set(DISTANCE_MENU) and k in DISTANCE_MENU)
                     and not ('teff' in keys and k in ('spectral', 'class'))]
            pairs += bad
            with self.subTest(values=bad):
                message = batch_message(pairs)
                self.open_pairs(pairs + [('run', '1')])
                if message:
                    WebDriverWait(self.driver, 10).until(lambda d: 'nothing was run' in self.el('status').text)
                    self.assertEqual(self.el('err-' + field).text, message)
                    self.assertEqual(self.el(FIELD_ID[field]).get_attribute('aria-invalid'), 'true')
                    self.assertIsNotNone(self.el('results').get_attribute('hidden'))
                else:
                    # Accepted by the batch: the page models it as well.
                    WebDriverWait(self.driver, 30).until(
                        lambda d: d.execute_script('return document.body.dataset.models'))
                    self.assertIn('Modelled', self.el('status').text)
        # Names as the batch takes them: blanks inside and around kept, handed
        # to the dialogue whole; the report (as the batch's) keeps the first 49 bytes.
        for name in (' Alpha Cen A', 'N' * 60):
            self.open_pairs(list(dict(BASE, name=name).items()) + [('run', '1')])
            self.wait_models(1)
            self.assertEqual(self.el('err-name').text, '')
            self.assertIn('Starname = %s.' % name[:49], self.el('report').get_attribute('textContent'))
            self.assertIn('Starname = %s.' % name[:49], batch_report(list(dict(BASE, name=name).items())))
        # A temperature outside the main sequence's range is a warning only.
        query = dict(BASE, teff='60000')
        query.pop('spectral')
        query.pop('class')
        self.open(dict(query, run='1'))
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertIn('1900 to 50000 K', self.el('err-teff').text)
        self.assertIsNone(self.el('results').get_attribute('hidden'))
        # The same through the form: a subclass out of range, then mended;
        # the results of before are greyed while the form differs from them.
        self.open()
        self.fill(dict(BASE))
        self.press_model()
        self.assertNotIn('stale', self.el('results').get_attribute('class') or '')
        self.type('spectral_sub', '11')
        self.assertIn('stale', self.el('results').get_attribute('class'))
        self.assertTrue(self.el('stale-note').is_displayed())
        self.el('model').click()
        self.assertEqual(self.el('err-spectral').text, batch_message(list(dict(BASE, spectral='G11').items())))
        self.assertEqual(self.el('spectral_sub').get_attribute('aria-invalid'), 'true')
        self.assertIn('stale', self.el('results').get_attribute('class'))
        self.type('spectral_sub', '2')
        self.assertNotIn('stale', self.el('results').get_attribute('class'))
        self.press_model()
        self.assertEqual(self.el('err-spectral').text, '')
        self.assertFalse(self.el('stale-note').is_displayed())

    def test_address_read_as_the_batch_reads_columns(self):
        """Names in any case, chemistry 3 and any spelling of 1.5 are taken; unknown names are said."""
        self.open_pairs([(' NAME ', 'Capital'), ('Distance_LY', '10'), ('VMAG', '5'), ('spectral', 'G2'),
                         ('chemistry', '3'), ('x', '0.7'), ('y', '0.28'), ('xcno', '0.01'),
                         ('structure', '1.50'), ('colour', 'red'), ('run', '1')])
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertEqual(self.el('summary-caption').text, 'Capital (n = 1.5)')
        self.assertEqual(self.el('chemistry').get_attribute('value'), 'custom')
        self.assertIn('colour', self.el('address-notice').text)
        report = self.el('report').get_attribute('textContent')
        self.assertIn('n=1.5', report)

    def test_link_and_keyboard(self):
        """A model is shared as a link; the keyboard alone fills and runs the form."""
        star = STARS[5]
        self.open()
        self.fill(star)
        self.press_model()
        first = self.summary()
        link = self.el('sharelink').get_attribute('href')
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlparse(link).query))
        self.assertEqual(query, dict(star, run='1'))
        self.driver.get(link)
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertEqual(self.summary(), first)
        self.assertEqual(self.el('x').get_attribute('value'), '0.7')

        # Keyboard: the name field, Enter submits the form.
        self.open()
        name = self.el('name')
        name.click()
        name.send_keys(Keys.CONTROL, 'a')
        name.send_keys('Keyboard_Sun', Keys.ENTER)
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertEqual(self.el('summary-caption').text, 'Keyboard_Sun (n = 3)')
        # The keyboard goes on from the results.
        self.assertEqual(self.driver.switch_to.active_element.get_attribute('id'), 'results-title')
        # A sample star from the list fills the whole form.
        Select(self.el('preset')).select_by_visible_text('Arcturus')
        self.assertEqual(self.el('spectral_sub').get_attribute('value'), '1.5')
        self.press_model()
        self.assertEqual(self.el('summary-caption').text, 'Arcturus (n = 3)')
        self.assertEqual(dict(urllib.parse.parse_qsl(urllib.parse.urlparse(
            self.el('sharelink').get_attribute('href')).query)), dict(STARS[2], run='1'))
        # Every field has a label a screen reader announces.
        unlabelled = self.driver.execute_script("""
            return [...document.querySelectorAll('input, select, button')].filter((e) =>
              !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
              .map((e) => e.id);""")
        self.assertEqual(unlabelled, [])

    def test_licence_and_notices_linked(self):
        """The footer's links open the licence and the notices of the carried code."""
        for link, words in (('LICENSE', ('MIT License', 'Permission is hereby granted')),
                            ('NOTICE', ('musl', 'Arm Limited', 'Sun Microsystems'))):
            self.open()
            self.driver.find_element(By.CSS_SELECTOR, 'footer').find_element(By.LINK_TEXT, link).click()
            WebDriverWait(self.driver, 10).until(lambda d: d.current_url.endswith(link + '.txt'))
            text = self.driver.find_element(By.TAG_NAME, 'body').text
            for word in words:
                self.assertIn(word, text, link)

    def read_intervals(self):
        """The summary's rows: key -> (data-value, data-p16, data-p50, data-p84,
        the value's text, the interval's text, or None without an interval column)."""
        return {k: v[1:] for k, v in ((r[0], r) for r in self.driver.execute_script("""
            return [...document.querySelectorAll('#summary tbody tr')].map((tr) =>
              [tr.dataset.key, tr.dataset.value, tr.dataset.p16, tr.dataset.p50, tr.dataset.p84,
               tr.cells[1].textContent, tr.cells[2] ? tr.cells[2].textContent : null]);"""))}

    def check_intervals_as_the_batch(self, star, options=()):
        """The page's intervals are the batch's percentiles, stored and shown;
        the HR diagram's error bars span them."""
        pairs = [(k, v) for k, v in star.items()
                 if k not in ('samples', 'seed', 'opacity', 'mix', 'masslaw', 'screening')]
        row, why = batch_sampled(pairs, star['samples'], star['seed'], options)
        self.assertIsNone(why)
        self.assertEqual(row['status'], 'ok', row['message'])
        rows = self.read_intervals()
        sampled = [k for k in rows if k + '_p16' in row]
        self.assertIn('L_Lsun', sampled)
        self.assertIn('Teff_K', sampled)
        for key, (value, p16, p50, p84, text, interval) in rows.items():
            with self.subTest(star=star['name'], row=key):
                if key not in sampled:
                    self.assertIsNone(p16)
                    self.assertEqual(interval, '')
                    continue
                self.assertEqual(value, row[key])
                self.assertEqual([p16, p50, p84], [row[key + s] for s in ('_p16', '_p50', '_p84')])
                self.assertTrue(text.startswith(shown_number(value)), text)
                unit = text[len(shown_number(value)):]
                if float(p16) == float(p84):
                    self.assertEqual(interval, shown_number(p16) + ' (every draw)' + unit)
                else:
                    digits = interval_digits(p16, p84)
                    self.assertEqual(interval, shown_number(p16, digits) + ' to ' + shown_number(p84, digits) + unit)
        note = self.el('samples-note').text
        self.assertIn('over %s of %s %s' % (row['samples_used'], star['samples'],
                                            'draw' if star['samples'] == '1' else 'draws'), note)
        self.assertIn('%s refused' % row['samples_refused'], note)
        # Error bars: read the axes' scale from their tick labels; the bars'
        # ends are the percentiles' logarithms, through the star's point.
        bars = self.driver.execute_script("""
            const svg = document.querySelector('#hr svg');
            const ticks = (id, at) => [...svg.querySelectorAll('#' + id + ' text')].map((t) =>
              [Number(t.textContent), Number(t.getAttribute(at))]);
            const line = (c) => { const l = svg.querySelector('#hr-errors g.current line.' + c);
              return l && ['x1', 'y1', 'x2', 'y2'].map((a) => Number(l.getAttribute(a))); };
            const dot = svg.querySelector('#hr-stars g.current circle');
            return { x: ticks('hr-xticks', 'x'), y: ticks('hr-yticks', 'y'), teff: line('hrerr-teff'),
                     lum: line('hrerr-lum'), dot: [Number(dot.getAttribute('cx')), Number(dot.getAttribute('cy'))] };""")
        def scale(ticks, offset=0):
            (a, pa), (b, pb) = ticks[0], ticks[-1]
            return lambda v: pa - offset + (v - a) * (pb - pa) / (b - a)
        px, py = scale(bars['x']), scale(bars['y'], 4)  # a y label sits 4 px under its tick
        cx, cy = bars['dot']
        self.assertAlmostEqual(cx, px(math.log10(float(row['Teff_K']))), delta=0.01)
        self.assertAlmostEqual(cy, py(math.log10(float(row['L_Lsun']))), delta=0.01)
        x1, y1, x2, y2 = bars['teff']
        self.assertAlmostEqual(x1, px(math.log10(float(row['Teff_K_p16']))), delta=0.01)
        self.assertAlmostEqual(x2, px(math.log10(float(row['Teff_K_p84']))), delta=0.01)
        self.assertEqual((y1, y2), (cy, cy))
        x1, y1, x2, y2 = bars['lum']
        self.assertEqual((x1, x2), (cx, cx))
        self.assertAlmostEqual(y1, py(math.log10(float(row['L_Lsun_p16']))), delta=0.01)
        self.assertAlmostEqual(y2, py(math.log10(float(row['L_Lsun_p84']))), delta=0.01)
        return row

    def test_uncertainties_as_the_batch_draws_them(self):
        """Errors beside the values: the page's 68 % intervals and error bars are
        what `pelor --batch --samples N --seed S` gives the same values."""
        d = self.driver
        # Without an error nothing is drawn: two columns, no draws in the link.
        procyon = dict(name='Procyon_A', parallax_mas='284.56', vmag='0.34', teff='6530', chemistry='5', structure='3')
        self.fill(procyon)
        self.press_model()
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, '#summary thead th')), 2)
        self.assertIsNone(d.execute_script('return document.body.dataset.samplesMs || null'))
        self.assertFalse(self.el('samples-note').is_displayed())
        # Typed into the form, every error of a temperature star.
        errors = dict(parallax_mas_error='1.26', vmag_error='0.01', teff_error='49', samples='400', seed='3')
        for field, text in (('distance_error', '1.26'), ('vmag_error', '0.01'), ('teff_error', '49'),
                            ('samples', '400'), ('seed', '3')):
            self.type(field, text)
        self.press_model()
        star = dict(procyon, **errors)
        self.check_intervals_as_the_batch(star)
        self.timings['sampled_400_ms'] = float(d.execute_script('return document.body.dataset.samplesMs'))
        self.assertEqual(self.query_of(self.el('sharelink').get_attribute('href')), dict(star, run='1'))
        self.screenshots_of_intervals()
        # From links: a custom chemistry with its shares' errors, a distance in
        # light-years, a spectral type, an option menu and the screening; a parallax whose
        # draws reach 0, refused and counted; another seed, other draws.
        custom = dict(name='Custom_G2', distance_ly='30', distance_ly_error='2', vmag='5.5', vmag_error='0.05',
                      spectral='G2', **{'class': 'V'}, chemistry='custom', x='0.7', x_error='0.02', y='0.28',
                      y_error='0.01', xcno='0.01', xcno_error='0.002', structure='3', opacity='2',
                      screening='salpeter', samples='150', seed='11')
        faint = dict(name='Far', parallax_arcsec='0.002', parallax_arcsec_error='0.0015', vmag='9', teff='5000',
                     chemistry='5', structure='1.5', samples='200', seed='5')
        for case, options in ((custom, ('--opacity', '2', '--screening', 'salpeter')), (faint, ()),
                              (dict(faint, seed='6'), ())):
            with self.subTest(star=case['name'], seed=case['seed']):
                self.open(dict(case, run='1'))
                self.wait_models(1)
                row = self.check_intervals_as_the_batch(case, options)
                if case is faint:
                    self.assertGreater(int(row['samples_refused']), 0)
                    first = row
        self.assertNotEqual(row['L_Lsun_p16'], first['L_Lsun_p16'])

    def test_refused_errors_as_the_batch_refuses_them(self):
        """An error that is no number of 0 or more, or a count or seed the batch
        refuses, is refused beside its field with the batch's message."""
        base = dict(name='Test', parallax_mas='100', vmag='5', teff='5800', chemistry='custom', x='0.7', y='0.28',
                    xcno='0.01', structure='3')
        cases = [
            (dict(parallax_mas_error='-0.5'), 'distance_error'),
            (dict(vmag_error='abc'), 'vmag_error'),
            (dict(teff_error='nan'), 'teff_error'),
            (dict(x_error='-1'), 'x_error'),
            (dict(y_error='0.01', xcno_error='x'), 'xcno_error'),
            (dict(vmag_error='0.1', samples='0'), 'samples'),
            (dict(vmag_error='0.1', seed='-1'), 'seed'),
        ]
        for extra, field in cases:
            with self.subTest(values=extra):
                pairs = list(base.items()) + [(k, v) for k, v in extra.items() if k not in ('samples', 'seed')]
                row, why = batch_sampled(pairs, extra.get('samples', '10'), extra.get('seed', '0'))
                message = why if why is not None else row['message']
                self.assertTrue(message)
                self.open(dict(base, **extra, run='1'))
                WebDriverWait(self.driver, 10).until(lambda d: 'nothing was run' in self.el('status').text)
                self.assertEqual(self.el('err-' + field).text, message)
                self.assertEqual(self.el(field).get_attribute('aria-invalid'), 'true')
                self.assertIsNotNone(self.el('results').get_attribute('hidden'))
        # Typed: refused beside the field, then mended and modelled.
        self.open()
        self.fill(dict(base, chemistry='5'))
        self.type('vmag_error', '-2')
        self.el('model').click()
        row, _ = batch_sampled(list(dict(base, chemistry='5', vmag_error='-2').items()), '1000', '0')
        self.assertEqual(self.el('err-vmag_error').text, row['message'])
        self.type('vmag_error', '0.02')
        self.press_model()
        self.assertEqual(self.el('err-vmag_error').text, '')
        self.assertTrue(self.el('samples-note').is_displayed())

    def screenshots_of_intervals(self):
        d = self.driver
        d.execute_script("document.getElementById('results').scrollIntoView()")
        d.save_screenshot(os.path.join(ARGS.out, 'page-intervals-1280.png'))
        d.execute_script("document.getElementById('hrsection').scrollIntoView()")
        d.save_screenshot(os.path.join(ARGS.out, 'page-errorbars-1280.png'))
        # A phone's width: each interval on its own line under its value.
        d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                          {'width': 375, 'height': 1400, 'deviceScaleFactor': 1, 'mobile': True})
        try:
            time.sleep(0.2)
            d.execute_script("document.getElementById('results').scrollIntoView()")
            d.save_screenshot(os.path.join(ARGS.out, 'page-intervals-375.png'))
        finally:
            d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def test_no_network_and_size(self):
        self.open(dict(STARS[0], run='1'))
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        outside = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)"
            ".filter((n) => !n.startsWith('file:') && !n.startsWith('blob:'))")
        self.assertEqual(outside, [])
        policy = self.driver.find_element(By.CSS_SELECTOR, 'meta[http-equiv="Content-Security-Policy"]')
        self.assertIn("connect-src 'none'", policy.get_attribute('content'))
        severe = [e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(severe, [])
        folder = os.path.dirname(os.path.abspath(ARGS.page))
        # The same page from a static server on the loopback address.
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
        handler.log_message = lambda *a: None
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            query = urllib.parse.urlencode(dict(STARS[0], run='1'))
            self.driver.get('http://127.0.0.1:%d/%s?%s' % (server.server_port, os.path.basename(ARGS.page), query))
            WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
            self.assertIn('L_Lsun', self.summary())
        finally:
            server.shutdown()
            server.server_close()
        severe = [e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(severe, [])
        size = sum(os.path.getsize(os.path.join(folder, f)) for f in ('index.html', 'page.js', 'style.css', 'pelor.js', 'hrstars.js',
                                                                         'catalogue.js'))
        self.timings['page_bytes'] = size

    # --- the engine's exports, the draws' worker, the form's details ---------

    def test_menus_and_palette_are_the_engines(self):
        """The option menus offer what the batch takes (each value accepted,
        one past either end refused with the page's words), start at the
        console's start-up values, and the diagram's class colours are those
        of `pelor --batch --hr`'s legend."""
        d = self.driver
        menus = d.execute_script("""
            return ['opacity', 'mix', 'masslaw'].map((id) => { const s = document.getElementById(id);
              return [id, [...s.options].map((o) => o.value), s.value]; });""")
        # The console's own menus print their start-up settings.
        work = tempfile.mkdtemp(prefix='pelor-web-menus-')
        try:
            shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
            shown = subprocess.run([ARGS.pelor], cwd=work, input=b'15\n1\n0\n16\n4\n0\n17\n0\n0\n18\n',
                                   capture_output=True, timeout=60).stdout.decode('latin-1')
        finally:
            shutil.rmtree(work)
        start = dict(re.findall(r'(opacityflag|nucmixflag|mass-luminosity_option) = (\d+) \n', shown))
        self.assertEqual({k: v for k, _, v in menus},
                         {'opacity': start['opacityflag'], 'mix': start['nucmixflag'],
                          'masslaw': start['mass-luminosity_option']})
        for key, values, _ in menus:
            self.assertEqual(values, [str(v) for v in range(int(values[0]), int(values[-1]) + 1)])
            for value in values:
                _, why = batch_sampled(list(BASE.items()), '1', '0', ('--' + key, value))
                self.assertIsNone(why, (key, value))
            for outside in (int(values[0]) - 1, int(values[-1]) + 1):
                with self.subTest(option=key, value=outside):
                    _, why = batch_sampled(list(BASE.items()), '1', '0', ('--' + key, str(outside)))
                    self.assertIsNotNone(why)
                    self.open(dict(BASE, **{key: str(outside)}, run='1'))
                    WebDriverWait(d, 10).until(lambda d: 'nothing was run' in self.el('status').text)
                    self.assertIn(why, self.el('status').text)
                    # The refused menu is shown, its panel open.
                    self.assertTrue(self.el(key).is_displayed())
                    self.assertEqual(self.el(key).get_attribute('aria-invalid'), 'true')
        # The palette: a class III star and a star given by its temperature.
        stars = [STARS[2], STARS[0]]
        work = tempfile.mkdtemp(prefix='pelor-web-palette-')
        try:
            shutil.copytree(ARGS.kv, os.path.join(work, 'kv'))
            keys = sorted({k for s in stars for k in s})
            with open(os.path.join(work, 'in.csv'), 'w', newline='') as fh:
                w = csv.writer(fh, lineterminator='\n')
                w.writerow(keys)
                for s in stars:
                    w.writerow([s.get(k, '') for k in keys])
            subprocess.run([ARGS.pelor, '--batch', 'in.csv', '--out', 'out.csv', '--hr', 'hr.svg'], cwd=work,
                           capture_output=True, timeout=60)
            with open(os.path.join(work, 'hr.svg')) as fh:
                picture = fh.read()
        finally:
            shutil.rmtree(work)
        legend = {label.split(' (')[0]: colour for colour, label in
                  re.findall(r'<circle cx="718"[^>]*fill="(#[0-9a-f]{6})"/>\s*<text[^>]*>([^<]*)<', picture)}
        self.open()
        for s in stars:
            self.open(dict(s, run='1'))
            self.wait_models(1)
        fills = d.execute_script("""return [...document.querySelectorAll('#hr-stars g.hrstar circle:first-child')]
            .map((c) => c.getAttribute('fill'));""")
        self.assertEqual(fills, [legend['III giant'], legend['class not given']])

    def test_draws_in_a_worker_with_stop(self):
        """A link asking for more draws than a link may start shows the star and
        leaves its draws to Model; they then run in a worker, counted by a
        progress bar while the page answers, and Stop ends them."""
        d = self.driver
        star = dict(name='Procyon_A', distance_ly='11.46', distance_ly_error='0.05', vmag='0.34', teff='6530',
                    chemistry='5', structure='3', samples='1000000', seed='0')
        self.open(dict(star, run='1'))
        self.wait_models(1)
        self.assertIn('10,000', self.el('samples-cap').text)
        self.assertIn('press Model', self.el('address-notice').text)
        self.assertIn('Press Model to run its 1000000 draws', self.el('status').text)
        self.assertFalse(self.el('draws-run').is_displayed())
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, '#summary thead th')), 2)
        self.assertEqual(self.el('samples').get_attribute('value'), '1000000')
        self.el('model').click()
        WebDriverWait(d, 30).until(lambda d: self.el('draws-run').is_displayed())
        WebDriverWait(d, 60).until(lambda d: float(self.el('draws-progress').get_attribute('value')) > 0)
        first = float(self.el('draws-progress').get_attribute('value'))
        # The page answers while they run: its form takes typing.
        self.type('seed', '7')
        self.assertEqual(self.el('seed').get_attribute('value'), '7')
        WebDriverWait(d, 60).until(lambda d: float(self.el('draws-progress').get_attribute('value')) > first)
        self.assertEqual(self.el('draws-progress').get_attribute('max'), '1000000')
        self.el('draws-stop').click()
        WebDriverWait(d, 10).until(lambda d: 'stopped' in self.el('status').text)
        self.assertFalse(self.el('draws-run').is_displayed())
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, '#summary thead th')), 2)
        # Within the cap a link runs its draws by itself.
        self.open(dict(star, samples='1', run='1'))
        self.wait_models(1)
        self.assertIn('(every draw)', self.el('summary').text)
        self.assertIn('over 1 of 1 draw ', self.el('samples-note').text)
        self.assertIn('1 draw within', self.el('status').text)
        # An interval narrower than four digits tell apart is shown to the
        # digits that do ("6529.99 to 6530.01 K", never "6530 to 6530 K").
        self.open(dict(star, distance_ly_error='', teff_error='0.01', samples='50', run='1'))
        WebDriverWait(d, 30).until(lambda d: self.el('samples-note').is_displayed())
        _, p16, _, p84, _, interval = self.read_intervals()['Teff_K']
        self.assertNotEqual(float(p16), float(p84))
        self.assertEqual(shown_number(p16, 4), shown_number(p84, 4))
        digits = interval_digits(p16, p84)
        self.assertEqual(interval, shown_number(p16, digits) + ' to ' + shown_number(p84, digits) + ' K')
        self.assertNotEqual(shown_number(p16, digits), shown_number(p84, digits))

    def test_phone_summary_with_errors(self):
        """At 375 px a star with errors keeps the label column and roughly the
        height of the same star without them (the interval on a line of its own)."""
        d = self.driver
        d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                          {'width': 375, 'height': 740, 'deviceScaleFactor': 1, 'mobile': True})
        star = dict(name='Procyon_A', parallax_mas='284.56', vmag='0.34', teff='6530', chemistry='5', structure='3')
        measured = []
        try:
            for query in (star, dict(star, parallax_mas_error='1.26', vmag_error='0.01', teff_error='49',
                                     samples='100', seed='0')):
                self.open(dict(query, run='1'))
                self.wait_models(1)
                measured.append(d.execute_script("""
                    const th = [...document.querySelectorAll('#summary tbody th')].map((t) => t.getBoundingClientRect().width);
                    return [Math.min(...th), document.documentElement.scrollHeight,
                            document.querySelectorAll('#summary td.interval:not(:empty)').length,
                            document.documentElement.scrollWidth - window.innerWidth];"""))
        finally:
            d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        (plain, plain_h, _, _), (errors, errors_h, intervals, overflow) = measured
        self.assertGreater(intervals, 5)
        self.assertGreaterEqual(plain, 150)
        self.assertAlmostEqual(errors, plain, delta=1)
        self.assertLess(errors_h, plain_h * 1.3)
        self.assertLessEqual(overflow, 0)

    def test_desktop_menus_and_plot_text(self):
        """At 1280 px every menu's choices are distinct and whole (the distance
        units above all), and the profile plot's text is 11 px or more with the
        whole plot in view."""
        d = self.driver
        self.open(dict(STARS[0], run='1'))
        self.wait_models(1)
        self.el('options').find_element(By.TAG_NAME, 'summary').click()
        menus = d.execute_script("""
            const ctx = document.createElement('canvas').getContext('2d');
            const out = {};
            for (const sel of document.querySelectorAll('#starform select')) {
              if (sel.offsetParent === null) continue;
              const style = getComputedStyle(sel);
              ctx.font = style.fontSize + ' ' + style.fontFamily;
              const room = sel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
              out[sel.id] = [...sel.options].map((o) => [o.text, ctx.measureText(o.text).width <= room]);
            }
            return out;""")
        self.assertIn('distance_unit', menus)
        for menu, choices in menus.items():
            texts = [t for t, _ in choices]
            self.assertEqual(len(set(texts)), len(texts), menu)
            self.assertEqual([t for t, whole in choices if not whole], [], menu)
        profile = d.execute_script("return 10 * document.getElementById('profiles').getBoundingClientRect().width / 960")
        self.assertGreaterEqual(profile, 11)
        # The whole plot, its legend at the right included, is in view: its
        # box does not scroll sideways, nor does the page.
        fit = d.execute_script("""
            const img = document.getElementById('profiles'), box = img.parentElement;
            return [box.scrollWidth - box.clientWidth, img.getBoundingClientRect().right,
                    document.documentElement.clientWidth, document.documentElement.scrollWidth];""")
        self.assertEqual(fit[0], 0, 'the plot box scrolls sideways')
        self.assertLessEqual(fit[1], fit[2])
        self.assertLessEqual(fit[3], fit[2])

    def test_links_old_and_options_only(self):
        """A link without run=1 fills the form and says to press Model; a link of
        options alone keeps them over the Sun's values; the share link is there
        only for a model that ran, and keeps a spectral type's teff_error (which
        the batch refuses, as the page then does); the preset menu follows Back."""
        d = self.driver
        self.assertFalse(self.el('sharelink').is_displayed())
        self.open(STARS[2])
        self.assertIn('press Model', self.el('address-notice').text)
        self.assertIsNotNone(self.el('results').get_attribute('hidden'))
        self.assertFalse(self.el('sharelink').is_displayed())
        self.open(dict(opacity='2', run='1'))
        self.wait_models(1)
        self.assertIn('options only', self.el('address-notice').text)
        self.assertEqual(self.el('opacity').get_attribute('value'), '2')
        self.assertEqual(self.el('summary-caption').text, 'Sun (n = 3)')
        self.assertEqual(self.query_of(self.el('sharelink').get_attribute('href')), dict(PAGE_SUN, opacity='2', run='1'))
        refused = dict(BASE, teff_error='50')
        row, why = batch_sampled(list(refused.items()), '10', '0')
        message = re.sub(r'^in\.csv: ', '', why or row['message'])  # the batch names its file
        self.assertIn('teff_error', message)
        self.open(dict(refused, run='1'))
        WebDriverWait(d, 10).until(lambda d: 'nothing was run' in self.el('status').text)
        self.assertIn(message, self.el('status').text)
        self.assertFalse(self.el('sharelink').is_displayed())
        # The preset menu in step with the form, after Back too.
        self.open()
        Select(self.el('preset')).select_by_visible_text('Sun')
        self.press_model()
        Select(self.el('preset')).select_by_visible_text('Arcturus')
        self.press_model()
        d.back()
        WebDriverWait(d, 30).until(lambda d: self.el('summary-caption').text == 'Sun (n = 3)')
        self.assertEqual(Select(self.el('preset')).first_selected_option.text, 'Sun')
        self.type('vmag', '-26.7')
        self.assertEqual(Select(self.el('preset')).first_selected_option.get_attribute('value'), '')



def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--pelor', required=True)
    parser.add_argument('--kv', required=True)
    parser.add_argument('--out', required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.path.exists(ARGS.page):
        sys.exit('page_test: %s not found: build it with make web' % ARGS.page)
    ARGS.pelor = os.path.abspath(ARGS.pelor)
    os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
