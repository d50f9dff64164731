"""The pelor module against the batch: every field the same, bit for bit,
for a table of row kinds, the sample catalogue and random rows; every input
container; broadcasting; errors; threads; worker processes; one star's
report and profiles."""
import csv
import gzip
import io
import math
import os
import subprocess
import sys
import threading
import time
import unittest

import numpy as np
import pandas as pd
from astropy.table import QTable, Table

import pelor
from support import SAMPLE, Scratch, bits, catalogue, expect_same, main

# One row of each kind the batch tells apart, with the status the README's
# rules give it.
KINDS = [
    ("dwarf by type", "Sun,,,,,1,-26.74,G2,,V,5,,,,", "ok"),
    ("by temperature", "Vega,25.04,,,,,0.03,,9602,,,,,,", "ok"),
    ("giant", "Arcturus,,,,88.83,,-0.05,K1.5,,III,,,,,", "ok"),
    ("supergiant with suffix", "Rigel,,264.6,,,,0.13,B8,,Ia,1,,,,", "ok"),
    ("white dwarf by temperature", "Sirius B,8.6,,,,,8.44,,25200,,2,,,,", "ok"),
    ("custom chemistry", "Metal poor,,10,,,,4.8,G2,,V,custom,0.75,0.249,0.0005,", "ok"),
    ("structure 1.5", "Convective,,5,,,,11,M4,,V,4,,,,1.5", "ok"),
    ("abundance table", "Table,,,0.1,,,5,K0,,ZAMS,6,,,,3", "ok"),
    ("luminosity check", "Bright,,10000,,,,-8,O3,,I,,,,,", "ok"),
    ("zero distance", "Nowhere,0,,,,,1,G2,,,,,,,", "refused"),
    ("two distances", "Twice,10,3,,,,1,G2,,,,,,,", "refused"),
    ("unknown letter", "Odd,10,,,,,1,Q2,,,,,,,", "refused"),
    ("CNO above Z", "Rich,10,,,,,1,G2,,,custom,0.7,0.28,0.03,", "refused"),
    ("type and temperature", "Both,10,,,,,1,G2,5000,,,,,,", "refused"),
    ("text after a number", "Unit,10 ly,,,,,1,G2,,,,,,,", "refused"),
]
VERDICTS = ("luminosity_warning", "supernova_progenitor", "white_dwarf", "red_giant")
HEADER = "name,distance_ly,distance_pc,parallax_arcsec,parallax_mas,distance_au,vmag,spectral,teff,class,chemistry,x,y,xcno,structure\n"
KINDS_CSV = HEADER + "".join(row + "\n" for _, row, _ in KINDS)


class Fixture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Scratch()
        cls.kinds = cls.scratch.file("kinds.csv", KINDS_CSV)
        cls.kindsout, _ = cls.scratch.batch(cls.kinds)
        cls.random = cls.scratch.file("random.csv", catalogue(3000, 21))
        cls.randomout, _ = cls.scratch.batch(cls.random)
        cls.sampleout, _ = cls.scratch.batch(SAMPLE)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.close()

    def model(self, table, **kw):
        return pelor.model_table(table, kv=self.scratch.kv, **kw)


class BitForBit(Fixture):
    def test_row_kinds(self):
        frame = self.model(self.kinds)
        self.assertEqual(frame["status"].tolist(), [s for _, _, s in KINDS])
        expect_same(self, frame, self.kindsout)
        bright = frame[frame["name"] == "Bright"]
        self.assertTrue(bool(bright["luminosity_warning"].iloc[0]))
        self.assertTrue(frame.loc[frame.status == "refused", "L_Lsun"].isna().all())
        self.assertTrue(frame.loc[frame.status == "refused", "red_giant"].isna().all())

    def test_sample_and_random_rows(self):
        for path, out in ((SAMPLE, self.sampleout), (self.random, self.randomout)):
            with self.subTest(path=os.path.basename(path)):
                expect_same(self, self.model(path), out)

    def test_result_types(self):
        frame = self.model(self.kinds)
        self.assertEqual(frame["L_Lsun"].dtype, np.float64)
        self.assertEqual(str(frame["nucmix"].dtype), "Int64")
        for verdict in ("luminosity_warning", "supernova_progenitor", "white_dwarf", "red_giant"):
            self.assertEqual(str(frame[verdict].dtype), "boolean", verdict)
        self.assertEqual(frame["spectral_type"].dtype, object)
        # The empty frame for Dask has the same columns and types.
        text = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        pd.testing.assert_series_equal(pelor.meta(text).dtypes, self.model(text).dtypes)


class NumbersReadBack(Fixture):
    def test_every_number_is_the_c_library_double(self):
        # The numbers of a CSV's columns are read back as the C library
        # reads them: plain ones, ones of 17 to 19 digits just beside a
        # halfway point between two doubles, subnormal, huge, signed zeros.
        import decimal
        import random
        rng = random.Random(4)
        decimal.getcontext().prec = 60
        texts = ["0", "-0", "-0.0", "1e-320", "4.9406564584124654e-324", "1.7976931348623157e308",
                 "2.2250738585072014e-308", "123456789012345678", "0.1", "-2.5e-5"]
        for _ in range(20000):
            d = rng.uniform(-1, 1) * 10.0 ** rng.randint(-300, 300)
            texts.append("%.17g" % d)
            texts.append("%.*g" % (rng.randint(1, 16), d))
            half = decimal.Decimal(d) + decimal.Decimal(math.ulp(d)) / 2
            for digits in (17, 18, 19):
                texts.append(format(half, ".%de" % (digits - 1)))
        rows = "".join("s%d,,1,5000,%s\n" % (k, t) for k, t in enumerate(texts))
        path = self.scratch.file("numbers.csv", "name,distance_ly,vmag,teff,value\n" + rows)
        frame = self.model(path)
        self.assertEqual(frame["value"].dtype, np.float64)
        want = bits([float(t) for t in texts])
        bad = np.flatnonzero(bits(frame["value"]) != want)
        self.assertEqual(len(bad), 0, [texts[b] for b in bad[:5]])


