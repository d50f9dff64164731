// The page around the PELOR program: the form becomes the model dialogue's
// answers, the program runs in a fresh WebAssembly instance per model, and
// the page shows what it wrote (report, profiles, summary) and an HR diagram.
// No user text is ever inserted as HTML: only textContent and attributes.
'use strict';

// Sample stars of the sample-input page kv/kvlistm.txt, in query form.
const PRESETS = [
  { name: 'Sun', distance_ly: '1.581395349e-5', structure: '3', vmag: '-26.74', teff: '5772', chemistry: '5' },
  { name: 'Sirius_A', distance_ly: '8.60', structure: '3', vmag: '-1.47', teff: '9940', chemistry: '5' },
  { name: 'Procyon_A', distance_ly: '11.46', structure: '3', vmag: '0.34', teff: '6530', chemistry: '5' },
  { name: 'Vega', distance_ly: '25.04', structure: '3', vmag: '0.03', teff: '9602', chemistry: '5' },
  { name: 'Alpha_Cen_A', distance_ly: '4.344', structure: '3', vmag: '0.01', teff: '5804', chemistry: '5' },
  { name: 'Alpha_Cen_B', distance_ly: '4.344', structure: '3', vmag: '1.33', teff: '5260', chemistry: '5' },
  { name: 'Altair', distance_ly: '16.73', structure: '3', vmag: '0.76', teff: '7550', chemistry: '5' },
  { name: 'Proxima_Cen', distance_ly: '4.244', structure: '1.5', vmag: '11.13', teff: '3042', chemistry: '5' },
  { name: 'Sirius_B', distance_ly: '8.60', structure: '3', vmag: '8.44', teff: '25200', chemistry: '5' },
  { name: '40_Eri_B', distance_ly: '16.33', structure: '3', vmag: '9.52', teff: '16500', chemistry: '5' },
  { name: 'Arcturus', distance_ly: '36.7', structure: '3', vmag: '-0.05', spectral: 'K1.5', class: 'III', chemistry: '5' },
];

const DISTANCE_COLUMNS = ['distance_ly', 'distance_pc', 'parallax_arcsec', 'parallax_mas', 'distance_au'];
// The dialogue's distance menu: 1 light-years, 2 parsecs, 3 parallax in
// arc-seconds, 4 AU. Milli-arc-seconds go in as arc-seconds.
const DISTANCE_MENU = { distance_ly: '1', distance_pc: '2', parallax_arcsec: '3', parallax_mas: '3', distance_au: '4' };
// Luminosity class to the dialogue's class menu answer.
const CLASS_MENU = { I: '1', II: '2', III: '3', IV: '4', ZAMS: '5', VI: '6', VII: '7', V: '8' };
const CHEMISTRIES = ['1', '2', '4', '5', '6', 'custom'];
// Option menus: the menu entry, the values offered and the start-up value.
const OPTION_MENUS = {
  opacity: { entry: '15', values: ['1', '2', '3'], initial: '1' },
  mix: { entry: '16', values: ['1', '2', '3', '4'], initial: '4' },
  masslaw: { entry: '17', values: ['0', '1', '2', '3'], initial: '0' },
};
const QUERY_KEYS = ['name', ...DISTANCE_COLUMNS, 'vmag', 'spectral', 'teff', 'class', 'chemistry',
  'x', 'y', 'xcno', 'structure', 'opacity', 'mix', 'masslaw'];

// A plain decimal number as the dialogue reads it (sign, digits, point,
// exponent); anything else would be read differently or as 0 there.
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

function $(id) { return document.getElementById(id); }

// --- The form and its query form ------------------------------------------

// The query form of what the form holds (keys are the batch columns).
function formToQuery() {
  const q = {};
  q.name = $('name').value;
  q[$('distance_unit').value] = $('distance').value.trim();
  q.vmag = $('vmag').value.trim();
  if ($('entry_teff').checked) {
    q.teff = $('teff').value.trim();
  } else {
    q.spectral = $('spectral_letter').value + $('spectral_sub').value.trim();
    q.class = $('class').value;
  }
  q.chemistry = $('chemistry').value;
  if (q.chemistry === 'custom') {
    q.x = $('x').value.trim();
    q.y = $('y').value.trim();
    q.xcno = $('xcno').value.trim();
  }
  q.structure = $('structure_15').checked ? '1.5' : '3';
  for (const key of Object.keys(OPTION_MENUS))
    if ($(key).value !== OPTION_MENUS[key].initial)
      q[key] = $(key).value;
  return q;
}

