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

// The distance columns, in the order of the form's unit menu.
const DISTANCE_COLUMNS = ['distance_ly', 'distance_pc', 'parallax_arcsec', 'parallax_mas', 'distance_au'];
// The option menus as the engine gives them (pelor_menus): key, batch flag,
// console entry, start-up value and choices, by key; filled at start-up.
const OPTION_MENUS = {};
const OPTION_KEYS = []; // their keys, in the engine's order
// The batch's input columns the form holds, and the page's own option menus
// (the batch takes those as command-line options, not as columns).
// An observed value may carry an error (one standard deviation, in its
// unit) in the batch's column of its name and _error; with any error given
// the star is also drawn `samples` times under `seed`, as --samples and
// --seed draw a catalogue row.
const ERROR_COLUMNS = [...DISTANCE_COLUMNS, 'vmag', 'teff', 'x', 'y', 'xcno'].map((c) => c + '_error');
const COLUMN_KEYS = ['name', ...DISTANCE_COLUMNS, 'vmag', 'spectral', 'teff', 'class', 'chemistry',
  'x', 'y', 'xcno', 'structure', ...ERROR_COLUMNS];
// The address's names: the columns, the option menus, the draws' count and seed.
function queryKeys() {
  return [...COLUMN_KEYS, ...OPTION_KEYS, 'samples', 'seed'];
}
const SAMPLING_DEFAULTS = { samples: '1000', seed: '0' };
// The most draws a link may start by itself (the form takes up to the
// batch's own limit, typed in): a link cannot keep a tab busy for minutes.
const LINK_SAMPLES_CAP = 10000;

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
  // Errors of the values entered, where given; the draws' count and seed
  // only with an error to draw from, so a link without errors stays as it was.
  const errors = [[$('distance_unit').value, 'distance_error'], ['vmag', 'vmag_error'], ['teff', 'teff_error']];
  if (q.chemistry === 'custom')
    errors.push(['x', 'x_error'], ['y', 'y_error'], ['xcno', 'xcno_error']);
  for (const [column, id] of errors)
    if ($(id).value.trim() !== '')
      q[column + '_error'] = $(id).value.trim();
  if (sampled(q)) {
    q.samples = $('samples').value.trim();
    q.seed = $('seed').value.trim();
  }
  return q;
}

