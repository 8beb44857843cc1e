#!/usr/bin/env python3
"""Writes a feature data file of at most SIZE bytes for the benchmarks, the same bytes every time.

    gen_features.py well-formed|faulty SIZE-IN-MIB OUTPUT

well-formed: every record holds one quoted name (sometimes with commas inside, sometimes with a
number and a comma in front) and four commas after it, so the checker writes nothing for it.
faulty: every record breaks the rule in one of the ways the checker reports (no quote mark, one,
three, too few or too many commas, both at once, a line longer than a record).
"""
import random
import sys

WORDS = ("north south east west mount creek river lake point bay hill station bore well "
         "tank gap range plain swamp island reef head rock peak springs flat valley gorge "
         "crossing junction siding outstation homestead dam waterhole ridge").split()
KINDS = ("PEAK CRK RIV LAKE PT BAY HILL STN BORE WELL TANK GAP RNGE PLN SWP ISL REEF HD ROCK "
         "SPR FLAT VAL GRGE XING JNC SDNG OSTN HMSD DAM WH RDGE").split()
POOL = 65536  # distinct records; the file is drawn from them at random


def name(rng):
    words = [rng.choice(WORDS).capitalize() for _ in range(rng.randint(1, 4))]
    if rng.random() < 0.2:
        words.insert(rng.randint(1, len(words)), "no.,")
    return " ".join(words).replace(" no.,", ", no.")


def fields(rng):
    return [f"{rng.uniform(-44, -10):.4f}", f"{rng.uniform(112, 154):.4f}", rng.choice(KINDS),
            str(rng.randint(0, 2200))]


def well_formed(rng):
    front = f"{rng.randint(1, 99999)}," if rng.random() < 0.3 else ""
    return f'{front}"{name(rng)}",' + ",".join(fields(rng))


def faulty(rng):
    good = well_formed(rng)
    kind = rng.randrange(8)
    if kind == 0:
        return good.replace('"', "")  # no quote mark
    if kind == 1:
        return good.replace('"', "", 1)  # one quote mark
    if kind == 2:
        return good + ',"'  # three quote marks, five commas
    if kind == 3:
        return good.rsplit(",", 1)[0]  # three commas
    if kind == 4:
        return good + ",x"  # five commas
    if kind == 5:
        return good.replace('"', "'")  # an apostrophe is no quote mark
    if kind == 6:
        return good + "," + "remark " * rng.randint(35, 60)  # longer than a record
    return ""  # an empty line


def main():
    kind, mib, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    make = {"well-formed": well_formed, "faulty": faulty}[kind]
    rng = random.Random(f"{kind}-1989")
    pool = [(make(rng) + "\r\n").encode("ascii") for _ in range(POOL)]
    remaining = mib << 20
    with open(output, "wb") as out:
        while remaining > 0:
            chunk = b"".join(rng.choices(pool, k=16384))
            if len(chunk) > remaining:  # end with the last whole record that fits
                out.write(chunk[:chunk.rfind(b"\r\n", 0, remaining) + 2])
                break
            out.write(chunk)
            remaining -= len(chunk)


if __name__ == "__main__":
    main()
