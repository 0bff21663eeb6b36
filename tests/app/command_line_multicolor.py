#!/usr/bin/python3
"""A chart job printed with more than four inks, given on the command line and measured on the
simulator's pvq unit: its reference gives each patch's seven inks, in one of the two forms such
references come in, and the program colours the chart's cells by the multicolour data set it ships.

  plus_colors         CMYK_C .. CMYK_K with ORANGE, GREEN and VIOLET columns named by PLUS_n_COLOR
                      keywords (and SAMPLE_NAME): the run ends with 0 and nothing on its standard output,
                      every patch stored (the native file holds the 50 measured patches, the Lab export
                      50 rows, the profiling files are written, each row of the ".cie" with its reference
                      row's seven channels), no NOTE line of the data set.
  channel_info        the same with seven columns 7CLR_1 .. 7CLR_7 named by ChannelInfo lines.
  plus_colors_unreadable  the plus_colors job where the data folder holds a file of that name that is
                      no data set (kept, as a user's own file is): measured and stored as well, exit 0,
                      and one NOTE line on standard error, also in the message log, naming the data set.
  channel_info_missing  the channel_info job where a folder stands in the data set's place, so that none
                      can be laid there: the same.

usage: command_line_multicolor.py <Tessora> <simulator> <mode>
"""
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)
import command_line_chart_exports as exports  # noqa: E402

SHEET = "chart 3000 500 1000 500 1000 1500 10 5 1"
DATA_SET = "MulticolorReference.txt"

FORMS = {
    "plus_colors": ('PLUS_1_COLOR\t"Orange|64|58|82"\nPLUS_2_COLOR\t"Green|54|-70|30"\nPLUS_3_COLOR\t"Violet|30|48|-58"\n',
                    ["SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "ORANGE", "GREEN", "VIOLET"]),
    "channel_info": ("".join('ChannelInfo%d\t"%s,Lab,%s "\n' % (n, name, lab) for n, (name, lab) in enumerate(
        [("Cyan", "56 -37 -50"), ("Magenta", "48 75 -4"), ("Yellow", "89 -4 93"), ("Black", "16 0 0"),
         ("Orange", "64 58 82"), ("Green", "54 -70 30"), ("Violet", "30 48 -58")])),
                     ["SAMPLE_ID"] + ["7CLR_%d" % n for n in range(1, 8)]),
}


def inks(index):
    """The seven tone values of patch `index` (0 .. 49): the paper and each solid, then each ink's
    tints, then two-ink overprints, each patch its own values."""
    values = [0] * 7
    if index < 8:
        if index:
            values[index - 1] = 100
    elif index < 43:
        ink, step = divmod(index - 8, 5)
        values[ink] = 20 * (step + 1) - 10
    else:
        pair = [(0, 2), (1, 2), (0, 1), (4, 6), (5, 3), (4, 1), (6, 0)][index - 43]
        for ink in pair:
            values[ink] = 100
    return values


def reference_text(form):
    header, fields = FORMS[form]
    rows = []
    for i in range(50):
        cells = [str(i + 1)] + (["P%d" % (i + 1)] if "SAMPLE_NAME" in fields else []) + [str(v) for v in inks(i)]
        rows.append("\t".join(cells))
    return ("CGATS.17\n" + header + "NUMBER_OF_FIELDS\t%d\nBEGIN_DATA_FORMAT\n%s\nEND_DATA_FORMAT\n"
            "NUMBER_OF_SETS\t50\nBEGIN_DATA\n%s\nEND_DATA\n" % (len(fields), "\t".join(fields), "\n".join(rows)))


def channel_problems(cie, reference, fields):
    """Problems unless each row of the profiling file holds its reference row's seven channels."""
    channels = [f for f in fields if f not in ("SAMPLE_ID", "SAMPLE_NAME")]
    merged, wanted = exports.cgats_table(cie), exports.cgats_table(reference)
    if sorted(merged) != sorted(wanted):
        return ["%s holds the patches %s" % (cie.name, sorted(merged)[:5])]
    problems = []
    for patch, row in sorted(merged.items(), key=lambda item: int(item[0])):
        try:
            if [float(row[f]) for f in channels] != [float(wanted[patch][f]) for f in channels]:
                problems.append("%s patch %s: %s, not its reference row's %s"
                                % (cie.name, patch, [row.get(f) for f in channels], [wanted[patch][f] for f in channels]))
        except (KeyError, ValueError):
            problems.append("%s patch %s lacks the channels %s: %s" % (cie.name, patch, channels, row))
    return problems[:3]


def problems_of(program, place, mode):
    form = "plus_colors" if mode.startswith("plus_colors") else "channel_info"
    _, job = exports.reference_job(place.home, place.data, form + ".txt", reference_text(form))
    data_set = place.data / DATA_SET
    if mode == "plus_colors_unreadable":
        data_set.write_text("not a data set\n")
    elif mode == "channel_info_missing":
        data_set.mkdir()
    said = []
    code, printed = run.run_program(program, ["IP:127.0.0.1:" + place.ports["tcp"], job], place.env,
                                    run.MEASURING_BOUND, errors=said)
    stored = exports.stored_measurement(place.data)
    if code != 0 or printed.strip() or stored is None:
        return ["exit code %s, standard output %r, stored %s; standard error %r" % (code, printed, stored, said)]
    stem = str(stored)[:-len(".bin")]
    problems = exports.whole_measurement_problems(stored)
    rows = run.lab_rows(pathlib.Path(stem + ".lab.txt")) if os.path.exists(stem + ".lab.txt") else []
    if len(rows) != 50:
        problems.append("%d rows in the Lab export, not 50" % len(rows))
    problems += ["%s%s was not written" % (stem, suffix) for suffix in exports.PROFILING
                 if not os.path.exists(stem + suffix)]
    if os.path.exists(stem + ".cie"):
        problems += channel_problems(pathlib.Path(stem + ".cie"), place.data / "Chart" / "References" / (form + ".txt"),
                                     FORMS[form][1])
    if "Measurement=OK" not in bench.log_text(place.log):
        problems.append("the measurement log does not say the measurement was stored")
    notes = [line for line in said[0].splitlines() if line.startswith("NOTE\t") and DATA_SET in line]
    if mode in FORMS:
        if notes:
            problems.append("NOTE lines of the shipped data set: %r" % notes)
        if data_set.is_file() and "Printing inks on a coated white paper" not in data_set.read_text(errors="replace"):
            problems.append("the data folder's %s is not the shipped data set" % DATA_SET)
    else:
        if len(notes) != 1 or str(data_set) + " could not be loaded" not in notes[0]:
            problems.append("NOTE lines %r, not one naming %s" % (notes, data_set))
        elif notes[0][len("NOTE\t"):] not in bench.message_log(place.data):
            problems.append("the message log does not hold the note")
        if mode == "plus_colors_unreadable" and data_set.read_text() != "not a data set\n":
            problems.append("the data folder's own %s was replaced" % DATA_SET)
    return problems


def main():
    program, simulator, mode = sys.argv[1:4]
    with bench.bench(simulator) as place:
        assert run.control(place.control, SHEET) == "ok"
        problems = problems_of(program, place, mode)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(main())