// Whether the star is to be drawn within its errors: an error is given.
function sampled(q) {
  return ERROR_COLUMNS.some((c) => q[c] !== undefined);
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

// Fills the form from a query as well as its fields can hold it; whether
// the values are acceptable is the row checker's to say. Returns the option
// menu values that are none of the menu's (the page's own rule).
function queryToForm(q) {
  const stray = {};
  $('name').value = q.name !== undefined ? q.name : '';
  const distances = DISTANCE_COLUMNS.filter((c) => q[c] !== undefined);
  const unit = distances.length > 0 ? distances[0] : 'distance_ly';
  setSelect('distance_unit', unit);
  $('distance').value = q[unit] !== undefined ? q[unit].trim() : '';
  $('vmag').value = q.vmag !== undefined ? q.vmag.trim() : '';

  const teff = q.teff !== undefined && !(q.teff.trim() === '' && q.spectral !== undefined);
  $('entry_teff').checked = teff;
  $('entry_spectral').checked = !teff;
  $('teff').value = teff ? q.teff.trim() : '';
  let spectral = q.spectral !== undefined ? q.spectral.trim() : '';
  let cls = q.class !== undefined ? q.class.trim() : '';
  // A whole type such as G2V or K1.5III: the class after the number.
  const whole = /^([A-Za-z])([0-9.]*)\s*((?:ZAMS|VII|VI|IV|V|III|II|I)[a-z0-9/+-]*)$/i.exec(spectral);
  if (whole && cls === '') {
    spectral = whole[1] + whole[2];
    cls = whole[3];
  }
  if (spectral !== '') {
    setSelect('spectral_letter', spectral.charAt(0).toUpperCase());
    $('spectral_sub').value = spectral.slice(1);
  } else {
    $('spectral_sub').value = '';
  }
  const roman = /^(ZAMS|VII|VI|IV|V|III|II|I)/i.exec(cls);
  setSelect('class', roman ? roman[1].toUpperCase() : 'V');

  let chem = q.chemistry !== undefined ? q.chemistry.trim().toLowerCase() : '';
  if (chem === '' && (q.x !== undefined || q.y !== undefined || q.xcno !== undefined))
    chem = 'custom';
  if (chem === '3')
    chem = 'custom';
  setSelect('chemistry', chem === '' ? '5' : chem);
  $('x').value = q.x !== undefined ? q.x.trim() : '';
  $('y').value = q.y !== undefined ? q.y.trim() : '';
  $('xcno').value = q.xcno !== undefined ? q.xcno.trim() : '';
  const error = (column) => (q[column + '_error'] !== undefined ? q[column + '_error'].trim() : '');
  $('distance_error').value = error(unit);
  for (const column of ['vmag', 'teff', 'x', 'y', 'xcno'])
    $(column + '_error').value = error(column);
  for (const key of Object.keys(SAMPLING_DEFAULTS))
    $(key).value = q[key] !== undefined ? q[key].trim() : SAMPLING_DEFAULTS[key];
  // Any decimal spelling of 1.5 (1.50, 15e-1) is the convective polytrope.
  const n = q.structure !== undefined ? Number(q.structure.trim()) : 3;
  $('structure_15').checked = n === 1.5;
  $('structure_3').checked = n !== 1.5;
  for (const key of Object.keys(OPTION_MENUS)) {
    const v = q[key] !== undefined && q[key].trim() !== '' ? q[key].trim() : OPTION_MENUS[key].initial;
    if (!setSelect(key, v)) {
      setSelect(key, OPTION_MENUS[key].initial);
      stray[key] = checkOptions({ [key]: v });
    }
  }
  showEntryFields();
  formFilled();
  return stray;
}

// Tells the page's other scripts (the catalogue panel) that the form was
// filled by the page itself, which raises no input event.
function formFilled() {
  document.dispatchEvent(new Event('pelor-form'));
}

function showEntryFields() {
  const teff = $('entry_teff').checked;
  $('teff_fields').hidden = !teff;
  $('spectral_fields').hidden = teff;
  $('custom_fields').hidden = $('chemistry').value !== 'custom';
}

function queryString(q) {
  const params = new URLSearchParams();
  for (const key of queryKeys())
    if (q[key] !== undefined)
      params.set(key, q[key]);
  return params.toString();
}

// A star's values without their errors and draws: its point in the HR diagram.
function starKey(q) {
  const values = {};
  for (const key of Object.keys(q))
    if (!ERROR_COLUMNS.includes(key) && key !== 'samples' && key !== 'seed')
      values[key] = q[key];
  return queryString(values);
}

// The page's address for a model: the whole form and run=1.
function addressOf(q) {
  return '?' + queryString(q) + '&run=1';
}

// Reads an address's query as the batch reads a header: names in any case
// with blanks around them. Returns the first value of each known name, every
// known (name, value) pair in order (for the checker, which refuses a name
// given twice), the unknown names, and whether run=1 was asked.
function readAddress(search) {
  const q = {}, pairs = [], unknown = [];
  let run = false;
  for (const [given, value] of new URLSearchParams(search)) {
    const key = given.trim().toLowerCase();
    if (key === 'run') {
      run = value.trim() === '1';
    } else if (queryKeys().includes(key)) {
      pairs.push([key, value]);
      if (!(key in q))
        q[key] = value;
    } else {
      unknown.push(given);
    }
  }
  return { q, pairs, unknown, run };
}

// --- Checks: the batch's row checker, compiled into the program -------------

// One instance of the program, never run, that answers the page's checks
// and holds the shipped kv/ pages.
let checkerModule = null;

// A CSV field, quoted when it must be (RFC 4180).
function csvField(text) {
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

// A one-row catalogue of the star's columns: a header line and a row.
function rowCsv(pairs) {
  const columns = pairs.filter(([key]) => COLUMN_KEYS.includes(key));
  return columns.map(([key]) => csvField(key)).join(',') + '\n' +
    columns.map(([, value]) => csvField(value)).join(',') + '\n';
}

// The option menus of q as the engine's dialogue export takes them.
function optionSettings(q) {
  return OPTION_KEYS.filter((key) => q[key] !== undefined).map((key) => key + '=' + q[key]).join('\n');
}

// The batch's refusal message for a star given as (column, value) pairs, or
// '' when the batch would model it.
function checkRow(pairs) {
  return checkerModule.ccall('pelor_checkrow', 'string', ['string'], [rowCsv(pairs)]);
}

// The batch's refusal of option menu values (as --opacity and the others
// refuse them), or ''.
function checkOptions(q) {
  return checkerModule.ccall('pelor_checkoptions', 'string', ['string'], [optionSettings(q)]);
}

// The form field a refusal is about, from the column its message names.
function fieldOfColumn(column) {
  if (DISTANCE_COLUMNS.includes(column) || column === 'distance')
    return 'distance';
  if (ERROR_COLUMNS.includes(column))
    return DISTANCE_COLUMNS.includes(column.slice(0, -6)) ? 'distance_error' : column;
  return ['name', 'vmag', 'spectral', 'teff', 'class', 'chemistry', 'x', 'y', 'xcno', 'structure']
    .includes(column) ? column : null;
}

function fieldOfMessage(message) {
  let m = /^the column (\w+) (appears twice|has no)/.exec(message) || /^the header has no (\w+) column/.exec(message);
  if (m)
    return fieldOfColumn(m[1]);
  if (/^(no distance|two distances)/.test(message))
    return 'distance';
  if (/^spectral and teff both/.test(message))
    return 'teff';
  if (/^(neither spectral nor teff|the header has neither)/.test(message))
    return 'spectral';
  if (/^x, y and xcno go with/.test(message))
    return 'chemistry';
  if (/^class=.* with teff/.test(message))
    return 'teff'; // the class field is hidden while a temperature is entered
  m = /^([a-z_]+)(=| is )/.exec(message);
  return m ? fieldOfColumn(m[1]) : null;
}

// The page's own word beyond the batch's rules: the dialogue's warning
// outside the main sequence's temperatures. (The name follows the batch's
// rule: any text, blanks too, handed to the dialogue whole; its first 49
// bytes are kept.)
function pageChecks(q) {
  const errors = {}, warnings = {};
  const t = Number(q.teff);
  if (q.teff !== undefined && Number.isFinite(t) && (t > 50000.0 || t < 1900.0))
    warnings.teff = 'Outside 1900 to 50000 K, the main-sequence range: the model runs, with a warning.';
  return { errors, warnings };
}

// All checks of a star: the batch's verdict first, then the page's own.
function validate(pairs, q, stray) {
  const check = pageChecks(q);
  const refusal = checkRow(pairs);
  if (refusal !== '') {
    const field = fieldOfMessage(refusal) || 'general';
    check.errors = { [field]: refusal };
  }
  for (const [key, text] of Object.entries(stray || {}))
    if (!check.errors[key])
      check.errors[key] = text;
  // The draws' count and seed, judged as the batch judges --samples and --seed.
  if (sampled(q))
    for (const key of Object.keys(SAMPLING_DEFAULTS)) {
      const why = checkerModule.ccall('pelor_checksampling', 'string', ['string', 'string'],
        ['--' + key, q[key] || '']);
      if (why !== '' && !check.errors[key])
        check.errors[key] = why;
    }
  return check;
}

const FIELD_OF = { name: 'name', distance: 'distance', vmag: 'vmag', teff: 'teff', spectral: 'spectral_sub',
  class: 'class', chemistry: 'chemistry', x: 'x', y: 'y', xcno: 'xcno', structure: 'structure_3',
  opacity: 'opacity', mix: 'mix', masslaw: 'masslaw', distance_error: 'distance_error', vmag_error: 'vmag_error',
  teff_error: 'teff_error', x_error: 'x_error', y_error: 'y_error', xcno_error: 'xcno_error',
  samples: 'samples', seed: 'seed' };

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
    if (span && !span.closest('[hidden]'))
      span.textContent = text;
    else
      general.push(text); // no field to show it beside: said in the status line
    const input = $(FIELD_OF[field] || field);
    if (input) {
      // A refused option menu is shown: its folded panel opens.
      const panel = input.closest('details');
      if (panel)
        panel.open = true;
      input.setAttribute('aria-invalid', 'true');
      if (!first)
        first = input;
    }
  }
  if (first && !first.closest('[hidden]'))
    first.focus();
  return general;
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

// A fresh instance of the compiled program, with its console collected in
// stdout and stderr (byte by byte) and any more of the module's settings.
function newInstance(wasm, stdout, stderr, more) {
  return createPelor(Object.assign({
    noInitialRun: true,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
    print: () => {},
    printErr: () => {},
    preRun: [(Module) => {
      Module.FS.init(() => null,
        (c) => { if (c !== null) stdout.push(c); },
        (c) => { if (c !== null) stderr.push(c); });
    }],
  }, more || {}));
}

// A file the program wrote in its instance, or null. The emscripten C
// library gives files made through a temporary no permission bits, so the
// reads go past them.
function readOutput(Module, path) {
  Module.FS.ignorePermissions = true;
  try {
    return Module.FS.readFile(path);
  } catch (e) {
    return null;
  }
}

// Models q in a fresh instance: the engine turns the star's columns and
// option menus into the dialogue's answers (pelor_dialogue, the batch's own
// row rules) and hands them to the dialogue whole, then main() runs with
// --profiles and the options only its command line takes (the screening). Resolves to its console text and the files it wrote.
function runProgram(q) {
  const stdout = [], stderr = [];
  return compileProgram().then((wasm) => newInstance(wasm, stdout, stderr)).then((Module) => {
    const dialogue = JSON.parse(Module.ccall('pelor_dialogue', 'string', ['string', 'string'],
      [rowCsv(Object.entries(q)), optionSettings(q)]));
    if (dialogue.refusal !== '')
      throw new Error(dialogue.refusal);
    const status = Module.callMain(['--profiles', ...dialogue.arguments]);
    const decoder = new TextDecoder();
    return {
      status,
      answers: dialogue.answers,
      console: decoder.decode(new Uint8Array(stdout)),
      stderr: decoder.decode(new Uint8Array(stderr)),
      report: readOutput(Module, 'pelor.txt'),
      csv: readOutput(Module, 'pelor-profiles.csv'),
      svg: readOutput(Module, 'pelor-profiles.svg'),
      summary: readOutput(Module, 'pelor-summary.csv'),
    };
  });
}

// --- The draws, in a worker ---------------------------------------------------

// Runs inside the draws' worker (its text is the worker's script, after the
// engine's module factory): one job, the batch engine on a one-row catalogue
// with --samples and --seed, posting {done, total} as the draws go and then
// {text, said} (the result file and the first line on standard error).
function drawsWorker() {
  self.onmessage = (event) => {
    const job = event.data;
    const stderr = [];
    let last = 0;
    createPelor({
      noInitialRun: true,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(job.module, imports).then((instance) => receive(instance, job.module));
        return {};
      },
      print: () => {},
      printErr: () => {},
      // Progress at most every 1/200 of the draws, and at the last.
      onDraw: (done, total) => {
        if (done === total || done - last >= Math.max(1, Math.floor(total / 200))) {
          last = done;
          self.postMessage({ done, total });
        }
      },
      preRun: [(Module) => {
        Module.FS.init(() => null, () => {}, (c) => { if (c !== null) stderr.push(c); });
      }],
    }).then((Module) => {
      Module.FS.writeFile('star.csv', job.csv);
      Module.ccall('pelor_drawprogress', null, [], []);
      try {
        Module.callMain(job.args);
      } catch (e) {
        if (!(e && e.name === 'ExitStatus'))
          throw e;
      }
      Module.FS.ignorePermissions = true; // files made through a temporary carry no permission bits here
      let text = null;
      try {
        text = Module.FS.readFile('sampled.csv', { encoding: 'utf8' });
      } catch (e) {
        text = null;
      }
      const said = new TextDecoder().decode(new Uint8Array(stderr)).split('\n')[0].replace(/^pelor: /, '');
      self.postMessage({ text, said });
    }).catch((e) => self.postMessage({ text: null, said: String(e && e.message || e) }));
  };
}

