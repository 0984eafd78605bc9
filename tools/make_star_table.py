#!/usr/bin/env python3
"""Writes data/StarTable.csv, the tier chances of star merges.

Column "Rank<k>" serves a draw among k + 1 candidate tiers; row i is the tier i below the highest
candidate and holds the cumulative chance, per million, of that tier or a higher one. Each tier is
RATIO times as likely as the tier below it, so low tiers are common and the top tier rare.

Usage: tools/make_star_table.py > data/StarTable.csv
"""

RATIO = 0.65
COUNT = 25
MILLION = 1_000_000


def column(n):
    weights = [RATIO ** (n - 1 - i) for i in range(n)]  # row 0 (top tier) first
    total = sum(weights)
    cells, running = [], 0.0
    for w in weights:
        running += w
        cells.append(round(MILLION * running / total))
    cells[-1] = MILLION
    return cells


columns = [column(k + 1) for k in range(COUNT)]
print(",".join(["Row"] + [f"Rank{k}" for k in range(COUNT)]))
for i in range(COUNT):
    print(",".join([str(i)] + [str(columns[k][i]) if i <= k else "" for k in range(COUNT)]))