function setSelect(id, value) {
  const select = $(id);
  for (const option of select.options)
    if (option.value === value) {
      select.value = value;
      return true;
    }
  return false;
}

// Fills the form from a query; what does not fit a field is kept in
// `stray` so that validation can name it.
function queryToForm(q) {
  const stray = {};
  $('name').value = q.name !== undefined ? q.name : '';
  const distances = DISTANCE_COLUMNS.filter((c) => q[c] !== undefined);
  const unit = distances.length > 0 ? distances[0] : 'distance_ly';
  setSelect('distance_unit', unit);
  $('distance').value = q[unit] !== undefined ? q[unit] : '';
  if (distances.length > 1)
    stray.distance = 'Give one distance only, not ' + distances.join(' and ') + '.';
  $('vmag').value = q.vmag !== undefined ? q.vmag : '';

  const teff = q.teff !== undefined;
  $('entry_teff').checked = teff;
  $('entry_spectral').checked = !teff;
  $('teff').value = teff ? q.teff : '';
  if (teff && q.spectral !== undefined)
    stray.teff = 'Give a spectral type or a temperature, not both.';
  else if (teff && q.class !== undefined && q.class !== '')
    stray.teff = 'A class goes with a spectral type only; a temperature entry is taken as a dwarf V.';
  const spectral = q.spectral !== undefined ? q.spectral.trim() : '';
  if (spectral !== '') {
    const letter = spectral.charAt(0).toUpperCase();
    if (!setSelect('spectral_letter', letter))
      stray.spectral = 'Spectral type letter "' + spectral.charAt(0) + '" is not one of O, B, A, F, G, K, M (or V for the Sun).';
    $('spectral_sub').value = spectral.slice(1);
  } else {
    $('spectral_sub').value = '';
  }
  const cls = q.class !== undefined ? q.class.trim() : '';
  const roman = /^(ZAMS|VII|VI|IV|V|III|II|I)([a-z]*)$/i.exec(cls);
  if (cls === '' || teff) {
    setSelect('class', 'V');
  } else if (roman) {
    setSelect('class', roman[1].toUpperCase());
  } else {
    setSelect('class', 'V');
    stray.class = 'Class "' + cls + '" is not one of I, II, III, IV, V, VI, VII or ZAMS.';
  }

  const chem = q.chemistry !== undefined && q.chemistry !== '' ? q.chemistry.trim().toLowerCase() : '5';
  if (!setSelect('chemistry', chem)) {
    setSelect('chemistry', '5');
    stray.chemistry = 'Chemistry "' + q.chemistry + '" is not one of 1, 2, 4, 5, 6 or custom.';
  }
  $('x').value = q.x !== undefined ? q.x : '';
  $('y').value = q.y !== undefined ? q.y : '';
  $('xcno').value = q.xcno !== undefined ? q.xcno : '';
  const structure = q.structure !== undefined && q.structure !== '' ? q.structure.trim() : '3';
  $('structure_15').checked = structure === '1.5';
  $('structure_3').checked = structure !== '1.5';
  if (structure !== '3' && structure !== '1.5')
    stray.structure = 'Structure "' + structure + '" must be 3 or 1.5.';
  for (const key of Object.keys(OPTION_MENUS)) {
    const v = q[key] !== undefined && q[key] !== '' ? q[key].trim() : OPTION_MENUS[key].initial;
    if (!setSelect(key, v)) {
      setSelect(key, OPTION_MENUS[key].initial);
      stray[key] = key + ' "' + v + '" must be one of ' + OPTION_MENUS[key].values.join(', ') + '.';
    }
  }
  showEntryFields();
  return stray;
}

function showEntryFields() {
  const teff = $('entry_teff').checked;
  $('teff_fields').hidden = !teff;
  $('spectral_fields').hidden = teff;
  $('custom_fields').hidden = $('chemistry').value !== 'custom';
}

function queryString(q) {
  const params = new URLSearchParams();
  for (const key of QUERY_KEYS)
    if (q[key] !== undefined)
      params.set(key, q[key]);
  return params.toString();
}

// --- Validation: the dialogue's rules, before anything runs ----------------

