"""PELOR from Python: the batch's engine over pandas, numpy and astropy tables.

Every row goes through the very row engine of ``pelor --batch`` (its CSV
reader, its checks, the model dialogue and its worker pool), so every number
is the same double, bit for bit, as the batch writes for the same row.

    import pelor
    frame = pelor.model_table("batch/sample-stars.csv")
    sun = pelor.model(name="Sun", distance_au=1, vmag=-26.74, teff=5772)
    text = pelor.report(name="Sun", distance_au=1, vmag=-26.74, teff=5772)

The data folder (the abundance table kv/abundan.txt) is, in this order: the
``kv`` argument, the PELOR_KV environment variable, ``kv/`` in the working
folder (as the program itself reads it), the installed share/pelor/kv, the
kv/ of the source tree the module was built from.
"""
import csv
import io
import os
import shutil
import sys
import tempfile

import numpy as np
import pandas as pd

from . import _engine

__version__ = _engine.version

# A child forked while another thread of this process is inside the engine
# would wait for good on the engine's lock, held by a thread it does not
# have: the child starts with the lock free and no run under way.
os.register_at_fork(after_in_child=_engine.forget_run)

__all__ = ["model_table", "model", "report", "profiles", "meta", "output_columns", "count_rows"]


def __dir__():
    # The package's own names; its helpers and the modules it imports are
    # not part of what it offers.
    return sorted(__all__ + ["__version__", "dask"])


def __getattr__(name):
    if name == "dask":  # pelor.dask without importing it by name first
        import importlib
        return importlib.import_module(".dask", __name__)
    raise AttributeError("module 'pelor' has no attribute %r" % name)


# ---- The batch's input columns ----

# The columns the batch reads (matched trimmed and in any case), as the
# engine names them: its own, the names Gaia DR3 and other catalogues use,
# and the error columns the draws read beside the values they spread; and
# the unit in which it reads each column of numbers (astropy's spelling; ""
# a pure number). A column with a unit of its own is converted to it.
_INPUTS = frozenset(name for name, _, _ in _engine.input_columns())
_UNITS = {name: unit for name, datatype, unit in _engine.input_columns() if datatype == "float64"}


def _headername(name):
    """A header name as the batch matches it (the engine's own rule)."""
    return _engine.header_name(str(name))


def _kvdir(kv):
    """The data folder to read the abundance table from ("" when none)."""
    if kv is not None and not isinstance(kv, (str, os.PathLike)):
        raise ValueError("kv=%r: the data folder is named by a path" % (kv,))
    here = os.path.dirname(os.path.abspath(__file__))
    installed = os.path.normpath(os.path.join(here, "..", "..", "..", "..", "share", "pelor", "kv"))
    candidates = [kv, os.environ.get("PELOR_KV") or None,
                  "kv" if os.path.isdir("kv") else None, installed, _engine.source_kv]
    if kv is not None and not os.path.isdir(kv):
        raise ValueError("kv=%s is not a folder" % os.fspath(kv))
    for c in candidates:
        if c and os.path.isdir(c):
            return os.path.abspath(c)
    return ""


def _optiontext(value):
    """An option's value as the batch's command line would give it ("" when
    not given): a whole number as its digits, anything else as its text,
    for the batch's own checks to judge."""
    if value is None:
        return ""
    if isinstance(value, (int, np.integer)) and not isinstance(value, (bool, np.bool_)):
        return str(int(value))
    return str(value)


# ---- Input tables to the batch's CSV ----

def _blank(v):
    if v is None or v is pd.NA or v is pd.NaT:
        return True
    if isinstance(v, float):
        return v != v
    if isinstance(v, str):
        return v.strip(" \t") == ""
    return False


