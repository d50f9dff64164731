#!/usr/bin/env python3
"""Models the sample catalogue from Python and draws its Hertzsprung-Russell
diagram with matplotlib: log L/Lsun against log Teff, the temperature
falling to the right, one colour per luminosity class of the input (the
stars entered by their temperatures, the white dwarfs among them, apart).

Usage: /usr/bin/python3 examples/hr_diagram.py [CATALOGUE] [PICTURE.png]
(with PYTHONPATH=build/python in a checkout)
"""
import os
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import pelor

here = os.path.dirname(os.path.abspath(__file__))
catalogue = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "batch", "sample-stars.csv")
picture = sys.argv[2] if len(sys.argv) > 2 else "hr-python.png"

stars = pelor.model_table(catalogue)
ok = stars[stars["status"] == "ok"].copy()
# The class as given (its suffix aside; none is a dwarf V); rows given by
# a temperature carry no class.
lclass = ok["class"].fillna("").astype(str).str.strip().str.rstrip("ab").replace({"": "V"})
ok["group"] = np.where(ok["spectral"].fillna("").astype(str).str.strip() == "", "by temperature", lclass)
print("%d of %d stars modelled" % (len(ok), len(stars)))

fig, ax = plt.subplots(figsize=(8, 6), dpi=100)
for group, rows in sorted(ok.groupby("group"), key=lambda g: g[0]):
    ax.scatter(np.log10(rows["Teff_K"]), np.log10(rows["L_Lsun"]), s=28, label=group)
for _, star in ok.nlargest(8, "L_Lsun").iterrows():
    ax.annotate(star["name"], (np.log10(star["Teff_K"]), np.log10(star["L_Lsun"])),
                textcoords="offset points", xytext=(4, 3), fontsize=8)
ax.invert_xaxis()
ax.set_xlabel("log Teff / K")
ax.set_ylabel("log L / Lsun")
ax.set_title("The sample catalogue modelled by PELOR")
ax.legend(title="class", fontsize=8)
ax.grid(alpha=0.3)
fig.tight_layout()
fig.savefig(picture)
print("wrote", picture)