function number(text) {
  if (!DECIMAL.test(text))
    return null;
  const v = Number(text);
  return Number.isFinite(v) ? v : null;
}

// Returns { errors: {field: message}, warnings: {field: message} } for a
// query; a field with an error would be refused or asked again by the dialogue.
function validate(q, stray) {
  const errors = Object.assign({}, stray || {});
  const warnings = {};
  const name = q.name || '';
  if (name === '')
    errors.name = 'Enter a name for the star.';
  else if (/\s/.test(name))
    errors.name = 'The name must be one word: use underscores instead of spaces, as in Sirius_CMa.';
  else if (new TextEncoder().encode(name).length > 49)
    errors.name = 'The name must be shorter than 50 characters (bytes).';

  const unit = DISTANCE_COLUMNS.find((c) => q[c] !== undefined);
  if (!errors.distance) {
    const d = unit ? number(q[unit]) : null;
    if (d === null)
      errors.distance = 'Enter the distance as a number, such as 8.6 or 2.5e3.';
    else if (!(d > 0))
      errors.distance = 'The distance must be above 0.';
  }
  if (number(q.vmag || '') === null)
    errors.vmag = 'Enter the visual magnitude as a number, such as -1.47.';

  if (q.teff !== undefined) {
    const t = number(q.teff);
    if (t === null)
      errors.teff = errors.teff || 'Enter the temperature in kelvin as a number, such as 5772.';
    else if (t > 50000.0 || t < 1900.0)
      warnings.teff = 'Outside 1900 to 50000 K, the main-sequence range: the model runs, with a warning.';
  } else if (!errors.spectral) {
    const sub = q.spectral ? q.spectral.slice(1) : '';
    const s = number(sub);
    if (s === null)
      errors.spectral = 'Enter the subclass as a number from 0 to 10 (3 for A3).';
    else if (!(s >= 0.0 && s <= 10.0))
      errors.spectral = 'The subclass must be in the range 0.0 through 10.0.';
  }

  if (q.chemistry === 'custom') {
    const x = number(q.x || ''), y = number(q.y || ''), cno = number(q.xcno || '');
    if (x === null)
      errors.x = 'Enter X as a number from 0 to 1.';
    else if (!(x >= 0 && x <= 1.0))
      errors.x = 'X must be from 0 to 1.';
    if (y === null)
      errors.y = 'Enter Y as a number.';
    let z = null;
    if (x !== null && y !== null && !errors.x) {
      z = 1 - x - y;
      if (!(z >= 0 && z <= 1.0)) {
        errors.y = 'Z = 1 - X - Y = ' + z.toFixed(6) + ': it must be from 0 to 1, so Y at most ' +
          (1 - x).toFixed(6) + '.';
        z = null;
      }
    }
    if (cno === null)
      errors.xcno = 'Enter the CNO fraction as a number.';
    else if (z !== null && !(cno <= z))
      errors.xcno = 'The CNO fraction ' + cno + ' is above Z = ' + z.toFixed(6) + ': it must be at most Z.';
  }
  return { errors, warnings };
}

const FIELD_OF = { name: 'name', distance: 'distance', vmag: 'vmag', teff: 'teff', spectral: 'spectral_sub',
  class: 'class', chemistry: 'chemistry', x: 'x', y: 'y', xcno: 'xcno', structure: 'structure_3',
  opacity: 'opacity', mix: 'mix', masslaw: 'masslaw' };

function showChecks(check) {
  for (const span of document.querySelectorAll('.err')) {
    span.textContent = '';
    span.classList.remove('warn');
  }
  for (const input of document.querySelectorAll('[aria-invalid]'))
    input.removeAttribute('aria-invalid');
  let first = null;
  const general = [];
  for (const [field, text] of Object.entries(check.warnings)) {
    const span = $('err-' + field);
    if (span) {
      span.textContent = text;
      span.classList.add('warn');
    }
  }
  for (const [field, text] of Object.entries(check.errors)) {
    const span = $('err-' + field);
    if (span)
      span.textContent = text;
    else
      general.push(text); // structure and option menus: said in the status line
    const input = $(FIELD_OF[field]);
    if (input) {
      input.setAttribute('aria-invalid', 'true');
      if (!first)
        first = input;
    }
  }
  if (first && !first.closest('[hidden]'))
    first.focus();
  return general;
}

// --- The dialogue's answers -----------------------------------------------