def _floatcells(a):
    """A float column's cells: None for NaN; a whole number as an integer (a
    chemistry of 5.0 is the menu's 5, and 5 reads back as the same double;
    -0.0 keeps its sign); any other double in its shortest exact form. A
    narrower float (Gaia's archive writes float32) is its own shortest
    decimal, the text the archive writes for it, so it gives the double the
    batch reads from that text."""
    wide = a.astype(np.float64)
    whole = np.isfinite(wide) & (wide == np.round(wide)) & (np.abs(wide) < 1e15) & ~np.signbit(wide)
    narrow = a.dtype.itemsize < 8
    if narrow:
        texts = a.astype(str).tolist()
    cells = wide.tolist()
    for k in np.flatnonzero(~whole | (wide == 0)).tolist():
        v = cells[k]
        cells[k] = None if v != v else (texts[k] if narrow else v)
    for k in np.flatnonzero(whole).tolist():
        cells[k] = int(cells[k])
    return cells


def _cells(values, mask=None):
    """A column's cells for the CSV writer: None where there is no value
    (NaN, None, a masked value); numbers as Python numbers (written in their
    shortest exact form), float32 as its own shortest decimal."""
    if isinstance(values, np.ma.MaskedArray):
        more = np.ma.getmaskarray(values)
        mask = more if mask is None else (mask | more)
        values = np.ma.getdata(values)
    a = np.asarray(values)
    if a.dtype.kind == "f":
        cells = _floatcells(a)
    elif a.dtype.kind in "iub":
        cells = a.tolist()
    elif a.dtype.kind == "S":
        cells = [v.decode("utf-8", "surrogateescape") for v in a.tolist()]
    elif a.dtype.kind == "U":
        cells = a.tolist()
    elif pd.api.types.infer_dtype(a, skipna=False) == "string":
        # Every cell a text (a frame read as text, the common case): as it
        # is; a blank one the batch reads as no value.
        cells = a.tolist()
    else:
        # A text that is not blank (the common cell) is taken as it is.
        cells = [v if type(v) is str and v.strip(" \t") else
                 None if _blank(v) else (v.decode("utf-8", "surrogateescape") if isinstance(v, bytes) else v)
                 for v in a.tolist()]
        for k, v in enumerate(cells):
            if isinstance(v, (float, np.floating)):
                cells[k] = _floatcells(np.array([v]))[0]
    if mask is not None:
        mask = np.asarray(mask, dtype=bool)
        if mask.any():
            cells = [None if m else v for v, m in zip(cells, mask.tolist())]
    return cells


def _pandascells(series):
    if series.dtype.kind in "fiub":
        return _cells(series.to_numpy())
    if isinstance(series.dtype, pd.api.extensions.ExtensionDtype):
        values = series.astype(object).where(series.notna(), None)
        return _cells(np.asarray(values, dtype=object))
    return _cells(series.to_numpy(dtype=object))


def _converted(name, values, unit, batchname):
    """values (a plain array) in the unit the batch reads batchname in, from
    unit; the values themselves when the column has no unit, the batch no
    unit for the column, or the units are the same."""
    target = _UNITS.get(batchname)
    if unit is None or target is None:
        return values
    import astropy.units as u
    want = u.Unit(target) if target else u.dimensionless_unscaled
    try:
        have = u.Unit(unit)
        if have == want:
            return values
        return (np.asarray(values, dtype=np.float64) * have).to_value(want)
    except (u.UnitsError, ValueError, TypeError) as e:
        raise u.UnitConversionError("column %s: its unit %s cannot be converted to %s, the unit of the "
                                    "batch's column %s (%s)" % (name, unit, want.to_string() or "a pure number",
                                                                batchname, e)) from None


