#!/usr/bin/env python3
"""The main job on the full table: 400 series of 2000 years.

    bench.py BUILD_DIR [RUNS]

1. A headless run of BUILD_DIR/ringex on a generated Tucson measurement file:
   confirm the layout, spline, pick nothing, corrected file written. Wall time
   and peak memory of the whole process, beside `wc -l` on the same file.
2. The spline pass alone over the 400 series (BUILD_DIR/ringex_bench) against
   scipy's make_smoothing_spline on the same values, lam = 1/(2p).

Each time is the fastest of RUNS runs. Targets of the whole run, each beside
`wc -l` in the same run: at most 10 times `wc -l`; faster than before the
unit read a line at a time and the end looked again only at the series
that corrections changed (33 times `wc -l` then, 0.147 s); peak memory as
before (17.6 MB then), at most 18 MB. The spline pass: at least 50 times
faster than scipy's.
"""
import math
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERIES, YEARS = 400, 2000
SCIPY_RUNS = 3
WC_TIMES = 10         # the whole run: at most this many times wc -l
BEFORE_WC_TIMES = 33  # the whole run before, in times wc -l: faster than that
PEAK_MB = 18          # peak memory of the whole run, as before
SPLINE_TIMES = 50     # the spline pass: at least this many times faster than scipy's


def measured(argv, cwd, stdin, runs):
    """Fastest wall time over the runs, peak memory (MB) and the output of the last run.

    The runs are started with posix_spawn and timed from the spawn to the end of
    the wait. Peak memory comes from one more run under GNU time, whose own small
    image is what the measured program starts from.
    """
    os.chdir(cwd)
    with open("stdin.txt", "wb") as f:
        f.write(stdin)
    prog = shutil.which(argv[0])
    best = math.inf
    for _ in range(runs):
        with open("stdin.txt", "rb") as i, open("stdout.txt", "wb") as o:
            start = time.perf_counter()
            pid = os.posix_spawn(prog, argv, os.environ,
                                 file_actions=[(os.POSIX_SPAWN_DUP2, i.fileno(), 0),
                                               (os.POSIX_SPAWN_DUP2, o.fileno(), 1)])
            _, status, _ = os.wait4(pid, 0)
            took = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("%s failed:\n%s" % (argv[0], open("stdout.txt", errors="replace").read()[-2000:]))
        best = min(best, took)
    with open("stdin.txt", "rb") as i:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "peak.txt", prog] + argv[1:], stdin=i,
                       stdout=subprocess.DEVNULL, check=True)
    peak = int(open("peak.txt").read().split()[-1]) / 1024.0
    return best, peak, open("stdout.txt", "rb").read()


def scipy_pass(series_file, p):
    import numpy as np
    from scipy.interpolate import make_smoothing_spline

    with open(series_file) as f:
        series = [np.array([float(v) for v in line.split()]) for line in f if line.strip()]
    lam = 1.0 / (2.0 * p)
    best = math.inf
    for _ in range(SCIPY_RUNS):
        start = time.perf_counter()
        for y in series:
            x = np.arange(1.0, len(y) + 1.0)
            curve = make_smoothing_spline(x, y, lam=lam)(x)
            _ = y / curve
        best = min(best, time.perf_counter() - start)
    return best, len(series)


def verdict(ok):
    return "met" if ok else "MISSED"


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    work = os.path.join(build, "bench")
    os.makedirs(work, exist_ok=True)
    data = os.path.join(work, "full.rwl")
    if not os.path.exists(data):
        subprocess.check_call([sys.executable, os.path.join(HERE, "gen_tucson.py"), data, str(SERIES), str(YEARS)])
    lines = sum(1 for _ in open(data, "rb"))

    # Confirm the guessed layout, spline, pick nothing, Return after the farewell.
    whole, whole_peak, out = measured([os.path.join(build, "ringex")], work, b"full.rwl\n\n\n\n\n", runs)
    text = out.decode(errors="replace")
    summary = "   %d series from      1 to   %d    %d years" % (SERIES, YEARS, YEARS)
    for expected in (summary, " OKAY, THE SPLINING IS DONE", " HASTA LA BYE BYE, BABY!"):
        if expected not in text:
            sys.exit("the run did not show %r:\n%s" % (expected, text[-2000:]))
    corrected = os.path.join(work, "full.rwl_COR")
    cor_lines = sum(1 for _ in open(corrected, "rb"))
    if cor_lines != lines + 1:
        sys.exit("corrected file has %d lines, expected %d" % (cor_lines, lines + 1))
    wc, wc_peak, _ = measured(["wc", "-l", "full.rwl"], work, b"", runs)

    series_file = os.path.join(work, "series.txt")
    out = subprocess.check_output([os.path.join(build, "ringex_bench"), data, series_file, str(runs)])
    ours = float(out.split()[0])
    nstiff = 20
    c = math.cos((math.pi + math.pi) / nstiff)
    p = ((c - 1.0) ** 2 * 6.0) / (c + 2.0)
    theirs, count = scipy_pass(series_file, p)

    print("Full table: %d series of %d years, %d lines (%.1f MB); fastest of %d runs"
          % (SERIES, YEARS, lines, os.path.getsize(data) / 1e6, runs))
    print("  %-44s %9s %12s" % ("", "time", "peak memory"))
    print("  %-44s %8.3fs %9.1f MB" % ("ringex: confirm, spline, pick nothing, write", whole, whole_peak))
    print("  %-44s %8.3fs %9.1f MB" % ("wc -l on the same file", wc, wc_peak))
    print("  targets: the whole run at most %d times wc -l, faster than before (%d times wc -l), peak memory at most"
          " %d MB; the spline pass at least %d times faster than scipy's" % (WC_TIMES, BEFORE_WC_TIMES, PEAK_MB, SPLINE_TIMES))
    print("  whole run %.3fs: %.1f times wc -l (target %d: %s; before %d: %s), peak %.1f MB (target %d MB: %s)"
          % (whole, whole / wc, WC_TIMES, verdict(whole <= WC_TIMES * wc), BEFORE_WC_TIMES,
             verdict(whole < BEFORE_WC_TIMES * wc), whole_peak, PEAK_MB, verdict(whole_peak <= PEAK_MB)))
    print("  spline pass over %d series: ringex %.4fs, scipy make_smoothing_spline %.4fs: %.0f times faster (target %d: %s)"
          % (count, ours, theirs, theirs / ours, SPLINE_TIMES, verdict(theirs >= SPLINE_TIMES * ours)))


if __name__ == "__main__":
    main()