// The tokens that answer the console program's prompts for a valid query:
// option menus that differ from their start-up value, then menu entry 2.
function answers(q) {
  const t = [];
  for (const key of Object.keys(OPTION_MENUS))
    if (q[key] !== undefined && q[key] !== OPTION_MENUS[key].initial)
      t.push(OPTION_MENUS[key].entry, q[key], '0');
  const unit = DISTANCE_COLUMNS.find((c) => q[c] !== undefined);
  const distance = unit === 'parallax_mas' ? String(Number(q[unit]) / 1000.0) : q[unit];
  t.push('2', DISTANCE_MENU[unit], distance, q.name, q.structure === '1.5' ? '1' : '0', q.vmag);
  if (q.teff !== undefined) {
    t.push('1', q.teff);
  } else {
    const roman = /^(ZAMS|VII|VI|IV|V|III|II|I)/i.exec(q.class || 'V');
    t.push('2', q.spectral.charAt(0), q.spectral.slice(1), CLASS_MENU[roman[1].toUpperCase()]);
  }
  if (q.chemistry === 'custom')
    t.push('3', q.x, q.y, q.xcno);
  else if (q.chemistry === '6')
    t.push('6', '30'); // the abundance table as it stands, left at once
  else
    t.push(q.chemistry);
  // "1" for the new-run prompt and "18" to leave the menu. Should the
  // luminosity check ask to continue, it takes the "1" and the spare "18"
  // still leaves the menu.
  t.push('1', '18', '18');
  return t;
}

// --- Running the program --------------------------------------------------

// The program's WebAssembly, decoded from the script and compiled once; each
// model instantiates it afresh.
let compiled = null;
function compileProgram() {
  if (!compiled) {
    const text = atob(PELOR_WASM);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++)
      bytes[i] = text.charCodeAt(i);
    compiled = WebAssembly.compile(bytes);
  }
  return compiled;
}

// Runs the program once in a fresh instance with the given answers on
// standard input; resolves to its console text and the files it wrote.
function runProgram(tokens) {
  const input = new TextEncoder().encode(tokens.join('\n') + '\n');
  let pos = 0;
  const stdout = [];
  const stderr = [];
  return compileProgram().then((wasm) => createPelor({
    noInitialRun: true,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    print: () => {},
    printErr: () => {},
    preRun: [(Module) => {
      Module.FS.init(
        () => (pos < input.length ? input[pos++] : null),
        (c) => { if (c !== null) stdout.push(c); },
        (c) => { if (c !== null) stderr.push(c); });
    }],
  })).then((Module) => {
    const status = Module.callMain(['--profiles']);
    // The program's files are new in this instance's own memory; the
    // emscripten C library gives files made through a temporary no
    // permission bits, so read past them.
    Module.FS.ignorePermissions = true;
    const read = (path) => {
      try {
        return Module.FS.readFile(path);
      } catch (e) {
        return null;
      }
    };
    const decoder = new TextDecoder();
    return {
      status,
      console: decoder.decode(new Uint8Array(stdout)),
      stderr: decoder.decode(new Uint8Array(stderr)),
      report: read('pelor.txt'),
      csv: read('pelor-profiles.csv'),
      svg: read('pelor-profiles.svg'),
      summary: read('pelor-summary.csv'),
    };
  });
}

// --- The summary ----------------------------------------------------------