class Containers(Fixture):
    """The same rows from every container give the same results."""

    def test_every_container(self):
        with open(self.random) as f:
            text = f.read()
        strings = pd.read_csv(self.random, dtype=str, keep_default_na=False)
        numbers = pd.read_csv(self.random, float_precision="round_trip")
        gz = self.scratch.file("random.csv.gz", gzip.compress(text.encode()))
        ecsv = os.path.join(self.scratch.path, "random.ecsv")
        Table.read(self.random, format="ascii.csv", fill_values=[("", "0", "name")]).write(ecsv, format="ascii.ecsv")
        cases = [
            ("DataFrame of text", strings, True),
            ("DataFrame of numbers", numbers, False),
            ("dict of lists", {c: strings[c].tolist() for c in strings.columns}, True),
            ("dict of arrays", {c: numbers[c].to_numpy() for c in numbers.columns}, False),
            ("gzip CSV path", gz, True),
            ("ECSV path", ecsv, False),
        ]
        for label, table, exact_text in cases:
            with self.subTest(label):
                frame = self.model(table)
                if isinstance(frame, QTable):
                    frame = frame.to_pandas()
                # Numbers written back from parsed floats are the same
                # doubles, but a refusal quotes the value as written.
                expect_same(self, frame, self.randomout, inputs=False,
                            skip=() if exact_text else ("message",))

    def test_astropy_table_gives_qtable(self):
        table = Table.read(self.kinds, format="ascii.csv")
        out = self.model(table)
        self.assertIsInstance(out, QTable)
        self.assertEqual(out.colnames[:len(table.colnames)], table.colnames)
        self.assertEqual(list(out["status"]), [s for _, _, s in KINDS])
        plain = self.model(self.kinds)
        self.assertTrue(np.array_equal(bits(np.asarray(out["L_Lsun"].value if hasattr(out["L_Lsun"], "value")
                                                       else out["L_Lsun"])), bits(plain["L_Lsun"])))
        self.assertIsInstance(self.model(self.kinds, units=True), QTable)
        frame = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        fromframe = self.model(frame, units=True)
        self.assertIsInstance(fromframe, QTable)
        self.assertEqual(fromframe.colnames, list(plain.columns))

    def test_whole_numbers_from_float_columns(self):
        # Blanks make pandas read chemistry and structure as floats (5.0,
        # 3.0); they are the batch's 5 and 3 all the same.
        text = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        ok = text[text["chemistry"].isin(["", "1", "2", "4", "5", "6"])]
        floats = ok.replace("", np.nan).astype({"chemistry": float, "structure": float})
        self.assertEqual(floats["chemistry"].dtype, np.float64)
        want = self.model(ok)
        got = self.model(floats)
        self.assertEqual(got["status"].tolist(), want["status"].tolist())
        for col in ("L_Lsun", "T_c_K", "nucmix"):
            self.assertTrue(got[col].equals(want[col]), col)

    def test_columns_matched_like_the_batch_and_renamed(self):
        frame = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        shouted = frame.rename(columns={"vmag": " VMAG ", "name": "Name"})
        out = self.model(shouted)
        self.assertEqual(list(out.columns[:2]), ["Name", "distance_ly"])
        expect_same(self, out, self.kindsout, inputs=False)
        # rename= is pandas' {old: new}: the same frame as the table renamed
        # first, from a frame and from a file; the wrong way round is refused.
        own = frame.rename(columns={"vmag": "V"})
        mapped = self.model(own, rename={"V": "vmag"})
        self.assertEqual(list(mapped.columns[:15]), list(frame.columns))
        expect_same(self, mapped, self.kindsout)
        path = self.scratch.file("own.csv", own.to_csv(index=False))
        expect_same(self, self.model(path, rename={"V": "vmag"}), self.kindsout)
        with self.assertRaises(ValueError) as caught:
            self.model(own, rename={"vmag": "V"})
        self.assertIn("the table has no column vmag", str(caught.exception))

    def test_results_fed_back_keep_one_column_a_name(self):
        # A results file read back as a catalogue: its columns named like the
        # output's own are renamed as the batch renames them.
        first = self.model(self.kinds)
        again = self.model(first.astype(str).replace({"nan": "", "<NA>": ""}))
        self.assertFalse(again.columns.duplicated().any())
        self.assertIn("input_L_Lsun", again.columns)
        self.assertIn("input_status", again.columns)
        self.assertEqual(list(pelor.output_columns(["name", "status"]))[:3], ["name", "input_status", "status"])

    def test_index_kept_and_blank_rows_skipped(self):
        frame = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        blank = pd.DataFrame([[""] * frame.shape[1]], columns=frame.columns)
        padded = pd.concat([frame.iloc[:3], blank, frame.iloc[3:]]).set_axis(range(100, 100 + len(frame) + 1))
        out = self.model(padded)
        self.assertEqual(out.index.tolist(), [i for i in range(100, 116) if i != 103])
        expect_same(self, out.reset_index(drop=True), self.kindsout, inputs=False)
        # The result's input columns are its own: writing them leaves the table as it was.
        numbers = pd.read_csv(self.kinds, float_precision="round_trip")
        result = self.model(numbers)
        result.loc[0, "vmag"] = 99.0
        self.assertEqual(numbers.loc[0, "vmag"], -26.74)