// The worker's script from a blob: URL (browsers start no worker from a
// file:// address; the page's policy allows worker-src blob:).
let drawsWorkerUrl = null;
function drawsWorkerScript() {
  if (!drawsWorkerUrl) {
    const text = 'var _scriptDir;\nvar createPelor = (' + createPelor.toString() + ');\n(' +
      drawsWorker.toString() + ')();\n';
    drawsWorkerUrl = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
  }
  return drawsWorkerUrl;
}

// The draws under way: their worker and the promise's reject, for Stop.
let drawing = null;

// The star's draws within its errors: the batch engine itself, run on a
// one-row catalogue of the star's columns with --samples and --seed (and the
// option menus where changed) in a worker, so the page stays usable and Stop
// can end them; onProgress(done, total) follows them. Resolves to the
// result row's fields by column name, or rejects with the batch's words
// (or with stopped set, when Stop ended them).
function runSampling(q, onProgress) {
  const args = ['--batch', 'star.csv', '-j', '1', '--samples', q.samples, '--seed', q.seed, '--out', 'sampled.csv'];
  for (const key of OPTION_KEYS)
    if (q[key] !== undefined && q[key] !== OPTION_MENUS[key].initial)
      args.push(OPTION_MENUS[key].flag, q[key]);
  return compileProgram().then((wasm) => new Promise((resolve, reject) => {
    const worker = new Worker(drawsWorkerScript());
    const end = () => {
      worker.terminate();
      drawing = null;
    };
    drawing = {
      stop: () => {
        end();
        const e = new Error('stopped');
        e.stopped = true;
        reject(e);
      },
    };
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.total !== undefined) {
        onProgress(m.done, m.total);
        return;
      }
      end();
      const row = m.text === null ? {} : firstRow(m.text);
      if (row.status !== 'ok')
        reject(new Error(row.message || m.said || 'the draws were not modelled'));
      else
        resolve(row);
    };
    worker.onerror = (e) => {
      e.preventDefault();
      end();
      reject(new Error(e.message || 'the worker could not be started'));
    };
    worker.postMessage({ module: wasm, csv: rowCsv(Object.entries(q)), args });
  }));
}

// --- The summary ----------------------------------------------------------

// Rows of the summary: the batch column of pelor-summary.csv, label, unit,
// and a short explanation of the quantity.
const SUMMARY_ROWS = [
  ['L_Lsun', 'Luminosity L', 'L\u2609', 'the star\u2019s light, from its magnitude, distance and bolometric correction'],
  ['M_Msun', 'Mass M', 'M\u2609', 'from L by the mass-luminosity law chosen'],
  ['R_Rsun', 'Radius R', 'R\u2609', 'from L and the surface temperature (L = 4\u03c0R\u00b2\u03c3T\u2074)'],
  ['Teff_K', 'Surface temperature', 'K', 'as given, or from the spectral type'],
  ['spectral_type', 'Spectral type', '', 'the type that goes with the temperature'],
  ['BC', 'Bolometric correction', 'mag', 'BC: what turns the visual magnitude into the magnitude of all the light'],
  ['rho_mean_kg_m3', 'Mean density', 'kg/m\u00b3', 'the mass over the volume'],
  ['rho_c_kg_m3', 'Central density', 'kg/m\u00b3', 'from the polytrope: n = 3 is 54.2 times the mean, n = 1.5 is 5.99 times'],
  ['P_c_N_m2', 'Central pressure', 'N/m\u00b2', 'gas and radiation pressure at the centre'],
  ['T_c_K', 'Central temperature', 'K', 'from the central pressure and density'],
  ['beta', 'beta = gas / total pressure', '', 'beta: the gas\u2019s share of the pressure; the rest is radiation'],
  ['L_nuc_Lsun', 'Nuclear luminosity (p-p + CNO + triple-alpha)', 'L\u2609', 'the model core\u2019s fusion power; far from L, the model does not fit the star'],
  ['pp_share', 'p-p chain share', '', 'of the nuclear luminosity: hydrogen to helium, proton by proton'],
  ['CNO_share', 'CNO cycle share', '', 'hydrogen to helium with carbon, nitrogen and oxygen as catalysts'],
  ['3alpha_share', 'Triple-alpha share', '', 'helium to carbon'],
  ['lifetime_ms_yr', 'Main-sequence lifetime, 12.88e9 (M/Msun)^-2.409', 'yr', ''],
  ['lifetime_zombeck_yr', 'Main-sequence lifetime, 13.0e9 (M/Msun)^-2.5', 'yr', ''],
  ['lifetime_varnel_yr', 'Main-sequence lifetime, 9.92e9 (M/Msun)^-2', 'yr', ''],
  ['lifetime_hk_yr', 'Helmholtz-Kelvin contraction lifetime', 'yr', 'how long gravity alone could make the light'],
  ['lifetime_h_burning_yr', 'Lifetime until core collapse', 'yr', ''],
  ['age_clayton_yr', 'Age from the core hydrogen burnt', 'yr', ''],
  ['supernova_progenitor', 'Type II supernova progenitor', '', ''],
  ['white_dwarf', 'White dwarf', '', ''],
  ['red_giant', 'Red giant', '', ''],
  ['luminosity_warning', 'Luminosity check warned', '', ''],
  ['screening', 'Screening of the reaction rates', '', 'specified: density in kg/m\u00b3 as the rates are given; salpeter: in g/cm\u00b3 (Salpeter 1954)'],
];

// The records of a CSV text (RFC 4180 quoting), read by the engine's own
// reader; catalogue.js reads the result header with it too.
function parseCsv(text) {
  return JSON.parse(checkerModule.ccall('pelor_csvrecords', 'string', ['string'], [text]));
}

function firstRow(text) {
  const rows = parseCsv(text);
  const values = {};
  if (rows.length >= 2)
    rows[0].forEach((key, i) => { values[key] = rows[1][i]; });
  return values;
}

const YESNO = new Set(['supernova_progenitor', 'white_dwarf', 'red_giant', 'luminosity_warning']);
const SHARES = new Set(['pp_share', 'CNO_share', '3alpha_share']);

// A count with its noun, singular for one: "1 draw", "400 draws".
function plural(n, one, many) {
  return String(n) + ' ' + (Number(n) === 1 ? one : many);
}

// v rounded to `digits` significant digits, written without an exponent,
// with thousands grouped by commas from 10,000 up ("16,400", "5780").
function plainDigits(v, digits) {
  const rounded = Number(v.toPrecision(digits));
  const a = Math.abs(rounded);
  const decimals = a === 0 ? 0 : Math.max(0, digits - 1 - Math.floor(Math.log10(a)));
  let text = rounded.toFixed(Math.min(decimals, 100));
  if (text.includes('.'))
    text = text.replace(/0+$/, '').replace(/\.$/, '');
  if (a >= 10000)
    text = text.replace(/^(-?\d+)/, (whole) => whole.replace(/\B(?=(\d{3})+$)/g, ','));
  return text;
}

