"""Reference curves from scipy's cubic smoothing spline.

Reads one series per line (values separated by blanks) from the file named
first, fits each at unit spacing with the penalty lam given second, and writes
the fitted values, one series per line, to the file named third.
"""
import sys

import numpy as np
from scipy.interpolate import make_smoothing_spline


def main():
    source, lam, target = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    with open(source) as f, open(target, "w") as out:
        for line in f:
            y = np.array([float(v) for v in line.split()])
            x = np.arange(1.0, len(y) + 1.0)
            curve = make_smoothing_spline(x, y, lam=lam)(x)
            out.write(" ".join(repr(float(v)) for v in curve) + "\n")


if __name__ == "__main__":
    main()