class Broadcasting(Fixture):
    def test_scalars_and_arrays(self):
        vmags = np.array([-26.74, 4.83, 9.5])
        out = pelor.model(name="s", distance_pc=np.array([1 / 206264.80624709636, 10, 10]),
                          vmag=vmags, teff=5772, kv=self.scratch.kv)
        self.assertEqual(len(out), 3)
        table = pd.DataFrame({"name": ["s"] * 3, "distance_pc": [1 / 206264.80624709636, 10, 10],
                              "vmag": vmags, "teff": [5772] * 3, "chemistry": [5] * 3, "structure": [3] * 3})
        want = self.model(table)
        for col in ("L_Lsun", "M_Msun", "T_c_K"):
            self.assertTrue(np.array_equal(bits(out[col]), bits(want[col])), col)

    def test_outer_shapes_and_mismatch(self):
        out = pelor.model(distance_pc=10, vmag=np.array([[4.0], [6.0]]), teff=np.array([5000, 6000, 7000]),
                          kv=self.scratch.kv)
        self.assertEqual(len(out), 6)
        self.assertEqual(out["name"].tolist(), ["1", "2", "3", "4", "5", "6"])
        self.assertEqual(out["teff"].tolist(), [5000, 6000, 7000] * 2)
        with self.assertRaises(ValueError):
            pelor.model(distance_pc=[1, 2], vmag=[1, 2, 3], teff=5000)


class Errors(Fixture):
    def test_bad_input_raises_the_batch_message(self):
        rows = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        cases = [
            ("no vmag", rows.drop(columns=["vmag"]), {},
             "the header has no vmag column (nor v_jkc_mag, nor phot_g_mean_mag with bp_rp)"),
            ("no distance", rows.drop(columns=["distance_ly", "distance_pc", "parallax_arcsec", "parallax_mas",
                                                "distance_au"]), {},
             "the header has no distance column (distance_ly, distance_pc, parallax_arcsec, "
             "parallax_mas, parallax or distance_au)"),
            ("no temperature", rows.drop(columns=["spectral", "teff"]), {},
             "the header has neither a spectral nor a teff column (nor teff_gspphot)"),
            ("twice", rows.assign(**{"NAME ": rows["name"]}), {}, "the column name appears twice in the header"),
            ("opacity", rows, {"opacity": 7}, "--opacity 7: the opacity option must be 1, 2 or 3"),
            ("mix", rows, {"mix": 0}, "--mix 0: the reaction mix must be 1 to 4"),
            ("masslaw", rows, {"masslaw": 4}, "--masslaw 4: the mass-luminosity law must be 0 to 3"),
            ("workers", rows, {"workers": 0}, "-j 0: the number of workers must be 1 to 1024"),
        ]
        for label, table, options, message in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError) as caught:
                    self.model(table, **options)
                self.assertEqual(str(caught.exception), message)
        with self.assertRaises(ValueError):
            self.model(12)

    def test_options_as_the_batch(self):
        cases = (
            ({"opacity": 2, "mix": 1, "masslaw": 3}, ["--opacity", "2", "--mix", "1", "--masslaw", "3"]),
            # columns= is the batch's --columns: only those result columns.
            ({"columns": ["L_Lsun", "flags", "T_c_K"]}, ["--columns", "L_Lsun,flags,T_c_K"]),
            ({"columns": "M_Msun,white_dwarf"}, ["--columns", "M_Msun,white_dwarf"]),
            # screening= is --screening: Salpeter's factor, named in its column.
            ({"screening": "salpeter"}, ["--screening", "salpeter"]),
        )
        frame = pd.read_csv(self.kinds, dtype=str, keep_default_na=False)
        for options, flags in cases:
            with self.subTest(options=options):
                out, _ = self.scratch.batch(self.kinds, *flags)
                expect_same(self, self.model(self.kinds, **options), out)
                expect_same(self, self.model(frame, **options), out)
        self.assertEqual(pelor.output_columns(["name"], columns=["T_c_K"]), ["name", "status", "message", "T_c_K"])
        salpeter = self.model(self.kinds, screening="salpeter")
        self.assertEqual(set(salpeter["screening"][salpeter["status"] == "ok"]), {"salpeter"})
        with self.assertRaises(ValueError) as caught:
            self.model(self.kinds, screening="debye")
        self.assertEqual(str(caught.exception), "--screening debye: the screening must be specified or salpeter")
        # A value that is not a whole number is judged by the batch's own
        # option checks, with the command line's message.
        for options, message in (({"workers": 2.5}, "-j 2.5: the number of workers must be 1 to 1024"),
                                 ({"workers": True}, "-j True: the number of workers must be 1 to 1024"),
                                 ({"samples": "x"}, "--samples x: the number of draws must be 1 to 1000000"),
                                 ({"screening": 3}, "--screening 3: the screening must be specified or salpeter")):
            with self.subTest(options=options):
                with self.assertRaises(ValueError) as caught:
                    self.model(self.kinds, **options)
                self.assertEqual(str(caught.exception), message)
        for columns, message in (("L_Lsun,nosuch", "--columns: nosuch is not a result column"),
                                 ({"vmag": "V"}, "columns= names the result columns to keep, as --columns does; "
                                                 "rename= maps a table's own column names")):
            with self.subTest(columns=columns):
                with self.assertRaises(ValueError) as caught:
                    self.model(self.kinds, columns=columns)
                self.assertEqual(str(caught.exception), message)