// A number with sensible digits: four significant (or `digits`), powers of
// ten as "x 10" with a raised exponent outside 0.01 to 100,000; shares in
// per cent with three, written out in full, and below 0.000001 % said so.
// Returns [text, exponent or null].
function display(key, text, digits) {
  if (YESNO.has(key))
    return [text === '1' ? 'yes' : 'no', null];
  const v = Number(text);
  if (text === '' || !Number.isFinite(v))
    return [text, null];
  if (key === 'BC')
    return [v.toFixed(3 + Math.max(0, (digits || 4) - 4)), null];
  if (SHARES.has(key)) {
    const share = 100 * v;
    if (share !== 0 && Math.abs(share) < 1e-6)
      return [(share < 0 ? '> -' : '< ') + '0.000001', null];
    return [plainDigits(share, digits || 3), null];
  }
  const a = Math.abs(v);
  if (a === 0 || (a >= 0.01 && a < 1e5))
    return [plainDigits(v, digits || 4), null];
  const [mant, exp] = v.toExponential((digits || 4) - 1).split('e');
  return [mant + ' \u00d7 10', String(Number(exp))];
}

// A value as display() shows it, appended to a cell.
function appendShown(cell, key, text, digits) {
  const [shown, exponent] = display(key, text, digits);
  cell.append(shown);
  if (exponent !== null) {
    const sup = document.createElement('sup');
    sup.textContent = exponent;
    cell.append(sup);
  }
}

// The fewest significant digits, four or more, at which an interval's two
// ends show apart (17 tells every two doubles apart).
function intervalDigits(key, p16, p84) {
  for (let digits = 4; digits < 17; digits++)
    if (display(key, p16, digits).join() !== display(key, p84, digits).join())
      return digits;
  return 17;
}

// The draws' 68 % intervals beside the values that have them: a third
// column, the percentiles as the batch wrote them in data-p16, data-p50 and
// data-p84, shown from p16 to p84 as the values are, with the digits it
// takes to tell the ends apart; an interval of one value (every draw gave
// it) is that value.
function showIntervals(drawn, q) {
  const table = $('summary');
  const head = table.tHead.rows[0];
  const th = document.createElement('th');
  th.scope = 'col';
  th.textContent = '68 % interval (16th to 84th percentile)';
  head.append(th);
  table.classList.add('with-intervals');
  for (const tr of table.tBodies[0].rows) {
    const key = tr.dataset.key;
    const td = document.createElement('td');
    td.className = 'interval';
    const p16 = drawn[key + '_p16'], p84 = drawn[key + '_p84'];
    if (p16 !== undefined && p16 !== '' && p84 !== undefined && p84 !== '') {
      tr.dataset.p16 = p16;
      tr.dataset.p50 = drawn[key + '_p50'];
      tr.dataset.p84 = p84;
      if (Number(p16) === Number(p84)) {
        appendShown(td, key, p16);
        td.append(' (every draw)');
      } else {
        // Each end kept whole on a line; a narrow screen breaks at "to".
        const digits = intervalDigits(key, p16, p84);
        const ends = [p16, p84].map((p) => {
          const span = document.createElement('span');
          span.className = 'end';
          appendShown(span, key, p, digits);
          return span;
        });
        td.append(ends[0], ' to ', ends[1]);
      }
      const unit = SHARES.has(key) ? '%' : SUMMARY_ROWS.find((r) => r[0] === key)[2];
      if (unit)
        td.append(' ' + unit);
    }
    tr.append(td);
  }
  const note = $('samples-note');
  note.textContent = 'The intervals are over ' + drawn.samples_used + ' of ' + plural(q.samples, 'draw', 'draws') +
    ' of the observed values within their errors (seed ' + q.seed + '); ' + drawn.samples_refused +
    ' refused by the checks (such as a parallax at or below 0) and left out.';
  note.hidden = false;
}

function showSummary(values, q) {
  const body = $('summary').tBodies[0];
  body.textContent = '';
  const head = $('summary').tHead.rows[0];
  while (head.cells.length > 2)
    head.deleteCell(-1);
  $('summary').classList.remove('with-intervals');
  $('samples-note').hidden = true;
  $('samples-note').textContent = '';
  for (const [key, label, unit, note] of SUMMARY_ROWS) {
    if (values[key] === undefined)
      continue;
    const tr = document.createElement('tr');
    tr.dataset.key = key;
    tr.dataset.value = values[key];
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = label;
    if (note) {
      const small = document.createElement('span');
      small.className = 'note';
      small.textContent = note;
      th.append(small);
    }
    const td = document.createElement('td');
    appendShown(td, key, values[key]);
    const u = SHARES.has(key) ? '%' : unit;
    if (u)
      td.append(' ' + u);
    tr.append(th, td);
    body.append(tr);
  }
  $('summary-caption').textContent = q.name + ' (n = ' + q.structure + ')';
}

// The model's limits, from the summary's flags column (words separated by
// ';'), in plain words (the engine's, read at start: readFlags). Without
// the column there is nothing to say.
const FLAG_TEXT = {};

function showFlags(values) {
  const box = $('flags');
  box.textContent = '';
  const words = values.flags === undefined ? [] : values.flags.split(';').filter((w) => w !== '');
  box.hidden = words.length === 0;
  if (words.length === 0)
    return;
  const title = document.createElement('p');
  title.className = 'flagtitle';
  title.textContent = 'The model\u2019s limits for this star:';
  const list = document.createElement('ul');
  for (const word of words) {
    const li = document.createElement('li');
    li.dataset.flag = word;
    li.textContent = FLAG_TEXT[word] || ('The program flags this star: ' + word + '.');
    if ($('flag-' + word)) {
      const why = document.createElement('a');
      why.href = '#flag-' + word;
      why.textContent = 'how it is decided';
      why.addEventListener('click', () => { $('flags-guide').open = true; });
      li.append(' (', why, ')');
    }
    list.append(li);
  }
  // The guide is in the page itself, so the link holds wherever the page
  // is served or saved.
  const more = document.createElement('p');
  const link = document.createElement('a');
  link.href = '#flags-guide';
  link.id = 'flags-link';
  link.textContent = 'Why and how each is decided';
  link.addEventListener('click', () => { $('flags-guide').open = true; });
  more.append(link);
  box.append(title, list, more);
}

// --- Downloads and the profile plot -----------------------------------------

const blobUrls = {};
function setBlob(id, bytes, type, filename) {
  if (blobUrls[id])
    URL.revokeObjectURL(blobUrls[id]);
  const el = $(id);
  if (!bytes) {
    el.hidden = true;
    return;
  }
  blobUrls[id] = URL.createObjectURL(new Blob([bytes], { type }));
  el.hidden = false;
  if (el.tagName === 'IMG') {
    el.src = blobUrls[id];
  } else {
    el.href = blobUrls[id];
    if (filename)
      el.download = filename;
  }
}

// The star's name as a file name: letters, digits, '-', '_' and '.'.
function fileStem(name) {
  return 'pelor-' + (name.replace(/[^A-Za-z0-9._-]/g, '_') || 'star');
}

