#!/usr/bin/env python3
"""Writes a Tucson measurement file of S series of Y years each (0.001 mm, end marker -9999)."""
import random
import sys


def measurement(rnd):
    """A width in 0.001 mm; 999 would read as the end marker of a series in 0.01 mm."""
    while True:
        v = rnd.randint(50, 3000)
        if v != 999:
            return v


def main():
    out, series, years = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rnd = random.Random(20261215)
    first = 1
    with open(out, "w", newline="") as f:
        for s in range(series):
            ident = "B%06d" % s
            values = [measurement(rnd) for _ in range(years)] + [-9999]
            year = first
            i = 0
            while i < len(values):
                n = 10 - year % 10 if i == 0 else 10
                chunk = values[i:i + n]
                f.write("%-8s%4d%s\r\n" % (ident, year, "".join("%6d" % v for v in chunk)))
                i += len(chunk)
                year += n


if __name__ == "__main__":
    main()