// Rows of the summary: the batch column of pelor-summary.csv, label, unit.
const SUMMARY_ROWS = [
  ['L_Lsun', 'Luminosity L', 'L\u2609'],
  ['M_Msun', 'Mass M', 'M\u2609'],
  ['R_Rsun', 'Radius R', 'R\u2609'],
  ['Teff_K', 'Surface temperature', 'K'],
  ['spectral_type', 'Spectral type', ''],
  ['BC', 'Bolometric correction', 'mag'],
  ['rho_mean_kg_m3', 'Mean density', 'kg/m\u00b3'],
  ['rho_c_kg_m3', 'Central density', 'kg/m\u00b3'],
  ['P_c_N_m2', 'Central pressure', 'N/m\u00b2'],
  ['T_c_K', 'Central temperature', 'K'],
  ['beta', 'beta = gas / total pressure', ''],
  ['L_nuc_Lsun', 'Nuclear luminosity (p-p + CNO + triple-alpha)', 'L\u2609'],
  ['pp_share', 'p-p chain share', ''],
  ['CNO_share', 'CNO cycle share', ''],
  ['3alpha_share', 'Triple-alpha share', ''],
  ['lifetime_ms_yr', 'Main-sequence lifetime, 12.88e9 (M/Msun)^-2.409', 'yr'],
  ['lifetime_zombeck_yr', 'Main-sequence lifetime, 13.0e9 (M/Msun)^-2.5', 'yr'],
  ['lifetime_varnel_yr', 'Main-sequence lifetime, 9.92e9 (M/Msun)^-2', 'yr'],
  ['lifetime_hk_yr', 'Helmholtz-Kelvin contraction lifetime', 'yr'],
  ['lifetime_h_burning_yr', 'Lifetime until core collapse', 'yr'],
  ['age_clayton_yr', 'Age from the core hydrogen burnt', 'yr'],
  ['supernova_progenitor', 'Type II supernova progenitor', ''],
  ['white_dwarf', 'White dwarf', ''],
  ['red_giant', 'Red giant', ''],
  ['luminosity_warning', 'Luminosity check warned', ''],
];

// The header and first row of a summary CSV (RFC 4180 quoting).
function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      row.push(field); rows.push(row); row = []; field = '';
    } else field += c;
  }
  if (field !== '' || row.length > 0) { row.push(field); rows.push(row); }
  const values = {};
  if (rows.length >= 2)
    rows[0].forEach((key, i) => { values[key] = rows[1][i]; });
  return values;
}

const YESNO = new Set(['supernova_progenitor', 'white_dwarf', 'red_giant', 'luminosity_warning']);
const SHARES = new Set(['pp_share', 'CNO_share', '3alpha_share']);

// A number with sensible digits: four significant, powers of ten as
// "x 10" with a raised exponent. Returns [text, exponent or null].
function display(key, text) {
  if (YESNO.has(key))
    return [text === '1' ? 'yes' : 'no', null];
  const v = Number(text);
  if (text === '' || !Number.isFinite(v))
    return [text, null];
  if (key === 'BC')
    return [v.toFixed(3), null];
  const shown = SHARES.has(key) ? 100 * v : v;
  const a = Math.abs(shown);
  if (a === 0 || (a >= 0.01 && a < 1e5))
    return [String(Number(shown.toPrecision(SHARES.has(key) ? 3 : 4))), null];
  const [mant, exp] = shown.toExponential(SHARES.has(key) ? 2 : 3).split('e');
  return [mant + ' \u00d7 10', String(Number(exp))];
}

function showSummary(values, q) {
  const body = $('summary').tBodies[0];
  body.textContent = '';
  for (const [key, label, unit] of SUMMARY_ROWS) {
    if (values[key] === undefined)
      continue;
    const tr = document.createElement('tr');
    tr.dataset.key = key;
    tr.dataset.value = values[key];
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = label;
    const td = document.createElement('td');
    const [text, exponent] = display(key, values[key]);
    td.append(text);
    if (exponent !== null) {
      const sup = document.createElement('sup');
      sup.textContent = exponent;
      td.append(sup);
    }
    const u = SHARES.has(key) ? '%' : unit;
    if (u)
      td.append(' ' + u);
    tr.append(th, td);
    body.append(tr);
  }
  $('summary-caption').textContent = q.name + ' (n = ' + q.structure + ')';
}

// --- Downloads and the profile plot -----------------------------------------

const blobUrls = {};
function setBlob(id, bytes, type) {
  if (blobUrls[id])
    URL.revokeObjectURL(blobUrls[id]);
  const el = $(id);
  if (!bytes) {
    el.hidden = true;
    return;
  }
  blobUrls[id] = URL.createObjectURL(new Blob([bytes], { type }));
  el.hidden = false;
  if (el.tagName === 'IMG')
    el.src = blobUrls[id];
  else
    el.href = blobUrls[id];
}

// --- The HR diagram -----------------------------------------------------------

const hrStars = [];
const SVGNS = 'http://www.w3.org/2000/svg';
const CLASS_COLOURS = { I: '#b2182b', II: '#ef8a62', III: '#e08214', IV: '#8073ac', V: '#2166ac',
  ZAMS: '#1b7837', VI: '#5aae61', VII: '#555555', T: '#67a9cf' };