// The profile plot in words: each curve's value at the centre and at the
// surface, and the luminosity it climbs to.
function profileText(csvBytes, values) {
  if (!csvBytes)
    return '';
  const rows = parseCsv(new TextDecoder().decode(csvBytes));
  if (rows.length < 2)
    return '';
  const header = rows[0];
  const column = (name) => {
    const i = header.indexOf(name);
    return rows.slice(1).map((r) => Number(r[i])).filter((v, k) => i >= 0 && rows[k + 1][i] !== '' && Number.isFinite(v));
  };
  const fmt = (v) => (Math.abs(v) >= 1e5 || (v !== 0 && Math.abs(v) < 0.01) ? v.toExponential(2) : String(Number(v.toPrecision(3))));
  const parts = [];
  for (const [name, label, unit] of [['tableI_temperature_K', 'Temperature', 'K'],
    ['tableI_density_kg_m3', 'density', 'kg/m\u00b3'], ['tableI_pressure_N_m2', 'pressure', 'N/m\u00b2']]) {
    const v = column(name);
    if (v.length > 1)
      parts.push(label + ' falls from ' + fmt(v[0]) + ' ' + unit + ' at the centre to ' + fmt(v[v.length - 1]) +
        ' ' + unit + ' at the last grid point');
  }
  const l = column('tableII_L_nuclear_Lsun');
  if (l.length > 1)
    parts.push('the luminosity within r climbs from ' + fmt(l[0]) + ' to ' + fmt(Math.max(...l)) +
      ' L\u2609 (the star\u2019s L), drawn as L(r)/L from 0 to 1');
  return parts.length ? parts.join('; ') + '.' : '';
}

// --- The HR diagram -----------------------------------------------------------

const STORE_KEY = 'pelor-hr-stars';
let hrStars = [];
const SVGNS = 'http://www.w3.org/2000/svg';
// The class palette of the batch's diagram (pelor_palette), by class, 'T'
// for a star given by its temperature (its class not given): {colour, label}.
const CLASS_COLOURS = {};
let mainSequence = []; // [type, log Teff, log L] from the main-sequence page

function loadStars() {
  try {
    const kept = JSON.parse(localStorage.getItem(STORE_KEY) || '[]');
    if (Array.isArray(kept))
      hrStars = kept.filter((s) => s && typeof s.name === 'string');
  } catch (e) {
    hrStars = [];
  }
}

function saveStars() {
  try {
    localStorage.setItem(STORE_KEY, JSON.stringify(hrStars));
  } catch (e) {
    // Storage refused (private window, full): the diagram lasts this visit.
  }
}

// The dwarf sequence of kv/kvmnseq.txt: type, Teff, M, R, L (some marked ~).
function readMainSequence() {
  try {
    const text = checkerModule.FS.readFile('kv/kvmnseq.txt', { encoding: 'utf8' });
    const rows = [];
    for (const line of text.split('\n')) {
      if (line.startsWith('$'))
        break;
      const m = /^([OBAFGKM]\d)\s+(\d+)\s+\S+\s+\S+\s+~?([0-9.e+-]+)\s/.exec(line);
      if (m && Number(m[3]) > 0)
        rows.push([m[1], Math.log10(Number(m[2])), Math.log10(Number(m[3]))]);
    }
    return rows;
  } catch (e) {
    return [];
  }
}