def _astropycells(table, name, batchname):
    """The cells of an astropy column: masked values missing, a Quantity's
    (or a unit-bearing column's) values in the batch's unit."""
    from astropy.utils.masked import Masked
    col = table[name]
    mask = None
    if isinstance(col, Masked):
        mask = np.asarray(col.mask)
        col = col.unmasked
    elif isinstance(col, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(col)
        col = np.ma.getdata(col)
    unit = getattr(col, "unit", None)
    values = col.value if hasattr(col, "to_value") else np.asarray(col)
    if unit is not None and values.dtype.kind in "fiu":
        values = _converted(name, values, unit, batchname)
    return _cells(values, mask)


def _encode(names, columns):
    """The CSV bytes of names and columns of cells, with the rows of blank
    fields left out as the batch leaves them out, and the kept rows' mask."""
    n = len(columns[0]) if columns else 0
    keep = np.zeros(n, dtype=bool)
    # A row is kept when a cell of it is not blank: each column looked at
    # only in the rows not yet known to be kept (the first column, a name,
    # usually settles every row).
    open_rows = np.arange(n)
    for col in columns:
        if not len(open_rows):
            break
        cells = col if len(open_rows) == n else [col[k] for k in open_rows.tolist()]
        given = np.fromiter((v is not None and (type(v) is not str or v.strip(" \t") != "") for v in cells),
                            dtype=bool, count=len(open_rows))
        keep[open_rows[given]] = True
        open_rows = open_rows[~given]
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\n")
    w.writerow(names)
    rows = zip(*columns)
    if not keep.all():
        rows = (r for r, k in zip(rows, keep.tolist()) if k)
    w.writerows(rows)
    try:
        return buf.getvalue().encode("utf-8", "surrogateescape"), keep
    except UnicodeEncodeError as e:
        raise ValueError("a cell holds %r, which is not text UTF-8 can write: the batch reads UTF-8"
                         % e.object[e.start:e.end]) from None


def _renames(rename, names):
    """rename= as pandas' rename: {the table's column: the name it takes}."""
    if rename is None:
        return {}
    if not isinstance(rename, dict):
        raise ValueError("rename= maps the table's column names to new ones, {old: new}, as pandas' rename")
    for old in rename:
        if old not in names:
            raise ValueError("rename: the table has no column %s (rename= maps the table's column names "
                             "to new ones, {old: new}, as pandas' rename)" % (old,))
    return {str(old): str(new) for old, new in rename.items()}


def _keep(columns):
    """columns= as the batch's --columns list ("" keeps every column)."""
    if columns is None:
        return ""
    if isinstance(columns, dict):
        raise ValueError("columns= names the result columns to keep, as --columns does; "
                         "rename= maps a table's own column names")
    if isinstance(columns, str):
        return columns
    try:
        return ",".join(str(c) for c in columns)
    except TypeError:
        raise ValueError("columns= is a list of result column names, or their names separated by commas") from None


def _isastropy(table):
    # Not imported: no astropy table can exist (and none is imported for it).
    module = sys.modules.get("astropy.table")
    return module is not None and isinstance(table, module.Table)


# ---- The engine's columns to frames and tables ----

def _resultarray(kind, values, mask):
    if kind == "float64":
        return values
    if kind == "int64":
        return pd.arrays.IntegerArray(values, mask if mask is not None else np.zeros(len(values), bool))
    if kind == "bool":
        return pd.arrays.BooleanArray(values, mask if mask is not None else np.zeros(len(values), bool))
    return np.array(values, dtype=object)


def _frame(names, arrays, index):
    """A DataFrame of the arrays as they are (pandas' default for a dict
    copies them into shared blocks, doubling a large result's memory)."""
    frame = pd.DataFrame(dict(zip(range(len(arrays)), arrays)), index=index, copy=False)
    frame.columns = names
    return frame


def _textcolumn(values, name):
    """A column of text as astropy's str column (what FITS and VOTable
    write), masked where a cell has no value."""
    from astropy.table import Column, MaskedColumn
    cells = [None if _blank(v) and not isinstance(v, str) else v for v in values]
    missing = np.array([v is None for v in cells], dtype=bool)
    text = np.array(["" if v is None else (v.decode("utf-8", "surrogateescape") if isinstance(v, bytes) else str(v))
                     for v in cells], dtype=str)
    if missing.any():
        return MaskedColumn(text, mask=missing, name=name)
    return Column(text, name=name)


def _pandascolumn(series):
    """A pandas column as astropy's: a nullable one (Int64, boolean, Float64)
    masked where it has no value."""
    if isinstance(series.dtype, pd.api.extensions.ExtensionDtype) and series.dtype.kind in "iufb":
        from astropy.table import MaskedColumn
        return MaskedColumn(series.to_numpy(dtype=series.dtype.numpy_dtype, na_value=0), mask=series.isna().to_numpy())
    return series.to_numpy()


def _qtable(names, arrays, units):
    from astropy.table import QTable, MaskedColumn
    import astropy.units as u
    out = QTable()
    for name, a, unit in zip(names, arrays, units):
        if isinstance(a, (pd.arrays.IntegerArray, pd.arrays.BooleanArray)):
            col = MaskedColumn(a.to_numpy(dtype=a.dtype.numpy_dtype, na_value=0), mask=a.isna(), name=name)
        elif isinstance(a, (pd.Series, pd.api.extensions.ExtensionArray)):
            col = np.asarray(a.to_numpy())
        else:
            col = a
        if isinstance(col, np.ndarray) and not isinstance(col, np.ma.MaskedArray) and col.dtype == object:
            col = _textcolumn(col, name)
        if unit:
            out[name] = np.asarray(col) * u.Unit(unit)
        else:
            out[name] = col
    return out


def _unit(name):
    m = _engine.meta(name)
    return m[1] if m else ""


# ---- Runs of the engine ----

class _Options:
    """The run's options, checked and in the engine's terms."""

    def __init__(self, opacity=None, mix=None, masslaw=None, workers=1, kv=None, samples=None, seed=None,
                 first_row=None, columns=None, screening=None):
        self.opacity, self.mix, self.masslaw = (_optiontext(opacity), _optiontext(mix),
                                                _optiontext(masslaw))
        self.workers = _optiontext(workers)
        self.kv = _kvdir(kv)
        self.samples, self.seed, self.first_row = (_optiontext(samples), _optiontext(seed),
                                                   _optiontext(first_row))
        self.columns = _keep(columns)
        self.screening = _optiontext(screening)

    def run(self, data=b"", path="", rename=None, reportdir="", profiles=False, guess=False):
        return _engine.run(data, self.opacity, self.mix, self.masslaw, self.workers, self.kv, reportdir,
                           profiles, guess, self.samples, self.seed, self.first_row, self.columns,
                           path=path, rename=rename or {}, screening=self.screening)

    def sampled(self):
        """The columns the draws add (none without samples)."""
        return list(_engine.sample_columns(self.columns)) if self.samples else []


def _inputunits(names, arrays):
    """The units of input columns of numbers in a QTable: those the batch
    reads each of its numeric columns in (a column it does not read has
    none)."""
    return [_UNITS.get(_headername(n), "") if getattr(a, "dtype", None) == np.float64 else ""
            for n, a in zip(names, arrays)]


def _model_file(path, options, rename, units):
    """A catalogue file (CSV or ECSV, either gzip-compressed) read by the
    batch's own reader as it streams, its input columns typed from their
    fields (int64, float64, else text)."""
    path = os.fspath(path)
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file", path)
    result = options.run(path=path, rename=rename, guess=True)
    names = [c[0] for c in result]
    arrays = [_resultarray(k, v, m) for _, k, v, m in result]
    index = pd.RangeIndex(len(arrays[0]) if arrays else 0)
    ninput = len(names) - len(output_columns((), options.columns)) - len(options.sampled())
    if units:
        return _qtable(names, arrays, _inputunits(names[:ninput], arrays[:ninput]) +
                       [_unit(n) for n in names[ninput:]])
    return _frame(names, arrays, index)


def _intable(table):
    """The table's column names and cells, its original columns (astropy) or
    frame (pandas), for the frame route."""
    if _isastropy(table):
        return list(table.colnames), None, table
    if isinstance(table, pd.DataFrame):
        return [str(n) for n in table.columns], table, None
    if isinstance(table, dict):
        frame = pd.DataFrame({k: (v if np.ndim(v) > 0 else [v]) for k, v in table.items()})
        return [str(n) for n in frame.columns], frame, None
    raise ValueError("table must be a pandas DataFrame, an astropy Table, a dict of arrays "
                     "or the path of a CSV or ECSV file")


def _model_frame(table, options, rename, units):
    """A table in memory: its cells written as the batch's CSV, modelled,
    and joined to the table's own columns (pandas: its index kept)."""
    names, frame_in, astropy_in = _intable(table)
    mapping = _renames(rename, names)
    names = [mapping.get(n, n) for n in names]
    batchnames = [_headername(n) for n in names]
    if astropy_in is not None:
        cells = [_astropycells(astropy_in, own, b) for own, b in zip(astropy_in.colnames, batchnames)]
    else:
        cells = [_pandascells(frame_in.iloc[:, k]) for k in range(frame_in.shape[1])]
    data, keep = _encode(names, cells)
    del cells
    result = options.run(data)
    del data
    ninput = len(names)
    # An input column named like one of the output's own is renamed as the
    # batch renames it (input_NAME), so no two columns share a name.
    innames = output_columns(names)[:ninput]
    outnames = innames + [c[0] for c in result[ninput:]]
    outarrays = [_resultarray(k, v, m) for _, k, v, m in result[ninput:]]
    kept = None if keep.all() else np.flatnonzero(keep)
    if astropy_in is not None or units:
        if astropy_in is not None:
            inputs = [astropy_in[n] if kept is None else astropy_in[n][kept] for n in astropy_in.colnames]
        else:
            sub = frame_in if kept is None else frame_in.iloc[kept]
            inputs = [_pandascolumn(sub.iloc[:, k]) for k in range(ninput)]
        out = _qtable(outnames[ninput:], outarrays, [_unit(n) for n in outnames[ninput:]])
        for k in range(ninput):
            col = inputs[k]
            if isinstance(col, np.ndarray) and not isinstance(col, np.ma.MaskedArray) and col.dtype == object:
                col = _textcolumn(col, innames[k])
            out.add_column(col, name=innames[k], index=k, copy=False)
        return out
    sub = frame_in if kept is None else frame_in.iloc[kept]
    # The table's own columns copied (a text column's copy is its pointers
    # only): the result is not a view that would write into the table.
    return _frame(outnames, [sub.iloc[:, k].array.copy() for k in range(ninput)] + outarrays, sub.index.copy())


def count_rows(table):
    """The rows of a pandas DataFrame the batch counts (those with a field
    that is not blank): what a split catalogue adds up for first_row."""
    cells = [_pandascells(table.iloc[:, k]) for k in range(table.shape[1])]
    if not cells:
        return 0
    return int(sum(any(not _blank(c[i]) for c in cells) for i in range(len(cells[0]))))


def model_table(table, *, opacity=None, mix=None, masslaw=None, columns=None, workers=1,
                units=None, kv=None, samples=None, seed=None, first_row=None, rename=None,
                screening=None):
    """Models every row of a catalogue as ``pelor --batch`` does.

    table: a pandas DataFrame, an astropy Table or QTable, a dict of arrays
    or lists, or the path of a CSV or ECSV file (either may be
    gzip-compressed; read as it streams, by the batch's own reader), with
    the batch's input columns (matched in any case, surrounding blanks
    aside). In an astropy table a masked value is missing, as an empty
    field is, and a column with a unit (a Quantity, or a unit on the
    column) is converted to the unit of the batch's column it feeds
    (astropy.units.UnitConversionError, naming the column, when it cannot
    be). opacity, mix, masslaw, screening: the batch's --opacity, --mix,
    --masslaw, --screening ("specified", the default, or "salpeter").
    columns: the batch's --columns, a list (or comma-separated text) of the
    result columns to keep (and, with samples, to give percentiles); all of
    them when None. rename: {the table's column: its new name}, as pandas'
    rename, applied before the columns are matched. workers: worker
    processes, as -j. units: True for an astropy QTable with the columns'
    units (the default for an astropy Table in). kv: the data folder.
    samples, seed, first_row: the batch's --samples, --seed and
    --first-row: each row also modelled for that many draws of its values
    within their error columns (parallax_error, vmag_error, teff_error,
    ...), adding samples_used, samples_refused and the _p16, _p50 and _p84
    columns of the batch; a piece of a larger catalogue gives first_row,
    the catalogue number of its first row (count_rows counts the rows
    before it).

    Returns the input columns, status, message and the results in the
    batch's order; a refused row has status "refused" and its reason in
    message. Raises ValueError with the batch's message when the table or
    an option cannot be used.
    """
    options = _Options(opacity=opacity, mix=mix, masslaw=masslaw, workers=workers, kv=kv, samples=samples,
                       seed=seed, first_row=first_row, columns=columns, screening=screening)
    if isinstance(table, (str, os.PathLike)):
        return _model_file(table, options, rename, units)
    return _model_frame(table, options, rename, units)


def output_columns(names=(), columns=None):
    """The output header a table with the given input columns would get
    (with columns= as model_table takes it)."""
    return list(_engine.header([str(n) for n in names], _keep(columns)))


def meta(table=None, samples=None, columns=None):
    """The empty frame model_table returns for a table with table's columns
    (a pandas or Dask DataFrame, or a list of column names), with samples=
    and columns= as given to it: the ``meta`` of Dask's map_partitions."""
    if table is None:
        inputs = pd.DataFrame()
    elif hasattr(table, "_meta"):
        inputs = table._meta.iloc[:0]
    elif isinstance(table, pd.DataFrame):
        inputs = table.iloc[:0]
    else:
        inputs = pd.DataFrame({str(n): pd.Series([], dtype=object) for n in table})
    arrays = []
    sampled = list(_engine.sample_columns(_keep(columns))) if samples else []
    names = output_columns([], columns) + sampled
    for name in names:
        kind = _engine.meta(name)[0] if _engine.meta(name) else "string"
        empty = np.zeros(0, dtype={"float64": np.float64, "int64": np.int64, "bool": bool}.get(kind, object))
        arrays.append(_resultarray(kind, empty if kind != "string" else [], np.zeros(0, bool)))
    out = _frame(names, arrays, inputs.index)
    joined = pd.concat([inputs.set_axis(output_columns(inputs.columns)[:inputs.shape[1]], axis=1)
                        .reset_index(drop=True), out], axis=1)
    joined.index = inputs.index
    return joined


# ---- One star, or arrays of stars, by keywords ----

def _unknown(what, keywords):
    """TypeError for keywords that are no input column of the batch."""
    bad = sorted(k for k in keywords if _headername(k) not in _INPUTS)
    if bad:
        raise TypeError("%s() got unexpected keyword argument%s %s: not an input column of the batch "
                        "(other columns go in a table for model_table)"
                        % (what, "s" if len(bad) > 1 else "", ", ".join(repr(k) for k in bad)))


def _table(kwargs):
    """The broadcast table of model()'s keywords (None: the column is absent)."""
    given = {}
    for key, value in kwargs.items():
        if value is None:
            continue
        given["class" if key == "klass" else key] = value
    arrays = [np.asarray(v) for v in given.values()]
    try:
        shape = np.broadcast_shapes(*[a.shape for a in arrays]) if arrays else ()
    except ValueError as e:
        raise ValueError("the arguments cannot be broadcast together: %s" % e)
    size = int(np.prod(shape)) if shape else 1
    table = {k: np.broadcast_to(a, shape).reshape(size) for k, a in zip(given, arrays)}
    if "name" not in table:
        table = dict([("name", np.array([str(k + 1) for k in range(size)], dtype=object))] + list(table.items()))
    return table


def model(*, name=None, distance_pc=None, distance_ly=None, parallax_mas=None, parallax_arcsec=None,
          distance_au=None, vmag=None, teff=None, spectral=None, klass=None, chemistry=5, x=None,
          y=None, xcno=None, structure=3, opacity=None, mix=None, masslaw=None, workers=1,
          units=None, kv=None, samples=None, seed=None, columns=None, screening=None, **more):
    """Models stars given by keywords, broadcast like a numpy ufunc's
    arguments (scalars and arrays mixed); the batch's column class is
    klass here. Further keywords are further input columns of the batch
    (its aliases and error columns among them, such as vmag_error); any
    other raises TypeError. samples, seed, columns: model_table's. Returns
    model_table's frame; rows are numbered as their names when no name is
    given."""
    _unknown("model", more)
    table = _table(dict(name=name, distance_ly=distance_ly, distance_pc=distance_pc,
                        parallax_arcsec=parallax_arcsec, parallax_mas=parallax_mas,
                        distance_au=distance_au, vmag=vmag, spectral=spectral, teff=teff,
                        klass=klass, chemistry=chemistry, x=x, y=y, xcno=xcno,
                        structure=structure, **more))
    return model_table(table, opacity=opacity, mix=mix, masslaw=masslaw, workers=workers,
                       units=units, kv=kv, samples=samples, seed=seed, columns=columns,
                       screening=screening)


def _onestar(what, kwargs, withprofiles):
    options = {k: kwargs.pop(k) for k in ("opacity", "mix", "masslaw", "kv", "screening") if k in kwargs}
    _unknown(what, [k for k in kwargs if k != "klass"])
    kwargs.setdefault("chemistry", 5)
    kwargs.setdefault("structure", 3)
    table = _table(kwargs)
    if len(next(iter(table.values()))) != 1:
        raise ValueError("report and profiles take one star; use model for many")
    cells = [_pandascells(pd.Series(v)) for v in table.values()]
    data, _ = _encode(list(table), cells)
    folder = tempfile.mkdtemp(prefix="pelor-report-")
    try:
        run = _Options(workers=1, **options)
        result = run.run(data, reportdir=folder, profiles=withprofiles)
        bykind = {c[0]: c for c in result[len(table):]}
        if bykind["status"][2][0] != "ok":
            raise ValueError(bykind["message"][2][0])
        files = sorted(os.listdir(folder))
        if withprofiles:
            path = [f for f in files if f.endswith("-profiles.csv")][0]
            with open(os.path.join(folder, path), newline="") as f:
                return list(csv.reader(f))
        path = [f for f in files if f.endswith(".txt")][0]
        with open(os.path.join(folder, path), "rb") as f:
            return f.read().decode("utf-8", "surrogateescape")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def report(**kwargs):
    """One star's report (model's keywords, one star): the text of the
    pelor.txt the dialogue writes for the same answers. Raises ValueError
    with the batch's message when the star is refused."""
    return _onestar("report", kwargs, False)


def _profileunit(name):
    """A profile column's unit, spelt as the batch's column metadata spells
    the same quantity (a pressure in Pa)."""
    for tail, unit in (("_kg_m3", "kg / m3"), ("_K", "K"), ("_N_m2", "Pa"), ("_m2_kg", "m2 / kg"),
                       ("_Lsun", "solLum")):
        if name.endswith(tail):
            return unit
    return ""


def profiles(units=False, **kwargs):
    """One star's centre-to-surface profiles (model's keywords, one star):
    the profile CSV's columns, one row per grid point, numbers as the file
    writes them; the units in frame.attrs["units"] (an astropy QTable with
    units=True)."""
    rows = _onestar("profiles", kwargs, True)
    head, body = rows[0], rows[1:]
    data = {}
    for k, name in enumerate(head):
        values = [r[k] for r in body]
        if name == "k":
            data[name] = np.array([int(v) for v in values], dtype=np.int64)
        else:
            data[name] = np.array([float(v) if v.strip() else np.nan for v in values], dtype=np.float64)
    unitmap = {n: _profileunit(n) for n in head}
    if units:
        from astropy.table import QTable
        import astropy.units as u
        out = QTable()
        for n in head:
            out[n] = data[n] * u.Unit(unitmap[n]) if unitmap[n] else data[n]
        return out
    frame = pd.DataFrame(data)
    frame.attrs["units"] = unitmap
    return frame