function svg(tag, attrs, text) {
  const el = document.createElementNS(SVGNS, tag);
  for (const [k, v] of Object.entries(attrs))
    el.setAttribute(k, v);
  if (text !== undefined)
    el.textContent = text;
  return el;
}

function drawHr() {
  const box = $('hr');
  box.textContent = '';
  const pts = hrStars.filter((s) => s.logT !== null && s.logL !== null);
  const W = 640, H = 460, left = 64, right = 20, top = 20, bottom = 50;
  let tmin = 3.4, tmax = 4.7, lmin = -4, lmax = 6;
  for (const s of pts) {
    tmin = Math.min(tmin, Math.floor(s.logT * 10) / 10);
    tmax = Math.max(tmax, Math.ceil(s.logT * 10) / 10);
    lmin = Math.min(lmin, Math.floor(s.logL));
    lmax = Math.max(lmax, Math.ceil(s.logL));
  }
  // Temperature falls to the right.
  const px = (t) => left + (tmax - t) / (tmax - tmin) * (W - left - right);
  const py = (l) => top + (lmax - l) / (lmax - lmin) * (H - top - bottom);
  const root = svg('svg', { viewBox: `0 0 ${W} ${H}`, role: 'img', 'aria-labelledby': 'hr-svg-title',
    class: 'hrplot' });
  root.append(svg('title', { id: 'hr-svg-title' }, 'log L/Lsun against log Teff of ' + pts.length + ' star(s)'));
  root.append(svg('rect', { x: left, y: top, width: W - left - right, height: H - top - bottom,
    fill: 'white', stroke: 'black' }));
  for (let t = Math.ceil(tmin * 5) / 5; t <= tmax + 1e-9; t += 0.2) {
    root.append(svg('line', { x1: px(t), y1: H - bottom, x2: px(t), y2: H - bottom + 5, stroke: 'black' }));
    root.append(svg('text', { x: px(t), y: H - bottom + 18, 'text-anchor': 'middle', 'font-size': 12 }, t.toFixed(1)));
  }
  const lstep = lmax - lmin > 12 ? 4 : 2;
  for (let l = Math.ceil(lmin / lstep) * lstep; l <= lmax; l += lstep) {
    root.append(svg('line', { x1: left - 5, y1: py(l), x2: left, y2: py(l), stroke: 'black' }));
    root.append(svg('text', { x: left - 8, y: py(l) + 4, 'text-anchor': 'end', 'font-size': 12 }, String(l)));
  }
  root.append(svg('text', { x: (left + W - right) / 2, y: H - 12, 'text-anchor': 'middle', 'font-size': 13 },
    'log Teff (K), hotter to the left'));
  root.append(svg('text', { x: 16, y: (top + H - bottom) / 2, 'text-anchor': 'middle', 'font-size': 13,
    transform: `rotate(-90 16 ${(top + H - bottom) / 2})` }, 'log L/Lsun'));
  for (const s of pts) {
    const g = svg('g', { class: 'hrstar' });
    g.append(svg('circle', { cx: px(s.logT), cy: py(s.logL), r: 5, fill: CLASS_COLOURS[s.cls] || '#2166ac',
      stroke: 'black' }));
    // Labels of stars near the right edge go to the left of their point.
    const leftward = px(s.logT) > left + 0.75 * (W - left - right);
    g.append(svg('text', { x: px(s.logT) + (leftward ? -8 : 8), y: py(s.logL) - 6, 'font-size': 12,
      'text-anchor': leftward ? 'end' : 'start' }, s.name));
    root.append(g);
  }
  // Legend: one colour per luminosity class present.
  const seen = [...new Set(pts.map((s) => s.cls))];
  seen.forEach((cls, i) => {
    const y = top + 16 + 18 * i;
    root.append(svg('circle', { cx: W - right - 110, cy: y - 4, r: 5, fill: CLASS_COLOURS[cls] || '#2166ac', stroke: 'black' }));
    root.append(svg('text', { x: W - right - 100, y, 'font-size': 12 }, cls === 'T' ? 'from Teff (V)' : 'class ' + cls));
  });
  box.append(root);
  $('hrsection').hidden = pts.length === 0;
}

// --- Putting it together --------------------------------------------------------

let running = false;