function svg(tag, attrs, text) {
  const el = document.createElementNS(SVGNS, tag);
  for (const [k, v] of Object.entries(attrs))
    el.setAttribute(k, v);
  if (text !== undefined)
    el.textContent = text;
  return el;
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Two decimals, without a minus sign on a value that rounds to zero.
function fixed2(v) {
  return (Math.abs(v) < 0.005 ? 0 : v).toFixed(2);
}

// A star's error bars, where its draws gave them: the 16th to 84th
// percentiles of Teff and L, [low, high] in log; else null.
function hrBar(b) {
  return Array.isArray(b) && b.length === 2 && b.every(Number.isFinite) ? b : null;
}

// The diagram's frame for the stars pts at width W: its size, the ranges of
// log Teff and log L (widened to hold every star and its error bars), and
// the maps from them to the picture.
function hrFrame(pts, W) {
  const narrow = W < 480;
  const f = { W, narrow, font: 12, left: 52, right: 12, top: 12, plotH: narrow ? 300 : 380,
    tmin: 3.4, tmax: 4.7, lmin: -4, lmax: 6 };
  f.bottom = f.top + f.plotH;
  for (const s of pts) {
    const ts = [s.logT, ...(hrBar(s.barT) || [])], ls = [s.logL, ...(hrBar(s.barL) || [])];
    f.tmin = Math.min(f.tmin, Math.floor(Math.min(...ts) * 10) / 10);
    f.tmax = Math.max(f.tmax, Math.ceil(Math.max(...ts) * 10) / 10);
    f.lmin = Math.min(f.lmin, Math.floor(Math.min(...ls)));
    f.lmax = Math.max(f.lmax, Math.ceil(Math.max(...ls)));
  }
  // Temperature falls to the right.
  f.px = (t) => f.left + (f.tmax - t) / (f.tmax - f.tmin) * (W - f.left - f.right);
  f.py = (l) => f.top + (f.lmax - l) / (f.lmax - f.lmin) * f.plotH;
  f.inside = (x, y) => x >= f.left && x <= W - f.right && y >= f.top && y <= f.bottom;
  return f;
}

// The colour of a modelled star's class, the batch diagram's palette
// ('T', a temperature given, is its class not given).
function classColour(cls) {
  const c = CLASS_COLOURS[cls] || CLASS_COLOURS.V;
  return c ? c.colour : '#1a9850';
}

// The legend's entries, below the axes: the background, the main sequence,
// then each class of the stars modelled.
function hrLegendEntries(pts) {
  const legend = [['background', 'Hipparcos stars within 50 pc'], ['sequence', 'main sequence (dwarfs V)']];
  for (const cls of [...new Set(pts.map((s) => s.cls))]) {
    const c = CLASS_COLOURS[cls];
    legend.push(['class-' + cls, 'modelled, ' + (c ? c.label : 'class ' + cls)]);
  }
  return legend;
}

// The picture's root with its title, background and plotting area.
function hrRoot(f, pts, H) {
  const { W, left, right, top, plotH } = f;
  const root = svg('svg', { xmlns: SVGNS, width: W, height: H, viewBox: `0 0 ${W} ${H}`, role: 'img',
    'aria-labelledby': 'hr-svg-title', class: 'hrplot', 'font-family': 'DejaVu Sans, Arial, sans-serif',
    'font-size': f.font });
  root.append(svg('title', { id: 'hr-svg-title' }, 'Hertzsprung-Russell diagram: log L/Lsun against log Teff of ' +
    plural(pts.length, 'star', 'stars') + ' modelled, over ' + HR_BACKGROUND.length / 2 +
    ' Hipparcos stars and the main sequence'));
  root.append(svg('rect', { x: 0, y: 0, width: W, height: H, fill: 'white' }));
  root.append(svg('rect', { x: left, y: top, width: W - left - right, height: plotH, fill: 'white', stroke: 'black' }));
  const clip = svg('clipPath', { id: 'hr-area' });
  clip.append(svg('rect', { x: left, y: top, width: W - left - right, height: plotH }));
  root.append(clip);
  return root;
}

// The background stars as grey squares (a few dozen well-measured stars, so
// each is drawn large enough to be seen), and the reference main sequence.
function hrBackground(root, f) {
  const back = svg('g', { id: 'hr-background', fill: '#8c8c8c', 'clip-path': 'url(#hr-area)' });
  let d = '';
  for (let i = 0; i < HR_BACKGROUND.length; i += 2) {
    const x = f.px(HR_BACKGROUND[i] / 1000), y = f.py(HR_BACKGROUND[i + 1] / 100);
    if (f.inside(x, y))
      d += `M${(x - 2.5).toFixed(1)} ${(y - 2.5).toFixed(1)}h5v5h-5z`;
  }
  back.append(svg('path', { d }));
  root.append(back);
  const seq = svg('g', { id: 'hr-sequence', 'clip-path': 'url(#hr-area)' });
  seq.append(svg('polyline', { points: mainSequence.map(([, t, l]) => `${f.px(t).toFixed(1)},${f.py(l).toFixed(1)}`).join(' '),
    fill: 'none', stroke: '#2a9d3a', 'stroke-width': 3, 'stroke-opacity': 0.7 }));
  root.append(seq);
}

// Ticks every 0.2 in log Teff and every 2 (or 4) in log L, and the axes' titles.
function hrAxes(root, f) {
  const { W, left, right, top, bottom, plotH, px, py } = f;
  const xticks = svg('g', { id: 'hr-xticks' }), yticks = svg('g', { id: 'hr-yticks' });
  for (let t = Math.ceil(f.tmin * 5) / 5; t <= f.tmax + 1e-9; t += 0.2) {
    xticks.append(svg('line', { x1: px(t), y1: bottom, x2: px(t), y2: bottom + 5, stroke: 'black' }));
    xticks.append(svg('text', { x: px(t), y: bottom + 18, 'text-anchor': 'middle' }, t.toFixed(1)));
  }
  const lstep = f.lmax - f.lmin > 12 ? 4 : 2;
  for (let l = Math.ceil(f.lmin / lstep) * lstep; l <= f.lmax; l += lstep) {
    yticks.append(svg('line', { x1: left - 5, y1: py(l), x2: left, y2: py(l), stroke: 'black' }));
    yticks.append(svg('text', { x: left - 8, y: py(l) + 4, 'text-anchor': 'end' }, String(l)));
  }
  root.append(xticks, yticks);
  root.append(svg('text', { x: (left + W - right) / 2, y: bottom + 34, 'text-anchor': 'middle' },
    'log Teff (K), hotter to the left'));
  root.append(svg('text', { x: 14, y: top + plotH / 2, 'text-anchor': 'middle',
    transform: `rotate(-90 14 ${top + plotH / 2})` }, 'log L/Lsun'));
}

// Error bars under the points: Teff's interval across, L's up and down,
// each with short end caps. Returns their boxes, which no label may cover.
function hrErrorBars(root, f, pts) {
  const { px, py } = f;
  const bars = svg('g', { id: 'hr-errors', stroke: '#333', 'stroke-width': 1.5 });
  const boxes = [];
  const span = (a, b) => [Math.min(a, b), Math.abs(a - b)];
  pts.forEach((s, i) => {
    const bt = hrBar(s.barT), bl = hrBar(s.barL);
    if (!bt && !bl)
      return;
    const g = svg('g', { class: 'hrerr' + (i === pts.length - 1 ? ' current' : '') });
    const x = px(s.logT), y = py(s.logL);
    if (bt) {
      const [x0, w] = span(px(bt[0]), px(bt[1]));
      boxes.push({ x: x0, y: y - 4, width: w, height: 8 });
      g.append(svg('line', { class: 'hrerr-teff', x1: px(bt[0]), y1: y, x2: px(bt[1]), y2: y }));
      for (const t of bt)
        g.append(svg('line', { class: 'hrerr-cap', x1: px(t), y1: y - 4, x2: px(t), y2: y + 4 }));
    }
    if (bl) {
      const [y0, h] = span(py(bl[0]), py(bl[1]));
      boxes.push({ x: x - 4, y: y0, width: 8, height: h });
      g.append(svg('line', { class: 'hrerr-lum', x1: x, y1: py(bl[0]), x2: x, y2: py(bl[1]) }));
      for (const l of bl)
        g.append(svg('line', { class: 'hrerr-cap', x1: x - 4, y1: py(l), x2: x + 4, y2: py(l) }));
    }
    bars.append(g);
  });
  root.append(bars);
  return boxes;
}

// The stars modelled, the latest on top and ringed.
function hrStarsLayer(root, f, pts) {
  const stars = svg('g', { id: 'hr-stars' });
  pts.forEach((s, i) => {
    const current = i === pts.length - 1;
    const g = svg('g', { class: 'hrstar' + (current ? ' current' : '') });
    g.append(svg('circle', { cx: f.px(s.logT), cy: f.py(s.logL), r: current ? 6 : 4.5,
      fill: classColour(s.cls), stroke: 'black', 'stroke-width': current ? 2 : 1 }));
    if (current)
      g.append(svg('circle', { cx: f.px(s.logT), cy: f.py(s.logL), r: 10, fill: 'none', stroke: '#d01c8b', 'stroke-width': 2 }));
    stars.append(g);
  });
  root.append(stars);
}

// The legend's entries in rows of perRow from legendTop.
function hrLegend(root, f, legend, perRow, legendTop) {
  const { W, left, right } = f;
  const group = svg('g', { id: 'hr-legend' });
  legend.forEach(([kind, label], i) => {
    const x = left + (i % perRow) * ((W - left - right) / perRow), y = legendTop + Math.floor(i / perRow) * 20;
    if (kind === 'background')
      group.append(svg('rect', { x: x, y: y - 6.5, width: 5, height: 5, fill: '#8c8c8c' }));
    else if (kind === 'sequence')
      group.append(svg('line', { x1: x - 4, y1: y - 4, x2: x + 8, y2: y - 4, stroke: '#2a9d3a', 'stroke-width': 3 }));
    else
      group.append(svg('circle', { cx: x + 2, cy: y - 4, r: 4.5, fill: classColour(kind.slice(6)), stroke: 'black' }));
    group.append(svg('text', { x: x + 14, y }, label));
  });
  root.append(group);
}

// Labels: the current star first, then the others newest first; each
// takes the first place beside its point that collides with no label,
// point, error bar or edge, or is left out (the text below names every
// star). Needs the picture in the page, for the labels' boxes.
function hrLabels(root, f, pts, barBoxes) {
  const { W, left, right, top, bottom } = f;
  const placed = [];
  const dots = pts.map((s, k) => {
    const r = k === pts.length - 1 ? 6 : 4.5;
    return { x: f.px(s.logT) - r, y: f.py(s.logL) - r, width: 2 * r, height: 2 * r };
  });
  const labels = svg('g', { id: 'hr-labels' });
  root.append(labels);
  const tries = [[9, 4, 'start'], [-9, 4, 'end'], [0, -9, 'middle'], [0, 17, 'middle'], [9, -8, 'start'],
    [-9, -8, 'end'], [9, 15, 'start'], [-9, 15, 'end']];
  for (let i = pts.length - 1; i >= 0; i--) {
    const s = pts[i], x = f.px(s.logT), y = f.py(s.logL);
    for (const [dx, dy, anchor] of tries) {
      const text = svg('text', { x: x + dx, y: y + dy, 'text-anchor': anchor, class: 'hrlabel',
        'font-weight': i === pts.length - 1 ? 'bold' : 'normal' }, s.name);
      labels.append(text);
      const b = text.getBBox();
      const fits = b.x >= left + 1 && b.x + b.width <= W - right - 1 && b.y >= top + 1 && b.y + b.height <= bottom - 1 &&
        !placed.some((p) => overlaps(p, b)) && !dots.some((p, k) => k !== i && overlaps(p, b)) &&
        !barBoxes.some((p) => overlaps(p, b));
      if (fits) {
        placed.push(b);
        break;
      }
      text.remove();
    }
  }
}

// The diagram in words, under it: the current star (with its intervals),
// the others, and what is behind them.
function hrWords(pts) {
  const lt = [];
  for (let i = 0; i < HR_BACKGROUND.length; i += 2)
    lt.push(HR_BACKGROUND[i] / 1000);
  const desc = [];
  const cur = pts[pts.length - 1];
  desc.push('The star modelled last, ' + cur.name + ', is at log Teff ' + fixed2(cur.logT) + ', log L ' + fixed2(cur.logL) +
    (hrBar(cur.barT) && hrBar(cur.barL) ? ' (68 % intervals: log Teff ' + fixed2(cur.barT[0]) + ' to ' + fixed2(cur.barT[1]) +
      ', log L ' + fixed2(cur.barL[0]) + ' to ' + fixed2(cur.barL[1]) + ')' : '') + '.');
  if (pts.length > 1)
    desc.push('Also modelled: ' + pts.slice(0, -1).map((s) => s.name + ' (' + fixed2(s.logT) + ', ' + fixed2(s.logL) + ')').join(', ') + '.');
  const ms = mainSequence;
  desc.push('Behind them, ' + HR_BACKGROUND.length / 2 + ' Hipparcos stars within 50 pc, log Teff ' +
    Math.min(...lt).toFixed(2) + ' to ' + Math.max(...lt).toFixed(2) + ', and the main sequence from ' +
    (ms.length ? ms[0][0] + ' (log L ' + ms[0][2].toFixed(1) + ') to ' + ms[ms.length - 1][0] +
      ' (log L ' + ms[ms.length - 1][2].toFixed(1) + ')' : 'O to M') + '.');
  return desc.join(' ');
}

// The HR diagram of the stars modelled, drawn at the width it is shown so
// that its text keeps its size.
function drawHr() {
  const box = $('hr');
  box.textContent = '';
  const pts = hrStars.filter((s) => s.logT !== null && s.logL !== null);
  // Shown before it is drawn: its width and the labels' boxes need layout.
  $('hrsection').hidden = pts.length === 0;
  if (pts.length === 0)
    return;
  const f = hrFrame(pts, Math.max(300, Math.min(680, Math.floor(box.clientWidth || 640))));
  const legend = hrLegendEntries(pts);
  const perRow = f.narrow ? 1 : 2;
  const legendTop = f.bottom + 60;
  const root = hrRoot(f, pts, legendTop + Math.ceil(legend.length / perRow) * 20 - 6);
  hrBackground(root, f);
  hrAxes(root, f);
  const barBoxes = hrErrorBars(root, f, pts);
  hrStarsLayer(root, f, pts);
  hrLegend(root, f, legend, perRow, legendTop);
  box.append(root);
  hrLabels(root, f, pts, barBoxes);
  $('hr-text').textContent = hrWords(pts);
}

function hrSvgText() {
  const node = $('hr').querySelector('svg');
  return node ? new XMLSerializer().serializeToString(node) : '';
}

function downloadBlob(blob, filename) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = filename;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function downloadHrSvg() {
  downloadBlob(new Blob([hrSvgText()], { type: 'image/svg+xml' }), 'pelor-hr.svg');
}

function downloadHrPng() {
  const node = $('hr').querySelector('svg');
  if (!node)
    return;
  const img = new Image();
  const url = URL.createObjectURL(new Blob([hrSvgText()], { type: 'image/svg+xml' }));
  img.onload = () => {
    const scale = 2;
    const canvas = document.createElement('canvas');
    canvas.width = Number(node.getAttribute('width')) * scale;
    canvas.height = Number(node.getAttribute('height')) * scale;
    const ctx = canvas.getContext('2d');
    ctx.scale(scale, scale);
    ctx.drawImage(img, 0, 0);
    URL.revokeObjectURL(url);
    canvas.toBlob((blob) => downloadBlob(blob, 'pelor-hr.png'), 'image/png');
  };
  img.src = url;
}

// --- Putting it together --------------------------------------------------------

let running = false;
let shownQuery = null; // the query of the results on screen

function sameQuery(a, b) {
  return a !== null && b !== null && queryString(a) === queryString(b);
}

// Greys the results, with a note, while the form no longer holds their star.
function markStale() {
  const stale = $('results').hidden === false && !sameQuery(shownQuery, formToQuery());
  for (const id of ['results', 'profilesection', 'reportsection'])
    $(id).classList.toggle('stale', stale);
  $('stale-note').hidden = !stale;
}

function showResults(q, result, values) {
  const decoder = new TextDecoder();
  showFlags(values);
  showSummary(values, q);
  $('report').textContent = result.report ? decoder.decode(result.report) : '(the program wrote no report)';
  // The console as a user at a terminal reads it; the program's notes on
  // standard error (the files it wrote) are the downloads below.
  $('console').textContent = result.console;
  const stem = fileStem(q.name);
  setBlob('dl-report', result.report, 'text/plain', stem + '.txt');
  setBlob('dl-csv', result.csv, 'text/csv', stem + '-profiles.csv');
  setBlob('dl-svg', result.svg, 'image/svg+xml', stem + '-profiles.svg');
  setBlob('dl-summary', result.summary, 'text/csv', stem + '-summary.csv');
  setBlob('profiles', result.svg, 'image/svg+xml');
  $('profiles-text').textContent = profileText(result.csv, values);
  $('results').hidden = false;
  $('profilesection').hidden = false;
  $('reportsection').hidden = false;
  shownQuery = q;
  markStale();
  const logT = Math.log10(Number(values.Teff_K));
  const logL = Math.log10(Number(values.L_Lsun));
  // Each model once: shown again (Back, Forward, a reload), it becomes the
  // current star rather than a second point; with errors or without, the
  // same values are the same point.
  const key = starKey(q);
  hrStars = hrStars.filter((s) => s.key !== key);
  hrStars.push({ key, name: q.name, cls: q.teff !== undefined ? 'T' : (q.class || 'V'),
    logT: Number.isFinite(logT) ? logT : null, logL: Number.isFinite(logL) ? logL : null });
  saveStars();
  drawHr();
}

// The status line's account of a model, and of its draws when they ran.
function modelledText(q, ms, drawn, drawMs) {
  let text = 'Modelled ' + q.name + ' in ' + ms.toFixed(0) + ' ms';
  if (drawn)
    text += ', and ' + plural(drawn.samples_used, 'draw', 'draws') + ' within its errors in ' + drawMs.toFixed(0) + ' ms';
  return text + '.';
}

// The star's draws, after its results are on screen: a progress bar and
// Stop while they run in their worker, then the intervals and the error bars.
function drawWithin(q, ms) {
  const t1 = performance.now();
  const bar = $('draws-progress');
  bar.max = Number(q.samples);
  bar.value = 0;
  $('draws-run').hidden = false;
  $('status').textContent = modelledText(q, ms) + ' Drawing ' + plural(q.samples, 'time', 'times') +
    ' within the errors...';
  return runSampling(q, (done, total) => {
    bar.max = total;
    bar.value = done;
    $('status').textContent = modelledText(q, ms) + ' Draws within the errors: ' + done + ' of ' + total + '...';
  }).then((drawn) => {
    showIntervals(drawn, q);
    const star = hrStars.find((s) => s.key === starKey(q));
    const logs = (key) => [Math.log10(Number(drawn[key + '_p16'])), Math.log10(Number(drawn[key + '_p84']))];
    if (star) {
      star.barT = logs('Teff_K');
      star.barL = logs('L_Lsun');
      saveStars();
      drawHr();
    }
    const drawMs = performance.now() - t1;
    document.body.dataset.samplesMs = drawMs.toFixed(1);
    $('status').textContent = modelledText(q, ms, drawn, drawMs);
  }, (e) => {
    $('status').textContent = e.stopped ? modelledText(q, ms) + ' Its draws within the errors were stopped.'
      : 'Modelled ' + q.name + '; its draws within the errors did not run: ' + e.message;
  }).finally(() => {
    $('draws-run').hidden = true;
  });
}

// Models q; how the address follows: 'push' a new history entry, 'replace'
// the current one, or 'keep' it (Back and Forward). Its draws follow unless
// withoutDraws (a link asking for more than a link may start).
function model(q, how, withoutDraws) {
  if (running)
    return Promise.resolve();
  const t0 = performance.now();
  running = true;
  $('model').disabled = true;
  $('status').textContent = 'Modelling ' + q.name + '...';
  return runProgram(q).then((result) => {
    if (!result.report)
      throw new Error('the program ended without a report: ' + result.stderr);
    if (!result.summary)
      throw new Error('the program wrote no pelor-summary.csv: ' + result.stderr);
    const values = firstRow(new TextDecoder().decode(result.summary));
    showResults(q, result, values);
    const ms = performance.now() - t0;
    $('status').textContent = modelledText(q, ms);
    setAddress(q, how);
    updateLink();
    $('results').scrollIntoView({ block: 'start' });
    // The keyboard goes on from the results, not from the top of the page.
    $('results-title').focus({ preventScroll: true });
    // Time from the click to the results on screen: the next frame. The
    // draws follow once that frame is shown.
    return new Promise((resolve) => requestAnimationFrame(() => {
      document.body.dataset.modelMs = (performance.now() - t0).toFixed(1);
      setTimeout(resolve, 0);
    })).then(() => {
      // The form is free again while the draws run: a new model stops them.
      running = false;
      $('model').disabled = false;
      if (sampled(q) && withoutDraws)
        $('status').textContent = modelledText(q, ms) + ' Press Model to run its ' + q.samples + ' draws.';
      return sampled(q) && !withoutDraws ? drawWithin(q, ms) : undefined;
    }).then(() => {
      document.body.dataset.models = String(Number(document.body.dataset.models || 0) + 1);
    });
  }).catch((e) => {
    $('status').textContent = 'The model did not run: ' + e.message;
  }).finally(() => {
    running = false;
    $('model').disabled = false;
  });
}

function setAddress(q, how) {
  if (how === 'keep')
    return;
  try {
    if (how === 'push' && location.search !== addressOf(q))
      history.pushState({ pelor: 1 }, '', addressOf(q));
    else
      history.replaceState({ pelor: 1 }, '', addressOf(q));
  } catch (e) {
    // Some browsers refuse to change the address of a file:// page.
  }
}

// "Link to this model": only for the model on screen, with every field it
// was modelled with; none before a model ran.
function updateLink() {
  const link = $('sharelink');
  link.hidden = shownQuery === null;
  if (shownQuery !== null)
    link.href = addressOf(shownQuery);
}

// What the address said, while the form still holds it: its pairs go to the
// checker as given (a name given twice is refused there).
let fromAddress = null;
let pendingStray = {};

function submit(event, how, withoutDraws) {
  if (event)
    event.preventDefault();
  if (drawing)
    drawing.stop(); // a new model ends the draws of the last
  const q = formToQuery();
  const pairs = fromAddress ? fromAddress.pairs : Object.entries(q);
  const check = validate(pairs, q, pendingStray);
  const general = showChecks(check);
  if (Object.keys(check.errors).length > 0) {
    $('status').textContent = [...general, 'Correct the fields marked above; nothing was run.'].join(' ');
    markStale();
    return Promise.resolve();
  }
  fromAddress = null;
  return model(q, how || 'push', withoutDraws);
}

// The sample star whose values the form holds, or '' for none: the preset
// menu stays in step with the form (Back and Forward too).
function presetOf(q) {
  const i = PRESETS.findIndex((p) => sameQuery(Object.assign({}, p), q));
  return i < 0 ? '' : String(i);
}

// Shows what an address asks for: the form filled, unknown names said, and
// the model run when it asks run=1. A link of option menus alone fills the
// Sun's values with them; a link without run=1 (the form of older links)
// says to press Model; one asking for more draws than a link may start
// shows the star's results and leaves its draws to Model.
function openAddress(search, how) {
  const address = readAddress(search);
  const star = Object.keys(address.q).some((key) => COLUMN_KEYS.includes(key));
  const q = star ? address.q : Object.assign({}, PRESETS[0], address.q);
  fromAddress = star ? address : null;
  pendingStray = queryToForm(q);
  $('preset').value = presetOf(formToQuery());
  const notes = [];
  if (address.unknown.length > 0)
    notes.push('The address had ' + (address.unknown.length === 1 ? 'a name' : 'names') +
      ' the page does not know, left out: ' + address.unknown.join(', ') + '.');
  if (!star && Object.keys(address.q).length > 0)
    notes.push('The link sets options only, so the form holds them with the Sun\u2019s values: change the star and press Model.');
  const tooMany = sampled(formToQuery()) && Number($('samples').value) > LINK_SAMPLES_CAP;
  if (address.run && tooMany)
    notes.push('The link asks for ' + $('samples').value.trim() + ' draws; a link starts at most ' +
      LINK_SAMPLES_CAP.toLocaleString('en-US') + ' by itself: press Model to run them.');
  else if (star && !address.run)
    notes.push('The form holds the star of the link: press Model to model it.');
  const notice = $('address-notice');
  notice.hidden = notes.length === 0;
  notice.textContent = notes.join(' ');
  if (address.run)
    return submit(null, how, tooMany);
  showChecks({ errors: {}, warnings: {} });
  markStale();
  return Promise.resolve();
}

// The option menus from the engine: their choices and start-up values (a
// menu the page has no place for gets a row at the end of the options).
function fillOptionMenus() {
  for (const menu of JSON.parse(checkerModule.ccall('pelor_menus', 'string', [], []))) {
    OPTION_MENUS[menu.key] = menu;
    OPTION_KEYS.push(menu.key);
    let select = $(menu.key);
    if (!select) {
      const row = document.createElement('div');
      row.className = 'row';
      const label = document.createElement('label');
      label.htmlFor = menu.key;
      label.textContent = menu.title;
      select = document.createElement('select');
      select.id = menu.key;
      row.append(label, select);
      $('options').append(row);
    }
    select.textContent = '';
    for (const choice of menu.choices) {
      const option = document.createElement('option');
      option.value = choice.value;
      option.textContent = choice.label;
      select.append(option);
    }
    select.value = menu.initial;
  }
  formFilled();
}

// The HR diagram's colours by class, the batch's diagram's own.
function readPalette() {
  for (const c of JSON.parse(checkerModule.ccall('pelor_palette', 'string', [], [])))
    CLASS_COLOURS[c.key === '' ? 'T' : c.key] = { colour: c.colour, label: c.label };
}

// What each word of the flags column means, as the engine words it.
function readFlags() {
  for (const f of JSON.parse(checkerModule.ccall('pelor_flags', 'string', [], [])))
    FLAG_TEXT[f.word] = f.meaning;
}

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
    fromAddress = null;
    pendingStray = queryToForm(PRESETS[Number(select.value)]);
    markStale();
  });
  for (const id of ['entry_teff', 'entry_spectral', 'chemistry'])
    $(id).addEventListener('change', showEntryFields);
  // A type chosen in place of a temperature leaves the temperature's error.
  $('entry_spectral').addEventListener('change', () => { $('teff_error').value = ''; });
  $('starform').addEventListener('submit', (e) => submit(e, 'push'));
  const edited = (e) => {
    if (e.target.id !== 'preset') {
      fromAddress = null; // what the address held is now the person's own choice
      pendingStray = {};
      $('preset').value = presetOf(formToQuery());
      markStale();
    }
  };
  $('starform').addEventListener('change', edited);
  $('starform').addEventListener('input', edited);
  $('draws-stop').addEventListener('click', () => { if (drawing) drawing.stop(); });
  $('hrclear').addEventListener('click', () => {
    hrStars = [];
    saveStars();
    drawHr();
  });
  $('hr-svg').addEventListener('click', downloadHrSvg);
  $('hr-png').addEventListener('click', downloadHrPng);
  window.addEventListener('popstate', () => openAddress(location.search, 'keep'));
  let resizeTimer = null;
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => { if (!$('hrsection').hidden) drawHr(); }, 100);
  });
  loadStars();

  compileProgram().then((wasm) => newInstance(wasm, [], [])).then((Module) => {
    checkerModule = Module;
    fillOptionMenus();
    readPalette();
    readFlags();
    mainSequence = readMainSequence();
    $('model').disabled = false;
    $('status').textContent = '';
    if (hrStars.length > 0)
      drawHr();
    document.body.dataset.ready = performance.now().toFixed(1);
    return openAddress(location.search, 'replace');
  }).catch((e) => {
    $('status').textContent = 'This browser cannot run the program: ' + e.message;
  });
}

start();
