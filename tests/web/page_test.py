#!/usr/bin/python3
"""The browser page, used as a person would in headless Chromium.

For a table of stars the form is filled field by field and "Model" pressed;
the summary is checked against the pelor.txt that the console program writes
for the same dialogue answers, and the downloaded report, profile CSV and
plot against the console program's files, byte for byte (the report's date
line aside). Refused values, a name with markup, the shared link, the
keyboard, labels and the two widths are checked too; the screenshots and the
timings are written to --out.

    page_test.py --page build-web/index.html --pelor build/pelor --kv kv --out DIR
"""
import argparse
import csv
import functools
import http.server
import io
import json
import os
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

# Values the dialogue refuses or re-asks, as links with run=1: the field
# that must carry the message, and a word of the rule it must state.
REFUSED = [
    (dict(parallax_arcsec='0'), 'distance', 'above 0'),
    (dict(distance_pc='-5'), 'distance', 'above 0'),
    (dict(distance_ly='abc'), 'distance', 'number'),
    (dict(distance_ly='8.6', parallax_mas='379'), 'distance', 'one distance'),
    (dict(vmag='inf'), 'vmag', 'number'),
    (dict(spectral='G11'), 'spectral', '0.0 through 10.0'),
    (dict(spectral='W2'), 'spectral', 'not one of'),
    (dict(teff='5772', **{'class': 'III'}), 'teff', 'spectral type only'),
    (dict(teff='5772', spectral='G2'), 'teff', 'not both'),
    (dict(chemistry='custom', x='1.5', y='0', xcno='0'), 'x', 'from 0 to 1'),
    (dict(chemistry='custom', x='0.7', y='0.4', xcno='0.01'), 'y', 'Z = 1 - X - Y'),
    (dict(chemistry='custom', x='0.7', y='0.28', xcno='0.03'), 'xcno', 'at most Z'),
    (dict(chemistry='3'), 'chemistry', 'not one of'),
    (dict(name='Alpha Cen'), 'name', 'underscores'),
    (dict(name='N' * 50), 'name', 'shorter than 50'),
]
BASE = dict(name='Test', distance_ly='10', vmag='5', spectral='G2', chemistry='5', structure='3', **{'class': 'V'})

CLASS_MENU = {'I': '1', 'II': '2', 'III': '3', 'IV': '4', 'ZAMS': '5', 'VI': '6', 'VII': '7', 'V': '8'}
DISTANCE_MENU = {'distance_ly': '1', 'distance_pc': '2', 'parallax_arcsec': '3', 'parallax_mas': '3',
                 'distance_au': '4'}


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
        for a in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                  '--window-size=1280,1000', '--lang=en-US'):
            options.add_argument(a)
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
        with open(os.path.join(ARGS.out, 'timings.json'), 'w') as fh:
            json.dump(cls.timings, fh, indent=1)
        print('page timings:', json.dumps(cls.timings))

    # --- helpers -----------------------------------------------------------

    def open(self, query=None):
        d = self.driver
        d.get(self.url + ('?' + urllib.parse.urlencode(query) if query else ''))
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
                self.assertTrue(self.el('profiles').get_attribute('src').startswith('blob:'))
        # Every model is a point on the HR diagram, labelled with its name as typed.
        labels = [t.get_attribute('textContent')
                  for t in self.driver.find_elements(By.CSS_SELECTOR, '#hr g.hrstar text')]
        self.assertEqual(labels, names)
        self.screenshots()

    def screenshots(self):
        d = self.driver
        for width, height in ((1280, 2300), (375, 2000)):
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
        hr = self.driver.find_element(By.CSS_SELECTOR, '#hr g.hrstar text').get_attribute('textContent')
        self.assertEqual(hr, star['name'])

    def test_refused_values_flagged_before_running(self):
        for fields, field, words in REFUSED:
            query = dict(BASE)
            if any(k in DISTANCE_MENU for k in fields):
                query.pop('distance_ly')
            if 'teff' in fields:
                query.pop('spectral')
                query.pop('class')
            query.update(fields)
            with self.subTest(query=query):
                self.open(dict(query, run='1'))
                message = self.el('err-' + field).text
                self.assertIn(words, message)
                self.assertTrue(self.el('results').get_attribute('hidden') is not None)
                self.assertIn('nothing was run', self.el('status').text)
        # A temperature outside the main sequence's range is a warning only.
        query = dict(BASE, teff='60000')
        query.pop('spectral')
        query.pop('class')
        self.open(dict(query, run='1'))
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return document.body.dataset.models'))
        self.assertIn('1900 to 50000 K', self.el('err-teff').text)
        self.assertIsNone(self.el('results').get_attribute('hidden'))
        # The same through the form: a subclass out of range, then mended.
        self.open()
        self.fill(dict(BASE))
        self.type('spectral_sub', '11')
        self.el('model').click()
        self.assertIn('0.0 through 10.0', self.el('err-spectral').text)
        self.assertEqual(self.el('spectral_sub').get_attribute('aria-invalid'), 'true')
        self.assertIsNotNone(self.el('results').get_attribute('hidden'))
        self.type('spectral_sub', '2')
        self.press_model()
        self.assertEqual(self.el('err-spectral').text, '')

    def test_link_and_keyboard(self):
        """A model is shared as a link; the keyboard alone fills and runs the form."""
        star = STARS[5]
        self.open()
        self.fill(star)
        self.press_model()
        first = self.summary()
        link = self.el('sharelink').get_attribute('href')
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlparse(link).query))
        self.assertEqual(query, star)
        self.driver.get(link + '&run=1')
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
        # A sample star from the list fills the whole form.
        Select(self.el('preset')).select_by_visible_text('Arcturus')
        self.assertEqual(self.el('spectral_sub').get_attribute('value'), '1.5')
        self.press_model()
        self.assertEqual(self.el('summary-caption').text, 'Arcturus (n = 3)')
        self.assertEqual(dict(urllib.parse.parse_qsl(urllib.parse.urlparse(
            self.el('sharelink').get_attribute('href')).query)), STARS[2])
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
        size = sum(os.path.getsize(os.path.join(folder, f)) for f in ('index.html', 'page.js', 'style.css', 'pelor.js'))
        self.timings['page_bytes'] = size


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