function showResults(q, result, values) {
  const decoder = new TextDecoder();
  showSummary(values, q);
  $('report').textContent = result.report ? decoder.decode(result.report) : '(the program wrote no report)';
  // The console as a user at a terminal reads it; the program's notes on
  // standard error (the files it wrote) are the downloads below.
  $('console').textContent = result.console;
  setBlob('dl-report', result.report, 'text/plain');
  setBlob('dl-csv', result.csv, 'text/csv');
  setBlob('dl-svg', result.svg, 'image/svg+xml');
  setBlob('dl-summary', result.summary, 'text/csv');
  setBlob('profiles', result.svg, 'image/svg+xml');
  $('results').hidden = false;
  $('reportsection').hidden = false;
  const logT = Math.log10(Number(values.Teff_K));
  const logL = Math.log10(Number(values.L_Lsun));
  hrStars.push({ name: q.name, cls: q.teff !== undefined ? 'T' : (q.class || 'V'),
    logT: Number.isFinite(logT) ? logT : null, logL: Number.isFinite(logL) ? logL : null });
  drawHr();
}

function model(q) {
  if (running)
    return Promise.resolve();
  const t0 = performance.now();
  running = true;
  $('model').disabled = true;
  $('status').textContent = 'Modelling ' + q.name + '...';
  return runProgram(answers(q)).then((result) => {
    if (!result.report)
      throw new Error('the program ended without a report: ' + result.stderr);
    if (!result.summary)
      throw new Error('the program wrote no pelor-summary.csv: ' + result.stderr);
    const values = parseCsv(new TextDecoder().decode(result.summary));
    showResults(q, result, values);
    const ms = performance.now() - t0;
    $('status').textContent = 'Modelled ' + q.name + ' in ' + ms.toFixed(0) + ' ms.';
    // Time from the click to the results on screen: the next frame.
    requestAnimationFrame(() => {
      document.body.dataset.modelMs = (performance.now() - t0).toFixed(1);
      document.body.dataset.models = String(Number(document.body.dataset.models || 0) + 1);
    });
  }).catch((e) => {
    $('status').textContent = 'The model did not run: ' + e.message;
  }).finally(() => {
    running = false;
    $('model').disabled = false;
  });
}

function updateLink(q) {
  $('sharelink').href = '?' + queryString(q);
}

function submit(event) {
  if (event)
    event.preventDefault();
  const q = formToQuery();
  const check = validate(q, pendingStray);
  pendingStray = {};
  const general = showChecks(check);
  updateLink(q);
  if (Object.keys(check.errors).length > 0) {
    $('status').textContent = [...general, 'Correct the fields marked above; nothing was run.'].join(' ');
    return Promise.resolve();
  }
  try {
    history.replaceState(null, '', '?' + queryString(q));
  } catch (e) {
    // Some browsers refuse to change the address of a file:// page.
  }
  return model(q);
}

let pendingStray = {};

function start() {
  const select = $('preset');
  PRESETS.forEach((p, i) => {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = p.name.replace(/_/g, ' ');
    select.append(option);
  });
  select.addEventListener('change', () => {
    if (select.value === '')
      return;
    pendingStray = queryToForm(PRESETS[Number(select.value)]);
    updateLink(formToQuery());
  });
  for (const id of ['entry_teff', 'entry_spectral', 'chemistry'])
    $(id).addEventListener('change', showEntryFields);
  $('starform').addEventListener('submit', submit);
  $('starform').addEventListener('change', (e) => {
    if (e.target.id !== 'preset') {
      pendingStray = {}; // what the address held is now the person's own choice
      updateLink(formToQuery());
    }
  });
  $('hrclear').addEventListener('click', () => {
    hrStars.length = 0;
    drawHr();
  });

  const params = new URLSearchParams(location.search);
  const q = {};
  for (const [key, value] of params)
    if (QUERY_KEYS.includes(key))
      q[key] = value;
  pendingStray = queryToForm(Object.keys(q).length > 0 ? q : PRESETS[0]);
  updateLink(formToQuery());
  // What the address held that no field can show is said at once.
  const general = Object.keys(pendingStray).length > 0 ? showChecks({ errors: pendingStray, warnings: {} }) : [];
  compileProgram().then(() => {
    $('model').disabled = false;
    $('status').textContent = general.join(' ');
    document.body.dataset.ready = performance.now().toFixed(1);
    if (params.get('run') === '1')
      submit(null);
  }).catch((e) => {
    $('status').textContent = 'This browser cannot run the program: ' + e.message;
  });
}

start();