# Rows with errors beside their values: every error column of a value the
# batch draws, a row whose draws reach a parallax at or below 0 (refused and
# counted), a row with no error (its draws all the row itself), an error
# the batch refuses, and a row its checks refuse.
DRAWS_CSV = (
    "name,parallax_mas,parallax_mas_error,distance_ly,distance_ly_error,vmag,vmag_error,teff,teff_error,"
    "spectral,class,chemistry,x,x_error,y,y_error,xcno,xcno_error,structure\n"
    "Procyon A,284.56,1.26,,,0.34,0.01,6530,49,,,5,,,,,,,3\n"
    "Custom,,,30,2,5.5,0.05,,,G2,V,custom,0.7,0.02,0.28,0.01,0.01,0.002,3\n"
    "Far,2,1.5,,,9,,5000,300,,,5,,,,,,,1.5\n"
    "Exact,,,10,,5,,,,K0,V,5,,,,,,,3\n"
    "Bad error,,,10,,5,-0.5,5800,,,,5,,,,,,,3\n"
    "Nowhere,,,0,1,5,0.1,5800,,,,5,,,,,,,3\n")


class Draws(Fixture):
    """samples= and seed= give the columns `pelor --batch --samples N --seed S`
    writes, bit for bit, in one process or several and split in pieces."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.draws = cls.scratch.file("draws.csv", DRAWS_CSV)
        cls.drawsout, _ = cls.scratch.batch(cls.draws, "--samples", "60", "--seed", "9")

    def test_same_bits_as_the_batch(self):
        text = pd.read_csv(self.draws, dtype=str, keep_default_na=False)
        for label, table, workers in (("file", self.draws, 1), ("file, two workers", self.draws, 2),
                                      ("frame", text, 1), ("frame, two workers", text, 2)):
            with self.subTest(label):
                frame = self.model(table, samples=60, seed=9, workers=workers)
                expect_same(self, frame, self.drawsout)
        frame = self.model(self.draws, samples=60, seed=9)
        # Procyon's small errors and the exact row: every draw modelled; the
        # faint parallax's draws below 0 refused and counted.
        self.assertEqual([frame["samples_used"][k] for k in (0, 3)], [60, 60])
        self.assertGreater(frame["samples_refused"][2], 0)
        self.assertEqual(frame["samples_used"][2] + frame["samples_refused"][2], 60)
        self.assertEqual(frame["L_Lsun_p16"][3], frame["L_Lsun"][3])
        self.assertTrue(frame.loc[frame.status == "refused", "samples_used"].isna().all())
        # Another seed, other draws; the central values unchanged.
        other = self.model(self.draws, samples=60, seed=10)
        self.assertNotEqual(other["L_Lsun_p16"][0], frame["L_Lsun_p16"][0])
        self.assertTrue((bits(other["L_Lsun"]) == bits(frame["L_Lsun"])).all())
        # columns= chooses the kept and the sampled columns, as --columns does.
        chosen, _ = self.scratch.batch(self.draws, "--samples", "60", "--seed", "9", "--columns", "R_Rsun,T_c_K")
        expect_same(self, self.model(self.draws, samples=60, seed=9, columns=["R_Rsun", "T_c_K"]), chosen)
        self.assertIn("T_c_K_p84", pelor.meta(["name"], samples=60, columns=["R_Rsun", "T_c_K"]).columns)

    def test_types_from_the_column_metadata(self):
        frame = self.model(self.draws, samples=60, seed=9)
        for name in ("samples_used", "samples_refused"):
            self.assertEqual(str(frame[name].dtype), "Int64", name)
        for name in ("L_Lsun_p16", "Teff_K_p50", "lifetime_ms_yr_p84"):
            self.assertEqual(frame[name].dtype, np.float64, name)
        text = pd.read_csv(self.draws, dtype=str, keep_default_na=False)
        pd.testing.assert_series_equal(pelor.meta(text, samples=60).dtypes, self.model(text, samples=60).dtypes)
        table = self.model(self.draws, samples=60, seed=9, units=True)
        self.assertEqual(str(table["L_Lsun_p84"].unit), str(table["L_Lsun"].unit))

    def test_pieces_numbered_as_one_catalogue(self):
        """A catalogue cut in pieces, each told the number of its first row (a
        row of empty fields between them, which the batch does not count)."""
        rows = pd.read_csv(self.draws, dtype=str, keep_default_na=False)
        blank = pd.DataFrame([[""] * rows.shape[1]], columns=rows.columns)
        pieces = [pd.concat([rows.iloc[:2], blank]), rows.iloc[2:3], rows.iloc[3:]]
        frames, before = [], 0
        for piece in pieces:
            frames.append(self.model(piece, samples=60, seed=9, first_row=before + 1))
            before += pelor.count_rows(piece)
        self.assertEqual(before, len(rows))
        expect_same(self, pd.concat(frames).reset_index(drop=True), self.drawsout)

    def test_one_star_by_keywords(self):
        star = dict(name="Procyon A", parallax_mas=284.56, vmag=0.34, teff=6530, parallax_mas_error=1.26,
                    vmag_error=0.01, teff_error=49)
        # The columns in model()'s order: its own keywords, then the others.
        columns = ["name", "parallax_mas", "vmag", "teff", "chemistry", "structure", "parallax_mas_error",
                   "vmag_error", "teff_error"]
        values = dict(star, chemistry=5, structure=3)
        path = self.scratch.file("one.csv", ",".join(columns) + "\n" + ",".join(str(values[c]) for c in columns) + "\n")
        out, _ = self.scratch.batch(path, "--samples", "80", "--seed", "4")
        expect_same(self, pelor.model(kv=self.scratch.kv, samples=80, seed=4, **star), out)

    def test_bad_draws_raise_the_batch_message(self):
        spectral = self.scratch.file("noteff.csv", "name,distance_ly,vmag,spectral,teff_error\nA,10,5,G2,50\n")
        for label, table, options in (("no draws", self.draws, {"samples": 0}),
                                      ("too many", self.draws, {"samples": 1000001}),
                                      ("seed", self.draws, {"samples": 5, "seed": -1}),
                                      ("first row", self.draws, {"samples": 5, "first_row": 0}),
                                      ("error without its value", spectral, {"samples": 5})):
            with self.subTest(label):
                flags = [a for k, v in options.items() for a in ("--" + k.replace("_", "-"), str(v))]
                done = subprocess.run([os.environ["PELOR_BINARY"], "--batch", table, *flags], cwd=self.scratch.path,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                message = done.stderr.decode().splitlines()[0]
                message = message[len("pelor: "):]
                if message.startswith(table + ": "):
                    message = message[len(table) + 2:]
                with self.assertRaises(ValueError) as caught:
                    self.model(table, **options)
                self.assertEqual(str(caught.exception), message)
        # An option's text is the command line's: the batch's checks judge it.
        pd.testing.assert_frame_equal(self.model(self.draws, samples="10", seed=3),
                                      self.model(self.draws, samples=10, seed=3))


class Processes(Fixture):
    def test_threads_give_the_same_frame(self):
        want = self.model(self.random)
        frames = [None] * 4
        def work(k):
            frames[k] = self.model(self.random)
        threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=600)
        for f in frames:
            pd.testing.assert_frame_equal(f, want)

    def test_engine_runs_without_the_gil(self):
        # While one thread models, another keeps running Python code.
        ticks = []
        worker = threading.Thread(target=self.model, args=(self.random,))
        start = time.perf_counter()
        worker.start()
        while worker.is_alive():
            ticks.append(time.perf_counter())
            time.sleep(0.001)
        worker.join()
        took = time.perf_counter() - start
        gaps = np.diff([start] + ticks + [time.perf_counter()])
        self.assertLess(gaps.max(), took / 2, "the other thread was held for %.2f s of %.2f s" % (gaps.max(), took))

    def test_workers_give_the_same_frame(self):
        want = self.model(self.random)
        pd.testing.assert_frame_equal(self.model(self.random, workers=3), want)

    def test_console_and_working_folder_untouched(self):
        # The dialogue's console lines must not reach the process's standard output.
        code = ("import os, pelor; here = os.getcwd(); "
                "pelor.model(name='Sun', distance_au=1, vmag=-26.74, teff=5772, kv=%r); "
                "assert os.getcwd() == here; print('done')" % self.scratch.kv)
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=120, cwd=self.scratch.path)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, b"done\n")

    def test_data_folder_chosen(self):
        # A table of its own in another folder: chemistry 6 reads it.
        other = Scratch()
        try:
            with open(os.path.join(other.kv, "abundan.txt")) as f:
                lines = f.read().split("\n")
            lines = [l.replace("0.7", "0.6", 1) if k == 2 else l for k, l in enumerate(lines)]
            with open(os.path.join(other.kv, "abundan.txt"), "w") as f:
                f.write("\n".join(lines))
            path = other.file("kinds.csv", KINDS_CSV)
            want, _ = other.batch(path)
            got = pelor.model_table(path, kv=other.kv)
            expect_same(self, got, want)
            os.environ["PELOR_KV"] = other.kv
            try:
                expect_same(self, pelor.model_table(path), want)
            finally:
                del os.environ["PELOR_KV"]
        finally:
            other.close()


class OneStar(Fixture):
    SUN = dict(name="Sun", distance_au=1, vmag=-26.74, teff=5772)

    def batchfiles(self):
        path = self.scratch.file("sun.csv", "name,distance_au,vmag,teff\nSun,1,-26.74,5772\n")
        self.scratch.batch(path, "--reports", "rep", "--profiles")
        folder = os.path.join(self.scratch.path, "rep")
        files = []
        for tail in (".txt", "-profiles.csv"):
            with open(os.path.join(folder, "1-Sun" + tail), "rb") as f:
                files.append(f.read())
        return files

    def test_report_is_the_dialogue_text(self):
        want, _ = self.batchfiles()
        got = pelor.report(kv=self.scratch.kv, **self.SUN).encode("utf-8", "surrogateescape")
        # The second line is the date and time of the run.
        w, g = want.split(b"\n"), got.split(b"\n")
        self.assertEqual(len(w), len(g))
        self.assertEqual(w[:1] + w[2:], g[:1] + g[2:])
        with self.assertRaises(ValueError) as caught:
            pelor.report(name="x", distance_ly=0, vmag=1, teff=5000, kv=self.scratch.kv)
        self.assertEqual(str(caught.exception), "distance_ly=0 must be above 0")

    def test_profiles_frame(self):
        _, want = self.batchfiles()
        rows = list(csv.reader(io.StringIO(want.decode())))
        frame = pelor.profiles(kv=self.scratch.kv, **self.SUN)
        self.assertEqual(list(frame.columns), rows[0])
        self.assertEqual(len(frame), len(rows) - 1)
        for k, name in enumerate(rows[0][1:], start=1):
            self.assertTrue(np.array_equal(bits(frame[name]), bits([float(r[k]) if r[k] else np.nan for r in rows[1:]])), name)
        self.assertEqual(frame.attrs["units"]["tableI_temperature_K"], "K")
        self.assertEqual(frame.attrs["units"]["tableII_L_nuclear_Lsun"], "solLum")
        q = pelor.profiles(units=True, kv=self.scratch.kv, **self.SUN)
        self.assertEqual(str(q["tableI_density_kg_m3"].unit), "kg / m3")


class AstropyObjects(Fixture):
    """An astropy table is read as astropy means it: a masked value is
    missing, a unit is converted to the unit of the batch's column, float32
    values are the text the archive writes for them; a result QTable
    writes to FITS and VOTable."""

    # Rows as the batch reads them (empty: no value), each value in the
    # batch's own unit.
    ROWS = [("A", 120.5, "", 4.5, 5800.0), ("B", "", 25.0, 7.25, 4400.0), ("C", 3.0, "", 11.0, ""),
            ("D", 48.0, "", "", 6100.0)]

    def batchrows(self, rows, *options):
        text = "name,parallax_mas,distance_pc,vmag,teff\n" + "".join(
            ",".join(repr(v) if isinstance(v, float) else str(v) for v in r) + "\n" for r in rows)
        out, _ = self.scratch.batch(self.scratch.file("rows.csv", text), *options)
        return out

    def test_masked_values_are_missing(self):
        import astropy.units as u
        from astropy.table import MaskedColumn
        from astropy.utils.masked import Masked
        want = self.batchrows(self.ROWS)
        table = QTable()
        table["name"] = [r[0] for r in self.ROWS]
        for k, (name, unit) in enumerate((("parallax_mas", u.mas), ("distance_pc", u.pc), ("vmag", None),
                                          ("teff", u.K)), start=1):
            # Under each mask lies a number the row must not be modelled from.
            data = np.array([r[k] if r[k] != "" else 1.0 for r in self.ROWS])
            mask = np.array([r[k] == "" for r in self.ROWS])
            table[name] = Masked(data * unit, mask=mask) if unit else MaskedColumn(data, mask=mask)
        got = self.model(table).to_pandas()
        # (to_pandas makes masked verdicts objects; their values are the batch's all the same.)
        expect_same(self, got, want, inputs=False, skip=VERDICTS)

    def test_units_converted_to_the_columns_own(self):
        import astropy.units as u
        from astropy.utils.masked import Masked
        # A parallax in arcsec, a distance in kpc, a temperature in kK; the
        # batch given the converted doubles themselves.
        parallax, distance, teff = np.array([0.1205, 1.0]), np.array([1.0, 0.025]), np.array([5.8, 4.4])
        table = QTable()
        table["name"] = ["A", "B"]
        table["parallax_mas"] = Masked(parallax * u.arcsec, mask=[False, True])
        table["distance_pc"] = Masked(distance * u.kpc, mask=[True, False])
        table["vmag"] = np.array([4.5, 7.25]) * u.mag
        table["teff"] = teff * u.kK
        mas, pc, kelvin = (parallax * u.arcsec).to_value(u.mas), (distance * u.kpc).to_value(u.pc), \
            (teff * u.kK).to_value(u.K)
        converted = [("A", float(mas[0]), "", 4.5, float(kelvin[0])), ("B", "", float(pc[1]), 7.25, float(kelvin[1]))]
        got = self.model(table).to_pandas()
        expect_same(self, got, self.batchrows(converted), inputs=False)
        self.assertTrue((got["status"] == "ok").all())
        # A unit that is not the column's kind of quantity: refused, naming the column.
        for column, unit in (("distance_pc", u.K), ("teff", u.mag), ("vmag", u.pc)):
            with self.subTest(column=column):
                bad = QTable(table)
                bad[column] = np.array([1.0, 2.0]) * unit
                with self.assertRaises(u.UnitConversionError) as caught:
                    self.model(bad)
                self.assertIn(column, str(caught.exception))

    def test_float32_as_the_archive_writes_it(self):
        rng = np.random.default_rng(3)
        n = 400
        table = Table()
        table["source_id"] = np.arange(n, dtype=np.int64) + 4295806720
        table["parallax"] = rng.uniform(0.5, 40, n).astype(np.float32)
        table["phot_g_mean_mag"] = rng.uniform(4, 16, n).astype(np.float32)
        table["bp_rp"] = rng.uniform(0.2, 2.5, n).astype(np.float32)
        table["teff_gspphot"] = rng.uniform(3500, 9000, n).astype(np.float32)
        path = os.path.join(self.scratch.path, "gaia32.ecsv")
        table.write(path, format="ascii.ecsv", overwrite=True)
        want, _ = self.scratch.batch(path)
        read = Table.read(path, format="ascii.ecsv")
        self.assertEqual(read["parallax"].dtype, np.float32)
        for label, given in (("Table", read), ("DataFrame", read.to_pandas()), ("path", path)):
            with self.subTest(label):
                got = self.model(given)
                got = got.to_pandas() if isinstance(got, Table) else got
                expect_same(self, got, want, inputs=False)

    def test_result_qtable_writes_fits_and_votable(self):
        table = Table.read(self.kinds, format="ascii.csv")
        out = self.model(table)
        self.assertEqual(out["status"].dtype.kind, "U")
        self.assertEqual(out["spectral_type"].dtype.kind, "U")
        for name in ("out.fits", "out.xml"):
            with self.subTest(name):
                path = os.path.join(self.scratch.path, name)
                out.write(path, format="votable" if name.endswith(".xml") else "fits", overwrite=True)
                back = Table.read(path, format="votable" if name.endswith(".xml") else "fits")
                self.assertEqual([str(v) for v in back["status"]], [s for _, _, s in KINDS])
                self.assertTrue(np.array_equal(bits(np.asarray(back["L_Lsun"])), bits(np.asarray(out["L_Lsun"]))))
                self.assertEqual(str(back["L_Lsun"].unit), str(out["L_Lsun"].unit))


class Surface(Fixture):
    """What the package offers and how it answers misuse."""

    def test_public_names_and_version(self):
        self.assertEqual(set(dir(pelor)) - {"__version__"},
                         {"model_table", "model", "report", "profiles", "meta", "output_columns", "count_rows",
                          "dask"})
        done = subprocess.run([os.environ["PELOR_BINARY"], "--version"], capture_output=True, timeout=60)
        self.assertEqual(done.stdout.decode().split()[-1], pelor.__version__)

    def test_unknown_keywords_are_refused(self):
        star = dict(name="Procyon A", parallax_mas=284.56, vmag=0.34, teff=6530, kv=self.scratch.kv)
        for call in (pelor.model, pelor.report, pelor.profiles):
            with self.subTest(call.__name__):
                with self.assertRaises(TypeError) as caught:
                    call(parallax_err=1.26, **star)
                self.assertIn("parallax_err", str(caught.exception))
        # The batch's own further columns are taken, every one the batch
        # reads: its extinction columns and their errors too, as the batch
        # applies them to V.
        self.assertEqual(pelor.model(parallax_mas_error=1.26, bp_rp=0.4, **star)["status"][0], "ok")
        path = self.scratch.file("extinct.csv", "name,parallax_mas,vmag,teff,a_v\nProcyon A,284.56,0.34,6530,0.25\n")
        out, status = self.scratch.batch(path, "--samples", "20", "--seed", "2")
        want = list(csv.DictReader(io.StringIO(out)))[0]
        got = pelor.model(a_v=0.25, a_v_error=0.0, samples=20, seed=2, **star)
        self.assertEqual((status, got["vmag_used"][0]), (0, float(want["vmag_used"])))
        self.assertEqual(got["L_Lsun"][0], float(want["L_Lsun"]))

    def test_profile_units_are_the_batch_units(self):
        frame = pelor.profiles(kv=self.scratch.kv, **OneStar.SUN)
        self.assertEqual(frame.attrs["units"]["tableI_pressure_N_m2"], pelor._engine.meta("P_c_N_m2")[1])
        self.assertEqual(frame.attrs["units"]["tableI_density_kg_m3"], pelor._engine.meta("rho_c_kg_m3")[1])

    def test_value_errors_as_promised(self):
        good = gzip.compress(KINDS_CSV.encode())
        cases = [
            ("not gzip after its magic", self.scratch.file("bad.csv.gz", b"\x1f\x8b" + b"not gzip" * 10), {}),
            ("truncated gzip", self.scratch.file("cut.csv.gz", good[:len(good) // 2]), {}),
            ("text UTF-8 cannot write", pd.DataFrame({"name": ["\ud800"], "distance_pc": [10], "vmag": [5],
                                                      "teff": [5000]}), {}),
            ("workers beyond any int", self.kinds, {"workers": 2 ** 40}),
            ("opacity beyond any int", self.kinds, {"opacity": -2 ** 63}),
        ]
        for label, table, options in cases:
            with self.subTest(label):
                with self.assertRaises(ValueError):
                    self.model(table, **options)
        with self.assertRaises(ValueError) as caught:
            self.model(cases[1][1])
        self.assertEqual(str(caught.exception), "cannot read %s: the gzip data end before their last member is "
                                                "complete" % cases[1][1])
        with self.assertRaises(ValueError) as caught:
            self.model(self.kinds, workers=2 ** 40)
        self.assertEqual(str(caught.exception), "-j 1099511627776: the number of workers must be 1 to 1024")


class Resources(Fixture):
    """The file route streams as the batch does; a child forked while a
    thread models works."""

    def test_gzip_file_streams_under_a_memory_limit(self):
        # 600 MB of blank lines (which the batch skips) between two stars,
        # a few hundred kB compressed; modelled with 300 MB of address
        # space more than the interpreter holds after its imports.
        import zlib
        path = os.path.join(self.scratch.path, "bomb.csv.gz")
        packer = zlib.compressobj(6, zlib.DEFLATED, 31)
        with open(path, "wb") as f:
            f.write(packer.compress(b"name,distance_pc,vmag,teff\nA,10,5,5800\n"))
            chunk = b"\n" * (1 << 24)
            for _ in range(36):
                f.write(packer.compress(chunk))
            f.write(packer.compress(b"B,20,6,5000\n"))
            f.write(packer.flush())
        code = ("import resource, pelor, sys\n"
                "with open('/proc/self/status') as f:\n"
                "    size = [int(l.split()[1]) * 1024 for l in f if l.startswith('VmSize')][0]\n"
                "resource.setrlimit(resource.RLIMIT_AS, (size + 300 * 2 ** 20, resource.RLIM_INFINITY))\n"
                "f = pelor.model_table(sys.argv[1], kv=sys.argv[2])\n"
                "print(','.join(f['status']))\n")
        done = subprocess.run([sys.executable, "-c", code, path, self.scratch.kv], capture_output=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stderr.decode()[-2000:])
        self.assertEqual(done.stdout.decode().strip(), "ok,ok")

    def test_result_memory_near_its_size(self):
        # 100,000 rows give a result of about 140 MB (200 MB with a frame's
        # own input columns); each route runs with 320 MB of address space
        # above what the interpreter holds with its input (one malloc arena,
        # so the limit counts memory used, not threads' reserves).
        path = self.scratch.file("large.csv", catalogue(100000, 5))
        code = ("import resource, sys, pandas as pd, pelor\n"
                "path, kv, route = sys.argv[1:4]\n"
                "table = path if route == 'path' else pd.read_csv(path, dtype=str, keep_default_na=False)\n"
                "with open('/proc/self/status') as f:\n"
                "    size = [int(l.split()[1]) * 1024 for l in f if l.startswith('VmSize')][0]\n"
                "resource.setrlimit(resource.RLIMIT_AS, (size + 320 * 2 ** 20, resource.RLIM_INFINITY))\n"
                "frame = pelor.model_table(table, kv=kv, workers=2)\n"
                "print(len(frame), int(frame.memory_usage(deep=True).sum() / 2 ** 20))\n")
        for route in ("path", "frame"):
            with self.subTest(route):
                done = subprocess.run([sys.executable, "-c", code, path, self.scratch.kv, route], capture_output=True,
                                      timeout=600, env=dict(os.environ, MALLOC_ARENA_MAX="1"))
                self.assertEqual(done.returncode, 0, done.stderr.decode()[-2000:])
                rows, megabytes = map(int, done.stdout.split())
                self.assertEqual(rows, 100000)
                self.assertGreater(megabytes, 120)  # the limit is near the result's own size

    def test_ctrl_c_stops_the_engine(self):
        # Runs of a minute or more: a catalogue of many blocks, and one star
        # of a million draws, in this process and in a worker. SIGINT gives
        # KeyboardInterrupt long before their end, and the next call works.
        code = ("import sys, time, pelor\n"
                "kv, path = sys.argv[1], sys.argv[2]\n"
                "star = dict(name='Sun', distance_au=1, vmag=-26.74, vmag_error=0.01, teff=5772, kv=kv)\n"
                "runs = [lambda: pelor.model_table(path, kv=kv, samples=5000, seed=1),\n"
                "        lambda: pelor.model(samples=1000000, **star),\n"
                "        lambda: pelor.model(samples=1000000, workers=2, **star)]\n"
                "for run in runs:\n"
                "    print('go', flush=True)\n"
                "    try:\n"
                "        run()\n"
                "        print('finished', flush=True)\n"
                "    except KeyboardInterrupt:\n"
                "        print('interrupted', flush=True)\n"
                "print(pelor.model(name='Sun', distance_au=1, vmag=-26.74, teff=5772, kv=kv)['status'][0], flush=True)\n")
        child = subprocess.Popen([sys.executable, "-c", code, self.scratch.kv, self.random], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        try:
            said = []
            for _ in range(3):
                self.assertEqual(child.stdout.readline().strip(), "go")
                time.sleep(1)  # inside the engine by now
                child.send_signal(2)
                said.append(child.stdout.readline().strip())
            said.append(child.stdout.readline().strip())
            self.assertEqual(child.wait(timeout=120), 0)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            errors = child.stderr.read()
            child.stdout.close()
            child.stderr.close()
        self.assertEqual(said, ["interrupted"] * 3 + ["ok"], errors[-2000:])

    def test_fork_while_a_thread_models(self):
        code = ("import multiprocessing, threading, sys, pelor\n"
                "kv, path = sys.argv[1], sys.argv[2]\n"
                "def sun(q):\n"
                "    q.put(pelor.model(name='Sun', distance_au=1, vmag=-26.74, teff=5772, kv=kv)['status'][0])\n"
                "started = threading.Event()\n"
                "def busy():\n"
                "    started.set()\n"
                "    pelor.model_table(path, kv=kv, samples=40, seed=1)\n"
                "t = threading.Thread(target=busy); t.start(); started.wait()\n"
                "import time; time.sleep(0.5)\n"
                "ctx = multiprocessing.get_context('fork')\n"
                "q = ctx.Queue(); p = ctx.Process(target=sun, args=(q,)); p.start()\n"
                "p.join(120)\n"
                "print('hung' if p.is_alive() else q.get(timeout=10)); sys.stdout.flush()\n"
                "if p.is_alive(): p.kill()\n"
                "t.join()\n")
        done = subprocess.run([sys.executable, "-c", code, self.scratch.kv, self.random], capture_output=True,
                              timeout=600)
        self.assertEqual(done.stdout.decode().strip(), "ok", done.stderr.decode()[-2000:])


if __name__ == "__main__":
    main()
